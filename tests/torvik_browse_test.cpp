// The browsing verbs ("snapshots", "ls", "browse-oneshot", "infoserver") and "find"
// against a local-folder vault whose trees and snapshot were stored through the
// repository itself.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine1/node.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/config/repo.h"
#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "tests/support/backup_server.h"
#include "tests/support/eventually.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::TorvikRun;

constexpr int64_t kMtime = 1767323045;  // 2026-01-02 03:04:05 UTC

engine1::NodePtr File(const std::string& name, uint64_t size) {
  auto n = std::make_shared<engine1::Node>();
  n->Name = name;
  n->Type = "file";
  n->Mode = 0644;
  n->Size = size;
  n->ModTime = lib::json::Time::FromUnix(kMtime);
  return n;
}

engine1::NodePtr Dir(const std::string& name, const engine1::ID& subtree) {
  auto n = std::make_shared<engine1::Node>();
  n->Name = name;
  n->Type = "dir";
  n->Mode = 0x80000000u | 0755;
  n->ModTime = lib::json::Time::FromUnix(kMtime);
  n->Subtree = subtree;
  return n;
}

// How many times what occurs in text.
size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) n++;
  return n;
}

struct BrowseVault : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/torvik-browse-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    vault = tmpl;
    env = {{"QUARN_DEVICE_ID", "device-1"},
           {"QUARN_ENGINE1_PASSWORD", "vault key"},
           {"TZ", "UTC"},
           {"QUARN_ENGINE1_REPOSITORY", R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"("})"}};
    TorvikRun r = Engine({"init"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  void TearDown() override { fs::remove_all(vault); }

  TorvikRun Engine(std::vector<std::string> args, const std::string& input = "") {
    return tests::support::RunEngine(std::move(args), env, input);
  }

  // The find action for the name in one snapshot of this vault, through the test
  // backup server.
  TorvikRun FindAction(const std::string& name, const std::string& snapshot) {
    tests::support::BackupServer srv;
    if (lib::Error e = srv.Start()) return TorvikRun{-1, "", e.Text()};
    srv.AddAccount("finder", "pw",
                   R"({"Username":"finder","Destinations":{"V1":{"DestinationType":1002,"LocalcopyPath":")" + vault +
                       R"(","EncryptionKeyEncryptionMethod":0,"EncryptedEncryptionKey":"vault key"}}})");
    return tests::support::RunTorvik({"cmd", "-Action=find", "-Destination=V1", "-filename=" + name,
                                      "-Username=finder", "-Server=" + srv.URL(), "-PasswordOnStdin"},
                                     {{"QUARN_REGISTRY_FILE", vault + "/registry.json"}, {"TZ", "UTC"}},
                                     "pw\n" + snapshot + "\n");
  }

  // Stores the trees given (children before parents) and one snapshot of the last;
  // the tree blobs in texts, as a vault's writer may have made them, go first.
  void Store(const std::vector<engine1::Tree>& trees, const std::vector<std::string>& texts = {}) {
    engine1_cmd::config::EngineEnvironment e;
    e.Repository = env["QUARN_ENGINE1_REPOSITORY"];
    e.Password = env["QUARN_ENGINE1_PASSWORD"];
    engine1_cmd::config::GlobalOptions g = engine1_cmd::config::FromEnvironment(e);
    lib::context::Context ctx;
    auto repo = engine1_cmd::config::OpenRepository(ctx, g);
    ASSERT_TRUE(repo) << repo.error().Text();
    engine1::RepositoryAccess access(**repo);
    engine1::ID last;
    for (const std::string& text : texts) {
      auto id = access.SaveBlob_UnknownID(
          ctx, engine1::TreeBlob, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), true);
      ASSERT_TRUE(id) << id.error().Text();
      last = *id;
    }
    for (const engine1::Tree& t : trees) {
      auto id = engine1::SaveTree(ctx, access, t);
      ASSERT_TRUE(id) << id.error().Text();
      treeIDs.push_back(*id);
      last = *id;
    }
    ASSERT_FALSE((*repo)->Flush(ctx));
    ASSERT_FALSE((*repo)->SaveIndex(ctx));
    engine1::Snapshot sn;
    sn.Time = lib::json::Time::FromUnix(kMtime);
    sn.Tree = last;
    sn.SourceRef = "item-1";
    sn.Hostname = "host-a";
    sn.Username = "me";
    auto sid = engine1::SaveSnapshot(ctx, access, sn);
    ASSERT_TRUE(sid) << sid.error().Text();
    snapshotIDs.push_back(sid->String());
    ASSERT_FALSE((*repo)->Close());
  }

  // Root: folder d holding a.txt (5 bytes), then top.txt (3 bytes).
  void StoreSample() {
    engine1::Tree sub, root;
    sub.Nodes = std::vector<engine1::NodePtr>{File("a.txt", 5)};
    auto subID = engine1::TreeID(sub);
    ASSERT_TRUE(subID);
    root.Nodes = std::vector<engine1::NodePtr>{Dir("d", *subID), File("top.txt", 3)};
    ASSERT_NO_FATAL_FAILURE(Store({sub, root}));
  }

  std::string vault;
  std::map<std::string, std::string> env;
  std::vector<engine1::ID> treeIDs;
  std::vector<std::string> snapshotIDs;
};

// A vault whose writer nested 20,000 folders: every reader that walks the snapshot
// ends with a clear error or goes on without what lies too deep, none runs out of
// stack, and the vault can still be pruned of everything else.
TEST_F(BrowseVault, FoldersNestedBeyondAnyFileSystemAreRefusedClearly) {
  engine1::Tree inner;
  inner.Nodes = std::vector<engine1::NodePtr>{File("deep.txt", 0)};
  std::vector<engine1::Tree> chain{inner};
  for (int i = 0; i < 20000; i++) {
    auto below = engine1::TreeID(chain.back());
    ASSERT_TRUE(below);
    engine1::Tree t;
    t.Nodes = std::vector<engine1::NodePtr>{Dir("d", *below)};
    if (i + 1 == 20000) t.Nodes->push_back(File("top.txt", 0));
    chain.push_back(std::move(t));
  }
  ASSERT_NO_FATAL_FAILURE(Store(chain));
  const std::string snap = snapshotIDs[0];
  const std::string refusal = "Folder 'd' lies deeper than 4096 levels";

  TorvikRun ls = Engine({"ls", snap});
  EXPECT_EQ(ls.code, 1) << ls.err.substr(0, 500);
  EXPECT_NE(ls.err.find("Error browsing files: " + refusal + "\n"), std::string::npos) << ls.err.substr(0, 500);

  TorvikRun find = Engine({"find", "--snapshotId", snap, "--filename", "t"});
  EXPECT_EQ(find.code, 0) << find.err.substr(0, 500);
  EXPECT_NE(find.err.find(refusal + "\n"), std::string::npos) << find.err.substr(0, 500);
  EXPECT_NE(find.out.find("\"path\":\"top.txt\""), std::string::npos) << find.out.substr(0, 500);
  EXPECT_EQ(find.out.find("deep.txt"), std::string::npos);

  TorvikRun nowhere = Engine({"restore", "-RestoreType", "1", "--", snap});
  EXPECT_EQ(nowhere.code, 1) << nowhere.err.substr(0, 500);
  EXPECT_NE(nowhere.err.find(refusal), std::string::npos) << nowhere.err.substr(0, 500);

  // The pack index of the snapshot cannot be made: the cleanup says why and keeps
  // every pack the snapshot may use, as it does for any snapshot it cannot read whole.
  auto packs = [&] {
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(vault + "/data")) n += e.is_regular_file();
    return n;
  };
  const size_t before = packs();
  ASSERT_GT(before, 0u);
  TorvikRun cleanup = Engine({"cleanup"}, R"({"ReallyDelete":true})");
  // The warning names that cause: nothing is missing from an index, and a reindex
  // would not end it.
  EXPECT_NE(cleanup.err.find("Snapshot " + snap.substr(0, 8) + " cannot be read: " + refusal + "."), std::string::npos)
      << cleanup.err.substr(0, 500);
  EXPECT_EQ(cleanup.err.find("no index lists"), std::string::npos) << cleanup.err.substr(0, 500);
  EXPECT_EQ(cleanup.err.find("reindex"), std::string::npos) << cleanup.err.substr(0, 500);
  EXPECT_EQ(packs(), before) << cleanup.err.substr(0, 500);
}

// A vault whose writer stored folders of more entries than one tree may hold (the bound
// made small here): every reader refuses such a tree with an error that names it, and
// reads everything else, a tree right at the bound included; the cleanup says which
// snapshots it cannot read, keeps what they may use and does the rest of its work.
TEST_F(BrowseVault, TreesBeyondTheEntryBoundAreRefusedClearlyAndTheRestStaysReadable) {
  env["QUARN_TEST_TREE_ENTRIES"] = "1000";
  auto files = [](int n) {
    engine1::Tree t;
    t.Nodes.emplace();
    for (int i = 0; i < n; i++) t.Nodes->push_back(File(lib::fmt::Sprintf("f%04d", i), 1));
    return t;
  };
  const engine1::Tree wide = files(1001), full = files(1000);
  auto wideID = engine1::TreeID(wide), fullID = engine1::TreeID(full);
  ASSERT_TRUE(wideID && fullID);
  engine1::Tree root;
  root.Nodes = std::vector<engine1::NodePtr>{Dir("full", *fullID), Dir("wide", *wideID), File("top.txt", 3)};
  ASSERT_NO_FATAL_FAILURE(Store({wide, full, root}));  // the wide folder below the root
  ASSERT_NO_FATAL_FAILURE(Store({wide}));              // the wide folder as the root
  ASSERT_NO_FATAL_FAILURE(StoreSample());
  ASSERT_NO_FATAL_FAILURE(StoreSample());  // the same root tree again
  const std::string below = snapshotIDs[0], top = snapshotIDs[1], sound = snapshotIDs[2], again = snapshotIDs[3];
  const std::string refusal = "<tree/" + wideID->Str() + "> holds more than 1000 entries, more than a backup "
                              "stores in one folder";
  const std::string skipped = "Couldn't load <tree/" + wideID->Str() + "> for subdirectory 'wide': " + refusal + "\n";
  const std::string soundListing = "[{\"p\":\"d/a.txt\",\"t\":\"file\",\"s\":5,\"m\":1767323045},"
                                   "{\"p\":\"d\",\"t\":\"dir\",\"s\":0,\"m\":1767323045},"
                                   "{\"p\":\"top.txt\",\"t\":\"file\",\"s\":3,\"m\":1767323045}]\n";

  auto readers = [&] {
    TorvikRun ls = Engine({"ls", below});
    EXPECT_EQ(ls.code, 1) << ls.err.substr(0, 500);
    EXPECT_NE(ls.err.find(skipped), std::string::npos) << ls.err.substr(0, 500);
    EXPECT_NE(ls.err.find("Error browsing files: " + refusal + "\n"), std::string::npos) << ls.err.substr(0, 500);
    // The folder at the bound was listed before the walk came to the one beyond it.
    EXPECT_NE(ls.out.find("{\"p\":\"full/f0999\",\"t\":\"file\""), std::string::npos) << ls.out.substr(0, 300);
    EXPECT_EQ(ls.out.find("wide/"), std::string::npos);
    ls = Engine({"ls", top});
    EXPECT_EQ(ls.code, 1) << ls.err.substr(0, 500);
    EXPECT_EQ(ls.err, "Error browsing files: " + refusal + "\n");
    EXPECT_EQ(ls.out, "");
    ls = Engine({"ls", sound});
    EXPECT_EQ(ls.code, 0) << ls.err.substr(0, 500);
    EXPECT_EQ(ls.out, soundListing);

    TorvikRun nowhere = Engine({"restore", "-RestoreType", "1", "--", below});
    EXPECT_EQ(nowhere.code, 1) << nowhere.err.substr(0, 500);
    EXPECT_NE(nowhere.err.find(refusal), std::string::npos) << nowhere.err.substr(0, 500);
    nowhere = Engine({"restore", "-RestoreType", "1", "--", top});
    EXPECT_EQ(nowhere.code, 1) << nowhere.err.substr(0, 500);
    EXPECT_NE(nowhere.err.find(refusal), std::string::npos) << nowhere.err.substr(0, 500);
    nowhere = Engine({"restore", "-RestoreType", "1", "--", sound});
    EXPECT_EQ(nowhere.code, 0) << nowhere.err.substr(0, 500);
  };
  readers();

  // find goes on past the folder it cannot read and says so; a snapshot whose own tree
  // it cannot read ends it with the reason. Each snapshot's hits are filed under it,
  // the shared root's list under both of its snapshots.
  const std::string hit = "[{\"path\":\"top.txt\",\"name\":\"top.txt\",\"type\":\"file\",\"mode\":\"-rw-r--r--\","
                          "\"mtime\":\"2026-01-02 03:04:05 +0000 UTC\",\"atime\":\"0001-01-01 00:00:00 +0000 UTC\","
                          "\"ctime\":\"0001-01-01 00:00:00 +0000 UTC\",\"size\":3}]";
  TorvikRun find = Engine({"find", "--snapshotId", sound, "--snapshotId", below, "--snapshotId", again,
                           "--snapshotId", sound, "--filename", "top"});
  EXPECT_EQ(find.code, 0) << find.err.substr(0, 500);
  EXPECT_EQ(find.err, "Couldn't load <tree/" + wideID->Str() + "> for subdirectory 'wide': Couldn't read tree data: " +
                          refusal + "\n");
  std::map<std::string, std::string> lists{{below, hit}, {sound, hit}, {again, hit}};
  std::string want = "{";
  for (const auto& [id, list] : lists) want += (want.size() > 1 ? ",\"" : "\"") + id + "\":" + list;
  EXPECT_EQ(find.out, want + "}\n");
  find = Engine({"find", "--snapshotId", sound, "--snapshotId", top, "--filename", "top"});
  EXPECT_EQ(find.code, 1) << find.err.substr(0, 500);
  EXPECT_NE(find.err.find("Couldn't read tree data: " + refusal), std::string::npos) << find.err.substr(0, 500);

  // deepverify reports the tree it cannot read as damage (and exits 0 with it reported).
  TorvikRun verify = Engine({"deepverify"});
  EXPECT_EQ(verify.code, 0) << verify.out.substr(0, 500) << verify.err.substr(0, 500);
  EXPECT_EQ(verify.err, "Loading <tree/" + wideID->Str() + ">: " + refusal +
                            "\nPlease contact your support agent for more information.\n");

  // The cleanup cannot tell what the two snapshots use: it says so, keeps every pack,
  // and still removes the snapshot it was asked to.
  auto packs = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(vault + "/data")) {
      if (e.is_regular_file()) names.insert(e.path().filename());
    }
    return names;
  };
  const auto before = packs();
  TorvikRun cleanup = Engine({"cleanup"}, R"({"ReallyDelete":true,"DeleteSnapshots":[")" + again + R"("]})");
  EXPECT_EQ(cleanup.code, 0) << cleanup.out.substr(0, 500) << cleanup.err.substr(0, 500);
  for (const std::string& id : {below, top}) {
    EXPECT_NE(cleanup.err.find("Snapshot " + id.substr(0, 8) + " cannot be read: " + refusal + ". Nothing it may use "
                               "is pruned"),
              std::string::npos)
        << cleanup.err.substr(0, 800);
  }
  EXPECT_EQ(packs(), before);
  EXPECT_FALSE(fs::exists(vault + "/snapshots/" + again));
  TorvikRun listed = Engine({"snapshots"});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out.find(again), std::string::npos);
  EXPECT_NE(listed.out.find(sound), std::string::npos);

  // After it, every reader still reads what it could, and refuses the rest alike.
  readers();
}

// A tree beyond the bound is refused as its text is opened, once the decoding passes the
// bound: the rest of its text is never opened nor held. Here the text goes on for twenty
// times the bound and then breaks off, so a reader that read it to its end would refuse
// it for that instead. Every reader refuses it by the bound alike, the tree as a
// snapshot's root and below one; the rest of the vault stays readable.
TEST_F(BrowseVault, ATreeBeyondTheEntryBoundIsRefusedBeforeTheRestOfItsTextIsOpened) {
  env["QUARN_TEST_TREE_ENTRIES"] = "1000";
  engine1::Tree wide;
  wide.Nodes.emplace();
  for (int i = 0; i < 20000; i++) wide.Nodes->push_back(File(lib::fmt::Sprintf("f%05d", i), 1));
  auto whole = engine1::EncodeTreeBlob(wide);
  ASSERT_TRUE(whole);
  const std::string text = whole->substr(0, whole->size() - 3);  // without "]}\n"
  ASSERT_EQ(text.back(), '}');
  const engine1::ID wideID = engine1::Hash(text);
  engine1::Tree root;
  root.Nodes = std::vector<engine1::NodePtr>{Dir("wide", wideID), File("top.txt", 3)};
  ASSERT_NO_FATAL_FAILURE(Store({root}, {text}));  // below the root
  ASSERT_NO_FATAL_FAILURE(Store({}, {text}));       // as the root
  ASSERT_NO_FATAL_FAILURE(StoreSample());
  const std::string below = snapshotIDs[0], sound = snapshotIDs[2];
  const std::string refusal = "<tree/" + wideID.Str() + "> holds more than 1000 entries, more than a backup "
                              "stores in one folder";

  TorvikRun ls = Engine({"ls", below});
  EXPECT_EQ(ls.code, 1) << ls.err.substr(0, 500);
  EXPECT_NE(ls.err.find("Couldn't load <tree/" + wideID.Str() + "> for subdirectory 'wide': " + refusal + "\n"),
            std::string::npos)
      << ls.err.substr(0, 500);
  EXPECT_NE(ls.err.find("Error browsing files: " + refusal + "\n"), std::string::npos) << ls.err.substr(0, 500);
  TorvikRun nowhere = Engine({"restore", "-RestoreType", "1", "--", below});
  EXPECT_EQ(nowhere.code, 1) << nowhere.err.substr(0, 500);
  // Said once, though the restore walks the snapshot twice (to count, then to restore).
  EXPECT_EQ(Count(nowhere.err, "Couldn't load <tree/" + wideID.Str() + "> for subdirectory 'wide': " + refusal + "\n"),
            1u)
      << nowhere.err.substr(0, 800);
  TorvikRun find = Engine({"find", "--snapshotId", below, "--filename", "top"});
  EXPECT_EQ(find.code, 0) << find.err.substr(0, 500);
  EXPECT_EQ(find.err, "Couldn't load <tree/" + wideID.Str() + "> for subdirectory 'wide': Couldn't read tree data: " +
                          refusal + "\n");
  TorvikRun verify = Engine({"deepverify"});
  EXPECT_EQ(verify.code, 0) << verify.out.substr(0, 500) << verify.err.substr(0, 500);
  EXPECT_EQ(verify.err, "Loading <tree/" + wideID.Str() + ">: " + refusal +
                            "\nPlease contact your support agent for more information.\n");
  TorvikRun cleanup = Engine({"cleanup"}, R"({"ReallyDelete":true})");
  EXPECT_EQ(cleanup.code, 0) << cleanup.out.substr(0, 500) << cleanup.err.substr(0, 500);
  for (const std::string& id : {snapshotIDs[0], snapshotIDs[1]}) {
    EXPECT_NE(cleanup.err.find("Snapshot " + id.substr(0, 8) + " cannot be read: " + refusal), std::string::npos)
        << cleanup.err.substr(0, 800);
  }
  for (const std::string& id : {snapshotIDs[0], snapshotIDs[1]}) {
    ls = Engine({"ls", id});
    EXPECT_EQ(ls.code, 1) << ls.err.substr(0, 500);
    EXPECT_NE(ls.err.find("Error browsing files: " + refusal + "\n"), std::string::npos) << ls.err.substr(0, 500);
  }
  ls = Engine({"ls", sound});
  EXPECT_EQ(ls.code, 0) << ls.err.substr(0, 500);
  EXPECT_NE(ls.out.find("{\"p\":\"d/a.txt\""), std::string::npos) << ls.out.substr(0, 300);
  nowhere = Engine({"restore", "-RestoreType", "1", "--", sound});
  EXPECT_EQ(nowhere.code, 0) << nowhere.err.substr(0, 500);
}

TEST_F(BrowseVault, EmptyVaultHasNoSnapshots) {
  TorvikRun r = Engine({"snapshots", "--nolock"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{}\n");
  r = Engine({"snapshots", "extra"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "wrong number of arguments\n");
}

TEST_F(BrowseVault, SnapshotsLsAndOneFolder) {
  ASSERT_NO_FATAL_FAILURE(StoreSample());
  ASSERT_EQ(snapshotIDs.size(), 1u);
  const std::string snap = snapshotIDs[0];
  const std::string sub = treeIDs[0].String(), root = treeIDs[1].String();

  TorvikRun all = Engine({"snapshots"});
  ASSERT_EQ(all.code, 0) << all.err;
  TorvikRun nolock = Engine({"snapshots", "--nolock"});
  ASSERT_EQ(nolock.code, 0) << nolock.err;
  EXPECT_EQ(all.out, nolock.out);
  // The lock file is gone again.
  const std::string sampleRecord = "{\"" + snap + "\":{\"time\":\"2026-01-02T03:04:05Z\",\"tree\":\"" + root +
                                   "\",\"comment\":\"item-1\",\"hostname\":\"host-a\",\"username\":\"me\","
                                   "\"s\":{\"Files\":0,\"Dirs\":0,\"Bytes\":0,\"Trees\":0,\"Blobs\":0,\"Errors\":0,"
                                   "\"EFSFiles\":0}}}\n";
  EXPECT_EQ(all.out, sampleRecord);
  EXPECT_TRUE(fs::is_empty(vault + "/locks"));

  TorvikRun ls = Engine({"ls", snap});
  ASSERT_EQ(ls.code, 0) << ls.err;
  EXPECT_EQ(ls.out,
            "[{\"p\":\"d/a.txt\",\"t\":\"file\",\"s\":5,\"m\":1767323045},"
            "{\"p\":\"d\",\"t\":\"dir\",\"s\":0,\"m\":1767323045},"
            "{\"p\":\"top.txt\",\"t\":\"file\",\"s\":3,\"m\":1767323045}]\n");
  ls = Engine({"ls"});
  EXPECT_EQ(ls.code, 1);
  EXPECT_EQ(ls.err, "wrong number of arguments\n");

  const std::string rootListing = "[{\"name\":\"d\",\"mtime\":1767323045,\"type\":\"dir\",\"subtree\":\"" + sub +
                                  "\",\"size\":0},{\"name\":\"top.txt\",\"mtime\":1767323045,\"type\":\"file\","
                                  "\"subtree\":\"\",\"size\":3}]";
  TorvikRun one = Engine({"browse-oneshot", snap});
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(one.out, rootListing);
  one = Engine({"browse-oneshot", snap, ""});
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(one.out, rootListing);
  // With a tree, the snapshot ID is never looked at.
  one = Engine({"browse-oneshot", "not-an-id", sub});
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(one.out, "[{\"name\":\"a.txt\",\"mtime\":1767323045,\"type\":\"file\",\"subtree\":\"\",\"size\":5}]");
}

TEST_F(BrowseVault, LsStopsAtAnUnreadableFolderAndFindWarns) {
  engine1::Tree root;
  root.Nodes = std::vector<engine1::NodePtr>{Dir("gone", engine1::Hash(std::string_view("no such tree"))),
                                             File("x.txt", 1)};
  ASSERT_NO_FATAL_FAILURE(Store({root}));
  TorvikRun ls = Engine({"ls", snapshotIDs[0]});
  EXPECT_EQ(ls.code, 1);
  EXPECT_EQ(ls.out, "");  // nothing before the failing folder
  EXPECT_NE(ls.err.find("Error browsing files: "), std::string::npos) << ls.err;

  TorvikRun find = Engine({"find", "--snapshotId", snapshotIDs[0], "--filename", "x"});
  ASSERT_EQ(find.code, 0) << find.err;
  EXPECT_NE(find.err.find("for subdirectory 'gone'"), std::string::npos) << find.err;
  EXPECT_EQ(find.out, "{\"" + snapshotIDs[0] +
                          "\":[{\"path\":\"x.txt\",\"name\":\"x.txt\",\"type\":\"file\",\"mode\":\"-rw-r--r--\","
                          "\"mtime\":\"2026-01-02 03:04:05 +0000 UTC\",\"atime\":\"0001-01-01 00:00:00 +0000 UTC\","
                          "\"ctime\":\"0001-01-01 00:00:00 +0000 UTC\",\"size\":1}]}\n");
}

// The find action over the same vault: the hits of the folders it could read, and the
// engine's warning about the one it could not on its standard error, not dropped.
TEST_F(BrowseVault, TheFindActionPassesTheEnginesWarningsOn) {
  engine1::Tree root;
  root.Nodes = std::vector<engine1::NodePtr>{Dir("gone", engine1::Hash(std::string_view("no such tree"))),
                                             File("x.txt", 1)};
  ASSERT_NO_FATAL_FAILURE(Store({root}));
  TorvikRun r = FindAction("x", snapshotIDs[0]);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\"" + snapshotIDs[0] + "\":[{\"path\":\"x.txt\"", 0), 0u) << r.out;
  EXPECT_NE(r.err.find("for subdirectory 'gone'"), std::string::npos) << r.err;
}

TEST_F(BrowseVault, FindMatchesAndFilesSharedTrees) {
  ASSERT_NO_FATAL_FAILURE(StoreSample());
  const std::string snap = snapshotIDs[0];
  const std::string hit = "{\"path\":\"d/a.txt\",\"name\":\"a.txt\",\"type\":\"file\",\"mode\":\"-rw-r--r--\","
                          "\"mtime\":\"2026-01-02 03:04:05 +0000 UTC\",\"atime\":\"0001-01-01 00:00:00 +0000 UTC\","
                          "\"ctime\":\"0001-01-01 00:00:00 +0000 UTC\",\"size\":5}";
  TorvikRun r = Engine({"find", "--snapshotId", snap, "--filename", "A.TXT", "--caseignore"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"" + snap + "\":[" + hit + "]}\n");

  // Without caseignore nothing matches; the key is still there. The snapshot given
  // twice is one key.
  r = Engine({"find", "-snapshotId", snap, "-snapshotId", snap, "-filename", "A.TXT"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"" + snap + "\":[]}\n");

  // A second snapshot of the same root tree gets the same hits.
  engine1::Tree sub, root;
  sub.Nodes = std::vector<engine1::NodePtr>{File("a.txt", 5)};
  root.Nodes = std::vector<engine1::NodePtr>{Dir("d", treeIDs[0]), File("top.txt", 3)};
  ASSERT_NO_FATAL_FAILURE(Store({sub, root}));
  ASSERT_EQ(snapshotIDs.size(), 2u);
  r = Engine({"find", "--snapshotId", snapshotIDs[1], "--snapshotId", snap, "--filename", "a.", "--exactmatch",
              "--caseignore"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"" + std::min(snap, snapshotIDs[1]) + "\":[],\"" + std::max(snap, snapshotIDs[1]) + "\":[]}\n");
  r = Engine({"find", "--snapshotId", snapshotIDs[1], "--snapshotId", snap, "--filename", "A.txt", "--exactmatch",
              "--caseignore"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"" + std::min(snap, snapshotIDs[1]) + "\":[" + hit + "],\"" +
                       std::max(snap, snapshotIDs[1]) + "\":[" + hit + "]}\n");

  // Unanchored regular expressions; exactmatch changes nothing then.
  r = Engine({"find", "--snapshotId", snap, "--filename", "^a\\.t", "--byregex", "--exactmatch"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"" + snap + "\":[" + hit + "]}\n");

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"find", "--snapshotId", snap}, "filename to search missing. got these arguments [--snapshotId " + snap + "]"},
      {{"find", "--filename", "null"}, "filename to search missing. got these arguments [--filename null]"},
      {{"find", "--filename", "a"}, "No snapshot supplied"},
      {{"find", "--filename", "a", "--snapshotId", "abcd"}, "Invalid snapshot selected"},
      {{"find", "--filename", "a", "--snapshotId", std::string(64, 'b')},
       "Snapshot " + std::string(64, 'b') + " is not in this Storage Vault"},
  };
  for (const Case& c : cases) {
    TorvikRun f = Engine(c.args);
    EXPECT_EQ(f.code, 1) << c.err;
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(f.err, c.err + "\n");
  }
  r = Engine({"find", "--nosuchflag"});
  EXPECT_EQ(r.code, 2);
}

TEST_F(BrowseVault, InfoServerAnswersTreesUntilABadLine) {
  ASSERT_NO_FATAL_FAILURE(StoreSample());
  const std::string sub = treeIDs[0].String();
  std::string upper = sub;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  TorvikRun r = Engine({"infoserver"}, "\nT " + upper + "\r\nt " + sub + "\nT " + sub + "\n");
  EXPECT_EQ(r.code, 1);
  const auto& b64 = lib::encoding::base64::StdEncoding();
  ASSERT_EQ(r.out.back(), '\n');
  ASSERT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;  // one reply, then the bad line ends it
  auto reply = b64.DecodeString(r.out.substr(0, r.out.size() - 1));
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, "{\"Request\":\"T " + upper +
                        "\",\"Response\":[{\"name\":\"a.txt\",\"mtime\":1767323045,\"type\":\"file\","
                        "\"subtree\":\"\",\"size\":5}]}\n");
  EXPECT_EQ(r.err, "Invalid request '" + b64.EncodeToString("t " + sub) + "'\n");

  r = Engine({"infoserver"}, "");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");

  // A snapshot, then a line past the limit ends the server with success.
  const std::string snap = snapshotIDs[0];
  r = Engine({"infoserver"}, "S " + snap + "\n" + std::string(70000, 'T') + "\nT " + sub + "\n");
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  reply = b64.DecodeString(r.out.substr(0, r.out.size() - 1));
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, "{\"Request\":\"S " + snap + "\",\"Response\":{\"time\":\"2026-01-02T03:04:05Z\",\"tree\":\"" +
                        treeIDs[1].String() +
                        "\",\"comment\":\"item-1\",\"hostname\":\"host-a\",\"username\":\"me\",\"s\":{\"Files\":0,"
                        "\"Dirs\":0,\"Bytes\":0,\"Trees\":0,\"Blobs\":0,\"Errors\":0,\"EFSFiles\":0}}}\n");

  // A line holding only T, or an ID with a blank after it, ends the server.
  for (const std::string& bad : {std::string("T"), "T " + sub + " "}) {
    r = Engine({"infoserver"}, bad + "\n");
    EXPECT_EQ(r.code, 1) << bad;
    EXPECT_EQ(r.out, "");
  }
}

// The GUI browses a snapshot folder by folder through one server. A listing longer
// than one piece of the reply comes out as one line, the same bytes as its whole
// encoding. A tree or snapshot the server cannot load (beyond the entry bound, its text
// breaking off later; or missing) ends it with why and exit code 1, with no reply for
// it nor for the requests after it; a new server answers them.
TEST_F(BrowseVault, InfoServerWritesALongListingAsOneLineAndEndsAtATreeItCannotLoad) {
  env["QUARN_TEST_TREE_ENTRIES"] = "1000";
  engine1::Tree wide, full;
  wide.Nodes.emplace();
  full.Nodes.emplace();
  for (int i = 0; i < 20000; i++) wide.Nodes->push_back(File(lib::fmt::Sprintf("f%05d", i), 1));
  for (int i = 0; i < 1000; i++) full.Nodes->push_back(File(lib::fmt::Sprintf("file-%04d.dat", i), i));
  auto whole = engine1::EncodeTreeBlob(wide);
  ASSERT_TRUE(whole);
  const std::string text = whole->substr(0, whole->size() - 3);  // without "]}\n"
  const engine1::ID wideID = engine1::Hash(text);
  const engine1::ID missing = engine1::Hash(std::string_view("no such tree"));
  auto fullID = engine1::TreeID(full);
  ASSERT_TRUE(fullID);
  engine1::Tree root;
  root.Nodes = std::vector<engine1::NodePtr>{Dir("full", *fullID), Dir("gone", missing), Dir("wide", wideID)};
  ASSERT_NO_FATAL_FAILURE(Store({full, root}, {text}));
  const std::string snap = snapshotIDs[0], rootID = treeIDs[1].String();
  const auto& b64 = lib::encoding::base64::StdEncoding();

  auto dir = [](const std::string& name, const engine1::ID& id) {
    return "{\"name\":\"" + name + "\",\"mtime\":1767323045,\"type\":\"dir\",\"subtree\":\"" + id.String() +
           "\",\"size\":0}";
  };
  const std::string rootReply = "{\"Request\":\"T " + rootID + "\",\"Response\":[" + dir("full", *fullID) + "," +
                                dir("gone", missing) + "," + dir("wide", wideID) + "]}\n";
  std::string fullReply = "{\"Request\":\"T " + fullID->String() + "\",\"Response\":[";
  for (int i = 0; i < 1000; i++) {
    fullReply += lib::fmt::Sprintf("%s{\"name\":\"file-%04d.dat\",\"mtime\":1767323045,\"type\":\"file\","
                                   "\"subtree\":\"\",\"size\":%d}",
                                   i ? "," : "", i, i);
  }
  fullReply += "]}\n";
  ASSERT_GT(fullReply.size(), 64u * 1024);
  // Byte for byte the encoding of each whole reply (the text is long: told in short).
  auto sameBytes = [](const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << got.size() << " bytes of " << want.size() << ", " << Count(got, "\n") << " lines; they differ from byte "
           << std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
  };

  // Each server: the root and the long listing answered, then one request it cannot
  // load, then requests it never comes to.
  struct Failing {
    std::string request, said;
  };
  const Failing failing[] = {
      {"T " + wideID.String(), "Loading <tree/" + wideID.Str() + ">: <tree/" + wideID.Str() +
                                   "> holds more than 1000 entries, more than a backup stores in one folder\n"},
      {"T " + missing.String(), "Loading <tree/" + missing.Str() + ">: "},
      {"S " + missing.String(), "Loading <snapshot/" + missing.Str() + ">: "},
  };
  for (const Failing& f : failing) {
    SCOPED_TRACE(f.request);
    TorvikRun r = Engine({"infoserver"}, "T " + rootID + "\nT " + fullID->String() + "\n" + f.request + "\nT " +
                                             fullID->String() + "\nS " + snap + "\n");
    EXPECT_EQ(r.code, 1) << r.err.substr(0, 500);
    EXPECT_TRUE(sameBytes(r.out, b64.EncodeToString(rootReply) + "\n" + b64.EncodeToString(fullReply) + "\n"));
    EXPECT_EQ(r.err.rfind(f.said, 0), 0u) << r.err.substr(0, 500);
    EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err.substr(0, 500);
  }

  // A new server answers what the ended one did not.
  TorvikRun r = Engine({"infoserver"}, "T " + fullID->String() + "\nS " + snap + "\n");
  EXPECT_EQ(r.code, 0) << r.err.substr(0, 500);
  const size_t nl = r.out.find('\n');
  ASSERT_NE(nl, std::string::npos) << r.out.substr(0, 200);
  EXPECT_TRUE(sameBytes(r.out.substr(0, nl + 1), b64.EncodeToString(fullReply) + "\n"));
  auto reply = b64.DecodeString(r.out.substr(nl + 1, r.out.size() - nl - 2));
  ASSERT_TRUE(reply) << reply.error().Text();
  EXPECT_EQ(reply->rfind("{\"Request\":\"S " + snap + "\",\"Response\":{\"time\":", 0), 0u) << *reply;
  EXPECT_NE(reply->find("\"tree\":\"" + rootID + "\""), std::string::npos) << *reply;
  EXPECT_EQ(r.err, "");
}

// The GUI keeps the server's input open between requests: a stop (SIGTERM) must end it
// there, not only at the input's end.
TEST_F(BrowseVault, InfoServerEndsOnSigtermWhileItsClientKeepsTheInputOpen) {
  ASSERT_NO_FATAL_FAILURE(StoreSample());
  const std::string dir = tests::support::BuildDir() + "/torvik";
  auto p = tests::support::StartProgram(dir + "/torvik", {"engine", "infoserver"}, env, dir);
  ASSERT_GT(p.pid, 0);
  const std::string request = "T " + treeIDs[0].String() + "\n";
  ASSERT_EQ(::write(p.in, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  // Its answer shows that it reads its requests; then it waits for the next one.
  std::string out;
  char buf[4096];
  while (out.find('\n') == std::string::npos) {
    pollfd f{p.out, POLLIN, 0};
    ASSERT_EQ(::poll(&f, 1, 30000), 1) << "no answer";
    const ssize_t n = ::read(p.out, buf, sizeof buf);
    ASSERT_GT(n, 0);
    out.append(buf, static_cast<size_t>(n));
  }
  ::kill(p.pid, SIGTERM);
  // Bounded only against a hang: the end comes at once.
  int st = 0;
  pid_t done = 0;
  tests::support::Eventually([&] { return (done = ::waitpid(p.pid, &st, WNOHANG)) != 0; });
  if (done == 0) {
    ::kill(p.pid, SIGKILL);
    ::waitpid(p.pid, &st, 0);
  }
  ::close(p.in);
  ::close(p.out);
  ::close(p.err);
  ASSERT_NE(done, 0) << "still running 30 s after SIGTERM";
  EXPECT_TRUE(WIFEXITED(st)) << st;
}

}  // namespace

namespace {

// A file q\xff and a file named q and U+FFFD (the character a JSON writer puts in place
// of the byte \xff) beside it in one folder: the listings that the GUI reads name each
// by its own bytes, so that a row chosen there is the file it shows.
TEST_F(BrowseVault, NamesThatAreNotUTF8KeepTheirBytesInEveryListing) {
  const std::string raw = "q\xff", real = "q\xef\xbf\xbd";
  const std::string rawJSON = R"({"base64":")" + lib::encoding::base64::EncodeToString(raw) + R"("})";
  engine1::Tree sub, root;
  sub.Nodes = std::vector<engine1::NodePtr>{File(raw, 1), File(real, 2)};
  auto subID = engine1::TreeID(sub);
  ASSERT_TRUE(subID);
  root.Nodes = std::vector<engine1::NodePtr>{Dir("d", *subID)};
  ASSERT_NO_FATAL_FAILURE(Store({sub, root}));
  const std::string snap = snapshotIDs[0];

  TorvikRun ls = Engine({"ls", snap});
  ASSERT_EQ(ls.code, 0) << ls.err;
  EXPECT_EQ(ls.out, "[{\"p\":{\"base64\":\"" + lib::encoding::base64::EncodeToString("d/" + raw) +
                        "\"},\"t\":\"file\",\"s\":1,\"m\":1767323045},"
                        "{\"p\":\"d/" + real + "\",\"t\":\"file\",\"s\":2,\"m\":1767323045},"
                        "{\"p\":\"d\",\"t\":\"dir\",\"s\":0,\"m\":1767323045}]\n");

  TorvikRun info = Engine({"infoserver"}, "T " + treeIDs[0].String() + "\n");
  ASSERT_EQ(info.code, 0) << info.err;
  auto reply = lib::encoding::base64::StdEncoding().DecodeString(info.out.substr(0, info.out.size() - 1));
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, "{\"Request\":\"T " + treeIDs[0].String() + "\",\"Response\":[{\"name\":" + rawJSON +
                        ",\"mtime\":1767323045,\"type\":\"file\",\"subtree\":\"\",\"size\":1},{\"name\":\"" + real +
                        "\",\"mtime\":1767323045,\"type\":\"file\",\"subtree\":\"\",\"size\":2}]}\n");
  // The server's own browse reply keeps the plain text it has always had.
  TorvikRun one = Engine({"browse-oneshot", snap, treeIDs[0].String()});
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(one.out.find("base64"), std::string::npos) << one.out;

  const std::string rest = "\"type\":\"file\",\"mode\":\"-rw-r--r--\",\"mtime\":\"2026-01-02 03:04:05 +0000 UTC\","
                           "\"atime\":\"0001-01-01 00:00:00 +0000 UTC\",\"ctime\":\"0001-01-01 00:00:00 +0000 UTC\",";
  const std::string hits = "{\"" + snap + "\":[{\"path\":{\"base64\":\"" +
                           lib::encoding::base64::EncodeToString("d/" + raw) + "\"},\"name\":" + rawJSON + "," + rest +
                           "\"size\":1},{\"path\":\"d/" + real + "\",\"name\":\"" + real + "\"," + rest +
                           "\"size\":2}]}\n";
  TorvikRun find = Engine({"find", "--snapshotId", snap, "--filename", "q"});
  ASSERT_EQ(find.code, 0) << find.err;
  EXPECT_EQ(find.out, hits);

  // The find action reads the engine's hits and prints them again: still two names.
  TorvikRun action = FindAction("q", snap);
  ASSERT_EQ(action.code, 0) << action.err;
  EXPECT_EQ(action.out, hits);
}

}  // namespace

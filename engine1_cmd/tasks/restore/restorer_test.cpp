#include "engine1_cmd/tasks/restore/restorer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "engine1/filter/filter.h"
#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/io/io.h"
#include "tests/support/local_account.h"
#include "tests/support/memory_backend.h"
#include "tests/support/temp_dir.h"

namespace engine1_cmd::tasks::restore {
namespace {

using engine1::ID;
using engine1::Node;
using engine1::NodePtr;
using engine1::Tree;
namespace fs = lib::fs;

const Context kBg = Context::Background();

std::string ReadText(const std::string& path) {
  auto f = fs::Open(path);
  if (!f) return "<missing>";
  auto b = lib::io::ReadAll(**f);
  return b ? std::string(b->begin(), b->end()) : "<unreadable>";
}

void WriteText(const std::string& path, const std::string& text) {
  auto f = fs::Create(path);
  ASSERT_TRUE(f) << path;
  ASSERT_FALSE(lib::io::WriteString(**f, text));
}

void SetTimes(const std::string& path, int64_t sec, long nsec) {
  struct timespec ts[2] = {{sec - 50, nsec}, {sec, nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> n;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

// A repository over an in-memory store that trees and snapshots are saved into
// directly, as a backup would leave them.
struct Repo {
  std::shared_ptr<tests::support::MemoryBackend> backend = std::make_shared<tests::support::MemoryBackend>();
  engine1::repository::Repository repo{backend, std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>()};
  engine1::RepositoryAccess access{repo};

  Repo() { EXPECT_FALSE(repo.Init(kBg, "secret")); }

  std::vector<ID> Blobs(const std::string& data) {
    std::vector<ID> ids;
    for (size_t off = 0; off < data.size(); off += 1000) {
      std::string_view part = std::string_view(data).substr(off, 1000);
      auto id = repo.SaveBlob_UnknownID(
          kBg, engine1::DataBlob, std::span(reinterpret_cast<const uint8_t*>(part.data()), part.size()), true);
      EXPECT_TRUE(id);
      if (id) ids.push_back(*id);
    }
    return ids;
  }

  // The folder's entries as a stored tree (nodes made from the disk), recursively.
  ID StoreFolder(const std::string& dir) {
    Tree t;
    t.Nodes.emplace();
    for (const auto& name : Names(dir)) {
      std::string p = dir + "/" + name;
      auto info = fs::Lstat(p);
      EXPECT_TRUE(info);
      auto n = engine1::NodeFromFileInfo(p, **info);
      EXPECT_TRUE(n);
      NodePtr node = *n;
      if (node->Type == "file") {
        std::string data = ReadText(p);
        node->Content = Blobs(data);
        node->Size = data.size();
      } else if (node->Type == "dir") {
        node->Subtree = StoreFolder(p);
      }
      EXPECT_FALSE(t.Insert(node));
    }
    return Save(t);
  }

  ID Save(const Tree& t) {
    auto id = engine1::SaveTree(kBg, access, t);
    EXPECT_TRUE(id) << id.error().Text();
    return *id;
  }

  ID Snapshot(const ID& root) {
    EXPECT_FALSE(repo.Flush(kBg));
    engine1::Snapshot sn;
    sn.Tree = root;
    sn.SourceRef = "item";
    auto id = engine1::SaveSnapshot(kBg, access, sn);
    EXPECT_TRUE(id) << id.error().Text();
    return *id;
  }

  std::unique_ptr<restore::Restorer> Make(const ID& snap) {
    auto r = Restorer::NewRestorer(kBg, repo, snap);
    EXPECT_TRUE(r) << r.error().Text();
    if (!r) return nullptr;
    (*r)->errOut = [this](const std::string& line) { errors += line; };
    return std::move(*r);
  }

  std::string errors;
};

// A source folder with files, an empty file, folders and a link, at nanosecond times.
std::string MakeSource(const tests::support::TempDir& tmp) {
  std::string src = tmp / "src";
  EXPECT_EQ(::mkdir(src.c_str(), 0755), 0);
  EXPECT_EQ(::mkdir((src + "/docs").c_str(), 0750), 0);
  EXPECT_EQ(::mkdir((src + "/docs/deep").c_str(), 0700), 0);
  EXPECT_EQ(::mkdir((src + "/other").c_str(), 0755), 0);
  std::string big(5500, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 7);
  WriteText(src + "/top.txt", "top");
  WriteText(src + "/docs/big.bin", big);
  WriteText(src + "/docs/deep/empty", "");
  WriteText(src + "/other/o.txt", "other");
  EXPECT_EQ(::chmod((src + "/other/o.txt").c_str(), 0755), 0);
  SetTimes(src + "/other/o.txt", 1050000000, 999);
  EXPECT_EQ(::chmod((src + "/top.txt").c_str(), 0640), 0);
  EXPECT_EQ(::chmod((src + "/docs/big.bin").c_str(), 0444), 0);
  EXPECT_EQ(::symlink("docs/big.bin", (src + "/link").c_str()), 0);
  SetTimes(src + "/top.txt", 1600000000, 123456789);
  SetTimes(src + "/docs/big.bin", 1500000000, 999999999);
  SetTimes(src + "/docs/deep/empty", 1400000000, 1);
  SetTimes(src + "/docs/deep", 1300000000, 500);
  SetTimes(src + "/docs", 1200000000, 42);
  SetTimes(src + "/other", 1100000000, 7);
  SetTimes(src + "/link", 1000000000, 3);
  return src;
}

// Type, permission bits, nanosecond modification time (not for links, whose times stay as made) and content
// digest or link target of everything under the folder.
std::map<std::string, std::string> Describe(const std::string& root, bool seconds = false) {
  std::map<std::string, std::string> out;
  std::function<void(const std::string&, const std::string&)> visit = [&](const std::string& dir,
                                                                          const std::string& rel) {
    for (const auto& name : Names(dir)) {
      std::string p = dir + "/" + name, r = rel.empty() ? name : rel + "/" + name;
      struct stat st {};
      ::lstat(p.c_str(), &st);
      char perm[8];
      std::snprintf(perm, sizeof perm, " %04o", static_cast<unsigned>(st.st_mode & 07777));
      std::string d = std::to_string(st.st_mode & S_IFMT) + perm;
      if (!S_ISLNK(st.st_mode)) {
        d += " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(seconds ? 0 : st.st_mtim.tv_nsec);
      }
      if (S_ISREG(st.st_mode)) d += " " + engine1::Hash(ReadText(p)).String();
      if (S_ISLNK(st.st_mode)) d += " -> " + *fs::Readlink(p);
      out[r] = d;
      if (S_ISDIR(st.st_mode)) visit(p, r);
    }
  };
  visit(root, "");
  return out;
}

TEST(Restorer, SnapshotRestoresEqualIntoANewFolder) {
  tests::support::TempDir tmp;
  std::string src = MakeSource(tmp);
  Repo r;
  ID snap = r.Snapshot(r.StoreFolder(src));
  auto res = r.Make(snap);
  ASSERT_TRUE(res);

  auto [st, err] = res->GetRestoreStat(kBg);
  ASSERT_FALSE(err) << err.Text();
  EXPECT_EQ(st.Dirs, 3u);
  EXPECT_EQ(st.Files, 5u);
  EXPECT_GE(st.Bytes, 3u + 5500 + 5);
  EXPECT_EQ(st.Blobs, 1u + 6 + 1);

  engine1::Progress progress;
  res->SetProgress(&progress);
  ASSERT_FALSE(res->RestoreTo(kBg, {0, false, tmp / "dst"}));
  EXPECT_EQ(r.errors, "");
  engine1::Stat got = progress.GetStatistics();
  EXPECT_EQ(got.Files, 5u);
  EXPECT_EQ(got.Dirs, 3u);
  EXPECT_EQ(got.Errors, 0u);
  auto want = Describe(src), have = Describe(tmp / "dst");
  EXPECT_EQ(want.size(), 8u);
  EXPECT_EQ(have, want);
}

TEST(Restorer, IncludeFilterRestoresOnlyTheChosenFolder) {
  tests::support::TempDir tmp;
  std::string src = MakeSource(tmp);
  Repo r;
  auto res = r.Make(r.Snapshot(r.StoreFolder(src)));
  ASSERT_TRUE(res);
  res->SelectFilter = [](std::string_view path, const Node&) { return engine1::filter::PathHasPrefix(path, "docs"); };
  auto [st, err] = res->GetRestoreStat(kBg);
  ASSERT_FALSE(err);
  EXPECT_EQ(st.Dirs, 2u);
  EXPECT_EQ(st.Files, 2u);
  ASSERT_FALSE(res->RestoreTo(kBg, {0, false, tmp / "dst"}));
  auto want = Describe(src), have = Describe(tmp / "dst");
  std::erase_if(want, [](const auto& kv) { return !kv.first.starts_with("docs"); });
  EXPECT_EQ(have, want);

  // A file whose folder was not chosen: the folder is made, private, with its own times.
  auto one = r.Make(r.Snapshot(r.StoreFolder(src)));
  one->SelectFilter = [](std::string_view path, const Node&) { return path == "docs/deep/empty"; };
  ASSERT_FALSE(one->RestoreTo(kBg, {0, false, tmp / "one"}));
  struct stat st2 {};
  ASSERT_EQ(::stat((tmp / "one/docs/deep").c_str(), &st2), 0);
  EXPECT_EQ(st2.st_mode & 07777, 0700u);
  EXPECT_NE(st2.st_mtim.tv_sec, 1300000000);
  EXPECT_EQ(Names(tmp / "one"), std::vector<std::string>{"docs"});
  EXPECT_EQ(ReadText(tmp / "one/docs/deep/empty"), "");
}

TEST(Restorer, ExistingItemsAreKeptOrReplaced) {
  tests::support::TempDir tmp;
  std::string src = MakeSource(tmp);
  Repo r;
  ID snap = r.Snapshot(r.StoreFolder(src));
  std::string dst = tmp / "dst";
  ASSERT_EQ(::mkdir(dst.c_str(), 0755), 0);
  WriteText(dst + "/top.txt", "mine");

  auto keep = r.Make(snap);
  engine1::Progress progress;
  keep->SetProgress(&progress);
  ASSERT_FALSE(keep->RestoreTo(kBg, {0, false, dst}));
  EXPECT_EQ(ReadText(dst + "/top.txt"), "mine");
  EXPECT_EQ(r.errors, "");
  // The file kept in place is not restored: it is counted apart.
  EXPECT_EQ(progress.GetStatistics().Files, 4u);
  EXPECT_EQ(keep->Kept(), 1u);

  auto replace = r.Make(snap);
  ASSERT_FALSE(replace->RestoreTo(kBg, {0, true, dst}));
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(Describe(dst), Describe(src));
}

// A snapshot made to escape the target: names with "..", separators or an empty name,
// and a link followed by a folder of the same name whose content would land wherever
// the link points.
TEST(Restorer, HostileSnapshotWritesNothingOutsideTheTarget) {
  tests::support::TempDir tmp;
  std::string outside = tmp / "outside";
  ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
  Repo r;
  auto file = [&](std::string name) {
    auto n = std::make_shared<Node>();
    n->Name = std::move(name);
    n->Type = "file";
    n->Mode = 0644;
    n->Content = r.Blobs("evil");
    n->Size = 4;
    return n;
  };
  auto dir = [&](std::string name, std::vector<NodePtr> children) {
    Tree t;
    t.Nodes = std::move(children);
    auto n = std::make_shared<Node>();
    n->Name = std::move(name);
    n->Type = "dir";
    n->Mode = 0755 | fs::ModeDir;
    n->Subtree = r.Save(t);
    return n;
  };
  auto link = std::make_shared<Node>();
  link->Name = "d";
  link->Type = "symlink";
  link->Mode = 0777 | fs::ModeSymlink;
  link->LinkTarget = outside;
  Tree root;
  root.Nodes = std::vector<NodePtr>{file("../x"),
                                    file(".."),
                                    file("a/../../y"),
                                    file(""),
                                    dir("..", {file("z")}),
                                    dir("sub", {file("../../w"), file("ok")}),
                                    link,
                                    dir("d", {file("pwn")})};
  ID snap = r.Snapshot(r.Save(root));
  std::string dst = tmp / "dst";

  // The same names never become tar entries either, nor do the entries beneath the
  // link the stream holds, which an extractor would write through it.
  std::string listing = tmp / "listing";
  auto tar = r.Make(snap);
  ASSERT_FALSE(tar->RestoreTo(kBg, {3, false, "tar -tf - > '" + listing + "'"}));
  EXPECT_EQ(ReadText(listing), "sub/ok\nsub/\nd\n") << r.errors;
  EXPECT_NE(r.errors.find("Ignoring error for d/pwn: refusing to restore through the symbolic link \"d\""),
            std::string::npos)
      << r.errors;
  r.errors.clear();

  auto res = r.Make(snap);
  engine1::Progress progress;
  res->SetProgress(&progress);
  ASSERT_FALSE(res->RestoreTo(kBg, {0, true, dst}));
  EXPECT_EQ(Names(outside), std::vector<std::string>{});
  EXPECT_EQ(Names(tmp.Path()), (std::vector<std::string>{"dst", "listing", "outside"}));
  EXPECT_EQ(ReadText(dst + "/sub/ok"), "evil");
  EXPECT_NE(r.errors.find("Ignoring error for d/pwn: "), std::string::npos) << r.errors;
  EXPECT_GE(progress.GetStatistics().Errors, 7u) << r.errors;

  // A link that was in the target folder before the restore is not followed either.
  std::string dst2 = tmp / "dst2";
  ASSERT_EQ(::mkdir(dst2.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (dst2 + "/sub").c_str()), 0);
  auto again = r.Make(snap);
  ASSERT_FALSE(again->RestoreTo(kBg, {0, true, dst2}));
  EXPECT_EQ(Names(outside), std::vector<std::string>{});
}

// A restore run as root into a path that holds a link another account made: that
// account could point it at any folder, and root would write there. Links that only
// root could make are followed.
TEST(Restorer, RootRestoreRefusesALinkAnotherAccountCouldHaveMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders to another account";
  const uid_t other = 65534;
  tests::support::TempDir tmp;
  std::string src = MakeSource(tmp);
  Repo r;
  ID snap = r.Snapshot(r.StoreFolder(src));
  const std::string secret = tmp / "secret", home = tmp / "home", sticky = tmp / "sticky";
  ASSERT_EQ(::mkdir(secret.c_str(), 0700), 0);
  WriteText(secret + "/top.txt", "root's");
  // The account reaches its own folder, as it does its home.
  ASSERT_EQ(::chmod(tmp.Path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(::chown(home.c_str(), other, other), 0);
  ASSERT_EQ(::mkdir(sticky.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  auto link = [&](const std::string& target, const std::string& at, uid_t owner) {
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
    ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0) << at;
  };
  link(secret, home + "/restore-L1", other);
  link(secret, home + "/sub", other);
  link(secret, sticky + "/theirs", other);
  link(home + "/sub", tmp / "via", 0);  // root's link, leading through theirs
  const std::string mine = tmp / "mine", viaSticky = tmp / "viasticky";
  ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
  link(mine, tmp / "rootlink", 0);
  ASSERT_EQ(::mkdir(viaSticky.c_str(), 0700), 0);
  link(viaSticky, sticky + "/roots", 0);
  // Root's folders that a group, or everyone, may write: any member may swap root's
  // own link there for another.
  const std::string groupWritable = tmp / "groupwritable", worldWritable = tmp / "worldwritable";
  ASSERT_EQ(::mkdir(groupWritable.c_str(), 0775), 0);
  ASSERT_EQ(::chown(groupWritable.c_str(), 0, other), 0);
  ASSERT_EQ(::chmod(groupWritable.c_str(), 0775), 0);
  ASSERT_EQ(::mkdir(worldWritable.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(worldWritable.c_str(), 0777), 0);
  link(mine, groupWritable + "/roots", 0);
  link(mine, worldWritable + "/roots", 0);

  struct Case {
    std::string dest;
    bool refused;
    std::string who = "uid 65534";
  } cases[] = {
      {home + "/restore-L1", true},          // the destination itself
      {home + "/sub/restore", true},         // a folder above it
      {home + "/sub/../sub/restore", true},  // the same, less plainly
      {sticky + "/theirs", true},            // another account's link in a shared folder
      {tmp / "via/restore", true},           // root's link into another account's link
      {groupWritable + "/roots/restore", true, "a member of group 65534"},
      {worldWritable + "/roots/restore", true, "any account"},
      {tmp / "rootlink/restore", false},
      {sticky + "/roots/restore", false},
      {home + "/plain/restore", false},      // no link: made by the restore
  };
  for (const auto& c : cases) {
    for (bool overwrite : {false, true}) {
      r.errors.clear();
      auto res = r.Make(snap);
      Error e = res->RestoreTo(kBg, {0, overwrite, c.dest});
      if (c.refused) {
        ASSERT_TRUE(e) << c.dest;
        EXPECT_NE(e.Text().find("refusing to restore through the symbolic link"), std::string::npos) << e.Text();
        EXPECT_NE(e.Text().find("another account (" + c.who + ")"), std::string::npos) << e.Text();
      } else {
        EXPECT_FALSE(e) << c.dest << ": " << e.Text();
        EXPECT_EQ(r.errors, "") << c.dest;
        EXPECT_EQ(Describe(c.dest), Describe(src)) << c.dest;
      }
    }
  }
  // Nothing reached the root-only folder, and its file is as it was.
  EXPECT_EQ(Names(secret), std::vector<std::string>{"top.txt"});
  EXPECT_EQ(ReadText(secret + "/top.txt"), "root's");
  EXPECT_EQ(Names(mine), std::vector<std::string>{"restore"});
  EXPECT_EQ(Names(viaSticky), std::vector<std::string>{"restore"});
}

// Owner, permission bits and content of everything under the folder (links by their
// target), to see that nothing there changed.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  auto out = Describe(root);
  std::error_code ec;
  for (auto& [rel, d] : out) {
    struct stat st {};
    ::lstat((root + "/" + rel).c_str(), &st);
    d += " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
  }
  return out;
}

// Root restores into a folder of an ordinary account while that account swaps the
// restore's folders, and the destination itself, for links to a folder only root may
// read: nothing of the restore may land there, and every restore either writes the
// account's folder or fails naming the link. What root restores there is the
// account's own.
TEST(Restorer, RootRestoreIntoAnAccountsFolderWhileItSwapsFoldersForLinks) {
  std::string why;
  auto account = tests::support::TestAccount(why);
  if (!account) GTEST_SKIP() << why;
  tests::support::TempDir tmp;
  ASSERT_EQ(::chmod(tmp.Path().c_str(), 0755), 0);
  // The snapshot: a/b0..b5, each with files f0..f5 and a folder c with one more.
  const std::string src = tmp / "src", secret = tmp / "secret", home = tmp / "home";
  auto layout = [](const std::string& top, const std::string& text) {
    ASSERT_EQ(::mkdir(top.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((top + "/a").c_str(), 0755), 0);
    WriteText(top + "/top.txt", text);
    for (int b = 0; b < 6; ++b) {
      const std::string dir = top + "/a/b" + std::to_string(b);
      ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
      ASSERT_EQ(::mkdir((dir + "/c").c_str(), 0750), 0);
      WriteText(dir + "/c/deep", text);
      for (int f = 0; f < 6; ++f) {
        WriteText(dir + "/f" + std::to_string(f), text + std::to_string(b * 10 + f));
        ASSERT_EQ(::chmod((dir + "/f" + std::to_string(f)).c_str(), f % 2 ? 0644 : 0640), 0);
      }
    }
  };
  layout(src, "backed up ");
  // The root-only folder holds the same names, so that overwriting through a link
  // would replace root's files and keeping would add beside them.
  layout(secret, "root's ");
  ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
  const auto secretBefore = Snapshot(secret);
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(::chown(home.c_str(), account->uid, account->gid), 0);
  Repo r;
  const ID snap = r.Snapshot(r.StoreFolder(src));
  const std::string dst = home + "/dst";

  // The account's loop: each turn swaps one of the restore's folders (the destination
  // itself among them) for a link into the root-only folder and back, by a rename and
  // a link, or by exchanging it with a link it keeps ready, until told to stop; then
  // it answers with the number of swaps and waits for the next round.
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(go[1]);
    ::close(done[0]);
    if (!account->Become()) ::_exit(2);
    const std::vector<std::pair<std::string, std::string>> swaps = {
        {dst, secret}, {dst + "/a", secret + "/a"}, {dst + "/a/b2", secret + "/a/b2"},
        {dst + "/a/b4/c", secret + "/a/b4/c"}};
    char c = 0;
    while (::read(go[0], &c, 1) == 1 && c == 'g') {
      long n = 0;
      for (size_t turn = 0;; ++turn) {
        struct pollfd pfd{go[0], POLLIN, 0};
        if (::poll(&pfd, 1, 0) > 0) break;
        const auto& [path, target] = swaps[turn % swaps.size()];
        const std::string moved = path + ".moved", ready = path + ".link";
        if (turn / swaps.size() % 2 == 0) {
          if (::rename(path.c_str(), moved.c_str()) != 0) continue;
          if (::symlink(target.c_str(), path.c_str()) == 0) ++n;
          ::sched_yield();
          ::unlink(path.c_str());
          ::rename(moved.c_str(), path.c_str());
        } else {
          ::unlink(ready.c_str());
          if (::symlink(target.c_str(), ready.c_str()) != 0) continue;
          if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, ready.c_str(), RENAME_EXCHANGE) == 0) {
            ++n;
            ::sched_yield();
            ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, ready.c_str(), RENAME_EXCHANGE);
          }
          ::unlink(ready.c_str());
        }
      }
      if (::read(go[0], &c, 1) != 1 || ::write(done[1], &n, sizeof n) != sizeof n) break;
    }
    ::_exit(0);
  }
  ::close(go[0]);
  ::close(done[1]);
  auto stop = [&] {
    ::close(go[1]);
    int st = 0;
    ::waitpid(child, &st, 0);
    ::close(done[0]);
  };

  // Rounds until the race was met often: a restore that met a swapped folder fails
  // some item, or leaves something out.
  const auto want = Describe(src, true);
  int met = 0, rounds = 0;
  for (; met < 25 && rounds < 2000; ++rounds) {
    const bool overwrite = rounds % 2 == 1;
    if (overwrite) {
      // Something to overwrite: the account's own earlier copy.
      std::filesystem::copy(src, dst, std::filesystem::copy_options::recursive);
      ASSERT_EQ(::lchown(dst.c_str(), account->uid, account->gid), 0);
      for (const auto& e : std::filesystem::recursive_directory_iterator(dst)) {
        ASSERT_EQ(::lchown(e.path().c_str(), account->uid, account->gid), 0);
      }
    }
    r.errors.clear();
    auto res = r.Make(snap);
    ASSERT_TRUE(res);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    Error e = res->RestoreTo(kBg, {0, overwrite, dst});
    ASSERT_EQ(::write(go[1], "s", 1), 1);
    long swapped = 0;
    ASSERT_EQ(::read(done[0], &swapped, sizeof swapped), static_cast<ssize_t>(sizeof swapped));
    std::string lines = r.errors + (e ? "returned: " + e.Text() + "\n" : "");
    // Every failure names the account's folder, where the link stood.
    for (size_t at = 0; at < lines.size();) {
      size_t end = lines.find('\n', at);
      std::string line = lines.substr(at, end - at);
      EXPECT_NE(line.find(dst), std::string::npos) << line;
      at = end == std::string::npos ? lines.size() : end + 1;
    }
    if (!lines.empty() || Describe(dst, true) != want) ++met;
    // Nothing appeared or changed in the root-only folder.
    auto secretNow = Snapshot(secret);
    if (secretNow != secretBefore) {
      stop();
      std::string changed;
      for (const auto& [k, v] : secretNow) {
        if (!secretBefore.contains(k) || secretBefore.at(k) != v) changed += k + " ";
      }
      FAIL() << "round " << rounds << " (overwrite " << overwrite << ", " << swapped
             << " swaps) changed the root-only folder: " << changed << "\n" << lines;
    }
    // Whatever the restore made is the account's.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(home, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      struct stat st {};
      ASSERT_EQ(::lstat(it->path().c_str(), &st), 0);
      ASSERT_EQ(st.st_uid, account->uid) << it->path() << " in round " << rounds;
    }
    std::filesystem::remove_all(dst, ec);
    for (const char* left : {".moved", ".link"}) std::filesystem::remove_all(dst + left, ec);
  }
  stop();
  EXPECT_GE(met, 25) << "the account's swaps met only " << met << " of " << rounds << " restores";

  // With the account at rest, its plain restore restores everything, as the account's
  // own and readable by it.
  r.errors.clear();
  auto plain = r.Make(snap);
  ASSERT_FALSE(plain->RestoreTo(kBg, {0, false, dst}));
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(Describe(dst, true), want);
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dst, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st {};
    ASSERT_EQ(::lstat(it->path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, account->uid) << it->path();
    EXPECT_EQ(st.st_gid, account->gid) << it->path();
    if (S_ISREG(st.st_mode)) files.push_back(it->path());
  }
  ASSERT_EQ(files.size(), 1u + 6 * 7);
  const pid_t reader = ::fork();
  if (reader == 0) {
    if (!account->Become()) ::_exit(2);
    for (const auto& f : files) {
      int fd = ::open(f.c_str(), O_RDONLY);
      char b[64];
      if (fd < 0 || ::read(fd, b, sizeof b) <= 0) ::_exit(3);
      ::close(fd);
    }
    ::_exit(0);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(reader, &st, 0), reader);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the account cannot read what was restored for it";
}

TEST(Restorer, NowhereAndUnknownKinds) {
  tests::support::TempDir tmp;
  std::string src = MakeSource(tmp);
  Repo r;
  ID snap = r.Snapshot(r.StoreFolder(src));
  auto res = r.Make(snap);
  engine1::Progress progress;
  res->SetProgress(&progress);
  ASSERT_FALSE(res->RestoreTo(kBg, {1, false, tmp / "dst"}));
  EXPECT_FALSE(fs::Lstat(tmp / "dst"));
  EXPECT_EQ(progress.GetStatistics().Files, 5u);
  EXPECT_EQ(progress.GetStatistics().Bytes, 3u + 5500 + 5);

  auto bad = r.Make(snap);
  bool started = false;
  engine1::Progress p2;
  p2.OnStart = [&] { started = true; };
  bad->SetProgress(&p2);
  Error e = bad->RestoreTo(kBg, {9, false, tmp / "dst"});
  EXPECT_TRUE(lib::errors::Is(e, ErrInvalidRestoreType()));
  EXPECT_EQ(e.Text(), "Invalid restore type selected");
  EXPECT_FALSE(started);
}

TEST(Restorer, CancelledRestoreFails) {
  tests::support::TempDir tmp;
  std::string src = MakeSource(tmp);
  Repo r;
  auto res = r.Make(r.Snapshot(r.StoreFolder(src)));
  auto [ctx, cancel] = lib::context::WithCancel(kBg);
  cancel();
  Error before = res->RestoreTo(ctx, {0, false, tmp / "dst"});
  EXPECT_TRUE(lib::errors::Is(before, lib::context::Canceled())) << before.Text();

  // Cancelled mid-run, once the walk has reached the second folder: the result is the
  // cancellation, not success nor another error, and the items after it are not made.
  auto mid = r.Make(r.Snapshot(r.StoreFolder(src)));
  auto [c2, cancel2] = lib::context::WithCancel(kBg);
  std::vector<std::string> seen;
  mid->SelectFilter = [&, cancel2 = cancel2](std::string_view path, const Node&) {
    seen.emplace_back(path);
    if (path == "other") cancel2();
    return true;
  };
  Error got = mid->RestoreTo(c2, {0, false, tmp / "mid"});
  ASSERT_TRUE(got);
  EXPECT_TRUE(lib::errors::Is(got, lib::context::Canceled())) << got.Text();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "other"), seen.end());
  EXPECT_FALSE(fs::Lstat(tmp / "mid/top.txt")) << "restored after the cancellation";
}

TEST(Restorer, UnloadableSubtreeEndsTheWalkWithItsError) {
  Repo r;
  tests::support::TempDir tmp;
  auto n = std::make_shared<Node>();
  n->Name = "gone";
  n->Type = "dir";
  n->Mode = 0755 | fs::ModeDir;
  n->Subtree = engine1::Hash(std::span<const uint8_t>());
  Tree root;
  root.Nodes = std::vector<NodePtr>{n};
  auto res = r.Make(r.Snapshot(r.Save(root)));
  auto [st, err] = res->GetRestoreStat(kBg);
  EXPECT_TRUE(err);
  EXPECT_TRUE(res->RestoreTo(kBg, {0, false, tmp / "dst"}));
}

// Each item runs the program once with its content as input, folders and links with
// empty input, in walk order; a failing run is that item's error only.
TEST(Restorer, ProgramPerItem) {
  tests::support::TempDir tmp;
  std::string src = MakeSource(tmp);
  Repo r;
  auto res = r.Make(r.Snapshot(r.StoreFolder(src)));
  res->SelectFilter = [](std::string_view path, const Node&) { return engine1::filter::PathHasPrefix(path, "docs"); };
  std::string log = tmp / "log";
  ::setenv("QUARN_SECRET_FOR_TEST", "hidden", 1);
  engine1::Progress progress;
  res->SetProgress(&progress);
  std::string cmd = "{ echo \"run ${QUARN_SECRET_FOR_TEST:-clean}\"; wc -c; } >> '" + log +
                    "'; test \"$(wc -c < '" + log + "')\" -lt 30";
  ASSERT_FALSE(res->RestoreTo(kBg, {2, false, cmd}));
  ::unsetenv("QUARN_SECRET_FOR_TEST");
  // docs/big.bin, docs/deep/empty, docs/deep, docs; the log passes 30 bytes after the
  // second run, so the third and fourth fail.
  EXPECT_EQ(ReadText(log), "run clean\n5500\nrun clean\n0\nrun clean\n0\nrun clean\n0\n");
  engine1::Stat st = progress.GetStatistics();
  EXPECT_EQ(st.Files, 2u);
  EXPECT_EQ(st.Dirs, 0u);
  EXPECT_EQ(st.Errors, 2u);
  EXPECT_EQ(r.errors, "Ignoring error for docs/deep: exit status 1\nIgnoring error for docs: exit status 1\n");

  // A program that reads nothing and ends does not hold the restore up.
  auto quick = r.Make(r.Snapshot(r.StoreFolder(src)));
  r.errors.clear();
  ASSERT_FALSE(quick->RestoreTo(kBg, {2, false, "exit 0"}));
  EXPECT_EQ(r.errors, "");
}

// The stream is read back by the system's tar: entries named by tree path, content and
// modification times as stored.
TEST(Restorer, TarStreamIntoAProgram) {
  tests::support::TempDir tmp;
  std::string src = MakeSource(tmp);
  Repo r;
  ID snap = r.Snapshot(r.StoreFolder(src));
  std::string out = tmp / "out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  auto res = r.Make(snap);
  engine1::Progress progress;
  res->SetProgress(&progress);
  ASSERT_FALSE(res->RestoreTo(kBg, {3, false, "tar -xf - -C '" + out + "'"}));
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(progress.GetStatistics().Files, 5u);
  EXPECT_EQ(progress.GetStatistics().Dirs, 3u);
  // The entries keep their times to the nanosecond (pax records).
  EXPECT_EQ(Describe(out), Describe(src));

  // A program that fails ends the restore with its error; later items say so.
  auto failing = r.Make(snap);
  r.errors.clear();
  Error e = failing->RestoreTo(kBg, {3, false, "exit 3"});
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "exit status 3");
}

// Forty files restored with a small read-ahead, two of them with a blob that no index
// holds: those alone fail, each with its own line in walk order (also when files are
// written side by side), and every other item keeps its content and its place in the
// walk's order (the program-per-item log shows it).
TEST(Restorer, AFailedBlobIsOnlyItsItemsError) {
  Repo r;
  Tree root;
  root.Nodes.emplace();
  std::string want;
  for (int i = 0; i < 40; ++i) {
    auto n = std::make_shared<Node>();
    n->Name = lib::fmt::Sprintf("f%02d", i);
    n->Type = "file";
    n->Mode = 0644;
    std::string data = lib::fmt::Sprintf("content %d ", i) + std::string(i % 3 == 0 ? 2500 : 10, 'a' + i % 26) + "\n";
    if (i == 17 || i == 29) {
      n->Content = std::vector<ID>{engine1::Hash(std::string("no such blob"))};
    } else {
      n->Content = r.Blobs(data);
      want += data;
    }
    n->Size = data.size();
    ASSERT_FALSE(root.Insert(n));
  }
  ID snap = r.Snapshot(r.Save(root));
  auto setup = [](Restorer& res) {
    res.readAhead = engine1::ReadAheadLimits{.Workers = 4, .Bytes = 6000};
    res.readAheadItems = 3;
  };
  const std::string missing = engine1::Hash(std::string("no such blob")).Str();
  const std::string lines = "Ignoring error for f17: Write: <chunk/" + missing +
                            "> not present in any index\nIgnoring error for f29: Write: <chunk/" + missing +
                            "> not present in any index\n";
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    tests::support::TempDir tmp;
    std::string log = tmp / "log";
    auto res = r.Make(snap);
    setup(*res);
    r.errors.clear();
    engine1::Progress progress;
    res->SetProgress(&progress);
    std::string dest = kind == 0 ? tmp / "dst" : kind == 2 ? "cat >> '" + log + "'" : "";
    ASSERT_FALSE(res->RestoreTo(kBg, {kind, false, dest}));
    EXPECT_EQ(r.errors, lines);
    EXPECT_EQ(progress.GetStatistics().Errors, 2u);
    EXPECT_EQ(progress.GetStatistics().Files, 38u);
    if (kind == 0) {
      std::string got;
      for (int i = 0; i < 40; ++i) {
        if (i != 17 && i != 29) got += ReadText(tmp / lib::fmt::Sprintf("dst/f%02d", i));
      }
      EXPECT_EQ(got, want);
      EXPECT_FALSE(fs::Lstat(tmp / "dst/f17"));
      EXPECT_FALSE(fs::Lstat(tmp / "dst/f29"));
    }
    if (kind == 2) {
      EXPECT_EQ(ReadText(log), want);
    }
  }
}

// A file of many blobs, half of them text (stored compressed) and half not, restores
// whole through a read-ahead whose budget holds a few of them at once, into a folder
// and to nowhere; with one blob damaged in its pack, that file fails naming the blob
// (on standard error, where the load of each damaged copy is reported) and the file
// beside it is still whole.
TEST(Restorer, AManyBlobFileRestoresWholeAndADamagedBlobIsNamed) {
  Repo r;
  std::string data, small = "small file\n";
  uint32_t x = 7;
  for (int i = 0; i < 300; ++i) {
    for (int k = 0; k < 1000; ++k) {
      x = x * 1103515245 + 12345;
      data += i % 2 ? static_cast<char>('a' + (k % 13)) : static_cast<char>(x >> 24);
    }
  }
  Tree root;
  root.Nodes.emplace();
  std::vector<ID> blobs;
  for (auto [name, text] : {std::pair<std::string, std::string*>{"big", &data}, {"small", &small}}) {
    auto n = std::make_shared<Node>();
    n->Name = name;
    n->Type = "file";
    n->Mode = 0644;
    n->Content = r.Blobs(*text);
    n->Size = text->size();
    if (name == "big") blobs = *n->Content;
    ASSERT_FALSE(root.Insert(n));
  }
  ASSERT_EQ(blobs.size(), 300u);
  ID snap = r.Snapshot(r.Save(root));
  auto restore = [&](int kind, const std::string& dest) {
    auto res = r.Make(snap);
    res->readAhead = engine1::ReadAheadLimits{.Workers = 4, .Bytes = 8000};
    r.errors.clear();
    EXPECT_FALSE(res->RestoreTo(kBg, {kind, false, dest}));
  };
  {
    tests::support::TempDir tmp;
    restore(0, tmp / "dst");
    EXPECT_EQ(r.errors, "");
    EXPECT_TRUE(ReadText(tmp / "dst/big") == data);
    EXPECT_EQ(ReadText(tmp / "dst/small"), small);
  }
  // Every byte of the blob's stored form but its first changed: it no longer opens.
  const ID bad = blobs[150];  // random, so stored once
  auto pb = r.repo.IndexLookupAny(bad, engine1::DataBlob);
  ASSERT_TRUE(pb);
  std::string path;
  for (const std::string& p : r.backend->Paths()) {
    if (p.find(pb->PackID.String()) != std::string::npos) path = p;
  }
  ASSERT_FALSE(path.empty());
  auto pack = r.backend->Get(path);
  ASSERT_TRUE(pack);
  for (uint64_t i = pb->Offset + 1; i < pb->Offset + pb->Length; ++i) (*pack)[i] ^= 0x5a;
  r.backend->Put(path, *pack);
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    tests::support::TempDir tmp;
    testing::internal::CaptureStderr();
    restore(kind, kind == 0 ? tmp / "dst" : "");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.errors, "Ignoring error for big: Write: Looking for alternates: no other copies of this chunk\n");
    EXPECT_NE(said.find("Loading <" + bad.Str() + "> from <data/" + pb->PackID.Str() + "> failed: <chunk/" +
                        bad.Str() + "> in <data/" + pb->PackID.Str() + "> failed decryption"),
              std::string::npos)
        << said;
    if (kind == 0) {
      EXPECT_FALSE(fs::Lstat(tmp / "dst/big"));
      EXPECT_EQ(ReadText(tmp / "dst/small"), small);
    }
  }
}

// With files written side by side, every folder still gets its times after all that
// is beneath it was made (a file made later would move them), nested folders included.
TEST(Restorer, FolderTimesComeLastWithFilesWrittenSideBySide) {
  Repo r;
  Tree root;
  root.Nodes.emplace();
  auto dirNode = [](const std::string& name, int64_t sec, const ID& sub) {
    auto n = std::make_shared<Node>();
    n->Name = name;
    n->Type = "dir";
    n->Mode = 0755 | fs::ModeDir;
    n->ModTime = engine1::Time::FromUnix(sec, 0);
    n->AccessTime = n->ModTime;
    n->Subtree = sub;
    return n;
  };
  for (int d = 0; d < 12; ++d) {
    Tree t;
    t.Nodes.emplace();
    for (int f = 0; f < 7; ++f) {
      auto n = std::make_shared<Node>();
      n->Name = lib::fmt::Sprintf("f%d", f);
      n->Type = "file";
      n->Mode = 0644;
      std::string data = lib::fmt::Sprintf("%d/%d", d, f);
      n->Content = r.Blobs(data);
      n->Size = data.size();
      ASSERT_FALSE(t.Insert(n));
    }
    Tree inner;
    inner.Nodes.emplace();
    ASSERT_FALSE(inner.Insert(dirNode("inner", 1100000000 + d, r.Save(t))));
    ASSERT_FALSE(t.Insert(dirNode("sub", 1200000000 + d, r.Save(inner))));
    ASSERT_FALSE(root.Insert(dirNode(lib::fmt::Sprintf("d%02d", d), 1000000000 + d, r.Save(t))));
  }
  auto res = r.Make(r.Snapshot(r.Save(root)));
  res->fileWriters = 8;
  tests::support::TempDir tmp;
  ASSERT_FALSE(res->RestoreTo(kBg, {0, false, tmp / "dst"}));
  EXPECT_EQ(r.errors, "");
  auto mtime = [](const std::string& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return static_cast<int64_t>(st.st_mtim.tv_sec);
  };
  for (int d = 0; d < 12; ++d) {
    std::string dir = tmp / lib::fmt::Sprintf("dst/d%02d", d);
    EXPECT_EQ(mtime(dir), 1000000000 + d) << dir;
    EXPECT_EQ(mtime(dir + "/sub"), 1200000000 + d) << dir;
    EXPECT_EQ(mtime(dir + "/sub/inner"), 1100000000 + d) << dir;
    EXPECT_EQ(ReadText(dir + "/sub/inner/f6"), lib::fmt::Sprintf("%d/6", d));
  }
}

TEST(Restorer, SafeTargetPath) {
  EXPECT_EQ(*SafeTargetPath("/r", "a/b", "b"), "/r/a/b");
  for (auto [path, name] : std::vector<std::pair<std::string, std::string>>{
           {"..", ".."}, {"../x", "x"}, {"a/../b", "b"}, {"/etc/x", "x"}, {"a//b", "b"}, {"a/.", "."}, {"x", ""},
           {"a/b", "a/b"}}) {
    EXPECT_FALSE(SafeTargetPath("/r", path, name)) << path << " " << name;
  }
  // A NUL ends a name early wherever it stands.
  EXPECT_FALSE(SafeTargetPath("/r", std::string("a\0b/c", 5), "c"));
  EXPECT_FALSE(SafeTargetPath("/r", "a/b", std::string("b\0", 2)));
}

// The same tree paths by each platform's rules: on Linux a backslash or colon is a byte
// of a name and restores inside the destination under that very name; under the
// Windows rules both slashes separate and a colon names a drive or a stream.
TEST(Restorer, SafeTargetPathByPlatformRules) {
  struct Case {
    std::string path, name;
    const char* onLinux;    // empty: refused
    const char* onWindows;  // empty: refused
  };
  for (const Case& c : std::vector<Case>{
           {"a/b", "b", "/r/a/b", "C:\\r\\a\\b"},
           {"..\\..\\x", "..\\..\\x", "/r/..\\..\\x", ""},
           {"a\\..\\..\\x", "x", "/r/a\\..\\..\\x", ""},
           {"C:\\x", "C:\\x", "/r/C:\\x", ""},
           {"d/C:x", "C:x", "/r/d/C:x", ""},
           {"f:stream", "f:stream", "/r/f:stream", ""},
           {"a/. .", ". .", "/r/a/. .", ""},
           {"a/...", "...", "/r/a/...", ""},
           {"a\\b", "b", "/r/a\\b", "C:\\r\\a\\b"},
       }) {
    auto l = SafeTargetPathBy(PathRules::Linux, "/r", c.path, c.name);
    EXPECT_EQ(l ? *l : "", c.onLinux) << c.path;
    auto w = SafeTargetPathBy(PathRules::Windows, "C:\\r", c.path, c.name);
    EXPECT_EQ(w ? *w : "", c.onWindows) << c.path;
  }
}

}  // namespace
}  // namespace engine1_cmd::tasks::restore

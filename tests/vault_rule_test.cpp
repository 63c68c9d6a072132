// The vault's one rule: every blob a remaining snapshot uses has an indexed copy in a
// pack that stays. Each case damages or faults a local-folder vault of two snapshots
// and then walks what a user does next: a deep verification, the next backup, a prune,
// a cleanup that deletes one snapshot (the newest, a retention step, unless the case
// names another), a prune again, a restore of every snapshot that remains (identical),
// a deep verification that finds nothing, and a check of the vault's files that does not
// go through the engine's reader. The same vault on s3rver, behind a proxy that lies as
// a store may (it drops an upload it answers as stored, its listings leave out what was
// stored a moment ago), walks the same road.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "engine1_cmd/config/repo.h"
#include "lib/encoding/base64/base64.h"
#include "lib/io/io.h"
#include "tests/support/answer_proxy.h"
#include "tests/support/engine_output.h"
#include "tests/support/engine_vault.h"
#include "tests/support/eventually.h"
#include "tests/support/history_vault.h"
#include "tests/support/program_child.h"
#include "tests/support/s3rver.h"
#include "tests/support/file_size_limit.h"
#include "libquarn/storage/local/faults.h"
#include "tests/support/vault_check.h"

namespace {

namespace fs = std::filesystem;
using tests::support::FileNames;
using tests::support::RandomBytes;
using tests::support::ReadWhole;
using tests::support::TorvikRun;
using tests::support::WriteFile;

struct RuleVault : tests::support::HistoryVault {
  // written: the snapshots a backup job names to its retention step as just written.
  TorvikRun Cleanup(const std::vector<std::string>& remove, const std::vector<std::string>& written = {}) {
    const auto list = [](const std::vector<std::string>& ids) {
      std::string out;
      for (const std::string& id : ids) out += (out.empty() ? "\"" : ",\"") + id + "\"";
      return "[" + out + "]";
    };
    return Engine({"cleanup"}, R"({"ReallyDelete":true,"ErrorIfLocked":true,"DeleteSnapshots":)" + list(remove) +
                                   R"(,"JustWritten":)" + list(written) + "}");
  }

  // The snapshot is no longer among those that must restore.
  void Forget(const std::string& id) {
    for (size_t i = 0; i < snapshots.size(); i++) {
      if (snapshots[i] == id) {
        snapshots.erase(snapshots.begin() + static_cast<long>(i));
        contents.erase(contents.begin() + static_cast<long>(i));
        return;
      }
    }
  }

  // The engine with the fault-injecting layer under its local-folder storage, the
  // layer's rules in plan (one a line; see libquarn/storage/local/faults.h).
  TorvikRun Faulted(const std::vector<std::string>& args, const std::string& plan, const std::string& input = "") {
    const std::string faults = FaultDir();
    fs::create_directories(faults);
    WriteFile(faults + "/plan", plan);
    env["QUARN_TEST_STORAGE_FAULTS"] = faults;
    TorvikRun r = Engine(args, input);
    env.erase("QUARN_TEST_STORAGE_FAULTS");
    return r;
  }
  // The layer's state: its plan and the journal of name changes not yet durable.
  std::string FaultDir() const { return base + "/faults"; }
  // Snapshots that a failed job left: they too must restore once the next backup ran.
  void KeepNewSnapshots(const std::set<std::string>& before) {
    for (const std::string& f : Stored("snapshots")) {
      if (before.count(f) || std::find(snapshots.begin(), snapshots.end(), f) != snapshots.end()) continue;
      snapshots.push_back(f);
      contents.push_back(Tree(src));
    }
  }
  // The road after a failed job: the next backup, every snapshot restores, a silent
  // deep verification and prune, and sound files.
  void ExpectTheRoadOn() {
    ASSERT_NO_FATAL_FAILURE(Backup());
    ASSERT_NO_FATAL_FAILURE(ExpectRestoresAndASilentDeepVerify());
    ASSERT_NO_FATAL_FAILURE(ExpectASilentPruneLeavesItSound());
  }
  // Every snapshot restores, and a deep verification finds nothing to say or mend.
  void ExpectRestoresAndASilentDeepVerify() {
    ASSERT_NO_FATAL_FAILURE(ExpectRestores());
    ASSERT_NO_FATAL_FAILURE(ExpectASilentDeepVerify());
  }
  // A retention step deletes the newest snapshot; an hour on, a prune is silent, every
  // snapshot left restores and the files are sound.
  void ExpectDeletingTheNewestLeavesItSound() {
    const std::string newest = snapshots.back();
    TorvikRun r = Cleanup({newest});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(Stored("snapshots").contains(newest));
    Forget(newest);
    ASSERT_NO_FATAL_FAILURE(ExpectASilentPruneLeavesItSound());
  }
  // An hour on, a prune says nothing, every snapshot restores and the files are sound.
  void ExpectASilentPruneLeavesItSound() {
    AgePacks();
    TorvikRun r = Cleanup({});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_NO_FATAL_FAILURE(ExpectRestores());
    ASSERT_NO_FATAL_FAILURE(ExpectSoundFiles());
  }

  void ExpectSoundFiles() { tests::support::ExpectSoundVaultFiles(FilesToCheck(), Options()); }
  // The vault's files in the local-folder layout that the check reads.
  virtual std::string FilesToCheck() { return vault; }

  // The engine run with the first upload of a file whose path in the vault begins with
  // part answered as done and not done.
  virtual TorvikRun DroppingOneUpload(const std::vector<std::string>& args, const std::string& part) {
    return Faulted(args, "write 1 drop " + part + "\n");
  }

  // A store that answers success for an upload it then dropped. The job asks the
  // storage for what it stored before it reports anything good: it ends with an error
  // naming the missing file, no snapshot of it names data the vault lacks, and the next
  // backup makes good what was lost, also for a retention step that then deletes the
  // newest snapshot.
  void ExpectADroppedUploadEndsTheBackupAndTheRoadGoesOn(const std::string& part, const std::string& kind) {
    WriteFile(src + "/more/f.bin", RandomBytes(300 << 10, 41));
    const std::set<std::string> before = Stored("snapshots");
    TorvikRun r = DroppingOneUpload({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)}, part);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex("<" + kind + "/[0-9a-f]{8}> is missing"))) << r.err;
    EXPECT_EQ(r.out.find("Backup job saved"), std::string::npos) << r.out;
    EXPECT_EQ(tests::support::SnapshotID(r.out), "") << r.out;
    if (kind != "index") EXPECT_EQ(Stored("snapshots"), before);
    KeepNewSnapshots(before);
    ASSERT_NO_FATAL_FAILURE(ExpectTheRoadOn());
    ASSERT_NO_FATAL_FAILURE(ExpectDeletingTheNewestLeavesItSound());
  }
};

struct Fault {
  const char* name;
  // Damages the vault; the snapshot the road's cleanup deletes ("" for the newest,
  // which the road's backup makes).
  std::function<std::string(RuleVault&)> apply;
  // A line the road's first prune must print on standard error ("" for none).
  std::string pruneWarns;
  // Run after the road's backup, when set.
  std::function<void(RuleVault&)> afterBackup = nullptr;
  // Whether the road starts with a deep verification (else the backup meets the fault).
  bool verifyFirst = true;

  friend void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }
};

struct Road : RuleVault, ::testing::WithParamInterface<Fault> {};

TEST_P(Road, EverySnapshotLeftRestoresAndTheVaultEndsSound) {
  const std::string victim = GetParam().apply(*this);
  // A snapshot the fault made unreadable restores nothing; it is only deleted.
  Forget(victim);

  TorvikRun r;
  if (GetParam().verifyFirst) {
    r = Engine({"deepverify"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
  }

  ASSERT_NO_FATAL_FAILURE(Backup());
  if (GetParam().afterBackup) GetParam().afterBackup(*this);

  r = Cleanup({});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  if (!GetParam().pruneWarns.empty()) {
    EXPECT_TRUE(std::regex_search(r.err, std::regex(GetParam().pruneWarns))) << r.err;
  }
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());

  // An hour on: nothing is too young to prune.
  AgePacks();
  const std::string gone = victim.empty() ? snapshots.back() : victim;
  r = Cleanup({gone});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_FALSE(fs::exists(vault + "/snapshots/" + gone));
  Forget(gone);
  r = Cleanup({});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");

  ASSERT_NO_FATAL_FAILURE(ExpectRestoresAndASilentDeepVerify());
  ASSERT_NO_FATAL_FAILURE(ExpectSoundFiles());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Road,
    ::testing::Values(
        Fault{"nothing", [](RuleVault&) { return std::string(); }, ""},
        // The first backup's index file is gone: the next backup stores that data again,
        // and the older snapshots' pack indexes still name the packs nothing indexes.
        Fault{"lost_index_file",
              [](RuleVault& v) {
                fs::remove(v.Largest("index"));
                return std::string();
              },
              ""},
        Fault{"lost_index_file_met_by_the_backup",
              [](RuleVault& v) {
                fs::remove(v.Largest("index"));
                return std::string();
              },
              "", nullptr, false},
        Fault{"damaged_pack_index",
              [](RuleVault& v) {
                for (const std::string& f : FileNames(v.vault + "/packindex")) {
                  const std::string p = v.vault + "/packindex/" + f;
                  RuleVault::FlipBit(p, fs::file_size(p) / 2);
                }
                return std::string();
              },
              ""},
        // Data packs: gone, cut short, one bit changed. The verification takes what does
        // not read out of the index and writes what does into new packs; the next
        // backup stores the rest again.
        Fault{"deleted_data_pack",
              [](RuleVault& v) {
                fs::remove(v.Largest("data"));
                return std::string();
              },
              ""},
        Fault{"truncated_data_pack",
              [](RuleVault& v) {
                const std::string p = v.Largest("data");
                fs::resize_file(p, fs::file_size(p) / 2);
                return std::string();
              },
              ""},
        Fault{"flipped_data_pack",
              [](RuleVault& v) {
                const std::string p = v.Largest("data");
                RuleVault::FlipBit(p, fs::file_size(p) / 2);
                return std::string();
              },
              ""},
        // A damaged pack that no index file lists (a heal stopped before it went, or a
        // dead job's store kept it other than sent): its header still reads, but the
        // backup that meets it must not take the data behind that header as stored.
        // The older snapshots' pack indexes name that pack, which stays on storage with
        // no index listing it: the cleanup must make them again, or the packs of the
        // data stored again go with the newest snapshot.
        Fault{"flipped_data_pack_no_index_lists",
              [](RuleVault& v) {
                const std::string p = v.Largest("data");
                RuleVault::FlipBit(p, fs::file_size(p) / 2);
                fs::remove_all(v.vault + "/index");
                fs::create_directories(v.vault + "/index");
                return std::string();
              },
              "", nullptr, false},
        // The older snapshots' pack indexes still name the pack that the heal replaced
        // (as they would were their removal lost): the data they need lives only in the
        // packs of the backup that the cleanup then deletes.
        Fault{"stale_pack_index",
              [](RuleVault& v) {
                fs::copy(v.vault + "/packindex", v.base + "/packindex-before", fs::copy_options::recursive);
                fs::remove(v.Largest("data"));
                return std::string();
              },
              "",
              [](RuleVault& v) {
                fs::remove_all(v.vault + "/packindex");
                fs::copy(v.base + "/packindex-before", v.vault + "/packindex", fs::copy_options::recursive);
              }},
        // The newest snapshot's file fails its check: prunes go on around it, naming it,
        // and it is deleted by its ID.
        Fault{"unreadable_snapshot",
              [](RuleVault& v) {
                const std::string id = v.snapshots.back();
                const std::string p = v.vault + "/snapshots/" + id;
                RuleVault::FlipBit(p, fs::file_size(p) / 2);
                return id;
              },
              "Snapshot [0-9a-f]{8} cannot be read: .*deleting that backup job"}),
    [](const auto& info) { return std::string(info.param.name); });

// A pack index that lists no packs at all ("rp": null, as the encoder writes an unset
// list) says nothing of what its snapshot needs: taken as "needs no packs", a prune
// would delete that snapshot's data. The cleanup and the content measurement refuse it.
TEST_F(RuleVault, APackIndexWithoutAListIsRefusedAndNothingIsPruned) {
  AgePacks();
  ASSERT_EQ(Cleanup({}).code, 0);
  const std::string first = snapshots.front();
  lib::context::Context ctx;
  auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
  ASSERT_TRUE(repo) << repo.error().Text();
  const std::string text = R"({"t":")" + first + R"(","rp":null})";
  auto planted = (*repo)->SaveUnpacked(ctx, engine1::PackIndexFile, lib::io::AsBytes(text));
  ASSERT_TRUE(planted) << planted.error().Text();
  (*repo)->Close().Ignore();
  // The snapshot's real pack index goes, so that only the empty one speaks for it.
  for (const std::string& f : FileNames(vault + "/packindex")) {
    if (f == planted->String()) continue;
    lib::context::Context c;
    auto r = engine1_cmd::config::OpenRepository(c, Options());
    ASSERT_TRUE(r);
    auto plain = (*r)->LoadAndDecrypt(c, engine1::PackIndexFile, *engine1::ParseID(f));
    (*r)->Close().Ignore();
    ASSERT_TRUE(plain);
    if (std::string(plain->begin(), plain->end()).find(first) != std::string::npos) fs::remove(vault + "/packindex/" + f);
  }
  const std::set<std::string> packs = FileNames(vault + "/data");
  TorvikRun r = Cleanup({});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("<packindex/" + planted->Str() + "> lists no packs"), std::string::npos) << r.err;
  r = Engine({"dedupsize"});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("lists no packs"), std::string::npos) << r.err;
  EXPECT_EQ(FileNames(vault + "/data"), packs);
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
}

// A pack's temporary file that cannot grow (a full temporary folder; here a file-size
// limit the engine inherits) loses the chunks already written into it, which their
// files were told were saved. The backup ends with an error and writes no snapshot; the
// next one stores everything.
TEST_F(RuleVault, AFailedPackWriteEndsTheBackupWithAnErrorAndNoSnapshot) {
  // Many small files: each pack holds several before it reaches the limit, however the
  // file workers share the open packs out.
  for (int i = 0; i < 80; i++) WriteFile(src + "/many/f" + std::to_string(i), RandomBytes(64 << 10, 20 + i));
  const std::set<std::string> before = FileNames(vault + "/snapshots");
  TorvikRun r;
  {
    tests::support::FileSizeLimit full(256 << 10);
    ASSERT_TRUE(full.Set());
    r = Engine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)});
  }
  EXPECT_NE(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Couldn't save data chunk"), std::string::npos) << r.err;
  EXPECT_EQ(FileNames(vault + "/snapshots"), before) << r.out;
  EXPECT_EQ(tests::support::SnapshotID(r.out), "") << r.out;

  ASSERT_NO_FATAL_FAILURE(Backup());
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  AgePacks();
  r = Cleanup({});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_NO_FATAL_FAILURE(ExpectSoundFiles());
}

// Lock files whose bytes fail their check (empty, or not sealed under the vault's key)
// hold no lock anyone could read: a backup, a restore and a cleanup go on past them,
// and they are removed.
TEST_F(RuleVault, LockFilesThatFailTheirCheckBlockNothingAndGo) {
  const std::string empty(64, 'a'), forged(64, 'b');
  WriteFile(vault + "/locks/" + empty, "");
  WriteFile(vault + "/locks/" + forged, RandomBytes(200, 3));
  ASSERT_NO_FATAL_FAILURE(Backup());
  EXPECT_TRUE(FileNames(vault + "/locks").empty());
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  WriteFile(vault + "/locks/" + empty, "");
  TorvikRun r = Cleanup({});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(FileNames(vault + "/locks").empty());
}

// A store's listing may not show what was written a moment ago: here the newest
// snapshot's file is held back from a cleanup's listing. The packs of that backup are
// young, and no cleanup prunes them, so the snapshot restores once it is listed.
TEST_F(RuleVault, PacksOfABackupNotYetListedStay) {
  const std::string newest = snapshots.back();
  fs::rename(vault + "/snapshots/" + newest, base + "/" + newest);
  TorvikRun r = Cleanup({});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(std::regex_search(r.out, std::regex("Kept [1-9][0-9]* unreferenced pack\\(s\\) written less than an hour ago")))
      << r.out;
  fs::rename(base + "/" + newest, vault + "/snapshots/" + newest);
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  ASSERT_NO_FATAL_FAILURE(ExpectASilentPruneLeavesItSound());
}

// A data pack is lost and no deep verification has run: the next backup, which finds
// the pack gone from the storage's listing, stores again the data of its files that
// the pack held rather than naming the lost copies, and its snapshot restores whole
// at once (the older ones too, their chunks stored again). The road goes on from there.
TEST_F(RuleVault, TheFirstBackupAfterAPackIsLostStoresItsDataAgain) {
  const std::string lost = Largest("data");
  fs::remove(lost);
  WriteFile(src + "/f.txt", "after the loss\n");
  ASSERT_NO_FATAL_FAILURE(Backup());
  EXPECT_FALSE(fs::exists(lost));
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  AgePacks();
  TorvikRun r = Cleanup({});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_NO_FATAL_FAILURE(ExpectRestoresAndASilentDeepVerify());
  ASSERT_NO_FATAL_FAILURE(ExpectSoundFiles());
  ASSERT_NO_FATAL_FAILURE(Backup());
  ASSERT_NO_FATAL_FAILURE(ExpectASilentPruneLeavesItSound());
  ASSERT_NO_FATAL_FAILURE(ExpectDeletingTheNewestLeavesItSound());
}

// A pack index whose bytes changed is named by a deep verification and made again from
// its snapshot's trees: the vault's files are sound at once (no cleanup first), the next
// verification is silent, and the road goes on.
TEST_F(RuleVault, ADeepVerifyNamesADamagedPackIndexAndMakesItAgain) {
  const std::set<std::string> before = FileNames(vault + "/packindex");
  ASSERT_EQ(before.size(), snapshots.size());
  const std::string victim = *before.begin();
  FlipBit(vault + "/packindex/" + victim, fs::file_size(vault + "/packindex/" + victim) / 2);
  TorvikRun r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Pack index <packindex/" + victim.substr(0, 8) + "> is damaged"), std::string::npos) << r.err;
  const std::set<std::string> after = FileNames(vault + "/packindex");
  EXPECT_FALSE(after.contains(victim));
  EXPECT_EQ(after.size(), snapshots.size());
  ASSERT_NO_FATAL_FAILURE(ExpectSoundFiles());
  ASSERT_NO_FATAL_FAILURE(ExpectRestoresAndASilentDeepVerify());
  ASSERT_NO_FATAL_FAILURE(Backup());
  ASSERT_NO_FATAL_FAILURE(ExpectASilentPruneLeavesItSound());
  ASSERT_NO_FATAL_FAILURE(ExpectDeletingTheNewestLeavesItSound());
}

// A blob that a snapshot uses and no index holds, while its pack stays indexed for its
// other blobs (a restore that met damage took it out, or a reading that lied): where
// the pack still holds it whole, a deep verification or a reindex indexes it again;
// where that copy is damaged too, a deep verification names it with the snapshots and
// the file that use it, and the next backup of that file stores it again. Either way
// the road goes on to every snapshot restored, a silent prune and sound files.
struct LeftOut {
  const char* name;
  const char* mend;  // the run that meets it
  enum { Whole, OtherBlobDamaged, ItsCopyDamaged } pack;
  friend void PrintTo(const LeftOut& c, std::ostream* os) { *os << c.name; }
};

struct LeftOutOfTheIndex : RuleVault, ::testing::WithParamInterface<LeftOut> {
  // Where the index places the blob, if anywhere.
  std::optional<engine1::PackedBlob> Indexed(const engine1::ID& blob) {
    lib::context::Context ctx;
    auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
    if (!repo) return std::nullopt;
    std::optional<engine1::PackedBlob> out;
    if (!(*repo)->LoadIndex(ctx)) {
      if (auto pb = (*repo)->IndexLookupAny(blob, engine1::DataBlob)) out = *pb;
    }
    (*repo)->Close().Ignore();
    return out;
  }
};

TEST_P(LeftOutOfTheIndex, TheRunThatMeetsItIndexesItAgainOrNamesIt) {
  const LeftOut& c = GetParam();
  engine1::PackedBlob dropped, other;
  {
    lib::context::Context ctx;
    auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
    ASSERT_TRUE(repo) << repo.error().Text();
    ASSERT_FALSE((*repo)->LoadIndex(ctx));
    std::map<engine1::ID, std::vector<engine1::PackedBlob>> byPack;
    ASSERT_FALSE((*repo)->MasterIndex().Each(ctx, [&](const lib::context::Context&, const engine1::PackedBlob& pb) {
      if (pb.Type == engine1::DataBlob) byPack[pb.PackID].push_back(pb);
      return lib::Error();
    }));
    for (const auto& [pack, blobs] : byPack) {
      if (blobs.size() < 2) continue;
      dropped = blobs.front();
      other = blobs.back();
    }
    ASSERT_FALSE(dropped.ID.IsNull()) << "no pack of two data blobs";
    auto saved = (*repo)->SupersedeIndexLeavingOut(ctx, [&](const engine1::PackedBlob& pb) {
      return pb.ID == dropped.ID && pb.Type == dropped.Type;
    });
    ASSERT_TRUE(saved) << saved.error().Text();
    (*repo)->Close().Ignore();
  }
  ASSERT_FALSE(Indexed(dropped.ID));
  const std::string id = dropped.PackID.String();
  const std::string packFile = vault + "/data/" + id.substr(0, 2) + "/" + id;
  ASSERT_TRUE(fs::exists(packFile));
  if (c.pack == LeftOut::OtherBlobDamaged) FlipBit(packFile, other.Offset + other.Length / 2);
  if (c.pack == LeftOut::ItsCopyDamaged) FlipBit(packFile, dropped.Offset + dropped.Length / 2);

  TorvikRun r = Engine({c.mend});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const auto now = Indexed(dropped.ID);
  switch (c.pack) {
    case LeftOut::Whole:
      // Nothing was damaged: the mend is told, not warned of, and the blob is where it was.
      EXPECT_EQ(r.err, "");
      ASSERT_TRUE(now) << r.out;
      EXPECT_EQ(now->PackID, dropped.PackID);
      EXPECT_EQ(now->Offset, dropped.Offset);
      break;
    case LeftOut::OtherBlobDamaged:
      // Its copy reads: it is written into a new pack with the pack's other readable blobs.
      ASSERT_TRUE(now) << r.out << r.err;
      EXPECT_NE(now->PackID, dropped.PackID);
      EXPECT_TRUE(std::regex_search(r.err, std::regex("<data/" + other.ID.Str() + "> from <pack/"))) << r.err;
      break;
    case LeftOut::ItsCopyDamaged:
      EXPECT_FALSE(now) << r.out;
      EXPECT_TRUE(std::regex_search(r.err, std::regex("<data/" + dropped.ID.Str() +
                                                      "> is not present in any index \\(used by snapshot [0-9a-f]{8}: ")))
          << r.err;
      break;
  }

  ASSERT_NO_FATAL_FAILURE(Backup());
  ASSERT_TRUE(Indexed(dropped.ID));
  AgePacks();
  r = Cleanup({});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  ASSERT_NO_FATAL_FAILURE(ExpectSoundFiles());
  ASSERT_NO_FATAL_FAILURE(ExpectRestoresAndASilentDeepVerify());
  ASSERT_NO_FATAL_FAILURE(Backup());
  ASSERT_NO_FATAL_FAILURE(ExpectASilentPruneLeavesItSound());
  ASSERT_NO_FATAL_FAILURE(ExpectDeletingTheNewestLeavesItSound());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftOutOfTheIndex,
    ::testing::Values(LeftOut{"its_pack_whole_met_by_deepverify", "deepverify", LeftOut::Whole},
                      LeftOut{"its_pack_whole_met_by_rebuild_index", "rebuild-index", LeftOut::Whole},
                      LeftOut{"another_blob_of_its_pack_damaged", "deepverify", LeftOut::OtherBlobDamaged},
                      LeftOut{"its_copy_damaged_too", "deepverify", LeftOut::ItsCopyDamaged}),
    [](const auto& info) { return std::string(info.param.name); });

// Removing a file from a snapshot saves the snapshot anew, sharing the old one's data,
// deletes the old one and prunes, all in a moment: a store's listing shows neither the
// new snapshot nor its index yet, nor those of a backup of a moment before, and the old
// packs they share with the snapshot replaced are not young. The removal names the
// snapshot it saved, and those the job runner names (its jobs' snapshots of the last
// hour), to its prune, which keeps what they use.
struct RemovingAFile : RuleVault, ::testing::WithParamInterface<bool> {};

// The parameter: a backup of a moment before, which the job runner names, uses the
// data that the removal takes out of the snapshot; else the snapshot saved keeps data
// that the one it replaces alone held.
TEST_P(RemovingAFile, KeepsWhatSnapshotsNotListedYetUse) {
  const bool recentBackup = GetParam();
  // The snapshot to change alone holds f.bin (in a pack of its own backup).
  WriteFile(src + "/more/f.bin", RandomBytes(300 << 10, 71));
  if (!recentBackup) WriteFile(src + "/more/g.txt", "goes\n");
  const std::string removed = recentBackup ? "more/f.bin" : "more/g.txt";
  ASSERT_NO_FATAL_FAILURE(Backup());
  AgeFiles();
  const std::string old = snapshots.back();
  const size_t changed = snapshots.size() - 1;
  if (recentBackup) {
    WriteFile(src + "/h.bin", RandomBytes(300 << 10, 72));
    ASSERT_NO_FATAL_FAILURE(Backup());
    env["QUARN_ENGINE1_JUST_WRITTEN"] = snapshots.back();
  }
  TorvikRun r = Faulted({"remove", "--snapshotid", old, "--filename", "src/" + removed}, "list 0 younger 3600\n");
  env.erase("QUARN_ENGINE1_JUST_WRITTEN");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  const std::string saved = tests::support::SnapshotID(r.out);
  ASSERT_EQ(saved.size(), 64u) << r.out;
  EXPECT_FALSE(Stored("snapshots").contains(old));
  snapshots[changed] = saved;
  contents[changed].erase(removed);

  ASSERT_NO_FATAL_FAILURE(ExpectRestoresAndASilentDeepVerify());
  ASSERT_NO_FATAL_FAILURE(Backup());
  ASSERT_NO_FATAL_FAILURE(ExpectASilentPruneLeavesItSound());
  ASSERT_NO_FATAL_FAILURE(ExpectDeletingTheNewestLeavesItSound());
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovingAFile, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "and_a_backup_of_a_moment_before" : "the_snapshot_it_saves");
});

}  // namespace

namespace {

struct Dropped {
  const char* name;
  const char* part;  // the beginning of the dropped file's path in the vault
  const char* kind;  // how the error names it
  friend void PrintTo(const Dropped& d, std::ostream* os) { *os << d.name; }
};

const Dropped kDropped[] = {{"snapshot", "snapshots/", "snapshot"}, {"index", "index/", "index"}, {"pack", "data/", "data"}};

struct DroppedUpload : RuleVault, ::testing::WithParamInterface<Dropped> {};

TEST_P(DroppedUpload, EndsTheBackupWithAnErrorNamingWhatIsMissing) {
  ExpectADroppedUploadEndsTheBackupAndTheRoadGoesOn(GetParam().part, GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, DroppedUpload, ::testing::ValuesIn(kDropped),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A chosen call of the local-folder storage fails, or the power goes there, in the
// middle of a backup or of a cleanup that deletes the newest snapshot. The job never
// reports good what the vault does not hold, and the vault stays one where every
// snapshot left restores: after the next backup, a deep verification, a prune and
// the check of the vault's files.
struct Struck {
  const char* name;
  bool cleanup;      // the cleanup meets it, else the backup
  const char* plan;  // the fault layer's rule; "" for a power loss after the job ended
  bool fails;        // the job ends with an error (a power loss always ends it)
  friend void PrintTo(const Struck& s, std::ostream* os) { *os << s.name; }
};

struct StruckJob : RuleVault, ::testing::WithParamInterface<Struck> {};

TEST_P(StruckJob, LeavesAVaultWhereEverySnapshotLeftRestores) {
  const Struck& c = GetParam();
  const bool powerLoss = std::string(c.plan).find("powerloss") != std::string::npos || !*c.plan;
  WriteFile(src + "/more/f.bin", RandomBytes(2 << 20, 43));
  for (int i = 0; i < 8; i++) WriteFile(src + "/more/s" + std::to_string(i), RandomBytes(20 << 10, 60 + i));
  const std::set<std::string> before = FileNames(vault + "/snapshots");
  const std::string newest = snapshots.back();
  const auto newestContents = contents.back();
  TorvikRun r;
  if (c.cleanup) {
    AgePacks();
    r = Faulted({"cleanup"}, std::string(c.plan) + "\n",
                R"({"ReallyDelete":true,"ErrorIfLocked":true,"DeleteSnapshots":[")" + newest + "\"]}");
  } else {
    r = Faulted({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)}, std::string(c.plan) + "\n");
  }
  if (!*c.plan) {
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    ASSERT_FALSE(libquarn::storage::local::FaultLayer::PowerLoss(FaultDir()));
  } else if (powerLoss) {
    ASSERT_NE(r.code, 0) << r.out << r.err;
  } else if (c.fails) {
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("injected fault"), std::string::npos) << r.err;
  }
  if (c.fails && !c.cleanup) {
    // A power loss may come after the snapshot was durable: it stays, and must restore.
    if (!powerLoss) EXPECT_EQ(FileNames(vault + "/snapshots"), before) << r.out;
    EXPECT_EQ(r.out.find("Backup job saved"), std::string::npos) << r.out;
  }
  if (c.cleanup) {
    Forget(newest);
    // A deletion the power loss undid: that snapshot must restore as well.
    if (fs::exists(vault + "/snapshots/" + newest)) {
      snapshots.push_back(newest);
      contents.push_back(newestContents);
    }
  } else if (!*c.plan) {
    // The job reported success before the power went: its snapshot must have stayed.
    EXPECT_EQ(FileNames(vault + "/snapshots").size(), before.size() + 1);
  }
  KeepNewSnapshots(before);
  ASSERT_NO_FATAL_FAILURE(ExpectTheRoadOn());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StruckJob,
    ::testing::Values(
        // Errors in the middle of a backup.
        Struck{"backup_pack_write_error", false, "write 2 error data/", true},
        Struck{"backup_pack_rename_error", false, "rename 1 error data/", true},
        Struck{"backup_pack_sync_error", false, "sync 2 error data/", true},
        Struck{"backup_index_write_error", false, "write 1 error index/", true},
        Struck{"backup_snapshot_rename_error", false, "rename 1 error snapshots/", true},
        Struck{"backup_index_read_error", false, "read 1 error index/", true},
        Struck{"backup_pack_data_sync_error", false, "datasync 1 error data/", true},
        // Power losses in a backup, and after it reported success.
        Struck{"backup_power_loss_among_packs", false, "rename 2 powerloss data/", true},
        Struck{"backup_power_loss_at_the_index", false, "rename 1 powerloss index/", true},
        Struck{"backup_power_loss_at_the_snapshot", false, "rename 1 powerloss snapshots/", true},
        Struck{"backup_power_loss_before_the_snapshot_is_durable", false, "sync 1 powerloss snapshots", true},
        Struck{"backup_power_loss_at_the_pack_index", false, "rename 1 powerloss packindex/", true},
        Struck{"backup_power_loss_at_a_pack_data_sync", false, "unsynced cut\ndatasync 1 powerloss data/", true},
        Struck{"backup_power_loss_at_the_snapshot_garbling_unsynced_data", false,
               "unsynced garble\nrename 1 powerloss snapshots/", true},
        Struck{"backup_power_loss_after_success", false, "", false},
        // Errors and power losses in a cleanup that deletes the newest snapshot.
        Struck{"cleanup_snapshot_remove_error", true, "remove 1 error snapshots/", true},
        Struck{"cleanup_index_write_error", true, "write 1 error index/", true},
        Struck{"cleanup_pack_remove_error", true, "remove 0 error data/", true},
        Struck{"cleanup_snapshot_folder_sync_error", true, "sync 1 error snapshots", true},
        Struck{"cleanup_power_loss_at_the_snapshot", true, "remove 1 powerloss snapshots/", true},
        Struck{"cleanup_power_loss_at_the_new_index", true, "rename 1 powerloss index/", true},
        Struck{"cleanup_power_loss_among_old_indexes", true, "remove 1 powerloss index/", true},
        Struck{"cleanup_power_loss_among_packs", true, "remove 2 powerloss data/", true},
        Struck{"cleanup_power_loss_after_success", true, "", false}),
    [](const auto& info) { return std::string(info.param.name); });


// A heal of a damaged pack stopped at each of its steps: the record of suspect packs,
// the new copies of what still reads, the index without the damaged copies, the
// removal of the pack once every blob it holds has a checked copy elsewhere. The run
// after it finishes it (a deep verification, or the backup that stores the lost blob),
// and the road goes on to a silent deep verification, every snapshot restored and the
// vault's files sound. In the heals that remove the pack a restore met the damage first
// (naming the pack suspect and taking the blob out) and a backup stored it again.
struct StruckHealCase {
  const char* name;
  bool storedAgainFirst;  // the restore and backup come first: the heal ends in the removal
  const char* plan;       // the fault layer's rule for the deep verification that heals
  friend void PrintTo(const StruckHealCase& c, std::ostream* os) { *os << c.name; }
};

struct StruckHeal : RuleVault, ::testing::WithParamInterface<StruckHealCase> {
  // The largest data pack whose header lists two blobs or more, so that the heal has a
  // readable blob beside the damaged one to copy: the packers can leave one chunk alone
  // in the largest pack, and its heal then has no copies to be stopped at.
  std::string LargestOfSeveralBlobs() {
    lib::context::Context ctx;
    auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
    EXPECT_TRUE(repo) << repo.error().Text();
    if (!repo) return "";
    std::string best;
    uintmax_t size = 0;
    for (const auto& e : fs::recursive_directory_iterator(vault + "/data")) {
      if (!e.is_regular_file() || e.file_size() <= size) continue;
      auto id = engine1::ParseID(e.path().filename().string());
      if (!id) continue;
      auto listing = (*repo)->ListPack(ctx, *id);
      EXPECT_TRUE(listing) << listing.error().Text();
      if (listing && listing->blobs.size() >= 2) {
        size = e.file_size();
        best = e.path();
      }
    }
    (*repo)->Close().Ignore();
    EXPECT_FALSE(best.empty()) << "no data pack holds two blobs";
    return best;
  }
};

TEST_P(StruckHeal, TheNextRunFinishesItAndEverySnapshotRestores) {
  const StruckHealCase& c = GetParam();
  // Where a restore meets the damage first, the pack is the largest, which holds the
  // restored snapshot's big file.
  const std::string pack = c.storedAgainFirst ? Largest("data") : LargestOfSeveralBlobs();
  const std::string name = fs::path(pack).filename().string();
  const std::set<std::string> packsBefore = Stored("data");
  FlipBit(pack, fs::file_size(pack) / 2);
  if (c.storedAgainFirst) {
    TorvikRun met = Engine({"restore", "-RestoreDestPath", base + "/met", "--", snapshots[1]});
    EXPECT_EQ(met.code, 1) << met.out << met.err;
    EXPECT_TRUE(Stored("suspect").contains(name));
    ASSERT_NO_FATAL_FAILURE(Backup());
  }

  TorvikRun r = Faulted({"deepverify"}, std::string(c.plan) + "\n");
  const bool powerLoss = std::string(c.plan).find("powerloss") != std::string::npos;
  if (powerLoss) EXPECT_NE(r.code, 0) << r.out << r.err;
  // Nothing that still holds a blob no other pack has is removed, however the run ends.
  EXPECT_TRUE(fs::exists(pack) || c.storedAgainFirst) << r.out << r.err;
  for (const std::string& f : packsBefore) {
    if (f != name) EXPECT_TRUE(Stored("data").contains(f)) << f << " went\n" << r.out << r.err;
  }

  // Where the run left the pack named (or its damaged copy out of the index), the next
  // backup already stores again what only the pack holds, and every snapshot restores.
  const std::string plan = c.plan;
  const bool named = c.storedAgainFirst || plan.find("suspect/") == std::string::npos;
  if (!c.storedAgainFirst && plan.find("powerloss suspect/") == std::string::npos) {
    ASSERT_NO_FATAL_FAILURE(Backup());
    ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  }
  // The next deep verification finishes the heal; with the blob stored again it has
  // nothing left to warn of.
  r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("Couldn't"), std::string::npos) << r.err;
  if (named) {
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(pack));
    EXPECT_FALSE(Stored("suspect").contains(name));
  }
  ASSERT_NO_FATAL_FAILURE(Backup());
  r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(pack)) << r.out;
  EXPECT_TRUE(Stored("suspect").empty()) << r.out;
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  ASSERT_NO_FATAL_FAILURE(ExpectSoundFiles());
  ASSERT_NO_FATAL_FAILURE(ExpectTheRoadOn());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StruckHeal,
    ::testing::Values(
        // A fresh damage: the record, the copies and the index.
        StruckHealCase{"record_write_error", false, "write 1 error suspect/"},
        StruckHealCase{"power_loss_at_the_record", false, "rename 1 powerloss suspect/"},
        StruckHealCase{"copy_write_error", false, "write 1 error data/"},
        StruckHealCase{"power_loss_at_the_copies", false, "rename 1 powerloss data/"},
        StruckHealCase{"index_write_error", false, "write 1 error index/"},
        StruckHealCase{"power_loss_at_the_index", false, "rename 1 powerloss index/"},
        StruckHealCase{"power_loss_among_old_indexes", false, "remove 1 powerloss index/"},
        StruckHealCase{"old_index_remove_error", false, "remove 0 error index/"},
        // The blob stored again (and the pack's other blobs with it, as the pack was
        // suspect): the index and the removal.
        StruckHealCase{"stored_again_power_loss_at_the_index", true, "rename 1 powerloss index/"},
        StruckHealCase{"stored_again_pack_remove_error", true, "remove 1 error data/"},
        StruckHealCase{"stored_again_power_loss_at_the_removal", true, "remove 1 powerloss data/"},
        StruckHealCase{"stored_again_record_remove_error", true, "remove 1 error suspect/"},
        StruckHealCase{"stored_again_power_loss_at_the_record", true, "remove 1 powerloss suspect/"}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine process killed (SIGKILL, nothing of it let finish) at the end of each step
// of a heal: the record, the new copies read back, the index stored, the index files it
// replaced removed, the damaged pack removed. Where the damage is fresh the next backup
// already stores again what only the pack held; the next deep verification finishes
// the heal without a warning, and every snapshot restores whole.
struct KilledHealCase {
  const char* name;
  bool storedAgainFirst;  // a restore met the damage and a backup stored it again
  int step;
  friend void PrintTo(const KilledHealCase& c, std::ostream* os) { *os << c.name; }
};

struct KilledHeal : RuleVault, ::testing::WithParamInterface<KilledHealCase> {};

TEST_P(KilledHeal, TheNextRunFinishesItAndEverySnapshotRestores) {
  const KilledHealCase& c = GetParam();
  const std::string pack = Largest("data");
  const std::string name = fs::path(pack).filename().string();
  const std::set<std::string> packsBefore = Stored("data");
  FlipBit(pack, fs::file_size(pack) / 2);
  if (c.storedAgainFirst) {
    TorvikRun met = Engine({"restore", "-RestoreDestPath", base + "/met", "--", snapshots[1]});
    EXPECT_EQ(met.code, 1) << met.out << met.err;
    ASSERT_TRUE(Stored("suspect").contains(name));
    ASSERT_NO_FATAL_FAILURE(Backup());
  }
  {
    auto held = env;
    held["QUARN_TEST_HEAL_STOP"] = std::to_string(c.step);
    const std::string dir = tests::support::BuildDir() + "/torvik";
    tests::support::ProgramChild heal(dir + "/torvik", {"engine", "deepverify"}, held, "", dir);
    const std::string line = "Heal held at step " + std::to_string(c.step);
    ASSERT_EQ(heal.WaitLine([&](const std::string& l) { return l == line; }), line) << heal.Err();
    ASSERT_EQ(::kill(heal.Pid(), SIGKILL), 0);
    auto code = heal.WaitExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 128 + SIGKILL);
  }
  // Nothing that holds a blob no other pack has went.
  for (const std::string& f : packsBefore) {
    if (f != name) EXPECT_TRUE(Stored("data").contains(f)) << f << " went";
  }
  EXPECT_TRUE(fs::exists(pack) || c.step == 5);
  if (!c.storedAgainFirst) {
    ASSERT_NO_FATAL_FAILURE(Backup());
    ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  }
  TorvikRun r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(pack)) << r.out;
  EXPECT_TRUE(Stored("suspect").empty()) << r.out;
  ASSERT_NO_FATAL_FAILURE(Backup());
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  ASSERT_NO_FATAL_FAILURE(ExpectSoundFiles());
  ASSERT_NO_FATAL_FAILURE(ExpectRestoresAndASilentDeepVerify());
  ASSERT_NO_FATAL_FAILURE(ExpectASilentPruneLeavesItSound());
  ASSERT_NO_FATAL_FAILURE(ExpectDeletingTheNewestLeavesItSound());
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledHeal,
                         ::testing::Values(KilledHealCase{"after_the_record", false, 1},
                                           KilledHealCase{"after_the_copies", false, 2},
                                           KilledHealCase{"after_the_index", false, 3},
                                           KilledHealCase{"after_the_old_indexes_went", false, 4},
                                           KilledHealCase{"stored_again_after_the_record", true, 1},
                                           KilledHealCase{"stored_again_after_the_copies", true, 2},
                                           KilledHealCase{"stored_again_after_the_index", true, 3},
                                           KilledHealCase{"stored_again_after_the_old_indexes_went", true, 4},
                                           KilledHealCase{"stored_again_after_the_removal", true, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A snapshot whose root tree was flushed into a pack of its own (every tree below it
// was stored before): a pack index made again from the trees (the files lost) must
// name that pack too, else a retention step deleting the next snapshot prunes it and
// the older snapshot has no root.
TEST_F(RuleVault, APackIndexMadeFromTheTreesNamesAPackHoldingOnlyTheRootTree) {
  std::string rootPack;
  {
    lib::context::Context ctx;
    auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
    ASSERT_TRUE(repo) << repo.error().Text();
    ASSERT_FALSE((*repo)->LoadIndex(ctx));
    engine1::RepositoryAccess access(**repo);
    auto last = engine1::LoadSnapshot(ctx, access, *engine1::ParseID(snapshots.back()));
    ASSERT_TRUE(last) << last.error().Text();
    auto root = engine1::LoadTree(ctx, access, *(*last)->Tree);
    ASSERT_TRUE(root && (*root)->Nodes && !(*root)->Nodes->empty());
    // The same files under a root that differs in one folder's time: the root is the
    // one new blob, and a flush puts it alone in its pack.
    engine1::Tree again = **root;
    auto top = std::make_shared<engine1::Node>(*again.Nodes->front());
    top->ModTime = lib::json::Time::FromUnix(top->ModTime.Unix() - 60);
    again.Nodes->front() = top;
    auto id = engine1::SaveTree(ctx, access, again);
    ASSERT_TRUE(id) << id.error().Text();
    ASSERT_FALSE((*repo)->Flush(ctx));
    ASSERT_FALSE((*repo)->SaveIndex(ctx));
    engine1::Snapshot sn = **last;
    sn.Tree = *id;
    sn.Parent = (*last)->ID();
    sn.Time = lib::json::Time::FromTimePoint(std::chrono::system_clock::now());
    auto sid = engine1::SaveSnapshot(ctx, access, sn);
    ASSERT_TRUE(sid) << sid.error().Text();
    auto pb = (*repo)->IndexLookupAny(*id, engine1::TreeBlob);
    ASSERT_TRUE(pb);
    auto listing = (*repo)->ListPack(ctx, pb->PackID);
    ASSERT_TRUE(listing) << listing.error().Text();
    ASSERT_EQ(listing->blobs.size(), 1u) << "the root tree shares its pack";
    rootPack = pb->PackID.String();
    ASSERT_FALSE((*repo)->Close());
    snapshots.push_back(sid->String());
    contents.push_back(contents.back());
  }
  WriteFile(src + "/f.txt", "third\n");
  ASSERT_NO_FATAL_FAILURE(Backup());
  for (const std::string& f : FileNames(vault + "/packindex")) fs::remove(vault + "/packindex/" + f);
  AgePacks();
  const std::string newest = snapshots.back();
  TorvikRun r = Cleanup({newest});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  Forget(newest);
  EXPECT_TRUE(fs::exists(vault + "/data/" + rootPack.substr(0, 2) + "/" + rootPack));
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_NO_FATAL_FAILURE(ExpectSoundFiles());
}

}  // namespace

namespace {

using tests::support::AnswerProxy;
using tests::support::HttpHeaders;
using tests::support::HttpReply;
using tests::support::HttpRequest;
using tests::support::S3rver;

// The vault on s3rver, every request of the engine through a proxy that the test makes
// lie. The vault's files are s3rver's files of the bucket; the check reads a copy of
// them in the local-folder layout.
struct S3RuleVault : RuleVault {
  static constexpr const char* kBucket = "rule";
  static constexpr const char* kFolder = "vault";  // in the bucket

  void SetUp() override {
    std::string why;
    server_ = S3rver::Start(false, why);
    if (!server_) GTEST_SKIP() << why;
    proxy_ = std::make_unique<AnswerProxy>(server_->HostPort());
    ASSERT_FALSE(proxy_->Start());
    location = R"({"DestinationType":1000,"S3Server":")" + proxy_->HostPort() +
               R"(","S3UsesTLS":false,"S3AccessKey":"S3RVER","S3SecretKey":"S3RVER","S3BucketName":")" + kBucket +
               R"(","S3Subdir":")" + kFolder + R"("})";
    vault = server_->DataDir() + "/" + kBucket + "/" + kFolder;
    RuleVault::SetUp();
  }
  void TearDown() override {
    if (proxy_) {
      proxy_->SetStandIn(nullptr);
      proxy_->SetRule(nullptr);
    }
    RuleVault::TearDown();
  }

  std::set<std::string> Stored(const std::string& folder) const override {
    std::set<std::string> names;
    for (const std::string& key : S3rver::ObjectKeys(vault + "/" + folder)) names.insert(fs::path(key).filename());
    return names;
  }
  std::string FilesToCheck() override {
    const std::string copy = base + "/files-" + std::to_string(checks_++);
    S3rver::CopyObjects(vault, copy);
    return copy;
  }
  // The object's key in the bucket when the request is an upload into the folder part
  // of the vault.
  static std::optional<std::string> UploadInto(const HttpRequest& r, const std::string& part) {
    const std::string bucket = std::string(kBucket) + "/", prefix = bucket + kFolder + "/";
    if (r.Method != "PUT" || !r.Endpoint.starts_with(prefix + part)) return std::nullopt;
    return r.Endpoint.substr(bucket.size());
  }
  TorvikRun DroppingOneUpload(const std::vector<std::string>& args, const std::string& part) override {
    std::atomic<bool> dropped{false};
    proxy_->SetStandIn([&](const HttpRequest& r) -> std::optional<HttpReply> {
      if (!UploadInto(r, part) || dropped.exchange(true)) return std::nullopt;
      return HttpReply{200, "", {}};
    });
    TorvikRun run = Engine(args);
    proxy_->SetStandIn(nullptr);
    EXPECT_TRUE(dropped.load()) << "no upload into " << part << " was dropped";
    return run;
  }

  std::unique_ptr<S3rver> server_;
  std::unique_ptr<AnswerProxy> proxy_;
  int checks_ = 0;
};

struct DroppedUploadOverS3 : S3RuleVault, ::testing::WithParamInterface<Dropped> {};

TEST_P(DroppedUploadOverS3, EndsTheBackupWithAnErrorNamingWhatIsMissing) {
  ExpectADroppedUploadEndsTheBackupAndTheRoadGoesOn(GetParam().part, GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, DroppedUploadOverS3, ::testing::ValuesIn(kDropped),
                         [](const auto& info) { return std::string(info.param.name); });

// The first upload of an index piece during a backup fails, or is still under way when
// every file has been read: the piece is saved again, and the snapshot is written only
// once every index piece of the backup is stored. Each pack's entries are a piece of
// their own; the packs after the first wait for the first index upload, so that it is
// made while the files are still being read: one file at a time fills more packs than
// the savers and their queue take in, and the reading waits on a pack's save.
struct SlowIndex {
  const char* name;
  bool failsFirst;  // the first attempt is answered 500, and the next one is held
  friend void PrintTo(const SlowIndex& c, std::ostream* os) { *os << c.name; }
};

struct IndexUploadOverS3 : S3RuleVault, ::testing::WithParamInterface<SlowIndex> {};

TEST_P(IndexUploadOverS3, TheSnapshotWaitsForEveryIndexPiece) {
  for (int i = 0; i < 16; i++) WriteFile(src + "/many/f" + std::to_string(i) + ".bin", RandomBytes(4 << 20, 300 + i));
  env["QUARN_TEST_INDEX_PIECE"] = "1";
  env["QUARN_REDUCE_DISK_CONCURRENCY"] = "1";
  std::mutex mu;
  std::condition_variable cv;
  std::string firstIndex;          // the endpoint of the first index upload
  bool packsGo = false;            // the packs after the first may be stored
  bool indexGoes = false;          // the held index upload is answered
  bool onePack = false;
  int held = 0;
  proxy_->SetStandIn([&](const HttpRequest& r) -> std::optional<HttpReply> {
    std::unique_lock l(mu);
    if (UploadInto(r, "data/")) {
      if (!onePack) {
        onePack = true;
        return std::nullopt;
      }
      cv.wait_for(l, tests::support::kWaitLimit, [&] { return packsGo; });
      return std::nullopt;
    }
    const bool index = UploadInto(r, "index/").has_value();
    if (index && firstIndex.empty()) {
      firstIndex = r.Endpoint;
      packsGo = true;
      cv.notify_all();
      if (GetParam().failsFirst) return HttpReply{500, "", {}};
    }
    if (index && r.Endpoint == firstIndex) {
      // Still under way when the backup goes on to its end: answered only once another
      // index piece or the snapshot is sent (the engine has given up on it by then).
      held++;
      cv.wait_for(l, tests::support::kWaitLimit, [&] { return indexGoes; });
      return HttpReply{500, "", {}};
    }
    if (index || UploadInto(r, "snapshots/")) {
      indexGoes = true;
      cv.notify_all();
    }
    return std::nullopt;
  });
  ASSERT_NO_FATAL_FAILURE(Backup());
  proxy_->SetStandIn(nullptr);
  env.erase("QUARN_TEST_INDEX_PIECE");
  env.erase("QUARN_REDUCE_DISK_CONCURRENCY");
  {
    std::lock_guard l(mu);
    EXPECT_FALSE(firstIndex.empty());
    // The next attempt after a 500 may come only once the engine has given up on it.
    if (GetParam().failsFirst) {
      EXPECT_LE(held, 1);
    } else {
      EXPECT_EQ(held, 1);
    }
  }
  // The snapshot restores whole, and the index files list every pack the backup stored.
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  ASSERT_NO_FATAL_FAILURE(ExpectSoundFiles());
  ASSERT_NO_FATAL_FAILURE(ExpectTheRoadOn());
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexUploadOverS3,
                         ::testing::Values(SlowIndex{"still_under_way", false},
                                           SlowIndex{"answered_500_then_still_under_way", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A store's listing may leave out what was stored a moment ago (an eventually
// consistent store lists an object only a minute or so after it was written). Here the
// listings leave out what the newest backup stored in the folders of the case, and a
// cleanup comes right after that backup: it deletes nothing that backup stored or uses,
// and once the listing shows everything, every snapshot restores and the road goes on.
struct Lag {
  const char* name;
  std::vector<std::string> folders;  // of the vault, whose new objects are not listed
  // The cleanup deletes the snapshot before the newest, which the newest shares data
  // with (a retention step right after the backup); else it only prunes.
  bool deletesTheOneBefore = false;
  // The cleanup is the backup job's retention step, which names the snapshot the job
  // just wrote.
  bool named = false;
  friend void PrintTo(const Lag& l, std::ostream* os) { *os << l.name; }
};

struct ListingLagOverS3 : S3RuleVault, ::testing::WithParamInterface<Lag> {};

// Leaves out of an S3 listing's answer every entry whose key is in keys.
void LeaveOut(std::string& body, const std::set<std::string>& keys) {
  AnswerProxy::LeaveOut(body, [&](const std::string& key) { return keys.contains(key); });
}

TEST_P(ListingLagOverS3, ACleanupRightAfterABackupKeepsWhatTheListingLeftOut) {
  const Lag& c = GetParam();
  // The earlier backups are old; the newest keeps the file the one before it added.
  AgePacks();
  WriteFile(src + "/more/f.bin", RandomBytes(300 << 10, 51));
  // What the backup stored, and of that what the listings leave out.
  std::mutex mu;
  std::set<std::string> stored, young;
  proxy_->SetStandIn([&](const HttpRequest& r) -> std::optional<HttpReply> {
    for (const std::string folder : {"data/", "index/", "snapshots/", "packindex/"}) {
      auto key = UploadInto(r, folder);
      if (!key) continue;
      std::lock_guard l(mu);
      stored.insert(*key);
      if (std::find(c.folders.begin(), c.folders.end(), folder) != c.folders.end()) young.insert(*key);
    }
    return std::nullopt;
  });
  ASSERT_NO_FATAL_FAILURE(Backup());
  proxy_->SetStandIn(nullptr);
  ASSERT_FALSE(young.empty());

  std::atomic<int> leftOut{0};
  proxy_->SetRule([&](const HttpRequest& r, int status, const HttpHeaders&, std::string& body) {
    if (r.Method != "GET" || r.Target.find("list-type=2") == std::string::npos || status != 200) return;
    const size_t before = body.size();
    LeaveOut(body, young);
    if (body.size() != before) leftOut++;
  });
  const std::string before = snapshots[snapshots.size() - 2];
  const std::vector<std::string> written =
      c.named ? std::vector<std::string>{snapshots.back()} : std::vector<std::string>{};
  TorvikRun r =
      Cleanup(c.deletesTheOneBefore ? std::vector<std::string>{before} : std::vector<std::string>{}, written);
  proxy_->SetRule(nullptr);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // Nothing is wrong with the vault: no alarm.
  EXPECT_EQ(r.err, "");
  EXPECT_GT(leftOut.load(), 0);
  if (c.deletesTheOneBefore) Forget(before);
  // Nothing the newest backup stored went: its listed pack index spoke for it, or else
  // its listed packs stayed for their age.
  const std::set<std::string> left = S3rver::ObjectKeys(server_->DataDir() + "/" + kBucket);
  for (const std::string& key : stored) EXPECT_TRUE(left.contains(key)) << key << " was deleted";
  const auto listed = [&](const char* folder) {
    return std::find(c.folders.begin(), c.folders.end(), folder) == c.folders.end();
  };
  if (!listed("snapshots/") && (listed("packindex/") || c.named)) {
    EXPECT_TRUE(std::regex_search(r.out, std::regex("Snapshot [0-9a-f]{8} is not listed yet"))) << r.out;
  }
  if (c.named && !listed("index/")) {
    EXPECT_TRUE(std::regex_search(r.out, std::regex("The data of snapshot [0-9a-f]{8} is not all listed yet: no data "
                                                    "is pruned before it is")))
        << r.out;
  } else if (!listed("packindex/") && listed("data/")) {
    EXPECT_TRUE(std::regex_search(r.out, std::regex("Kept [1-9][0-9]* unreferenced pack\\(s\\) written less than an hour ago")))
        << r.out;
  }

  ASSERT_NO_FATAL_FAILURE(ExpectRestoresAndASilentDeepVerify());
  ASSERT_NO_FATAL_FAILURE(Backup());
  ASSERT_NO_FATAL_FAILURE(ExpectASilentPruneLeavesItSound());
  ASSERT_NO_FATAL_FAILURE(ExpectDeletingTheNewestLeavesItSound());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListingLagOverS3,
    ::testing::Values(
        // Everything the backup wrote, as a listing that shows only objects older than
        // a minute leaves it out.
        Lag{"every_new_object", {"data/", "index/", "snapshots/", "packindex/"}},
        // Its packs are listed, and nothing names them yet.
        Lag{"its_snapshot_and_index", {"index/", "snapshots/", "packindex/"}},
        Lag{"only_its_snapshot", {"snapshots/"}},
        // A retention step right after the backup deletes the snapshot before it, whose
        // packs (old ones) the new snapshot uses: the listed pack index of the snapshot
        // not listed yet keeps them.
        Lag{"only_its_snapshot_then_the_one_before_deleted", {"snapshots/"}, true},
        // Its snapshot, pack index and index are listed, and the packs they name not
        // yet: they are asked for by name, and stay.
        Lag{"only_its_packs", {"data/"}},
        Lag{"only_its_packs_then_the_one_before_deleted", {"data/"}, true},
        // Nothing of the new backup is listed: the backup job's retention step names
        // the snapshot it just wrote, which is read by its name; its trees cannot be
        // walked before its index is listed, so nothing is pruned.
        Lag{"every_new_object_then_the_one_before_deleted_named_by_the_job",
            {"data/", "index/", "snapshots/", "packindex/"}, true, true},
        Lag{"only_its_snapshot_then_the_one_before_deleted_named_by_the_job", {"snapshots/"}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A store that lies about one pack in its answers to a deep verification: one byte of
// the body altered, the body cut short, or the object answered as not found; once, twice
// (the verification's reading and its second reading), or in every answer of the run.
// The body's length is what the lie left, so the answer is well formed. No object is
// deleted on such a word, and once the store answers honestly the next backup, a deep
// verification that says nothing, every snapshot's restore and a prune follow.
struct Lie {
  const char* name;
  enum { Flip, Cut, Gone } kind;
  int times;  // 0: every answer of the run
  friend void PrintTo(const Lie& l, std::ostream* os) { *os << l.name; }
};

struct LyingStoreOverS3 : S3RuleVault, ::testing::WithParamInterface<Lie> {};

TEST_P(LyingStoreOverS3, NoHealthyObjectIsDeletedAndEverySnapshotRestores) {
  const Lie& c = GetParam();
  const std::string file = fs::path(Largest("data")).filename().string();
  const std::string pack = file.substr(0, file.find('.'));
  ASSERT_EQ(pack.size(), 64u) << file;
  const std::set<std::string> before = Stored("data");
  ASSERT_TRUE(before.contains(pack));
  std::atomic<int> lies{0};
  std::mutex seenMu;
  std::set<std::string> seen;  // what the verification asked for, should no lie land
  const auto asked = [&](const HttpRequest& r) {
    {
      std::lock_guard l(seenMu);
      if (r.Method == "GET") seen.insert(r.Target);
    }
    return r.Method == "GET" && r.Target.find("/data/") != std::string::npos &&
           r.Target.find(pack) != std::string::npos && (c.times == 0 || lies < c.times);
  };
  if (c.kind == Lie::Gone) {
    proxy_->SetStandIn([&](const HttpRequest& r) -> std::optional<HttpReply> {
      if (!asked(r)) return std::nullopt;
      lies++;
      return HttpReply{404, "<?xml version=\"1.0\"?><Error><Code>NoSuchKey</Code></Error>", {}};
    });
  } else {
    proxy_->SetRule([&](const HttpRequest& r, int status, const HttpHeaders& headers, std::string& body) {
      {
        std::lock_guard l(seenMu);
        seen.insert(r.Method + " " + r.Target + " " + std::to_string(status) + " " + std::to_string(body.size()) +
                    (AnswerProxy::Whole(status, headers) ? " whole" : ""));
      }
      if (status / 100 != 2 || !AnswerProxy::Whole(status, headers) || !asked(r) || body.size() < 2) return;
      lies++;
      if (c.kind == Lie::Flip) {
        body[body.size() / 2] = static_cast<char>(body[body.size() / 2] ^ 0x10);
      } else {
        body.resize(body.size() / 2);
      }
    });
  }
  TorvikRun r = Engine({"deepverify"});
  proxy_->SetStandIn(nullptr);
  proxy_->SetRule(nullptr);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_GT(lies.load(), 0) << ::testing::PrintToString(seen);
  const auto expectNoneDeleted = [&](const std::string& when) {
    const std::set<std::string> now = Stored("data");
    for (const std::string& f : before) EXPECT_TRUE(now.contains(f)) << f << " was deleted " << when;
  };
  expectNoneDeleted("by the deep verification told lies");
  // Two readings alike are still one transport's word: the pack is only named suspect.
  if (c.kind == Lie::Flip && c.times != 1) EXPECT_TRUE(Stored("suspect").contains(pack)) << r.out << r.err;

  ASSERT_NO_FATAL_FAILURE(Backup());
  expectNoneDeleted("by the backup after it");
  r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  expectNoneDeleted("by the honest deep verification");
  EXPECT_TRUE(Stored("suspect").empty()) << r.out;
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  ASSERT_NO_FATAL_FAILURE(ExpectASilentPruneLeavesItSound());
  ASSERT_NO_FATAL_FAILURE(ExpectASilentDeepVerify());
}

INSTANTIATE_TEST_SUITE_P(Cases, LyingStoreOverS3,
                         ::testing::Values(Lie{"flipped_once", Lie::Flip, 1}, Lie{"flipped_twice", Lie::Flip, 2},
                                           Lie{"flipped_always", Lie::Flip, 0}, Lie{"cut_once", Lie::Cut, 1},
                                           Lie{"cut_twice", Lie::Cut, 2}, Lie{"cut_always", Lie::Cut, 0},
                                           Lie{"gone_once", Lie::Gone, 1}, Lie{"gone_always", Lie::Gone, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#include "engine1/repository/repository.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/packindex/packindex.h"
#include "engine1/repoaccess.h"
#include "engine1/restorecontent.h"
#include "engine1/repository/key.h"
#include "lib/bufferpool/bufferpool.h"
#include "lib/fs/fs.h"
#include "engine1/backend/backend.h"
#include "engine1/backend/heldwrites.h"
#include "libquarn/storage/common/common.h"
#include "libquarn/storage/local/local.h"
#include "tests/support/eventually.h"
#include "tests/support/memory_backend.h"
#include "tests/support/thread_state.h"

namespace engine1::repository {
namespace {

using tests::support::Fault;
using tests::support::MemoryBackend;
using tests::support::Op;
using ::testing::HasSubstr;

const Context& Bg() {
  static const Context c = Context::Background();
  return c;
}

Bytes Data(std::string_view s) { return Bytes(s.begin(), s.end()); }

// SHA-256 from OpenSSL's one-shot function, independent of the hashing writer.
std::string Sha256Hex(const std::vector<uint8_t>& b) {
  uint8_t d[SHA256_DIGEST_LENGTH];
  SHA256(b.data(), b.size(), d);
  return EncodeHex(d);
}

std::shared_ptr<index::IndexFactory> MemFactory() { return std::make_shared<index::memoryidx::MemoryIndexFactory>(); }

// A copy of every file of a backend, as a second process would see the storage.
std::shared_ptr<MemoryBackend> CopyOf(MemoryBackend& be) {
  auto out = std::make_shared<MemoryBackend>();
  for (const std::string& p : be.Paths()) out->Put(p, *be.Get(p));
  return out;
}

// The vault of the storage opened by a second process, its index loaded; null when
// that fails.
std::unique_ptr<Repository> Reopened(std::shared_ptr<MemoryBackend> be) {
  auto r = std::make_unique<Repository>(std::move(be), MemFactory());
  if (r->SearchKey(Bg(), "secret") || r->LoadIndex(Bg())) return nullptr;
  return r;
}

std::vector<std::string> DataPaths(MemoryBackend& be) {
  std::vector<std::string> out;
  for (const std::string& p : be.Paths()) {
    if (p.starts_with("data/")) out.push_back(p);
  }
  return out;
}

// Pack files in the making go to a temporary folder of the test's own.
class RepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/repo-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    tmp_ = tmpl;
    const char* old = getenv("TMPDIR");
    oldTmp_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TMPDIR", tmp_.c_str(), 1);
    be_ = std::make_shared<MemoryBackend>();
    repo_ = std::make_unique<Repository>(be_, MemFactory());
  }
  void TearDown() override {
    repo_.reset();
    if (oldTmp_) {
      setenv("TMPDIR", oldTmp_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    lib::fs::RemoveAll(tmp_).Ignore();
  }
  size_t TempFiles() {
    auto d = lib::fs::Open(tmp_);
    if (!d) return 9999;
    auto names = (*d)->Readdirnames(0);
    return names ? names->size() : 9999;
  }
  void InitRepo() { ASSERT_FALSE(repo_->Init(Bg(), "secret")) << "init"; }

  std::string tmp_;
  std::optional<std::string> oldTmp_;
  std::shared_ptr<MemoryBackend> be_;
  std::unique_ptr<Repository> repo_;
};

// The restore's read-ahead loads the blobs of one pack with ranged multi-loads: the
// storage sees one request per run of blobs (within the batch bounds), not one per
// blob, and a multi-load that fails is made good blob by blob.
TEST_F(RepositoryTest, ReadAheadLoadsTheBlobsOfAPackInBatches) {
  InitRepo();
  constexpr int kItems = 3, kPerItem = 20;
  constexpr size_t kBlobSize = 100 * 1000;
  std::mt19937 rnd(5);
  std::vector<std::vector<ID>> items(kItems);
  std::map<ID, Bytes> want;
  for (int i = 0; i < kItems; ++i) {
    for (int b = 0; b < kPerItem; ++b) {
      Bytes d(kBlobSize);
      for (auto& x : d) x = static_cast<uint8_t>(rnd());
      auto id = repo_->SaveBlob_UnknownID(Bg(), DataBlob, d, false);
      ASSERT_TRUE(id);
      items[i].push_back(*id);
      want[*id] = std::move(d);
    }
  }
  ASSERT_FALSE(repo_->Flush(Bg()));
  const size_t packs = DataPaths(*be_).size();
  ASSERT_GE(packs, 1u);

  RepositoryAccess access(*repo_);
  RepoBlobLoader source(access);
  auto restoreAll = [&]() -> int {
    be_->ResetCalls();
    // A bound that the reservations (each blob its item's size, here) never reach.
    ContentReadAhead ahead(Bg(), source, ReadAheadLimits{4, 1u << 30});
    std::vector<std::unique_ptr<ContentReadAhead::Item>> queued;
    for (const auto& content : items) queued.push_back(ahead.Queue(content, content.size() * kBlobSize));
    for (int i = 0; i < kItems; ++i) {
      for (const ID& id : items[i]) {
        auto got = queued[i]->LoadBlob(Bg(), DataBlob, id);
        EXPECT_TRUE(got) << (got ? "" : got.error().Text());
        if (got) {
          EXPECT_TRUE(*got == want[id]);
        }
      }
    }
    return be_->Calls(Op::Load, DataFile) + be_->Calls(Op::LoadMulti, DataFile);
  };
  const int blobs = kItems * kPerItem;
  // Each request holds up to the batch's bytes; runs also end where a pack does.
  const int most = static_cast<int>(blobs * kBlobSize / ReadAheadLimits{}.BatchBytes + packs + kItems) + 1;
  int requests = restoreAll();
  EXPECT_LE(requests, most) << blobs << " blobs in " << packs << " packs";
  EXPECT_EQ(be_->Calls(Op::Load, DataFile), 0);

  // Every multi-load fails: each blob is then loaded on its own, and all arrive whole.
  be_->AddFault(Fault{.op = Op::LoadMulti, .nth = 0, .err = lib::errors::New("storage hiccup")});
  restoreAll();
  EXPECT_EQ(be_->Calls(Op::Load, DataFile), blobs);
  be_->ClearFaults();
}

// Pooled buffers are handed out with whatever their former blobs left in them: fills
// the pool with byte vectors and buffers of every size holding nothing but 0xEE.
void SoilThePool() {
  std::vector<Bytes> bs;
  std::vector<lib::bufferpool::Buffer> fs;
  for (size_t mib = 1; mib <= 9; ++mib) {
    bs.push_back(lib::bufferpool::Take(mib << 20));
    fs.push_back(lib::bufferpool::TakeBuffer(mib << 20));
  }
  for (size_t kib : {16, 24, 40, 64, 100, 200}) fs.push_back(lib::bufferpool::TakeBuffer(kib << 10));
  for (Bytes& b : bs) {
    std::fill(b.begin(), b.end(), uint8_t{0xEE});
    lib::bufferpool::Give(std::move(b));
  }
  for (auto& b : fs) {
    std::fill(b.begin(), b.end(), uint8_t{0xEE});
    lib::bufferpool::Give(std::move(b));
  }
}

// Restores each blob as an item of its own, as a tree of files is restored: the small
// ones are loaded together, several to a request.
void RestoreEachAsAnItem(BlobLoader& source, const std::vector<ID>& ids, std::map<ID, Bytes>& want,
                         lib::io::Writer& sink) {
  ContentReadAhead ahead(Bg(), source, ReadAheadLimits{.Workers = 2, .Bytes = 64u << 20});
  std::vector<std::unique_ptr<ContentReadAhead::Item>> items;
  for (const ID& id : ids) items.push_back(ahead.Queue({id}, want[id].size()));
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_FALSE(RestoreContent(Bg(), {ids[i]}, *items[i], sink));
    items[i].reset();
  }
}

// Sealing and opening work in pooled buffers that are not cleared: blobs of falling
// and rising lengths, large and small, compressed, incompressible and stored, saved and
// loaded (one by one, through the read-ahead, and in batches of small items, each into
// a buffer a longer blob used) between pools full of stale bytes, come back exactly,
// byte for byte and length for length.
TEST_F(RepositoryTest, PooledBuffersCarryNoBytesOfTheirFormerBlobs) {
  InitRepo();
  lib::bufferpool::Raise keep(256u << 20);
  std::mt19937 rnd(11);
  std::vector<ID> ids;
  std::map<ID, Bytes> want;
  const std::vector<size_t> lengths = {(3u << 20) + 5, 2u << 20, 700000, 300001, 262147, 5u << 20,
                                       400000,          1u << 20, 60000,  17000,  40000,  16385};
  for (size_t len : lengths) {
    for (int kind = 0; kind < 3; ++kind) {
      Bytes d(len);
      for (size_t i = 0; i < len; ++i) {
        d[i] = kind == 1 ? static_cast<uint8_t>("restored text "[i % 14] + (i >> 16) % 3) : static_cast<uint8_t>(rnd());
      }
      SoilThePool();
      auto id = repo_->SaveBlob_UnknownID(Bg(), DataBlob, d, kind != 2);
      ASSERT_TRUE(id);
      ids.push_back(*id);
      want[*id] = std::move(d);
    }
  }
  ASSERT_FALSE(repo_->Flush(Bg()));
  for (const ID& id : ids) {
    SoilThePool();
    auto got = repo_->LoadBlob(Bg(), DataBlob, id);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(got->size(), want[id].size());
    EXPECT_TRUE(*got == want[id]) << "blob of " << want[id].size() << " bytes";
    lib::bufferpool::Give(std::move(*got));
  }
  RepositoryAccess access(*repo_);
  RepoBlobLoader source(access);
  SoilThePool();
  Bytes whole;
  for (const ID& id : ids) whole.insert(whole.end(), want[id].begin(), want[id].end());
  struct Sink : lib::io::Writer {
    Bytes got;
    Result<size_t> Write(std::span<const uint8_t> p) override {
      got.insert(got.end(), p.begin(), p.end());
      return p.size();
    }
  } sink;
  {
    ContentReadAhead ahead(Bg(), source, ReadAheadLimits{.Workers = 4, .Bytes = 8u << 20});
    auto item = ahead.Queue(ids, whole.size());
    ASSERT_FALSE(RestoreContent(Bg(), ids, *item, sink));
  }
  EXPECT_EQ(sink.got.size(), whole.size());
  EXPECT_TRUE(sink.got == whole);
  // Each blob an item of its own, as a tree of files is: the small ones are loaded
  // together, several to a request.
  SoilThePool();
  sink.got.clear();
  be_->ResetCalls();
  RestoreEachAsAnItem(source, ids, want, sink);
  EXPECT_GT(be_->Calls(Op::LoadMulti, DataFile), 0) << "no blobs were loaded together";
  EXPECT_EQ(sink.got.size(), whole.size());
  EXPECT_TRUE(sink.got == whole);
  lib::bufferpool::Drain();
}

TEST_F(RepositoryTest, ManyWritersSaveDeduplicatedPacksThatAFreshOpenReadsBack) {
  InitRepo();
  constexpr int kThreads = 8, kBlobs = 2000, kDistinct = 600;
  auto content = [](int i) {
    std::string s = "blob-" + std::to_string(i % kDistinct) + "-";
    s.append(static_cast<size_t>(500 + (i % kDistinct) * 7), static_cast<char>('a' + i % 26));
    return s;
  };
  std::atomic<int> next{0}, failures{0};
  std::vector<std::jthread> ts;
  for (int t = 0; t < kThreads; ++t) {
    ts.emplace_back([&] {
      for (int i = next++; i < kBlobs; i = next++) {
        std::string c = content(i);
        BlobType type = (i % 5 == 0) ? TreeBlob : DataBlob;
        auto id = repo_->SaveBlob_UnknownID(Bg(), type, lib::io::AsBytes(c), true);
        if (!id || *id != Hash(c)) failures++;
      }
    });
  }
  ts.clear();
  ASSERT_EQ(failures, 0);
  ASSERT_FALSE(repo_->Flush(Bg()));
  EXPECT_EQ(repo_->countPacker(), 0u);
  EXPECT_EQ(TempFiles(), 0u) << "temporary pack files are removed";
  ASSERT_FALSE(repo_->SaveIndex(Bg()));
  std::vector<ID> written = repo_->NewPacksThisJob();
  ASSERT_FALSE(written.empty());

  // Every pack is named by the SHA-256 of its bytes and lies under data/xx.
  std::vector<std::string> packs = DataPaths(*be_);
  EXPECT_EQ(packs.size(), written.size());
  for (const std::string& p : packs) {
    std::string name = p.substr(p.rfind('/') + 1);
    EXPECT_EQ(p, "data/" + name.substr(0, 2) + "/" + name);
    EXPECT_EQ(name, Sha256Hex(*be_->Get(p)));
  }
  auto stored = CopyOf(*be_);
  ASSERT_FALSE(repo_->Close());
  EXPECT_TRUE(be_->Closed());

  Repository again(stored, MemFactory());
  ASSERT_FALSE(again.SearchKey(Bg(), "secret"));
  EXPECT_EQ(again.Config().ID, repo_->Config().ID);
  ASSERT_FALSE(again.LoadIndex(Bg()));
  for (int i = 0; i < kDistinct; ++i) {
    std::string c = content(i);
    BlobType type = (i % 5 == 0) ? TreeBlob : DataBlob;
    auto got = again.LoadBlob(Bg(), type, Hash(c));
    ASSERT_TRUE(got) << i << ": " << got.error().Text();
    EXPECT_EQ(lib::io::AsText(*got), c);
  }
  // The same blobs again: all known, nothing is written, the packs are depended on.
  stored->ResetCalls();
  for (int i = 0; i < kBlobs; ++i) {
    std::string c = content(i);
    ASSERT_TRUE(again.SaveBlob_UnknownID(Bg(), (i % 5 == 0) ? TreeBlob : DataBlob, lib::io::AsBytes(c), true));
  }
  ASSERT_FALSE(again.Flush(Bg()));
  ASSERT_FALSE(again.SaveIndex(Bg()));
  EXPECT_EQ(stored->Calls(Op::Save), 0);
  EXPECT_TRUE(again.NewPacksThisJob().empty());
  EXPECT_EQ(again.ExistingPacksThisJob().size(), written.size());
  ASSERT_FALSE(again.Close());
}

// A backup's pack index comes from what the job wrote and reused, not from its trees.
TEST_F(RepositoryTest, PackIndexOfAJobNamesThePacksItWroteAndReused) {
  InitRepo();
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("first job"), true));
  ASSERT_FALSE(repo_->Flush(Bg()));
  ASSERT_FALSE(repo_->SaveIndex(Bg()));
  ASSERT_EQ(repo_->NewPacksThisJob().size(), 1u);
  const ID old = repo_->NewPacksThisJob()[0];

  Repository again(CopyOf(*be_), MemFactory());
  ASSERT_FALSE(again.SearchKey(Bg(), "secret"));
  ASSERT_FALSE(again.LoadIndex(Bg()));
  ASSERT_TRUE(again.SaveBlob_UnknownID(Bg(), DataBlob, Data("first job"), true));
  ASSERT_TRUE(again.SaveBlob_UnknownID(Bg(), TreeBlob, Data("second job"), true));
  ASSERT_FALSE(again.Flush(Bg()));
  ASSERT_EQ(again.NewPacksThisJob().size(), 1u);
  const ID fresh = again.NewPacksThisJob()[0];
  const ID snap = Hash(Data("snapshot"));
  ASSERT_FALSE(again.GenerateAndSavePackIndex(Bg(), snap));

  std::vector<ID> files;
  ASSERT_FALSE(again.List(Bg(), PackIndexFile, [&](const ID& id) -> Error {
    files.push_back(id);
    return {};
  }));
  ASSERT_EQ(files.size(), 1u);
  auto plain = again.LoadAndDecrypt(Bg(), PackIndexFile, files[0]);
  ASSERT_TRUE(plain) << plain.error().Text();
  auto pi = packindex::Decode(lib::io::AsText(*plain));
  ASSERT_TRUE(pi) << pi.error().Text();
  EXPECT_EQ(pi->ThisSnapshot, snap);
  ASSERT_TRUE(pi->ReferencedPacks);
  EXPECT_EQ(*pi->ReferencedPacks, (std::set<std::string>{old.String(), fresh.String()}));
}

// Damaged copies taken out of the index: only those entries go, the pack's other blobs
// stay listed, and no pack index names that pack any more (a later cleanup would keep
// the damaged pack for it, or delete the pack that holds the copy stored again).
TEST_F(RepositoryTest, TakingDamagedCopiesOutLeavesThePacksOtherBlobsAndNoListNamingIt) {
  InitRepo();
  const ID a = *repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("blob a"), true);
  const ID b = *repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("blob b"), true);
  const ID c = *repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("blob c"), true);
  ASSERT_FALSE(repo_->Flush(Bg()));
  ASSERT_EQ(repo_->NewPacksThisJob().size(), 1u);
  const ID damaged = repo_->NewPacksThisJob()[0];
  ASSERT_FALSE(repo_->GenerateAndSavePackIndex(Bg(), Hash(Data("snapshot 1"))));
  // A second job whose pack stays out of it.
  Repository other(be_, MemFactory());
  ASSERT_FALSE(other.SearchKey(Bg(), "secret"));
  const ID d = *other.SaveBlob_UnknownID(Bg(), DataBlob, Data("blob d"), true);
  ASSERT_FALSE(other.Flush(Bg()));
  ASSERT_FALSE(other.SaveIndex(Bg()));
  ASSERT_FALSE(other.GenerateAndSavePackIndex(Bg(), Hash(Data("snapshot 2"))));
  ASSERT_FALSE(repo_->SaveIndex(Bg()));

  Repository heal(be_, MemFactory());
  ASSERT_FALSE(heal.SearchKey(Bg(), "secret"));
  ASSERT_FALSE(heal.LoadIndex(Bg()));
  auto copy = heal.IndexLookupAny(b, DataBlob);
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->PackID, damaged);
  auto superseded = heal.TakeOutOfIndex(Bg(), {*copy});
  ASSERT_TRUE(superseded) << superseded.error().Text();
  for (const ID& f : *superseded) ASSERT_FALSE(be_->Remove(Bg(), Handle{IndexFile, f.String()}));

  Repository fresh(be_, MemFactory());
  ASSERT_FALSE(fresh.SearchKey(Bg(), "secret"));
  ASSERT_FALSE(fresh.LoadIndex(Bg()));
  EXPECT_FALSE(fresh.IndexLookupAny(b, DataBlob));
  for (const ID& kept : {a, c}) {
    auto pb = fresh.IndexLookupAny(kept, DataBlob);
    ASSERT_TRUE(pb) << kept.Str();
    EXPECT_EQ(pb->PackID, damaged);
  }
  EXPECT_TRUE(fresh.IndexLookupAny(d, DataBlob));
  std::vector<std::set<std::string>> lists;
  ASSERT_FALSE(fresh.List(Bg(), PackIndexFile, [&](const ID& id) -> Error {
    auto plain = fresh.LoadAndDecrypt(Bg(), PackIndexFile, id);
    EXPECT_TRUE(plain);
    if (!plain) return {};
    auto pi = packindex::Decode(lib::io::AsText(*plain));
    EXPECT_TRUE(pi && pi->ReferencedPacks);
    if (pi && pi->ReferencedPacks) lists.push_back(*pi->ReferencedPacks);
    return {};
  }));
  ASSERT_EQ(lists.size(), 1u) << "the list of the second job stays";
  EXPECT_FALSE(lists[0].contains(damaged.String()));
}

TEST_F(RepositoryTest, OpeningAndCreating) {
  InitRepo();
  EXPECT_NE(repo_->Key(), nullptr);
  EXPECT_FALSE(repo_->KeyName().empty());
  EXPECT_EQ(repo_->Config().Version, kRepoVersion);
  EXPECT_TRUE(be_->Has("config"));

  // A second Init refuses and writes nothing.
  be_->ResetCalls();
  Repository second(be_, MemFactory());
  Error err = second.Init(Bg(), "other");
  EXPECT_EQ(err, ErrAlreadyInitialized());
  EXPECT_EQ(err.Text(), "The Storage Vault is already initialized");
  EXPECT_EQ(be_->Calls(Op::Save), 0);

  // A wrong password opens nothing, leaves the key null and writes nothing.
  be_->ResetCalls();
  Repository wrong(be_, MemFactory());
  err = wrong.SearchKey(Bg(), "not the password");
  EXPECT_EQ(err.Text(), "Couldn't decrypt Vault contents");
  EXPECT_EQ(wrong.Key(), nullptr);
  EXPECT_EQ(be_->Calls(Op::Save), 0);
  EXPECT_EQ(wrong.SaveBlob_UnknownID(Bg(), DataBlob, Data("x"), true).error().Text(),
            "Encryption key not set for Storage Vault");
  lib::io::BytesReader r(std::string("abc"));
  EXPECT_EQ(wrong.SaveBlob_UnknownID_Streaming_ShouldCompress(Bg(), DataBlob, r).error().Text(),
            "Encryption key not set for Storage Vault");
  EXPECT_EQ(be_->Calls(Op::Save), 0);

  // The right password opens it, and the config is read although its name is no hash.
  Repository right(be_, MemFactory());
  ASSERT_FALSE(right.SearchKey(Bg(), "secret"));
  EXPECT_EQ(right.Config().ID, repo_->Config().ID);
  EXPECT_EQ(right.Config().ChunkerPolynomial, repo_->Config().ChunkerPolynomial);
  EXPECT_EQ(right.KeyName(), repo_->KeyName());
}

// A config that fails its checks is still what the vault holds: the repository keeps
// it beside the error, so its caller can tell what the vault is.
TEST_F(RepositoryTest, AConfigFailingItsChecksIsKept) {
  InitRepo();
  engine1::Config future = repo_->Config();
  future.Version = engine1::RepoVersion{kRepoVersion.value + 1};
  ASSERT_FALSE(be_->Remove(Bg(), Handle{ConfigFile, ""}));
  auto saved = repo_->SaveJSONUnpacked(Bg(), ConfigFile, future);
  ASSERT_TRUE(saved) << saved.error().Text();
  Repository again(be_, MemFactory());
  Error err = again.SearchKey(Bg(), "secret");
  EXPECT_EQ(err.Text(), "This Storage Vault is from the future. Please check if updated software is available.");
  EXPECT_EQ(again.Config().Version.value, kRepoVersion.value + 1);
  EXPECT_EQ(again.Config().ID, future.ID);
}

TEST_F(RepositoryTest, WholeFilesAreCheckedAgainstTheirNameBeforeDecryption) {
  InitRepo();
  auto a = repo_->SaveUnpacked(Bg(), SnapshotFile, Data("{\"x\":1}"));
  auto b = repo_->SaveUnpacked(Bg(), SnapshotFile, Data("{\"x\":1}"));
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b) << "fresh IV each time";
  std::string path = "snapshots/" + a->String();
  ASSERT_TRUE(be_->Has(path));
  EXPECT_EQ(a->String(), Sha256Hex(*be_->Get(path)));

  auto plain = repo_->LoadAndDecrypt(Bg(), SnapshotFile, *a);
  ASSERT_TRUE(plain);
  EXPECT_EQ(lib::io::AsText(*plain), "{\"x\":1}");
  int64_t size = static_cast<int64_t>(be_->Get(path)->size());
  auto known = repo_->LoadAndDecrypt_KnownLength(Bg(), SnapshotFile, *a, size);
  ASSERT_TRUE(known);
  EXPECT_EQ(*known, *plain);
  auto stream = repo_->LoadAndDecrypt_Streaming(Bg(), SnapshotFile, *a, size);
  ASSERT_TRUE(stream);
  EXPECT_EQ(*lib::io::ReadAllString(**stream), "{\"x\":1}");

  struct X {
    int x = 0;
    static constexpr auto JsonMembers() { return lib::json::Members(lib::json::Member("x", &X::x)); }
  } v;
  ASSERT_FALSE(repo_->LoadJSON(Bg(), SnapshotFile, *a, v));
  EXPECT_EQ(v.x, 1);
  auto j = repo_->SaveJSONUnpacked(Bg(), LockFile, X{7});
  ASSERT_TRUE(j);
  ASSERT_FALSE(repo_->LoadJSON(Bg(), LockFile, *j, v));
  EXPECT_EQ(v.x, 7);

  std::string s = a->Str();
  EXPECT_EQ(repo_->LoadAndDecrypt_KnownLength(Bg(), SnapshotFile, *a, size + 5).error().Text(),
            lib::fmt::Sprintf("Invalid data returned for %s (got %d bytes, expected %d)", s, size, size + 5));

  // One flipped byte: refused by its hash, before any decryption.
  auto bytes = *be_->Get(path);
  bytes[bytes.size() / 2] ^= 0x01;
  be_->Put(path, bytes);
  std::string mismatch = "Invalid data returned for " + s + " (hash mismatch)";
  EXPECT_EQ(repo_->LoadAndDecrypt(Bg(), SnapshotFile, *a).error().Text(), mismatch);
  EXPECT_EQ(repo_->LoadAndDecrypt_KnownLength(Bg(), SnapshotFile, *a, size).error().Text(), mismatch);
  EXPECT_EQ(repo_->LoadAndDecrypt_Streaming(Bg(), SnapshotFile, *a, size).error().Text(), mismatch);

  // An empty body for an existing file.
  be_->AddFault(Fault{.op = Op::LoadFull, .nth = 0, .mutate = [](std::vector<uint8_t>& b) { b.clear(); }});
  EXPECT_EQ(repo_->LoadAndDecrypt(Bg(), SnapshotFile, *b).error().Text(),
            "Invalid data returned for " + b->Str() + " (empty response)");
  be_->ClearFaults();

  // The storage's errors come back unchanged.
  Error boom = lib::errors::New("boom");
  be_->AddFault(Fault{.op = Op::Save, .nth = 0, .err = boom});
  auto failed = repo_->SaveUnpacked(Bg(), SnapshotFile, Data("y"));
  EXPECT_EQ(failed.error(), boom);
}

// Saves one blob into a pack of its own, as a later job would when it did not see the
// first copy, and flushes it.
void SaveSecondCopy(Repository& repo, BlobType t, std::string_view plain) {
  auto sealed = repo.Encrypt(lib::io::AsBytes(plain), true);
  ASSERT_TRUE(sealed);
  ASSERT_FALSE(repo.SaveBlob_KnownID_AlreadyEncryptedAndExistenceChecked(Bg(), t, *sealed, Hash(plain)));
  ASSERT_FALSE(repo.Flush(Bg()));
}

void FlipByteInPack(MemoryBackend& be, const ID& pack, uint64_t at) {
  std::string path = "data/" + pack.String().substr(0, 2) + "/" + pack.String();
  auto bytes = *be.Get(path);
  bytes[at] ^= 0x40;
  be.Put(path, bytes);
}

TEST_F(RepositoryTest, DamagedBlobIsReadFromAnotherCopy) {
  InitRepo();
  std::string plain(3000, 'q');
  ID id = Hash(plain);
  SaveSecondCopy(*repo_, DataBlob, plain);
  SaveSecondCopy(*repo_, DataBlob, plain);
  auto all = repo_->IndexLookupAll(id, DataBlob);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 2u);
  PackedBlob first = (*repo_->IndexLookupAny(id, DataBlob));
  FlipByteInPack(*be_, first.PackID, first.Offset + 20);

  testing::internal::CaptureStderr();
  auto got = repo_->LoadBlob(Bg(), DataBlob, id);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(lib::io::AsText(*got), plain);
  EXPECT_EQ(err, "Loading <" + id.Str() + "> from <data/" + first.PackID.Str() + "> failed: <chunk/" + id.Str() +
                     "> in <data/" + first.PackID.Str() +
                     "> failed decryption: ciphertext verification failed, checking for alternates...\n");

  // Both copies damaged: the last copy's error.
  PackedBlob second = (*all)[0] == first ? (*all)[1] : (*all)[0];
  FlipByteInPack(*be_, second.PackID, second.Offset + 20);
  testing::internal::CaptureStderr();
  got = repo_->LoadBlob(Bg(), DataBlob, id);
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Text(), "Looking for alternates: <chunk/" + id.Str() + "> in <data/" + second.PackID.Str() +
                                    "> failed decryption: ciphertext verification failed");

  // LoadMultiBlobs does not look elsewhere: one bad blob fails the batch.
  std::string other(100, 'z');
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, lib::io::AsBytes(other), true));
  ASSERT_FALSE(repo_->Flush(Bg()));
  auto ok = repo_->LoadMultiBlobs(Bg(), {{Hash(other), DataBlob}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(lib::io::AsText((*ok)[0]), other);
  auto multi = repo_->LoadMultiBlobs(Bg(), {{Hash(other), DataBlob}, {id, DataBlob}});
  ASSERT_FALSE(multi);
  EXPECT_EQ(multi.error().Text(), "Decryption failed for " + id.String() + ": ciphertext verification failed");
}

// A backup has two reasons to doubt a copy: a heal named its pack suspect, or the
// storage's listing lacks its pack. Whichever reason (or both, one for each copy, in
// the order a backup meets them), a save of the blob stores it again rather than
// naming a doubted copy, and a reader with nothing better still reads a suspect one.
TEST_F(RepositoryTest, ABlobWhoseEveryCopyIsDoubtedIsStoredAgain) {
  struct Case {
    const char* name;
    bool firstUnlisted, firstSuspect, secondUnlisted, secondSuspect;
  };
  const Case cases[] = {
      {"both suspect", false, true, false, true},
      {"both unlisted", true, false, true, false},
      {"one unlisted, one suspect", true, false, false, true},
      {"one suspect, one unlisted", false, true, true, false},
  };
  const std::string plain(2500, 'd');
  const ID id = Hash(plain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    be_ = std::make_shared<MemoryBackend>();
    repo_ = std::make_unique<Repository>(be_, MemFactory());
    InitRepo();
    ASSERT_NO_FATAL_FAILURE(SaveSecondCopy(*repo_, DataBlob, plain));
    ASSERT_NO_FATAL_FAILURE(SaveSecondCopy(*repo_, DataBlob, plain));
    ASSERT_FALSE(repo_->SaveIndex(Bg()));
    auto copies = repo_->IndexLookupAll(id, DataBlob);
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->size(), 2u);
    const ID first = (*copies)[0].PackID, second = (*copies)[1].PackID;
    ASSERT_NE(first, second);

    auto job = Reopened(be_);
    ASSERT_TRUE(job);
    std::set<ID> suspects;
    for (auto [pack, unlisted, suspect] : {std::tuple{first, c.firstUnlisted, c.firstSuspect},
                                           std::tuple{second, c.secondUnlisted, c.secondSuspect}}) {
      if (unlisted) ASSERT_FALSE(be_->Remove(Bg(), Handle{DataFile, pack.String()}));
      if (suspect) suspects.insert(pack);
    }
    auto unlisted = job->DoubtPacksNotListed(Bg());
    ASSERT_TRUE(unlisted) << unlisted.error().Text();
    job->MasterIndex().Doubt(suspects);
    EXPECT_FALSE(job->IndexLookupAny(id, DataBlob)) << "a doubted copy was offered for deduplication";
    if (!suspects.empty()) {
      testing::internal::CaptureStderr();
      auto read = job->LoadBlob(Bg(), DataBlob, id);
      testing::internal::GetCapturedStderr();
      EXPECT_TRUE(read) << read.error().Text();
      if (read) EXPECT_EQ(lib::io::AsText(*read), plain);
    }

    ASSERT_FALSE(job->SaveBlob_KnownID(Bg(), DataBlob, Data(plain), true, id));
    ASSERT_FALSE(job->Flush(Bg()));
    ASSERT_EQ(job->NewPacksThisJob().size(), 1u) << "the blob was not stored again";
    auto now = job->IndexLookupAny(id, DataBlob);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->PackID, job->NewPacksThisJob()[0]);
    job->Close().Ignore();
  }
}

// An index entry that names the place of another blob of the vault (swapped packs, a
// wrong offset) leads to bytes that pass the MAC: they were sealed with the vault's
// key. Only the plaintext's hash tells that they are not the blob asked for, on the
// batch path of a restore as on the single one.
TEST_F(RepositoryTest, BatchLoadRefusesAnAuthenticBlobThatIsNotTheOneAskedFor) {
  InitRepo();
  const std::string asked(5000, 'a'), other(5000, 'b');
  const ID a = Hash(asked), b = Hash(other);
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, lib::io::AsBytes(asked), true));
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, lib::io::AsBytes(other), true));
  ASSERT_FALSE(repo_->Flush(Bg()));
  const PackedBlob placeOfB = *repo_->IndexLookupAny(b, DataBlob);

  Repository wrong(CopyOf(*be_), MemFactory());
  ASSERT_FALSE(wrong.SearchKey(Bg(), "secret"));
  ASSERT_FALSE(wrong.MasterIndex().Store(placeOfB));
  ASSERT_FALSE(wrong.MasterIndex().Store(PackedBlob{placeOfB.PackID, a, placeOfB.Length, placeOfB.Offset, DataBlob}));

  auto batch = wrong.LoadMultiBlobs(Bg(), {{a, DataBlob}, {b, DataBlob}});
  ASSERT_FALSE(batch) << "the bytes of " << b.Str() << " were taken for " << a.Str();
  EXPECT_EQ(batch.error().Text(), "Invalid hash for " + a.String());

  // A file of the two blobs, restored as a restore does: read ahead in one batch.
  RepositoryAccess access(wrong);
  RepoBlobLoader source(access);
  lib::io::BufferWriter sink;
  testing::internal::CaptureStderr();
  Error restored;
  {
    ContentReadAhead ahead(Bg(), source, ReadAheadLimits{2, 1u << 30});
    auto item = ahead.Queue({a, b}, asked.size() + other.size());
    restored = RestoreContent(Bg(), {a, b}, *item, sink);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(restored) << "restored " << sink.Size() << " bytes";
  EXPECT_THAT(said, HasSubstr("<chunk/" + a.Str() + "> in <data/" + placeOfB.PackID.Str() + "> hash mismatch"));
  EXPECT_EQ(sink.Size(), 0u) << "nothing of the file is written";
}

// A blob read as it is opened: its reader gets nothing of a copy that is not authentic,
// and what it made of a copy counts only once the whole plaintext, the part it did not
// read too, is the blob asked for; its own refusal ends the load as it stands, with no
// other copy tried. In a batch each blob stands alone.
TEST_F(RepositoryTest, ABlobReadAsItIsOpenedIsCheckedWholeAndItsReadersRefusalStands) {
  InitRepo();
  std::string asked, other(70000, 'b');
  for (int i = 0; asked.size() < 300000; i++) asked += std::to_string(i) + ",";
  const ID a = Hash(asked), b = Hash(other);
  SaveSecondCopy(*repo_, TreeBlob, asked);
  SaveSecondCopy(*repo_, TreeBlob, asked);
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), TreeBlob, lib::io::AsBytes(other), true));
  ASSERT_FALSE(repo_->Flush(Bg()));
  // Reads at most `most` bytes, counting the calls and what it was given.
  struct Taken {
    int calls = 0;
    std::string text;
  };
  auto reader = [](Taken& t, size_t most, Error refusal = nullptr) {
    return [&t, most, refusal](lib::io::Reader& r) -> Error {
      t.calls++;
      t.text.clear();
      char buf[4096];
      while (t.text.size() < most) {
        auto n = r.Read(std::span<uint8_t>(reinterpret_cast<uint8_t*>(buf), std::min(sizeof buf, most - t.text.size())));
        if (!n) return n.error() == lib::io::Eof() ? refusal : n.error();
        t.text.append(buf, *n);
      }
      return refusal;
    };
  };

  Taken whole, part, refused;
  EXPECT_FALSE(repo_->LoadBlobStreamed(Bg(), TreeBlob, a, reader(whole, SIZE_MAX)));
  EXPECT_EQ(whole.text, asked);
  EXPECT_FALSE(repo_->LoadBlobStreamed(Bg(), TreeBlob, a, reader(part, 10)));
  EXPECT_EQ(part.text, asked.substr(0, 10));
  const Error no = lib::errors::New("no, thanks");
  testing::internal::CaptureStderr();
  Error e = repo_->LoadBlobStreamed(Bg(), TreeBlob, a, reader(refused, 10, no));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no other copy is looked for";
  EXPECT_EQ(e, no);
  EXPECT_EQ(refused.calls, 1);

  // The first copy damaged: the reader is given only the other one.
  const PackedBlob first = *repo_->IndexLookupAny(a, TreeBlob);
  FlipByteInPack(*be_, first.PackID, first.Offset + 40);
  Taken second;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(repo_->LoadBlobStreamed(Bg(), TreeBlob, a, reader(second, SIZE_MAX)));
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("failed decryption: ciphertext verification failed"));
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(second.text, asked);
  FlipByteInPack(*be_, first.PackID, first.Offset + 40);

  // An index entry that names the place of another authentic blob: the reader that
  // read ten bytes of it is not believed, in a batch or alone.
  const PackedBlob placeOfB = *repo_->IndexLookupAny(b, TreeBlob);
  Repository wrong(CopyOf(*be_), MemFactory());
  ASSERT_FALSE(wrong.SearchKey(Bg(), "secret"));
  ASSERT_FALSE(wrong.MasterIndex().Store(placeOfB));
  ASSERT_FALSE(wrong.MasterIndex().Store(PackedBlob{placeOfB.PackID, a, placeOfB.Length, placeOfB.Offset, TreeBlob}));
  Taken ofA, ofB;
  auto batch = wrong.LoadMultiBlobsStreamed(Bg(), {{a, TreeBlob}, {b, TreeBlob}}, {reader(ofA, 10), reader(ofB, 10)});
  ASSERT_TRUE(batch) << batch.error().Text();
  ASSERT_EQ(batch->size(), 2u);
  EXPECT_EQ((*batch)[0].Text(), "Invalid hash for " + a.String());
  EXPECT_FALSE((*batch)[1]);
  EXPECT_EQ(ofB.text, other.substr(0, 10));
  testing::internal::CaptureStderr();
  e = wrong.LoadBlobStreamed(Bg(), TreeBlob, a, reader(ofA, 10));
  EXPECT_EQ(e.Text(), "Looking for alternates: no other copies of this chunk");
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("<chunk/" + a.Str() + "> in <data/" + placeOfB.PackID.Str() + "> hash mismatch"));
  // A reader that read to the end before it refused: the copy that is not the blob is
  // damaged all the same, the blob's own refusal stands.
  Taken toEnd;
  testing::internal::CaptureStderr();
  e = wrong.LoadBlobStreamed(Bg(), TreeBlob, a, reader(toEnd, SIZE_MAX, no));
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("hash mismatch"));
  EXPECT_NE(e, no);
  EXPECT_EQ(toEnd.text, other);
  EXPECT_EQ(repo_->LoadBlobStreamed(Bg(), TreeBlob, a, reader(toEnd, SIZE_MAX, no)), no);
  EXPECT_EQ(toEnd.text, asked);
  // The hash of the whole plaintext, opened as a stream.
  auto sealed = repo_->Encrypt(lib::io::AsBytes(asked), true);
  ASSERT_TRUE(sealed);
  auto sum = repo_->PlaintextHash(*sealed);
  ASSERT_TRUE(sum) << sum.error().Text();
  EXPECT_EQ(*sum, a);
  (*sealed)[30] ^= 1;
  EXPECT_EQ(repo_->PlaintextHash(*sealed).error(), crypto::ErrUnauthenticated());
}

TEST_F(RepositoryTest, DamagedBlobWithoutAnotherCopyFails) {
  InitRepo();
  std::string plain = "only once";
  ID id = Hash(plain);
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), TreeBlob, lib::io::AsBytes(plain), false));
  ASSERT_FALSE(repo_->Flush(Bg()));
  PackedBlob pb = *repo_->IndexLookupAny(id, TreeBlob);
  FlipByteInPack(*be_, pb.PackID, pb.Offset + 3);
  testing::internal::CaptureStderr();
  auto got = repo_->LoadBlob(Bg(), TreeBlob, id);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Text(), "Looking for alternates: no other copies of this chunk");
  EXPECT_THAT(err, HasSubstr("checking for alternates...\n"));

  // A short read is a bad length.
  FlipByteInPack(*be_, pb.PackID, pb.Offset + 3);
  std::string path = "data/" + pb.PackID.String().substr(0, 2) + "/" + pb.PackID.String();
  auto whole = *be_->Get(path);
  be_->Put(path, Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(pb.Offset + pb.Length - 1)));
  testing::internal::CaptureStderr();
  got = repo_->LoadBlob(Bg(), TreeBlob, id);
  err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(got);
  EXPECT_THAT(err, HasSubstr(lib::fmt::Sprintf("<chunk/%s> in <data/%s> has bad length: want %d, got %d", id.Str(),
                                               pb.PackID.Str(), pb.Length, pb.Length - 1)));
  be_->Put(path, whole);
  EXPECT_TRUE(repo_->LoadBlob(Bg(), TreeBlob, id)) << "the pack itself is sound again";
  // Missing from every index: the index's error unchanged.
  EXPECT_NE(lib::errors::As<index::ErrBlobNotFoundInAnyIndex>(repo_->LoadBlob(Bg(), DataBlob, id).error()), nullptr);
}

// What a folder gives once it gives again: damage met on it is final and is recorded
// for the index. A service's one answer may be the transport's doing (cut short,
// altered on its way, or kept so in the local copy of a pack): the whole pack is read
// again before anything counts as damage, and a service's damage is never recorded on
// one reading, as a later one may be sound.
TEST_F(RepositoryTest, ABadAnswerOfAServiceIsReadAgainBeforeItCountsAsDamage) {
  InitRepo();
  const std::string plain(4000, 't');
  const ID id = Hash(plain);
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), TreeBlob, lib::io::AsBytes(plain), false));
  ASSERT_FALSE(repo_->Flush(Bg()));
  ASSERT_FALSE(repo_->SaveIndex(Bg()));
  const PackedBlob pb = *repo_->IndexLookupAny(id, TreeBlob);
  const std::string path = "data/" + pb.PackID.String().substr(0, 2) + "/" + pb.PackID.String();
  const Bytes sound = *be_->Get(path);
  auto flip = [](std::vector<uint8_t>& b) {
    if (!b.empty()) b[b.size() / 2] ^= 0x20;
  };
  auto cut = [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); };

  enum class Where { Answer, CachedAnswer, Store };
  struct Case {
    const char* name;
    bool service;
    Where where;
    std::function<void(std::vector<uint8_t>&)> change;
    bool loads;     // the first LoadBlob gives the blob
    bool recorded;  // the copy is recorded as damaged
  } cases[] = {
      {"folder, altered answer", false, Where::Answer, flip, false, true},
      {"folder, damaged pack", false, Where::Store, flip, false, true},
      {"service, answer altered once", true, Where::Answer, flip, true, false},
      {"service, answer cut short once", true, Where::Answer, cut, true, false},
      {"service, altered answer kept as the local copy", true, Where::CachedAnswer, flip, true, false},
      {"service, damaged pack", true, Where::Store, flip, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto be = CopyOf(*be_);
    be->SetRoundTrips(c.service);
    Repository repo(be, MemFactory());
    ASSERT_FALSE(repo.SearchKey(Bg(), "secret"));
    ASSERT_FALSE(repo.LoadIndex(Bg()));
    if (c.where == Where::Answer) be->AddFault(Fault{.op = Op::Load, .type = DataFile, .nth = 1, .mutate = c.change});
    if (c.where == Where::Store) {
      Bytes damaged = sound;
      std::vector<uint8_t> blob(damaged.begin() + static_cast<ptrdiff_t>(pb.Offset),
                                damaged.begin() + static_cast<ptrdiff_t>(pb.Offset + pb.Length));
      c.change(blob);
      std::copy(blob.begin(), blob.end(), damaged.begin() + static_cast<ptrdiff_t>(pb.Offset));
      be->Put(path, damaged);
    }
    if (c.where == Where::CachedAnswer) {
      be->SetCachingAvailable(true);
      ASSERT_TRUE(be->MaybeEnableCaching());
      int answers = 0;
      be->Location().answer = [&](std::string_view op, std::string_view, std::string& bytes) {
        if (op != "LoadStream" || ++answers != 1) return;
        std::vector<uint8_t> b(bytes.begin(), bytes.end());
        c.change(b);
        bytes.assign(b.begin(), b.end());
      };
    }
    testing::internal::CaptureStderr();
    auto got = repo.LoadBlob(Bg(), TreeBlob, id);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<bool>(got), c.loads) << (got ? "" : got.error().Text());
    if (got) {
      EXPECT_EQ(lib::io::AsText(*got), plain);
    } else {
      EXPECT_TRUE(IsDamaged(got.error())) << got.error().Text();
    }
    EXPECT_EQ(repo.DamagedMet().size(), c.recorded ? 1u : 0u);
    be->Location().answer = nullptr;
  }

  // A service whose every whole answer is cut short: the blob does not load, and its
  // failure names the lengths and is no damage, so that the load may be tried again.
  auto be = CopyOf(*be_);
  be->SetRoundTrips(true);
  Repository repo(be, MemFactory());
  ASSERT_FALSE(repo.SearchKey(Bg(), "secret"));
  ASSERT_FALSE(repo.LoadIndex(Bg()));
  be->AddFault(Fault{.op = Op::Load, .type = DataFile, .nth = 1, .mutate = cut});
  be->AddFault(Fault{.op = Op::LoadFull, .type = DataFile, .nth = 0, .mutate = cut});
  testing::internal::CaptureStderr();
  auto got = repo.LoadBlob(Bg(), TreeBlob, id);
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(got);
  EXPECT_FALSE(IsDamaged(got.error())) << got.error().Text();
  std::string causes;
  for (lib::Error e = got.error(); e; e = e.Unwrap()) causes += e.Text() + "\n";
  EXPECT_THAT(causes, HasSubstr(lib::fmt::Sprintf("<data/%s> came back with %d bytes, where the Storage Vault lists %d",
                                                  pb.PackID.Str(), sound.size() / 2, sound.size())));
  EXPECT_TRUE(repo.DamagedMet().empty());
}

TEST_F(RepositoryTest, PackerManagerLimits) {
  InitRepo();
  // Data and tree blobs never share a pack.
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("d1"), true));
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), TreeBlob, Data("t1"), true));
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("d2"), true));
  EXPECT_EQ(repo_->countPacker(), 2u);
  EXPECT_EQ(be_->Calls(Op::Save, DataFile), 0) << "small packs wait";
  // A saved-but-unflushed blob is not yet known: a second copy is written.
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("d1"), true));
  ASSERT_FALSE(repo_->Flush(Bg()));
  EXPECT_EQ(repo_->countPacker(), 0u);
  ASSERT_EQ(DataPaths(*be_).size(), 2u);
  for (const ID& pack : repo_->NewPacksThisJob()) {
    auto listing = repo_->ListPack(Bg(), pack);
    ASSERT_TRUE(listing);
    std::set<BlobType> types;
    for (const Blob& b : listing->blobs) types.insert(b.Type);
    EXPECT_EQ(types.size(), 1u);
  }
  EXPECT_EQ(repo_->IndexLookupAll(Hash("d1"), DataBlob)->size(), 2u);

  // A blob of more than 12 MiB starts a pack of its own, uploaded at once.
  Bytes big(13 * 1024 * 1024);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  Bytes partial(big.begin(), big.begin() + 3 * 1024 * 1024 + 512 * 1024);
  partial[0] ^= 1;
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, partial, false));
  be_->ResetCalls();
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, big, false));
  repo_->WaitPackSaves();
  EXPECT_EQ(be_->Calls(Op::Save, DataFile), 1);
  EXPECT_EQ(repo_->countPacker(), 1u) << "the 3.5 MiB pack still waits";
  auto alone = repo_->ListPack(Bg(), repo_->NewPacksThisJob().back());
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->blobs.size(), 1u);
  ASSERT_FALSE(repo_->Flush(Bg()));

  // With 200 packs waiting, the next blob's pack is uploaded at once.
  for (int i = 0; i < 200; ++i) {
    auto p = repo_->takePacker(DataBlob, kMaxPackSize);  // fits none: a new one
    ASSERT_TRUE(p);
    std::string c = "p" + std::to_string(i);
    auto sealed = repo_->Encrypt(lib::io::AsBytes(c), false);
    ASSERT_TRUE((*p)->Add(DataBlob, Hash(c), *sealed));
    repo_->insertPacker(std::move(*p));
  }
  EXPECT_EQ(repo_->countPacker(), 200u);
  be_->ResetCalls();
  // (A tree blob: it fits none of the 200 data packs, so the list stays full.)
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), TreeBlob, Data("one more"), false));
  repo_->WaitPackSaves();
  EXPECT_EQ(be_->Calls(Op::Save, DataFile), 1);
  EXPECT_EQ(repo_->countPacker(), 200u);
  EXPECT_TRUE(repo_->IndexLookupAny(Hash("one more"), TreeBlob));
  ASSERT_FALSE(repo_->Flush(Bg()));
  EXPECT_EQ(TempFiles(), 0u);
}

// Two saves that overlapped once left two open packs; the saves after them, one at a
// time, fill the pack given back last rather than both in turn, so that a pack holds
// neighbouring chunks (what a restore then reads in one request).
TEST_F(RepositoryTest, BlobsFillThePackGivenBackLastNotEveryOpenPackInTurn) {
  InitRepo();
  auto a = repo_->takePacker(DataBlob, 10);
  auto b = repo_->takePacker(DataBlob, 10);  // a is out: a second pack
  ASSERT_TRUE(a && b);
  Packer* last = b->get();
  repo_->insertPacker(std::move(*a));
  repo_->insertPacker(std::move(*b));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("n" + std::to_string(i)), false));
  EXPECT_EQ(repo_->countPacker(), 2u);
  auto again = repo_->takePacker(DataBlob, 10);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get(), last);
  EXPECT_EQ((*again)->Count(), 6u);
  repo_->insertPacker(std::move(*again));
  ASSERT_FALSE(repo_->Flush(Bg()));
}

TEST_F(RepositoryTest, FailedUploadLeavesBlobsUnindexedAndNoTempFile) {
  InitRepo();
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("a"), true));
  Error boom = lib::errors::New("upload failed");
  be_->AddFault(Fault{.op = Op::Save, .type = DataFile, .nth = 1, .err = boom});
  EXPECT_EQ(repo_->Flush(Bg()), boom);
  EXPECT_EQ(repo_->countPacker(), 0u);
  EXPECT_EQ(TempFiles(), 0u);
  EXPECT_FALSE(repo_->IndexLookupAny(Hash("a"), DataBlob));
  EXPECT_TRUE(repo_->NewPacksThisJob().empty());
  ASSERT_FALSE(repo_->Flush(Bg()));
  EXPECT_TRUE(DataPaths(*be_).empty());
}

// A pack that fills while blobs are saved is stored at once; when that fails, the
// blobs saved into it before (reported saved at the time) are gone, and the job
// learns it from LostBlobs.
TEST_F(RepositoryTest, FullPackLostDuringTheJobIsRecorded) {
  InitRepo();
  Error boom = lib::errors::New("upload failed");
  be_->AddFault(Fault{.op = Op::Save, .type = DataFile, .nth = 1, .times = 1, .err = boom});
  std::mt19937_64 rng(5);
  Error failed;
  int saved = 0;
  // The full pack is saved in the background: the failure reaches a later save once
  // known, and the job through LostBlobs in any case.
  for (int i = 0; i < 16 && !failed; ++i) {
    std::vector<uint8_t> b(1 << 20);
    for (auto& c : b) c = static_cast<uint8_t>(rng());
    auto id = repo_->SaveBlob_UnknownID(Bg(), DataBlob, b, false);
    if (id) {
      saved++;
    } else {
      failed = id.error();
    }
    if (i == 4) repo_->WaitPackSaves();
  }
  EXPECT_EQ(failed, boom);
  EXPECT_GT(saved, 0);  // blobs before the failing one were accepted into the pack
  EXPECT_EQ(repo_->LostBlobs(), boom);
  ASSERT_FALSE(repo_->Flush(Bg()));
  EXPECT_EQ(repo_->LostBlobs(), boom);  // a later flush does not bring them back
}

// Flush uploads several packs at once: a failed upload still takes every pack that was
// uploaded out of the open list, and a second flush uploads exactly the rest.
TEST_F(RepositoryTest, ParallelFlushKeepsTheFailureAndDropsEveryUploadedPack) {
  InitRepo();
  constexpr int kPacks = 40;
  auto content = [](int i) { return "pack content " + std::to_string(i); };
  // Each blob in a pack of its own: all packers are held while they are made.
  std::vector<PackerPtr> packs;
  for (int i = 0; i < kPacks; ++i) {
    std::string c = content(i);
    auto sealed = repo_->Encrypt(lib::io::AsBytes(c), false);
    ASSERT_TRUE(sealed);
    auto p = repo_->takePacker(DataBlob, sealed->size());
    ASSERT_TRUE(p);
    ASSERT_TRUE((*p)->Add(DataBlob, Hash(c), *sealed));
    packs.push_back(std::move(*p));
  }
  for (auto& p : packs) repo_->insertPacker(std::move(p));
  ASSERT_EQ(repo_->countPacker(), static_cast<size_t>(kPacks));

  Error boom = lib::errors::New("upload failed");
  be_->AddFault(Fault{.op = Op::Save, .type = DataFile, .nth = 5, .err = boom});
  EXPECT_EQ(repo_->Flush(Bg()), boom);
  const size_t uploaded = repo_->NewPacksThisJob().size();
  EXPECT_GE(uploaded, 4u);
  EXPECT_EQ(DataPaths(*be_).size(), uploaded);
  // Uploaded and failed packs have left the list; the untried ones wait in it.
  EXPECT_EQ(repo_->countPacker(), kPacks - uploaded - 1);
  ASSERT_FALSE(repo_->Flush(Bg()));
  EXPECT_EQ(repo_->countPacker(), 0u);
  EXPECT_EQ(repo_->NewPacksThisJob().size(), static_cast<size_t>(kPacks - 1));
  EXPECT_EQ(DataPaths(*be_).size(), static_cast<size_t>(kPacks - 1));
  int indexed = 0;
  for (int i = 0; i < kPacks; ++i) indexed += repo_->IndexLookupAny(Hash(content(i)), DataBlob) ? 1 : 0;
  EXPECT_EQ(indexed, kPacks - 1) << "only the failed pack's blob is unindexed";
  EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(RepositoryTest, StreamingSaveHashesWhatItReads) {
  InitRepo();
  std::string text(100000, 'k');
  lib::io::BytesReader mem(text);
  auto idOnly = repo_->MemSaveBlob_UnknownID_Streaming_ShouldCompress(Bg(), TreeBlob, mem);
  ASSERT_TRUE(idOnly);
  EXPECT_EQ(*idOnly, Hash(text));
  EXPECT_EQ(repo_->countPacker(), 0u);
  lib::io::BytesReader r(text);
  auto id = repo_->SaveBlob_UnknownID_Streaming_ShouldCompress(Bg(), TreeBlob, r);
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, Hash(text));
  ASSERT_FALSE(repo_->Flush(Bg()));
  auto got = repo_->LoadBlob(Bg(), TreeBlob, *id);
  ASSERT_TRUE(got);
  EXPECT_EQ(lib::io::AsText(*got), text);
  // Known now: nothing written, the pack depended on.
  lib::io::BytesReader again(text);
  be_->ResetCalls();
  ASSERT_TRUE(repo_->SaveBlob_UnknownID_Streaming_ShouldCompress(Bg(), TreeBlob, again));
  ASSERT_FALSE(repo_->Flush(Bg()));
  EXPECT_EQ(be_->Calls(Op::Save), 0);
  EXPECT_EQ(repo_->ExistingPacksThisJob().size(), 1u);
}

TEST_F(RepositoryTest, IndexFilesSavedInStepsAndLoadedBack) {
  InitRepo();
  ASSERT_FALSE(repo_->LoadIndex(Bg())) << "no index files";
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("first"), true));
  ASSERT_FALSE(repo_->Flush(Bg()));
  // The periodic save writes only full stores: none yet.
  ASSERT_FALSE(repo_->SaveFullIndex(Bg()));
  EXPECT_EQ(be_->Calls(Op::Save, IndexFile), 0);
  ASSERT_FALSE(repo_->SaveIndex(Bg()));
  EXPECT_EQ(be_->Calls(Op::Save, IndexFile), 1);
  // Later blobs enter a new store; the next save writes only that one.
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("second"), true));
  ASSERT_FALSE(repo_->Flush(Bg()));
  ASSERT_FALSE(repo_->SaveIndex(Bg()));
  EXPECT_EQ(be_->Calls(Op::Save, IndexFile), 2);
  ASSERT_FALSE(repo_->SaveIndex(Bg()));
  EXPECT_EQ(be_->Calls(Op::Save, IndexFile), 2);

  std::vector<ID> files;
  ASSERT_FALSE(repo_->List(Bg(), IndexFile, [&](const ID& id) -> Error {
    files.push_back(id);
    return {};
  }));
  ASSERT_EQ(files.size(), 2u);
  be_->Put("index/not-an-id", Data("junk"));

  auto copy = CopyOf(*be_);
  Repository again(copy, MemFactory());
  ASSERT_FALSE(again.SearchKey(Bg(), "secret"));
  ASSERT_FALSE(again.LoadIndex(Bg()));
  EXPECT_TRUE(again.IndexLookupAny(Hash("first"), DataBlob));
  EXPECT_TRUE(again.IndexLookupAny(Hash("second"), DataBlob));
  auto stores = again.MasterIndex().NotFinalIndexes();
  ASSERT_TRUE(stores);
  EXPECT_TRUE(stores->empty()) << "loaded stores are final";
  for (const ID& f : files) {
    auto store = again.loadSingleIndex(Bg(), f, static_cast<int64_t>(copy->Get("index/" + f.String())->size()));
    ASSERT_TRUE(store);
    EXPECT_EQ(*(*store)->ID(), f);
  }

  // One damaged index file fails the whole load with its name.
  std::string victim = "index/" + files[0].String();
  auto bytes = *copy->Get(victim);
  bytes[0] ^= 1;
  copy->Put(victim, bytes);
  Repository broken(copy, MemFactory());
  ASSERT_FALSE(broken.SearchKey(Bg(), "secret"));
  Error err = broken.LoadIndex(Bg());
  EXPECT_EQ(err.Text(), "Load(<index/" + files[0].Str() + ">): Invalid data returned for " + files[0].Str() +
                            " (hash mismatch)");
}

// A store whose upload fails, or is abandoned while under way (the periodic save
// cancelled as a backup ends), is not taken for saved: the next save writes it again,
// and a second process finds every blob the job stored.
TEST_F(RepositoryTest, AStoreWhoseUploadFailedOrWasAbandonedIsSavedAgain) {
  for (bool abandoned : {false, true}) {
    SCOPED_TRACE(abandoned ? "abandoned" : "failed");
    be_ = std::make_shared<MemoryBackend>();
    repo_ = std::make_unique<Repository>(be_, MemFactory());
    InitRepo();
    repo_->MasterIndex().SetPieceEntries(1);
    ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("first"), true));
    ASSERT_FALSE(repo_->Flush(Bg()));
    ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("second"), true));
    ASSERT_FALSE(repo_->Flush(Bg()));
    if (abandoned) {
      // The upload waits until its context ends.
      be_->AddFault(Fault{.op = Op::Save, .type = IndexFile, .nth = 1, .delay = std::chrono::hours(1)});
      auto [ctx, cancel] = lib::context::WithCancel(Bg());
      std::thread stop([&, cancel = cancel] {
        EXPECT_TRUE(tests::support::Eventually([&] { return be_->Calls(Op::Save, IndexFile) > 0; }));
        cancel();
      });
      EXPECT_TRUE(repo_->SaveFullIndex(ctx));
      stop.join();
    } else {
      be_->AddFault(Fault{.op = Op::Save, .type = IndexFile, .nth = 1, .err = lib::errors::New("HTTP 500")});
      EXPECT_TRUE(repo_->SaveFullIndex(Bg()));
    }
    ASSERT_FALSE(repo_->SaveIndex(Bg()));
    auto open = repo_->MasterIndex().NotFinalIndexes();
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->empty());
    ASSERT_FALSE(repo_->CheckStoredThisJob(Bg()));

    auto again = Reopened(CopyOf(*be_));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->IndexLookupAny(Hash("first"), DataBlob));
    EXPECT_TRUE(again->IndexLookupAny(Hash("second"), DataBlob));
  }
}

// The check after a job asks the storage for each file's size, not only whether it is
// there: a pack or an index file stored shorter than it was sent is named with both
// sizes, and the cut pack's blobs are taken out of the index files, so that the next
// backup stores them again.
TEST_F(RepositoryTest, TheStoredCheckComparesEachFilesSize) {
  InitRepo();
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("cut short"), true));
  ASSERT_FALSE(repo_->Flush(Bg()));
  ASSERT_FALSE(repo_->SaveIndex(Bg()));
  std::string pack, index;
  for (const std::string& p : be_->Paths()) {
    if (p.starts_with("data/")) pack = p;
    if (p.starts_with("index/")) index = p;
  }
  ASSERT_FALSE(pack.empty());
  ASSERT_FALSE(index.empty());
  const auto whole = *be_->Get(pack);
  auto cut = whole;
  cut.pop_back();
  be_->Put(pack, cut);
  Error err = repo_->CheckStoredThisJob(Bg());
  ASSERT_TRUE(err);
  const std::string name = pack.substr(pack.rfind('/') + 1, 8);
  EXPECT_THAT(err.Text(), HasSubstr("<data/" + name + "> has " + std::to_string(cut.size()) + " bytes, not " +
                                        std::to_string(whole.size())));
  auto copy = CopyOf(*be_);
  auto again = Reopened(copy);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->IndexLookupAny(Hash("cut short"), DataBlob)) << "a backup would name the cut copy";

  // An index file cut short is named alike.
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("another"), true));
  ASSERT_FALSE(repo_->Flush(Bg()));
  ASSERT_FALSE(repo_->SaveIndex(Bg()));
  std::string newest;
  for (const std::string& p : be_->Paths()) {
    if (p.starts_with("index/") && !copy->Has(p)) newest = p;
  }
  ASSERT_FALSE(newest.empty());
  auto bytes = *be_->Get(newest);
  const size_t sent = bytes.size();
  bytes.resize(sent / 2);
  be_->Put(newest, bytes);
  err = repo_->CheckStoredThisJob(Bg());
  ASSERT_TRUE(err);
  EXPECT_THAT(err.Text(), HasSubstr("<index/" + newest.substr(newest.rfind('/') + 1, 8) + "> has " +
                                        std::to_string(sent / 2) + " bytes, not " + std::to_string(sent)));
}

// The index goes out in pieces of the piece bound (a pack's entries kept together), and
// a load bounded to one file's bytes at a time still finds every blob; while one file
// is held no other is loaded beside it.
TEST_F(RepositoryTest, IndexGoesOutInBoundedPiecesAndLoadsWithinItsByteBound) {
  InitRepo();
  repo_->MasterIndex().SetPieceEntries(5);
  std::vector<ID> blobs;
  for (int i = 0; i < 40; ++i) {
    auto id = repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("blob " + std::to_string(i)), true);
    ASSERT_TRUE(id);
    blobs.push_back(*id);
    if (i % 2 == 1) ASSERT_FALSE(repo_->Flush(Bg()));  // packs of two blobs
  }
  // Young stores: only the filled pieces go out with the periodic save.
  ASSERT_FALSE(repo_->SaveFullIndex(Bg()));
  EXPECT_EQ(be_->Calls(Op::Save, IndexFile), 6);
  ASSERT_FALSE(repo_->SaveIndex(Bg()));
  EXPECT_EQ(be_->Calls(Op::Save, IndexFile), 7);

  auto copy = CopyOf(*be_);
  std::atomic<int> inFlight{0}, most{0};
  copy->AddFault({.op = Op::Load, .type = IndexFile, .nth = 0, .mutate = [&](std::vector<uint8_t>&) {
                    int now = ++inFlight;
                    int seen = most.load();
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    // Widens the window in which a second file loaded beside this one is
                    // seen; the bound holds whatever the timing.
                    // not a wait: widens the window the bound is tested in
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    --inFlight;
                  }});
  Repository again(copy, MemFactory());
  ASSERT_FALSE(again.SearchKey(Bg(), "secret"));
  again.SetIndexLoadBytes(1);
  ASSERT_FALSE(again.LoadIndex(Bg()));
  EXPECT_EQ(most.load(), 1);
  for (const ID& b : blobs) EXPECT_TRUE(again.IndexLookupAny(b, DataBlob)) << b.Str();
  uint64_t entries = 0;
  ASSERT_FALSE(again.MasterIndex().Each(Bg(), [&](const Context&, const PackedBlob&) -> Error {
    ++entries;
    return {};
  }));
  EXPECT_EQ(entries, 40u);
  ASSERT_FALSE(again.List(Bg(), IndexFile, [&](const ID& f) -> Error {
    auto store = again.loadSingleIndex(Bg(), f, static_cast<int64_t>(copy->Get("index/" + f.String())->size()));
    EXPECT_TRUE(store);
    if (store) EXPECT_LE(*(*store)->Length(), 6u) << "the bound and one pack's blobs at most";
    return {};
  }));
}

// A store whose ID cannot be set, as an on-disk store that fails to write.
class NoIDStore final : public index::indexcommon::Index {
 public:
  explicit NoIDStore(std::shared_ptr<index::indexcommon::Index> in) : in_(std::move(in)) {}
  Error AddToSupersedes(const std::vector<engine1::ID>& ids) override { return in_->AddToSupersedes(ids); }
  Error Close() override {
    closed = true;
    if (closeErr) return closeErr;
    return in_->Close();
  }
  Error Each(const Context& ctx, const index::EachFunc& fn) override { return in_->Each(ctx, fn); }
  Error Encode(lib::io::Writer& w) override { return in_->Encode(w); }
  Result<bool> Final() override { return in_->Final(); }
  Error Finalize(lib::io::Writer& w) override {
    if (finalizeErr) {
      // Part of the document, then the failure.
      lib::io::WriteString(w, "{\"packs\":[").Ignore();
      return finalizeErr;
    }
    return in_->Finalize(w);
  }
  Result<bool> Full() override { return in_->Full(); }
  Result<engine1::ID> ID() override { return in_->ID(); }
  Result<uint64_t> Length() override { return in_->Length(); }
  Result<std::vector<PackedBlob>> ListPack(const engine1::ID& p) override { return in_->ListPack(p); }
  Result<std::vector<PackedBlob>> LookupAll(const engine1::ID& id, BlobType t) override {
    return in_->LookupAll(id, t);
  }
  Result<PackedBlob> LookupAny(const engine1::ID& id, BlobType t) override { return in_->LookupAny(id, t); }
  Result<std::set<engine1::ID>> Packs() override { return in_->Packs(); }
  Error SetID(const engine1::ID&) override { return lib::errors::New("disk full"); }
  Error Store(const PackedBlob& pb) override { return in_->Store(pb); }
  Result<std::vector<engine1::ID>*> Supersedes() override { return in_->Supersedes(); }
  bool closed = false;
  Error closeErr, finalizeErr;

 private:
  std::shared_ptr<index::indexcommon::Index> in_;
};

class NoIDFactory final : public index::IndexFactory {
 public:
  Result<std::shared_ptr<index::indexcommon::Index>> NewDecode(std::unique_ptr<lib::io::ReadCloser> rd) override {
    auto s = mem.NewDecode(std::move(rd));
    if (!s) return s;
    last = std::make_shared<NoIDStore>(*s);
    return last;
  }
  Result<std::shared_ptr<index::indexcommon::Index>> NewEmpty() override { return mem.NewEmpty(); }
  index::memoryidx::MemoryIndexFactory mem;
  std::shared_ptr<NoIDStore> last;
};

TEST_F(RepositoryTest, IndexWhoseIDCannotBeSetFailsTheLoad) {
  InitRepo();
  ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, Data("first"), true));
  ASSERT_FALSE(repo_->Flush(Bg()));
  ASSERT_FALSE(repo_->SaveIndex(Bg()));
  auto factory = std::make_shared<NoIDFactory>();
  Repository again(CopyOf(*be_), factory);
  ASSERT_FALSE(again.SearchKey(Bg(), "secret"));
  Error err = again.LoadIndex(Bg());
  ASSERT_TRUE(err);
  EXPECT_THAT(err.Text(), HasSubstr("disk full"));
  EXPECT_FALSE(again.IndexLookupAny(Hash("first"), DataBlob)) << "the store did not enter the master index";
  ASSERT_NE(factory->last, nullptr);
  EXPECT_TRUE(factory->last->closed);
}

TEST_F(RepositoryTest, CloseReportsTheBackendFirst) {
  auto mem = std::make_shared<index::memoryidx::MemoryIndexFactory>();
  auto store = std::make_shared<NoIDStore>(*mem->NewEmpty());
  store->closeErr = lib::errors::New("index close failed");
  for (bool backendFails : {true, false}) {
    auto be = std::make_shared<MemoryBackend>();
    Repository repo(be, mem);
    repo.MasterIndex().Insert(store);
    if (backendFails) be->AddFault(Fault{.op = Op::Close, .nth = 0, .err = lib::errors::New("close failed")});
    EXPECT_EQ(repo.Close().Text(), backendFails ? "close failed" : "index close failed");
    EXPECT_TRUE(be->Closed() || backendFails);
  }
}

TEST_F(RepositoryTest, SavingOneStore) {
  InitRepo();
  auto mem = std::make_shared<index::memoryidx::MemoryIndexFactory>();
  auto store = *mem->NewEmpty();
  ASSERT_FALSE(store->Store(PackedBlob{Hash("pack"), Hash("blob"), 40, 0, DataBlob}));
  auto id = SaveIndex(Bg(), *repo_, *store);
  ASSERT_TRUE(id);
  EXPECT_TRUE(*store->Final());
  EXPECT_TRUE(store->ID()->IsNull()) << "the store's own ID is not set";
  auto back = repo_->loadSingleIndex(Bg(), *id, static_cast<int64_t>(be_->Get("index/" + id->String())->size()));
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)->LookupAny(Hash("blob"), DataBlob)->PackID, Hash("pack"));

  // A store that fails while writing its document: the save fails with that error and
  // stores nothing.
  auto failing = std::make_shared<NoIDStore>(*mem->NewEmpty());
  failing->finalizeErr = lib::errors::New("cannot write");
  be_->ResetCalls();
  auto bad = SaveIndex(Bg(), *repo_, *failing);
  ASSERT_FALSE(bad);
  EXPECT_THAT(bad.error().Text(), HasSubstr("cannot write"));
  EXPECT_EQ(be_->Calls(Op::Save), 0);

  // A storage that refuses the file: the writer is released, the storage's error comes back.
  Error boom = lib::errors::New("refused");
  be_->AddFault(Fault{.op = Op::Save, .nth = 0, .err = boom});
  auto big = *mem->NewEmpty();
  for (int i = 0; i < 5000; ++i) ASSERT_FALSE(big->Store(PackedBlob{Hash("p"), Hash(std::to_string(i)), 9, 0, DataBlob}));
  EXPECT_EQ(SaveIndex(Bg(), *repo_, *big).error(), boom);
}

TEST_F(RepositoryTest, LocalFolderVaultRoundTrip) {
  std::string vault = tmp_ + "/vault";
  ASSERT_FALSE(lib::fs::MkdirAll(vault, 0755));
  auto open = [&] {
    auto loc = std::make_shared<libquarn::storage::local::Local>(vault, nullptr, nullptr);
    return std::make_shared<engine1::backend::Backend>(loc);
  };
  std::vector<std::string> blobs;
  for (int i = 0; i < 300; ++i) blobs.push_back("local blob " + std::to_string(i % 120) + std::string(2000, 'x'));
  {
    auto be = open();
    ASSERT_FALSE(be->CreateFromAlreadyOpen(Bg()));
    Repository repo(be, MemFactory());
    ASSERT_FALSE(repo.Init(Bg(), "pw"));
    for (const std::string& b : blobs) ASSERT_TRUE(repo.SaveBlob_UnknownID(Bg(), DataBlob, lib::io::AsBytes(b), true));
    ASSERT_FALSE(repo.Flush(Bg()));
    ASSERT_FALSE(repo.SaveIndex(Bg()));
    for (const ID& pack : repo.NewPacksThisJob()) {
      std::string path = vault + "/data/" + pack.String().substr(0, 2) + "/" + pack.String();
      auto f = lib::fs::Open(path);
      ASSERT_TRUE(f) << path;
      auto all = lib::io::ReadAll(**f);
      ASSERT_TRUE(all);
      EXPECT_EQ(Sha256Hex(*all), pack.String());
    }
    ASSERT_FALSE(repo.Close());
  }
  Repository again(open(), MemFactory());
  EXPECT_EQ(again.SearchKey(Bg(), "wrong").Text(), "Couldn't decrypt Vault contents");
  Repository right(open(), MemFactory());
  ASSERT_FALSE(right.SearchKey(Bg(), "pw"));
  ASSERT_FALSE(right.LoadIndex(Bg()));
  for (const std::string& b : blobs) {
    auto got = right.LoadBlob(Bg(), DataBlob, Hash(b));
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(lib::io::AsText(*got), b);
  }
  EXPECT_EQ(TempFiles(), 1u) << "only the vault folder";
}

void WriteWhole(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// From a folder vault, a blob is read with its head apart and its payload at the start
// of a pooled buffer, and small blobs in batches into pooled buffers, none of them a
// vector made on the way: stored and compressed blobs of many lengths come back exactly
// between pools full of stale bytes, one by one, through the read-ahead and in batches;
// a changed byte of a blob's head or payload in the pack is refused, and the next load
// after the pack is put back is sound.
TEST_F(RepositoryTest, AFolderVaultReadsBlobsWhereTheyOpen) {
  std::string vault = tmp_ + "/vault";
  ASSERT_FALSE(lib::fs::MkdirAll(vault, 0755));
  auto be = std::make_shared<engine1::backend::Backend>(
      std::make_shared<libquarn::storage::local::Local>(vault, nullptr, nullptr));
  ASSERT_FALSE(be->CreateFromAlreadyOpen(Bg()));
  Repository repo(be, MemFactory());
  ASSERT_FALSE(repo.Init(Bg(), "pw"));
  lib::bufferpool::Raise keep(256u << 20);
  std::mt19937 rnd(17);
  std::vector<ID> ids, large;
  std::map<ID, Bytes> want;
  for (size_t len : {size_t{1}, size_t{100}, size_t{16385}, size_t{300001}, (size_t{1} << 20) + 3, size_t{262200}}) {
    for (bool compress : {false, true}) {
      Bytes d(len);
      for (size_t i = 0; i < len; ++i) d[i] = compress ? static_cast<uint8_t>("folder "[i % 7]) : static_cast<uint8_t>(rnd());
      auto id = repo.SaveBlob_UnknownID(Bg(), DataBlob, d, compress);
      ASSERT_TRUE(id);
      ids.push_back(*id);
      if (len > 256 * 1024) large.push_back(*id);
      want[*id] = std::move(d);
    }
  }
  ASSERT_FALSE(repo.Flush(Bg()));
  for (const ID& id : ids) {
    SoilThePool();
    auto got = repo.LoadBlob(Bg(), DataBlob, id);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(got->size(), want[id].size());
    EXPECT_TRUE(*got == want[id]) << "blob of " << want[id].size() << " bytes";
    lib::bufferpool::Give(std::move(*got));
  }
  // In one batch, into the pool's buffers (a sealed and a plaintext one for each): no
  // vector is made for the sealed bytes.
  std::vector<BlobHandle> handles;
  for (const ID& id : large) handles.push_back({id, DataBlob});
  lib::bufferpool::Drain();
  {
    std::vector<lib::bufferpool::Buffer> soiled;
    for (size_t i = 0; i < 2 * handles.size(); ++i) {
      soiled.push_back(lib::bufferpool::TakeBuffer(2u << 20));
      std::fill(soiled.back().begin(), soiled.back().end(), uint8_t{0xEE});
    }
    for (auto& b : soiled) lib::bufferpool::Give(std::move(b));
  }
  const size_t made = lib::bufferpool::Holding().made;
  auto batch = repo.LoadMultiBlobs(Bg(), handles);
  ASSERT_TRUE(batch) << batch.error().Text();
  EXPECT_EQ(lib::bufferpool::Holding().made, made) << "a vector was made to read a batch into";
  ASSERT_EQ(batch->size(), large.size());
  for (size_t i = 0; i < large.size(); ++i) {
    EXPECT_TRUE((*batch)[i] == want[large[i]]) << i;
    lib::bufferpool::Give(std::move((*batch)[i]));
  }
  // Each blob an item of its own, as a tree of files is restored.
  RepositoryAccess access(repo);
  RepoBlobLoader source(access);
  Bytes whole, restored;
  for (const ID& id : ids) whole.insert(whole.end(), want[id].begin(), want[id].end());
  struct Sink : lib::io::Writer {
    Bytes& got;
    explicit Sink(Bytes& g) : got(g) {}
    Result<size_t> Write(std::span<const uint8_t> p) override {
      got.insert(got.end(), p.begin(), p.end());
      return p.size();
    }
  } sink(restored);
  SoilThePool();
  RestoreEachAsAnItem(source, ids, want, sink);
  EXPECT_TRUE(restored == whole);

  // A changed byte in the head (the IV, the frame's header) or in the payload.
  const ID& stored = large.front();
  const PackedBlob pb = *repo.IndexLookupAny(stored, DataBlob);
  const std::string path = vault + "/data/" + pb.PackID.String().substr(0, 2) + "/" + pb.PackID.String();
  auto sound = lib::io::ReadAll(**lib::fs::Open(path));
  ASSERT_TRUE(sound);
  for (uint64_t at : {uint64_t{3}, uint64_t{crypto::kIVSize + 2}, uint64_t{crypto::kSealedHead + 5}, pb.Length / 2}) {
    SCOPED_TRACE(at);
    Bytes damaged = *sound;
    damaged[pb.Offset + at] ^= 0x08;
    ASSERT_FALSE(lib::fs::Remove(path));
    WriteWhole(path, damaged);
    testing::internal::CaptureStderr();
    auto got = repo.LoadBlob(Bg(), DataBlob, stored);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(got);
    std::string causes;
    for (lib::Error e = got.error(); e; e = e.Unwrap()) causes += e.Text() + "\n";
    EXPECT_THAT(causes, HasSubstr("failed decryption: ciphertext verification failed"));
    ASSERT_FALSE(lib::fs::Remove(path));
    WriteWhole(path, *sound);
    auto again = repo.LoadBlob(Bg(), DataBlob, stored);
    ASSERT_TRUE(again) << again.error().Text();
    EXPECT_TRUE(*again == want[stored]);
    lib::bufferpool::Give(std::move(*again));
  }
  lib::bufferpool::Drain();
}

TEST_F(RepositoryTest, IndexSavesBesideBlobSavesLoseNoEntry) {
  InitRepo();
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::jthread saver([&] {
    while (!done) {
      if (repo_->SaveIndex(Bg())) failures++;
    }
  });
  {
    std::vector<std::jthread> ts;
    for (int t = 0; t < 4; ++t) {
      ts.emplace_back([&, t] {
        for (int i = 0; i < 150; ++i) {
          std::string c = std::to_string(t) + "/" + std::to_string(i);
          if (!repo_->SaveBlob_UnknownID(Bg(), DataBlob, lib::io::AsBytes(c), false)) failures++;
          if (i % 10 == 0 && repo_->Flush(Bg())) failures++;
        }
      });
    }
  }
  done = true;
  saver.join();
  ASSERT_FALSE(repo_->Flush(Bg()));
  ASSERT_FALSE(repo_->SaveIndex(Bg()));
  ASSERT_EQ(failures, 0);
  Repository again(CopyOf(*be_), MemFactory());
  ASSERT_FALSE(again.SearchKey(Bg(), "secret"));
  ASSERT_FALSE(again.LoadIndex(Bg()));
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 150; ++i) {
      std::string c = std::to_string(t) + "/" + std::to_string(i);
      EXPECT_TRUE(again.IndexLookupAny(Hash(c), DataBlob)) << c;
    }
  }
}

// ---- parallel listing

class ListedFiles final : public StatLister {
 public:
  std::vector<libquarn::storage::common::StatListInfo> entries;
  Error err;
  Error StatList(const Context& ctx, const Handle&,
                 const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) override {
    for (const auto& e : entries) {
      if (Error x = fn(e)) return x;
      (void)ctx;
    }
    return err;
  }
};

TEST(StatFilesInParallel, HandsEveryFileToAWorker) {
  ListedFiles files;
  auto r = StatFilesInParallel(Bg(), files, IndexFile, 4, [](const Context&, const ID&, int64_t) -> Error {
    ADD_FAILURE() << "no files";
    return {};
  });
  EXPECT_FALSE(r);

  ID bad = Hash("bad");
  for (int i = 0; i < 300; ++i) files.entries.push_back({Hash(std::to_string(i)).String(), i});
  files.entries.push_back({"not-an-id", 5});
  files.entries.push_back({bad.String(), 1});
  std::mutex mu;
  std::set<ID> seen;
  Error boom = lib::errors::New("boom");
  Error got = StatFilesInParallel(Bg(), files, IndexFile, 3, [&](const Context&, const ID& id, int64_t) -> Error {
    std::lock_guard l(mu);
    seen.insert(id);
    return id == bad ? boom : Error{};
  });
  EXPECT_EQ(got, boom);
  EXPECT_EQ(seen.size(), 301u) << "the other workers go on";

  // The listing's failure after the workers drained it.
  files.entries.pop_back();
  Error listErr = lib::errors::New("listing failed");
  files.err = listErr;
  seen.clear();
  got = StatFilesInParallel(Bg(), files, IndexFile, 5, [&](const Context&, const ID& id, int64_t) -> Error {
    std::lock_guard l(mu);
    seen.insert(id);
    return {};
  });
  EXPECT_EQ(got, listErr);
  EXPECT_EQ(seen.size(), 300u);

  // Every worker fails while the listing still has entries: no hang, the first error.
  files.err = {};
  got = StatFilesInParallel(Bg(), files, IndexFile, 2, [&](const Context&, const ID&, int64_t) { return boom; });
  EXPECT_EQ(got, boom);

  // Two files fail, one after the other: the first failure is the result, whatever
  // the later one brings.
  for (int round = 0; round < 10; ++round) {
    ListedFiles two;
    const ID first = Hash("first"), second = Hash("second");
    two.entries = {{first.String(), 1}, {second.String(), 2}};
    // The later failure comes once the worker of the first has ended, so after the
    // first has been taken as the result.
    std::atomic<bool> firstWorkerEnded = false;
    Error errFirst = lib::errors::New("first failure"), errSecond = lib::errors::New("second failure");
    got = StatFilesInParallel(Bg(), two, IndexFile, 2, [&](const Context&, const ID& id, int64_t) -> Error {
      if (id == first) {
        tests::support::OnThreadEnd([&] { firstWorkerEnded = true; });
        return errFirst;
      }
      EXPECT_TRUE(tests::support::Eventually([&] { return firstWorkerEnded.load(); }));
      return errSecond;
    });
    EXPECT_EQ(got, errFirst) << got.Text();
  }

  // A cancelled context.
  auto [c, cancel] = lib::context::WithCancel(Bg());
  cancel();
  got = StatFilesInParallel(c, files, IndexFile, 2, [&](const Context&, const ID&, int64_t) { return Error{}; });
  EXPECT_EQ(got, lib::context::Canceled());
}

std::vector<std::vector<uint8_t>> RandomBlobs(int n, size_t size, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::vector<uint8_t>> out(static_cast<size_t>(n), std::vector<uint8_t>(size));
  for (auto& b : out) {
    for (auto& c : b) c = static_cast<uint8_t>(rng());
  }
  return out;
}

// While the gate is shut, packs that fill up are kept as local files and the saving
// goes on; once it opens they are stored and indexed. A failed gate stores none and
// leaves no temporary file.
TEST_F(RepositoryTest, PacksHeldWhileTheGateIsShut) {
  InitRepo();
  auto gate = std::make_shared<engine1::backend::WriteGate>();
  repo_->HoldPacksWhileShut(gate);
  auto blobs = RandomBlobs(12, 1 << 20, 7);
  for (const auto& b : blobs) ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, b, false));
  EXPECT_TRUE(DataPaths(*be_).empty());
  EXPECT_GE(TempFiles(), 2u) << "the full packs wait as files";
  EXPECT_FALSE(repo_->IndexLookupAny(Hash(blobs[0]), DataBlob)) << "not indexed before it is stored";

  gate->Open();
  // The next full pack takes the held ones along.
  for (const auto& b : RandomBlobs(5, 1 << 20, 8)) ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, b, false));
  repo_->WaitPackSaves();
  EXPECT_GE(DataPaths(*be_).size(), 3u);
  ASSERT_FALSE(repo_->Flush(Bg()));
  EXPECT_EQ(TempFiles(), 0u);
  for (const auto& b : blobs) {
    auto back = repo_->LoadBlob(Bg(), DataBlob, Hash(b));
    ASSERT_TRUE(back) << back.error().Text();
    EXPECT_EQ(*back, b);
  }
  EXPECT_EQ(DataPaths(*be_).size(), repo_->NewPacksThisJob().size());

  // Another job whose gate fails.
  TearDown();
  SetUp();
  InitRepo();
  auto failing = std::make_shared<engine1::backend::WriteGate>();
  repo_->HoldPacksWhileShut(failing);
  for (const auto& b : RandomBlobs(9, 1 << 20, 9)) ASSERT_TRUE(repo_->SaveBlob_UnknownID(Bg(), DataBlob, b, false));
  Error no = lib::errors::New("not locked");
  failing->Fail(no);
  EXPECT_EQ(repo_->Flush(Bg()), no);
  EXPECT_TRUE(DataPaths(*be_).empty());
  repo_.reset();
  EXPECT_EQ(TempFiles(), 0u);
}

}  // namespace
}  // namespace engine1::repository

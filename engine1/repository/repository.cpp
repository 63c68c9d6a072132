#include "engine1/repository/repository.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <thread>

#include "engine1/backend/heldwrites.h"
#include "engine1/chunker/chunker.h"
#include "engine1/packindex/packindex.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/held_bytes.h"
#include "engine1/repository/key.h"
#include "lib/fmt/sprintf.h"
#include "lib/bufferpool/bufferpool.h"
#include "lib/fs/fs.h"
#include "lib/iowrappers/hashing/hashing.h"
#include "lib/protecttrace/protecttrace.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "libquarn/storage/common/common.h"

namespace engine1::repository {

namespace {

// No other copy of a blob whose load failed. The text says only that; the failed
// load stays its cause, so that callers can tell a missing pack from a damaged one.
class NoOtherCopiesError final : public lib::errors::ErrorBase {
 public:
  explicit NoOtherCopiesError(Error first) : first_(std::move(first)) {}
  std::string Text() const override { return "no other copies of this chunk"; }
  Error Unwrap() const override { return first_; }

 private:
  Error first_;
};

using lib::errors::Errorf;
using lib::errors::New;
using lib::errors::Wrap;
using lib::errors::Wrapf;

// Attempts at removing a pack's temporary file, one second apart.
constexpr int kRemoveAttempts = 10;

}  // namespace

const Error& ErrCacheUnavailable() {
  static const Error e = New("Cache unavailable for Storage Vault");
  return e;
}

const Error& ErrAlreadyInitialized() {
  static const Error e = New("The Storage Vault is already initialized");
  return e;
}

void LimitHeapRetention() {
  static std::once_flag once;
  std::call_once(once, [] { ::mallopt(M_MMAP_THRESHOLD, 1 << 20); });
}

// ---- Packer

Packer::Packer(const crypto::Key& key, std::unique_ptr<lib::fs::File> tmpfile, BlobType t)
    : tmpfile_(std::move(tmpfile)), tmpPath_(tmpfile_->Name()), t_(t) {
  hw_ = lib::iowrappers::hashing::NewWriter(*tmpfile_, lib::iowrappers::hashing::NewSha256());
  pk_ = std::make_unique<pack::Packer>(key, *hw_);
}

Packer::~Packer() {
  pk_.reset();
  hw_.reset();
  // A pack that never reached the storage: its file is removed with the handle.
  if (tmpfile_ && tmpfile_->Fd() >= 0) tmpfile_->Close().Ignore();
}

engine1::ID Packer::HashSoFar() const { return IDFromHash(hw_->Sum()); }

// ---- packerManager

Result<PackerPtr> packerManager::takePacker(BlobType t, uint64_t length) {
  lib::sync::MutexLock l(pm_);
  // The packer given back last: while saves seldom overlap, the blobs go into one pack
  // after another in the order they come, rather than in turn into every pack that a
  // moment of overlap opened. A pack then holds the chunks of neighbouring files, which
  // a restore reads in few large requests, and full packs reach the storage one by one
  // from the start of the backup on.
  for (auto it = packers_.rbegin(); it != packers_.rend(); ++it) {
    if ((*it)->Type() == t && (*it)->Size() + length < kMaxPackSize) {
      PackerPtr p = std::move(*it);
      packers_.erase(std::next(it).base());
      return p;
    }
  }
  if (!key_) return lib::Fail(New("Encryption key not set for Storage Vault"));
  auto f = lib::fs::TempFile("", kTempPackPrefix);
  if (!f) return lib::Fail(Wrap(f.error(), "fs.TempFile"));
  return std::make_unique<Packer>(*key_, std::move(*f), t);
}

void packerManager::insertPacker(PackerPtr p) {
  lib::sync::MutexLock l(pm_);
  packers_.push_back(std::move(p));
}

size_t packerManager::countPacker() {
  lib::sync::MutexLock l(pm_);
  return packers_.size();
}

// ---- Repository

Repository::Repository(std::shared_ptr<engine1::Backend> be, std::shared_ptr<index::IndexFactory> factory)
    : be_(std::move(be)), idx_(std::make_unique<index::MasterIndex>(std::move(factory))) {}

Repository::~Repository() {
  // Packs still queued are dropped with their local files, as open ones are.
  {
    lib::sync::MutexLock l(saveMu_);
    saversStop_ = true;
    saveWork_.notify_all();
  }
  for (std::thread& t : savers_) t.join();
}

bool Repository::queuePackSave(const Context& ctx, PackerPtr& p) {
  lib::sync::MutexLock l(saveMu_);
  if (saversStop_ || saveQueue_.size() >= kQueuedPackSaves) return false;
  // The save outlives the call that filled the pack, whose context (a task of the
  // backup's pipeline) may end first; a store that heeds it would then lose the pack.
  // A backup names its own context for them; Flush and the destructor bound how long
  // queued saves run otherwise.
  saveQueue_.emplace_back(queuedSaveCtx_ ? *queuedSaveCtx_ : lib::context::WithoutCancel(ctx), std::move(p));
  const size_t busy = saveQueue_.size() + static_cast<size_t>(savesRunning_);
  if (savers_.size() < static_cast<size_t>(kPackSavers) && busy > savers_.size()) {
    savers_.emplace_back([this] { lib::protecttrace::DeferHandler([this] { packSaver(); }); });
  }
  saveWork_.notify_one();
  return true;
}

void Repository::SaveQueuedPacksUnder(const Context& ctx) {
  lib::sync::MutexLock l(saveMu_);
  queuedSaveCtx_ = ctx;
}

void Repository::packSaver() {
  lib::sync::MutexLock l(saveMu_);
  for (;;) {
    while (!saversStop_ && saveQueue_.empty()) l.Wait(saveWork_);
    if (saversStop_) return;
    auto [ctx, p] = std::move(saveQueue_.front());
    saveQueue_.pop_front();
    savesRunning_++;
    l.Unlock();
    saveFullPack(ctx, *p).Ignore();
    p.reset();
    l.Lock();
    savesRunning_--;
    if (saveQueue_.empty() && savesRunning_ == 0) saveIdle_.notify_all();
  }
}

void Repository::WaitPackSaves() {
  lib::sync::MutexLock l(saveMu_);
  while (!saveQueue_.empty() || savesRunning_ != 0) l.Wait(saveIdle_);
}

Error Repository::saveFullPack(const Context& ctx, Packer& p) {
  Error err = saveHeldPacks(ctx, false);
  if (!err) err = savePacker(ctx, p);
  if (err) {
    lib::sync::MutexLock l(lostMu_);
    if (!lost_) lost_ = err;
  }
  return err;
}

Error Repository::Close() {
  Error idxErr = idx_->Close();
  Error beErr = be_->Close();
  if (beErr) return beErr;
  return idxErr;
}

void Repository::setKey(const crypto::Key& k) { key_ = std::make_shared<const crypto::Key>(k); }

Result<const crypto::Key*> Repository::needKey() const {
  if (!key_) return lib::Fail(New("Encryption key not set for Storage Vault"));
  return key_.get();
}

Result<Bytes> Repository::Encrypt(std::span<const uint8_t> plaintext, bool compress) const {
  auto k = needKey();
  if (!k) return lib::Fail(k.error());
  return crypto::Encrypt(**k, plaintext, compress);
}

Result<Bytes> Repository::EncryptStreaming(lib::io::Reader& plaintext) const {
  auto k = needKey();
  if (!k) return lib::Fail(k.error());
  // Index files are the large ones: at the end of a job the compression of the index
  // would otherwise be a single task that everything waits for.
  return crypto::EncryptStream(**k, plaintext, kStreamCompressWorkers);
}

Result<Bytes> Repository::Decrypt(std::span<const uint8_t> ciphertext) const {
  auto k = needKey();
  if (!k) return lib::Fail(k.error());
  return crypto::Decrypt(**k, ciphertext);
}

Result<Bytes> Repository::DecryptInPlace(Bytes& ciphertext, const crypto::AdmitFunc& admit) const {
  auto k = needKey();
  if (!k) return lib::Fail(k.error());
  if (admit) return crypto::DecryptInPlace(**k, ciphertext, admit);
  return crypto::DecryptInPlace(**k, ciphertext);
}

Result<std::unique_ptr<lib::io::ReadCloser>> Repository::DecryptStreaming(Bytes ciphertext) const {
  auto k = needKey();
  if (!k) return lib::Fail(k.error());
  return crypto::DecryptStreaming(**k, std::move(ciphertext));
}

// ---- opening and creating

Error Repository::SearchKey(const Context& ctx, std::string_view password) {
  auto k = repository::SearchKey(ctx, *be_, password);
  if (!k) return k.error();
  setKey(k->master);
  keyName_ = k->Name();
  // What was read is kept even when it fails its checks: it tells what the vault is.
  engine1::Config cfg;
  Error e = engine1::LoadConfigInto(ctx, *this, cfg);
  cfg_ = cfg;
  return e;
}

Error Repository::Init(const Context& ctx, std::string_view password) {
  auto exists = be_->Test(ctx, Handle{ConfigFile, ""});
  if (!exists) return exists.error();
  if (*exists) return ErrAlreadyInitialized();
  auto cfg = engine1::CreateConfig();
  if (!cfg) return cfg.error();
  auto k = createMasterKey(ctx, *be_, password);
  if (!k) return k.error();
  setKey(k->master);
  keyName_ = k->Name();
  cfg_ = *cfg;
  auto id = SaveJSONUnpacked(ctx, ConfigFile, cfg_);
  if (!id) return id.error();
  return {};
}

// ---- blobs

Result<engine1::ID> Repository::SaveBlob_UnknownID(const Context& ctx, BlobType t, std::span<const uint8_t> plaintext,
                                                   bool compress) {
  engine1::ID id = Hash(plaintext);
  if (Error err = SaveBlob_KnownID(ctx, t, plaintext, compress, id)) return lib::Fail(err);
  return id;
}

Error Repository::SaveBlob_KnownID(const Context& ctx, BlobType t, std::span<const uint8_t> plaintext, bool compress,
                                   const engine1::ID& id) {
  if (auto found = IndexLookupAny(id, t)) {
    DependOnExistingPack(found->PackID);
    return {};
  }
  auto k = needKey();
  if (!k) return k.error();
  const size_t bound = crypto::SealedBound(plaintext.size(), compress);
  if (bound == 0) {
    Bytes sealed;
    Error err = crypto::EncryptInto(**k, plaintext, compress, sealed);
    if (!err) err = SaveBlob_KnownID_AlreadyEncryptedAndExistenceChecked(ctx, t, sealed, id);
    return err;
  }
  // The sealing buffer grows without clearing and is kept, so that neither the heap's
  // fresh pages nor a filling-in are paid per blob: a large one from the shared pool
  // (which bounds what is kept between blobs), a small one this task's own.
  thread_local Buffer small;
  const bool own = bound < lib::bufferpool::kMinKept;
  Buffer sealed = own ? std::move(small) : lib::bufferpool::TakeBuffer(bound);
  if (sealed.size() < bound) sealed.resize(own ? lib::bufferpool::kMinKept : bound);
  auto n = crypto::SealInto(**k, plaintext, compress, sealed);
  Error err = n ? SaveBlob_KnownID_AlreadyEncryptedAndExistenceChecked(
                      ctx, t, std::span<const uint8_t>(sealed.data(), *n), id)
                : n.error();
  if (own) {
    small = std::move(sealed);
  } else {
    lib::bufferpool::Give(std::move(sealed));
  }
  return err;
}

namespace {

struct HashedFrame {
  engine1::ID id;
  Bytes frame;
};

Result<HashedFrame> HashAndCompress(lib::io::Reader& r) {
  lib::iowrappers::hashing::Reader hr(r, lib::iowrappers::hashing::NewSha256());
  auto frame = crypto::CompressOnlyStreaming(hr);
  if (!frame) return lib::Fail(frame.error());
  return HashedFrame{IDFromHash(hr.Sum()), std::move(frame->frame)};
}

}  // namespace

Result<engine1::ID> Repository::SaveBlob_UnknownID_Streaming_ShouldCompress(const Context& ctx, BlobType t,
                                                                            lib::io::Reader& r) {
  auto k = needKey();
  if (!k) return lib::Fail(k.error());
  auto hf = HashAndCompress(r);
  if (!hf) return lib::Fail(hf.error());
  if (auto found = IndexLookupAny(hf->id, t)) {
    DependOnExistingPack(found->PackID);
    return hf->id;
  }
  auto sealed = crypto::EncryptAlreadyCompressed(**k, hf->frame);
  if (!sealed) return lib::Fail(sealed.error());
  if (Error err = SaveBlob_KnownID_AlreadyEncryptedAndExistenceChecked(ctx, t, *sealed, hf->id)) {
    return lib::Fail(err);
  }
  return hf->id;
}

Result<engine1::ID> Repository::MemSaveBlob_UnknownID_Streaming_ShouldCompress(const Context&, BlobType,
                                                                               lib::io::Reader& r) {
  auto hf = HashAndCompress(r);
  if (!hf) return lib::Fail(hf.error());
  return hf->id;
}

Error Repository::SaveBlob_KnownID_AlreadyEncryptedAndExistenceChecked(const Context& ctx, BlobType t,
                                                                       std::span<const uint8_t> ciphertext,
                                                                       const engine1::ID& id) {
  auto p = takePacker(t, ciphertext.size());
  if (!p) return p.error();
  auto added = (*p)->Add(t, id, ciphertext);
  if (!added) {
    // The pack's temporary file is broken and the pack is dropped: the blobs it held,
    // already reported saved to the files they came from, go down with it.
    lib::sync::MutexLock l(lostMu_);
    if (!lost_) lost_ = added.error();
    return added.error();
  }
  if ((*p)->Size() < kMinPackSize && countPacker() < kMaxOpenPackers) {
    insertPacker(std::move(*p));
    return {};
  }
  if (holdPack(*p)) return {};
  // A failed save of an earlier pack ends the job's saving as it would have on the
  // task that filled that pack.
  if (Error err = LostBlobs()) return err;
  if (queuePackSave(ctx, *p)) return {};
  return saveFullPack(ctx, **p);
}

Result<std::set<engine1::ID>> Repository::DoubtPacksNotListed(const Context& ctx) {
  std::set<engine1::ID> indexed;
  if (Error err = idx_->Each(ctx, [&](const Context&, const PackedBlob& pb) -> Error {
        indexed.insert(pb.PackID);
        return {};
      })) {
    return lib::Fail(err);
  }
  if (Error err = List(ctx, DataFile, [&](const engine1::ID& pack) -> Error {
        indexed.erase(pack);
        return {};
      })) {
    return lib::Fail(err);
  }
  idx_->Doubt(indexed);
  return indexed;
}

Result<std::map<engine1::ID, size_t>> Repository::TakeLostPacksOutOfIndex(const Context& ctx,
                                                                          const std::set<engine1::ID>& packs) {
  std::map<engine1::ID, size_t> lost;
  for (const engine1::ID& pack : packs) {
    auto there = be_->Test(ctx, Handle{DataFile, pack.String()});
    if (!there) return lib::Fail(there.error());
    if (!*there) lost[pack] = 0;
  }
  if (lost.empty()) return lost;
  std::vector<PackedBlob> copies;
  if (Error err = idx_->Each(ctx, [&](const Context&, const PackedBlob& pb) -> Error {
        if (auto it = lost.find(pb.PackID); it != lost.end()) {
          copies.push_back(pb);
          it->second++;
        }
        return {};
      })) {
    return lib::Fail(err);
  }
  if (auto taken = TakeOutOfIndex(ctx, copies); !taken) return lib::Fail(taken.error());
  return lost;
}

Error Repository::LostBlobs() {
  lib::sync::MutexLock l(lostMu_);
  return lost_;
}

Error Repository::storeBlobEntries(const engine1::ID& pack, const std::vector<Blob>& blobs) {
  std::vector<PackedBlob> pbs;
  pbs.reserve(blobs.size());
  for (const Blob& b : blobs) pbs.push_back(PackedBlob::Of(pack, b));
  lib::sync::ReaderLock l(finalizeMu_);
  return idx_->StoreMany(pbs);
}

Error Repository::savePacker(const Context& ctx, Packer& p) {
  auto total = p.Finalize();
  if (!total) return total.error();
  lib::fs::File& f = p.TempFile();
  if (auto pos = f.Seek(0, lib::io::Whence::Start); !pos) return Wrap(pos.error(), "Seek");
  engine1::ID id = p.HashSoFar();
  {
    // The pack file is complete and holds nothing else, so a local vault may take it.
    auto buf = lib::quantumbuffer::FromFile_KnownLength(f, static_cast<int64_t>(*total),
                                                        {p.TempPath(), f.Fd()});
    if (Error err = be_->Save(ctx, Handle{DataFile, id.String()}, *buf)) return err;
  }
  recordStored(Handle{DataFile, id.String()}, static_cast<int64_t>(*total));
  if (Error err = f.Close()) return Wrap(err, "close tempfile");
  Error removeErr;
  for (int attempt = 0; attempt < kRemoveAttempts; ++attempt) {
    removeErr = lib::fs::RemoveIfExists(p.TempPath());
    if (!removeErr) break;
    lib::context::Sleep(ctx, std::chrono::seconds(1)).Ignore();
  }
  if (removeErr) return Wrap(removeErr, "Remove");
  {
    lib::sync::MutexLock l(newPacksThisJobMut_);
    newPacksThisJob_.push_back(id);
  }
  // The pack is stored and recorded; a failure here leaves its blobs unindexed, which
  // the caller learns from the error (a later save writes them again).
  return storeBlobEntries(id, p.Blobs());
}

void Repository::HoldPacksWhileShut(std::shared_ptr<engine1::backend::WriteGate> gate) {
  lib::sync::MutexLock l(heldMu_);
  packGate_ = std::move(gate);
}

bool Repository::holdPack(PackerPtr& p) {
  lib::sync::MutexLock l(heldMu_);
  if (!packGate_ || !packGate_->Shut()) return false;
  heldPacks_.push_back(std::move(p));
  return true;
}

Error Repository::saveHeldPacks(const Context& ctx, bool wait) {
  std::shared_ptr<engine1::backend::WriteGate> gate;
  {
    lib::sync::MutexLock l(heldMu_);
    if (!packGate_) return {};
    gate = packGate_;
  }
  if (wait) {
    if (Error err = gate->Wait(ctx)) return err;
  } else if (gate->Shut()) {
    return {};
  }
  std::vector<PackerPtr> held;
  {
    lib::sync::MutexLock l(heldMu_);
    held.swap(heldPacks_);
  }
  if (held.empty()) return {};
  Error err = saveAll(ctx, held);
  if (err) {
    lib::sync::MutexLock l(lostMu_);
    if (!lost_) lost_ = err;
  }
  return err;
}

Error Repository::Flush(const Context& ctx) {
  WaitPackSaves();
  if (Error err = saveHeldPacks(ctx, true)) return err;
  lib::sync::MutexLock l(pm_);
  return saveAll(ctx, packers_);
}

Error Repository::saveAll(const Context& ctx, std::vector<PackerPtr>& list) {
  const size_t n = list.size();
  if (n == 0) return {};
  // The packs are uploaded several at once: one after another, the end of a job
  // waits out every upload's round trip in turn. Once a save fails or the context is
  // cancelled no further upload starts; those already running finish.
  std::vector<Error> errs(n);
  std::vector<uint8_t> tried(n, 0);
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  auto upload = [&] {
    for (;;) {
      if (stop.load()) return;
      const size_t i = next++;
      if (i >= n) return;
      tried[i] = 1;
      errs[i] = savePacker(ctx, *list[i]);
      if (errs[i] || ctx.Err()) stop.store(true);
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (size_t t = 1; t < std::min<size_t>(n, kFlushUploads); ++t) {
      helpers.emplace_back([&] { lib::protecttrace::DeferHandler(upload); });
    }
    upload();
  }
  // Packs already tried leave the list even on an early return: an uploaded one must
  // not be finished and uploaded a second time by a later flush, and a failed one is
  // not kept, as on the blob path.
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!tried[i]) list[kept++] = std::move(list[i]);
  }
  list.resize(kept);
  for (const Error& err : errs) {
    if (err) return err;
  }
  return ctx.Err();
}

std::vector<PackedBlob> Repository::DamagedMet() {
  lib::sync::MutexLock l(damagedMu_);
  return damagedMet_;
}

namespace {

// The plaintext a blob's reader is given, hashed as it passes. A failure of the opening
// itself (not the reader's own) is kept: it is the copy's damage.
class HashedPlaintext final : public lib::io::Reader {
 public:
  explicit HashedPlaintext(lib::io::Reader& src) : src_(src), h_(lib::iowrappers::hashing::NewSha256()) {}
  Result<size_t> Read(std::span<uint8_t> p) override {
    auto n = src_.Read(p);
    if (!n) {
      if (n.error() == lib::io::Eof()) ended_ = true;
      if (n.error() != lib::io::Eof() && !failed_) failed_ = n.error();
      return n;
    }
    h_->Write(p.first(*n));
    read_ += *n;
    return n;
  }
  // Opens and hashes what the reader left, to the end, or until more than limit bytes
  // have come (the plaintext is then longer than its kind of object may be).
  void Rest(size_t limit = crypto::kNoLimit) {
    Bytes buf(64 * 1024);
    while (!failed_) {
      if (read_ > limit) {
        failed_ = crypto::ErrPlaintextTooLong(limit);
        return;
      }
      if (!Read(buf)) return;
    }
  }
  const Error& Failed() const { return failed_; }
  // Whether the plaintext was read to its end.
  bool Ended() const { return ended_; }
  engine1::ID Sum() const { return IDFromHash(h_->Sum({})); }

 private:
  lib::io::Reader& src_;
  std::unique_ptr<lib::iowrappers::hashing::Hash> h_;
  Error failed_;
  bool ended_ = false;
  size_t read_ = 0;
};

enum class Streamed { kOk, kRefused, kUnopened, kMismatch };

// Opens a sealed blob into read as a stream (the tag checked before any plaintext is
// given) and checks the whole plaintext against id once read is done. err is read's own
// error (kRefused) or why the blob could not be opened. A refusal before the end leaves
// the rest unopened; a reader that read to the end before it refused has the whole
// checked all the same, so that a copy that is not the blob asked for is told apart.
// sealed is a byte vector of either kind (a storage read's or a pooled buffer).
template <class V>
Streamed OpenStreamed(const crypto::Key& key, V sealed, const engine1::ID& id, const Repository::StreamFunc& read,
                      Error& err) {
  auto r = crypto::DecryptStreaming(key, std::move(sealed));
  if (!r) {
    err = r.error();
    return Streamed::kUnopened;
  }
  HashedPlaintext in(**r);
  Error e = read(in);
  if (!in.Failed() && e && !in.Ended()) {
    err = e;
    return Streamed::kRefused;
  }
  if (!e) in.Rest();
  if (in.Failed()) {
    err = in.Failed();
    return Streamed::kUnopened;
  }
  if (in.Sum() != id) return Streamed::kMismatch;
  err = e;
  return e ? Streamed::kRefused : Streamed::kOk;
}

}  // namespace

Result<engine1::ID> Repository::PlaintextHash(Bytes sealed, size_t limit) const {
  auto k = needKey();
  if (!k) return lib::Fail(k.error());
  auto r = crypto::DecryptStreaming(**k, std::move(sealed));
  if (!r) return lib::Fail(r.error());
  HashedPlaintext in(**r);
  in.Rest(limit);
  if (in.Failed()) return lib::Fail(in.Failed());
  return in.Sum();
}

Result<Buffer> Repository::loadBlobFrom(const Context& ctx, const PackedBlob& pb, const Opener& open) {
  auto got = checkedBlobFrom(ctx, pb, open);
  if (!got && be_->RoundTrips() && !ctx.Err() && IsDamaged(got.error())) got = recheckedBlobFrom(ctx, pb, open);
  // A folder gives the same answer again; a service may answer well next time.
  if (!got && !be_->RoundTrips() && !ctx.Err() && (IsDamaged(got.error()) || lib::fs::IsNotExist(got.error()))) {
    lib::sync::MutexLock l(damagedMu_);
    if (std::find(damagedMet_.begin(), damagedMet_.end(), pb) == damagedMet_.end()) damagedMet_.push_back(pb);
  }
  return got;
}

// One answer of a service that fails the blob's check may be the transport's doing (a
// body cut short or altered on its way, or a local copy of such a body): the copy is
// dropped and the whole pack read again. Only when that read is as long as the vault
// lists the pack and the blob fails its check again is the blob damaged; an answer of
// another length is the transport's failure, which the caller may try again.
Result<Buffer> Repository::recheckedBlobFrom(const Context& ctx, const PackedBlob& pb, const Opener& open) {
  const Handle h{DataFile, pb.PackID.String()};
  be_->DropCopy(h);
  auto listed = be_->Stat(ctx, h);
  if (!listed) return lib::Fail(listed.error());
  auto whole = be_->LoadFull(ctx, h);
  if (!whole) return lib::Fail(whole.error());
  if (static_cast<int64_t>(whole->size()) != listed->Size) {
    return lib::Fail(Errorf("<data/%s> came back with %d bytes, where the Storage Vault lists %d", pb.PackID.Str(),
                            whole->size(), listed->Size));
  }
  return checkedBlobFrom(ctx, pb, open, &*whole);
}

// No pack that this system writes holds a blob of more than a pack's size unless it holds
// that blob alone, so a longer one is looked at before it is read: an index entry written
// to make its readers take more memory than the machine has claims more than its pack
// holds. The entry is what is wrong, not the pack, so this is no damage of the pack's.
Error Repository::checkPlace(const Context& ctx, const PackedBlob& pb, const std::vector<uint8_t>* whole) {
  if (pb.Length <= kMaxPackSize) return nullptr;
  uint64_t size = 0;
  if (whole) {
    size = whole->size();
  } else {
    auto listed = be_->Stat(ctx, Handle{DataFile, pb.PackID.String()});
    if (!listed) return listed.error();
    size = listed->Size < 0 ? 0 : static_cast<uint64_t>(listed->Size);
  }
  if (pb.Length > size || pb.Offset > size - pb.Length) {
    return lib::errors::Make<MisplacedError>(
        lib::fmt::Sprintf("the index places <chunk/%s> at %d bytes from offset %d in <data/%s>, which holds %d bytes",
                          pb.ID.Str(), pb.Length, pb.Offset, pb.PackID.Str(), size));
  }
  return nullptr;
}

Result<Buffer> Repository::checkedBlobFrom(const Context& ctx, const PackedBlob& pb, const Opener& open,
                                           const std::vector<uint8_t>* whole) {
  if (Error err = checkPlace(ctx, pb, whole)) return lib::Fail(err);
  // An opener that takes the object in two parts gets its head apart: the payload then
  // lies at the buffer's start, and a stored one opens there without being moved. A
  // folder reads both parts with one open of the pack; from a service, where every
  // read is a round trip, the blob comes in one part.
  constexpr size_t kHead = crypto::kSealedHead;
  const bool split = open.split && (whole || !be_->RoundTrips()) && pb.Length >= kHead + crypto::kMACSize;
  const size_t skip = split ? kHead : 0;
  std::array<uint8_t, kHead> head{};
  // The sealed blob is read over whatever the pooled buffer held; a stored payload is
  // opened in it and handed on, any other given back once opened.
  Buffer buf = lib::bufferpool::TakeBuffer(pb.Length - skip);
  struct GiveBack {
    Buffer& b;
    ~GiveBack() { lib::bufferpool::Give(std::move(b)); }
  } giveBack{buf};
  const std::span<uint8_t> first(head.data(), skip);
  const std::span<uint8_t> rest(buf.data(), pb.Length - skip);
  Result<size_t> n = 0;
  if (whole) {
    const uint64_t from = std::min<uint64_t>(pb.Offset, whole->size());
    *n = static_cast<size_t>(std::min<uint64_t>(pb.Length, whole->size() - from));
    auto at = whole->begin() + static_cast<ptrdiff_t>(from);
    const size_t inHead = std::min(*n, skip);
    std::copy_n(at, inHead, first.begin());
    std::copy_n(at + static_cast<ptrdiff_t>(inHead), *n - inHead, rest.begin());
  } else if (split) {
    n = be_->LoadSplit(ctx, Handle{DataFile, pb.PackID.String()}, first, rest, static_cast<int64_t>(pb.Offset));
  } else {
    n = be_->Load(ctx, Handle{DataFile, pb.PackID.String()}, rest, static_cast<int64_t>(pb.Offset));
  }
  if (!n) return lib::Fail(n.error());
  if (*n != pb.Length) {
    return lib::Fail(Damagedf("<chunk/%s> in <data/%s> has bad length: want %d, got %d", pb.ID.Str(),
                              pb.PackID.Str(), pb.Length, *n));
  }
  return open.open(pb, buf, split ? std::span<const uint8_t>(head) : std::span<const uint8_t>());
}

Result<Buffer> Repository::LoadBlob(const Context& ctx, BlobType t, const engine1::ID& id,
                                    const crypto::AdmitFunc& admit) {
  Opener open{[&](const PackedBlob& pb, Buffer& buf, std::span<const uint8_t> head) -> Result<Buffer> {
    auto k = needKey();
    if (!k) return lib::Fail(k.error());
    // A data blob is a chunk, never larger than the chunker cuts: one that opens to more
    // was written to make its readers run out of memory.
    const size_t limit = pb.Type == DataBlob ? chunker::kMaxSize : crypto::kNoLimit;
    auto plain = head.empty()
                     ? crypto::DecryptInPlace(**k, buf, pb.Length, admit, limit)
                     : crypto::DecryptInPlace(**k, head.first<crypto::kSealedHead>(), buf,
                                              pb.Length - crypto::kSealedHead, admit, limit);
    // A refusal of admit (the load's context ended) is no damage of the blob's.
    if (!plain && ctx.Err()) return lib::Fail(ctx.Err());
    if (!plain) {
      return lib::Fail(Damagedf("<chunk/%s> in <data/%s> failed decryption: %s", pb.ID.Str(), pb.PackID.Str(),
                                plain.error().Text()));
    }
    if (Hash(*plain) != pb.ID) {
      lib::bufferpool::Give(std::move(*plain));
      return lib::Fail(Damagedf("<chunk/%s> in <data/%s> hash mismatch", pb.ID.Str(), pb.PackID.Str()));
    }
    return plain;
  }, true};
  return loadBlobWith(ctx, t, id, open, nullptr);
}

Error Repository::LoadBlobStreamed(const Context& ctx, BlobType t, const engine1::ID& id, const StreamFunc& read) {
  Error refused;
  Opener open{[&](const PackedBlob& pb, Buffer& buf, std::span<const uint8_t>) -> Result<Buffer> {
    auto k = needKey();
    if (!k) return lib::Fail(k.error());
    // The sealed bytes, cut to their length (the cut fills nothing in), go to the
    // stream, which opens them in place; the pool gets no buffer back.
    Buffer sealed = std::move(buf);
    sealed.resize(pb.Length);
    Error err;
    switch (OpenStreamed(**k, std::move(sealed), pb.ID, read, err)) {
      case Streamed::kOk:
        return Buffer{};
      case Streamed::kRefused:
        refused = err;
        return lib::Fail(err);
      case Streamed::kUnopened:
        return lib::Fail(Damagedf("<chunk/%s> in <data/%s> failed decryption: %s", pb.ID.Str(), pb.PackID.Str(),
                                  err.Text()));
      case Streamed::kMismatch:
        break;
    }
    return lib::Fail(Damagedf("<chunk/%s> in <data/%s> hash mismatch", pb.ID.Str(), pb.PackID.Str()));
  }};
  auto got = loadBlobWith(ctx, t, id, open, &refused);
  return got ? nullptr : got.error();
}

Result<Buffer> Repository::loadBlobWith(const Context& ctx, BlobType t, const engine1::ID& id, const Opener& open,
                                        const Error* refused) {
  auto pb = idx_->LookupAny(id, t);
  if (!pb) {
    // Only doubted copies: a reader has nothing better, and checks what it reads.
    auto doubted = idx_->LookupAll(id, t);
    if (!doubted) return lib::Fail(pb.error());
    pb = doubted->front();
  }
  auto first = loadBlobFrom(ctx, *pb, open);
  if (first) return first;
  // The reader refused what the copy holds: any copy holds the same.
  if (refused && *refused) return first;
  std::fprintf(stderr, "%s", lib::fmt::Sprintf("Loading <%s> from <data/%s> failed: %s, checking for alternates...\n",
                                               id.Str(), pb->PackID.Str(), first.error().Text())
                                 .c_str());
  std::fflush(stderr);
  auto alternates = [&]() -> Result<Buffer> {
    auto all = idx_->LookupAll(id, t);
    if (!all) return lib::Fail(all.error());
    Error last;
    bool tried = false;
    for (const PackedBlob& alt : *all) {
      if (Error err = ctx.Err()) return lib::Fail(err);
      if (alt.PackID == pb->PackID && alt.Offset == pb->Offset) continue;
      tried = true;
      auto got = loadBlobFrom(ctx, alt, open);
      if (got) return got;
      if (refused && *refused) return got;
      last = got.error();
    }
    if (!tried) return lib::Fail(lib::errors::Make<NoOtherCopiesError>(first.error()));
    return lib::Fail(last);
  }();
  if (!alternates) {
    if (refused && *refused) return alternates;
    return lib::Fail(Wrap(alternates.error(), "Looking for alternates"));
  }
  return alternates;
}

Result<std::vector<Buffer>> Repository::loadMultiSealed(const Context& ctx, const std::vector<BlobHandle>& handles,
                                                       std::vector<uint64_t>& lengths) {
  std::vector<LoadMultiParams> reads;
  reads.reserve(handles.size());
  lengths.reserve(handles.size());
  for (const BlobHandle& h : handles) {
    auto pb = idx_->LookupAny(h.ID, h.Type);
    if (!pb) return lib::Fail(pb.error());
    if (Error err = checkPlace(ctx, *pb, nullptr)) return lib::Fail(err);
    reads.push_back(LoadMultiParams{Handle{DataFile, pb->PackID.String()}, static_cast<int64_t>(pb->Length),
                                    pb->Offset});
    lengths.push_back(pb->Length);
  }
  // Read into pooled buffers, none filled in first, where the storage can.
  auto got = be_->LoadMultiBuffers(ctx, reads);
  if (!got) return lib::Fail(got.error());
  if (got->size() != reads.size()) {
    for (Buffer& b : *got) lib::bufferpool::Give(std::move(b));
    return lib::Fail(Errorf("Requested %d files, got %d", reads.size(), got->size()));
  }
  return got;
}

Result<std::vector<Buffer>> Repository::LoadMultiBlobs(const Context& ctx, const std::vector<BlobHandle>& handles) {
  auto k = needKey();
  if (!k) return lib::Fail(k.error());
  std::vector<uint64_t> lengths;
  auto got = loadMultiSealed(ctx, handles, lengths);
  if (!got) return lib::Fail(got.error());
  struct GiveBack {
    std::vector<Buffer>& all;
    ~GiveBack() {
      for (Buffer& b : all) lib::bufferpool::Give(std::move(b));
    }
  } giveBack{*got};
  std::vector<Buffer> out;
  out.reserve(handles.size());
  // The plaintexts opened before a failure go back to the pool.
  auto fail = [&](Error e) -> Result<std::vector<Buffer>> {
    for (Buffer& b : out) lib::bufferpool::Give(std::move(b));
    return lib::Fail(e);
  };
  for (size_t i = 0; i < handles.size(); ++i) {
    const Buffer& stored = (*got)[i];
    if (stored.size() != lengths[i]) {
      return fail(Damagedf("Wrong length loading %v (want %d, got %d)", handles[i].ID.Str(), lengths[i],
                           stored.size()));
    }
    // Opened into a pooled buffer of its own, so that a stored payload is not moved to
    // the start of the buffer it was read into.
    auto plain = crypto::DecryptToBuffer(**k, stored);
    if (!plain) return fail(Damagedf("Decryption failed for %v: %s", handles[i].ID.String(), plain.error().Text()));
    if (Hash(*plain) != handles[i].ID) {
      lib::bufferpool::Give(std::move(*plain));
      return fail(Damagedf("Invalid hash for %v", handles[i].ID.String()));
    }
    out.push_back(std::move(*plain));
  }
  return out;
}

Result<std::vector<Error>> Repository::LoadMultiBlobsStreamed(const Context& ctx,
                                                              const std::vector<BlobHandle>& handles,
                                                              const std::vector<StreamFunc>& reads) {
  if (reads.size() != handles.size()) return lib::Fail(Errorf("%d blobs with %d readers", handles.size(), reads.size()));
  std::vector<uint64_t> lengths;
  auto got = loadMultiSealed(ctx, handles, lengths);
  if (!got) return lib::Fail(got.error());
  auto k = needKey();
  if (!k) return lib::Fail(k.error());
  std::vector<Error> out;
  out.reserve(handles.size());
  for (size_t i = 0; i < handles.size(); ++i) {
    Buffer stored = std::move((*got)[i]);
    if (stored.size() != lengths[i]) {
      out.push_back(
          Damagedf("Wrong length loading %v (want %d, got %d)", handles[i].ID.Str(), lengths[i], stored.size()));
      continue;
    }
    Error err;
    switch (OpenStreamed(**k, std::move(stored), handles[i].ID, reads[i], err)) {
      case Streamed::kOk:
        out.push_back(nullptr);
        break;
      case Streamed::kRefused:
        out.push_back(err);
        break;
      case Streamed::kUnopened:
        out.push_back(Damagedf("Decryption failed for %v: %s", handles[i].ID.String(), err.Text()));
        break;
      case Streamed::kMismatch:
        out.push_back(Damagedf("Invalid hash for %v", handles[i].ID.String()));
        break;
    }
  }
  return out;
}

// ---- the packs of this job

void Repository::DependOnExistingPack(const engine1::ID& pack) {
  lib::sync::MutexLock l(existingPacksThisJobMut_);
  existingPacksThisJob_.insert(pack);
}

void Repository::DependOnExistingPacks(const std::set<engine1::ID>& packs) {
  lib::sync::MutexLock l(existingPacksThisJobMut_);
  existingPacksThisJob_.insert(packs.begin(), packs.end());
}

std::vector<engine1::ID> Repository::NewPacksThisJob() {
  lib::sync::MutexLock l(newPacksThisJobMut_);
  return newPacksThisJob_;
}

std::set<engine1::ID> Repository::ExistingPacksThisJob() {
  lib::sync::MutexLock l(existingPacksThisJobMut_);
  return existingPacksThisJob_;
}

Error Repository::GenerateAndSavePackIndex(const Context& ctx, const engine1::ID& snapshot) {
  packindex::PackIndex pi;
  WithPacksThisJob([&](const std::vector<engine1::ID>& written, const std::set<engine1::ID>& depended) {
    pi = packindex::CreateFromJob(snapshot, written, depended);
  });
  RepositoryAccess access(*this);
  auto saved = pi.Save(ctx, access);
  if (!saved) return saved.error();
  return {};
}

void Repository::WithPacksThisJob(
    const std::function<void(const std::vector<engine1::ID>&, const std::set<engine1::ID>&)>& fn) {
  lib::sync::MutexLock a(existingPacksThisJobMut_);
  lib::sync::MutexLock b(newPacksThisJobMut_);
  fn(newPacksThisJob_, existingPacksThisJob_);
}

// ---- listing

Error Repository::List(const Context& ctx, const FileType& t, const std::function<Error(const engine1::ID&)>& fn) {
  return be_->List(ctx, Handle{t, ""}, [&](const std::string& name) -> Error {
    auto id = ParseID(name);
    if (!id) return {};
    return fn(*id);
  });
}

Error Repository::StatList(const Context& ctx, const FileType& t,
                           const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) {
  return be_->StatList(ctx, Handle{t, ""}, fn);
}

Result<PackListing> Repository::ListPack(const Context& ctx, const engine1::ID& pack) {
  Handle h{DataFile, pack.String()};
  auto st = be_->Stat(ctx, h);
  if (!st) return lib::Fail(st.error());
  auto k = needKey();
  if (!k) return lib::Fail(k.error());
  backendReaderAt rd(ctx, *be_, h);
  auto blobs = pack::List(**k, rd, st->Size);
  if (!blobs) return lib::Fail(blobs.error());
  return PackListing{std::move(*blobs), st->Size};
}

Result<PackListing> Repository::ListCheckedPack(const Context& ctx, const engine1::ID& pack) {
  auto k = needKey();
  if (!k) return lib::Fail(k.error());
  auto data = be_->LoadFull(ctx, Handle{DataFile, pack.String()});
  if (!data) return lib::Fail(data.error());
  if (Hash(*data) != pack) {
    return lib::Fail(Damagedf("<pack/%s> is damaged: its name is not the SHA-256 of its contents", pack.Str()));
  }
  HeldBytesAt rd(*data);
  auto blobs = pack::List(**k, rd, static_cast<int64_t>(data->size()));
  if (!blobs) return lib::Fail(blobs.error());
  return PackListing{std::move(*blobs), static_cast<int64_t>(data->size())};
}

// ---- whole files

Result<engine1::ID> Repository::saveSealed(const Context& ctx, const FileType& t, Bytes sealed) {
  engine1::ID id = Hash(sealed);
  const auto size = static_cast<int64_t>(sealed.size());
  auto buf = lib::quantumbuffer::FromBytes(std::move(sealed));
  if (Error err = be_->Save(ctx, Handle{t, id.String()}, *buf)) return lib::Fail(err);
  if (t == IndexFile || t == SnapshotFile) recordStored(Handle{t, id.String()}, size);
  return id;
}

void Repository::recordStored(const Handle& h, int64_t size) {
  lib::sync::MutexLock l(storedThisJobMu_);
  storedThisJob_.emplace_back(h, size);
}

Error Repository::CheckStoredThisJob(const Context& ctx) {
  // Each file is asked for once: a second check sees only what was stored since.
  std::vector<std::pair<Handle, int64_t>> stored;
  {
    lib::sync::MutexLock l(storedThisJobMu_);
    stored.swap(storedThisJob_);
  }
  std::vector<std::string> wrong;
  std::set<engine1::ID> lostPacks;
  for (const auto& [h, size] : stored) {
    if (Error e = ctx.Err()) return e;
    auto st = be_->Stat(ctx, h);
    if (st && st->Size == size) continue;
    const std::string name = lib::fmt::Sprintf("<%s/%s>", h.Type.String(), h.Name.substr(0, 8));
    if (!st) {
      // Only an answer that the file is absent says it was lost; any other failure
      // leaves the question open and is the error.
      auto there = be_->Test(ctx, h);
      if (!there || *there) return Wrap(st.error(), "Checking " + name);
      wrong.push_back(name + " is missing");
    } else {
      wrong.push_back(lib::fmt::Sprintf("%s has %d bytes, not %d", name, st->Size, size));
    }
    if (h.Type == DataFile) lostPacks.insert(*ParseID(h.Name));
  }
  if (wrong.empty()) return {};
  // The index files already saved place blobs in those packs: a later backup would
  // take that data as stored and name it in its snapshot.
  if (!lostPacks.empty()) {
    std::vector<PackedBlob> entries;
    if (Error e = idx_->Each(ctx, [&](const Context&, const PackedBlob& pb) -> Error {
          if (lostPacks.contains(pb.PackID)) entries.push_back(pb);
          return {};
        })) {
      return e;
    }
    if (auto taken = TakeOutOfIndex(ctx, entries); !taken) return taken.error();
  }
  std::string list;
  for (const std::string& w : wrong) list += (list.empty() ? "" : ", ") + w;
  return lib::errors::Errorf("The storage reported files stored that it does not hold: %s", list);
}

Result<engine1::ID> Repository::SaveUnpacked(const Context& ctx, const FileType& t,
                                             std::span<const uint8_t> plaintext) {
  auto sealed = Encrypt(plaintext, true);
  if (!sealed) return lib::Fail(sealed.error());
  return saveSealed(ctx, t, std::move(*sealed));
}

Result<engine1::ID> Repository::SaveUnpacked_Streaming(const Context& ctx, const FileType& t,
                                                       lib::io::Reader& plaintext) {
  auto sealed = EncryptStreaming(plaintext);
  if (!sealed) return lib::Fail(sealed.error());
  return saveSealed(ctx, t, std::move(*sealed));
}

Error Repository::checkStored(const FileType& t, const engine1::ID& id, std::span<const uint8_t> stored,
                              bool emptyCheck) {
  if (t == ConfigFile) return {};
  if (Hash(stored) == id) return {};
  if (emptyCheck && stored.empty()) return Damagedf("Invalid data returned for %s (empty response)", id.Str());
  return Damagedf("Invalid data returned for %s (hash mismatch)", id.Str());
}

Result<Bytes> Repository::LoadAndDecrypt(const Context& ctx, const FileType& t, const engine1::ID& id) {
  auto data = be_->LoadFull(ctx, Handle{t, id.String()});
  if (!data) return lib::Fail(data.error());
  if (Error err = checkStored(t, id, *data, true)) return lib::Fail(err);
  return Decrypt(*data);
}

namespace {

Result<Bytes> LoadKnownLength(const Context& ctx, engine1::Backend& be, const FileType& t, const engine1::ID& id,
                              int64_t length) {
  if (length < 0) return lib::Fail(Errorf("Invalid data returned for %s (got %d bytes, expected %d)", id.Str(), 0, length));
  Bytes buf(static_cast<size_t>(length));
  auto n = be.Load(ctx, Handle{t, id.String()}, buf, 0);
  if (!n) return lib::Fail(n.error());
  if (static_cast<int64_t>(*n) != length) {
    return lib::Fail(Damagedf("Invalid data returned for %s (got %d bytes, expected %d)", id.Str(), *n, length));
  }
  return buf;
}

}  // namespace

Result<Bytes> Repository::LoadAndDecrypt_KnownLength(const Context& ctx, const FileType& t, const engine1::ID& id,
                                                     int64_t length) {
  auto data = LoadKnownLength(ctx, *be_, t, id, length);
  if (!data) return lib::Fail(data.error());
  if (Error err = checkStored(t, id, *data, false)) return lib::Fail(err);
  return Decrypt(*data);
}

Result<std::unique_ptr<lib::io::ReadCloser>> Repository::LoadAndDecrypt_Streaming(const Context& ctx,
                                                                                 const FileType& t,
                                                                                 const engine1::ID& id,
                                                                                 int64_t length) {
  auto data = LoadKnownLength(ctx, *be_, t, id, length);
  if (!data) return lib::Fail(data.error());
  if (Error err = checkStored(t, id, *data, false)) return lib::Fail(err);
  return DecryptStreaming(std::move(*data));
}

Error Repository::LoadJSONUnpacked(const Context& ctx, const FileType& t, const engine1::ID& id,
                                   const std::function<Error(std::string_view json)>& decode) {
  auto plain = LoadAndDecrypt(ctx, t, id);
  if (!plain) return plain.error();
  return decode(lib::io::AsText(*plain));
}

}  // namespace engine1::repository

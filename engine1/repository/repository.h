// The repository object: the one place through which the engine reads and writes a
// Storage Vault's repository. It deduplicates blobs against the master index, gathers
// new blobs into packs (local temporary files uploaded when big enough or on Flush),
// seals everything under the master key, checks what it reads against its content
// hash, falls back to other copies of a damaged blob, and records which packs the job
// wrote and which existing packs it depended on.
//
// Every blob, lookup, listing and whole-file operation may be called from many tasks at
// once. SearchKey and Init are called once, before concurrent use begins.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <thread>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine1/backend.h"
#include "engine1/blob.h"
#include "engine1/config.h"
#include "engine1/crypto/crypto.h"
#include "engine1/handle.h"
#include "engine1/id.h"
#include "engine1/index/master_index.h"
#include "engine1/pack/pack.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/json/record.h"
#include "lib/sync/thread_safety.h"

namespace lib::fs {
class File;
}
namespace lib::iowrappers::hashing {
class Writer;
}

namespace engine1::backend {
class WriteGate;
}

namespace engine1::repository {

using Bytes = std::vector<uint8_t>;
using Buffer = lib::bufferpool::Buffer;
using lib::Error;
using lib::Result;
using lib::context::Context;

// "Cache unavailable for Storage Vault"; compared by identity.
const Error& ErrCacheUnavailable();
// "The Storage Vault is already initialized"; compared by identity.
const Error& ErrAlreadyInitialized();

// Prefix of the local temporary files that hold packs in the making.
inline constexpr const char* kTempPackPrefix = "engine1-temp-pack-";
// A blob joins an open pack only while the pack stays below this size.
inline constexpr uint64_t kMaxPackSize = 16 * 1024 * 1024;
// A pack of this size or more is uploaded at once.
inline constexpr uint64_t kMinPackSize = 4 * 1024 * 1024;
// Open packs that may wait for more blobs.
inline constexpr size_t kMaxOpenPackers = 200;
// Open packs that Flush uploads at once.
inline constexpr size_t kFlushUploads = 8;
// Full packs are saved by tasks of the repository's own, so that the task whose blob
// filled a pack does not wait for the storage (a local vault's sync, a remote upload);
// at most this many at once, with at most kQueuedPackSaves waiting. A pack that finds
// the queue full is saved by its own task, which bounds the packs (local files) kept.
inline constexpr int kPackSavers = 3;
inline constexpr size_t kQueuedPackSaves = 6;
// Compressing tasks of a streamed repository file.
inline constexpr int kStreamCompressWorkers = 4;
// Tasks that load index files at once.
inline constexpr int kIndexLoaders = 20;
// The stored bytes of index files that their loaders hold at once.
inline constexpr uint64_t kIndexLoadBytes = 16u << 20;

// Makes heap blocks of 1 MiB and more come straight from the system and go back to it
// when freed, for the whole process (once; later calls do nothing). Blobs and chunk
// buffers of that size are made on one task and freed on another: with glibc's
// adaptive threshold, raised to the largest block freed so far, they soon come from
// per-task heaps that keep, free but held, what they once held. Smaller ones are still
// reused, sparing the page faults of fresh mappings.
void LimitHeapRetention();

// One open pack: the pack writer over a hashing writer over a local temporary file
// (removed when closed). Held by one task at a time.
class Packer {
 public:
  Packer(const crypto::Key& key, std::unique_ptr<lib::fs::File> tmpfile, BlobType t);
  ~Packer();
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;

  Result<size_t> Add(BlobType t, const engine1::ID& id, std::span<const uint8_t> data) {
    return pk_->Add(t, id, data);
  }
  std::vector<Blob> Blobs() const { return pk_->Blobs(); }
  size_t Count() const { return pk_->Count(); }
  Result<uint64_t> Finalize() { return pk_->Finalize(); }
  uint64_t Size() const { return pk_->Size(); }
  std::string String() const { return pk_->String(); }
  lib::io::Writer& Writer() const { return pk_->Writer(); }

  BlobType Type() const { return t_; }
  // The SHA-256 of everything written so far (the pack's ID once finalised).
  engine1::ID HashSoFar() const;
  lib::fs::File& TempFile() { return *tmpfile_; }
  // The temporary file's path.
  const std::string& TempPath() const { return tmpPath_; }

 private:
  friend class Repository;
  std::unique_ptr<lib::fs::File> tmpfile_;
  std::string tmpPath_;
  std::unique_ptr<lib::iowrappers::hashing::Writer> hw_;
  std::unique_ptr<pack::Packer> pk_;
  BlobType t_;
};

using PackerPtr = std::unique_ptr<Packer>;

// The open packs of one repository object.
class packerManager {
 public:
  packerManager() = default;

  // An open pack of type t with room for length more bytes, or a new one.
  Result<PackerPtr> takePacker(BlobType t, uint64_t length);
  void insertPacker(PackerPtr p);
  size_t countPacker();

 protected:
  // Null until the repository is opened or created.
  std::shared_ptr<const crypto::Key> key_;
  lib::sync::Mutex pm_;
  std::vector<PackerPtr> packers_ GUARDED_BY(pm_);
};

// Where a listed file is handed to a parallel worker.
using ParallelStatIDWorkFunc = std::function<Error(const Context& ctx, const engine1::ID& id, int64_t size)>;

// Lists the files of type t with their sizes and calls fn for each file whose name is an
// ID, from `workers` tasks at once. The result is the earliest worker error, else the
// context's error, else the listing's result. Every listed file is handed to some worker
// unless the context is cancelled.
Error StatFilesInParallel(const Context& ctx, StatLister& lister, const FileType& t, int workers,
                          const ParallelStatIDWorkFunc& fn);

// The blob list of a pack and the pack file's size.
struct PackListing {
  std::vector<Blob> blobs;
  int64_t size = 0;
};

class Repository final : public packerManager, public engine1::JSONUnpackedLoader {
 public:
  Repository(std::shared_ptr<engine1::Backend> be, std::shared_ptr<index::IndexFactory> factory);
  ~Repository() override;
  Repository(const Repository&) = delete;
  Repository& operator=(const Repository&) = delete;

  // Closes the master index, then the backend; the backend's error wins. Open packs are
  // not flushed.
  Error Close();

  // ---- opening and creating
  // Opens an existing repository with the password, then loads its config.
  Error SearchKey(const Context& ctx, std::string_view password);
  // Creates a new repository: config, first key file and master key.
  Error Init(const Context& ctx, std::string_view password);

  // ---- accessors
  engine1::Backend& Backend() { return *be_; }
  const std::shared_ptr<engine1::Backend>& BackendPtr() const { return be_; }
  // Puts be (usually a layer over the current backend) in its place. Only while no
  // other task uses the repository: references taken before keep the old one.
  void ReplaceBackend(std::shared_ptr<engine1::Backend> be) { be_ = std::move(be); }
  // While gate is shut, full packs are kept (as their local files) instead of being
  // uploaded, so that the job goes on; they are uploaded once it opens, by the next
  // pack to fill up or by Flush at the latest. Their blobs enter the index only then.
  void HoldPacksWhileShut(std::shared_ptr<engine1::backend::WriteGate> gate);
  // Full packs queued for saving are stored under ctx (the job's) rather than the
  // context of the call that filled them, which may end with its worker group before
  // the pack is stored; cancelling ctx still stops them.
  void SaveQueuedPacksUnder(const Context& ctx);
  engine1::Config Config() const { return cfg_; }
  // Null until SearchKey or Init succeeds.
  const crypto::Key* Key() const { return key_.get(); }
  const std::string& KeyName() const { return keyName_; }
  index::MasterIndex& MasterIndex() { return *idx_; }
  int64_t GetUploadStats() { return be_->GetUploadedByteCount(); }
  int64_t GetDownloadStats() { return be_->GetDownloadedByteCount(); }

  // ---- sealing under the master key ("Encryption key not set for Storage Vault"
  // while there is none)
  Result<Bytes> Encrypt(std::span<const uint8_t> plaintext, bool compress) const;
  Result<Bytes> EncryptStreaming(lib::io::Reader& plaintext) const;
  Result<Bytes> Decrypt(std::span<const uint8_t> ciphertext) const;
  // crypto::DecryptInPlace under the vault's key.
  Result<Bytes> DecryptInPlace(Bytes& ciphertext, const crypto::AdmitFunc& admit = nullptr) const;
  // Opens the envelope in the ciphertext's own buffer.
  Result<std::unique_ptr<lib::io::ReadCloser>> DecryptStreaming(Bytes ciphertext) const;

  // ---- blobs
  // Saves the blob under the SHA-256 of its plaintext unless an index knows it.
  Result<engine1::ID> SaveBlob_UnknownID(const Context& ctx, BlobType t, std::span<const uint8_t> plaintext,
                                         bool compress);
  // Saves the blob under the given ID (trusted) unless an index knows it.
  Error SaveBlob_KnownID(const Context& ctx, BlobType t, std::span<const uint8_t> plaintext, bool compress,
                         const engine1::ID& id);
  // Hashes and compresses the reader while reading it, then saves the blob unless known.
  Result<engine1::ID> SaveBlob_UnknownID_Streaming_ShouldCompress(const Context& ctx, BlobType t,
                                                                  lib::io::Reader& r);
  // The ID that SaveBlob_UnknownID_Streaming_ShouldCompress would give; stores nothing.
  Result<engine1::ID> MemSaveBlob_UnknownID_Streaming_ShouldCompress(const Context& ctx, BlobType t,
                                                                     lib::io::Reader& r);
  // Adds a sealed blob that no index holds (the caller checked) to an open pack.
  Error SaveBlob_KnownID_AlreadyEncryptedAndExistenceChecked(const Context& ctx, BlobType t,
                                                             std::span<const uint8_t> ciphertext,
                                                             const engine1::ID& id);
  // Uploads every open pack.
  Error Flush(const Context& ctx);

  // The plaintext of a blob, from another copy when the first is damaged. admit, when
  // given, learns each copy's plaintext length before its buffer is taken (see
  // crypto::AdmitFunc). The plaintext is a pooled buffer, for the caller to give back
  // once used.
  Result<Buffer> LoadBlob(const Context& ctx, BlobType t, const engine1::ID& id,
                          const crypto::AdmitFunc& admit = nullptr);
  // Many blobs in one storage round trip; one bad blob fails the whole batch.
  Result<std::vector<Buffer>> LoadMultiBlobs(const Context& ctx, const std::vector<BlobHandle>& handles);
  // The plaintext handed to read as it is opened (see RepoAccess::LoadBlobStreamed),
  // from another copy when the first is damaged.
  using StreamFunc = std::function<Error(lib::io::Reader&)>;
  Error LoadBlobStreamed(const Context& ctx, BlobType t, const engine1::ID& id, const StreamFunc& read);
  // Many blobs in one storage round trip, each handed to its read as it is opened; a bad
  // blob fails only its own handle.
  Result<std::vector<Error>> LoadMultiBlobsStreamed(const Context& ctx, const std::vector<BlobHandle>& handles,
                                                    const std::vector<StreamFunc>& reads);

  // The SHA-256 of a sealed blob's plaintext, opened as a stream and never held: a
  // check of a blob of any size in little memory. The error is why it cannot be opened,
  // or that it opens to more than limit bytes.
  Result<engine1::ID> PlaintextHash(Bytes sealed, size_t limit = crypto::kNoLimit) const;

  // The copies whose load failed for good (damaged or missing on a folder), each once,
  // in the order met.
  std::vector<PackedBlob> DamagedMet();

  // A copy that a new snapshot may name in place of storing the blob again: one in a
  // pack the master index does not doubt (see MasterIndex::Doubt); a blob without one is
  // not found. A reader with nothing better is given the doubted copies by
  // IndexLookupAll, and LoadBlob reads them.
  Result<PackedBlob> IndexLookupAny(const engine1::ID& id, BlobType t) { return idx_->LookupAny(id, t); }
  // Doubts every pack the index places a blob in that the storage's listing of packs
  // lacks: a snapshot of this process names no copy in such a pack, and stores the
  // blob again instead. The index files are left as they are (a listing that lags is no
  // word that a pack is gone). The packs doubted.
  Result<std::set<engine1::ID>> DoubtPacksNotListed(const Context& ctx);
  // Of those packs, the ones the storage also says by name that it does not hold are
  // lost: their copies are taken out of the index (a superseding index file, as a
  // restore does with the copies it finds gone). The packs lost, with their copies.
  Result<std::map<engine1::ID, size_t>> TakeLostPacksOutOfIndex(const Context& ctx,
                                                                const std::set<engine1::ID>& packs);
  Result<std::vector<PackedBlob>> IndexLookupAll(const engine1::ID& id, BlobType t) {
    return idx_->LookupAll(id, t);
  }

  // ---- the packs of this job
  // The first failure to store a full pack during the job. The blobs of that pack were
  // reported saved when they were added to it, so a snapshot of this job could name
  // blobs that the vault does not hold: such a job must not store its snapshot.
  Error LostBlobs();
  // Waits until the full packs handed to the pack savers are saved (or lost).
  void WaitPackSaves();

  void DependOnExistingPack(const engine1::ID& pack);
  void DependOnExistingPacks(const std::set<engine1::ID>& packs);
  // Every pack this process wrote, in the order their uploads completed.
  std::vector<engine1::ID> NewPacksThisJob();
  std::set<engine1::ID> ExistingPacksThisJob();
  // Runs fn with both records held (the record of packs depended on taken first).
  void WithPacksThisJob(
      const std::function<void(const std::vector<engine1::ID>& written, const std::set<engine1::ID>& depended)>& fn);
  // Stores the pack index of snapshot from the packs this job wrote and depended on:
  // every blob the job's snapshot names was either written into one of them or found
  // in one, so no tree needs to be read again.
  Error GenerateAndSavePackIndex(const Context& ctx, const engine1::ID& snapshot);
  // Asks the storage for every pack, index file and snapshot file this process stored
  // since the last such check, with the size it was stored with: a store can answer
  // success for an upload that it then dropped. The error names every file missing or
  // of another size.
  Error CheckStoredThisJob(const Context& ctx);

  // ---- listing
  // IDs of the files of type t; names that are not IDs are skipped.
  Error List(const Context& ctx, const FileType& t, const std::function<Error(const engine1::ID&)>& fn);
  Error StatList(const Context& ctx, const FileType& t,
                 const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn);
  // The blobs of a pack, read from its header.
  Result<PackListing> ListPack(const Context& ctx, const engine1::ID& pack);
  // The blobs of a pack read whole, once its name was found to be the SHA-256 of its
  // bytes: a header alone vouches for nothing behind it. A pack that fails is damaged
  // (IsDamaged), or its read failed.
  Result<PackListing> ListCheckedPack(const Context& ctx, const engine1::ID& pack);

  // ---- whole files: config, snapshots, index files, locks, pack indexes
  // Each is named by the SHA-256 of its stored bytes; the null ID with an error.
  Result<engine1::ID> SaveUnpacked(const Context& ctx, const FileType& t, std::span<const uint8_t> plaintext);
  Result<engine1::ID> SaveUnpacked_Streaming(const Context& ctx, const FileType& t, lib::io::Reader& plaintext);
  template <typename T>
  Result<engine1::ID> SaveJSONUnpacked(const Context& ctx, const FileType& t, const T& value) {
    auto text = lib::json::Marshal(value);
    if (!text) return lib::Fail(lib::errors::Wrap(text.error(), "json.Marshal"));
    return SaveUnpacked(ctx, t, lib::io::AsBytes(*text));
  }
  // Checks the stored bytes against the ID (the config excepted) before decryption.
  Result<Bytes> LoadAndDecrypt(const Context& ctx, const FileType& t, const engine1::ID& id);
  Result<Bytes> LoadAndDecrypt_KnownLength(const Context& ctx, const FileType& t, const engine1::ID& id,
                                           int64_t length);
  Result<std::unique_ptr<lib::io::ReadCloser>> LoadAndDecrypt_Streaming(const Context& ctx, const FileType& t,
                                                                       const engine1::ID& id, int64_t length);
  // LoadAndDecrypt, then decode gets the plaintext.
  Error LoadJSONUnpacked(const Context& ctx, const FileType& t, const engine1::ID& id,
                         const std::function<Error(std::string_view json)>& decode) override;

  // ---- index files
  // Saves every store that is not final yet.
  Error SaveIndex(const Context& ctx);
  // Saves the stores that are not final and full by their own rule.
  Error SaveFullIndex(const Context& ctx);
  // Loads every index file into the master index. With onDamaged, a file that fails its
  // check (short, not authentic, not hashing to its name) is handed to it
  // and left out; without, it fails the load. A file that another loaded file
  // supersedes is left out either way (its entries are in that file, less those taken
  // out of it), and stands in the master index as an empty store of its ID, so that
  // what supersedes the loaded files supersedes it too.
  Error LoadIndex(const Context& ctx, const std::function<void(const engine1::ID&, const Error&)>& onDamaged = {});
  // The stored bytes of index files that LoadIndex holds at once (a larger file alone).
  void SetIndexLoadBytes(uint64_t n) { indexLoadBytes_ = n; }
  // SupersedeIndexLeavingOut of these copies, then the pack indexes that name their
  // packs are removed (the next cleanup makes them again from the trees): a blob stored
  // again lives in another pack, which the old lists would not keep. The superseded
  // index files.
  Result<std::vector<engine1::ID>> TakeOutOfIndex(const Context& ctx, const std::vector<PackedBlob>& copies);
  // Reads every pack that no loaded index file lists whole and, where its name is the
  // SHA-256 of its bytes, enters the blobs of its header into the master index as new
  // entries (saved with the next SaveIndex): what a damaged index file listed is found
  // again. Such a pack may be one a heal took out of the index, or one a dead job's
  // store kept other than it was sent, and what is deduplicated against it is never
  // stored again. A pack that fails (or whose header cannot be read) is handed to
  // onUnreadable and passed over. The number of packs entered.
  Result<size_t> IndexUnlistedPacks(const Context& ctx,
                                    const std::function<void(const engine1::ID&, const Error&)>& onUnreadable);
  // Writes one index file with every entry of the master index but those that drop
  // picks, superseding every loaded index file: the blobs left out are found no more
  // (another copy, if any, still is), and the next backup that meets their content
  // stores it again. No pack changes. The superseded files stay (those who hold the
  // exclusive lock may remove them). The new file's ID and the superseded files.
  Result<std::pair<engine1::ID, std::vector<engine1::ID>>> SupersedeIndexLeavingOut(
      const Context& ctx, const std::function<bool(const PackedBlob&)>& drop);

  // Saves one store as a new index file (the store becomes final); the file's ID.
  Result<engine1::ID> saveOneIndex(const Context& ctx, index::indexcommon::Index& idx);
  Error saveIndex(const Context& ctx, const std::vector<index::IndexPtr>& stores) REQUIRES(saveIndexMu_);
  Result<index::IndexPtr> loadSingleIndex(const Context& ctx, const engine1::ID& id, int64_t size);

  // Finishes, uploads and records one pack.
  Error savePacker(const Context& ctx, Packer& p);
  // Saves the packs of the list several at once; those tried leave it.
  Error saveAll(const Context& ctx, std::vector<PackerPtr>& list);
  // Keeps p when packs are held (true), else leaves it to the caller.
  bool holdPack(PackerPtr& p);
  // Uploads the held packs once the gate is open; with wait, waits for it to decide.
  Error saveHeldPacks(const Context& ctx, bool wait);
  // Saves a full pack (and any held packs the open gate lets go) and records a failure
  // as lost blobs.
  Error saveFullPack(const Context& ctx, Packer& p);
  // Hands p to the pack savers; false (p kept) when their queue is full.
  bool queuePackSave(const Context& ctx, PackerPtr& p);
  void packSaver();

 private:
  // Opens a copy's sealed bytes and checks them: the plaintext, a pooled buffer (empty
  // where it was handed to a reader as it was opened), or the failure. The bytes are
  // the first pb.Length of the pooled buf, or, with head given (of crypto::kSealedHead
  // bytes), the object's first bytes there and the rest, pb.Length less those, at buf's
  // start.
  using OpenFunc =
      std::function<Result<Buffer>(const PackedBlob& pb, Buffer& buf, std::span<const uint8_t> head)>;
  struct Opener {
    OpenFunc open;
    // Whether open takes an object read in two parts (a head apart).
    bool split = false;
  };
  // The opened blob from its first copy, else from the others; a failure that refused
  // names (the reader's own) ends it at once.
  Result<Buffer> loadBlobWith(const Context& ctx, BlobType t, const engine1::ID& id, const Opener& open,
                              const Error* refused);
  Result<Buffer> loadBlobFrom(const Context& ctx, const PackedBlob& pb, const Opener& open);
  // The blob's checked plaintext, read from its pack, or from whole, the pack's bytes
  // when given.
  Result<Buffer> checkedBlobFrom(const Context& ctx, const PackedBlob& pb, const Opener& open,
                                 const std::vector<uint8_t>* whole = nullptr);
  Result<Buffer> recheckedBlobFrom(const Context& ctx, const PackedBlob& pb, const Opener& open);
  // Whether the pack can hold the blob where the index places it, judged before memory
  // is taken for its length; whole is the pack's bytes when they are at hand.
  Error checkPlace(const Context& ctx, const PackedBlob& pb, const std::vector<uint8_t>* whole);
  // The sealed bytes of each handle's first copy, in one round trip, and the length
  // the index gives each.
  Result<std::vector<Buffer>> loadMultiSealed(const Context& ctx, const std::vector<BlobHandle>& handles,
                                              std::vector<uint64_t>& lengths);
  Error checkStored(const FileType& t, const engine1::ID& id, std::span<const uint8_t> stored, bool emptyCheck);
  Result<engine1::ID> saveSealed(const Context& ctx, const FileType& t, Bytes sealed);
  Error storeBlobEntries(const engine1::ID& pack, const std::vector<Blob>& blobs);
  Result<const crypto::Key*> needKey() const;
  void setKey(const crypto::Key& k);

  std::shared_ptr<engine1::Backend> be_;
  lib::sync::Mutex heldMu_;
  std::shared_ptr<engine1::backend::WriteGate> packGate_ GUARDED_BY(heldMu_);
  std::vector<PackerPtr> heldPacks_ GUARDED_BY(heldMu_);
  engine1::Config cfg_;
  std::string keyName_;
  std::unique_ptr<index::MasterIndex> idx_;
  uint64_t indexLoadBytes_ = kIndexLoadBytes;
  // Held shared while packs enter their entries, exclusively while a store is finalised,
  // so that no entry lands in a store after it was written out.
  lib::sync::SharedMutex finalizeMu_;
  // One index save at a time, so that no store is written out twice.
  lib::sync::Mutex saveIndexMu_;
  lib::sync::Mutex damagedMu_;
  std::vector<PackedBlob> damagedMet_ GUARDED_BY(damagedMu_);
  lib::sync::Mutex lostMu_;
  Error lost_ GUARDED_BY(lostMu_);
  // Taken after existingPacksThisJobMut_ where both are held (WithPacksThisJob).
  lib::sync::Mutex newPacksThisJobMut_;
  std::vector<engine1::ID> newPacksThisJob_ GUARDED_BY(newPacksThisJobMut_);
  lib::sync::Mutex existingPacksThisJobMut_ ACQUIRED_BEFORE(newPacksThisJobMut_);
  std::set<engine1::ID> existingPacksThisJob_ GUARDED_BY(existingPacksThisJobMut_);
  // What this job stored, with the sizes the storage must then report.
  lib::sync::Mutex storedThisJobMu_;
  std::vector<std::pair<Handle, int64_t>> storedThisJob_ GUARDED_BY(storedThisJobMu_);
  void recordStored(const Handle& h, int64_t size);
  // The pack savers: their queue, how many run a save, and whether they are to end.
  lib::sync::Mutex saveMu_;
  std::condition_variable saveWork_, saveIdle_;
  std::deque<std::pair<Context, PackerPtr>> saveQueue_ GUARDED_BY(saveMu_);
  std::optional<Context> queuedSaveCtx_ GUARDED_BY(saveMu_);
  int savesRunning_ GUARDED_BY(saveMu_) = 0;
  bool saversStop_ GUARDED_BY(saveMu_) = false;
  std::vector<std::thread> savers_ GUARDED_BY(saveMu_);
};

// Saves one index store as a new index file of the repository; the new file's ID. The
// store becomes final; its own ID is not changed.
Result<engine1::ID> SaveIndex(const Context& ctx, Repository& repo, index::indexcommon::Index& idx);

}  // namespace engine1::repository

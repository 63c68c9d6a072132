// The engine's writer of backup data: streams cut into content-defined chunks, each
// saved as a data blob with a bounded number of saves in flight, and the chunk list
// recorded in the file's node.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine1/archiver/ntDeviceParams/ntDeviceParams.h"
#include "engine1/archiver/savepool.h"
#include "engine1/chunker/chunker.h"
#include "engine1/filter/filter.h"
#include "engine1/id.h"
#include "engine1/node.h"
#include "engine1/progress.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "lib/bufferpool/bufferpool.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/fs/fs.h"
#include "lib/io/io.h"
#include "lib/semaphore/semaphore.h"
#include "lib/sync/channel.h"
#include "lib/sync/thread_safety.h"

namespace engine1::pipe {
class Entry;
class Dir;
class KeptListings;
}  // namespace engine1::pipe

namespace engine1::archiver {

using lib::Error;
using lib::Result;
using lib::context::Context;

struct saveResult {
  ID id;
  uint64_t bytes = 0;
  Error err;
};

// Marks an error that came from writing to the vault; reads as its cause.
class vaultWriteError : public lib::errors::ErrorBase {
 public:
  explicit vaultWriteError(Error e) : e_(std::move(e)) {}
  std::string Text() const override { return e_.Text(); }
  Error Unwrap() const override { return e_; }

 private:
  Error e_;
};

// "Upload abandoned"
const Error& ErrUploadAbandoned();

// "Exceeded available quota! An incomplete snapshot has been saved."
const Error& ErrQuotaExceeded();

// The body of one snapshot mode.
using snapshotImplementationFn = std::function<Error(const Context& ctx, Snapshot& sn)>;

struct SnapshotResult {
  SnapshotPtr sn;  // null when no snapshot was saved
  ID id{};
  Error err;
};

inline constexpr size_t kChunkBufferSize = 524288;
inline constexpr int kBlobSaves = 32;
// Bytes of chunk buffers (by capacity) handed to saves that have not ended: the
// memory of in-flight chunks stays bounded however large the chunks are.
inline constexpr size_t kChunkBytesInFlight = 64 << 20;
// Idle chunk buffers kept for reuse, and their total capacity.
inline constexpr size_t kIdleChunkBuffers = kBlobSaves;
inline constexpr size_t kIdleChunkBytes = 16 << 20;
// Files read and chunked at once among those larger than one chunk buffer.
inline constexpr int kLargeReaders = 4;

// The node's file opened to be saved, by the node's type.
Result<std::unique_ptr<lib::fs::FileForBackup>> OpenForSave(const Node& node);

// Threads that run chunk saves: twice the processors (a save also waits on the pack's
// upload), at least 4 and at most kBlobSaves.
int SaveThreads();

class Archiver {
 public:
  // Told of every problem with a single item; by default "Warning for %s: %s" on
  // standard error.
  std::function<void(const std::string& path, const lib::fs::FileInfo* info, const Error& err)> Warn;
  filter::FilterSet Fs;
  // Folder listings of the counting scan of the same roots, used by the walk of files
  // mode in place of listing those folders again.
  std::shared_ptr<pipe::KeptListings> Listings;

  Archiver(repository::Repository& repo, int maxConcurrency);

  Result<std::vector<saveResult>> SaveIOReader(const Context& ctx, engine1::Progress* p, Node& node,
                                               lib::io::Reader& rd, bool compressible);
  // On failure the node is still returned beside the error, its Path naming the file.
  // file: the node's file opened already, or null to open it here.
  std::pair<NodePtr, Error> SaveFile(const Context& ctx, engine1::Progress* p, NodePtr node,
                                     std::unique_ptr<lib::fs::FileForBackup> file = nullptr);
  Result<NodePtr> SaveStream(const Context& ctx, engine1::Progress* p, const std::string& name, lib::io::Reader& rd);

  // The frame of every snapshot mode: progress, quota watch, index saver beside the
  // body, then flush, index, snapshot and its pack index. A quota of 0 is no quota.
  SnapshotResult snapshotCommon(const Context& ctx, engine1::Progress* p, const std::string& sourceRef,
                                uint64_t quota, const snapshotImplementationFn& body);
  // Every 30 seconds (on the context's clock) until the context ends: the full index
  // stores are written out.
  void saveIndexes(const Context& ctx);

  // Files mode (files.cpp): the roots walked through the virtual file system, merged
  // with the parent snapshot's tree so that unchanged files keep their chunks, and
  // saved bottom up by MaxConcurrency() file and folder workers inside snapshotCommon.
  SnapshotResult Snapshot(const Context& ctx, engine1::Progress* p, const std::vector<std::string>& roots,
                          const std::optional<ID>& parent, const std::string& sourceRef, uint64_t quota);
  // Multi-stream mode (multistream.cpp): the standard output of each program of the
  // request (JSON) as one file in the snapshot's root.
  SnapshotResult StreamMulti(const Context& ctx, engine1::Progress* p, std::string_view request,
                             const std::string& sourceRef, uint64_t quota);
  // Disk-image mode (ntdevices.cpp): per disk that has a chosen entry, a folder named
  // by its ID with one extent file per chosen entry read and the descriptor
  // "disk.vmdk". Free clusters are stored as zeros unless forensic.
  SnapshotResult SnapshotNTDevices(const Context& ctx, engine1::Progress* p,
                                   const std::vector<ntDeviceParams::WinDisk>& disks, const std::string& sourceRef,
                                   uint64_t quota, bool forensic);
  // The end of a body that stores items into the snapshot's root: when items were
  // asked for and none was stored there is no snapshot (the error is the cancellation,
  // or noneStored); else the root tree is saved as the snapshot's tree.
  Error finishRoot(const Context& ctx, engine1::Progress* p, const Tree& root, bool askedButNoneStored,
                   const std::string& noneStored, engine1::Snapshot& sn);
  Error fileWorker(const Context& ctx, engine1::Progress* p,
                   lib::sync::Channel<std::shared_ptr<pipe::Entry>>& in);
  Error dirWorker(const Context& ctx, engine1::Progress* p, lib::sync::Channel<std::shared_ptr<pipe::Dir>>& in);

  std::pair<NodePtr, Error> reloadFileIfChanged(NodePtr node, lib::fs::FileForBackup& file);
  int MaxConcurrency() const { return maxConcurrency_; }
  repository::Repository& Repo() { return repo_; }

 private:
  std::vector<uint8_t> getBuf();
  void freeBuf(std::vector<uint8_t> b);
  // A chunker over rd from the idle ones (their read buffers are reused), or a new one.
  std::unique_ptr<chunker::Chunker> takeChunker(lib::io::Reader& rd);
  void putChunker(std::unique_ptr<chunker::Chunker> c);

  repository::Repository& repo_;
  std::shared_ptr<lib::semaphore::Semaphore> blobSem_;
  // Files of several chunks read at once: each holds a chunk as it grows besides those
  // handed to saves, and a few readers already keep every save busy.
  std::shared_ptr<lib::semaphore::Semaphore> largeReaders_;
  int maxConcurrency_;
  // The sealing buffers of the chunks in flight and the compressors' workspaces are
  // kept for the next chunks while the backup runs, within what is in flight.
  lib::bufferpool::Raise keepBuffers_{kChunkBytesInFlight};
  chunkBuffers bufs_;
  lib::sync::Mutex chunkersMu_;
  std::vector<std::unique_ptr<chunker::Chunker>> chunkers_ GUARDED_BY(chunkersMu_);
  // Last, so that its threads end before what their saves use.
  saveWorkers workers_;
};

std::unique_ptr<Archiver> New(repository::Repository& repo, int maxConcurrency);

// Content, offsets and size from the saved chunks; for a file the total is compared
// with the node's size first.
void updateNodeContent(Node& node, const std::vector<saveResult>& results, bool isStream);
void maybeWarnIfSizeChanged(const Node& node, uint64_t bytesRead);

}  // namespace engine1::archiver

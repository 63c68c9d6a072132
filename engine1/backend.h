// The storage interface of the repository core: every repository file is reached
// through a Backend. The engine's storage adapter implements it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine1/handle.h"
#include "lib/bufferpool/bufferpool.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace lib::quantumbuffer {
class QuantumBuffer;
}
namespace lib::freespace {
class Information;
}
namespace libquarn::storage::common {
struct FileInfo;
struct StatListInfo;
}  // namespace libquarn::storage::common

namespace engine1 {

using lib::context::Context;
using lib::Result;

// One ranged read of LoadMulti.
struct LoadMultiParams {
  Handle H;
  int64_t Len = 0;
  uint64_t Off = 0;
};

// The one operation that the parallel listing needs.
class StatLister {
 public:
  virtual ~StatLister() = default;
  // Calls fn once for every file of h.Type with its bare name and size; an error from fn
  // ends the listing and is returned (it may come back wrapped).
  virtual Error StatList(const Context& ctx, const Handle& h,
                         const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) = 0;
};

// Every operation may be called from many tasks at once.
class Backend : public StatLister {
 public:
  ~Backend() override = default;

  // The folder exists afterwards.
  virtual Error AssertValidPrePrefix(const Context& ctx, std::string_view dir) = 0;
  // Releases the storage; called once, by the repository's Close.
  virtual Error Close() = 0;
  // Prepares the folders of a new repository; ErrConfigFileAlreadyExists() when a config
  // file is present.
  virtual Error CreateFromAlreadyOpen(const Context& ctx) = 0;
  // Removes the folder with everything under it.
  virtual Error DeleteEntireForPrePrefix(const Context& ctx, std::string_view dir) = 0;
  virtual std::shared_ptr<lib::freespace::Information> FreeSpace() = 0;
  // Bytes read from / written to the storage so far by this process.
  virtual int64_t GetDownloadedByteCount() = 0;
  virtual int64_t GetUploadedByteCount() = 0;
  // Calls fn once for every file of h.Type (only the type is used) with its bare name,
  // also for data files in their subfolders; an error from fn ends the listing and is
  // returned (it may come back wrapped).
  virtual Error List(const Context& ctx, const Handle& h,
                     const std::function<Error(const std::string& name)>& fn) = 0;
  // Reads up to buf.size() bytes from off; the caller compares the count with what it
  // asked for.
  virtual Result<size_t> Load(const Context& ctx, const Handle& h, std::span<uint8_t> buf,
                              int64_t off) = 0;
  // Load of head.size() + rest.size() bytes from off, the first into head and the
  // others into rest (a reader that keeps an object's first bytes apart from the rest),
  // in one read where the storage can, else in two Loads: the count of both.
  virtual Result<size_t> LoadSplit(const Context& ctx, const Handle& h, std::span<uint8_t> head,
                                   std::span<uint8_t> rest, int64_t off) {
    auto n = Load(ctx, h, head, off);
    if (!n || *n < head.size()) return n;
    auto m = Load(ctx, h, rest, off + static_cast<int64_t>(head.size()));
    if (!m) return m;
    return *n + *m;
  }
  // The whole file.
  virtual Result<std::vector<uint8_t>> LoadFull(const Context& ctx, const Handle& h) = 0;
  // One ranged read per entry, results in the order of the entries.
  virtual Result<std::vector<std::vector<uint8_t>>> LoadMulti(const Context& ctx,
                                                              const std::vector<LoadMultiParams>& reads) = 0;
  // LoadMulti into pooled buffers that grow without clearing, each read over whatever
  // its buffer held. By default LoadMulti's vectors are copied over; a storage that
  // reads into the caller's memory reads into the buffers themselves.
  virtual Result<std::vector<lib::bufferpool::Buffer>> LoadMultiBuffers(const Context& ctx,
                                                                         const std::vector<LoadMultiParams>& reads) {
    auto got = LoadMulti(ctx, reads);
    if (!got) return lib::Fail(got.error());
    return lib::bufferpool::ToBuffers(std::move(*got));
  }
  // A range of a file as a stream.
  virtual Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context& ctx, const Handle& h,
                                                                  int64_t off, int64_t length) = 0;
  // Turns on a local cache of whole data files; false when the storage cannot or need
  // not be cached.
  virtual bool MaybeEnableCaching() = 0;
  // Whether every load is a round trip to a service, so that few large requests beat
  // many small ones; false for a folder on this machine or the network.
  virtual bool RoundTrips() { return false; }
  // Forgets a local copy of the file, if one is kept: its bytes failed a check that
  // the storage's own may pass, and the next read fetches the file again.
  virtual void DropCopy(const Handle&) {}
  virtual Error Remove(const Context& ctx, const Handle& h) = 0;
  // Stores the whole content as the file, complete or not at all; the buffer may be
  // read more than once.
  virtual Error Save(const Context& ctx, const Handle& h, lib::quantumbuffer::QuantumBuffer& buf) = 0;
  virtual Result<libquarn::storage::common::FileInfo> Stat(const Context& ctx, const Handle& h) = 0;
  // (StatList is inherited from StatLister.)
  // No further files enter the cache; files already cached keep serving reads.
  virtual void StopNewCachedWrites() = 0;
  // The total size stored under the folder ("" for the whole vault).
  virtual Result<int64_t> StorageSize(const Context& ctx, std::string_view dir) = 0;
  // Whether the file exists.
  virtual Result<bool> Test(const Context& ctx, const Handle& h) = 0;
};

// A random-access reader over one repository file. Used by one task at a time.
class backendReaderAt final : public lib::io::ReaderAt {
 public:
  backendReaderAt(Context ctx, Backend& be, Handle h) : ctx_(std::move(ctx)), be_(be), h_(std::move(h)) {}
  // Load's count and error unchanged: a short count (also 0 past the end) is no error
  // here; the reader's user checks the count.
  Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) override { return be_.Load(ctx_, h_, p, off); }

 private:
  Context ctx_;
  Backend& be_;
  Handle h_;
};

}  // namespace engine1

// The storage interface that every backend and every layer (prefix, temporary cache,
// spanned) implements, the records that pass through it, the access limitations a
// location is opened under, and the fallbacks that backends without a native form of
// an operation delegate to.
//
// Paths are relative to the location's root and use "/" between elements ("config",
// "data/00/00ab…", "tmp"). Every implementation is safe for concurrent use; the byte
// counters only grow and are updated atomically.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
namespace lib::semaphore {
class Semaphore;
}
namespace lib::throttled {
class Domain;
}
namespace lib::httpclient {
class Client;
}

namespace libquarn::storage::common {

using lib::Error;
using lib::Result;
using lib::context::Context;

// The result of Stat.
struct FileInfo {
  int64_t Size = 0;
};

// One entry reported by StatList: the path relative to the listed folder and the size.
struct StatListInfo {
  StatListInfo() = default;
  StatListInfo(std::string name, int64_t size, int64_t modTime = 0)
      : Name(std::move(name)), Size(size), ModTime(modTime) {}
  std::string Name;
  int64_t Size = 0;
  // When the file was last written, in seconds since 1970 (UTC); 0 where the storage
  // does not say.
  int64_t ModTime = 0;
};

// A listed file's time as a StatListInfo's ModTime, from the forms stores list it in;
// 0 (not said) for text that is not exactly that form, a date that does not exist, or
// a time not after 1970. RFC 3339 ("2024-05-03T14:05:21.5Z"); with zoneless set, a
// time without an offset is read as UTC (a listing that gives UTC without saying so).
int64_t ListedTimeRFC3339(std::string_view text, bool zoneless = false);
// The HTTP date form "Sun, 06 Nov 1994 08:49:37 GMT".
int64_t ListedTimeHTTPDate(std::string_view text);
// Milliseconds since 1970.
int64_t ListedTimeMillis(int64_t millis);

// One ranged read of LoadMulti.
struct LoadMultiParams {
  std::string FilePath;
  int64_t Len = 0;
  uint64_t Offset = 0;
};

// The limits under which a location is opened. Null members mean unlimited; the
// factory fills them in when a caller gives none.
struct AccessLimitations {
  // The data that a backend uploads and downloads is drawn from this domain.
  std::shared_ptr<lib::throttled::Domain> SpeedLimit;
  // One token is held for each storage operation while it talks to the store.
  std::shared_ptr<lib::semaphore::Semaphore> ConnLimit;
  // Backends that put server addresses or bucket names into error texts hide them.
  bool SanitiseErrors = false;
};

// The count of bytes that Load placed and its error, which may come together: a file
// that ends before the buffer is full gives the count read and ErrUnexpectedEof()
// (local-style backends) or an error of the backend's own.
struct LoadResult {
  size_t n = 0;
  Error err;
};

using ListFunc = std::function<Error(const std::string& name)>;
using StatListFunc = std::function<Error(const StatListInfo& info)>;

class StorageLocation {
 public:
  virtual ~StorageLocation() = default;

  // Makes sure the folder exists, creating it where the store has folders.
  virtual Error AssertDirExists(const Context& ctx, std::string_view dir) = 0;
  // Releases the location.
  virtual Error Close() = 0;
  // Removes every file below the folder (folders themselves may stay).
  virtual Error DeleteDirRecursive(const Context& ctx, std::string_view dir) = 0;
  // Free space of the target; never fails.
  virtual std::shared_ptr<lib::freespace::Information> FreeSpace() = 0;
  virtual int64_t GetDownloadedByteCount() = 0;
  virtual int64_t GetUploadedByteCount() = 0;
  // Calls fn for each file in the folder (and, when recursive, in its subfolders)
  // with the path relative to the folder; it may begin with "/". Folders are not
  // reported; a folder that does not exist lists nothing. An error from fn ends the
  // listing and is returned unchanged. fn runs on the calling task.
  virtual Error List(const Context& ctx, std::string_view dir, bool recursive, const ListFunc& fn) = 0;
  // Fills buf with the file's bytes from off. Success means the whole buffer was
  // filled; a negative offset is an error.
  virtual LoadResult Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf, int64_t off) = 0;
  // Load of head.size() + rest.size() bytes from off, the first into head and the
  // others into rest, with the count of both: by default two Loads; a store that can
  // read both in one request overrides it.
  virtual LoadResult LoadSplit(const Context& ctx, std::string_view path, std::span<uint8_t> head,
                               std::span<uint8_t> rest, int64_t off);
  virtual Result<std::vector<uint8_t>> LoadFull(const Context& ctx, std::string_view path) = 0;
  // One buffer per request, in request order, each exactly Len bytes; any failure
  // fails the whole call.
  virtual Result<std::vector<std::vector<uint8_t>>> LoadMulti(const Context& ctx,
                                                              const std::vector<LoadMultiParams>& reqs) = 0;
  // LoadMulti into pooled buffers that grow without clearing, each read over whatever
  // its buffer held: a caller that opens the bytes where they lie needs no byte vector
  // filled in first. By default LoadMulti's vectors are copied over; a store that reads
  // into the caller's memory reads into the buffers themselves.
  virtual Result<std::vector<lib::bufferpool::Buffer>> LoadMultiBuffers(const Context& ctx,
                                                                         const std::vector<LoadMultiParams>& reqs);
  // At most length bytes from off (fewer where the file ends). Closing the stream
  // releases what the backend holds for it (a connection token, a response).
  virtual Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context& ctx, std::string_view path,
                                                                  int64_t off, int64_t length) = 0;
  virtual Error Remove(const Context& ctx, std::string_view path) = 0;
  // Stores the buffer's bytes as the file. Backends that write under a temporary name
  // and rename put their temporary files in tmpdir. The buffer may be read more than
  // once.
  virtual Error Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                     std::string_view tmpdir) = 0;
  // A missing file is an error.
  virtual Result<FileInfo> Stat(const Context& ctx, std::string_view path) = 0;
  virtual Error StatList(const Context& ctx, std::string_view dir, bool recursive, const StatListFunc& fn) = 0;
  // Total bytes of all files below the folder.
  virtual Result<int64_t> StorageSize(const Context& ctx, std::string_view dir) = 0;
  // Whether the file exists: false with no error only when the store says it does
  // not; any other failure is an error, never "absent".
  virtual Result<bool> Test(const Context& ctx, std::string_view path) = 0;
};

// Declares every operation of StorageLocation as an override, in a class body of an
// implementation (one list instead of a copy in every backend).
#define LIBQUARN_STORAGE_LOCATION_OVERRIDES                                                                      \
  ::lib::Error AssertDirExists(const ::lib::context::Context& ctx, std::string_view dir) override;               \
  ::lib::Error Close() override;                                                                                 \
  ::lib::Error DeleteDirRecursive(const ::lib::context::Context& ctx, std::string_view dir) override;            \
  std::shared_ptr<::lib::freespace::Information> FreeSpace() override;                                           \
  int64_t GetDownloadedByteCount() override;                                                                     \
  int64_t GetUploadedByteCount() override;                                                                       \
  ::lib::Error List(const ::lib::context::Context& ctx, std::string_view dir, bool recursive,                    \
                    const ::libquarn::storage::common::ListFunc& fn) override;                                   \
  ::libquarn::storage::common::LoadResult Load(const ::lib::context::Context& ctx, std::string_view path,        \
                                               std::span<uint8_t> buf, int64_t off) override;                    \
  ::lib::Result<std::vector<uint8_t>> LoadFull(const ::lib::context::Context& ctx, std::string_view path)        \
      override;                                                                                                  \
  ::lib::Result<std::vector<std::vector<uint8_t>>> LoadMulti(                                                    \
      const ::lib::context::Context& ctx, const std::vector<::libquarn::storage::common::LoadMultiParams>& reqs) \
      override;                                                                                                  \
  ::lib::Result<std::unique_ptr<::lib::io::ReadCloser>> LoadStream(                                              \
      const ::lib::context::Context& ctx, std::string_view path, int64_t off, int64_t length) override;          \
  ::lib::Error Remove(const ::lib::context::Context& ctx, std::string_view path) override;                       \
  ::lib::Error Save(const ::lib::context::Context& ctx, std::string_view path,                                   \
                    ::lib::quantumbuffer::QuantumBuffer& buf, std::string_view tmpdir) override;                 \
  ::lib::Result<::libquarn::storage::common::FileInfo> Stat(const ::lib::context::Context& ctx,                  \
                                                            std::string_view path) override;                     \
  ::lib::Error StatList(const ::lib::context::Context& ctx, std::string_view dir, bool recursive,                \
                        const ::libquarn::storage::common::StatListFunc& fn) override;                           \
  ::lib::Result<int64_t> StorageSize(const ::lib::context::Context& ctx, std::string_view dir) override;         \
  ::lib::Result<bool> Test(const ::lib::context::Context& ctx, std::string_view path) override;

// "Invalid operation": the folder operations of a store that has no folders (the
// server's own storage). Nothing is half made when they fail, so the repository's
// layout passes over it.
const Error& ErrInvalidOperation();

// The sum of the sizes that a recursive StatList of the folder reports.
Result<int64_t> RecursiveStorageSize(const Context& ctx, StorageLocation& loc, std::string_view dir);
// Stat (failure wrapped "Stat"), then one Load of that size at 0; a file that shrank
// in between (ErrUnexpectedEof) gives the bytes read and no error.
Result<std::vector<uint8_t>> LoadFullFallback(const Context& ctx, StorageLocation& loc, std::string_view path);
// One Load per request, in order; a short count without error fails with
// "Incomplete read (%d/%d) for %s".
Result<std::vector<std::vector<uint8_t>>> LoadMultiFallback(const Context& ctx, StorageLocation& loc,
                                                            const std::vector<LoadMultiParams>& reqs);
Result<std::vector<lib::bufferpool::Buffer>> LoadMultiFallbackBuffers(const Context& ctx, StorageLocation& loc,
                                                                       const std::vector<LoadMultiParams>& reqs);
// For services where every request is a round trip (HTTP): requests that lie close
// together in one file (gaps of at most maxGap bytes, runs of at most maxRun bytes) are
// read with one LoadStream of their whole run, each request's bytes straight into its
// own buffer; the rest as LoadMultiFallback does. Results in the order of reqs; a run
// read short fails as a request would. A backend whose LoadStream is the default one
// loads the run into memory first.
inline constexpr uint64_t kCoalesceGap = 256 * 1024;
inline constexpr uint64_t kCoalesceRun = 16u << 20;
Result<std::vector<std::vector<uint8_t>>> LoadMultiCoalesced(const Context& ctx, StorageLocation& loc,
                                                             const std::vector<LoadMultiParams>& reqs,
                                                             uint64_t maxGap = kCoalesceGap,
                                                             uint64_t maxRun = kCoalesceRun);
Result<std::vector<lib::bufferpool::Buffer>> LoadMultiCoalescedBuffers(const Context& ctx, StorageLocation& loc,
                                                                        const std::vector<LoadMultiParams>& reqs,
                                                                        uint64_t maxGap = kCoalesceGap,
                                                                        uint64_t maxRun = kCoalesceRun);
// Removes every file that a recursive List of the folder reports; folders stay.
Error DeleteAllDataFallback(const Context& ctx, StorageLocation& loc, std::string_view dir);
// One Load of length bytes at off, returned as an in-memory stream whose Close does
// nothing; any error of the Load (ErrUnexpectedEof included) is returned instead, and
// a negative length is an error.
Result<std::unique_ptr<lib::io::ReadCloser>> DefaultLoadStreamImplementation(const Context& ctx,
                                                                             StorageLocation& loc,
                                                                             std::string_view path, int64_t off,
                                                                             int64_t length);

// A new HTTP client with the standard transport settings (proxy from the environment,
// 30 s connect time-out and keep-alive, dual-stack dialling, 100 idle connections kept
// for 90 s, 1 s wait for a 100-continue), for the HTTP backends that keep their own.
std::unique_ptr<lib::httpclient::Client> Transport();

// A failed call of a storage service's HTTP API: the HTTP status and the service's own
// error code and message (from its reply, when it has them). The backends derive their
// kinds from it so that As() tells one service's errors from another's.
class HTTPServiceError : public lib::errors::ErrorBase {
 public:
  // service heads the text ("B2: HTTP 404 not_found: …"); none when empty.
  HTTPServiceError(std::string service, int status, std::string code, std::string message)
      : service_(std::move(service)), status_(status), code_(std::move(code)), message_(std::move(message)) {}
  std::string Text() const override;
  int Status() const { return status_; }
  const std::string& Code() const { return code_; }

 private:
  std::string service_;
  int status_;
  std::string code_, message_;
};

// The continuation markers of one paged listing. A server that hands out a marker it
// gave before would send the same pages forever: the listing ends with an error then.
class PageMarkers {
 public:
  explicit PageMarkers(std::string what) : what_(std::move(what)) {}
  // Null for a marker not seen before in this listing.
  Error Next(const std::string& marker);

 private:
  std::string what_;
  std::set<std::string> seen_;
};

}  // namespace libquarn::storage::common

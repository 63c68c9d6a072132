// A client of the B2 native API (version 2) over the HTTP transport of the storage
// backends: account authorisation, buckets, uploads (single requests and large files
// in parts), ranged downloads, file-name and file-version listings, hiding and
// deleting versions.
//
// Every call takes the caller's context (a cancel stops a running request). An
// authorisation token that the service reports as expired (401 "expired_auth_token")
// is renewed once and the call sent again; replies 408, 429 and 5xx and failures to get
// a reply at all are retried with growing waits on the context's clock (a Retry-After
// of the reply is honoured). Uploads ask for a fresh upload address for each retry.
// The client is safe for use by many tasks at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "libquarn/storage/common/common.h"

namespace lib::httpclient {
class Client;
class Response;
}  // namespace lib::httpclient
namespace lib::throttled {
class Domain;
}

namespace libquarn::storage::b2 {

using lib::Error;
using lib::Result;
using lib::context::Context;

inline constexpr const char* kDefaultAPIURL = "https://api.backblazeb2.com";
inline constexpr const char* kUserAgent = "QuarnBackup/20.2.0";

// A failed API call: the HTTP status and the service's "code" and "message".
class APIError final : public common::HTTPServiceError {
 public:
  APIError(int status, std::string code, std::string message)
      : HTTPServiceError("B2", status, std::move(code), std::move(message)) {}
};

// The status of the API error in err's chain; 0 when there is none.
int APIStatus(const Error& err);
// Whether err says the file or bucket does not exist (404, "not_found" and the like).
bool IsNotFound(const Error& err);

// One version of a file as the listings and uploads report it. Action is "upload" (a
// finished upload), "start" (a large file not yet finished), "hide" (a hide marker) or
// "folder" (a virtual folder of a delimited listing).
struct FileVersion {
  std::string FileID;
  std::string FileName;
  std::string Action;
  std::string ContentType;
  int64_t ContentLength = 0;
  int64_t UploadTimestamp = 0;
};

struct Bucket {
  std::string ID;
  std::string Name;
  std::string Type;
};

struct ListPage {
  std::vector<FileVersion> Files;
  // Where the next page starts; empty after the last page.
  std::string NextFileName;
  std::string NextFileID;  // file-version listings only
};

struct ClientSettings {
  std::string APIURL = kDefaultAPIURL;
  std::string AccountID;
  std::string ApplicationKey;
  std::string UserAgent = kUserAgent;
  // Request and reply bodies draw from it; null: unlimited.
  std::shared_ptr<lib::throttled::Domain> Throttle;
  // Null: a new client of the storage backends' standard transport.
  std::shared_ptr<lib::httpclient::Client> HTTP;
  // Attempts of one call (a renewed authorisation does not count), and the wait
  // after the first failure, doubled after each further one up to MaxWait.
  int MaxAttempts = 8;
  std::chrono::milliseconds FirstWait{1000};
  std::chrono::milliseconds MaxWait{32000};
  // The part size of large files, which is also the size above which a writer
  // uploads a large file; 0: the service's recommendation, at most 16 MiB. Never below
  // the service's absolute minimum.
  int64_t PartSize = 0;
};

class Writer;

class Client {
 public:
  // Makes the client and authorises the account.
  static Result<std::unique_ptr<Client>> New(const Context& ctx, ClientSettings s);
  ~Client();

  // Authorises the account again (a new token).
  Error Authorize(const Context& ctx);

  // The account's buckets, in the order in which the service lists them.
  Result<std::vector<Bucket>> ListBuckets(const Context& ctx);
  // The account's bucket of that name; when it has none, a new one of the type
  // ("allPrivate" or "allPublic"). An existing bucket is returned as it is, whatever its
  // type. The name is the service's to judge.
  Result<Bucket> CreateBucket(const Context& ctx, std::string_view name, std::string_view type = "allPrivate");
  // The bucket of that name in the account; a missing one is a not-found error.
  Result<Bucket> BucketByName(const Context& ctx, std::string_view name);

  // Stores length bytes of data (read from its start) as the file's new version, in
  // one request.
  Result<FileVersion> UploadFile(const Context& ctx, const Bucket& b, std::string_view name,
                                 lib::io::ReadSeeker& data, int64_t length);
  // Large files: start, upload parts numbered from 1, then finish or cancel.
  Result<std::string> StartLargeFile(const Context& ctx, const Bucket& b, std::string_view name);
  // The part's SHA-1 (hex) is returned for the finish.
  Result<std::string> UploadPart(const Context& ctx, std::string_view fileID, int partNumber,
                                 lib::io::ReadSeeker& data, int64_t length);
  Result<FileVersion> FinishLargeFile(const Context& ctx, std::string_view fileID,
                                      const std::vector<std::string>& partSha1s);
  Error CancelLargeFile(const Context& ctx, std::string_view fileID);

  // The file's latest version's bytes from off, length bytes (fewer where it ends).
  Result<std::unique_ptr<lib::httpclient::Response>> Download(const Context& ctx, const Bucket& b,
                                                              std::string_view name, int64_t off, int64_t length);

  // Latest visible versions of the files whose names begin with prefix, from
  // startName on; with a delimiter, names that go on past it come as one "folder"
  // entry.
  Result<ListPage> ListFileNames(const Context& ctx, const Bucket& b, std::string_view prefix,
                                 std::string_view delimiter, std::string_view startName, int maxCount);
  // Every version, newest first within a name, from (startName, startID) on.
  Result<ListPage> ListFileVersions(const Context& ctx, const Bucket& b, std::string_view prefix,
                                    std::string_view delimiter, std::string_view startName,
                                    std::string_view startID, int maxCount);
  // The latest finished version of the file; a file that is missing or hidden is a
  // not-found error.
  Result<FileVersion> FileInfo(const Context& ctx, const Bucket& b, std::string_view name);
  Result<FileVersion> HideFile(const Context& ctx, const Bucket& b, std::string_view name);
  Error DeleteFileVersion(const Context& ctx, std::string_view name, std::string_view fileID);

  // A writer of the file's new version: small data goes up in one request when the
  // writer is closed, data beyond one part as a large file. Close completes the
  // upload; Abort (or destroying the writer unclosed) leaves nothing behind.
  std::unique_ptr<Writer> NewWriter(const Context& ctx, const Bucket& b, std::string_view name);

  int64_t PartSize() const;
  // Requests sent so far, retries and authorisations included.
  int64_t RequestCount() const;

  struct Auth;
  struct Impl;

 private:
  explicit Client(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class Writer final : public lib::io::WriteCloser {
 public:
  Writer(Client& c, Context ctx, Bucket b, std::string name);
  ~Writer() override;
  Result<size_t> Write(std::span<const uint8_t> p) override;
  // Sends what is left and completes the upload.
  Error Close() override;
  // Cancels a started large file; nothing is uploaded after it.
  void Abort();

 private:
  Error FlushPart();
  Client& c_;
  Context ctx_;
  Bucket b_;
  std::string name_;
  std::vector<uint8_t> buf_;
  size_t partSize_;
  std::string largeID_;
  std::vector<std::string> sha1s_;
  Error err_;
  bool done_ = false;
};

// The service's error of a reply: its JSON document's code and message.
Error APIErrorFrom(int status, std::string_view body);
// What a b2_authorize_account reply grants; fails when it does not read or names no
// token or API address. The download address is the API address when none is named.
struct Authorization {
  std::string AccountID, Token, APIURL, DownloadURL;
  int64_t RecommendedPartSize = 0, AbsoluteMinimumPartSize = 0;
};
Result<Authorization> DecodeAuthorizeReply(std::string_view text);
// A page of a b2_list_file_names or b2_list_file_versions reply.
Result<ListPage> DecodeListReply(std::string_view text);

}  // namespace libquarn::storage::b2

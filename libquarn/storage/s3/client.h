// A small S3 client over the shared HTTP client: path-style requests
// ("scheme://host/bucket/key"), signed with Signature Version 4 or 2, XML replies read
// with pugixml. It retries what a network or a busy server makes fail (transport
// errors, 5xx replies, HTTP/2 connections shut down with NO_ERROR) a few times on the
// context's clock; everything else is the caller's to decide.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/httpclient/httpclient.h"
#include "lib/io/io.h"
#include "libquarn/storage/common/common.h"

namespace libquarn::storage::s3 {

using lib::Error;
using lib::Result;
using lib::context::Context;

struct ClientConfig {
  std::string Host;  // host[:port]
  bool TLS = false;
  std::string AccessKey, SecretKey;
  bool V2Signing = false;
  // Added to the User-Agent as "name/version".
  std::string AppName, AppVersion;
  // Where requests go; null: the process-wide default client.
  lib::httpclient::Client* HTTP = nullptr;
  // Attempts of one request (the first included) and the wait before the second.
  int Attempts = 3;
  std::chrono::milliseconds RetryDelay{1000};
};

// A reply of the store other than the one expected: the status and, where the reply
// carried the store's error document, its code and message.
class S3Error final : public common::HTTPServiceError {
 public:
  S3Error(int status, std::string code, std::string message)
      : HTTPServiceError("", status, std::move(code), std::move(message)) {}
};

// The status of an S3Error inside err; 0 when there is none.
int StatusOf(const Error& err);

// Whether a failed request may be sent again: besides transport faults, any error
// whose text holds both "ErrCode=NO_ERROR" and "http2".
bool IsHttp2NoErrorShutdown(const Error& err);

struct ObjectEntry {
  std::string Key;
  int64_t Size = 0;
  int64_t ModTime = 0;  // "LastModified" in seconds since 1970; 0 when absent
};

// One page of a bucket listing reply (ListObjectsV2).
struct ListPage {
  std::vector<ObjectEntry> Entries;  // objects, and sub-folders as keys ending in "/"
  bool Truncated = false;
  std::string NextToken;
};
Result<ListPage> ParseListPage(std::string_view body);
// The region of a GetBucketLocation reply ("" for the first region).
Result<std::string> ParseBucketLocation(std::string_view body);

// Walks a listing page by page: fetch gives the reply body for a continuation token
// (empty for the first page). A truncated page without a token, or a token the listing
// had already given, ends it with an error: following either would stop short or loop.
Error ListPages(const std::function<Result<std::string>(const std::string& token)>& fetch,
                const std::function<Error(const ObjectEntry&)>& fn);

class Client {
 public:
  explicit Client(ClientConfig c);

  const ClientConfig& Config() const { return c_; }
  // The region that Signature Version 4 signs for: taken from an "s3.REGION." or
  // "s3-REGION." host, else us-east-1.
  std::string Region() const { return region_; }

  Result<bool> BucketExists(const Context& ctx, const std::string& bucket);
  Error MakeBucket(const Context& ctx, const std::string& bucket);
  Result<std::string> GetBucketLocation(const Context& ctx, const std::string& bucket);
  // The object's bytes from the reply; range: a "Range" value, empty for none.
  Result<std::unique_ptr<lib::httpclient::Response>> GetObject(const Context& ctx, const std::string& bucket,
                                                               const std::string& key, const std::string& range);
  // Puts length bytes read from body (from its start). ifNoneMatch adds
  // "If-None-Match: *". The reply's status is the caller's: a 2xx gives {status, {}}.
  struct PutResult {
    int Status = 0;
    Error Err;           // any failure (an S3Error for a reply other than 2xx)
    // Some attempt's request or reply was lost on the way: the object may have been
    // stored without the client hearing of it.
    bool LostReply = false;
  };
  PutResult PutObject(const Context& ctx, const std::string& bucket, const std::string& key, lib::io::ReadSeeker& body,
                      int64_t length, const std::string& contentType, bool ifNoneMatch);
  // The object's size; a missing object gives an S3Error of status 404.
  Result<int64_t> StatObject(const Context& ctx, const std::string& bucket, const std::string& key);
  Error RemoveObject(const Context& ctx, const std::string& bucket, const std::string& key);
  // Objects under prefix (recursive), or one level deep with each sub-folder as a
  // zero-size entry whose key ends in "/". The callback's error ends the listing.
  Error ListObjects(const Context& ctx, const std::string& bucket, const std::string& prefix, bool recursive,
                    const std::function<Error(const ObjectEntry&)>& fn);

 private:
  struct Call {
    std::string Method;
    std::string Bucket, Key;
    std::vector<std::pair<std::string, std::string>> Query;  // not encoded
    // Query names that are sub-resources for Signature Version 2 ("location").
    std::string SubResource;
    lib::httpclient::Headers Headers;
    lib::io::ReadSeeker* Body = nullptr;
    int64_t Length = 0;
  };
  static Call MakeCall(std::string method, std::string bucket, std::string key = {}) {
    Call c;
    c.Method = std::move(method);
    c.Bucket = std::move(bucket);
    c.Key = std::move(key);
    return c;
  }
  // Sends with the client's retries; any reply that arrives is returned.
  Result<std::unique_ptr<lib::httpclient::Response>> Send(const Context& ctx, const Call& call,
                                                          bool* lostReply = nullptr);
  // Send, then a status outside 2xx (or other than want, when given) becomes an S3Error.
  Result<std::unique_ptr<lib::httpclient::Response>> Expect(const Context& ctx, const Call& call);
  lib::httpclient::Request Build(const Context& ctx, const Call& call) const;
  lib::httpclient::Client& http() const;

  // Whether a reply refuses the request's time as too far from the store's, and if so
  // the store's time it tells; a refusal is read whole and left to read again in r.
  std::optional<std::chrono::system_clock::time_point> SkewedReply(const Context& ctx, const std::string& method,
                                                                   std::unique_ptr<lib::httpclient::Response>& r);

  ClientConfig c_;
  std::string region_;
  std::string userAgent_;
  // How far this store's clock is ahead of this computer's (nanoseconds), learnt from
  // its refusal of a request's time; shared by every client of the store in the process.
  std::shared_ptr<std::atomic<int64_t>> clockOffset_;
};

// The error of a reply: the store's <Error> document where there is one.
Error ReplyError(const Context& ctx, lib::httpclient::Response& r);
// The same from a reply's status and body.
Error ReplyErrorOf(int status, std::string_view body);

}  // namespace libquarn::storage::s3

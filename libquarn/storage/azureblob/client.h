// A client of the Azure Blob service's REST interface over the shared HTTP client:
// requests signed with Shared Key (HMAC-SHA-256 over the canonical request, API
// version "2016-05-31"), the container and blob calls that the Azure storage backend
// needs, and replies parsed from XML. Every call takes the caller's context, and a
// cancel stops a running request.
#pragma once

#include <cstdint>
#include <memory>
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

namespace libquarn::storage::azureblob {

using lib::Error;
using lib::Result;
using lib::context::Context;

inline constexpr const char* kAPIVersion = "2016-05-31";

// A failed service call: the HTTP status and the service's error code and message
// (from the reply's XML, when it has one).
class ServiceError final : public common::HTTPServiceError {
 public:
  ServiceError(int status, std::string code, std::string message)
      : HTTPServiceError("Azure storage", status, std::move(code), std::move(message)) {}
};

// The HTTP status of the service error in err's chain; 0 when there is none.
int ServiceStatus(const Error& err);

// One blob of a listing page.
struct BlobItem {
  std::string Name;
  int64_t ContentLength = 0;
  // The blob's "Last-Modified" in seconds since 1970; 0 where it is missing or not a
  // time.
  int64_t ModTime = 0;
};

struct ListPage {
  std::vector<BlobItem> Blobs;
  // Empty on the last page.
  std::string NextMarker;
};

struct ClientSettings {
  std::string AccountName;
  // Base64, as the service shows it.
  std::string AccountKey;
  // The service's base domain, with an optional port ("core.windows.net",
  // "localhost:10000"); the blob endpoint is the host "<account>.blob.<realm>".
  std::string Realm;
  std::string APIVersion = kAPIVersion;
  bool UseHTTPS = true;
  // Request and reply bodies draw from it; null: unlimited.
  std::shared_ptr<lib::throttled::Domain> Throttle;
  // Null: the process-wide default client.
  lib::httpclient::Client* HTTP = nullptr;
};

class Client {
 public:
  // Fails on a key that is not Base64 or an empty account name.
  static Result<std::unique_ptr<Client>> New(ClientSettings s);

  // "http(s)://<account>.blob.<realm>".
  const std::string& Endpoint() const { return endpoint_; }

  // Creates the container without public access; one that exists already is fine.
  Error CreateContainerIfNotExists(const Context& ctx, std::string_view container);
  Error DeleteContainer(const Context& ctx, std::string_view container);

  // The blob's bytes first..last (inclusive) as a stream; closing it ends the reply.
  Result<std::unique_ptr<lib::httpclient::Response>> GetRange(const Context& ctx, std::string_view container,
                                                              std::string_view blob, int64_t first, int64_t last);
  // The content length.
  Result<int64_t> GetProperties(const Context& ctx, std::string_view container, std::string_view blob);
  // False only when the service answers 404.
  Result<bool> Exists(const Context& ctx, std::string_view container, std::string_view blob);
  Error Delete(const Context& ctx, std::string_view container, std::string_view blob);

  // One request that stores length bytes of data, read from its current position,
  // as a block blob.
  Error PutBlob(const Context& ctx, std::string_view container, std::string_view blob, lib::io::ReadSeeker& data,
                int64_t length);
  // Stages one block under its Base64 ID.
  Error PutBlock(const Context& ctx, std::string_view container, std::string_view blob, std::string_view id,
                 lib::io::ReadSeeker& data, int64_t length);
  // Commits the staged blocks, in this order, as the blob's content.
  Error PutBlockList(const Context& ctx, std::string_view container, std::string_view blob,
                     const std::vector<std::string>& uncommittedIDs);
  // The IDs of the committed blocks, in order.
  Result<std::vector<std::string>> GetBlockList(const Context& ctx, std::string_view container,
                                                std::string_view blob);

  // One page of blobs whose names begin with prefix; with a delimiter, names that go
  // on past it are left out (the service's virtual folders are not reported).
  Result<ListPage> ListBlobs(const Context& ctx, std::string_view container, std::string_view prefix,
                             std::string_view delimiter, std::string_view marker, int maxResults);

  // The Authorization value for a request (exposed for tests of the signing).
  struct SignInput {
    std::string Method;
    // The path as sent, beginning with "/" ("/container/blob").
    std::string Path;
    // Decoded query parameters.
    std::vector<std::pair<std::string, std::string>> Query;
    // Every header that is sent.
    std::vector<std::pair<std::string, std::string>> Headers;
    int64_t ContentLength = 0;
  };
  std::string StringToSign(const SignInput& in) const;
  std::string Authorization(const SignInput& in) const;

 private:
  explicit Client(ClientSettings s, std::string key);
  struct Call;
  Result<std::unique_ptr<lib::httpclient::Response>> Send(const Context& ctx, Call& c);
  Error SendAndDiscard(const Context& ctx, Call& c, std::initializer_list<int> ok);

  ClientSettings s_;
  std::string key_;  // decoded
  std::string endpoint_;
};

// A page of a blob listing reply (EnumerationResults).
Result<ListPage> ParseBlobList(std::string_view text);
// The service's error of a reply: its <Error> document's code and first message line.
Error ServiceErrorFrom(int status, std::string_view body);

}  // namespace libquarn::storage::azureblob

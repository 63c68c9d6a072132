// A Storage Vault kept in the backup server's own storage (type 1003): every operation
// is a POST to the server's storage API under "api/v1/bucket/", with the bucket and its
// key in two headers and each parameter in a header "X-Quarn-<name>". Requests go
// through the process-wide HTTP client and are retried under the backend's policy.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/iowrappers/iowrappers.h"
#include "lib/retry/retry.h"
#include "libquarn/storage/common/common.h"

namespace lib::httpclient {
class Client;
class Response;
}  // namespace lib::httpclient

namespace libquarn::storage::quarnbackend {

using common::FileInfo;
using common::LoadMultiParams;
using common::LoadResult;
using lib::Error;
using lib::Result;
using lib::context::Context;

inline constexpr const char* kUserAgent = "QuarnBackup/20.2.0";

// The reply of "multiget" read from reply: for each request in order, its length as a
// 64-bit little-endian count, then that many bytes. A length other than the one asked
// for fails, and so does a reply cut short; nothing is taken on the server's word for
// how much to hold.
Result<std::vector<std::vector<uint8_t>>> ReadMultiGetReply(lib::io::Reader& reply,
                                                            const std::vector<LoadMultiParams>& reqs);

class QuarnBackend final : public common::StorageLocation {
 public:
  QuarnBackend(std::string serverAddr, std::map<std::string, std::string> authHeaders,
               std::shared_ptr<lib::throttled::Domain> td, std::shared_ptr<lib::semaphore::Semaphore> conn,
               lib::httpclient::Client& client);

  LIBQUARN_STORAGE_LOCATION_OVERRIDES

  // Removes the whole bucket.
  Error Delete(const Context& ctx);

  // Sends the check request under the policy for opening.
  Error Check(const Context& ctx, std::shared_ptr<const lib::retry::Retryer> openPolicy);

 private:
  using Params = std::vector<std::pair<std::string, std::string>>;
  // One request. With buf, the reply is read into it (exactly its length, counted
  // into counter) and no reply is returned; without, the reply goes to the caller.
  Result<std::unique_ptr<lib::httpclient::Response>> Send(const Context& ctx, const std::string& endpoint,
                                                          lib::io::ReadSeeker* body, const Params& params,
                                                          std::span<uint8_t>* buf = nullptr,
                                                          const lib::iowrappers::Counter& counter = nullptr);
  Result<std::string> ReadReply(const Context& ctx, lib::httpclient::Response& r);
  Error SendAndDiscard(const Context& ctx, const std::string& endpoint, const Params& params, bool count);

  lib::iowrappers::Counter uploaded_ = lib::iowrappers::NewCounter();
  lib::iowrappers::Counter downloaded_ = lib::iowrappers::NewCounter();
  std::string serverAddr_;
  std::map<std::string, std::string> authHeaders_;
  std::shared_ptr<lib::semaphore::Semaphore> connectionLimiter_;
  std::shared_ptr<lib::throttled::Domain> td_;
  std::shared_ptr<const lib::retry::Retryer> retryer_;
  lib::httpclient::Client& client_;
};

// Opens the location and checks the address and the bucket's credentials with the
// server. A client of null means the process-wide default client. The sanitise flag
// is not consulted: the errors name neither the server nor the bucket.
Result<std::shared_ptr<QuarnBackend>> Open(const Context& ctx, std::string serverAddr,
                                           std::map<std::string, std::string> authHeaders,
                                           std::shared_ptr<lib::throttled::Domain> td,
                                           std::shared_ptr<lib::semaphore::Semaphore> conn, bool sanitiseErrors,
                                           lib::httpclient::Client* client = nullptr);

// The retry policy of the check at opening: one attempt for a server named
// "localhost" or written "127.0.0.1" without a port, else the normal policy.
bool IsLocalServer(std::string_view serverAddr);

}  // namespace libquarn::storage::quarnbackend

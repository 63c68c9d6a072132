// A Storage Vault in one container of an OpenStack Swift object store (type 1007),
// over a small Swift client of our own: authentication by the identity service's
// version 1, 2 or 3 (named by the AuthURL), then object requests to the storage URL
// that it hands out, with the token in "X-Auth-Token" (authenticated again once when
// the store answers 401). Objects are never replaced.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "lib/httpclient/httpclient.h"
#include "lib/iowrappers/iowrappers.h"
#include "libquarn/destinationlocation.h"
#include "libquarn/storage/common/common.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::swift {

using common::FileInfo;
using common::LoadMultiParams;
using common::LoadResult;
using lib::Error;
using lib::Result;
using lib::context::Context;

// "v3", "v2" or "v1": the first that the address holds, in that order; empty for none.
std::string AuthVersion(std::string_view authURL);

// A reply other than the one expected.
class SwiftError final : public lib::errors::ErrorBase {
 public:
  SwiftError(int status, std::string text) : status_(status), text_(std::move(text)) {}
  std::string Text() const override { return text_; }
  int Status() const { return status_; }

 private:
  int status_;
  std::string text_;
};
// "Object Not Found" and "Container Not Found" are SwiftErrors of status 404.
bool IsNotFound(const Error& e);

struct ObjectInfo {
  std::string Name;
  int64_t Bytes = 0;
  // "last_modified" in seconds since 1970; 0 where it is missing or not a time.
  int64_t ModTime = 0;
  bool Subdir = false;
};

// The objects of a listing reply (format=json): names with their sizes and times,
// sub-folders.
Result<std::vector<ObjectInfo>> ParseObjectList(std::string_view text);

// What the identity service's JSON reply (versions 2 and 3) grants: the token (for
// version 3 the reply's "X-Subject-Token" header, given as subjectToken) and the public
// object-store address of the region (any region when region is empty).
struct Identity {
  std::string Token, StorageURL;
};
Result<Identity> ParseIdentityReply(std::string_view text, bool v3, std::string_view subjectToken,
                                    std::string_view region);
// What the version 1 reply grants: its status and its "X-Storage-Url" and
// "X-Auth-Token" headers.
Result<Identity> ParseIdentityV1Reply(int status, std::string storageURL, std::string token);

class Connection {
 public:
  Connection(SwiftDestinationLocation settings, lib::httpclient::Client& http);

  Error Authenticate(const Context& ctx);
  // A copy: a task that authenticates again replaces it.
  std::string StorageURL() const {
    lib::sync::MutexLock g(mu_);
    return storageURL_;
  }

  // The container's headers; a missing container is a "Container Not Found" error.
  Result<lib::httpclient::Headers> Container(const Context& ctx, const std::string& container);
  Error ContainerCreate(const Context& ctx, const std::string& container, const lib::httpclient::Headers& h);
  Result<std::unique_ptr<lib::httpclient::Response>> ObjectOpen(const Context& ctx, const std::string& container,
                                                                const std::string& name,
                                                                const lib::httpclient::Headers& h);
  // The object's size; a missing object is an "Object Not Found" error.
  Result<int64_t> Object(const Context& ctx, const std::string& container, const std::string& name);
  // Uploads the stream, whose MD5 is checked against the ETag the store replies with.
  // The body's bytes are drawn from td.
  Error ObjectPut(const Context& ctx, const std::string& container, const std::string& name, lib::io::Reader& body,
                  int64_t length, const std::string& contentType, std::shared_ptr<lib::throttled::Domain> td);
  Error ObjectDelete(const Context& ctx, const std::string& container, const std::string& name);
  // One page of the listing after marker; empty when the listing is exhausted.
  Result<std::vector<ObjectInfo>> ObjectsPage(const Context& ctx, const std::string& container,
                                              const std::string& prefix, const std::string& delimiter,
                                              const std::string& marker);

 private:
  struct Call {
    std::string Method, Container, Object, Query;
    lib::httpclient::Headers Headers;
    lib::io::ReadSeeker* Body = nullptr;
    int64_t Length = -1;
    std::shared_ptr<lib::throttled::Domain> Throttle = nullptr;
  };
  // With the token; a 401 authenticates again and sends once more (bodiless requests).
  Result<std::unique_ptr<lib::httpclient::Response>> Send(const Context& ctx, const Call& c);
  Error AuthV1(const Context& ctx);
  Error AuthJSON(const Context& ctx, bool v3);
  std::pair<std::string, std::string> Credentials() const;

  SwiftDestinationLocation s_;
  lib::httpclient::Client& http_;
  mutable lib::sync::Mutex mu_;
  std::string storageURL_ GUARDED_BY(mu_);
  std::string token_ GUARDED_BY(mu_);
};

class SwiftBackend final : public common::StorageLocation {
 public:
  SwiftBackend(std::unique_ptr<lib::httpclient::Client> own, std::unique_ptr<Connection> conn, std::string container,
               std::shared_ptr<lib::throttled::Domain> td, std::shared_ptr<lib::semaphore::Semaphore> sem);

  LIBQUARN_STORAGE_LOCATION_OVERRIDES
  ::lib::Result<std::vector<::lib::bufferpool::Buffer>> LoadMultiBuffers(
      const ::lib::context::Context& ctx, const std::vector<::libquarn::storage::common::LoadMultiParams>& reqs)
      override;

  const std::string& Location() const { return container_; }

 private:
  Error ListImpl(const Context& ctx, std::string_view dir, bool recursive, const common::StatListFunc& fn);

  lib::iowrappers::Counter downloaded_ = lib::iowrappers::NewCounter();
  lib::iowrappers::Counter uploaded_ = lib::iowrappers::NewCounter();
  std::unique_ptr<lib::httpclient::Client> own_;
  std::unique_ptr<Connection> conn_;
  std::shared_ptr<lib::semaphore::Semaphore> sem_;
  std::string container_;
  std::shared_ptr<lib::throttled::Domain> td_;
};

// Authenticates, and creates the container (with "X-Storage-Policy" when a default
// policy is set) when it does not exist. http: null for a client of the standard
// transport with 60 s time-outs.
Result<std::shared_ptr<SwiftBackend>> Open(const Context& ctx, const SwiftDestinationLocation& s,
                                           std::shared_ptr<lib::throttled::Domain> td,
                                           std::shared_ptr<lib::semaphore::Semaphore> sem, bool sanitiseErrors,
                                           lib::httpclient::Client* http = nullptr);

}  // namespace libquarn::storage::swift

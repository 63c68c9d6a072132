// A Storage Vault kept as block blobs in one Azure Blob container (type 1005). Data
// below 8 MiB is one Put Blob; larger data is cut into 4 MiB blocks that two uploaders
// stage in parallel while a reader prepares the next ones, and one Put Block List
// commits them, so a failed save leaves the blob's previous content (or nothing).
#pragma once

#include <memory>
#include <string>

#include "lib/iowrappers/iowrappers.h"
#include "libquarn/destinationlocation.h"
#include "libquarn/storage/azureblob/client.h"
#include "libquarn/storage/common/common.h"

namespace libquarn::storage::azureblob {

inline constexpr int64_t kSingleUploadLimit = 8 << 20;  // below: one request
inline constexpr int64_t kBlockSize = 4 << 20;
inline constexpr size_t kBlockQueue = 2;
inline constexpr int kBlockUploaders = 2;
inline constexpr int kListPageSize = 5000;
// The blob service domain of the public cloud, used when a location names no realm.
inline constexpr const char* kPublicCloudRealm = "core.windows.net";

// The ID of the block that covers [start, end): Base64 of "%016x%016x".
std::string BlockID(int64_t start, int64_t end);

// The realm without a leading "http://" or "https://" (and trailing "/"), and whether
// HTTPS is used: always, unless the realm named "http://". An empty realm is the
// public cloud's.
struct RealmChoice {
  std::string Realm;
  bool UseHTTPS = true;
};
RealmChoice ChooseRealm(std::string_view realm, std::string_view publicRealm = kPublicCloudRealm);

class AzureBlobBackend final : public common::StorageLocation {
 public:
  AzureBlobBackend(std::unique_ptr<Client> client, std::string container,
                   std::shared_ptr<lib::throttled::Domain> td, std::shared_ptr<lib::semaphore::Semaphore> sem);

  LIBQUARN_STORAGE_LOCATION_OVERRIDES
  ::lib::Result<std::vector<::lib::bufferpool::Buffer>> LoadMultiBuffers(
      const ::lib::context::Context& ctx, const std::vector<::libquarn::storage::common::LoadMultiParams>& reqs)
      override;

  Client& BlobClient() { return *client_; }
  const std::string& Container() const { return container_; }

 private:
  Error SaveSingle(const Context& ctx, std::string_view path, lib::io::ReadSeeker& data, int64_t size);
  Error SaveBlocks(const Context& ctx, std::string_view path, lib::io::ReadSeeker& data, int64_t size);
  Error Walk(const Context& ctx, std::string_view dir, bool recursive,
             const std::function<Error(const BlobItem&, std::string_view rel)>& fn);

  lib::iowrappers::Counter uploadBytes_ = lib::iowrappers::NewCounter();
  lib::iowrappers::Counter downloadBytes_ = lib::iowrappers::NewCounter();
  std::unique_ptr<Client> client_;
  std::string container_;
  std::shared_ptr<lib::throttled::Domain> td_;
  std::shared_ptr<lib::semaphore::Semaphore> sem_;
};

// Opens the container of the location block, creating it when it does not exist.
// The sanitise flag is not consulted. A client of null means the process-wide
// default HTTP client.
Result<std::shared_ptr<AzureBlobBackend>> Open(const Context& ctx, const AzureDestinationLocation& loc,
                                               std::shared_ptr<lib::throttled::Domain> td,
                                               std::shared_ptr<lib::semaphore::Semaphore> sem, bool sanitiseErrors,
                                               std::string_view publicRealm = kPublicCloudRealm,
                                               lib::httpclient::Client* http = nullptr);

// Runs op under the standard retry policy; a service error whose status is outside
// 500 to 599 is not retried, every other failure is.
Error RetryOn500(const Context& ctx, const std::function<Error(const Context&)>& op);

}  // namespace libquarn::storage::azureblob

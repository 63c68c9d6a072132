// A Storage Vault in one bucket of an S3-compatible object store (type 1000). Every
// path is an object key below the bucket (the factory's prefix layer adds the vault's
// folder). Objects are never replaced: every put is conditional on the key being new.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/iowrappers/iowrappers.h"
#include "libquarn/storage/common/common.h"
#include "libquarn/storage/s3/client.h"

namespace libquarn::storage::s3 {

using common::FileInfo;
using common::LoadMultiParams;
using common::LoadResult;

// The host names of providers that get special treatment. The defaults are the
// providers' own; QUARN_S3_GCS_HOST, QUARN_S3_WASABI_DOMAIN and QUARN_S3_WASABI_HOSTS
// (comma-separated "region=host" pairs, "global" for the global endpoint) replace them.
struct ProviderHosts {
  // Google Cloud Storage's S3-compatible endpoint.
  std::string GCS = "storage.googleapis.com";
  // A server whose lower-cased name ends with "." + this domain is a Wasabi server.
  std::string WasabiDomain = "wasabisys.com";
  // Explicit endpoint hosts by region ("global" for the global one); any other region
  // is "s3.REGION." + WasabiDomain, the global one "s3." + WasabiDomain.
  std::vector<std::pair<std::string, std::string>> WasabiHosts;

  std::string WasabiHost(const std::string& region) const;
  static ProviderHosts FromEnvironment();
};

inline constexpr const char* kAppName = "QuarnBackup";
inline constexpr const char* kAppVersion = "20.2.0";
inline constexpr const char* kGCSAppVersion = "20.2.0 (GPN:Partner_QuarnBackup;)";

struct Settings {
  std::string S3Server;
  bool S3UsesTLS = false;
  std::string S3AccessKey, S3SecretKey, S3BucketName, S3Subdir;
  bool S3UsesV2Signing = false;
};

// What tests replace: the HTTP client, the provider hosts, the client's retry pace.
struct Options {
  lib::httpclient::Client* HTTP = nullptr;  // null: a client of the standard transport
  std::optional<ProviderHosts> Hosts;        // none: FromEnvironment()
  int ClientAttempts = 3;
  std::chrono::milliseconds ClientRetryDelay{1000};
};

class S3Backend final : public common::StorageLocation {
 public:
  S3Backend(std::unique_ptr<Client> client, std::unique_ptr<lib::httpclient::Client> ownHTTP, std::string bucket,
            std::optional<lib::errors::Replacer> sanitiser, std::shared_ptr<lib::throttled::Domain> td,
            std::shared_ptr<lib::semaphore::Semaphore> sem);

  LIBQUARN_STORAGE_LOCATION_OVERRIDES
  ::lib::Result<std::vector<::lib::bufferpool::Buffer>> LoadMultiBuffers(
      const ::lib::context::Context& ctx, const std::vector<::libquarn::storage::common::LoadMultiParams>& reqs)
      override;

  // The endpoint host in use (after region discovery).
  const std::string& Host() const { return client_->Config().Host; }
  const Client& S3Client() const { return *client_; }
  // Creates the bucket when it does not exist yet.
  Error EnsureBucket(const Context& ctx);

 private:
  Error Sanitise(Error e) const;
  // The object's bytes from off, length of them (0: to its end), as the response's
  // measured body, which holds a connection token until it is closed.
  Result<std::unique_ptr<lib::io::ReadCloser>> openRange(const Context& ctx, std::string_view path, int64_t off,
                                                         int64_t length);
  // openRange, with the rest of a reply abandoned as too slow asked for again.
  Result<std::unique_ptr<lib::io::ReadCloser>> resumingRange(const Context& ctx, std::string_view path, int64_t off,
                                                             int64_t length);
  Error ListImpl(const Context& ctx, std::string_view dir, bool recursive, const common::StatListFunc& fn);

  lib::iowrappers::Counter uploaded_ = lib::iowrappers::NewCounter();
  lib::iowrappers::Counter downloaded_ = lib::iowrappers::NewCounter();
  std::unique_ptr<lib::httpclient::Client> ownHTTP_;
  std::unique_ptr<Client> client_;
  std::shared_ptr<lib::semaphore::Semaphore> sem_;
  std::string bucketname_;
  std::optional<lib::errors::Replacer> sanitiser_;
  std::shared_ptr<lib::throttled::Domain> td_;
  // Cleared for good when the store answers 501 to "If-None-Match".
  std::atomic<bool> conditionalPuts_{true};
};

// The host that a Wasabi server's bucket is reached at: the endpoint of the region
// that the first answering endpoint reports; the server itself when it is not a Wasabi
// server or no endpoint answers.
std::string MaybeTransformWasabiLocation(const Context& ctx, const std::string& server, const Settings& s,
                                         const ProviderHosts& hosts, const Options& o);

Result<std::shared_ptr<S3Backend>> Open(const Context& ctx, const Settings& s,
                                        std::shared_ptr<lib::throttled::Domain> td,
                                        std::shared_ptr<lib::semaphore::Semaphore> sem, bool sanitiseErrors,
                                        const Options& o = {});

}  // namespace libquarn::storage::s3

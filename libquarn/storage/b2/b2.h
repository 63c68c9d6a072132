// A Storage Vault kept as files in one B2 bucket (type 1008), on the native-API client
// of client.h. A save streams the data into the client's writer (one upload, or a
// large file in parts); a remove deletes every version of the name, so that no older
// version comes back; listings skip hide markers, unfinished large files, folder
// entries and ".bzEmpty" placeholders.
#pragma once

#include <memory>
#include <string>

#include "lib/iowrappers/iowrappers.h"
#include "libquarn/storage/b2/client.h"
#include "libquarn/storage/common/common.h"

namespace libquarn::storage::b2 {

inline constexpr int kListPageSize = 1000;

// "" when the bucket name is usable, else the reason: 6 to 50 bytes of letters,
// digits and "-".
std::string CheckBucketName(std::string_view name);

class b2Backend final : public common::StorageLocation {
 public:
  b2Backend(std::unique_ptr<Client> client, Bucket bucket, std::shared_ptr<lib::semaphore::Semaphore> sem,
            std::shared_ptr<lib::throttled::Domain> td);

  LIBQUARN_STORAGE_LOCATION_OVERRIDES
  ::lib::Result<std::vector<::lib::bufferpool::Buffer>> LoadMultiBuffers(
      const ::lib::context::Context& ctx, const std::vector<::libquarn::storage::common::LoadMultiParams>& reqs)
      override;

  Client& B2Client() { return *client_; }
  const Bucket& B2Bucket() const { return bucket_; }

 private:
  Error Walk(const Context& ctx, std::string_view dir, bool recursive,
             const std::function<Error(const FileVersion&, const std::string& rel)>& fn);

  lib::iowrappers::Counter uploaded_ = lib::iowrappers::NewCounter();
  lib::iowrappers::Counter downloaded_ = lib::iowrappers::NewCounter();
  std::unique_ptr<Client> client_;
  Bucket bucket_;
  std::shared_ptr<lib::semaphore::Semaphore> sem_;
  std::shared_ptr<lib::throttled::Domain> td_;
};

// A client of the service for the account, authorised at once; the settings give the
// rest (API address, transport, retries). A failure is wrapped with "b2.NewClient".
Result<std::unique_ptr<Client>> NewClient(const Context& ctx, std::string accountID, std::string applicationKey,
                                          ClientSettings s = {});

struct OpenSettings {
  std::string AccountID;
  std::string ApplicationKey;
  std::string Bucket;
  std::string APIURL = kDefaultAPIURL;
  // Tests set the transport, the retry waits and the part size here.
  ClientSettings Client;
};

// Authorises the account and finds the bucket. The prefix is applied by the
// factory's prefix layer; the sanitise flag is not consulted.
Result<std::shared_ptr<b2Backend>> Open(const Context& ctx, OpenSettings s, std::shared_ptr<lib::throttled::Domain> td,
                                        std::shared_ptr<lib::semaphore::Semaphore> sem, bool sanitiseErrors);

}  // namespace libquarn::storage::b2

// A vault on an FTP or FTPS server (type 1004), over the ferrant client's pool of
// logged-in connections. Files are uploaded under a temporary name and then renamed
// into place; a stored file is never replaced. Paths are full server paths (the
// prefix layer above puts the vault's folder in front).
#pragma once

#include <atomic>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>

#include "libquarn/ferrant/ferrant.h"
#include "libquarn/storage/common/common.h"
#include "libquarn/storage/ftp/defaults.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::ftp {

using common::StorageLocation;
using lib::Error;
using lib::Result;
using lib::context::Context;

struct Settings {
  std::string FTPServer;
  std::string FTPUsername;
  std::string FTPPassword;
  bool FTPBaseUseHomeDirectory = false;
  std::string FTPCustomBaseDirectory;
  int64_t FTPSMode = 0;
  int64_t FTPPort = 0;
  int64_t FTPMaxConnections = 0;
  bool FTPAcceptInvalidSSL = false;
  // The trusted certificate authorities (a PEM file); empty: the system's store.
  std::string CAFile;
};

// The host and the port the settings name: a port inside FTPServer wins, then FTPPort,
// then the mode's default (21, or 990 for implicit TLS).
Result<std::pair<std::string, int>> HostPort(std::string_view server, int64_t mode, int64_t port);

// The client's settings for the vault on host: its login, its connections per server
// address (FTPMaxConnections, or the default when it is 0 or less) and its TLS.
ferrant::Config ClientConfig(const Settings& s, const std::string& host);

class FTPBackend final : public StorageLocation {
 public:
  FTPBackend(std::unique_ptr<ferrant::Client> c, std::shared_ptr<lib::throttled::Domain> td);
  ~FTPBackend() override;

  LIBQUARN_STORAGE_LOCATION_OVERRIDES
  ::lib::Result<std::vector<::lib::bufferpool::Buffer>> LoadMultiBuffers(
      const ::lib::context::Context& ctx, const std::vector<::libquarn::storage::common::LoadMultiParams>& reqs)
      override;

  // The server's working folder right after login.
  const std::string& InitialHomeDirectory() const { return initialHomeDirectory_; }

 private:
  friend Result<std::shared_ptr<FTPBackend>> Open(const Context&, const Settings&,
                                                  std::shared_ptr<lib::throttled::Domain>);
  Error requireDirectories(const std::string& dir);
  bool known(const std::string& dir);
  Error recursiveList(const Context& ctx, const std::string& dir, const std::string& rel, bool recursive,
                      const common::StatListFunc& fn);
  // The server's size of the file: nullopt when it cannot tell (no SIZE, or refused).
  Result<std::optional<int64_t>> size(const std::string& path);

  std::shared_ptr<std::atomic<int64_t>> uploadBytes_;
  std::shared_ptr<std::atomic<int64_t>> downloadBytes_;
  std::unique_ptr<ferrant::Client> c_;
  std::shared_ptr<lib::throttled::Domain> td_;
  std::string initialHomeDirectory_;
  lib::sync::SharedMutex knownDirectoriesMtx_;
  std::set<std::string> knownDirectories_ GUARDED_BY(knownDirectoriesMtx_);
};

// Connects (the login happens with the first operation, which is the working-folder
// query) and, unless the home folder is the base, creates the custom base folder.
Result<std::shared_ptr<FTPBackend>> Open(const Context& ctx, const Settings& s,
                                         std::shared_ptr<lib::throttled::Domain> td);

}  // namespace libquarn::storage::ftp

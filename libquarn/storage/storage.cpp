/*
 * Opens the backend that a location record asks for and, for most remote types, wraps it in the
 * prefix layer so that the vault lives in one folder. Missing limitations are filled in first,
 * then a switch on the destination type copies the record's fields into the backend's settings. A
 * spanned record calls the same function for each of its targets and passes the opened ones on.
 * Small helpers work out folders and service addresses, two of which the environment can override.
 */
#include "libquarn/storage/storage.h"

#include <cstdlib>

#include "lib/fs/fs.h"
#include "lib/semaphore/semaphore.h"
#include "lib/throttled/throttled.h"
#include "libquarn/storage/azureblob/azureblob.h"
#include "libquarn/storage/b2/b2.h"
#include "libquarn/storage/ftp/ftp.h"
#include "libquarn/storage/inside/inside.h"
#include "libquarn/storage/local/local.h"
#include "libquarn/storage/quarnbackend/quarnbackend.h"
#include "libquarn/storage/s3/s3.h"
#include "libquarn/storage/sftp/sftp.h"
#include "libquarn/storage/spanned/spanned.h"
#include "libquarn/storage/swift/swift.h"

namespace libquarn::storage {

namespace errors = lib::errors;

// Strips single characters, not whole path segments: a cleaned "../../x" becomes "x", and ".cfg/x"
// becomes "cfg/x". If only dots and slashes remain, as in "..", the default folder is used.
std::string S3Prefix(std::string_view subdir) {
  if (subdir.empty()) return "backup-data";
  std::string p = lib::fs::Clean(subdir);
  size_t i = p.find_first_not_of("./");
  p = i == std::string::npos ? std::string() : p.substr(i);
  return p.empty() ? "backup-data" : p;
}

// Only leading slashes go: "//a/b/" becomes "a/b/". Unlike S3Prefix there is no default folder, so
// "/" gives an empty prefix.
std::string B2Prefix(std::string_view prefix) {
  size_t i = prefix.find_first_not_of('/');
  return i == std::string_view::npos ? std::string() : std::string(prefix.substr(i));
}

namespace {

lib::Error NotInThisBuild(uint64_t type) {
  return errors::Errorf("Storage Vault type %d is not available in this build", type);
}

}  // namespace

// A variable that is set but empty counts as unset. The environment is read on each call, so a
// change affects vaults opened later.
std::string AzurePublicRealm() {
  const char* v = std::getenv("QUARN_AZURE_PUBLIC_REALM");
  return v && *v ? v : azureblob::kPublicCloudRealm;
}

std::string B2APIURL() {
  const char* v = std::getenv("QUARN_B2_API_URL");
  return v && *v ? v : b2::kDefaultAPIURL;
}

lib::Result<std::shared_ptr<StorageLocation>> Open(const lib::context::Context& ctx, DestinationLocation loc,
                                                   std::optional<AccessLimitations> limits) {
  AccessLimitations lim;
  // Works on a copy and fills the gaps before the switch, so every case can rely on both limits
  // being present, and the recursive call for span targets passes on the same objects instead of
  // creating new ones.
  if (limits) lim = *limits;
  if (!lim.SpeedLimit) lim.SpeedLimit = std::make_shared<lib::throttled::Domain>();
  if (!lim.ConnLimit) lim.ConnLimit = lib::semaphore::Infinite();

  switch (loc.DestinationType) {
    case DestinationTypeLocal: {
      auto l = local::Open(ctx, loc.LocalcopyPath, loc.LocalcopyWinSMBUsername, loc.LocalcopyWinSMBPassword,
                           loc.LocalcopyWinSMBPasswordFormat, lim.SpeedLimit, lim.ConnLimit, lim.SanitiseErrors);
      if (!l) return Fail(l.error());
      return std::shared_ptr<StorageLocation>(*l);
    }
    case DestinationTypeSpanned: {
      std::vector<std::shared_ptr<StorageLocation>> targets;
      // Used when a later target fails to open, so that those already opened do not stay open.
      // Their close errors are ignored because the caller gets the error that caused the failure.
      auto closeAll = [&] {
        for (auto& t : targets) t->Close().Ignore();
      };
      // A record without targets leaves the vector empty, and spanned::Open then turns it down
      // with an error.
      if (loc.SpanTargets) {
        for (const auto& t : *loc.SpanTargets) {
          // Passing lim makes the targets share one bandwidth domain and one connection limit;
          // they do not get a full allowance each.
          auto opened = Open(ctx, t, lim);
          if (!opened) {
            closeAll();
            return Fail(opened.error());
          }
          targets.push_back(*opened);
        }
      }
      return spanned::Open(ctx, std::move(targets));
    }
    // The backends of these types come with their own packages; their folder under
    // the prefix layer is fixed here: S3Prefix(S3Subdir), SFTPRemotePath or the SFTP
    // home folder, the FTP home folder or FTPCustomBaseDirectory, AZBPrefix,
    // Swift.Prefix and B2Prefix(B2.Prefix). 1003 takes no prefix.
    case DestinationTypeQuarn: {
      // The bucket and its key travel as headers with these names, not as part of a path.
      auto q = quarnbackend::Open(ctx, loc.QuarnServer,
                                  {{"X-Quarn-Bucket", loc.QuarnBucket}, {"X-Quarn-BucketKey", loc.QuarnBucketKey}},
                                  lim.SpeedLimit, lim.ConnLimit, lim.SanitiseErrors);
      if (!q) return Fail(q.error());
      return std::shared_ptr<StorageLocation>(*q);
    }
    case DestinationTypeFTP: {
      const FTPDestinationLocation& f = loc;
      // The values are positional and must follow the field order of ftp::Settings; swapping two
      // neighbours of the same type would still compile.
      ftp::Settings s{f.FTPServer,     f.FTPUsername, f.FTPPassword,       f.FTPBaseUseHomeDirectory,
                      f.FTPCustomBaseDirectory, f.FTPSMode, f.FTPPort, f.FTPMaxConnections, f.FTPAcceptInvalidSSL, {}};
      auto b = ftp::Open(ctx, s, lim.SpeedLimit);
      if (!b) return Fail(b.error());
      // The home directory is asked of the opened backend, so the prefix can only be settled after
      // ftp::Open has succeeded.
      std::string prefix = f.FTPBaseUseHomeDirectory ? (*b)->InitialHomeDirectory() : f.FTPCustomBaseDirectory;
      return inside::Open(ctx, *b, prefix);
    }
    case DestinationTypeAzure: {
      const AzureDestinationLocation& a = loc;
      auto b = azureblob::Open(ctx, a, lim.SpeedLimit, lim.ConnLimit, lim.SanitiseErrors, AzurePublicRealm());
      if (!b) return Fail(b.error());
      return inside::Open(ctx, *b, a.AZBPrefix);
    }
    case DestinationTypeB2: {
      const B2DestinationLocation& v = loc.B2;
      b2::OpenSettings s;
      s.AccountID = v.AccountID;
      s.ApplicationKey = v.Key;
      s.Bucket = v.Bucket;
      s.APIURL = B2APIURL();
      auto b = b2::Open(ctx, s, lim.SpeedLimit, lim.ConnLimit, lim.SanitiseErrors);
      if (!b) return Fail(b.error());
      return inside::Open(ctx, *b, B2Prefix(v.Prefix));
    }
    case DestinationTypeS3: {
      const S3DestinationLocation& l = loc;
      s3::Settings s{l.S3Server,     l.S3UsesTLS, l.S3AccessKey,    l.S3SecretKey,
                     l.S3BucketName, l.S3Subdir,  l.S3UsesV2Signing};
      auto b = s3::Open(ctx, s, lim.SpeedLimit, lim.ConnLimit, lim.SanitiseErrors);
      if (!b) return Fail(b.error());
      // An empty S3Subdir puts the vault in "backup-data" and not in the root of the bucket.
      return inside::Open(ctx, *b, S3Prefix(l.S3Subdir));
    }
    case DestinationTypeSwift: {
      auto b = swift::Open(ctx, loc.Swift, lim.SpeedLimit, lim.ConnLimit, lim.SanitiseErrors);
      if (!b) return Fail(b.error());
      return inside::Open(ctx, *b, loc.Swift.Prefix);
    }
    case DestinationTypeSFTP: {
      const SFTPDestinationLocation& f = loc;
      sftp::Settings s{f.SFTPServer,   f.SFTPUsername,   f.SFTPRemotePath,
                       f.SFTPAuthMode, f.SFTPPassword,   f.SFTPPrivateKey,
                       f.SFTPCustomAuth_UseKnownHostsFile, f.SFTPCustomAuth_KnownHostsFile};
      // The connection count is not taken from the location record; vaults use the constant of the
      // sftp package.
      s.Connections = sftp::kVaultConnections;
      auto b = sftp::Open(ctx, s, lim.SpeedLimit, lim.ConnLimit, lim.SanitiseErrors);
      if (!b) return Fail(b.error());
      std::string prefix = sftp::CleanRemotePath(f.SFTPRemotePath);
      // A remote path that is empty after cleaning selects the login's home directory, which is
      // known only from the opened backend.
      if (prefix.empty()) prefix = (*b)->InitialHomeDirectory();
      return inside::Open(ctx, *b, prefix);
    }
      return Fail(NotInThisBuild(loc.DestinationType));
    default:
      return Fail(errors::New("Unknown Storage Vault type"));
  }
}

}  // namespace libquarn::storage

// Where a Storage Vault lives: a storage type code and, side by side, one settings
// block of every provider kind; only the block that the code names is used. The
// blocks' fields stand directly in the location (they are embedded), except Swift and
// B2, which are nested objects. A spanned location lists further locations, nested to
// any depth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json/record.h"

namespace libquarn {

// Storage type codes (DestinationType).
inline constexpr uint64_t DestinationTypeS3 = 1000;
inline constexpr uint64_t DestinationTypeSFTP = 1001;
inline constexpr uint64_t DestinationTypeLocal = 1002;
inline constexpr uint64_t DestinationTypeQuarn = 1003;
inline constexpr uint64_t DestinationTypeFTP = 1004;
inline constexpr uint64_t DestinationTypeAzure = 1005;
inline constexpr uint64_t DestinationTypeSpanned = 1006;
inline constexpr uint64_t DestinationTypeSwift = 1007;
inline constexpr uint64_t DestinationTypeB2 = 1008;

// SFTPAuthMode values.
inline constexpr uint64_t SftpAuthModeNative = 0;
inline constexpr uint64_t SftpAuthModePassword = 1;
inline constexpr uint64_t SftpAuthModePrivateKey = 2;

// FTPSMode values.
inline constexpr int64_t FTPSModePlain = 0;
inline constexpr int64_t FTPSModeImplicit = 1;
inline constexpr int64_t FTPSModeExplicit = 2;

// Password format codes of the share passwords: 0 plain text; 2000, 2001 and 2002
// encrypted under the account password in that secret format.
inline constexpr uint64_t PasswordFormatPlain = 0;

// The backup server's own storage (1003).
struct QuarnDestinationLocation {
  std::string QuarnServer;
  std::string QuarnBucket;
  std::string QuarnBucketKey;  // secret
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = QuarnDestinationLocation;
    return Members(Member("QuarnServer", &T::QuarnServer), Member("QuarnBucket", &T::QuarnBucket),
                   Member("QuarnBucketKey", &T::QuarnBucketKey));
  }
  bool operator==(const QuarnDestinationLocation&) const = default;
};

// An S3-compatible object store (1000).
struct S3DestinationLocation {
  std::string S3Server;  // host[:port], no scheme
  bool S3UsesTLS = false;
  std::string S3AccessKey;
  std::string S3SecretKey;  // secret
  std::string S3BucketName;
  std::string S3Subdir;
  bool S3UsesV2Signing = false;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = S3DestinationLocation;
    return Members(Member("S3Server", &T::S3Server), Member("S3UsesTLS", &T::S3UsesTLS),
                   Member("S3AccessKey", &T::S3AccessKey), Member("S3SecretKey", &T::S3SecretKey),
                   Member("S3BucketName", &T::S3BucketName), Member("S3Subdir", &T::S3Subdir),
                   Member("S3UsesV2Signing", &T::S3UsesV2Signing));
  }
  bool operator==(const S3DestinationLocation&) const = default;
};

// An SFTP server (1001).
struct SFTPDestinationLocation {
  std::string SFTPServer;  // host[:port], port 22 when none
  std::string SFTPUsername;
  std::string SFTPRemotePath;
  uint64_t SFTPAuthMode = SftpAuthModeNative;
  std::string SFTPPassword;    // secret
  std::string SFTPPrivateKey;  // secret, PEM
  bool SFTPCustomAuth_UseKnownHostsFile = false;
  std::string SFTPCustomAuth_KnownHostsFile;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = SFTPDestinationLocation;
    return Members(Member("SFTPServer", &T::SFTPServer), Member("SFTPUsername", &T::SFTPUsername),
                   Member("SFTPRemotePath", &T::SFTPRemotePath), Member("SFTPAuthMode", &T::SFTPAuthMode),
                   Member("SFTPPassword", &T::SFTPPassword), Member("SFTPPrivateKey", &T::SFTPPrivateKey),
                   Member("SFTPCustomAuth_UseKnownHostsFile", &T::SFTPCustomAuth_UseKnownHostsFile),
                   Member("SFTPCustomAuth_KnownHostsFile", &T::SFTPCustomAuth_KnownHostsFile));
  }
  bool operator==(const SFTPDestinationLocation&) const = default;
};

// An FTP or FTPS server (1004).
struct FTPDestinationLocation {
  std::string FTPServer;
  std::string FTPUsername;
  std::string FTPPassword;  // secret
  bool FTPBaseUseHomeDirectory = false;
  std::string FTPCustomBaseDirectory;
  int64_t FTPSMode = FTPSModePlain;
  int64_t FTPPort = 0;
  int64_t FTPMaxConnections = 0;
  bool FTPAcceptInvalidSSL = false;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = FTPDestinationLocation;
    return Members(Member("FTPServer", &T::FTPServer), Member("FTPUsername", &T::FTPUsername),
                   Member("FTPPassword", &T::FTPPassword),
                   Member("FTPBaseUseHomeDirectory", &T::FTPBaseUseHomeDirectory),
                   Member("FTPCustomBaseDirectory", &T::FTPCustomBaseDirectory), Member("FTPSMode", &T::FTPSMode),
                   Member("FTPPort", &T::FTPPort), Member("FTPMaxConnections", &T::FTPMaxConnections),
                   Member("FTPAcceptInvalidSSL", &T::FTPAcceptInvalidSSL));
  }
  bool operator==(const FTPDestinationLocation&) const = default;
};

// An Azure Blob Storage container (1005).
struct AzureDestinationLocation {
  std::string AZBAccountName;
  std::string AZBAccountKey;  // secret
  std::string AZBContainer;
  std::string AZBRealm;
  std::string AZBPrefix;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = AzureDestinationLocation;
    return Members(Member("AZBAccountName", &T::AZBAccountName), Member("AZBAccountKey", &T::AZBAccountKey),
                   Member("AZBContainer", &T::AZBContainer), Member("AZBRealm", &T::AZBRealm),
                   Member("AZBPrefix", &T::AZBPrefix));
  }
  bool operator==(const AzureDestinationLocation&) const = default;
};

// A local folder or a folder on a Windows network share (1002).
struct LocalDestinationLocation {
  std::string LocalcopyPath;
  std::string LocalcopyWinSMBUsername;
  std::string LocalcopyWinSMBPassword;  // secret, in the format of the next field
  uint64_t LocalcopyWinSMBPasswordFormat = PasswordFormatPlain;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = LocalDestinationLocation;
    return Members(Member("LocalcopyPath", &T::LocalcopyPath),
                   Member("LocalcopyWinSMBUsername", &T::LocalcopyWinSMBUsername),
                   Member("LocalcopyWinSMBPassword", &T::LocalcopyWinSMBPassword),
                   Member("LocalcopyWinSMBPasswordFormat", &T::LocalcopyWinSMBPasswordFormat));
  }
  bool operator==(const LocalDestinationLocation&) const = default;
};

// An OpenStack Swift container (1007); every field is left out of JSON when empty.
struct SwiftDestinationLocation {
  std::string Username;
  std::string APIKey;  // secret
  std::string Region;
  std::string AuthURL;
  std::string Domain;
  std::string Tenant;
  std::string TenantDomain;
  std::string TenantID;
  std::string TrustID;
  std::string AuthToken;  // secret
  std::string Prefix;
  std::string Container;
  std::string DefaultContainerPolicy;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = SwiftDestinationLocation;
    return Members(Member("Username", &T::Username, kOmitEmpty), Member("APIKey", &T::APIKey, kOmitEmpty),
                   Member("Region", &T::Region, kOmitEmpty), Member("AuthURL", &T::AuthURL, kOmitEmpty),
                   Member("Domain", &T::Domain, kOmitEmpty), Member("Tenant", &T::Tenant, kOmitEmpty),
                   Member("TenantDomain", &T::TenantDomain, kOmitEmpty),
                   Member("TenantID", &T::TenantID, kOmitEmpty), Member("TrustID", &T::TrustID, kOmitEmpty),
                   Member("AuthToken", &T::AuthToken, kOmitEmpty), Member("Prefix", &T::Prefix, kOmitEmpty),
                   Member("Container", &T::Container, kOmitEmpty),
                   Member("DefaultContainerPolicy", &T::DefaultContainerPolicy, kOmitEmpty));
  }
  bool operator==(const SwiftDestinationLocation&) const = default;
};

// A Backblaze B2 bucket (1008); every field is left out of JSON when empty or 0.
struct B2DestinationLocation {
  std::string AccountID;
  std::string Key;  // secret
  std::string Bucket;
  std::string Prefix;
  int64_t MaxConnections = 0;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = B2DestinationLocation;
    return Members(Member("AccountID", &T::AccountID, kOmitEmpty), Member("Key", &T::Key, kOmitEmpty),
                   Member("Bucket", &T::Bucket, kOmitEmpty), Member("Prefix", &T::Prefix, kOmitEmpty),
                   Member("MaxConnections", &T::MaxConnections, kOmitEmpty));
  }
  bool operator==(const B2DestinationLocation&) const = default;
};

// The credentials of one Windows network share, kept as JSON text in the properties
// of a files Protected Item under keys that begin with "SMBAUTH".
struct WinSMBAuth {
  std::string SharePath;
  std::string Username;
  std::string Password;  // secret, in the format of the next field
  uint64_t PasswordFormat = PasswordFormatPlain;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = WinSMBAuth;
    return Members(Member("SharePath", &T::SharePath), Member("Username", &T::Username),
                   Member("Password", &T::Password), Member("PasswordFormat", &T::PasswordFormat));
  }
  bool operator==(const WinSMBAuth&) const = default;
};

struct DestinationLocation;

// The members of a spanned location, in order. Absent (no list) and present but empty
// differ in JSON (null against []); the repair makes an absent list empty.
struct SpannedDestinationLocation {
  std::optional<std::vector<DestinationLocation>> SpanTargets;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("SpanTargets", &SpannedDestinationLocation::SpanTargets));
  }
  bool operator==(const SpannedDestinationLocation&) const;
};

// A union in meaning only: every block is present, kept and encoded whatever the type.
struct DestinationLocation : QuarnDestinationLocation,
                             S3DestinationLocation,
                             SFTPDestinationLocation,
                             FTPDestinationLocation,
                             AzureDestinationLocation,
                             LocalDestinationLocation,
                             SpannedDestinationLocation {
  uint64_t DestinationType = 0;
  SwiftDestinationLocation Swift;
  B2DestinationLocation B2;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DestinationLocation;
    return Members(Member("DestinationType", &T::DestinationType), EmbedBase<QuarnDestinationLocation>(),
                   EmbedBase<S3DestinationLocation>(), EmbedBase<SFTPDestinationLocation>(),
                   EmbedBase<FTPDestinationLocation>(), EmbedBase<AzureDestinationLocation>(),
                   EmbedBase<LocalDestinationLocation>(), Member("Swift", &T::Swift), Member("B2", &T::B2),
                   EmbedBase<SpannedDestinationLocation>());
  }

  // Rewrites an Amazon S3 regional host name to the main endpoint, makes an absent
  // member list empty, and repairs every member, at every depth. Never fails.
  void Repair();
  bool operator==(const DestinationLocation&) const = default;
};

// Amazon's public S3 host-name suffix and main endpoint, used by Repair.
inline constexpr std::string_view kAmazonS3HostSuffix = ".amazonaws.com";
inline constexpr std::string_view kAmazonS3MainEndpoint = "s3.amazonaws.com";

}  // namespace libquarn

// The settings of an SSH server through which a connection is tunnelled, and the
// client settings built from them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/json/record.h"

struct ssh_key_struct;

namespace libquarn {

using SSHAuthMode = uint64_t;
inline constexpr SSHAuthMode SSHAuthModePassword = 1;
inline constexpr SSHAuthMode SSHAuthModePrivateKey = 2;

// A public or private key of the SSH library.
using SSHKey = std::shared_ptr<ssh_key_struct>;

// Whether a server's host key is accepted for the address dialled ("host:port").
class SSHHostKeyCheck {
 public:
  // Accepts whatever key the server presents.
  static SSHHostKeyCheck AcceptAny();
  // Reads and parses the known-hosts files (OpenSSH's format); a file that cannot be
  // read or parsed fails, unless missingIsEmpty and it does not exist.
  static lib::Result<SSHHostKeyCheck> FromKnownHostsFiles(const std::vector<std::string>& files,
                                                          bool missingIsEmpty = false);

  // None when the key is listed for the address; otherwise an error that says whether
  // the host is unknown or its key has changed.
  lib::Error Check(std::string_view address, const SSHKey& serverKey) const;
  bool AcceptsAny() const { return acceptAny_; }

 private:
  struct Line {
    std::string file;
    size_t number = 0;
    std::string text;  // host patterns, key type and key, as written
    bool revoked = false;
  };
  bool acceptAny_ = false;
  std::vector<Line> lines_;
};

struct SSHAuthMethod {
  enum class Kind { Password, PublicKey };
  Kind kind = Kind::Password;
  std::string password;       // secret
  std::vector<SSHKey> keys;   // signing keys
};

// The settings of one SSH client connection. The SSH library's defaults apply to the
// time-outs, the algorithms and the client version.
struct SSHClientConfig {
  std::string User;
  SSHHostKeyCheck HostKey = SSHHostKeyCheck::AcceptAny();
  std::vector<SSHAuthMethod> Auth;
};

struct SSHConnection {
  std::string SSHServer;  // "host:port", dialled as it stands
  std::string SSHUsername;
  libquarn::SSHAuthMode SSHAuthMode = 0;
  std::string SSHPassword;    // secret
  std::string SSHPrivateKey;  // secret
  bool SSHCustomAuth_UseKnownHostsFile = false;
  std::string SSHCustomAuth_KnownHostsFile;
  // The user's explicit choice to accept whatever host key answers; written only when
  // set.
  bool SSHCustomAuth_AllowAnyHostKey = false;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = SSHConnection;
    return Members(Member("SSHServer", &T::SSHServer), Member("SSHUsername", &T::SSHUsername),
                   Member("SSHAuthMode", &T::SSHAuthMode), Member("SSHPassword", &T::SSHPassword),
                   Member("SSHPrivateKey", &T::SSHPrivateKey),
                   Member("SSHCustomAuth_UseKnownHostsFile", &T::SSHCustomAuth_UseKnownHostsFile),
                   Member("SSHCustomAuth_KnownHostsFile", &T::SSHCustomAuth_KnownHostsFile),
                   Member("SSHCustomAuth_AllowAnyHostKey", &T::SSHCustomAuth_AllowAnyHostKey, kOmitEmpty));
  }

  // The client settings, or an error that names the unusable part ("Known hosts
  // file: ...", "Parsing SSH private key: ..."); the secrets never appear in it. With
  // the known-hosts flag off the server's key is checked against the user's and the
  // system's known-hosts files (systemFiles; a missing file counts as empty); with
  // SSHCustomAuth_AllowAnyHostKey no file is read and any key is accepted.
  lib::Result<SSHClientConfig> ClientConfig() const;
  lib::Result<SSHClientConfig> ClientConfig(const std::vector<std::string>& systemFiles) const;
  bool operator==(const SSHConnection&) const = default;
};

// The home folder of the account that runs the process, where OpenSSH's client keeps
// its files: the account database's entry, HOME only when the database has none.
std::string HomeDir();
// Replaces the lookup (tests point it at a folder of their own); null restores it.
void SetHomeDirLookup(std::function<std::string()> lookup);

// HomeDir()/.ssh/known_hosts and /etc/ssh/ssh_known_hosts.
std::vector<std::string> DefaultKnownHostsFiles();

// Parses a private key's text, without a passphrase.
lib::Result<SSHKey> ParseSSHPrivateKey(std::string_view text);

}  // namespace libquarn

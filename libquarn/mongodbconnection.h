// What is needed to reach a MongoDB server with its own command-line programs, kept as
// JSON text in the "ALL_SETTINGS" property of a MongoDB Protected Item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json/record.h"
#include "libquarn/sshconnection.h"

namespace libquarn {

inline constexpr int64_t kMongoDBDefaultPort = 27017;

struct MongoDBConnection {
  std::string Server;
  int64_t Port = 0;  // 0 stands for 27017
  std::string Username;
  std::string Password;  // secret
  std::string AuthenticationDB;
  std::string MongoShellPath;
  std::string MongodumpPath;
  std::string ReadPreference;
  bool UseReplica = false;
  std::string ReplicaName;
  std::optional<std::vector<std::string>> ReplicaMembers;
  bool UseSSL = false;
  std::string ClientSSLPEMPath;
  std::string ServerSSLPEMPath;
  std::string SSLClientKeyPassword;  // secret
  bool AllowInvalidCertificate = false;
  bool AllowInvalidHostname = false;
  bool UseSSH = false;
  std::optional<libquarn::SSHConnection> SSHConnection;  // present exactly when UseSSH, after repair

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = MongoDBConnection;
    return Members(Member("Server", &T::Server), Member("Port", &T::Port), Member("Username", &T::Username),
                   Member("Password", &T::Password), Member("AuthenticationDB", &T::AuthenticationDB),
                   Member("MongoShellPath", &T::MongoShellPath), Member("MongodumpPath", &T::MongodumpPath),
                   Member("ReadPreference", &T::ReadPreference), Member("UseReplica", &T::UseReplica),
                   Member("ReplicaName", &T::ReplicaName), Member("ReplicaMembers", &T::ReplicaMembers),
                   Member("UseSSL", &T::UseSSL), Member("ClientSSLPEMPath", &T::ClientSSLPEMPath),
                   Member("ServerSSLPEMPath", &T::ServerSSLPEMPath),
                   Member("SSLClientKeyPassword", &T::SSLClientKeyPassword),
                   Member("AllowInvalidCertificate", &T::AllowInvalidCertificate),
                   Member("AllowInvalidHostname", &T::AllowInvalidHostname), Member("UseSSH", &T::UseSSH),
                   Member("SSHConnection", &T::SSHConnection, kOmitEmpty));
  }

  // Port 0 becomes 27017, the member list present, the SSH settings present exactly
  // when UseSSH is set. Idempotent.
  void Repair();
  bool operator==(const MongoDBConnection&) const = default;
};

}  // namespace libquarn

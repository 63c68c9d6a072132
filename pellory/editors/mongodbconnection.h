// The connection settings of a MongoDB Protected Item as the GUI edits them: one record
// kept as compact JSON text under the item's "ALL_SETTINGS" property, read by the
// "mongodbbrowse" action and by the backup job with the same keys.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "pellory/core/profilejson.h"

namespace pellory {

inline constexpr qint64 kMongoDBDefaultPort = 27017;

// The SSH server a MongoDB connection is tunnelled through.
struct SSHConnection {
  static constexpr qint64 kAuthPassword = 1;
  static constexpr qint64 kAuthPrivateKey = 2;

  QString SSHServer;  // "host:port"
  QString SSHUsername;
  qint64 SSHAuthMode = 0;  // 1 password, 2 private key
  QString SSHPassword;     // secret
  QString SSHPrivateKey;   // secret: the key text itself
  bool SSHCustomAuth_UseKnownHostsFile = false;
  QString SSHCustomAuth_KnownHostsFile;
  // The user's explicit choice to skip the host-key check; off, the key is checked
  // against the known_hosts files (the custom one, or the user's and the system's).
  bool SSHCustomAuth_AllowAnyHostKey = false;
  PELLORY_JSON_RECORD(SSHConnection)
  static auto jsonMembers() {
    using namespace pellory::json;
    using T = SSHConnection;
    return members(member("SSHServer", &T::SSHServer), member("SSHUsername", &T::SSHUsername),
                   member("SSHAuthMode", &T::SSHAuthMode), member("SSHPassword", &T::SSHPassword),
                   member("SSHPrivateKey", &T::SSHPrivateKey),
                   member("SSHCustomAuth_UseKnownHostsFile", &T::SSHCustomAuth_UseKnownHostsFile),
                   member("SSHCustomAuth_KnownHostsFile", &T::SSHCustomAuth_KnownHostsFile),
                   member("SSHCustomAuth_AllowAnyHostKey", &T::SSHCustomAuth_AllowAnyHostKey));
  }
};

struct MongoDBConnection {
  QString Server;
  qint64 Port = 0;  // 0 stands for 27017
  QString Username;
  QString Password;  // secret
  QString AuthenticationDB;
  QString MongoShellPath;
  QString MongodumpPath;
  QString ReadPreference;  // "primary", "primaryPreferred", "secondary", ...
  bool UseReplica = false;
  QString ReplicaName;
  QStringList ReplicaMembers;
  bool UseSSL = false;
  QString ClientSSLPEMPath;  // the client's certificate and key
  QString ServerSSLPEMPath;  // the certificate authority
  QString SSLClientKeyPassword;  // secret
  bool AllowInvalidCertificate = false;
  bool AllowInvalidHostname = false;
  bool UseSSH = false;
  SSHConnection SSH;  // written always, also while UseSSH is off
  PELLORY_JSON_RECORD(MongoDBConnection)
  static auto jsonMembers() {
    using namespace pellory::json;
    using T = MongoDBConnection;
    return members(member("Server", &T::Server), member("Port", &T::Port), member("Username", &T::Username),
                   member("Password", &T::Password), member("AuthenticationDB", &T::AuthenticationDB),
                   member("MongoShellPath", &T::MongoShellPath), member("MongodumpPath", &T::MongodumpPath),
                   member("ReadPreference", &T::ReadPreference), member("UseReplica", &T::UseReplica),
                   member("ReplicaName", &T::ReplicaName), member("ReplicaMembers", &T::ReplicaMembers),
                   member("UseSSL", &T::UseSSL), member("ClientSSLPEMPath", &T::ClientSSLPEMPath),
                   member("ServerSSLPEMPath", &T::ServerSSLPEMPath),
                   member("SSLClientKeyPassword", &T::SSLClientKeyPassword),
                   member("AllowInvalidCertificate", &T::AllowInvalidCertificate),
                   member("AllowInvalidHostname", &T::AllowInvalidHostname), member("UseSSH", &T::UseSSH),
                   member("SSHConnection", &T::SSH));
  }

  // The secrets the record holds, non-empty ones only: what must never reach an
  // argument list, a log or a message.
  QStringList secrets() const;
};

QJsonObject toJson(const SSHConnection& r);
QJsonObject toJson(const MongoDBConnection& r);

// The record as the "ALL_SETTINGS" text: compact JSON in UTF-8.
QString mongoSettingsText(const MongoDBConnection& c);
// Reads an "ALL_SETTINGS" text; false (and c left a new record) when it is not a JSON
// object. An empty text is a new record.
bool readMongoSettings(const QString& text, MongoDBConnection& c);

// Every occurrence of each secret replaced by "********", longest secret first.
QString withoutSecrets(QString text, QStringList secrets);

}  // namespace pellory

#include "pellory/editors/mongodbconnection.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace pellory {

void SSHConnection::fromJson(const QJsonObject& o) { json::readRecord(*this, o); }
QJsonObject toJson(const SSHConnection& r) { return json::writeRecord(r); }
void MongoDBConnection::fromJson(const QJsonObject& o) { json::readRecord(*this, o); }
QJsonObject toJson(const MongoDBConnection& r) { return json::writeRecord(r); }

QStringList MongoDBConnection::secrets() const {
  QStringList out;
  for (const QString& s : {Password, SSLClientKeyPassword, SSH.SSHPassword, SSH.SSHPrivateKey}) {
    if (!s.isEmpty()) out << s;
  }
  return out;
}

QString mongoSettingsText(const MongoDBConnection& c) {
  return QString::fromUtf8(QJsonDocument(toJson(c)).toJson(QJsonDocument::Compact));
}

bool readMongoSettings(const QString& text, MongoDBConnection& c) {
  c = MongoDBConnection();
  if (text.isEmpty()) return true;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  c.fromJson(doc.object());
  return true;
}

QString withoutSecrets(QString text, QStringList secrets) {
  // A secret inside a longer one must not leave the rest of the longer one readable.
  std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& s : secrets) {
    if (!s.isEmpty()) text.replace(s, QStringLiteral("********"));
  }
  return text;
}

}  // namespace pellory

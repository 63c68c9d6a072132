#include "pellory/testing/server_account.h"

#include <QDir>
#include <QJsonDocument>

#include "pellory/profilemanager.h"

namespace pellory::testing {

tests::support::TestCA ServerAccountTest::makeCA() {
  QDir().mkpath(folder.file("ca"));
  auto made = tests::support::MakeTestCA(folder.file("ca").toStdString());
  EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().Text());
  return made.value_or(tests::support::TestCA{});
}

void ServerAccountTest::SetUp() {
  ASSERT_FALSE(ca.CA.empty());
  qputenv("SSL_CERT_FILE", QByteArray::fromStdString(ca.CA));
  folder.installRealEngine();
  qputenv("QUARN_REGISTRY_FILE", folder.file("registry.json").toUtf8());
  qputenv("QUARN_PIPE_DIR", folder.path().toUtf8());
  qputenv("QUARN_EVENTLOG_FILE", folder.file("events.jsonl").toUtf8());
  srv.AddAccount(kUser, kPassword, "{}");
  ASSERT_FALSE(srv.Start());
  ProfileManager* pm = ProfileManager::instance();
  pm->credentials = SessionCredentials{kUser, kPassword, QString::fromStdString(srv.URL()), false, "en_US"};
  pm->profile = UserProfileConfig{};
}

void ServerAccountTest::TearDown() {
  ProfileManager::instance()->profile = UserProfileConfig{};
  qunsetenv("QUARN_REGISTRY_FILE");
  qunsetenv("QUARN_PIPE_DIR");
  qunsetenv("QUARN_EVENTLOG_FILE");
  qunsetenv("SSL_CERT_FILE");
}

void ServerAccountTest::useProfile(const std::string& json) {
  srv.SetProfile(kUser, json);
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
  ASSERT_TRUE(doc.isObject()) << json;
  ProfileManager::instance()->profile.fromJson(doc.object());
}

std::string ServerAccountTest::addJob(libquarn::BackupJobDetail d, const std::string& log) {
  return srv.AddJob(kUser, std::move(d), tests::support::BackupServer::ParseJobLog(log));
}

}  // namespace pellory::testing

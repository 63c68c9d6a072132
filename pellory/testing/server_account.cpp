/*
 * Gives a test a running backup server, a profile manager signed in to it and profiles to back up.
 * Building the fixture makes the test CA first, since the server member takes its certificate and
 * key from it. SetUp then points the environment at the test's folder, starts the server and signs
 * in. A test next picks a profile, and runBackupCommand names the rule R1 that both backup
 * profiles define. TearDown empties the profile manager, which the whole process shares, and
 * unsets the variables.
 */
#include "pellory/testing/server_account.h"

#include <QDir>
#include <QJsonDocument>

#include "pellory/core/profilemanager.h"

namespace pellory::testing {

// Runs as the initialiser of the ca member, before SetUp, and needs folder to be built already. It
// uses EXPECT because ASSERT cannot leave a function that returns a value. On failure an empty
// TestCA comes back, and SetUp stops on its empty CA.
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
  // The jobs' records of themselves stay in the test's folder, out of the account's home.
  qputenv("XDG_STATE_HOME", folder.file("state").toUtf8());
  srv.AddAccount(kUser, kPassword, "{}");
  // Start's result tests true on failure. The URL is read only after it has succeeded.
  ASSERT_FALSE(srv.Start());
  ProfileManager* pm = ProfileManager::instance();
  pm->credentials = SessionCredentials{kUser, kPassword, QString::fromStdString(srv.URL()), false, "en_US"};
  // A hash left by an earlier test names a profile of another server: a save over it
  // would be refused as a conflict.
  pm->adopt(UserProfileConfig{}, QString());
}

void ServerAccountTest::TearDown() {
  ProfileManager::instance()->adopt(UserProfileConfig{}, QString());
  qunsetenv("QUARN_REGISTRY_FILE");
  qunsetenv("QUARN_PIPE_DIR");
  qunsetenv("QUARN_EVENTLOG_FILE");
  qunsetenv("XDG_STATE_HOME");
  qunsetenv("SSL_CERT_FILE");
}

// The server stores the profile first, so that the hash given to adopt is the one it now holds.
void ServerAccountTest::useProfile(const std::string& json) {
  srv.SetProfile(kUser, json);
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
  ASSERT_TRUE(doc.isObject()) << json;
  UserProfileConfig p;
  p.fromJson(doc.object());
  ProfileManager::instance()->adopt(p, QString::fromStdString(srv.Profile(kUser)->Hash));
}

namespace {

// Both arguments are filled in one pass, so a %1 or %2 inside item stays as text.
QString backupProfile(const QString& item, const QString& vault) {
  return QStringLiteral(R"({"Username":"jobsuser1","Sources":{"I1":%1},
      "Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%2"}},
      "BackupRules":{"R1":{"Description":"Rule","Source":"I1","Destination":"V1"}}})")
      .arg(item, vault);
}

}  // namespace

// The command goes into the JSON as it stands, so quotes and backslashes in it must come already
// escaped.
void ServerAccountTest::useBackupProfile(const QString& command) {
  const QString item = QStringLiteral(R"({"Description":"Hello","Engine":"engine1/stdout",
      "EngineProps":{"COMMAND":"%1","SAVEAS":"hello.txt"}})").arg(command);
  useProfile(backupProfile(item, folder.file("vault")).toStdString());
}

void ServerAccountTest::useFolderBackupProfile(const QString& path) {
  const QString item =
      QStringLiteral(R"({"Description":"Documents","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"%1"}})").arg(path);
  useProfile(backupProfile(item, folder.file("vault")).toStdString());
}

CommandInput ServerAccountTest::runBackupCommand() const {
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  in.args = QStringList{"cmd", "-Action=run-backup", "-Username", c.Username, "-Server", c.Server,
                        "-PasswordOnStdin", "-BackupRule=R1"};
  in.stdinBytes = c.Password.toUtf8() + '\n';
  return in;
}

std::string ServerAccountTest::addJob(libquarn::BackupJobDetail d, const std::string& log) {
  return srv.AddJob(kUser, std::move(d), tests::support::BackupServer::ParseJobLog(log));
}

}  // namespace pellory::testing

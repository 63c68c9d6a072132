#include "pellory/core/profilemanager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "lib/fs/durable.h"
#include "tests/support/fake_torvik.h"
#include "tests/support/fault_sweep.h"

namespace pellory {
namespace {

using tests::support::FakeTorvikCall;

// The manager with the fake torvik as its engine: each test scripts the children.
class ProfileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tests::support::InstallFakeTorvik(folder.path().toStdString()));
    record = folder.file("record.jsonl");
  }
  void TearDown() override {
    qunsetenv("FAKE_TORVIK_RECORD");
    qunsetenv("FAKE_TORVIK_SCRIPT");
  }
  void script(const QString& text) {
    QFile f(folder.file("script"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    for (const auto& [k, v] : tests::support::FakeTorvikEnv(record.toStdString(), folder.file("script").toStdString())) {
      qputenv(k.c_str(), QByteArray::fromStdString(v));
    }
  }
  void touch(const QString& name) {
    QFile f(folder.file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  std::vector<FakeTorvikCall> calls(const std::string& action) {
    std::vector<FakeTorvikCall> out;
    for (auto& c : tests::support::ReadFakeTorvikCalls(record.toStdString())) {
      if (c.args.size() > 2 && c.args[2] == action) out.push_back(c);
    }
    return out;
  }
  void signIn(const QString& user) {
    m.credentials = SessionCredentials{user, "pw", "https://backup.example/", false, "en_US"};
    testing::changeServerProfile([&](UserProfileConfig& p) { p.Username = user; }, &m);
  }

  pellory::testing::InstallFolder folder;
  QString record;
  ProfileManager m;
};

TEST_F(ProfileManagerTest, SavesQueueBehindTheRunningOneAndARefreshWaitsForThem) {
  script(QStringLiteral("when set-profile h1\nwait-file %1\nout ProfileHash h2\n"
                        "when set-profile h2\nwait-file %2\nout ProfileHash h3\n"
                        "when get-profile\nout {\"Username\":\"alice\",\"AccountName\":\"refreshed\"}\n"
                        "out ProfileHash h9\n")
             .arg(folder.file("release1"), folder.file("release2")));
  signIn("alice");
  m.profileHash = "h1";
  m.setAccountName("mine");
  QSignalSpy called(&m, &ProfileManager::savingCalled), started(&m, &ProfileManager::savingStarted),
      complete(&m, &ProfileManager::savingComplete), errors(&m, &ProfileManager::savingError),
      refreshed(&m, &ProfileManager::refreshComplete);

  m.save();
  EXPECT_EQ(called.count(), 1);
  EXPECT_EQ(started.count(), 1);
  EXPECT_EQ(m.saveState, ProfileManager::SaveRunning);
  m.setAccountName("edited later");
  for (int i = 0; i < 3; ++i) m.save();
  EXPECT_EQ(called.count(), 4);
  EXPECT_EQ(started.count(), 1);
  EXPECT_EQ(m.saveState, ProfileManager::SavePending);

  touch("release1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls("set-profile").size() == 2; }, 30000));
  EXPECT_EQ(complete.count(), 1);
  EXPECT_EQ(m.profileHash, "h2");
  EXPECT_EQ(m.saveState, ProfileManager::SaveRunning);

  // A refresh that completes during the second save is held until it has ended.
  m.refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.refreshHeld(); }, 30000));
  EXPECT_EQ(refreshed.count(), 0);
  EXPECT_EQ(m.profile().AccountName, "edited later");

  // It was fetched before that save stored, so it is older than the saved profile and
  // is not applied; its hash is one the profile never had, so it may be a change made
  // after the save: the manager fetches again, and that answer is applied.
  touch("release2");
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.count() == 2; }, 30000));
  EXPECT_EQ(complete.count(), 2);
  EXPECT_EQ(errors.count(), 0);
  EXPECT_EQ(m.saveState, ProfileManager::SaveIdle);
  EXPECT_EQ(m.profile().AccountName, "refreshed");
  EXPECT_EQ(m.profileHash, "h9");
  EXPECT_EQ(calls("get-profile").size(), 2u);

  // Each child sent the profile as it stood when it started, over the hash it had then.
  const auto sets = calls("set-profile");
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].args.back(), "h1");
  EXPECT_EQ(sets[1].args.back(), "h2");
  EXPECT_EQ(sets[0].stdinData.rfind("pw\n{", 0), 0u);
  EXPECT_NE(sets[0].stdinData.find("\"AccountName\":\"mine\""), std::string::npos);
  EXPECT_NE(sets[1].stdinData.find("\"AccountName\":\"edited later\""), std::string::npos);
  EXPECT_EQ(sets[1].stdinData.back(), '}');
  EXPECT_EQ(calls("get-profile").at(0).args,
            (std::vector<std::string>{"cmd", "-Action", "get-profile", "-Username", "alice", "-Server",
                                      "https://backup.example/", "-PasswordOnStdin", "-ExtraData", "hash"}));
}

TEST_F(ProfileManagerTest, FailuresKeepTheProfileAndSayWhatTheChildSaid) {
  script(QStringLiteral("when set-profile stale\nwait-file %1\nerr Couldn't save profile to server (changed)\n"
                        "out ProfileHash current\nexit 1\n"
                        "when set-profile fresh\nout ProfileHash next\n"
                        "when set-profile next\nout ProfileHash after\n"
                        "when get-profile u-fail\nout O\nerr E\nexit 1\n"
                        "when get-profile u-array\nout [1,2]\n"
                        "when get-profile u-case\nout {\"Username\":\"U-CASE\"}\n"
                        "when get-profile alice\nout {\"Username\":\"alice\",\"AccountName\":\"base\","
                        "\"Emails\":[\"from@elsewhere\"]}\n"
                        "out ProfileHash fresh\n")
             .arg(folder.file("release")));
  QSignalSpy refreshErrors(&m, &ProfileManager::refreshError), refreshed(&m, &ProfileManager::refreshComplete);
  const struct {
    const char* user;
    QString text;
  } refreshes[] = {
      {"u-fail", "O\nE\n"},
      {"u-array", "Malformed response from the server.\n\n[1,2]"},
      {"u-case", "Username mismatch."},
  };
  for (const auto& c : refreshes) {
    signIn(c.user);
    m.setAccountName("held");
    const int before = refreshErrors.count();
    m.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshErrors.count() == before + 1; }, 30000)) << c.user;
    EXPECT_EQ(refreshErrors.last().at(0).toString().toStdString(), c.text.toStdString());
    EXPECT_EQ(m.profile().AccountName, "held");
  }
  EXPECT_EQ(refreshed.count(), 0);

  // A save refused over a stale hash, with another waiting: the manager fetches the
  // server's profile with its hash, lays the edit over it and stores once more; then the
  // waiting save runs. No error is reported.
  UserProfileConfig server;
  server.Username = "alice";
  server.AccountName = "base";
  signIn("alice");
  m.adopt(server, "stale");
  m.setAccountName("mine");
  QSignalSpy saveErrors(&m, &ProfileManager::savingError), saved(&m, &ProfileManager::savingComplete);
  m.save();
  m.save();
  touch("release");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.saveState == ProfileManager::SaveIdle; }, 30000));
  EXPECT_EQ(saveErrors.count(), 0) << saveErrors.value(0).value(0).toString().toStdString();
  EXPECT_EQ(saved.count(), 2);
  const auto sets = calls("set-profile");
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[1].args.back(), "fresh");
  EXPECT_NE(sets[1].stdinData.find("\"AccountName\":\"mine\""), std::string::npos);
  EXPECT_NE(sets[1].stdinData.find("\"Emails\":[\"from@elsewhere\"]"), std::string::npos) << sets[1].stdinData;
  EXPECT_EQ(sets[2].args.back(), "next");
  EXPECT_EQ(m.profile().AccountName, "mine");
  EXPECT_EQ(m.profile().Emails, QStringList{"from@elsewhere"});
  EXPECT_EQ(m.profileHash, "after");
}

// Refused again after the edit was laid over the changed profile: the error says so in
// words (no hash line), the edit stays held, and the next save fetches first.
TEST_F(ProfileManagerTest, ASecondRefusalIsReportedInWordsAndTheNextSaveFetchesFirst) {
  script(QStringLiteral("when set-profile h1\nerr Couldn't save profile to server (409: changed)\nout ProfileHash h2\nexit 1\n"
                        "when set-profile h2\nerr Couldn't save profile to server (409: changed)\nout ProfileHash h3\nexit 1\n"
                        "when set-profile h3\nout ProfileHash h4\n"
                        "when get-profile\nout {\"Username\":\"alice\"}\nout ProfileHash h2\n"));
  signIn("alice");
  UserProfileConfig server;
  server.Username = "alice";
  m.adopt(server, "h1");
  m.setAccountName("mine");
  QSignalSpy saveErrors(&m, &ProfileManager::savingError);
  m.save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.saveState == ProfileManager::SaveIdle; }, 30000));
  ASSERT_EQ(saveErrors.count(), 1);
  const QString text = saveErrors[0][0].toString();
  EXPECT_TRUE(text.startsWith("Failed to save changes to the server!\n\nThe profile was changed elsewhere twice while "
                              "your changes were being sent.\n\n")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("Couldn't save profile to server (409: changed)")) << text.toStdString();
  EXPECT_FALSE(text.contains("ProfileHash")) << text.toStdString();
  EXPECT_EQ(m.profile().AccountName, "mine");
  EXPECT_TRUE(m.hasHeldChanges());
  EXPECT_EQ(calls("get-profile").size(), 1u);
  EXPECT_EQ(calls("set-profile").size(), 2u);
}

// The kept changes under a power loss and an I/O error at each call of their write in
// turn: the next sign-in reads the changes kept before or the new ones whole (never a
// file cut short, which would lose them all), and the new ones once keeping them was
// reported done.
TEST_F(ProfileManagerTest, EveryFaultOfKeepingChangesLeavesTheOldFileOrTheNewOne) {
  script(QStringLiteral("when set-profile h1\nerr Couldn't save profile to server (409: changed)\nout ProfileHash h2\nexit 1\n"
                        "when set-profile h2\nerr Couldn't save profile to server (409: changed)\nout ProfileHash h3\nexit 1\n"
                        "when get-profile\nout {\"Username\":\"alice\"}\nout ProfileHash h2\n"));
  signIn("alice");
  UserProfileConfig server;
  server.Username = "alice";
  m.adopt(server, "h1");
  m.setAccountName(QString(3000, QLatin1Char('n')));
  m.save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.saveState == ProfileManager::SaveIdle; }, 30000));
  ASSERT_TRUE(m.hasHeldChanges());
  const std::string file = m.keptChangesFile().toStdString();
  ASSERT_TRUE(m.keepHeldChanges());
  const std::string newText = tests::support::FileText(file);
  ASSERT_FALSE(newText.empty());
  const std::string oldText = R"({"Username":"alice","Server":"https://backup.example/","Changes":[]})";
  const std::string dir = file.substr(0, file.rfind('/'));
  auto reset = [&] {
    ASSERT_FALSE(lib::fs::WriteFileDurably(file, oldText, 0600u));
    ::sync();
  };
  reset();
  auto reached = tests::support::SweepFaults(
      folder.path().toStdString() + "/faults", dir, "cut", [&] { return m.keepHeldChanges(); },
      [&](const tests::support::SweepRun& r) {
        const std::string got = tests::support::FileText(file);
        if (r.end == tests::support::SweepEnd::Reported) {
          EXPECT_EQ(got, newText) << r.rule;
        } else {
          EXPECT_TRUE(got == oldText || got == newText) << r.rule << ": " << got.size() << " bytes";
        }
      },
      reset);
  for (const char* op : {"write", "datasync", "rename", "sync"}) EXPECT_GT(reached[op], 0) << op;
}

}  // namespace
}  // namespace pellory

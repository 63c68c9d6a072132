// The base of the tests that picture the windows of a signed-in user under a display:
// the account's profile in the profile manager as the server sent it, the session's
// credentials and an application object for the windows, all put back afterwards.
// Without a display the test is skipped.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <memory>

#include "pellory/core/profilemanager.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/shell_test_app.h"

namespace pellory::testing {

class SignedInWindows : public ::testing::Test {
 protected:
  // The account the windows show, and whether the session unlocks by itself.
  virtual UserProfileConfig account() const = 0;
  virtual bool unlocksByItself() const { return false; }

  void SetUp() override {
    if (!hasDisplay()) GTEST_SKIP() << "needs a display";
    saved = pm()->profile();
    savedCreds = pm()->credentials;
    serverProfile(account());
    pm()->credentials =
        SessionCredentials{"user01", "user01-pass", "https://backup.example.com/", unlocksByItself(), "en_US"};
    shellApp = std::make_unique<ShellTestApp>();
  }
  void TearDown() override {
    if (!shellApp) return;
    serverProfile(saved, pm());
    pm()->credentials = savedCreds;
    shellApp.reset();
  }
  static ProfileManager* pm() { return ProfileManager::instance(); }
  // Shown and painted, as the user first sees it.
  static void shown(QWidget* w) {
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    settle();
  }

  std::unique_ptr<ShellTestApp> shellApp;
  UserProfileConfig saved;
  SessionCredentials savedCreds;
};

}  // namespace pellory::testing

// The windows of a user's first day, pictured in English, German, French and Hebrew
// (build/screenshots/first-day-*.png): the sign-in, the main window maximized with its
// lists and context menus, the new-item wizard, the rule and vault editors, a job's
// progress and the Disconnect question. Hebrew reads right to left: the windows turn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

#include "pellory/editors/backupruleeditor.h"
#include "pellory/editors/firstcreationwizard.h"
#include "pellory/mainwindow/logindialog.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/mainwindow/usersettingsdialog.h"
#include "pellory/core/profilemanager.h"
#include "pellory/progressbardialog.h"
#include "pellory/core/progressbarmodel.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/shell_test_app.h"
#include "pellory/testing/signed_in_windows.h"
#include "pellory/vaults/creationflows.h"
#include "pellory/vaults/destinationeditor.h"

namespace pellory {
namespace {

using testing::widget;

using testing::saveScreenshot;

class DisplayFirstDay : public testing::SignedInWindows {
 protected:
  UserProfileConfig account() const override {
    UserProfileConfig p;
    p.Username = "user01";
    p.AccountName = "Office";
    SourceConfig s;
    s.Engine = "engine1/file";
    s.Description = "Documents";
    s.EngineProps["INCLUDE-1"] = "/tmp/anna/docs";
    s.Statistics.LastBackupJob.TotalSize = 56064;
    s.Statistics.LastBackupJob.StartTime = 1700000000;
    s.Statistics.LastBackupJob.Status = 5000;
    p.Sources["S1"] = s;
    DestinationConfig v;
    v.Description = "NAS";
    v.RepoInitTimestamp = 1700000000;
    p.Destinations["V1"] = v;
    return p;
  }
};

// Each window turns with the language: right to left in Hebrew only.
void expectDirection(QWidget* w, const QString& language) {
  EXPECT_EQ(w->layoutDirection(), language == QLatin1String("he_IL") ? Qt::RightToLeft : Qt::LeftToRight)
      << language.toStdString() << " " << w->objectName().toStdString();
}

TEST_F(DisplayFirstDay, EveryWindowInEachLanguage) {
  testing::inFirstDayLanguages([&](const QString& language) {
    const QString suffix = QStringLiteral("-") + language;
    {
      LoginDialog d(false, false);
      d.setSigningIn(false);
      widget<QLineEdit>(&d, "usernameInput")->setText("user01");
      widget<QLineEdit>(&d, "serverInput")->setText("https://backup.example.com/");
      shown(&d);
      expectDirection(&d, language);
      // A name, password and server address read left to right in every language.
      for (QLineEdit* e : {widget<QLineEdit>(&d, "usernameInput"), widget<QLineEdit>(&d, "passwordInput"),
                           widget<QLineEdit>(&d, "serverInput")}) {
        EXPECT_EQ(e->layoutDirection(), Qt::LeftToRight) << e->objectName().toStdString();
      }
      saveScreenshot(&d, "first-day-sign-in" + suffix);
    }
    {
      MainWindow w(nullptr);
      widget<DashboardFrame>(&w, "dashboard")->countNewsAsAsked();
      w.resize(QApplication::primaryScreen()->availableGeometry().size());
      shown(&w);
      expectDirection(&w, language);
      saveScreenshot(&w, "first-day-main-window" + suffix);
      // The two context menus, over the window that opens them.
      QMenu* itemMenu = widget<QMenu>(&w, "sourceMenu");
      for (QMenu* menu : {itemMenu, widget<QMenu>(&w, "vaultMenu")}) {
        menu->popup(w.mapToGlobal(QPoint(w.width() / 3, 120)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        testing::settle();
        saveScreenshot(menu, (menu == itemMenu ? "first-day-item-menu" : "first-day-vault-menu") + suffix);
        menu->hide();
      }
    }
    {
      SourceEditorFirstCreationWizard wizard;
      shown(&wizard);
      expectDirection(&wizard, language);
      saveScreenshot(&wizard, "first-day-item-wizard" + suffix);
    }
    {
      BackupRuleEditorDialog rule;
      BackupRuleConfig nightly;
      nightly.Source = "S1";
      nightly.Destination = "V1";
      nightly.Description = "Nightly";
      rule.setRule(nightly);
      shown(&rule);
      saveScreenshot(&rule, "first-day-rule-editor" + suffix);
    }
    {
      vaults::newCustomStorageVault([](const QString&) {}, nullptr);
      auto* vault = testing::shownWindow<vaults::DestinationEditorDialog>();
      ASSERT_TRUE(vault);
      testing::settle();
      saveScreenshot(vault, "first-day-vault-editor" + suffix);
      vault->reject();
    }
    {
      auto model = std::make_shared<ProgressBarModel>(QStringLiteral("S1"), QStringLiteral("V1"));
      ProgressBarFrame progress(model);
      model->commandStarted();
      // The engine's line: its speed in its own number form, sizes in bytes.
      model->handleOutputLine(QStringLiteral("CONTROL JOBREF J-1"));
      model->handleOutputLine(QStringLiteral("CONTROL PROGRESS 12|50%|105.469 KB|56064|112128|3|6|0|2048|1024|00:10"));
      shown(&progress);
      expectDirection(&progress, language);
      // The number forms of the language; right to left, each figure with its unit
      // reads left to right.
      const bool comma = language == QLatin1String("de_DE") || language == QLatin1String("fr_FR");
      const QString kb = QCoreApplication::translate("utilFormat", "KB");
      QString speed = (comma ? QStringLiteral("105,469 ") : QStringLiteral("105.469 ")) + kb + QStringLiteral("/s");
      if (language == QLatin1String("he_IL")) speed = QChar(0x200F) + (QChar(0x2066) + speed + QChar(0x2069));
      EXPECT_EQ(model->speedText, speed) << language.toStdString();
      EXPECT_TRUE(model->itemsText.contains((comma ? QStringLiteral("54,75 ") : QStringLiteral("54.75 ")) + kb))
          << model->itemsText.toStdString();
      saveScreenshot(&progress, "first-day-progress" + suffix);
      // Ended: Dismiss and Logs... beside each other, neither cut.
      model->commandFinished(CommandOutput{0, {}, {}});
      testing::settle();
      int visible = 0;
      for (QPushButton* b : progress.findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        ++visible;
        EXPECT_GE(b->width(), b->sizeHint().width()) << language.toStdString() << " " << b->objectName().toStdString();
      }
      EXPECT_EQ(visible, 2);
      saveScreenshot(&progress, "first-day-progress-ended" + suffix);
    }
    {
      // The Disconnect question, pictured while it waits for its answer.
      QWidget owner;
      UserSettingsDialog* d = UserSettingsDialog::open(&owner);
      shown(d);
      bool pictured = false;
      QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        testing::settle();
        saveScreenshot(box, "first-day-disconnect" + suffix);
        pictured = true;
        box->done(QMessageBox::No);
      });
      widget<QPushButton>(d, "disconnectButton")->click();
      EXPECT_TRUE(pictured);
      d->reject();
    }
  });
}

}  // namespace
}  // namespace pellory

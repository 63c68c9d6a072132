// Every text a window shows, listed once in English and once in German: a text that is
// the same in both is still the English source, unless it is a name or a number (which
// no catalogue changes). Each window is built afresh in each language, as its users
// open it, and filled as a signed-in user sees it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/core/format.h"
#include "pellory/mainwindow/jobhistory.h"
#include "pellory/mainwindow/jobreport.h"
#include "pellory/mainwindow/logindialog.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/usersettingsdialog.h"
#include "pellory/core/profilemanager.h"
#include "pellory/progressbardialog.h"
#include "pellory/core/progressbarmodel.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/server_account.h"
#include "pellory/testing/shell_test_app.h"
#include "pellory/testing/window_texts.h"
#include "pellory/vaults/creationflows.h"
#include "pellory/vaults/destinationeditor.h"

namespace pellory {
namespace {

using testing::untranslatedInGerman;

void expectGerman(const QStringList& left) { EXPECT_TRUE(left.isEmpty()) << left.join('\n').toStdString(); }

// A signed-in account with an item of files and folders, two vaults (one with a quota),
// a schedule and a custom retention, and one finished backup job.
class GermanTexts : public testing::ServerAccountTest {
 protected:
  void SetUp() override {
    ServerAccountTest::SetUp();
    useProfile(R"({"Username":"jobsuser1","AccountName":"Konto",
      "AllProtectedItemsQuotaEnabled":true,"AllProtectedItemsQuotaBytes":107374182400,"MaximumDevices":5,
      "Sources":{"I1":{"Description":"Dokumente","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"/home/anna/Dokumente","EXCLUDE-2":"/home/anna/Dokumente/tmp"},
        "OverrideDestinationRetention":{"V1":{"Mode":802,"Ranges":[{"Type":902,"Days":7}]}}}},
      "Destinations":{"V1":{"Description":"NAS","DestinationType":1002,"LocalcopyPath":"/srv/nas",
          "StorageLimitEnabled":true,"StorageLimitBytes":1099511627776},
        "V2":{"Description":"Offsite","DestinationType":1002,"LocalcopyPath":"/srv/offsite"}},
      "BackupRules":{"R1":{"Description":"Nachts","Source":"I1","Destination":"V1",
        "Schedules":[{"FrequencyType":1001,"SecondsPast":82800}]}},
      "Devices":{"D1":{"FriendlyName":"Laptop"}}})");
  }
  std::string addFinishedJob() {
    libquarn::BackupJobDetail d;
    d.Classification = libquarn::JobClassification::Backup;
    d.Status = libquarn::JobStatus::Success;
    d.StartTime = 1700000000;
    d.EndTime = 1700003725;
    d.SourceGUID = "I1";
    d.DestinationGUID = "V1";
    d.DeviceID = ownerDeviceId(ProfileManager::instance()->profile()).toStdString();
    d.ClientVersion = "20.2.0";
    d.TotalFiles = 12;
    return addJob(d, "1700000000|I|Backup started\n1700003725|I|Backup finished\n");
  }
  const QStringList names = {QStringLiteral("Dokumente"), QStringLiteral("NAS"),     QStringLiteral("Offsite"),
                             QStringLiteral("Nachts"),    QStringLiteral("Konto"),   QStringLiteral("jobsuser1"),
                             QStringLiteral("Laptop"),    QStringLiteral("anna"),    QStringLiteral("home"),
                             QStringLiteral("srv"),       QStringLiteral("nas"),     QStringLiteral("offsite"),
                             QStringLiteral("tmp"),
                             // Products and providers keep their names.
                             QStringLiteral("Microsoft Exchange Server"), QStringLiteral("Microsoft Hyper-V"),
                             QStringLiteral("Microsoft SQL Server"), QStringLiteral("MySQL"), QStringLiteral("MongoDB"),
                             QStringLiteral("Amazon S3"), QStringLiteral("Google Cloud Storage"), QStringLiteral("Wasabi"),
                             QStringLiteral("SFTP"), QStringLiteral("FTP"), QStringLiteral("Azure Blob Storage"),
                             QStringLiteral("Backblaze B2 Cloud Storage"), QStringLiteral("OpenStack Swift"),
                             QStringLiteral("backup-data"),
                             // The job's own log lines are the engine's, not the window's.
                             QStringLiteral("Backup started"), QStringLiteral("Backup finished")};
};

TEST_F(GermanTexts, TheSignInAndTheNewDeviceWindowsAreGerman) {
  expectGerman(untranslatedInGerman([] {
    auto d = std::make_unique<LoginDialog>(false, false);
    d->setWindowTitle(QCoreApplication::translate("LoginDialog", "Sign in"));
    d->setSigningIn(false);
    return d;
  }));
  expectGerman(untranslatedInGerman([] {
    auto d = std::make_unique<LoginDialog>(false, false);
    d->setSigningIn(true);
    return d;
  }));
  expectGerman(untranslatedInGerman([] { return std::make_unique<RegisterDeviceDialog>(nullptr); }));
}

TEST_F(GermanTexts, TheProgressAccountAndMainWindowsAreGerman) {
  testing::ShellTestApp shell;
  expectGerman(untranslatedInGerman(
      [] {
        auto m = std::make_shared<ProgressBarModel>(QStringLiteral("Dokumente"), QStringLiteral("NAS"));
        return std::make_unique<ProgressBarDialog>(m);
      },
      names));
  expectGerman(untranslatedInGerman([] { return std::make_unique<UserSettingsDialog>(); }, names));
  // The main window's title is the product's name; its dashboard shows the quotas.
  QStringList main = untranslatedInGerman([] { return std::make_unique<MainWindow>(nullptr); }, names);
  main.removeAll(QStringLiteral("title: ") + shell.app->branding().ProductName);
  expectGerman(main);
}

// The progress window's lines are made by its model, not its form.
TEST_F(GermanTexts, TheProgressLinesAreGerman) {
  QStringList english, german;
  testing::inEnglishAndGerman([&](const QString& language) {
    ProgressBarModel m;
    m.commandStarted();
    m.handleOutputLine(QStringLiteral("CONTROL PROGRESS 12|50%|1.5 MB|10|100|1|2|1|2048|1024|00:10"));
    (language == QLatin1String("en") ? english : german) = QStringList{m.itemsText, m.transferText, m.statusText};
  });
  for (int i = 0; i < english.size(); ++i) EXPECT_NE(german.value(i), english.at(i)) << english.at(i).toStdString();
}

// Every page of the item editor (the items, the schedule and the retention rows filled).
TEST_F(GermanTexts, EveryPageOfTheItemEditorIsGerman) {
  expectGerman(untranslatedInGerman(
      [] {
        const UserProfileConfig p = ProfileManager::instance()->profile();
        auto d = std::make_unique<SourceEditorDialog>(QStringLiteral("I1"), p.Sources.value(QStringLiteral("I1")));
        for (int page = 0; page < 5; ++page) d->showPage(page);
        return d;
      },
      names));
}

TEST_F(GermanTexts, EveryTabOfTheVaultEditorIsGerman) {
  QStringList left = untranslatedInGerman(
      [] {
        auto d = std::make_unique<vaults::DestinationEditorDialog>(
            ProfileManager::instance()->profile().Destinations.value(QStringLiteral("V1")));
        d->loadFromConfig();
        return d;
      },
      names);
  // The first provider is the backup server under the product's name.
  left.removeAll(QStringLiteral("tabWidget/qt_tabwidget_stackedwidget/dataStorageTab/DestinationLocationFrame/comboBox/item0: ") +
                 productName());
  expectGerman(left);
}

TEST_F(GermanTexts, TheHistoryAndTheReportAreGermanWithTheirTimes) {
  const QString id = QString::fromStdString(addFinishedJob());
  expectGerman(untranslatedInGerman(
      [] {
        auto w = std::make_unique<mainwindow::LogBrowserDialog>();
        QSignalSpy done(w->jobLog(), &mainwindow::LogBrowserFrame::loadingCompleted);
        w->show();
        EXPECT_TRUE(done.wait(testing::kWaitMs));
        EXPECT_EQ(w->jobLog()->historyModel()->rowCount(), 1);
        return w;
      },
      names));
  expectGerman(untranslatedInGerman(
      [&] {
        std::unique_ptr<QWidget> r(mainwindow::openReport(id, nullptr));
        auto* report = static_cast<mainwindow::ReportDialog*>(r.get());
        EXPECT_TRUE(QTest::qWaitFor([&] { return report->loadCount() == 2; }, testing::kWaitMs));
        return r;
      },
      names));
}

// One form of a time, the locale's of the language, in the history, the report and a
// new vault's name.
TEST_F(GermanTexts, TimesAreInTheFormOfTheLanguage) {
  addFinishedJob();
  testing::inEnglishAndGerman([&](const QString& language) {
    if (language == QLatin1String("en")) return;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000);
    const QString form = start.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    mainwindow::LogBrowserDialog w;
    QSignalSpy done(w.jobLog(), &mainwindow::LogBrowserFrame::loadingCompleted);
    w.show();
    ASSERT_TRUE(done.wait(testing::kWaitMs));
    EXPECT_EQ(w.jobLog()->historyModel()->index(0, 4).data().toString(), form);
    EXPECT_EQ(formatUnixTime(1700000000), form);

    vaults::newCustomStorageVault([](const QString&) {}, nullptr);
    auto* vault = testing::shownWindow<vaults::DestinationEditorDialog>();
    ASSERT_TRUE(vault);
    const QRegularExpression named(QStringLiteral(
        "^Neuer Speichertresor \\(\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\)$"));
    const QString name = testing::widget<QLineEdit>(vault, "descriptionBox")->text();
    EXPECT_TRUE(named.match(name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(vault->windowTitle().endsWith(QStringLiteral(" | Speichertresor"))) << vault->windowTitle().toStdString();
    vault->reject();
  });
}

// Every text of the German catalogue is in each of the other nine too: a window that is
// German is then in every language the program offers. The catalogues are read as
// they are compiled into the program; the list of texts from the German source file.
TEST(Catalogues, EveryLanguageHasEveryTextOfTheGermanOne) {
  QFile source(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../translations/quarnqt_de_DE.ts")));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << source.fileName().toStdString();
  QList<QPair<QString, QString>> texts;
  QXmlStreamReader xml(&source);
  QString context;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("name")) context = xml.readElementText();
    if (xml.name() == QLatin1String("source")) texts.append({context, xml.readElementText()});
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  ASSERT_GT(texts.size(), 800);
  for (const char* language : {"es_ES", "fr_FR", "he_IL", "hr_HR", "it_IT", "nl_NL", "pt_BR", "pt_PT", "ru_RU"}) {
    QTranslator catalogue;
    ASSERT_TRUE(catalogue.load(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(QLatin1String(language))));
    QStringList missing;
    for (const auto& [where, text] : texts) {
      if (catalogue.translate(where.toUtf8().constData(), text.toUtf8().constData()).isEmpty()) {
        missing << where + QStringLiteral(": ") + text;
      }
    }
    EXPECT_TRUE(missing.isEmpty()) << language << ":\n" << missing.join('\n').toStdString();
  }
}

}  // namespace
}  // namespace pellory

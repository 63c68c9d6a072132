/*
 * Sets up what a GUI test runs against and records what came of it. An InstallFolder becomes the
 * current folder and receives an engine, real or scripted; watch() must then be connected to a
 * worker before runAndWait() can see its completion. The language runners install translators
 * around a test's body and take them out again, since translators, locale and layout direction
 * belong to the whole process and would leak into later tests. Screenshots are checked for content
 * and written below the build folder.
 */
#include "pellory/testing/gui_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "pellory/core/format.h"
#include "pellory/quarnqt.h"

namespace pellory::testing {

QString buildDir() {
  const QByteArray dir = qgetenv("QUARN_TEST_BIN_DIR");
  if (!dir.isEmpty()) return QString::fromLocal8Bit(dir);
  return QCoreApplication::applicationDirPath();
}

// Any platform plug-in other than xcb, the offscreen one included, counts as no display.
bool hasDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

InstallFolder::InstallFolder() : previous(QDir::currentPath()) {
  EXPECT_TRUE(dir.isValid());
  QDir::setCurrent(dir.path());
}

// The old folder is made current again before the member dir is destroyed, which deletes the
// temporary folder; the process is thus not left in a folder that is gone.
InstallFolder::~InstallFolder() { QDir::setCurrent(previous); }

QString InstallFolder::engineFile() const {
#ifdef _WIN32
  return file(QStringLiteral("torvik.exe"));
#else
  return file(QStringLiteral("torvik"));
#endif
}

void InstallFolder::installRealEngine() {
  const QString torvik = buildDir() + QStringLiteral("/torvik");
  // Linking fails when the name is already taken, so this works once per folder. A failed ASSERT
  // leaves only this method; the calling test goes on unless it checks for the failure itself.
  ASSERT_TRUE(QFile::link(torvik + QStringLiteral("/torvik"), engineFile()));
  ASSERT_TRUE(QFile::link(torvik + QStringLiteral("/vendor"), file(QStringLiteral("vendor"))));
}

void InstallFolder::installScript(const QByteArray& body) {
  QFile f(engineFile());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n" + body);
  f.close();
  // A newly written file has no execute permission, and without it the script could not be started
  // as the engine.
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

RunLog* watch(CommandWorker& worker) {
  auto* run = new RunLog;
  // The lambdas hold the bare pointer, so the log is freed only when the worker is destroyed.
  // Callers must neither delete it nor read it after that.
  QObject::connect(&worker, &QObject::destroyed, [run] { delete run; });
  QObject::connect(&worker, &CommandWorker::gotCommandCompleted,
                   [run](const CommandOutput& out) { run->completions.append(out); });
  QObject::connect(&worker, &CommandWorker::gotStdout, [run](const QByteArray& chunk) {
    run->stdoutChunks += chunk;
    ++run->stdoutChunkCount;
  });
  QObject::connect(&worker, &CommandWorker::gotStderr, [run](const QByteArray& chunk) { run->stderrChunks += chunk; });
  return run;
}

bool runAndWait(CommandWorker& worker, const CommandInput& input, RunLog* run) {
  // Counted before the start, so that a completion arriving during runCommand() is noticed and
  // those of earlier runs are not mistaken for this one: with 2 logged, the wait ends at 3. The
  // log must come from watch() on the same worker.
  const int before = run->completions.size();
  worker.runCommand(input);
  return QTest::qWaitFor([&] { return run->completions.size() > before; }, kWaitMs);
}

void inEnglishAndGerman(const std::function<void(const QString& language)>& body) {
  // The locale follows the language, as the program makes it follow.
  useLocaleOfLanguage(QStringLiteral("en_US"));
  body(QStringLiteral("en"));
  useLocaleOfLanguage(QStringLiteral("de_DE"));
  QTranslator german;
  const bool loaded = german.load(QStringLiteral(":/locale/de_DE/LC_MESSAGES/quarnqt"));
  EXPECT_TRUE(loaded) << "the German catalogue";
  if (!loaded) return;
  QCoreApplication::installTranslator(&german);
  // The toolkit's own texts (Cancel, OK) in German too, as the program loads them.
  QTranslator toolkit;
  // The toolkit's catalogue is optional: without it the body still runs, with the toolkit's own
  // texts untranslated.
  if (toolkit.load(QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"))) {
    QCoreApplication::installTranslator(&toolkit);
  }
  body(QStringLiteral("de_DE"));
  QCoreApplication::removeTranslator(&toolkit);
  QCoreApplication::removeTranslator(&german);
  QLocale::setDefault(QLocale::system());
}

void inFirstDayLanguages(const std::function<void(const QString& language)>& body) {
  inLanguages({"en", "de_DE", "fr_FR", "he_IL"}, body);
}

void inEveryLanguage(const std::function<void(const QString& language)>& body) {
  inLanguages({"en", "de_DE", "es_ES", "fr_FR", "he_IL", "hr_HR", "it_IT", "nl_NL", "pt_BR", "pt_PT", "ru_RU"}, body);
}

void inLanguages(const QStringList& languages, const std::function<void(const QString& language)>& body) {
  for (const QString& code : languages) {
    // The body and the catalogue path keep the short code "en"; only the locale needs the full
    // "en_US".
    useLocaleOfLanguage(code == QLatin1String("en") ? QStringLiteral("en_US") : code);
    QTranslator catalogue, toolkit;
    if (code != QLatin1String("en")) {
      // A missing catalogue is recorded as a failure, but the body still runs and the remaining
      // languages get their turn.
      EXPECT_TRUE(catalogue.load(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(code))) << code.toStdString();
      QCoreApplication::installTranslator(&catalogue);
      if (toolkit.load(QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QLatin1Char('/') +
                       toolkitTranslationFile(code))) {
        QCoreApplication::installTranslator(&toolkit);
      }
    }
    // The toolkit's catalogue says which way the language reads; the change of
    // language that installing it posts turns every window that way.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCoreApplication::processEvents();
    body(code);
    QCoreApplication::removeTranslator(&toolkit);
    QCoreApplication::removeTranslator(&catalogue);
    QCoreApplication::processEvents();
  }
  QLocale::setDefault(QLocale::system());
  // A right-to-left language such as he_IL may have turned the application's direction, so it is
  // set back for the next test.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

void settle() {
  // Handling one event can post another, such as a layout that asks for a repaint, so one pass may
  // not be enough. The fixed count keeps a widget that posts events endlessly from hanging the
  // test.
  for (int pass = 0; pass < 3; ++pass) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

void saveScreenshot(QWidget* widget, const QString& name) {
  const QImage image = widget->grab().toImage();
  ASSERT_FALSE(image.isNull());
  ASSERT_GT(image.width(), 0);
  bool varied = false;
  // The picture is blank when no pixel differs from the top left one; the scan stops at the first
  // that does.
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height() && !varied; ++y) {
    for (int x = 0; x < image.width() && !varied; ++x) varied = image.pixel(x, y) != first;
  }
  // Not fatal, so a blank picture is still saved and can be looked at.
  EXPECT_TRUE(varied) << name.toStdString() << " is blank";
  const QString dir = buildDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void showAndSaveScreenshot(QWidget* widget, const QString& name) {
  widget->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  QTest::qWait(0);
  saveScreenshot(widget, name);
}

void inEachLanguage(std::initializer_list<const char*> languages, const std::function<void(const QString&)>& body) {
  for (const char* language : languages) {
    const QString name = QLatin1String(language);
    QTranslator catalogue;
    if (name != QLatin1String("en")) {
      // Unlike inLanguages(), this changes neither the locale nor the toolkit's texts, and a
      // missing catalogue ends the whole run.
      if (!catalogue.load(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(name))) {
        ADD_FAILURE() << "no catalogue for " << language;
        return;
      }
      QCoreApplication::installTranslator(&catalogue);
    }
    body(name);
    QCoreApplication::removeTranslator(&catalogue);
    // Checked after the translator is removed, so stopping early leaves none installed. A fatal
    // failure from earlier in the same test counts too and ends the loop after the first language.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace pellory::testing

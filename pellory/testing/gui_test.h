// What the GUI tests share: the build folder, a temporary installation folder that is
// the GUI's current folder while a test runs, engine stand-ins in it, waiting for a
// worker's completion, and the screenshots of the display tests.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <initializer_list>

#include "pellory/core/commandworker.h"
#include "tests/support/eventually.h"

namespace pellory::testing {

// The bound of a wait on an event (milliseconds, for QTest::qWaitFor): the suite's one
// bound, generous for a loaded machine.
inline constexpr int kWaitMs = static_cast<int>(tests::support::kWaitLimit.count());

// The build folder: QUARN_TEST_BIN_DIR, else the test binary's folder.
QString buildDir();
// Whether a real display (Xvfb under the test run) is there.
bool hasDisplay();

// A temporary folder made the current folder for the life of the object.
class InstallFolder {
 public:
  InstallFolder();
  ~InstallFolder();
  QString path() const { return dir.path(); }
  QString file(const QString& name) const { return dir.filePath(name); }
  // The built torvik and its time-zone data, linked in as the installed engine.
  void installRealEngine();
  // A shell script as the engine.
  void installScript(const QByteArray& body);
  // The engine file named as the platform names it.
  QString engineFile() const;

 private:
  QTemporaryDir dir;
  QString previous;
};

// What one run reported.
struct RunLog {
  QList<CommandOutput> completions;
  QByteArray stdoutChunks;
  QByteArray stderrChunks;
  int stdoutChunkCount = 0;
};

// Connects to the worker's signals; the record lives as long as the worker.
RunLog* watch(CommandWorker& worker);
// Runs the input and waits (up to kWaitMs) for its completion.
bool runAndWait(CommandWorker& worker, const CommandInput& input, RunLog* run);

// Delivers every event already posted (layouts, updates, model changes queued to the
// widgets), so that a picture taken next shows the state the test has reached.
void settle();

// Runs the body once in English ("en") and once with the German catalogue installed
// ("de_DE"), the language's name given to it for the pictures' names.
void inEnglishAndGerman(const std::function<void(const QString& language)>& body);

// Runs the body once in each of the languages a first day is looked at in: English
// ("en"), German, French and Hebrew (right to left), each with its catalogue and the
// toolkit's own, installed as the program installs them, and the locale following it.
void inFirstDayLanguages(const std::function<void(const QString& language)>& body);

// The same in English and in each of the ten languages of the catalogues.
void inEveryLanguage(const std::function<void(const QString& language)>& body);
// The same in the languages named ("en" for English).
void inLanguages(const QStringList& languages, const std::function<void(const QString& language)>& body);

// Saves the widget's picture as build/screenshots/<name>.png; fails the test when it is
// blank (one colour) or empty.
void saveScreenshot(QWidget* widget, const QString& name);
// Shows the window, waits until it is on screen and laid out, and saves its picture.
void showAndSaveScreenshot(QWidget* widget, const QString& name);

// Runs the body once per language, with the GUI's catalogue of that language installed
// ("en": none); stops at the first fatal failure.
void inEachLanguage(std::initializer_list<const char*> languages, const std::function<void(const QString&)>& body);

}  // namespace pellory::testing

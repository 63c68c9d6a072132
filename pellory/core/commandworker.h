// The engine bridge: every operation of the GUI runs as a torvik child in "cmd" mode.
// CommandInput says what to start, CommandOutput how it ended; a CommandWorker runs one
// child at a time and reports its output and its end through signals on the main thread.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pellory {

// The interface language code passed to every child as "QUARN_LANG"; "en_US" until the
// application object sets it.
QString interfaceLanguage();
void setInterfaceLanguage(const QString& code);

// The temporary folder every child is given, whatever the GUI's own environment says.
#ifdef _WIN32
inline constexpr const char* kChildTempFolder = "C:/windows/temp";
#else
inline constexpr const char* kChildTempFolder = "/tmp";
#endif

struct CommandInput {
  // A new record carries a new cancel key in "QUARN_TERMINATE" and the interface
  // language in "QUARN_LANG"; copies keep the key of their original.
  CommandInput();

  QStringList args;         // without the program name; begins with "cmd"
  QByteArray stdinBytes;    // written to the child right after it has started
  QMap<QString, QString> env;  // set on top of the GUI's environment, in name order
};

struct CommandOutput {
  qint32 exitCode = 0;  // 255 when the child could not be started
  QByteArray stdoutBytes;
  QByteArray stderrBytes;  // ends with the launch-failure text when the start failed
};

// The engine program's name relative to the GUI's current folder, or empty when it is
// not there.
QString findEngineExecutable();

// The environment of a child with the given entries: the GUI's own, the temporary
// folder, then the entries (which win over both).
QStringList childEnvironment(const QMap<QString, QString>& env);

class CommandWorker : public QObject {
  Q_OBJECT

 public:
  CommandWorker();
  ~CommandWorker() override;

  // Owners of children that print for a long time switch accumulation off before the
  // first run; every chunk still reaches gotStdout/gotStderr.
  bool accumulateStdout = true;
  bool accumulateStderr = true;

  // Abandons the current run: the child is ended and reaped, no completion is reported.
  void close();
  // The child, for owners that keep its standard input open and write more requests.
  QProcess& process() { return proc; }

 signals:
  void gotCommandCompleted(pellory::CommandOutput output);
  void gotStdout(QByteArray chunk);
  void gotStderr(QByteArray chunk);

 public slots:
  void runCommand(pellory::CommandInput input);
  void runCommand_KeepStdinOpen(pellory::CommandInput input);

 private slots:
  void gotSomeStdout_internal();
  void gotSomeStderr_internal();
  void gotFinished_internal(int exitCode);
  void gotLaunchFailure(QProcess::ProcessError error);

 private:
  QProcess proc;
  QByteArray stdoutBuffer;
  QByteArray stderrBuffer;
  bool closing = false;
};

// Starts a fresh worker for every request and funnels the signals of all of them
// through itself; concurrent runs interleave with nothing that tells them apart.
class CommandWorkerDispatcher : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // The worker deletes itself once it has reported its completion.
  CommandWorker* dispatch(const CommandInput& input);

 signals:
  void gotCommandFinished(pellory::CommandOutput output);
  void gotStdout(QByteArray chunk);
  void gotStderr(QByteArray chunk);
};

// Registers the records as meta types (under their short names too), the compiled
// resources (icons, catalogues). Called once before the first window or worker.
void initCore();

}  // namespace pellory

Q_DECLARE_METATYPE(pellory::CommandInput)
Q_DECLARE_METATYPE(pellory::CommandOutput)

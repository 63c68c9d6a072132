#include "pellory/core/commandworker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>

#include "pellory/core/format.h"

static void initPelloryResources() { Q_INIT_RESOURCE(pellory); }

namespace pellory {
namespace {

QString& languageText() {
  static QString code = QStringLiteral("en_US");
  return code;
}

// The engine is named as on Windows and mapped to the file of this platform by the rule
// torvik applies to its own programs: the ".exe" name, compared without case, becomes
// the bare lower-case name.
QString platformProgramName(const QString& name) {
#ifdef _WIN32
  return name;
#else
  if (name.compare(QLatin1String("torvik.exe"), Qt::CaseInsensitive) == 0) return QStringLiteral("torvik");
  return name;
#endif
}

constexpr int kStartWaitMs = 30000;

}  // namespace

QString interfaceLanguage() { return languageText(); }
void setInterfaceLanguage(const QString& code) { languageText() = code; }

CommandInput::CommandInput() {
  env.insert(QStringLiteral("QUARN_TERMINATE"), newGuid());
  env.insert(QStringLiteral("QUARN_LANG"), interfaceLanguage());
}

QString findEngineExecutable() {
  for (const char* candidate : {"torvik.exe"}) {
    const QString name = platformProgramName(QString::fromLatin1(candidate));
    const QFileInfo info(name);
    if (info.exists() && info.isFile()) return name;
  }
  return QString();
}

QStringList childEnvironment(const QMap<QString, QString>& env) {
  QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
  all.insert(QStringLiteral("TEMP"), QString::fromLatin1(kChildTempFolder));
#ifndef _WIN32
  all.insert(QStringLiteral("TMPDIR"), QString::fromLatin1(kChildTempFolder));
#endif
  for (auto it = env.begin(); it != env.end(); ++it) all.insert(it.key(), it.value());
  return all.toStringList();
}

CommandWorker::CommandWorker() {
  connect(&proc, &QProcess::readyReadStandardOutput, this, &CommandWorker::gotSomeStdout_internal);
  connect(&proc, &QProcess::readyReadStandardError, this, &CommandWorker::gotSomeStderr_internal);
  connect(&proc, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
          &CommandWorker::gotFinished_internal);
  connect(&proc, &QProcess::errorOccurred, this, &CommandWorker::gotLaunchFailure);
}

CommandWorker::~CommandWorker() { close(); }

void CommandWorker::close() {
  closing = true;
  proc.closeWriteChannel();
  // Ended before the device is closed: closing first would wait for unwritten standard
  // input that a child which does not read it never takes.
  if (proc.state() != QProcess::NotRunning) {
    proc.kill();
    proc.waitForFinished(-1);
  }
  proc.close();
}

void CommandWorker::runCommand(CommandInput input) {
  QPointer<CommandWorker> self(this);
  runCommand_KeepStdinOpen(input);
  // A launch failure is reported from inside the start; its receiver may have let the
  // worker go (deferred), but never before this returns.
  if (self) proc.closeWriteChannel();
}

void CommandWorker::runCommand_KeepStdinOpen(CommandInput input) {
  // A child still running would otherwise receive the next run's standard input.
  if (proc.state() != QProcess::NotRunning) close();
  closing = false;
  stderrBuffer.clear();
  stdoutBuffer.clear();

  const QString engine = findEngineExecutable();
  proc.setWorkingDirectory(engine.isEmpty() ? QString() : QFileInfo(engine).absolutePath());
  proc.setEnvironment(childEnvironment(input.env));

  // Started by its absolute path: a bare name would be looked up on PATH, which could
  // start another program than the one in the installation folder.
  const QString program = findEngineExecutable();
  proc.setProgram(program.isEmpty() ? QString() : QFileInfo(program).absoluteFilePath());
  proc.setArguments(input.args);
  proc.setProcessChannelMode(QProcess::SeparateChannels);
  proc.start(QIODevice::ReadWrite);

  if (proc.waitForStarted(kStartWaitMs) && !input.stdinBytes.isEmpty()) proc.write(input.stdinBytes);
}

void CommandWorker::gotSomeStdout_internal() {
  const QByteArray chunk = proc.readAllStandardOutput();
  if (chunk.isEmpty()) return;
  if (accumulateStdout) stdoutBuffer.append(chunk);
  emit gotStdout(chunk);
}

void CommandWorker::gotSomeStderr_internal() {
  const QByteArray chunk = proc.readAllStandardError();
  if (chunk.isEmpty()) return;
  if (accumulateStderr) stderrBuffer.append(chunk);
  emit gotStderr(chunk);
}

void CommandWorker::gotFinished_internal(int exitCode) {
  stderrBuffer.append(proc.readAllStandardError());
  stdoutBuffer.append(proc.readAllStandardOutput());
  const CommandOutput output{exitCode, stdoutBuffer, stderrBuffer};
  if (!closing) emit gotCommandCompleted(output);
}

void CommandWorker::gotLaunchFailure(QProcess::ProcessError error) {
  // A child that crashes or cannot be written to still ends through finished().
  if (error != QProcess::FailedToStart) return;
  const QString text = QCoreApplication::translate("CommandWorker", "Failed to launch helper binary: %1 (%2)")
                           .arg(proc.errorString())
                           .arg(int(error));
  stderrBuffer.append(text.toUtf8());
  gotFinished_internal(255);
}

CommandWorker* CommandWorkerDispatcher::dispatch(const CommandInput& input) {
  auto* worker = new CommandWorker();
  connect(worker, &CommandWorker::gotStderr, this, &CommandWorkerDispatcher::gotStderr);
  connect(worker, &CommandWorker::gotStdout, this, &CommandWorkerDispatcher::gotStdout);
  connect(worker, &CommandWorker::gotCommandCompleted, this, &CommandWorkerDispatcher::gotCommandFinished);
  connect(worker, &CommandWorker::gotCommandCompleted, worker, &QObject::deleteLater);
  worker->runCommand(input);
  return worker;
}

void initCore() {
  static const bool done = [] {
    qRegisterMetaType<CommandInput>();
    qRegisterMetaType<CommandOutput>();
    qRegisterMetaType<CommandInput>("CommandInput");
    qRegisterMetaType<CommandOutput>("CommandOutput");
    initPelloryResources();
    return true;
  }();
  (void)done;
}

}  // namespace pellory

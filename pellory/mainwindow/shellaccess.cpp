#include "pellory/mainwindow/shellaccess.h"

#include <QCoreApplication>
#include <QProcess>

#include "pellory/commandworker.h"
#include "pellory/profilemanager.h"

namespace pellory::mainwindow {

namespace {

ShellAccess* installed = nullptr;

// Runs one delegate command on a worker that deletes itself when it has reported.
void runDelegateCommand(const CommandInput& in, std::function<void(const CommandOutput&)> done) {
  auto* worker = new CommandWorker;
  QObject::connect(worker, &CommandWorker::gotCommandCompleted, worker, [worker, done](const CommandOutput& out) {
    if (done) done(out);
    worker->deleteLater();
  });
  worker->runCommand(in);
}

}  // namespace

CommandInput makeDelegateSetterCommand(const QString& action, const QString& value) {
  CommandInput in;
  in.args = QStringList{QStringLiteral("cmd"),        QStringLiteral("-Action"),  action,
                        QStringLiteral("-ValidateConfig=false"), QStringLiteral("-ExtraData"), value,
                        QStringLiteral("-PasswordOnStdin")};
  in.stdinBytes = ProfileManager::instance()->credentials.Password.toUtf8();
  return in;
}

ShellAccess::~ShellAccess() {
  if (installed == this) installed = nullptr;
}

QString ShellAccess::language() const { return interfaceLanguage(); }
void ShellAccess::setLanguage(const QString& code) { setInterfaceLanguage(code); }

void ShellAccess::quit(int status) {
  QCoreApplication::exit(status);
}

void ShellAccess::restart() {
  QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
  quit(0);
}

void ShellAccess::setUnlockAutomatically(bool unlock, std::function<void(bool ok)> done) {
  runDelegateCommand(makeDelegateSetterCommand(QStringLiteral("delegate-set-autologin"),
                                               unlock ? QStringLiteral("false") : QStringLiteral("true")),
                     [unlock, done](const CommandOutput& out) {
                       const bool ok = out.exitCode == 0;
                       if (ok) ProfileManager::instance()->credentials.AutoLogin = unlock;
                       if (done) done(ok);
                     });
}

void ShellAccess::applicationLock() {
  setUnlockAutomatically(false, [this](bool) { restart(); });
}

void ShellAccess::logout() {
  CommandInput in;
  in.args = QStringList{QStringLiteral("cmd"), QStringLiteral("-Action"), QStringLiteral("unauth-delegate"),
                        QStringLiteral("-ValidateConfig=false")};
  runDelegateCommand(in,
                     [this](const CommandOutput&) { restart(); });
}

ShellAccess* shell() {
  static ShellAccess plain;
  return installed ? installed : &plain;
}

void setShell(ShellAccess* s) { installed = s; }

}  // namespace pellory::mainwindow

/*
 * Passes the windows' requests straight on to the application object and builds the command line
 * that changes a delegate setting. Callers go through shell(), which hands out the installed door
 * or, while none is installed, a static one that wraps QuarnQT::instance().
 */
#include "pellory/mainwindow/shellaccess.h"

#include "pellory/core/profilemanager.h"
#include "pellory/quarnqt.h"

namespace pellory {

namespace {
ShellAccess* installed = nullptr;
}  // namespace

Branding ShellAccess::branding() const { return app->branding(); }

QString ShellAccess::language() const { return app->language(); }
void ShellAccess::setLanguage(const QString& code) { app->setLanguage(code); }
bool ShellAccess::allowFileNames() const { return app->allowsFileNames(); }
void ShellAccess::setRestartOnRelayExit(bool on) { app->setRestartOnDispatcherExit(on); }
bool ShellAccess::restartOnRelayExit() const { return app->restartsOnDispatcherExit(); }
void ShellAccess::quit(int status) { app->quit(status); }
void ShellAccess::setUnlockAutomatically(bool unlock, std::function<void(bool ok, const QString& output)> done) {
  app->setUnlockAutomatically(unlock, std::move(done));
}
void ShellAccess::applicationLock() { app->applicationLock(); }
void ShellAccess::logout() { app->logout(); }

CommandInput makeDelegateSetterCommand(const QString& action, const QString& value) {
  CommandInput in;
  in.args = QStringList{QStringLiteral("cmd"),        QStringLiteral("-Action"),  action,
                        QStringLiteral("-ValidateConfig=false"), QStringLiteral("-ExtraData"), value,
                        QStringLiteral("-PasswordOnStdin")};
  // The password is read from the shared credentials at the time of the call, so they must be
  // filled in before; the newline ends it.
  in.stdinBytes = ProfileManager::instance()->credentials.Password.toUtf8() + '\n';
  return in;
}

ShellAccess* shell() {
  if (installed) return installed;
  // QuarnQT::instance() is asked once, at the first call that finds nothing installed; later calls
  // reuse that pointer.
  static ShellAccess own(QuarnQT::instance());
  return &own;
}

void setShell(ShellAccess* s) { installed = s; }

}  // namespace pellory

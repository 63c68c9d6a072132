// What the sign-in, main and account windows ask of the application object: its
// branding, the file-name consent the delegate announced, and the operations that end,
// restart or sign out the GUI. The windows reach it through this one door, so that a
// test can put an application object of its own (with recording hooks) behind it.
#pragma once

#include <QString>

#include <functional>

#include "pellory/branding.h"
#include "pellory/core/commandworker.h"

namespace pellory {

class QuarnQT;

// The account name and server that a restarted GUI opens its sign-in with: set for the
// restart that follows a password change's sign-out, read and removed at the start.
inline constexpr char kSignInUsernameVariable[] = "QUARN_SIGNIN_USERNAME";
inline constexpr char kSignInServerVariable[] = "QUARN_SIGNIN_SERVER";

class ShellAccess {
 public:
  explicit ShellAccess(QuarnQT* app) : app(app) {}

  Branding branding() const;
  QString language() const;
  void setLanguage(const QString& code);
  bool allowFileNames() const;
  void setRestartOnRelayExit(bool on);
  bool restartOnRelayExit() const;
  void quit(int status);
  // Automatic unlock through the delegate; done gets whether it succeeded and what the
  // child said, and only a success is stored in the credentials.
  void setUnlockAutomatically(bool unlock, std::function<void(bool ok, const QString& output)> done);
  void applicationLock();
  void logout();

 private:
  QuarnQT* app;
};

// A setter of the delegate ("delegate-set-autologin", "delegate-set-viewfilenames")
// with its value. The delegate takes a change that widens what others may do (automatic
// unlock, file names shown to the server) only with the account's password, which goes
// on standard input.
CommandInput makeDelegateSetterCommand(const QString& action, const QString& value);

// The application object's door: the process's own one unless a test put another.
ShellAccess* shell();
// Not owned; null puts the process's own back.
void setShell(ShellAccess* s);

}  // namespace pellory

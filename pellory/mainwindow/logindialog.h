// The sign-in window: user name, password and (behind "Show advanced options") the
// server. A sign-in is a profile refresh with the typed credentials; a failure naming an
// unknown device leads to registering this computer as a new device of the account.
#pragma once

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "pellory/core/commandworker.h"

namespace pellory {

// The server address as the sign-in stores it: a trailing "/", and "https://" in front
// unless it already begins with "http://" or "https://" (any case).
QString normaliseServerAddress(const QString& typed);
// The text with every carriage return and line feed removed (pasted line breaks).
QString withoutLineBreaks(const QString& text);

// Whether a running service of an older per-user dispatcher is installed; false when the
// service list is not available here.
bool legacyDispatcherRunning();

class LoginDialog : public QDialog {
  Q_OBJECT

 public:
  // configuredFromCommandLine: an unknown device is registered under the host name
  // without asking; backgroundMode: the check for legacy dispatcher services runs.
  LoginDialog(bool configuredFromCommandLine, bool backgroundMode);
  ~LoginDialog() override;

  // What the application object sets before the window shows: the branding's register
  // link and background logo, the account last signed in to, and the field to type in.
  void setBranding(bool registerLinkShown, bool logoShown);
  void setAccount(const QString& username, const QString& server);
  void setPassword(const QString& password);
  void focusUsername();
  void focusPassword();

  // Whether the dialog was put on screen (here, or by the application object).
  bool wasShown() const { return shown; }

  // The service check, then the dialog to the front.
  void present();
  void checkLegacyServices() { present(); }
  void setSigningIn(bool busy);
  void setBusy(bool busy) { setSigningIn(busy); }
  void setInputsLocked(bool locked);
  void storeCredentials();
  void registerDevice(const QString& deviceName);
  // The delegate refused to sign this computer in to the typed account (only an
  // administrator may change whom it is signed in to): says so, the typing kept.
  // tooMany: refused without a check, after too many wrong passwords of late.
  void showSignInRefused(bool tooMany = false);
  // This account's automatic unlock ended with an upgrade: a line above the inputs says
  // that it is to be chosen again.
  void showAutoLoginLapsed();
  // The computer was signed out while the GUI was signed in.
  void showSignedOut();

 public slots:
  void on_loginButton_clicked();
  void netLoginSuccess();
  void netLoginFailure(QString message);
  void on_showAdvanced_stateChanged(int = 0);
  void on_registerButton_clicked();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Form {
    QFrame* headerFrame = nullptr;
    QFrame* frame = nullptr;
    QLabel* label = nullptr;
    QLabel* quarnBackgroundLogo = nullptr;
    QLineEdit* usernameInput = nullptr;
    QLineEdit* passwordInput = nullptr;
    QLineEdit* serverInput = nullptr;
    QPushButton* loginButton = nullptr;
    QPushButton* registerButton = nullptr;
    QFrame* line = nullptr;
    QCheckBox* showAdvanced = nullptr;
    QLabel* notice = nullptr;
  };
  Form ui;

  void gotRegistration(const CommandOutput& out);
  const bool configuredFromCommandLine;
  const bool backgroundMode;
  bool shown = false;
  bool succeeded = false;
  // Finished (and about to go): later profile refreshes are none of its business.
  bool over = false;
  // The failure being shown is a reply torvik passed on ("OK" said otherwise), not a
  // failure text: it goes under the details only.
  bool failureIsReply = false;
  bool failureOfRegistration = false;
  void openRegistrationDialog();
};

class RegisterDeviceDialog : public QDialog {
  Q_OBJECT

 public:
  explicit RegisterDeviceDialog(QWidget* parent = nullptr);

  // The name typed for this computer.
  QString deviceName() const { return ui.deviceName->text(); }

 private:
  struct Form {
    QLabel* label = nullptr;
    QLineEdit* deviceName = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
  };
  Form ui;
};

// The "device-register" command for these credentials and name.
CommandInput makeDeviceRegisterCommand(const QString& username, const QString& server, const QString& password,
                                       const QString& deviceName);

}  // namespace pellory

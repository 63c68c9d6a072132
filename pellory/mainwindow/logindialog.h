// The sign-in dialog: user name, password and server of the account, signing in through
// the profile manager's refresh. This form holds what the application shell uses.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pellory {

class LoginDialog : public QDialog {
  Q_OBJECT

 public:
  LoginDialog(bool configuredFromCommandLine, bool backgroundMode);

  QLineEdit* username;
  QLineEdit* password;
  QLineEdit* server;
  QLabel* registerLink;
  QLabel* logo;
  QLabel* errorLabel;
  QCheckBox* showAdvanced;
  QWidget* advanced;
  QPushButton* loginButton;

  bool configuredFromCommandLine;
  bool backgroundMode;
  // Set by the application object when it shows the dialog.
  bool shown = false;
  bool succeeded = false;

  // "&Signing in..." while a sign-in runs, "&Sign in" otherwise.
  void setBusy(bool busy);
  // Ends the GUI when an older per-user dispatcher service still runs on this computer;
  // this platform has no such services.
  void checkLegacyServices();

 public slots:
  void on_showAdvanced_stateChanged();
  void on_loginButton_clicked();
  void netLoginSuccess();
  void netLoginFailure(QString text);
};

// The server address as the account API wants it: a scheme, and a closing "/".
QString normaliseServerAddress(const QString& address);

}  // namespace pellory

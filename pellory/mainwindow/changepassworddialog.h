// Changing the account's password: the typed values are checked as they are typed,
// torvik stores the new password in the profile and re-encrypts the profile's secrets
// under it, and the GUI then signs out (the delegate's saved credentials hold the old
// password). The passwords go only to the child's standard input.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>

#include "pellory/core/commandworker.h"

namespace pellory {

// The "change-password" command: current password, line feed, new password on stdin.
CommandInput makeChangePasswordCommand(const QString& username, const QString& server, const QString& current,
                                       const QString& newPassword);

class UserChangePasswordDialog : public QDialog {
  Q_OBJECT

 public:
  explicit UserChangePasswordDialog(QWidget* parent);
  ~UserChangePasswordDialog() override;

  void done(int result) override;

  // Builds, prepares and shows the dialog over the parent without blocking.
  static UserChangePasswordDialog* open(QWidget* parent);

 public slots:
  void on_currentPassword_textChanged(const QString&);
  void on_newPassword1_textChanged(const QString&);
  void on_newPassword2_textChanged(const QString&);

 private:
  // The first failing check in the status line; OK only when none fails.
  void validatePasswords();

  struct Form {
    QLabel* label_6 = nullptr;
    QLineEdit* currentPassword = nullptr;
    QLineEdit* newPassword1 = nullptr;
    QLineEdit* newPassword2 = nullptr;
    QLabel* status = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
  };
  Form ui;

  void gotChangeResult(const CommandOutput& out);

  // While set, the change runs: OK stays disabled whatever is typed.
  bool busy = false;
};

}  // namespace pellory

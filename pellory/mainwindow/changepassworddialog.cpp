/*
 * Lets the user change the account password and signs out when that has worked. Each edit reruns
 * the same chain of checks, which sets the status line and the OK button together. OK does not
 * close the dialog: it ends in the overridden done, which starts a child command and leaves the
 * window open until gotChangeResult has the exit code. A failure returns the dialog to editing,
 * while success closes it and logs out through the shell.
 */
#include "pellory/mainwindow/changepassworddialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "pellory/dialogs.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/core/profilemanager.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {
// The texts are looked up in the context of the class name as the catalogues know it.
QString trc(const char* text) { return QCoreApplication::translate("UserChangePasswordDialog", text); }
}  // namespace
}  // namespace pellory

namespace pellory {

CommandInput makeChangePasswordCommand(const QString& username, const QString& server, const QString& current,
                                       const QString& newPassword) {
  CommandInput in;
  in.args = QStringList{QStringLiteral("cmd"),       QStringLiteral("-Action"), QStringLiteral("change-password"),
                        QStringLiteral("-Username"), username,                  QStringLiteral("-Server"),
                        server,                      QStringLiteral("-PasswordOnStdin")};
  // For "old" and "new" the child reads "old\nnew": the line feed separates the two values, and
  // none follows the second.
  in.stdinBytes = current.toUtf8() + '\n' + newPassword.toUtf8();
  return in;
}

UserChangePasswordDialog::UserChangePasswordDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UserChangePasswordDialog"));
  resize(519, 161);
  setWindowTitle(trc("Change password"));
  auto* grid = new QGridLayout(this);
  ui.label_6 = new QLabel(trc("The application will log out after changing password."), this);
  ui.label_6->setObjectName(QStringLiteral("label_6"));
  grid->addWidget(ui.label_6, 0, 0, 1, 4);
  // The edit's object name is more than a label for tests: connectSlotsByName finds the
  // on_..._textChanged slots by it, so renaming an edit here without its slot stops the checks
  // from running.
  auto row = [&](int r, const char* labelName, const QString& text, const char* editName) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(labelName));
    grid->addWidget(l, r, 0);
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(editName));
    e->setEchoMode(QLineEdit::Password);
    grid->addWidget(e, r, 1, 1, 3);
    return e;
  };
  ui.currentPassword = row(1, "label", trc("Current password:"), "currentPassword");
  ui.newPassword1 = row(2, "label_4", trc("New password:"), "newPassword1");
  ui.newPassword2 = row(3, "label_3", trc("Re-enter password:"), "newPassword2");
  grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0, 1, 4);
  auto* bottom = new QHBoxLayout;
  ui.status = new QLabel(QStringLiteral("#######"), this);
  ui.status->setObjectName(QStringLiteral("status"));
  ui.status->setEnabled(false);
  bottom->addWidget(ui.status);
  ui.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  ui.buttonBox->setObjectName(QStringLiteral("buttonBox"));
  bottom->addWidget(ui.buttonBox);
  grid->addLayout(bottom, 5, 0, 1, 4);
  // accept calls the virtual done, so OK reaches the override below instead of closing the dialog
  // at once.
  connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setTabOrder(ui.currentPassword, ui.newPassword1);
  setTabOrder(ui.newPassword1, ui.newPassword2);
  // Must come after the edits have been created and named, since it searches the children that
  // exist at this moment.
  QMetaObject::connectSlotsByName(this);
}

UserChangePasswordDialog::~UserChangePasswordDialog() = default;

UserChangePasswordDialog* UserChangePasswordDialog::open(QWidget* parent) {
  auto* d = new UserChangePasswordDialog(parent);
  prepareDialog(d);
  d->ui.currentPassword->setFocus();
  // The checks have not run yet, so the placeholder is cleared and OK disabled by hand. The first
  // edit brings the first message.
  d->ui.status->clear();
  d->ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
  d->setWindowModality(Qt::ApplicationModal);
  connect(d, &QDialog::finished, d, &QObject::deleteLater);
  d->show();
  return d;
}

// The order sets which message wins, as only the first failing check is shown. The current
// password is compared with the one held in memory, without asking the server. Length is counted
// in QString units: seven fail, eight pass. An empty status means that everything passed, and that
// alone enables OK.
void UserChangePasswordDialog::validatePasswords() {
  QString status;
  if (busy) {
    status = trc("Working, please wait...");
  } else if (ui.currentPassword->text() != ProfileManager::instance()->credentials.Password) {
    status = trc("Current password is incorrect");
  } else if (ui.newPassword1->text().size() < 8) {
    status = trc("New password must be at least 8 characters");
  } else if (ui.newPassword2->text() != ui.newPassword1->text()) {
    status = trc("Re-entered password does not match");
  }
  ui.status->setText(status);
  ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(status.isEmpty());
}

void UserChangePasswordDialog::on_currentPassword_textChanged(const QString&) { validatePasswords(); }
void UserChangePasswordDialog::on_newPassword1_textChanged(const QString&) { validatePasswords(); }
void UserChangePasswordDialog::on_newPassword2_textChanged(const QString&) { validatePasswords(); }

void UserChangePasswordDialog::done(int result) {
  if (result != QDialog::Accepted) {
    QDialog::done(result);
    return;
  }
  // A second OK while the change runs would start a second change over the first.
  if (busy) return;
  // Set before the checks run, so that they take their first branch, show the waiting text and
  // disable OK.
  busy = true;
  validatePasswords();
  auto* worker = new CommandWorker;
  connect(worker, &CommandWorker::gotCommandCompleted, this, [this, worker](const CommandOutput& out) {
    gotChangeResult(out);
    // Deleted later rather than at once, because the worker may still be emitting the signal that
    // led here.
    worker->deleteLater();
  });
  // OK is enabled only while the typed current password equals this stored one, so the stored one
  // can be sent.
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  worker->runCommand(makeChangePasswordCommand(c.Username, c.Server, c.Password, ui.newPassword1->text()));
}

// The flag is cleared first, otherwise the checks would keep showing the waiting text. On failure
// the typed values stay for another try. The error text is standard output followed by standard
// error, cut at the first zero byte: "bad\0rest" is shown as "bad".
void UserChangePasswordDialog::gotChangeResult(const CommandOutput& out) {
  busy = false;
  if (out.exitCode != 0) {
    validatePasswords();
    QByteArray text = out.stdoutBytes + out.stderrBytes;
    const int zero = text.indexOf('\0');
    if (zero >= 0) text.truncate(zero);
    showErrorBox(trc("Failed to change password."), QString::fromLatin1(text), this);
    return;
  }
  // Calls the base class directly. The override would take Accepted for a new OK and, with busy
  // now cleared, start a second change.
  QDialog::done(QDialog::Accepted);
  // The sign-out makes the delegate forget the account; the GUI it restarts opens its
  // sign-in with the name and server kept, so that only the new password is to be typed.
  shell()->logout();
}

}  // namespace pellory

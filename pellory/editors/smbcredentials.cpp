/*
 * Builds the form for one share's credentials and converts between it and a WinSMBAuth record.
 * loadCredentials fills the fields and credentials reads them back, with keepStoredPassword
 * deciding whether the password comes from the stored copy or from the field. The constructor
 * starts in the typed state, so the dialog also works for a new entry without loadCredentials
 * being called.
 */
#include "pellory/editors/smbcredentials.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include "pellory/dialogs.h"

namespace pellory {
namespace {

QString text(const char* s) { return QCoreApplication::translate("WinSmbCredentialsDialog", s); }

// What stands in the disabled password field for a password kept encrypted.
const QString kMask = QStringLiteral("***************");

}  // namespace

WinSmbCredentialsDialog::WinSmbCredentialsDialog(const QStringList& sharePaths, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("WinSmbCredentialsDialog"));
  resize(356, 152);
  setWindowTitle(text("Network"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  auto addLabel = [&](const char* name, const char* caption, int row) {
    auto* l = new QLabel(text(caption), this);
    l->setObjectName(QString::fromLatin1(name));
    grid->addWidget(l, row, 0);
  };
  addLabel("label", "Network share:", 0);
  networkShare = new QComboBox(this);
  networkShare->setObjectName(QStringLiteral("networkShare"));
  networkShare->setEditable(true);
  grid->addWidget(networkShare, 0, 1, 1, 2);
  addLabel("label_2", "Username:", 1);
  username = new QLineEdit(this);
  username->setObjectName(QStringLiteral("username"));
  grid->addWidget(username, 1, 1, 1, 2);
  addLabel("label_3", "Password:", 2);
  password = new QLineEdit(this);
  password->setObjectName(QStringLiteral("password"));
  password->setEchoMode(QLineEdit::Password);
  grid->addWidget(password, 2, 1);
  resetPassword = new QToolButton(this);
  resetPassword->setObjectName(QStringLiteral("resetPassword"));
  resetPassword->setText(text("Reset"));
  resetPassword->setAutoRaise(true);
  grid->addWidget(resetPassword, 2, 2);
  grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0, 1, 3);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  grid->addWidget(buttonBox, 4, 0, 1, 3);
  setTabOrder(networkShare, username);
  setTabOrder(username, password);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);

  // The combo box was empty until prepareDialog ran, so any text found now was put there by that
  // call. clear() would wipe it, hence it is read first and set again after the shares are added;
  // otherwise the first share is preselected.
  const QString noted = networkShare->currentText();
  networkShare->clear();
  networkShare->addItems(sharePaths);
  if (!noted.isEmpty()) {
    networkShare->setCurrentText(noted);
  } else if (networkShare->count() > 0) {
    networkShare->setCurrentIndex(0);
  }
}

// Any format other than 0 counts as encrypted: the field gets the mask and the real value goes to
// storedPassword. The flag is set in both branches, so loading a plain record after an encrypted
// one doesn't bring back the older password.
void WinSmbCredentialsDialog::loadCredentials(const WinSMBAuth& auth) {
  networkShare->setCurrentText(auth.SharePath);
  username->setText(auth.Username);
  if (auth.PasswordFormat != 0) {
    password->setEnabled(false);
    password->setText(kMask);
    keepStoredPassword = true;
    storedPassword = auth.Password;
    storedPasswordFormat = auth.PasswordFormat;
  } else {
    password->setEnabled(true);
    password->setText(auth.Password);
    keepStoredPassword = false;
  }
}

// While the stored password is kept, the field holds only kMask, so its text must not be read. The
// format travels with the password it belongs to: the stored pair, or the typed text with 0.
WinSMBAuth WinSmbCredentialsDialog::credentials() const {
  WinSMBAuth auth;
  auth.SharePath = networkShare->currentText();
  auth.Username = username->text();
  if (keepStoredPassword) {
    auth.Password = storedPassword;
    auth.PasswordFormat = storedPasswordFormat;
  } else {
    auth.Password = password->text();
    auth.PasswordFormat = 0;
  }
  return auth;
}

// Bound by its name through connectSlotsByName. Clearing the flag makes credentials() read the
// field again, which is now empty, so a reset without typing gives an empty password with format
// 0.
void WinSmbCredentialsDialog::on_resetPassword_clicked() {
  keepStoredPassword = false;
  password->setEnabled(true);
  password->clear();
}

}  // namespace pellory

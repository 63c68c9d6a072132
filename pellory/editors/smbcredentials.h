// The credentials of one Windows network share for a files-and-folders item: the share
// (picked from the item's share roots or typed), a user name and a password. A password
// stored in an encrypted format is never shown and comes back exactly as stored until
// "Reset" discards it; a typed one comes back as plain text (format 0), which torvik
// encrypts when the profile is saved.
#pragma once

#include <QDialog>
#include <QStringList>

#include "pellory/core/profilerecords.h"

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QToolButton;

namespace pellory {

class WinSmbCredentialsDialog : public QDialog {
  Q_OBJECT
 public:
  WinSmbCredentialsDialog(const QStringList& sharePaths, QWidget* parent = nullptr);

  void loadCredentials(const WinSMBAuth& auth);
  WinSMBAuth credentials() const;

 public slots:
  void on_resetPassword_clicked();

 private:
  bool keepStoredPassword = false;
  qint64 storedPasswordFormat = 0;
  QString storedPassword;

  QComboBox* networkShare;
  QLineEdit* username;
  QLineEdit* password;
  QToolButton* resetPassword;
  QDialogButtonBox* buttonBox;
};

}  // namespace pellory

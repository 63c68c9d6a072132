// The account settings: automatic unlock, locking the app, signing out, the file-name
// consent and password recovery.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace pellory {

class UserSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit UserSettingsDialog(QWidget* parent = nullptr);

  QCheckBox* unlockAutomatically;
  QCheckBox* allowFilenames;
  QCheckBox* passwordRecovery;
  QPushButton* lockButton;
  QPushButton* logoutButton;
};

}  // namespace pellory

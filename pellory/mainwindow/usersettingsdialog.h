// The account window: user name, server, this computer's time zone, the account name,
// the interface language, the report e-mail settings, what the account's administrator
// may do (reset the password, view file names) and whether the GUI unlocks itself at
// start-up. Nothing is applied before OK.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>

#include "pellory/core/profilemanager.h"

namespace pellory {

// What set-profile replaces with the recovery key derived from the account password.
inline constexpr char kEnablePasswordRecovery[] = "QUARN_SET_ENABLE_PASSWORD_RECOVERY";

// The language table: codes and the names shown, in the order of the language box.
QStringList settingsLanguageCodes();
QStringList settingsLanguageNames();
// Why the delegate refused one of its settings, as the error box says it: an account
// held back after too many wrong passwords in words, else torvik's own reason.
QString delegateRefusalReason(const QString& output);
// The typed addresses split at every ",", empty parts kept, nothing trimmed.
QStringList splitEmailAddresses(const QString& text);

class UserSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit UserSettingsDialog(QWidget* parent = nullptr);
  ~UserSettingsDialog() override;

  QString selectedLanguageCode() const;
  QStringList typedEmailAddresses() const;

  // Builds, fills and shows the dialog over the parent without blocking.
  static UserSettingsDialog* open(QWidget* parent);

 public slots:
  void on_logOutButton_clicked();
  void on_changePassword_clicked();
  void on_disconnectButton_clicked();

 private:
  struct Form {
    QTabWidget* tabWidget = nullptr;
    QWidget* accountTab = nullptr;
    QLineEdit* usernameLabel = nullptr;
    QPushButton* logOutButton = nullptr;
    QLineEdit* lineEdit = nullptr;
    QPushButton* changePassword = nullptr;
    QLineEdit* serverLabel = nullptr;
    QPushButton* disconnectButton = nullptr;
    QCheckBox* shouldSavePassCheckbox = nullptr;
    QCheckBox* recoveryCodeToggle = nullptr;
    QCheckBox* allowBrowseFilenames = nullptr;
    QLineEdit* accountName = nullptr;
    QComboBox* languageBox = nullptr;
    QLineEdit* timezoneLabel = nullptr;
    QLabel* emailLabel = nullptr;
    QLineEdit* emailAddresses = nullptr;
    QCheckBox* emailBackupReports = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
  };
  Form ui;

  // Fills the controls from the profile, the credentials and the application object.
  void fill();
  // What OK applies (the finished handler runs it for Accepted only).
  void apply();
  bool confirm(const QString& text);

  // The form's widgets under the names the application object knows them by.
  QCheckBox* unlockAutomatically = nullptr;
  QCheckBox* allowFilenames = nullptr;
  QCheckBox* passwordRecovery = nullptr;
  QPushButton* lockButton = nullptr;
  QPushButton* logoutButton = nullptr;

  QStringList languageCodes;
  QStringList languageNames;
  // What the window showed when it was filled: OK applies only what differs from it.
  ProfileManager::AccountSettings shown;
  bool shownAutoLogin = false;
};

}  // namespace pellory

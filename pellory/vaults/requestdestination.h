// Asks the backup server for a new Storage Vault from one of the storage providers it
// offers the account, or leads to a custom vault. Accepted with customChosen() false:
// the vault was added and fetchedProfile() holds the account's profile fetched
// afterwards. Accepted with customChosen() true: the user wants to enter a vault of
// their own.
// Rejected: nothing happened (or an error was shown).
#pragma once

#include <QDialog>

#include "pellory/core/commandworker.h"
#include "pellory/core/profilecommands.h"
#include "pellory/core/profilerecords.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace pellory::vaults {

class RequestDestinationDialog : public QDialog {
  Q_OBJECT

 public:
  RequestDestinationDialog(const SessionCredentials& credentials, QWidget* parent = nullptr);

  // Whether the user chose a vault of their own ("Custom...").
  bool customChosen() const { return customRequested; }
  // The account's profile as "get-profile" gave it after a successful request.
  const UserProfileConfig& fetchedProfile() const { return profile; }

 public slots:
  void on_pushButton_clicked();
  void onRecievedDestinationInformation(const pellory::CommandOutput& output);
  void onRecievedRequestResponse(const pellory::CommandOutput& output);
  void onRecievedUpdatedProfile(const pellory::CommandOutput& output);
  void onAcceptButtonClicked();
  void on_customButton_clicked();

 private:
  bool customRequested = false;
  UserProfileConfig profile;
  SessionCredentials credentials;

  QLabel* label = nullptr;
  QComboBox* destinationOptions = nullptr;
  QPushButton* pushButton = nullptr;
  QPushButton* customButton = nullptr;
  QDialogButtonBox* buttonBox = nullptr;

  // Runs one command with the password as its whole standard input; done gets the output.
  void run(const QStringList& args, void (RequestDestinationDialog::*done)(const pellory::CommandOutput&));
  void start(const pellory::CommandInput& input, void (RequestDestinationDialog::*done)(const pellory::CommandOutput&));
};

}  // namespace pellory::vaults

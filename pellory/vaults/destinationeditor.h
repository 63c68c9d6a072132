// The Storage Vault editor: name and default retention, the storage location, the
// vault's commands, and how its data is stored (shown, not edited). It works on its own
// copy of the vault; the owner reads `editedVault()` back after saveToConfig.
#pragma once

#include <QDialog>

#include "pellory/core/profilerecords.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace pellory {
class CommandEditor;
}

namespace pellory::vaults {

class DestinationLocationFrame;

class DestinationEditorDialog : public QDialog {
  Q_OBJECT

 public:
  DestinationEditorDialog(const DestinationConfig& destination, QWidget* parent = nullptr);

  // A new vault checks PreventAddCustomStorageVault, an existing one
  // PreventEditStorageVault, of the signed-in account's policy.
  void applyEditPolicy(bool isNew);
  void loadFromConfig();
  void saveToConfig();
  // The names the profile manager's creation flow calls.
  void load() { loadFromConfig(); }
  void save() { saveToConfig(); }

  // The edited vault: as it was given, then as saveToConfig last wrote it.
  const DestinationConfig& editedVault() const { return destination; }

 public slots:
  void on_descriptionBox_textChanged(const QString& text);
  void on_retentionButton_clicked();

 private:
  DestinationConfig destination;
  bool isNew = false;

  QTabWidget* tabWidget = nullptr;
  QLineEdit* descriptionBox = nullptr;
  QLabel* retentionText = nullptr;
  QPushButton* retentionButton = nullptr;
  DestinationLocationFrame* locationFrame = nullptr;
  CommandEditor* commandEditor = nullptr;
  QLabel* encryptionInitialisedLabel = nullptr;
  QLineEdit* encryptionKey = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
  QPushButton* saveButton = nullptr;
};

}  // namespace pellory::vaults

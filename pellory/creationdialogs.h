// The windows that the profile manager's creation flows open, as far as the manager
// reads them: each makes or edits one record and finishes accepted or not. The item
// editors and vault editors of the GUI replace these with their full forms.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QMap>
#include <QPushButton>
#include <QString>

#include "pellory/editors/sourceeditor.h"
#include "pellory/profilecommands.h"
#include "pellory/profilerecords.h"

namespace pellory {

// Makes a new Protected Item: a new ID, "New Protected Item (<now>)", created now, owned
// by this computer.
class SourceEditorFirstCreationWizard : public QDialog {
  Q_OBJECT
 public:
  explicit SourceEditorFirstCreationWizard(QWidget* parent = nullptr);

  QString itemId;
  SourceEditorDialog* editor;
  QCheckBox* runBackupNow;  // "Run a backup now", checked at first
};

// Edits a copy of a Storage Vault; save() writes the controls back into `destination`.
class DestinationEditorDialog : public QDialog {
  Q_OBJECT
 public:
  DestinationEditorDialog(const DestinationConfig& destination, QWidget* parent = nullptr);
  // A new vault checks PreventAddCustomStorageVault, an existing one
  // PreventEditStorageVault, of the profile manager's policy.
  void applyEditPolicy(bool isNew);
  void load();
  void save();

  DestinationConfig destination;
  QPushButton* saveButton;
};

// Requests a Storage Vault from a storage provider, or lets the user choose a custom one.
class RequestDestinationDialog : public QDialog {
  Q_OBJECT
 public:
  RequestDestinationDialog(const SessionCredentials& credentials, QWidget* parent = nullptr);

  bool customChosen = false;
  // The profile fetched again after a successful request.
  UserProfileConfig profile;
  SessionCredentials credentials;

 public slots:
  void on_pushButton_clicked();
  void on_customButton_clicked();
};

}  // namespace pellory

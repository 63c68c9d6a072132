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
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/requestdestination.h"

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

// The Storage Vault editor and the Storage Vault request live with the vault windows.
using vaults::DestinationEditorDialog;
using vaults::RequestDestinationDialog;

}  // namespace pellory

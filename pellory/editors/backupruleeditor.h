// One backup rule: its name, the Storage Vault it backs its Protected Item up to, the
// job options, the schedules and start-up triggers, and the commands around the job.
// The caller fills `rule`, calls loadFromRule and shows the dialog; when it is accepted
// the caller calls saveToRule and takes `rule`. The dialog writes nothing to the
// profile, except through the profile manager's flow that adds a Storage Vault.
#pragma once

#include <QDialog>
#include <QList>
#include <QModelIndex>

#include "pellory/creationflow.h"
#include "pellory/editors/scheduletexts.h"
#include "pellory/core/profilerecords.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace pellory {

class BackupJobAdvancedOptionsWidget;
class CommandEditor;
class ElidedLabel;
class ScheduleEditorDialog;

class BackupRuleEditorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BackupRuleEditorDialog(QWidget* parent = nullptr);

  void loadFromRule();
  void saveToRule();

  BackupRuleConfig rule;
  // The rows of scheduleList; row i carries i in its column 0 user role.
  QList<EditableSchedule> scheduleRows;
  // The Protected Item's name to show instead of the profile's (the item may be new).
  bool hasSourceDisplayName = false;
  QString sourceDisplayName;
  // The flow behind the vault list's "+", handed over by the window that opened the
  // editor; none: the "+" opens nothing.
  NewVaultFlow newVault;

 public slots:
  void on_destinationAddButton_clicked();
  void on_addSchedule_clicked();
  void on_delSchedule_clicked();
  void on_scheduleList_doubleClicked(const QModelIndex& index);
  void on_descriptionText_textChanged(const QString& text);
  void on_scheduleList_itemSelectionChanged();
  void on_editSchedule_clicked();

 private:
  void fitScheduleColumns();
  void addScheduleFinished(ScheduleEditorDialog* dialog, int result);
  void editScheduleFinished(ScheduleEditorDialog* dialog, int result, int rowIndex);

  QTabWidget* tabWidget;
  QLineEdit* descriptionText;
  ElidedLabel* sourceName;
  QComboBox* destinationBox;
  QToolButton* destinationAddButton;
  BackupJobAdvancedOptionsWidget* advancedOptions;
  QTreeWidget* scheduleList;
  QToolButton* addSchedule;
  QToolButton* delSchedule;
  QToolButton* editSchedule;
  QCheckBox* triggerPCBoot;
  QCheckBox* triggerPCBootIfMissed;
  CommandEditor* commandEditor;
  QDialogButtonBox* buttonBox;
};

}  // namespace pellory

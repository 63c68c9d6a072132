// One backup rule: its name, the Storage Vault it backs its Protected Item up to, the
// job options, the schedules and start-up triggers, and the commands around the job.
// The caller hands the rule in with setRule and shows the dialog; when it is accepted
// the caller calls saveToRule and takes rule(). The dialog writes nothing to the
// profile, except through the profile manager's flow that adds a Storage Vault.
#pragma once

#include <QDialog>
#include <QList>
#include <QModelIndex>

#include <optional>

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

  // Shows `rule`. `itemName` stands for the Protected Item's name in the profile when
  // given (the item may be new, or renamed in an editor not saved yet).
  void setRule(const BackupRuleConfig& rule, std::optional<QString> itemName = std::nullopt);
  // Writes the controls into the rule, stamping its modify (and first, its create) time.
  void saveToRule();
  // The rule as of the last setRule or saveToRule; a change on the Time tab saves the
  // other controls with it.
  const BackupRuleConfig& rule() const { return rule_; }
  // The flow behind the vault list's "+", handed over by the window that opened the
  // editor; none: the "+" opens nothing.
  void setNewVaultFlow(NewVaultFlow flow) { newVault_ = std::move(flow); }

 public slots:
  void on_destinationAddButton_clicked();
  void on_addSchedule_clicked();
  void on_delSchedule_clicked();
  void on_scheduleList_doubleClicked(const QModelIndex& index);
  void on_descriptionText_textChanged(const QString& text);
  void on_scheduleList_itemSelectionChanged();
  void on_editSchedule_clicked();

 private:
  // The controls from rule_.
  void loadFromRule();
  void fitScheduleColumns();
  void addScheduleFinished(ScheduleEditorDialog* dialog, int result);
  void editScheduleFinished(ScheduleEditorDialog* dialog, int result, int rowIndex);

  BackupRuleConfig rule_;
  // The rows of scheduleList; row i carries i in its column 0 user role.
  QList<EditableSchedule> scheduleRows;
  std::optional<QString> itemName_;
  NewVaultFlow newVault_;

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

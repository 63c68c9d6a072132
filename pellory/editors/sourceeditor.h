// The Protected Item editor: one item with the backup rules that belong to it and its
// retention overrides per Storage Vault, on five pages (General, Items, Commands,
// Schedule, Retention). It edits copies only: the owner gives it the item and the
// profile's rules (setRules), calls createEngineFrame, and after an accepted finish
// calls commitEngineProps and copies source() and rules() back into the profile. The
// dialog never writes the profile and runs no engine command.
#pragma once

#include <QDialog>
#include <QMap>
#include <QModelIndex>
#include <QString>

#include "pellory/creationflow.h"
#include "pellory/editors/sourceengine.h"
#include "pellory/core/profilerecords.h"

class QComboBox;
class QDialogButtonBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace pellory {

class BackupRuleEditorDialog;
class CommandEditor;
class RetentionPolicyEditor;

// Whether the account policy offers the engine type: always unless the list is
// restricted, then exactly the listed types (case-sensitive).
bool engineTypeAllowed(const QString& engine, const ProtectedItemEngineTypePolicy& policy);

// The engine types of the type box, in its order.
QStringList editorEngineTypes();

// Whether this computer runs a workstation edition of Windows (the registry's product
// type), where the Hyper-V and System State types cannot be chosen.
bool isWorkstationEdition();

class SourceEditorDialog : public QDialog {
  Q_OBJECT
 public:
  // Item data role of the type box's entries: the engine type text.
  static constexpr int EngineTypeRole = Qt::UserRole + 5;
  // Item data role of the schedule rows: the backup rule ID.
  static constexpr int RuleIdRole = Qt::UserRole + 3;

  SourceEditorDialog(const QString& sourceId, const SourceConfig& source, QWidget* parent = nullptr);
  ~SourceEditorDialog() override;

  // Builds the frame of the item's type on the Items page and brings every page back in
  // line with the item, the rules and the settings of the types tried meanwhile. An
  // item type without a frame shows "Couldn't load this Protected Item." and rejects
  // the dialog.
  void createEngineFrame();
  // Copies the pages into the item (the frame's settings into its EngineProps).
  void commitEngineProps();
  // Selects page strip entry `row` and shows its page.
  void showPage(int row);
  // The page shown.
  QWidget* currentPage() const;
  // For a window whose own pages and buttons stand in for the page strip and buttons:
  // hides them and shows the pages plain, without margins.
  void showPagesOnly();

  void alignHeaderToFrameList();

  // The edited copies: the item, and every backup rule of the profile (the Schedule page
  // lists and edits those of this item, the rest pass through).
  const SourceConfig& source() const { return source_; }
  const QMap<QString, BackupRuleConfig>& rules() const { return rules_; }
  // The ID the item's rules name it by.
  const QString& itemId() const { return sourceId_; }
  // The rules to start from; the Schedule page shows this item's.
  void setRules(const QMap<QString, BackupRuleConfig>& rules);
  // The flow that the schedules' editors offer for a new vault, handed over by the
  // window that opened this one.
  void setNewVaultFlow(NewVaultFlow flow) { newVault_ = std::move(flow); }

 public slots:
  void on_frameList_itemSelectionChanged();
  void on_frameList_currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
  void on_descriptionBox_textChanged(const QString& text);
  void on_addScheduleButton_clicked();
  void on_delScheduleButton_clicked();
  void on_editScheduleButton_clicked();
  void on_scheduleList_doubleClicked(const QModelIndex& index);
  void on_scheduleList_itemSelectionChanged();
  void on_editRetentionButton_clicked();
  void on_retentionList_doubleClicked(const QModelIndex& index);
  void on_delRetentionButton_clicked();
  void on_retentionList_itemSelectionChanged();

 private:
  void buildForm();
  void fillEngineTypes();
  void fillScheduleList();
  // Marks the rows whose rule has a change the server does not have yet (a failed save).
  void markWaitingSchedules();
  void fillRetentionList();
  void commitGeneralFields();
  void onEngineTypeChanged(int index);
  void addScheduleFinished(BackupRuleEditorDialog* editor, int result);
  void editScheduleFinished(BackupRuleEditorDialog* editor, const QString& ruleId, int result);
  void editRetentionFinished(RetentionPolicyEditor* editor, const QString& vaultId, int result);

  SourceConfig source_;
  QMap<QString, BackupRuleConfig> rules_;
  const QString sourceId_;
  NewVaultFlow newVault_;
  // The settings each engine type had when the user last left it, so that trying
  // another type and coming back loses nothing.
  QMap<QString, EngineProps> enginePropsCache;
  ISourceEngine* engineFrame = nullptr;
  // Where each engine type stands in engineTypeSelect; -1 when it has no entry.
  QMap<QString, int> engineTypeIndex;

  // The form.
  QListWidget* frameList;
  QFrame* vertLine1Top;
  QFrame* vertLine2Selected;
  QFrame* vertLine3Bottom;
  QStackedWidget* stackedWidget;
  QWidget* generalPage;
  QWidget* itemsPage;
  QWidget* commandsPage;
  QWidget* schedulesPage;
  QWidget* retentionPage;
  QLineEdit* descriptionBox;
  QComboBox* engineTypeSelect;
  CommandEditor* commandEditor;
  QTreeWidget* scheduleList;
  QToolButton* addScheduleButton;
  QToolButton* delScheduleButton;
  QToolButton* editScheduleButton;
  QTreeWidget* retentionList;
  QToolButton* delRetentionButton;
  QToolButton* editRetentionButton;
  QFrame* horzLine;
  QDialogButtonBox* buttonBox;
};

}  // namespace pellory

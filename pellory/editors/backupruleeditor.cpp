/*
 * Edits a private copy of a backup rule, rule_, and passes it back and forth between two methods:
 * loadFromRule refills the controls from it and saveToRule writes them back. Schedules take a
 * separate path: the list shows scheduleRows, made by mergeWeeklySchedules, and each change on the
 * Time tab goes into rule_.Schedules at once, followed by a reload. Because a reload overwrites
 * the controls, every handler that triggers one calls saveToRule first, or unsaved edits would
 * vanish. The schedule editors and the new vault flow answer later through callbacks.
 */
#include "pellory/editors/backupruleeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/editors/advancedoptions.h"
#include "pellory/editors/commandeditor.h"
#include "pellory/editors/editorforms.h"
#include "pellory/editors/scheduleeditor.h"
#include "pellory/core/profilemanager.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {

QString trText(const char* text) { return QCoreApplication::translate("BackupRuleEditorDialog", text); }

QLabel* label(QWidget* parent, const char* name, const char* text) {
  auto* l = new QLabel(trText(text), parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

// Asked for afresh by each user instead of being held in a member, so that every loadFromRule
// works from the manager's current profile.
const UserProfileConfig& profile() { return ProfileManager::instance()->profile(); }

}  // namespace

BackupRuleEditorDialog::BackupRuleEditorDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BackupRuleEditorDialog"));
  resize(400, 380);
  const TabbedBody body = tabbedDialog(this, QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  tabWidget = body.tabs;
  buttonBox = body.buttons;

  QWidget* general = addTab(tabWidget, "tab", trText("General"));
  auto* grid = new QGridLayout(general);
  descriptionText = new QLineEdit(general);
  descriptionText->setObjectName(QStringLiteral("descriptionText"));
  grid->addWidget(label(general, "label", "Name:"), 0, 0);
  grid->addWidget(descriptionText, 0, 1, 1, 2);
  sourceName = new ElidedLabel(general);
  sourceName->setObjectName(QStringLiteral("sourceName"));
  grid->addWidget(label(general, "label_2", "Protected Item:"), 1, 0);
  grid->addWidget(sourceName, 1, 1, 1, 2);
  destinationBox = new QComboBox(general);
  destinationBox->setObjectName(QStringLiteral("destinationBox"));
  // The box does not grow with its longest entry, so a long vault name cannot widen the dialog.
  destinationBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  destinationBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  destinationAddButton = iconButton(general, "destinationAddButton", ":/rsrc/svg/plus.svg");
  destinationAddButton->setIconSize(QSize(16, 16));
  grid->addWidget(label(general, "label_3", "Storage Vault:"), 2, 0);
  grid->addWidget(destinationBox, 2, 1);
  grid->addWidget(destinationAddButton, 2, 2);
  grid->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0);
  advancedOptions = new BackupJobAdvancedOptionsWidget(general);
  advancedOptions->setObjectName(QStringLiteral("advancedOptions"));
  advancedOptions->setMinimumHeight(16);
  grid->addWidget(advancedOptions, 4, 0, 1, 3);
  grid->addItem(new QSpacerItem(355, 84, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0, 1, 3);

  QWidget* time = addTab(tabWidget, "scheduleTab", trText("Time"));
  auto* timeGrid = new QGridLayout(time);
  scheduleList = new QTreeWidget(time);
  scheduleList->setObjectName(QStringLiteral("scheduleList"));
  scheduleList->setIndentation(0);
  scheduleList->setRootIsDecorated(false);
  // on_editSchedule_clicked acts only on exactly one selected row.
  scheduleList->setSelectionMode(QAbstractItemView::SingleSelection);
  scheduleList->setHeaderLabels({trText("Type"), trText("Description")});
  timeGrid->addWidget(scheduleList, 0, 0);
  const ListButtons scheduleButtons = listButtons(time, "addSchedule", "delSchedule", "editSchedule");
  addSchedule = scheduleButtons.add;
  delSchedule = scheduleButtons.del;
  editSchedule = scheduleButtons.edit;
  timeGrid->addLayout(scheduleButtons.layout, 0, 1);
  auto* also = new QHBoxLayout;
  also->addWidget(label(time, "label_4", "Also run:"), 0, Qt::AlignTop);
  auto* triggers = new QVBoxLayout;
  triggerPCBoot = new QCheckBox(trText("When PC starts"), time);
  triggerPCBoot->setObjectName(QStringLiteral("triggerPCBoot"));
  triggerPCBootIfMissed = new QCheckBox(trText("When PC starts, if the last job was Missed"), time);
  triggerPCBootIfMissed->setObjectName(QStringLiteral("triggerPCBootIfMissed"));
  triggers->addWidget(triggerPCBoot);
  triggers->addWidget(triggerPCBootIfMissed);
  also->addLayout(triggers, 1);
  timeGrid->addLayout(also, 1, 0, 1, 2);

  QWidget* commands = addTab(tabWidget, "tab_2", trText("Command"));
  auto* commandLayout = new QVBoxLayout(commands);
  commandEditor = new CommandEditor(commands);
  commandEditor->setObjectName(QStringLiteral("commandEditor"));
  commandLayout->addWidget(commandEditor);

  // Matches the on_name_signal slots to children by object name, so every control has to exist and
  // be named by now.
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
  // No textChanged has come for the still empty name, so the slot is called by hand to set the
  // title.
  on_descriptionText_textChanged(descriptionText->text());
  tabWidget->setCurrentIndex(0);
  on_scheduleList_itemSelectionChanged();
  const UserPolicy& policy = profile().Policy;
  // The "+" goes only when the policy forbids both ways to a new vault; if one remains, it stays.
  if (policy.PreventRequestStorageVault && policy.PreventAddCustomStorageVault) destinationAddButton->hide();
}

// The given name is kept, not just shown, because each later reload needs it again.
void BackupRuleEditorDialog::setRule(const BackupRuleConfig& rule, std::optional<QString> itemName) {
  rule_ = rule;
  itemName_ = std::move(itemName);
  loadFromRule();
}

// Overwrites every control and rebuilds both lists, which also drops the list's selection. Call
// saveToRule first wherever the user may have typed something.
void BackupRuleEditorDialog::loadFromRule() {
  const UserProfileConfig& p = profile();
  descriptionText->setText(rule_.Description);
  // A long default name ("New Schedule (...)") is shown from its start.
  descriptionText->home(false);

  // A given name wins, even an empty one, since the test is whether the optional holds a value.
  // Next comes the profile's name for the rule's source, and {unknown} when the profile has no
  // such item.
  if (itemName_) {
    sourceName->setText(*itemName_);
  } else if (p.Sources.contains(rule_.Source)) {
    sourceName->setText(p.Sources.value(rule_.Source).Description);
  } else {
    sourceName->setText(QStringLiteral("{") + trText("unknown") + QStringLiteral("}"));
  }

  destinationBox->clear();
  for (const QString& id : sortedDestinationIds(p)) {
    const DestinationConfig& vault = p.Destinations[id];
    // The id travels as the entry's data, because descriptions need not be unique; findData and
    // saveToRule work with the id.
    destinationBox->addItem(QIcon(destinationIconPath(vault)), vault.Description, id);
  }
  const int current = destinationBox->findData(rule_.Destination);
  // A vault that is not in the list gives -1, and the box then stays on its first entry.
  if (current >= 0) destinationBox->setCurrentIndex(current);
  // A rule needs a vault to back up to, so an empty list blocks Save.
  buttonBox->button(QDialogButtonBox::Save)->setEnabled(destinationBox->count() > 0);

  // False because the rule's stored options are shown: the policy may lock the skip box here but
  // does not tick it.
  advancedOptions->setOptions(rule_.Options, false, int(p.Policy.ModeScheduleSkipAlreadyRunning));

  // A row need not match one entry of rule_.Schedules, so row numbers index scheduleRows and must
  // not be used on the rule's own list.
  scheduleRows = mergeWeeklySchedules(rule_.Schedules);
  scheduleList->clear();
  for (int i = 0; i < scheduleRows.size(); ++i) {
    auto* item = new QTreeWidgetItem(scheduleList,
                                     {scheduleTypeText(scheduleRows[i]), scheduleDescriptionText(scheduleRows[i])});
    item->setData(0, Qt::UserRole, i);
  }
  // Measures the texts of the rows, so it comes after they are filled in.
  fitScheduleColumns();
  on_scheduleList_itemSelectionChanged();

  triggerPCBoot->setChecked(rule_.EventTriggers.OnPCBoot);
  triggerPCBootIfMissed->setChecked(rule_.EventTriggers.OnPCBootIfLastJobMissed);
  commandEditor->setCommands(rule_.PreExec, rule_.PostExec);
}

// Leaves rule_.Schedules alone: the Time tab's handlers have already put their changes there.
void BackupRuleEditorDialog::saveToRule() {
  rule_.Description = descriptionText->text();
  rule_.ModifyTime = QDateTime::currentSecsSinceEpoch();
  // Zero means not yet stamped. Since the handlers save too, the create time can date from the
  // first schedule change and not from the final Save; later calls move only the modify time.
  if (rule_.CreateTime == 0) rule_.CreateTime = rule_.ModifyTime;
  rule_.Destination = destinationBox->count() > 0 ? destinationBox->currentData().toString() : QString();
  rule_.Options = advancedOptions->options();
  rule_.EventTriggers.OnPCBoot = triggerPCBoot->isChecked();
  rule_.EventTriggers.OnPCBootIfLastJobMissed = triggerPCBootIfMissed->isChecked();
  rule_.PreExec = commandEditor->preCommands();
  rule_.PostExec = commandEditor->postCommands();
}

void BackupRuleEditorDialog::on_descriptionText_textChanged(const QString& text) {
  const QString schedule = trText("Schedule");
  // For "Nightly" the title is "Nightly | Schedule". The arg call with two arguments fills both
  // places in one pass, so a "%2" typed in the name stays as typed; two chained calls would
  // replace it.
  setDialogTitle(this, text.isEmpty() ? schedule : QStringLiteral("%1 | %2").arg(text, schedule));
}

void BackupRuleEditorDialog::on_scheduleList_itemSelectionChanged() {
  const bool selected = !scheduleList->selectedItems().isEmpty();
  delSchedule->setEnabled(selected);
  editSchedule->setEnabled(selected);
}

// A schedule's text ("Every month, on the 1st at 01:00") is shown whole: the type
// column takes what its words need, and the list asks for the room of the longest
// description, which widens the dialog up to a bound (beyond it the list scrolls).
void BackupRuleEditorDialog::fitScheduleColumns() {
  // Comes first because the new width of this column enters the sum at the end.
  scheduleList->resizeColumnToContents(0);
  // A cell's text has the style's focus margins on either side.
  const int margins = 2 * (scheduleList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, scheduleList) + 1);
  // Starts from the header's own width, so that an empty list still has room for its title.
  int description = scheduleList->header()->sectionSizeHint(1);
  for (int i = 0; i < scheduleList->topLevelItemCount(); ++i) {
    description = std::max(description, scheduleList->fontMetrics().horizontalAdvance(scheduleList->topLevelItem(i)->text(1)) +
                                            margins);
  }
  // The scroll bar's width is counted even while it is hidden, so its appearance does not cover
  // the texts.
  const int frame = 2 * scheduleList->frameWidth() + scheduleList->verticalScrollBar()->sizeHint().width();
  // With a type column of 100, a description of 300 and a frame of 20 the minimum is 420; a
  // description of 1000 would give 1120 and is held at 900.
  scheduleList->setMinimumWidth(std::min(scheduleList->columnWidth(0) + description + frame, 900));
}

void BackupRuleEditorDialog::on_scheduleList_doubleClicked(const QModelIndex&) { on_editSchedule_clicked(); }

void BackupRuleEditorDialog::on_editSchedule_clicked() {
  const QList<QTreeWidgetItem*> selected = scheduleList->selectedItems();
  if (selected.size() != 1) return;
  // The number that loadFromRule stored with the row; it is captured below to find the same row
  // when the dialog finishes.
  const int index = selected.first()->data(0, Qt::UserRole).toInt();
  if (index < 0 || index >= scheduleRows.size()) return;
  auto* dialog = new ScheduleEditorDialog(this);
  dialog->setSchedule(scheduleRows[index]);
  // With this editor as the context object, the connection ends with it and the lambda cannot run
  // on a destroyed editor.
  connect(dialog, &QDialog::finished, this,
          [this, dialog, index](int result) { editScheduleFinished(dialog, result, index); });
  // show() returns at once and the result arrives through finished. Being modal, the dialog keeps
  // the user from changing the list in the meantime.
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

void BackupRuleEditorDialog::editScheduleFinished(ScheduleEditorDialog* dialog, int result, int index) {
  if (result == QDialog::Accepted) {
    // Has to run before schedule() is read below, so that the edits still in the controls are
    // included.
    dialog->commitControls();
    saveToRule();
    // Checked again because the rows may have been rebuilt since the dialog was opened.
    if (index < scheduleRows.size()) scheduleRows[index] = dialog->schedule();
    // Turns all the rows back into the rule's form; the reload then merges them anew, so
    // scheduleRows always follows from the rule.
    rule_.Schedules = expandWeeklySchedules(scheduleRows);
    loadFromRule();
  }
  // This runs inside the dialog's own finished signal, so deleting it directly would destroy the
  // sender in mid-call. Cancelled dialogs end here too.
  dialog->deleteLater();
}

void BackupRuleEditorDialog::on_addSchedule_clicked() {
  auto* dialog = new ScheduleEditorDialog(this);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) { addScheduleFinished(dialog, result); });
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

void BackupRuleEditorDialog::addScheduleFinished(ScheduleEditorDialog* dialog, int result) {
  if (result == QDialog::Accepted) {
    saveToRule();
    dialog->commitControls();
    // Appended to the rule and not to scheduleRows; the reload builds the new row from there.
    rule_.Schedules += expandWeeklySchedule(dialog->schedule());
    loadFromRule();
  }
  dialog->deleteLater();
}

void BackupRuleEditorDialog::on_delSchedule_clicked() {
  saveToRule();
  // Runs from the bottom up so that a removal moves neither the rows still to be visited nor their
  // stored indexes: taking row 2 of three leaves 0 and 1 valid.
  for (int row = scheduleList->topLevelItemCount() - 1; row >= 0; --row) {
    if (!scheduleList->topLevelItem(row)->isSelected()) continue;
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here, once its
    // index has been read.
    QTreeWidgetItem* item = scheduleList->takeTopLevelItem(row);
    const int index = item->data(0, Qt::UserRole).toInt();
    delete item;
    if (index >= 0 && index < scheduleRows.size()) scheduleRows.removeAt(index);
  }
  rule_.Schedules = expandWeeklySchedules(scheduleRows);
  loadFromRule();
}

void BackupRuleEditorDialog::on_destinationAddButton_clicked() {
  saveToRule();
  // The flow may answer after this dialog has gone.
  if (!newVault_) return;
  // Turns null when the editor is destroyed; a captured this would dangle.
  QPointer<BackupRuleEditorDialog> self(this);
  newVault_(
      [self](const QString& vaultId) {
        // An empty id means that there is no new vault to choose.
        if (!self || vaultId.isEmpty()) return;
        // Saves once more for edits made while the flow was running. The new vault is set after
        // it, because saveToRule writes the box's current vault into Destination and would undo
        // the choice.
        self->saveToRule();
        self->rule_.Destination = vaultId;
        // Refills the vault list from the profile and selects the new id if it is there.
        self->loadFromRule();
      },
      this);
}

}  // namespace pellory

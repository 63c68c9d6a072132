/*
 * Two modal dialogs edit a retention policy: one holds the keep-all choice and a list of ranges,
 * the other the fields of a single range. The policy dialog works on its own copy of the ranges;
 * adding or editing opens a range dialog, whose finished signal writes the result back and redraws
 * the list. Stored values survive controls that cannot show them, because setRange remembers both
 * the stored range and what the controls then displayed, and reading back compares the two. An
 * existing range must therefore go through setRange before rangeFromControls is called.
 */
#include "pellory/editors/retentioneditor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/editors/editorforms.h"

namespace pellory {
namespace {

QString rangeText(const char* text) { return QCoreApplication::translate("RetentionRangeEditor", text); }
QString policyText(const char* text) { return QCoreApplication::translate("RetentionPolicyEditor", text); }

// Saturates instead of wrapping, so a stored 5000000000 reaches a spin box as 2147483647 and not
// as some unrelated number.
int toInt(qint64 v) { return int(std::clamp<qint64>(v, INT_MIN, INT_MAX)); }

}  // namespace

// The loop stops before the last entry because position 5 doubles as the fallback: 905 and an
// unlisted 904 both give 5.
int rangeTypeIndex(qint64 type) {
  for (int i = 0; i < 5; ++i) {
    if (rangeTypeTable[i] == type) return i;
  }
  return 5;
}

// Every control exists and has its object name before connectSlotsByName runs, since that call
// matches slots to children by name. Filling the type list earlier also means its first index
// change cannot reach the slot while the other controls are still unset.
RetentionRangeEditor::RetentionRangeEditor(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("RetentionRangeEditor"));
  setWindowTitle(rangeText("Retention Range"));
  resize(318, 321);
  tabWidget = tabbedDialog(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel).tabs;
  QWidget* tab = addTab(tabWidget, "tab", rangeText("Range"));
  auto* grid = new QGridLayout(tab);

  rangeType = new QComboBox(tab);
  rangeType->setObjectName(QStringLiteral("rangeType"));
  rangeType->setAccessibleName(rangeText("Range"));
  // The order must match rangeTypeTable, since the chosen position is used as an index into it:
  // position 2, the specific date, is 901.
  rangeType->addItems({rangeText("Last [...] backups"), rangeText("All backups in the last [...]"),
                       rangeText("All backups newer than a specific date"),
                       rangeText("One backup each day, for the last [...] days"),
                       rangeText("One backup each week, for the last [...] weeks"),
                       rangeText("One backup each month, for the last [...] months")});
  grid->addWidget(rangeType, 0, 0, 1, 4);
  grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);

  auto makeLabel = [tab](const char* name, const char* text) {
    auto* l = new QLabel(rangeText(text), tab);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  // The counts hold every value a stored range can carry, so that opening and
  // accepting a range never lowers what it keeps.
  auto makeCount = [tab](const char* name, int min) {
    auto* box = new QSpinBox(tab);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, INT_MAX);
    return box;
  };
  numBackupsLabel = makeLabel("numBackupsLabel", "Backups:");
  numBackups = makeCount("numBackups", 1);
  numBackups->setValue(3);
  grid->addWidget(numBackupsLabel, 2, 0);
  grid->addWidget(numBackups, 2, 1);

  pickDateLabel = makeLabel("pickDateLabel", "Date:");
  pickDate = new QDateTimeEdit(tab);
  pickDate->setObjectName(QStringLiteral("pickDate"));
  // Midnight in the local zone, so the timestamp of an untouched new range depends on where the
  // program runs.
  pickDate->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime));
  grid->addWidget(pickDateLabel, 3, 0);
  grid->addWidget(pickDate, 3, 1, 1, 3);

  numDaysLabel = makeLabel("numDaysLabel", "Days:");
  // Days, weeks and months may be 0, unlike the backups, because the type that takes all three
  // together needs only one of them above zero.
  numDays = makeCount("numDays", 0);
  grid->addWidget(numDaysLabel, 4, 0);
  grid->addWidget(numDays, 4, 1);

  numWeeksLabel = makeLabel("numWeeksLabel", "Weeks:");
  numWeeks = makeCount("numWeeks", 0);
  weekOffsetLabel = makeLabel("weekOffsetLabel", "every");
  weekOffset = new QComboBox(tab);
  weekOffset->setObjectName(QStringLiteral("weekOffset"));
  weekOffset->addItems({rangeText("Sunday"), rangeText("Monday"), rangeText("Tuesday"), rangeText("Wednesday"),
                        rangeText("Thursday"), rangeText("Friday"), rangeText("Saturday")});
  grid->addWidget(numWeeksLabel, 5, 0);
  grid->addWidget(numWeeks, 5, 1);
  grid->addWidget(weekOffsetLabel, 5, 2);
  grid->addWidget(weekOffset, 5, 3);

  numMonthsLabel = makeLabel("numMonthsLabel", "Months:");
  numMonths = makeCount("numMonths", 0);
  monthOffsetLabel = makeLabel("monthOffsetLabel", "on day");
  monthOffset = new QSpinBox(tab);
  monthOffset->setObjectName(QStringLiteral("monthOffset"));
  // A stored day outside these limits is shown at the nearest end, 40 as 31, and is still returned
  // as 40 while the box is left alone.
  monthOffset->setRange(1, 31);
  grid->addWidget(numMonthsLabel, 6, 0);
  grid->addWidget(numMonths, 6, 1);
  grid->addWidget(monthOffsetLabel, 6, 2);
  grid->addWidget(monthOffset, 6, 3);
  rangeError = makeLabel("rangeError", "Choose at least one day, week or month.");
  rangeError->setStyleSheet(QStringLiteral("color:#c00000;"));
  rangeError->setWordWrap(true);
  rangeError->hide();
  grid->addWidget(rangeError, 7, 0, 1, 4);
  grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
  // No index change has been signalled since the slots were connected, so the enabled states for
  // the first type are set by hand.
  on_rangeType_currentIndexChanged(rangeType->currentIndex());
}

// Reads disabled controls too. The date is reduced to whole seconds, the unit of the stored
// Timestamp.
RetentionRangeEditor::Shown RetentionRangeEditor::shownValues() const {
  return Shown{numBackups->value(),   numDays->value(),     numWeeks->value(),
               numMonths->value(),    weekOffset->currentIndex(), monthOffset->value(),
               pickDate->dateTime().toMSecsSinceEpoch() / 1000};
}

// The snapshot has to be taken after all controls are set, because it records what they made of
// the values. Taken earlier, it would differ from the display, and untouched fields would count as
// edited.
void RetentionRangeEditor::setRange(const RetentionRange& r) {
  rangeType->setCurrentIndex(rangeTypeIndex(r.Type));
  numBackups->setValue(toInt(r.Jobs));
  numDays->setValue(toInt(r.Days));
  numWeeks->setValue(toInt(r.Weeks));
  numMonths->setValue(toInt(r.Months));
  monthOffset->setValue(toInt(r.MonthOffset));
  // A weekday outside 0 to 6 leaves the box with no selection. The snapshot then holds -1, so a
  // stored 9 comes back as 9 unless a day is picked.
  weekOffset->setCurrentIndex(r.WeekOffset >= 0 && r.WeekOffset <= 6 ? int(r.WeekOffset) : -1);
  pickDate->setDateTime(QDateTime::fromSecsSinceEpoch(r.Timestamp));
  preset_ = r;
  presetShown_ = shownValues();
  // Setting the combo box to the index it already has emits no signal, so the slot is called
  // directly to refresh the fields and hide an earlier error.
  on_rangeType_currentIndexChanged(rangeType->currentIndex());
}

// Starts from the stored range, or an empty one for a new range, and overwrites the members that
// have controls. Fields disabled for the current type are returned as well, so switching types
// loses nothing.
RetentionRange RetentionRangeEditor::rangeFromControls() const {
  // An edited range keeps the members of the stored one that this GUI does not know.
  RetentionRange r = preset_.value_or(RetentionRange{});
  const Shown now = shownValues();
  // Compares with what was shown, not with what was stored. With 5000000000 months stored, the box
  // shows 2147483647; left there it yields 5000000000, while typing 12 yields 12. Without a preset
  // the shown value is taken.
  auto pick = [this](qint64 shown, qint64 presetShown, qint64 stored) {
    return preset_ && shown == presetShown ? stored : shown;
  };
  // The type has no such fallback: a stored 904 opens at the last position and comes back as 905.
  // The lower bound of 0 keeps an empty selection, index -1, from reading before the table.
  r.Type = rangeTypeTable[std::max(0, rangeType->currentIndex())];
  r.Timestamp = pick(now.timestamp, presetShown_.timestamp, preset_ ? preset_->Timestamp : 0);
  r.Jobs = pick(now.jobs, presetShown_.jobs, preset_ ? preset_->Jobs : 0);
  r.Days = pick(now.days, presetShown_.days, preset_ ? preset_->Days : 0);
  r.Weeks = pick(now.weeks, presetShown_.weeks, preset_ ? preset_->Weeks : 0);
  r.Months = pick(now.months, presetShown_.months, preset_ ? preset_->Months : 0);
  r.WeekOffset = pick(now.weekOffset, presetShown_.weekOffset, preset_ ? preset_->WeekOffset : 0);
  r.MonthOffset = pick(now.monthOffset, presetShown_.monthOffset, preset_ ? preset_->MonthOffset : 0);
  // A one-per-period type with a count of 0 is raised to 1, in the result alone; the spin box goes
  // on showing 0.
  if (r.Type == 903 && r.Days == 0) r.Days = 1;
  if (r.Type == 906 && r.Weeks == 0) r.Weeks = 1;
  if (r.Type == 905 && r.Months == 0) r.Months = 1;
  return r;
}

// Returning without calling the base class keeps the dialog open and sends no finished signal, so
// the policy dialog adds or replaces nothing.
void RetentionRangeEditor::accept() {
  // "All backups in the last" nothing would mark every backup but the newest for removal.
  const RetentionRange r = rangeFromControls();
  // The test is for zero or less because a stored -1 shows as 0 and, if untouched, comes back as
  // -1.
  if (r.Type == 902 && r.Days <= 0 && r.Weeks <= 0 && r.Months <= 0) {
    rangeError->show();
    numDays->setFocus();
    return;
  }
  QDialog::accept();
}

// The index argument is ignored and the combo box read instead, which lets the constructor and
// setRange call this at any time.
void RetentionRangeEditor::on_rangeType_currentIndexChanged(int) {
  rangeError->hide();
  QWidget* fields[] = {numBackups, numDays, numWeeks, numMonths, weekOffset, monthOffset, pickDate};
  // Everything is switched off first, so each case lists just the fields its type uses.
  for (QWidget* f : fields) f->setEnabled(false);
  switch (rangeTypeTable[std::max(0, rangeType->currentIndex())]) {
    case 900: numBackups->setEnabled(true); break;
    case 902:
      numDays->setEnabled(true);
      numWeeks->setEnabled(true);
      numMonths->setEnabled(true);
      break;
    case 901: pickDate->setEnabled(true); break;
    case 903: numDays->setEnabled(true); break;
    case 906:
      numWeeks->setEnabled(true);
      weekOffset->setEnabled(true);
      break;
    case 905:
      numMonths->setEnabled(true);
      monthOffset->setEnabled(true);
      break;
  }
  // Runs after the switch because each label copies the state its field has ended up with.
  const std::pair<QLabel*, QWidget*> labels[] = {{numBackupsLabel, numBackups}, {numDaysLabel, numDays},
                                                 {numWeeksLabel, numWeeks},     {numMonthsLabel, numMonths},
                                                 {weekOffsetLabel, weekOffset}, {monthOffsetLabel, monthOffset},
                                                 {pickDateLabel, pickDate}};
  for (const auto& [l, f] : labels) l->setEnabled(f->isEnabled());
}

// The tree and the three buttons must exist before the slots are connected, since both radio
// button slots end in on_treeWidget_itemSelectionChanged, which touches them all. Checking
// chkKeepAll before that point runs no slot.
RetentionPolicyEditor::RetentionPolicyEditor(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("RetentionPolicyEditor"));
  setWindowTitle(policyText("Retention Policy"));
  // Wide enough for the longest range texts of the English catalogue.
  resize(520, 300);
  tabWidget = tabbedDialog(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel).tabs;
  QWidget* tab = addTab(tabWidget, "tab", policyText("Retention"));
  auto* column = new QVBoxLayout(tab);
  chkKeepAll = new QRadioButton(policyText("Keep all backups forever"), tab);
  chkKeepAll->setObjectName(QStringLiteral("chkKeepAll"));
  chkKeepAll->setChecked(true);
  chkOnlyKeep = new QRadioButton(policyText("Only keep..."), tab);
  chkOnlyKeep->setObjectName(QStringLiteral("chkOnlyKeep"));
  column->addWidget(chkKeepAll);
  column->addWidget(chkOnlyKeep);
  auto* row = new QHBoxLayout;
  treeWidget = new QTreeWidget(tab);
  treeWidget->setObjectName(QStringLiteral("treeWidget"));
  // Several rows can be selected for deletion; editing is offered for exactly one.
  treeWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
  treeWidget->setIndentation(0);
  treeWidget->setRootIsDecorated(false);
  treeWidget->setUniformRowHeights(true);
  treeWidget->setHeaderLabels({policyText("Range")});
  row->addWidget(treeWidget);
  const ListButtons buttons = listButtons(tab, "addRange", "delRange", "editRange");
  addRange = buttons.add;
  delRange = buttons.del;
  editRange = buttons.edit;
  row->addLayout(buttons.layout);
  column->addLayout(row);
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
  on_treeWidget_itemSelectionChanged();
}

// Any mode but 802 selects keep-all, and policy() then reports 801 whatever was stored. The ranges
// are listed in either mode, greyed out under keep-all.
void RetentionPolicyEditor::setPolicy(const RetentionPolicy& p) {
  preset_ = p;
  (p.Mode == 802 ? chkOnlyKeep : chkKeepAll)->setChecked(true);
  on_treeWidget_itemSelectionChanged();
  ranges = p.Ranges;
  fillRangeList();
}

// The ranges are returned under keep-all too, so changing the mode back later finds them intact.
RetentionPolicy RetentionPolicyEditor::policy() const {
  RetentionPolicy p = preset_;
  p.Mode = chkKeepAll->isChecked() ? 801 : 802;
  p.Ranges = ranges;
  return p;
}

// Row i of the tree shows ranges[i], and editing and deleting rely on that match. Call this after
// every change to ranges; it rebuilds all rows and so drops the selection.
void RetentionPolicyEditor::fillRangeList() {
  treeWidget->clear();
  for (const RetentionRange& r : ranges) {
    const QString text = retentionRangeText(r);
    auto* item = new QTreeWidgetItem(treeWidget, {text});
    item->setToolTip(0, text);
  }
  on_treeWidget_itemSelectionChanged();
}

// Single place for the enabled states, called after mode, selection or list changes. With 802
// chosen and two rows selected, add and delete are on and edit is off.
void RetentionPolicyEditor::on_treeWidget_itemSelectionChanged() {
  const bool onlyKeep = chkOnlyKeep->isChecked();
  const int selected = treeWidget->selectedItems().size();
  treeWidget->setEnabled(onlyKeep);
  addRange->setEnabled(onlyKeep);
  delRange->setEnabled(onlyKeep && selected >= 1);
  editRange->setEnabled(onlyKeep && selected == 1);
}

// The two buttons exclude each other, so one click toggles both and runs the update twice; it only
// recomputes states, so repeating it changes nothing.
void RetentionPolicyEditor::on_chkKeepAll_toggled(bool) { on_treeWidget_itemSelectionChanged(); }
void RetentionPolicyEditor::on_chkOnlyKeep_toggled(bool) { on_treeWidget_itemSelectionChanged(); }
void RetentionPolicyEditor::on_treeWidget_itemDoubleClicked(QTreeWidgetItem*, int) { on_editRange_clicked(); }

void RetentionPolicyEditor::on_editRange_clicked() {
  const QList<QTreeWidgetItem*> selected = treeWidget->selectedItems();
  if (selected.isEmpty()) return;
  const int row = treeWidget->indexOfTopLevelItem(selected.first());
  // Guards the index into ranges in case tree and list disagree.
  if (row < 0 || row >= ranges.size()) return;
  auto* editor = new RetentionRangeEditor(this);
  editor->setRange(ranges[row]);
  // The handler runs long after this function has returned, so it captures the row by value and
  // checks it again against the list. A cancelled dialog skips the write but is still deleted, and
  // deleteLater is used because the editor is in the middle of emitting its own signal.
  connect(editor, &QDialog::finished, this, [this, editor, row](int result) {
    if (result == QDialog::Accepted && row < ranges.size()) {
      ranges[row] = editor->rangeFromControls();
      fillRangeList();
    }
    editor->deleteLater();
  });
  editor->setWindowModality(Qt::ApplicationModal);
  editor->show();
}

// Without setRange the editor has no preset, so accepting it untouched appends its defaults: type
// 900 with 3 backups.
void RetentionPolicyEditor::on_addRange_clicked() {
  auto* editor = new RetentionRangeEditor(this);
  connect(editor, &QDialog::finished, this, [this, editor](int result) {
    if (result == QDialog::Accepted) {
      ranges.append(editor->rangeFromControls());
      fillRangeList();
    }
    editor->deleteLater();
  });
  editor->setWindowModality(Qt::ApplicationModal);
  editor->show();
}

// Goes from the bottom up so that a removal does not shift rows still to be visited: with rows 0
// and 2 selected, removing 2 leaves 0 in place.
void RetentionPolicyEditor::on_delRange_clicked() {
  for (int row = treeWidget->topLevelItemCount() - 1; row >= 0; --row) {
    if (!treeWidget->topLevelItem(row)->isSelected()) continue;
    // Taking an item out of the tree passes its ownership to the caller, hence the delete.
    delete treeWidget->takeTopLevelItem(row);
    if (row < ranges.size()) ranges.removeAt(row);
  }
  fillRangeList();
}

}  // namespace pellory

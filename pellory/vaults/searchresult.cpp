/*
 * Searches chosen snapshots of a vault for file names and hands the picked hits back to the
 * restore wizard. The tree first lists copies of the wizard's snapshot rows; a search takes the
 * IDs of the selected rows and runs a find command on the worker, and its answer replaces the rows
 * with hits grouped under their snapshots. searchMode tells the two states apart: 0 while
 * snapshots are listed, 1 once hits are. The command matches the names, while size and time bounds
 * are applied here to its answer. The dialog is accepted after the wizard has received the paths
 * and their one snapshot ID.
 */
#include "pellory/vaults/searchresult.h"

#include <QDebug>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>

#include <algorithm>
#include <cmath>
#include <functional>

#include "pellory/dialogs.h"
#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"
#include "pellory/vaults/wizardpage.h"
#include "pellory/widgets.h"

namespace pellory::vaults {

// matchRule is the index in matchRuleBox: 0 contains, 1 regex, 2 equal. Contains has no flag of
// its own; it is what remains when byRegex and exactMatch are both false. A regex search never
// sets caseIgnore, whatever the check box says.
FindFlags findFlags(int matchRule, bool caseSensitive) {
  FindFlags f;
  f.byRegex = matchRule == 1;
  f.exactMatch = matchRule == 2;
  f.caseIgnore = matchRule == 1 ? false : !caseSensitive;
  return f;
}

// Both ends are inclusive and -1 means no bound on that side. With minSize 1024 and maxSize -1, a
// hit of 1024 bytes passes and one of 1023 does not.
bool HitFilter::sizeInRange(qint64 size) const {
  if (minSize == -1 && maxSize == -1) return true;
  return (minSize == -1 || size >= minSize) && (maxSize == -1 || size <= maxSize);
}

bool HitFilter::timeInRange(const QString& mtime) const {
  // A time that does not read cannot lie within the bounds.
  const QDateTime t = readRecordTime(mtime);
  // The validity test comes first so that an unreadable time fails whatever the bounds are; both
  // bounds are inclusive.
  return t.isValid() && timeFrom <= t && t <= timeTo;
}

// kind says which bounds count: 0 size, 1 time, any other value both. The bounds of the unused
// kind may be left over from an earlier search, so they must not be consulted here.
bool HitFilter::passes(const Engine1Search& hit) const {
  if (!active) return true;
  switch (kind) {
    case 0:
      return sizeInRange(hit.size);
    case 1:
      return timeInRange(hit.mtime);
    default:
      return sizeInRange(hit.size) && timeInRange(hit.mtime);
  }
}

namespace {

// The position in this list is the power of 1024 that sizeBound applies, so the order matters: B
// is 0, KB is 1, TB is 4.
const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};

qint64 sizeBound(const QDoubleSpinBox* box, const QComboBox* unit) {
  if (box->text().isEmpty()) return -1;
  const double bytes = box->value() * std::pow(1024.0, std::max(0, unit->currentIndex()));
  return qint64(std::trunc(bytes));
}

// A size bound that may be left empty: an empty box is no bound, and stays empty when it
// loses the focus instead of going back to 0.
class OptionalSizeBox : public QDoubleSpinBox {
 public:
  // The minimum has to reach down to kEmpty, or the spin box would clamp the marker value to 0 and
  // show a number.
  explicit OptionalSizeBox(QWidget* parent) : QDoubleSpinBox(parent) { setMinimum(kEmpty); }
  static constexpr double kEmpty = -1;

 protected:
  QValidator::State validate(QString& input, int& pos) const override {
    // The base class does not accept an empty text as finished input and would put a number back.
    if (input.trimmed().isEmpty()) return QValidator::Acceptable;
    return QDoubleSpinBox::validate(input, pos);
  }
  double valueFromText(const QString& text) const override {
    return text.trimmed().isEmpty() ? kEmpty : QDoubleSpinBox::valueFromText(text);
  }
  QString textFromValue(double value) const override {
    // The counterpart of valueFromText: -1 becomes an empty text and an empty text becomes -1. The
    // two must agree, as the spin box converts in both directions when it settles its value.
    return value < 0 ? QString() : QDoubleSpinBox::textFromValue(value);
  }
};

// A time that does not read gives an empty cell instead of an error.
QString timeText(const QString& text) {
  const QDateTime t = readRecordTime(text);
  return t.isValid() ? formatDateTime(t) : QString();
}

// A hit's row: its texts, tool tips and icon are made when the view asks for them, so
// that a result of 100,000 hits costs one small item each until rows are shown.
class HitItem : public QTreeWidgetItem {
 public:
  // The row keeps its own copy of the hit, so it does not depend on hitsBySnapshot, which the next
  // answer clears.
  HitItem(const Engine1Search& hit, std::function<QIcon(const Engine1Search&)> icon)
      : hit(hit), icon(std::move(icon)) {}
  const QByteArray& pathBytes() const { return hit.pathBytes; }
  QVariant data(int column, int role) const override {
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole) {
      switch (column) {
        case 0:
          if (role == Qt::ToolTipRole) return QStringLiteral("Filename: ") + hit.name;
          return hit.name;
        case 1:
          return timeText(hit.mtime);
        case 2:
          // Leaves the switch for the base class, which has no tool tip stored for the size
          // column, so none is shown.
          if (role == Qt::ToolTipRole) break;
          return formatByteSize(hit.size);
        case 3:
          return hit.path;
        default:
          break;
      }
    }
    if (role == Qt::DecorationRole && column == 0) return icon(hit);
    // Roles not made up above come from the item's own store; the snapshot ID set under
    // Qt::UserRole is read back this way.
    return QTreeWidgetItem::data(column, role);
  }

 private:
  Engine1Search hit;
  std::function<QIcon(const Engine1Search&)> icon;
};

// Returns true when at least one line names a tree that could not be loaded, and logs the other
// non-blank lines. It is asked about commands that ended with exit code 0, so a true result means
// the hits shown are real but may not be all.
bool reportsSkippedFolder(const QByteArray& stderrBytes) {
  // The engine names each folder it went past as the tree it could not load; anything
  // else on standard error (an unencrypted server address, a retried request) leaves the
  // hits complete and belongs in the log.
  bool skipped = false;
  for (const QByteArray& line : stderrBytes.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    if (line.contains("<tree/")) {
      skipped = true;
    } else {
      qWarning().noquote() << "search:" << QString::fromUtf8(line).trimmed();
    }
  }
  return skipped;
}

}  // namespace

SearchResult::SearchResult(RestoreWizard* w) : QDialog(w), wizard(w) {
  buildForm();
  prepareDialog(this);
  // A copy of the records, used later to name, date and sort the snapshots of an answer without
  // asking the wizard again.
  snapshotRecords = w->snapshots();
  vaultId = w->selectedDestinationId();
  // The wizard's rows, hidden ones too, each carrying its snapshot ID.
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> copy = [&](QTreeWidgetItem* from) {
    // An item can belong to one tree only, so the rows are rebuilt, children included, instead of
    // being shared with the wizard.
    auto* to = new QTreeWidgetItem;
    for (int c = 0; c < from->columnCount(); ++c) {
      to->setText(c, from->text(c));
      to->setIcon(c, from->icon(c));
    }
    // The cast is unchecked: each row of the wizard's list has to be a SnapshotRow. The copy is a
    // plain item, so the ID moves to Qt::UserRole, where the search and the hit rows also keep
    // theirs.
    to->setData(0, Qt::UserRole, static_cast<SnapshotRow*>(from)->payload());
    for (int i = 0; i < from->childCount(); ++i) to->addChild(copy(from->child(i)));
    return to;
  };
  const QTreeWidget* snapshots = w->snapshotList();
  for (int i = 0; i < snapshots->topLevelItemCount(); ++i) {
    ui.searchTreeWidget->addTopLevelItem(copy(snapshots->topLevelItem(i)));
  }
  connect(&worker, &CommandWorker::gotCommandCompleted, this, &SearchResult::gotSearchOutput);
  // Hits chosen with the keyboard make a selection to restore as clicked ones do.
  connect(ui.searchTreeWidget, &QTreeWidget::itemSelectionChanged, this, [this] {
    // While snapshots are listed, a selection means what to search, and Restore stays off.
    if (searchMode != 1) return;
    const QList<QTreeWidgetItem*> rows = ui.searchTreeWidget->selectedItems();
    // Hits have a parent and snapshot rows do not, so a selection of snapshot rows alone does not
    // enable Restore.
    restoreButton()->setEnabled(std::any_of(rows.cbegin(), rows.cend(), [](QTreeWidgetItem* r) { return r->parent(); }));
  });
  // Connects the on_<object name>_<signal> slots, so it must run after buildForm has created the
  // children. Renaming an object or its slot alone breaks the connection without a compile error.
  QMetaObject::connectSlotsByName(this);
}

SearchResult::~SearchResult() = default;

void SearchResult::buildForm() {
  setObjectName(QStringLiteral("SearchResult"));
  resize(983, 357);
  setWindowTitle(tr("Search"));
  ui.actionRestore_Selected_Files = named(new QAction(QIcon(QStringLiteral(":/rsrc/svg/content-copy.svg")),
                                                      tr("Restore Selected Files..."), this),
                                          "actionRestore_Selected_Files");
  ui.actionRestore_Selected_Files->setToolTip(tr("Restore Selected Files"));

  auto* grid = named(new QGridLayout(this), "gridLayout");
  auto* top = named(new QHBoxLayout, "horizontalLayout_2");
  top->setSpacing(5);
  ui.checkBox = named(new QCheckBox(this), "checkBox");
  ui.checkBox->setChecked(true);
  ui.checkBox->setEnabled(false);
  top->addWidget(ui.checkBox);
  ui.label_2 = named(new QLabel(tr("Filename"), this), "label_2");
  top->addWidget(ui.label_2);
  ui.matchRuleBox = named(new QComboBox(this), "matchRuleBox");
  // findFlags goes by the index of these entries, so a new or moved rule has to be changed there
  // too.
  ui.matchRuleBox->addItems({tr("contains"), tr("matches regex"), tr("equal")});
  top->addWidget(ui.matchRuleBox);
  ui.searchInputText = named(new QLineEdit(this), "searchInputText");
  top->addWidget(ui.searchInputText);
  // The caption names the rule box beside it; the always-on box and the field are the
  // same file-name condition.
  ui.checkBox->setAccessibleName(tr("Filename"));
  ui.searchInputText->setAccessibleName(tr("Filename"));
  ui.caseSensitive = named(new QCheckBox(tr("Case Sensitive"), this), "caseSensitive");
  top->addWidget(ui.caseSensitive);
  ui.searchButton = named(new QPushButton(tr("Search"), this), "searchButton");
  ui.searchButton->setShortcut(QKeySequence(QStringLiteral("Return")));
  // Return reaches this button through the shortcut; it is kept from also acting as an automatic
  // default button of the dialog.
  ui.searchButton->setAutoDefault(false);
  top->addWidget(ui.searchButton);
  grid->addLayout(top, 0, 0, 1, 4);

  auto* sizeRow = named(new QHBoxLayout, "horizontalLayout_10");
  ui.sizeFilterCheckBox = named(new QCheckBox(tr("File size..."), this), "sizeFilterCheckBox");
  sizeRow->addWidget(ui.sizeFilterCheckBox);
  ui.morethanSizeLbl = named(new QLabel(tr("between"), this), "morethanSizeLbl");
  sizeRow->addWidget(ui.morethanSizeLbl);
  ui.beginSize = named(new OptionalSizeBox(this), "beginSize");
  ui.beginSize->setValue(0);
  // A QDoubleSpinBox stops at 99.99 unless told otherwise, too little for sizes in bytes.
  ui.beginSize->setMaximum(100000000);
  sizeRow->addWidget(ui.beginSize);
  ui.minSizeComboBox = named(new QComboBox(this), "minSizeComboBox");
  sizeRow->addWidget(ui.minSizeComboBox);
  ui.maxSizeLabel = named(new QLabel(tr("and"), this), "maxSizeLabel");
  sizeRow->addWidget(ui.maxSizeLabel);
  // Open at the top until a bound is typed.
  ui.endSize = named(new OptionalSizeBox(this), "endSize");
  ui.endSize->setMaximum(100000000);
  // textFromValue shows this value as an empty box, which sizeBound turns into -1.
  ui.endSize->setValue(OptionalSizeBox::kEmpty);
  sizeRow->addWidget(ui.endSize);
  ui.maxSizeComboBox = named(new QComboBox(this), "maxSizeComboBox");
  sizeRow->addWidget(ui.maxSizeComboBox);
  // Both unit boxes are filled in the order of kUnits, because sizeBound uses the index as the
  // exponent.
  for (const char* u : kUnits) {
    ui.minSizeComboBox->addItem(tr(u));
    ui.maxSizeComboBox->addItem(tr(u));
  }
  sizeRow->addStretch();
  grid->addLayout(sizeRow, 2, 0, 1, 4);

  auto* timeRow = named(new QHBoxLayout, "horizontalLayout_11");
  ui.timeFilterCheckBox = named(new QCheckBox(tr("File modification time..."), this), "timeFilterCheckBox");
  timeRow->addWidget(ui.timeFilterCheckBox);
  ui.afterTimeLbl = named(new QLabel(tr("between"), this), "afterTimeLbl");
  timeRow->addWidget(ui.afterTimeLbl);
  ui.startTime = named(new QDateTimeEdit(this), "startTime");
  ui.startTime->setCalendarPopup(true);
  timeRow->addWidget(ui.startTime);
  ui.beforeTimeLbl = named(new QLabel(tr("and"), this), "beforeTimeLbl");
  timeRow->addWidget(ui.beforeTimeLbl);
  ui.endTime = named(new QDateTimeEdit(this), "endTime");
  ui.endTime->setCalendarPopup(true);
  timeRow->addWidget(ui.endTime);
  timeRow->addStretch();
  grid->addLayout(timeRow, 3, 0, 1, 4);

  ui.searchTreeWidget = named(new QTreeWidget(this), "searchTreeWidget");
  ui.searchTreeWidget->setUniformRowHeights(false);
  ui.searchTreeWidget->setAnimated(true);
  ui.searchTreeWidget->setSortingEnabled(false);
  // Several snapshots can be searched at once and several hits restored at once; a plain click
  // adds or removes a row.
  ui.searchTreeWidget->setSelectionMode(QAbstractItemView::MultiSelection);
  ui.searchTreeWidget->setHeaderLabels({tr("Snapshots"), tr("Modified"), tr("Size"), tr("File Path")});
  QHeaderView* h = ui.searchTreeWidget->header();
  h->setSortIndicatorShown(false);
  h->setSectionsClickable(true);
  h->setStretchLastSection(false);
  h->setSectionResizeMode(0, QHeaderView::Stretch);
  h->setSectionResizeMode(1, QHeaderView::Stretch);
  h->setSectionResizeMode(2, QHeaderView::Interactive);
  h->setSectionResizeMode(3, QHeaderView::Stretch);
  h->resizeSection(3, 70);
  grid->addWidget(ui.searchTreeWidget, 4, 0, 1, 4);

  ui.buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "buttonBox");
  restoreButton()->setText(tr("Restore"));
  restoreButton()->setEnabled(false);
  ui.incompleteLabel = named(new QLabel(tr("Some folders could not be searched."), this), "incompleteLabel");
  ui.incompleteLabel->setVisible(false);
  grid->addWidget(ui.incompleteLabel, 5, 0, 1, 4);
  grid->addWidget(ui.buttonBox, 6, 0, 1, 4);

  // Both filters start unchecked, so no toggled signal would hide their fields. The calls stand at
  // the end because the slots use widgets created above.
  on_sizeFilterCheckBox_toggled(false);
  on_timeFilterCheckBox_toggled(false);
}

void SearchResult::on_sizeFilterCheckBox_toggled(bool checked) {
  for (QWidget* w : std::initializer_list<QWidget*>{ui.beginSize, ui.endSize}) {
    w->setEnabled(checked);
    w->setVisible(checked);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{ui.morethanSizeLbl, ui.minSizeComboBox, ui.maxSizeLabel, ui.maxSizeComboBox}) {
    w->setVisible(checked);
  }
}

void SearchResult::on_timeFilterCheckBox_toggled(bool checked) {
  for (QDateTimeEdit* w : {ui.startTime, ui.endTime}) {
    w->setEnabled(checked);
    w->setVisible(checked);
    // Each time the filter is switched on, both ends start again at the present, so earlier
    // entries are lost and the user widens the range from there.
    if (checked) w->setDateTime(QDateTime::currentDateTime());
  }
  ui.afterTimeLbl->setVisible(checked);
  ui.beforeTimeLbl->setVisible(checked);
}

// The snapshots are not named among the arguments: they follow the password on standard input, as
// -PasswordOnStdin announces. Each boolean flag is joined to its value in one argument, such as
// -byregex=true.
CommandInput SearchResult::searchCommand(const QStringList& snapshots) const {
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  const FindFlags f = findFlags(ui.matchRuleBox->currentIndex(), ui.caseSensitive->isChecked());
  auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "find", "-Username", c.Username, "-Server", c.Server, "-Destination", vaultId,
                        "-filename", ui.searchInputText->text(), "-byregex=" + flag(f.byRegex),
                        "-caseignore=" + flag(f.caseIgnore), "-exactmatch=" + flag(f.exactMatch), "-PasswordOnStdin"};
  in.stdinBytes = passwordAndLines(c, snapshots);
  return in;
}

// Reads the filter, settles which snapshots to search and starts the command; gotSearchOutput
// takes over when it ends. An empty file name does nothing, even when a size or time filter is
// set.
void SearchResult::on_searchButton_clicked() {
  if (ui.searchInputText->text().isEmpty()) return;
  // A checked size filter with both boxes empty sets no limit and counts as switched off.
  const bool sizeActive = ui.sizeFilterCheckBox->isChecked() &&
                          (!ui.beginSize->text().isEmpty() || !ui.endSize->text().isEmpty());
  if (sizeActive) {
    filter.minSize = sizeBound(ui.beginSize, ui.minSizeComboBox);
    filter.maxSize = sizeBound(ui.endSize, ui.maxSizeComboBox);
  }
  // An end before the start leaves the time filter off, so such a range does not hide hits. Equal
  // times are accepted.
  const bool timeActive = ui.timeFilterCheckBox->isChecked() && ui.startTime->dateTime().isValid() &&
                          ui.endTime->dateTime().isValid() && ui.endTime->dateTime() >= ui.startTime->dateTime();
  if (timeActive) {
    filter.timeFrom = ui.startTime->dateTime();
    filter.timeTo = ui.endTime->dateTime();
  }
  // The filter is kept as a member because it is applied when the answer arrives; the fields may
  // have been edited by then. With neither filter on, kind is 0 but active is false, so all hits
  // pass.
  filter.active = sizeActive || timeActive;
  filter.kind = sizeActive && timeActive ? 2 : timeActive ? 1 : 0;

  // Once hits are shown the snapshot rows are gone, so a further search reuses the IDs of the
  // first one and the selected hits play no part.
  if (searchMode == 0) {
    searchedSnapshots.clear();
    for (QTreeWidgetItem* row : ui.searchTreeWidget->selectedItems()) {
      const QString id = row->data(0, Qt::UserRole).toString();
      // A group and its newest snapshot name one snapshot: it is searched once.
      if (!searchedSnapshots.contains(id)) searchedSnapshots.append(id);
    }
  }
  if (searchedSnapshots.isEmpty()) {
    showErrorBox(tr("Select a backup to search."), QString(), this);
    enableSearchControls();
    return;
  }
  // The password goes to the command as a line of its input, and a line break inside it would
  // shift the lines after it. No paths are passed here, so the credentials alone are checked.
  if (const QString refusal = restoreLineBreakRefusal(ProfileManager::instance()->credentials, {});
      !refusal.isEmpty()) {
    showErrorBox(refusal, QString(), this);
    enableSearchControls();
    return;
  }
  // Busy only once the search really starts: a refusal's box must not stand in front
  // of a spinner that nothing will stop.
  ui.searchButton->setEnabled(false);
  ui.searchTreeWidget->setEnabled(false);
  hideWaitingSpinner(ui.searchTreeWidget);
  showWaitingSpinner(ui.searchTreeWidget);
  ui.searchTreeWidget->clear();
  ui.incompleteLabel->setVisible(false);
  worker.runCommand(searchCommand(searchedSnapshots));
}

void SearchResult::enableSearchControls() {
  ui.searchButton->setEnabled(true);
  ui.searchTreeWidget->setEnabled(true);
  hideWaitingSpinner(ui.searchTreeWidget);
}

// The controls come back before the box opens, so no spinner turns behind it. Closing the box ends
// the dialog as rejected, and nothing is handed to the wizard.
void SearchResult::fail(const QString& details) {
  enableSearchControls();
  showErrorBox(tr("Error loading search results."), details, this);
  reject();
}

// Called through HitItem::data whenever a row is painted, so file icons are kept by suffix. The
// suffix is lowered first: A.TXT and b.txt share the entry "txt", and names without a suffix share
// the empty one.
QIcon SearchResult::iconFor(const Engine1Search& hit) {
  if (hit.type.compare(QLatin1String("dir"), Qt::CaseInsensitive) == 0) return icons.icon(QFileIconProvider::Folder);
  const QString suffix = QFileInfo(hit.name).suffix().toLower();
  auto it = iconsBySuffix.find(suffix);
  if (it == iconsBySuffix.end()) it = iconsBySuffix.insert(suffix, icons.icon(QFileIconProvider::File));
  return *it;
}

// Turns the command's answer into the tree of hits. A failed command or an answer that cannot be
// read ends the dialog through fail; an answer without hits is no failure and leaves an empty
// tree.
void SearchResult::gotSearchOutput(CommandOutput output) {
  if (output.exitCode != 0) {
    fail(QString::fromUtf8(output.stderrBytes + output.stdoutBytes));
    return;
  }
  QString error;
  std::optional<QMap<QString, QList<Engine1Search>>> read = readSearchHits(output.stdoutBytes, error);
  if (!read) {
    fail(error);
    return;
  }
  hitsBySnapshot.clear();
  selectionSnapshot.clear();
  for (auto it = read->begin(); it != read->end(); ++it) {
    for (Engine1Search& hit : *it) {
      // operator[] creates the list on the first hit that passes, so a snapshot whose hits are all
      // filtered out gets no row.
      if (filter.passes(hit)) hitsBySnapshot[it.key()].append(std::move(hit));
    }
  }
  QStringList order = hitsBySnapshot.keys();
  {
    QMap<QString, Engine1Snapshot> shown;
    // An ID without a record gets a default one, so it is still listed, sorted among those whose
    // time does not read.
    for (const QString& id : order) shown.insert(id, snapshotRecords.value(id));
    order = snapshotsNewestFirst(shown);
  }
  enableSearchControls();
  ui.searchTreeWidget->clear();
  const UserProfileConfig& p = ProfileManager::instance()->profile();
  QList<QTreeWidgetItem*> tops;
  tops.reserve(order.size());
  for (const QString& id : order) {
    const Engine1Snapshot rec = snapshotRecords.value(id);
    auto* row = new QTreeWidgetItem;
    row->setText(0, p.Sources.value(rec.comment).Description);
    row->setText(1, timeText(rec.time));
    row->setData(0, Qt::UserRole, id);
    QList<QTreeWidgetItem*> children;
    const QList<Engine1Search>& hits = hitsBySnapshot[id];
    children.reserve(hits.size());
    // The rows belong to this dialog's tree, so the captured pointer holds for as long as they are
    // painted.
    const auto icon = [this](const Engine1Search& h) { return iconFor(h); };
    const QVariant snapshotId(id);
    for (const Engine1Search& hit : hits) {
      auto* c = new HitItem(hit, icon);
      // Each hit carries its snapshot's ID itself, so the click handler and the hand-over need not
      // look at the parent row.
      c->setData(0, Qt::UserRole, snapshotId);
      children.append(c);
    }
    row->addChildren(children);
    tops.append(row);
  }
  // The rows are built complete and added in one call, which spares the view an update for each
  // hit.
  ui.searchTreeWidget->addTopLevelItems(tops);
  ui.incompleteLabel->setVisible(reportsSkippedFolder(output.stderrBytes));
  // Set after the rows are in place: from here on selections mean hits, and the next search keeps
  // its snapshots.
  searchMode = 1;
  // Until this is set the tree does not emit customContextMenuRequested, so the restore menu is
  // not offered on snapshot rows.
  ui.searchTreeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
  restoreButton()->setEnabled(false);
}

void SearchResult::on_searchTreeWidget_customContextMenuRequested(const QPoint& pos) {
  // The menu is a member that is reused, so the action is added on the first request and not
  // again.
  if (!contextMenu.actions().contains(ui.actionRestore_Selected_Files)) contextMenu.addAction(ui.actionRestore_Selected_Files);
  if (ui.searchTreeWidget->itemAt(pos)) contextMenu.popup(ui.searchTreeWidget->viewport()->mapToGlobal(pos));
}

// Keeps clicked selections within one snapshot. A click on a snapshot row is undone; a click on a
// hit of another snapshot drops the earlier selection and keeps that hit. With two hits of
// snapshot A selected, clicking one of B leaves just the one of B.
void SearchResult::on_searchTreeWidget_itemClicked(QTreeWidgetItem* item, int) {
  if (searchMode == 1 && item && !item->parent()) {
    item->setSelected(false);
  } else if (searchMode == 1 && item && !ui.searchTreeWidget->selectedItems().isEmpty()) {
    const QString id = item->data(0, Qt::UserRole).toString();
    if (id != selectionSnapshot) {
      selectionSnapshot = id;
      // Clearing and selecting again would otherwise report two selection changes in between; the
      // button is set once below.
      const QSignalBlocker block(ui.searchTreeWidget);
      ui.searchTreeWidget->clearSelection();
      item->setSelected(true);
    }
  }
  restoreButton()->setEnabled(searchMode == 1 && !ui.searchTreeWidget->selectedItems().isEmpty());
}

// Gives the wizard the paths and the snapshot of the selected hits. Returns false, with the wizard
// untouched, when no hit is selected, the hits span several snapshots, or the restore would refuse
// a line break.
bool SearchResult::handOverSelection() {
  // The snapshot is the one of the hits that are selected now, however they came to be
  // selected (the keyboard and "select all" pass by the click handler).
  QByteArrayList paths;
  QString snapshot;
  for (QTreeWidgetItem* row : ui.searchTreeWidget->selectedItems()) {
    // Snapshot rows have no path of their own and are passed over, so selecting one does not mean
    // its whole group.
    if (!row->parent()) continue;
    const QString id = row->data(0, Qt::UserRole).toString();
    if (!snapshot.isEmpty() && id != snapshot) {
      showErrorBox(tr("The selected files are from different backups. Select files of one backup to restore."),
                   QString(), this);
      return false;
    }
    snapshot = id;
    const auto* hit = dynamic_cast<const HitItem*>(row);
    // The path's own bytes are preferred, because a name that is not valid UTF-8 would not survive
    // the way through the displayed text.
    paths.append(hit ? hit->pathBytes() : row->text(3).toUtf8());
  }
  if (paths.isEmpty()) return false;
  // A hit whose name holds a line break cannot be named to the restore: say so here,
  // while the user can still choose other hits.
  if (const QString refusal = restoreLineBreakRefusal(ProfileManager::instance()->credentials, paths);
      !refusal.isEmpty()) {
    showErrorBox(refusal, QString(), this);
    return false;
  }
  selectionSnapshot = snapshot;
  wizard->setSelectedFiles(paths);
  wizard->setSelectedSnapshot(selectionSnapshot);
  return true;
}

void SearchResult::on_actionRestore_Selected_Files_triggered() {
  if (searchMode != 1 || ui.searchTreeWidget->selectedItems().isEmpty()) return;
  // When the hand-over is refused the dialog stays open with its selection, so the user can change
  // it and try again.
  if (handOverSelection()) accept();
}

void SearchResult::on_buttonBox_accepted() { on_actionRestore_Selected_Files_triggered(); }

void SearchResult::on_buttonBox_rejected() { reject(); }

}  // namespace pellory::vaults

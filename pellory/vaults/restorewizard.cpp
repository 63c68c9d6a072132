/*
 * Leads the user through five pages: the vault, an item's snapshot, the files, the target, and a
 * last page that builds the restore command, hands it to the running jobs and closes the wizard.
 * Whether a page can be left follows the completeness of its GatedPage, which the handlers of its
 * controls keep up to date. The snapshot list comes from a child process and fills
 * snapshotRecords, where later steps look up the chosen id. A search can supply a snapshot and
 * paths instead; these are kept apart from the tree's selection until the restore starts.
 */
#include "pellory/vaults/restorewizard.h"

#include <memory>

#include <QAbstractButton>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"
#include "pellory/vaults/searchresult.h"
#include "pellory/vaults/wizardpage.h"
#include "pellory/widgets.h"

namespace pellory::vaults {

// Keeps the first 19 characters, so a fraction or zone after the seconds is cut: "2024-06-01
// 10:00:00.5Z" is read as 2024-06-01T10:00:00, the clock time as written. Shorter or unreadable
// text gives an invalid QDateTime, which callers have to test. The length check also makes
// head[10] valid.
QDateTime readRecordTime(const QString& text) {
  if (text.size() < 19) return {};
  QString head = text.left(19);
  if (head[10] == QLatin1Char(' ')) head[10] = QLatin1Char('T');
  return QDateTime::fromString(head, QStringLiteral("yyyy-MM-ddThh:mm:ss"));
}

QStringList snapshotsNewestFirst(const QMap<QString, Engine1Snapshot>& records) {
  // Each time is read once: a vault of thousands of snapshots is sorted in one pass.
  std::vector<std::pair<qint64, QString>> keyed;
  keyed.reserve(size_t(records.size()));
  for (auto it = records.cbegin(); it != records.cend(); ++it) {
    const QDateTime t = readRecordTime(it->time);
    // A snapshot whose time can't be read gets the smallest possible key, so it ends up last
    // instead of being dropped.
    keyed.emplace_back(t.isValid() ? t.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), it.key());
  }
  // Newest first. Snapshots with equal times come in no guaranteed order, as std::sort is not
  // stable.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  QStringList ids;
  ids.reserve(int(keyed.size()));
  for (auto& k : keyed) ids.append(std::move(k.second));
  return ids;
}

namespace {

QLabel* label(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  return l;
}

// Makes a page without a parent; the wizard takes it over in addPage. The title is the same on
// each page, only the subtitle tells the steps apart.
GatedPage* restorePage(const char* name, const QString& subtitle) {
  auto* p = new GatedPage;
  p->setObjectName(QLatin1String(name));
  p->setTitle(RestoreWizard::tr("Restore"));
  p->setSubTitle(subtitle);
  return p;
}

}  // namespace

RestoreWizard::RestoreWizard(RunningJobs* jobs, const QString& vaultId, QWidget* parent)
    : QWizard(parent), jobs(jobs) {
  buildForm();
  // On a commit page the commit button takes the place of Next, and the user can't come back to it
  // from the page after. That fits here, as the next page starts the restore on entry.
  ui.restoreToPage->setCommitPage(true);
  prepareDialog(this);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint);
  connect(&worker, &CommandWorker::gotCommandCompleted, this, &RestoreWizard::gotSnapshotListOutput);

  const UserProfileConfig& p = ProfileManager::instance()->profile();
  if (p.Policy.PreventDeleteSingleSnapshots) ui.actionDelete_this_snapshot->setEnabled(false);
  snapshotMenu.addAction(ui.actionDelete_this_snapshot);

  destinationIds = sortedDestinationIds(p);
  ui.destinationSelect->clear();
  int current = 0;
  for (int i = 0; i < destinationIds.size(); ++i) {
    const DestinationConfig& d = p.Destinations[destinationIds[i]];
    ui.destinationSelect->addItem(QIcon(destinationIconPath(d)), elideLongText(d.Description));
    // The index of the vault the caller asked for. An unknown or empty id leaves 0, so the first
    // vault is preselected.
    if (destinationIds[i] == vaultId && current == 0) current = i;
  }
  if (!destinationIds.isEmpty()) ui.destinationSelect->setCurrentIndex(current);
  // From here on vaultCheck may act: the combo box is filled and its rows match destinationIds
  // index for index.
  initialised = true;

  QHeaderView* sh = ui.snapshotPicker->header();
  sh->setStretchLastSection(false);
  sh->setSectionResizeMode(0, QHeaderView::Stretch);
  sh->setSectionsClickable(false);
  // The date column is as wide as a date needs, 170 pixels at least.
  const int dateWidth = std::max(170, fontMetrics().horizontalAdvance(QStringLiteral("Wed Sep 30 23:59:59 2026")) + 24);
  sh->resizeSection(1, dateWidth);
  QHeaderView* fh = ui.filePicker->header();
  fh->setStretchLastSection(false);
  fh->setSectionResizeMode(0, QHeaderView::Stretch);
  fh->setSectionResizeMode(1, QHeaderView::Fixed);
  fh->setSectionsClickable(false);
  fh->resizeSection(2, dateWidth);
  ui.filePicker->setContextMenuPolicy(Qt::CustomContextMenu);

  connect(ui.filePicker, &SnapshotTreeWidget::fatalError, this, &RestoreWizard::gotFilePickerFatalError);
  // Connects the on_... slots by the object names given in buildForm, the wizard's own name
  // included, so it has to come after buildForm. As it also comes after the combo box is filled,
  // the changes made there do not reach the slots.
  QMetaObject::connectSlotsByName(this);

  // The two prompts are kept as function objects, so they can be swapped without touching the
  // handlers that ask.
  confirm = [this](const QString& title, const QString& text) {
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  chooseFolder = [this] {
    return QFileDialog::getExistingDirectory(this, QString(), QString(), QFileDialog::ShowDirsOnly);
  };
}

RestoreWizard::~RestoreWizard() = default;

// addPage numbers the pages from 0 in the order of the calls, and
// on_RestoreWizard_currentIdChanged tells them apart by these ids. A page moved or added here
// changes the ids of those behind it. The object names matter as well: the slots are connected
// through them.
void RestoreWizard::buildForm() {
  setObjectName(QStringLiteral("RestoreWizard"));
  resize(606, 468);
  setWizardStyle(QWizard::ModernStyle);
  setWindowTitle(tr("Restore"));

  ui.actionDelete_this_snapshot = named(new QAction(QIcon(QStringLiteral(":/rsrc/svg/close.svg")),
                                                    tr("Delete this snapshot..."), this),
                                        "actionDelete_this_snapshot");
  ui.actionDelete_Files =
      named(new QAction(QIcon(QStringLiteral(":/rsrc/svg/close.svg")), tr("Delete Files..."), this), "actionDelete_Files");

  // 0: the vault.
  ui.destinationPage = restorePage("destinationPage", tr("Select a Storage Vault"));
  auto* v0 = new QVBoxLayout(ui.destinationPage);
  v0->addWidget(label(tr("This wizard will guide you through the process of restoring your data."), ui.destinationPage));
  v0->addWidget(label(tr("Please select a Storage Vault to restore from:"), ui.destinationPage));
  ui.destinationSelect = named(new QComboBox(ui.destinationPage), "destinationSelect");
  v0->addWidget(ui.destinationSelect);
  ui.vaultNotInitialised =
      named(label(tr("No data is available inside the selected Storage Vault."), ui.destinationPage), "vaultNotInitialised");
  ui.vaultNotInitialised->hide();
  v0->addWidget(ui.vaultNotInitialised);
  v0->addStretch();
  addPage(ui.destinationPage);

  // 1: the item and its snapshot.
  ui.snapshotPage = restorePage("snapshotPage", tr("Select a Protected Item"));
  auto* g1 = new QGridLayout(ui.snapshotPage);
  g1->addWidget(new QLabel(tr("Select a Protected Item to restore:"), ui.snapshotPage), 0, 0);
  g1->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1, 1, 2);
  ui.searchBackupButton = named(new QToolButton(ui.snapshotPage), "searchBackupButton");
  ui.searchBackupButton->setText(tr("Search"));
  ui.searchBackupButton->setIcon(QIcon(QStringLiteral(":/rsrc/svg/magnify.svg")));
  ui.searchBackupButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  g1->addWidget(ui.searchBackupButton, 0, 3);
  ui.refreshSnapshotsButton = named(new QToolButton(ui.snapshotPage), "refreshSnapshotsButton");
  ui.refreshSnapshotsButton->setIcon(QIcon(QStringLiteral(":/rsrc/svg/refresh.svg")));
  nameByIcon(ui.refreshSnapshotsButton, ":/rsrc/svg/refresh.svg");
  g1->addWidget(ui.refreshSnapshotsButton, 0, 4);
  ui.snapshotPicker = named(new QTreeWidget(ui.snapshotPage), "snapshotPicker");
  ui.snapshotPicker->setSelectionMode(QAbstractItemView::SingleSelection);
  ui.snapshotPicker->setContextMenuPolicy(Qt::CustomContextMenu);
  ui.snapshotPicker->setUniformRowHeights(true);
  ui.snapshotPicker->setHeaderLabels({tr("Protected Item"), tr("Backup date")});
  g1->addWidget(ui.snapshotPicker, 1, 0, 1, 5);
  ui.showOtherDeviceItems = named(new QCheckBox(tr("Show items from other devices"), ui.snapshotPage), "showOtherDeviceItems");
  g1->addWidget(ui.showOtherDeviceItems, 2, 0, 1, 5);
  ui.showUnknownItems = named(new QCheckBox(tr("Show unknown items"), ui.snapshotPage), "showUnknownItems");
  g1->addWidget(ui.showUnknownItems, 3, 0, 1, 5);
  addPage(ui.snapshotPage);

  // 2: what to restore.
  ui.itemBrowsePage = restorePage("itemBrowsePage", tr("Select items"));
  auto* v2 = new QVBoxLayout(ui.itemBrowsePage);
  // The two radio buttons share a parent and so exclude each other: checking one fires toggled on
  // both, which is why each handler looks at its argument.
  ui.checkAllItems = named(new QRadioButton(tr("All items"), ui.itemBrowsePage), "checkAllItems");
  ui.checkAllItems->setChecked(true);
  v2->addWidget(ui.checkAllItems);
  ui.checkSelectedItems = named(new QRadioButton(tr("Select items..."), ui.itemBrowsePage), "checkSelectedItems");
  v2->addWidget(ui.checkSelectedItems);
  ui.filePicker = named(new SnapshotTreeWidget(ui.itemBrowsePage), "filePicker");
  // The enabled state of the tree is read later on: startRestore takes a disabled tree, with no
  // search choice waiting, as "the whole snapshot".
  ui.filePicker->setEnabled(false);
  ui.filePicker->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ui.filePicker->setUniformRowHeights(true);
  ui.filePicker->setHeaderLabels({tr("Path"), tr("Size"), tr("Modified")});
  v2->addWidget(ui.filePicker);
  addPage(ui.itemBrowsePage);

  // 3: where to.
  ui.restoreToPage = restorePage("restoreToPage", tr("Select an output directory"));
  auto* v3 = new QVBoxLayout(ui.restoreToPage);
  v3->addWidget(label(tr("Restore as:"), ui.restoreToPage));
  ui.restoreType = named(new QComboBox(ui.restoreToPage), "restoreType");
  // The order of these entries is fixed by their use: the index picks the page in
  // restoreTypeSettings and the case in startRestore, so 0 is files, 1 is download only and 2 is a
  // program.
  ui.restoreType->addItem(QIcon(QStringLiteral(":/rsrc/svg/file-document.svg")), tr("Files and Folders"));
  ui.restoreType->addItem(QIcon(QStringLiteral(":/rsrc/svg/cloud-download.svg")), tr("Download only, do not save"));
  ui.restoreType->addItem(QIcon(QStringLiteral(":/rsrc/svg/application.svg")), tr("Program Input"));
  v3->addWidget(ui.restoreType);
  ui.restoreTypeSettings = named(new QStackedWidget(ui.restoreToPage), "restoreTypeSettings");
  v3->addWidget(ui.restoreTypeSettings);

  // Created without a parent, like the two pages below; the stacked widget takes it over in
  // addWidget. They must be added in the order of the entries in restoreType.
  ui.restoreToFile = named(new QWidget, "restoreToFile");
  auto* gf = new QGridLayout(ui.restoreToFile);
  gf->setContentsMargins(0, gf->contentsMargins().top(), 0, 0);
  gf->addWidget(label(tr("Select an output directory:"), ui.restoreToFile), 0, 0, 1, 2);
  ui.restorePathBox = named(new QLineEdit(ui.restoreToFile), "restorePathBox");
  gf->addWidget(ui.restorePathBox, 1, 0);
  ui.browsePathButton = named(new QPushButton(tr("Browse..."), ui.restoreToFile), "browsePathButton");
  gf->addWidget(ui.browsePathButton, 1, 1);
  ui.restorePathError = named(label(tr("The output folder must be a full path."), ui.restoreToFile), "restorePathError");
  ui.restorePathError->setStyleSheet(QStringLiteral("color:#c00000;"));
  ui.restorePathError->setWordWrap(true);
  ui.restorePathError->hide();
  gf->addWidget(ui.restorePathError, 2, 0, 1, 2);
  ui.chkOverwrite = named(new QCheckBox(tr("Overwrite existing files"), ui.restoreToFile), "chkOverwrite");
  ui.chkOverwrite->setChecked(true);
  gf->addWidget(ui.chkOverwrite, 3, 0, 1, 2);
  gf->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0, 1, 2);
  ui.restoreTypeSettings->addWidget(ui.restoreToFile);

  ui.restoreToNull = named(new QWidget, "restoreToNull");
  ui.restoreTypeSettings->addWidget(ui.restoreToNull);

  ui.restoreToProgram = named(new QWidget, "restoreToProgram");
  auto* gp = new QGridLayout(ui.restoreToProgram);
  gp->setContentsMargins(0, gp->contentsMargins().top(), 0, 0);
  gp->addWidget(label(tr("Command:"), ui.restoreToProgram), 0, 0, 1, 2);
  ui.restoreProgramCommand = named(new QLineEdit(ui.restoreToProgram), "restoreProgramCommand");
  gp->addWidget(ui.restoreProgramCommand, 1, 0, 1, 2);
  gp->addWidget(label(tr("Process multiple files using:"), ui.restoreToProgram), 2, 0, 1, 2);
  ui.restoreProgramMulti = named(new QRadioButton(tr("Multiple commands"), ui.restoreToProgram), "restoreProgramMulti");
  ui.restoreProgramMulti->setChecked(true);
  gp->addWidget(ui.restoreProgramMulti, 3, 0);
  ui.restoreProgramTar = named(new QRadioButton(tr("Tar stream"), ui.restoreToProgram), "restoreProgramTar");
  gp->addWidget(ui.restoreProgramTar, 3, 1);
  gp->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0, 1, 2);
  ui.restoreTypeSettings->addWidget(ui.restoreToProgram);
  addPage(ui.restoreToPage);

  // 4: the restore is handed to the main window on entry.
  ui.progressPage = restorePage("progressPage", tr("Progress..."));
  addPage(ui.progressPage);
}

// --- buttons --------------------------------------------------------------------------

void RestoreWizard::setForward(bool on) {
  // The cast gives null when no page is current, and the call then does nothing.
  if (auto* p = qobject_cast<GatedPage*>(currentPage())) p->setComplete(on);
}

// Works on the target page whichever page is shown, unlike setForward, which works on the current
// one.
void RestoreWizard::setCommitEnabled(bool on) { ui.restoreToPage->setComplete(on); }

bool RestoreWizard::forwardEnabled() const {
  const QWizardPage* p = currentPage();
  return p && p->isComplete();
}

// --- readers --------------------------------------------------------------------------

QString RestoreWizard::selectedDestinationId() const {
  const int i = ui.destinationSelect->currentIndex();
  // An empty combo box has index -1, which gives an empty id here instead of a read outside the
  // list.
  return i >= 0 && i < destinationIds.size() ? destinationIds[i] : QString();
}

QString RestoreWizard::selectedSnapshotId() const {
  const QList<QTreeWidgetItem*> rows = ui.snapshotPicker->selectedItems();
  // A group row carries the id of its item's newest snapshot, so selecting the item itself means
  // its latest backup. The cast relies on each row of this list being a SnapshotRow.
  return rows.size() == 1 ? static_cast<SnapshotRow*>(rows.first())->payload() : QString();
}

QString RestoreWizard::selectedSourceId() const {
  const QString id = selectedSnapshotId();
  // A snapshot's comment field holds the id of the item it was made from. With nothing selected,
  // or an id not in the last listing, the result is empty.
  auto it = snapshotRecords.constFind(id);
  return it == snapshotRecords.cend() ? QString() : it->comment;
}

// Keeps the paths found by a search. The flag is separate from the paths and stays set until
// startRestore has used them; meanwhile it lets the file page count as complete without a row
// selected in the tree.
void RestoreWizard::setSelectedFiles(const QByteArrayList& paths) {
  searchPaths = paths;
  searchSelectionPending = true;
}

void RestoreWizard::setSelectedSnapshot(const QString& snapshotId) { searchSnapshotId = snapshotId; }

// Walks from the row up to the top and puts each name in front: a row "report.txt" under
// "Documents" gives "Documents/report.txt". The name's stored bytes are preferred to the shown
// text, since a file name need not be valid UTF-8 and would not survive the way through a QString.
QByteArray RestoreWizard::rowPath(QTreeWidgetItem* item) {
  QByteArrayList parts;
  for (QTreeWidgetItem* at = item; at; at = at->parent()) {
    const QVariant bytes = at->data(0, SnapshotTreeWidget::NameBytesRole);
    parts.prepend(bytes.isValid() ? bytes.toByteArray() : at->text(0).toUtf8());
  }
  return parts.join('/');
}

// An empty refusal means the values may be used. Otherwise the user sees the reason and the caller
// has to stop without building a command.
bool RestoreWizard::refusedForLineBreak(const QString& refusal) {
  if (refusal.isEmpty()) return false;
  showErrorBox(refusal, QString(), this);
  return true;
}

// Puts the action first, then the account, then the action's other arguments: {"delete-snapshot",
// "-Destination", "V1"} becomes "cmd -Action delete-snapshot -Username ... -Server ...
// -Destination V1 -PasswordOnStdin". The list must not be empty, as its first entry is taken
// unchecked.
CommandInput RestoreWizard::accountCommand(const QStringList& actionArgs) const {
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  in.args = QStringList{"cmd", "-Action"} << actionArgs.first() << "-Username" << c.Username << "-Server" << c.Server;
  in.args << actionArgs.mid(1) << "-PasswordOnStdin";
  in.stdinBytes = c.Password.toUtf8();
  return in;
}

// --- pages ----------------------------------------------------------------------------

void RestoreWizard::on_RestoreWizard_currentIdChanged(int id) {
  // An id no higher than the last one means a step back. The page then keeps its contents and
  // choices, and none of the loading below is repeated.
  if (id <= lastPageId) {
    setForward(true);
    lastPageId = id;
    return;
  }
  // A page entered going forward starts closed; its case below, or a handler that runs later,
  // opens it.
  setForward(false);
  switch (id) {
    case DestinationPage:
      if (ui.destinationSelect->count() == 0) {
        showErrorBox(tr("No Storage Vaults are available for restore."), QString(), this);
        reject();
        return;
      }
      setForward(true);
      // Runs after setForward(true) and has the last word: a vault without data closes the page
      // again.
      vaultCheck();
      break;
    case SnapshotPage:
      on_refreshSnapshotsButton_clicked();
      break;
    case ItemBrowsePage:
      ui.checkAllItems->setChecked(true);
      // Called by hand because checking a radio button that is already checked fires no signal,
      // and the files of an earlier snapshot would stay in the tree.
      resetFileSelection();
      break;
    case RestoreToPage:
      if (QAbstractButton* b = button(QWizard::CommitButton)) b->setText(tr("Restore"));
      setButtonText(QWizard::CommitButton, tr("Restore"));
      // After a search no row need be selected in the list. The row of the hit's snapshot is then
      // looked up and selected, so that the list agrees with what will be restored.
      if (selectedSnapshotId().isEmpty() && !searchSnapshotId.isEmpty()) {
        bool found = false;
        for (int g = 0; g < ui.snapshotPicker->topLevelItemCount() && !found; ++g) {
          QTreeWidgetItem* group = ui.snapshotPicker->topLevelItem(g);
          for (int c = 0; c < group->childCount(); ++c) {
            if (static_cast<SnapshotRow*>(group->child(c))->payload() != searchSnapshotId) continue;
            // The snapshot list's own handler would drop the file choice made meanwhile.
            const QSignalBlocker block(ui.snapshotPicker);
            group->child(c)->setSelected(true);
            found = true;
            break;
          }
        }
      }
      ui.restoreType->setCurrentIndex(0);
      ui.restorePathBox->clear();
      // The handlers are called directly, since setting index 0 again or clearing an empty box
      // fires no signal. Without the last call the commit button could keep its state from an
      // earlier visit.
      on_filePicker_itemSelectionChanged();
      on_restorePathBox_textChanged(ui.restorePathBox->text());
      break;
    case ProgressPage:
      // Recorded before startRestore, which ends by closing the wizard; nothing more is done with
      // the page after that.
      lastPageId = id;
      startRestore();
      return;
    default:
      break;
  }
  lastPageId = id;
}

void RestoreWizard::vaultCheck() {
  if (!initialised) return;
  ProfileManager* pm = ProfileManager::instance();
  const QString id = selectedDestinationId();
  const DestinationConfig d = pm->profile().Destinations.value(id);
  const bool empty = d.RepoInitTimestamp == 0;
  // The GUI's copy may not know yet that a first backup has written the vault (the
  // job records that in the server's profile): once per vault, it asks the server, and
  // checks again when the answer is in.
  if (empty && !id.isEmpty() && !refreshAskedFor.contains(id)) {
    // Marked before the request goes out. The answer leads back into vaultCheck, and a vault that
    // is still empty would otherwise ask the server again without end.
    refreshAskedFor.insert(id);
    // The handler needs its own connection to end it, but that exists only once connect() has
    // returned. The shared pointer is captured empty and filled by the assignment.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(pm, &ProfileManager::refreshComplete, this, [this, once] {
      disconnect(*once);
      vaultCheck();
    });
    pm->refresh();
  }
  ui.vaultNotInitialised->setVisible(empty);
  // The server's answer may come when the user is already on another page. Then only the vault
  // page's own state changes, and the page being shown keeps its button as it is.
  if (currentId() == DestinationPage) setForward(!empty);
  else ui.destinationPage->setComplete(!empty);
}

void RestoreWizard::on_destinationSelect_currentIndexChanged(int) { vaultCheck(); }

// --- the snapshot list ----------------------------------------------------------------

void RestoreWizard::on_refreshSnapshotsButton_clicked() {
  worker.close();
  // The controls that depend on the listing stay off until gotSnapshotListOutput turns them on
  // again. If the listing fails, the wizard is rejected, so that path does not restore them.
  ui.snapshotPicker->setEnabled(false);
  ui.refreshSnapshotsButton->setEnabled(false);
  ui.searchBackupButton->setEnabled(false);
  ui.snapshotPage->setComplete(false);
  ui.checkAllItems->setEnabled(false);
  ui.checkSelectedItems->setEnabled(false);
  ui.showUnknownItems->hide();
  ui.showOtherDeviceItems->hide();
  ui.snapshotPicker->clear();
  // Takes off the spinner of an earlier listing that was never answered before the new one is
  // shown.
  hideWaitingSpinner(ui.snapshotPicker);
  showWaitingSpinner(ui.snapshotPicker);
  ui.refreshSnapshotsButton->setToolTip(QString());
  worker.runCommand(snapshotListCommand());
}

CommandInput RestoreWizard::snapshotListCommand() const {
  return accountCommand({"destination-snapshot-list", "-Destination", selectedDestinationId()});
}

void RestoreWizard::gotSnapshotListOutput(CommandOutput output) {
  // A listing for a vault the user has gone back from is of no use any more.
  if (currentId() <= DestinationPage) return;
  // Two kinds of failure end the wizard: a child that failed, shown with its own output, and an
  // answer that can't be read, shown with the reader's error. Neither touches snapshotRecords.
  if (output.exitCode != 0) {
    showErrorBox(tr("Couldn't retrieve a list of snapshots from this Storage Vault."),
                 QString::fromUtf8(output.stderrBytes + output.stdoutBytes), this);
    reject();
    return;
  }
  QString error;
  std::optional<QMap<QString, Engine1Snapshot>> records = readSnapshotList(output.stdoutBytes, error);
  if (!records) {
    showErrorBox(tr("Couldn't retrieve a list of snapshots from this destination!"), error, this);
    reject();
    return;
  }
  ui.snapshotPicker->clear();
  hideWaitingSpinner(ui.snapshotPicker);
  snapshotRecords = std::move(*records);
  // The loop below depends on this order: the first snapshot it meets for an item is that item's
  // newest.
  snapshotIds = snapshotsNewestFirst(snapshotRecords);

  const UserProfileConfig& p = ProfileManager::instance()->profile();
  const QString thisDevice = ownerDeviceId(p);
  struct Label {
    QString text;
    int origin;
  };
  // One look-up per item, not per snapshot.
  QHash<QString, Label> labels;
  // Finds the text and origin for an item id and keeps them in labels. The reference points into
  // that hash, so it should be used before the next call, which may insert.
  auto labelFor = [&](const QString& comment) -> const Label& {
    auto it = labels.constFind(comment);
    if (it != labels.cend()) return *it;
    // A snapshot that names no item was not made by one; one that names an item the
    // profile no longer holds is a deleted item's, named as the device last knew it.
    Label l{comment.isEmpty() ? tr("unknown") : tr("deleted item"), OriginUnknown};
    // An item in the account's present profile comes first; the devices' own records are searched
    // only when it isn't there.
    if (auto s = p.Sources.constFind(comment); !comment.isEmpty() && s != p.Sources.cend()) {
      l = {s->Description, OriginThisProfile};
    } else if (!comment.isEmpty()) {
      for (auto d = p.Devices.cbegin(); d != p.Devices.cend(); ++d) {
        auto ds = d->Sources.constFind(comment);
        // A device that knows the item but has no description for it is passed over, so another
        // device can still supply a name. If none does, the text stays "deleted item".
        if (ds == d->Sources.cend() || ds->Description.isEmpty()) continue;
        if (d.key() == thisDevice) {
          // An item this device once had goes with the unknown ones and so appears under "Show
          // unknown items", not under the items of other devices.
          l = {tr("%1 (deleted)").arg(ds->Description), OriginUnknown};
        } else {
          l = {tr("%1 (Device \"%2\")").arg(ds->Description, d->FriendlyName), OriginOtherDevice};
        }
        break;
      }
    }
    return *labels.insert(comment, l);
  };

  ui.snapshotPicker->clear();
  QHash<QString, QTreeWidgetItem*> groups;
  bool anyUnknown = false;
  bool anyOther = false;
  for (const QString& id : snapshotIds) {
    const Engine1Snapshot& rec = snapshotRecords[id];
    const Label& l = labelFor(rec.comment);
    anyUnknown |= l.origin == OriginUnknown;
    anyOther |= l.origin == OriginOtherDevice;
    auto* child = new SnapshotRow(id);
    child->setText(0, l.text);
    // A reference to the entry in the hash: it starts as null for a new item, and assigning to
    // group below stores the new row there for the item's later snapshots.
    QTreeWidgetItem*& group = groups[rec.comment];
    if (!group) {
      // Made at the item's first snapshot, which is its newest, so the group's payload is the id
      // of the latest backup.
      auto* g = new SnapshotRow(id);
      g->setText(0, l.text);
      g->setText(1, tr("Latest"));
      g->setData(0, ProtectedItemIdRole, rec.comment);
      g->setData(0, ItemOriginRole, l.origin);
      int at = 0;
      const int count = ui.snapshotPicker->topLevelItemCount();
      // Keeps the items sorted by name without regard to case. With "Documents" and "Music"
      // present, "mail" passes the first, stops at the second and goes in at index 1. Equal names
      // stay in order of arrival, so the item with the newer backup stands first.
      while (at < count &&
             ui.snapshotPicker->topLevelItem(at)->text(0).compare(l.text, Qt::CaseInsensitive) <= 0) {
        ++at;
      }
      ui.snapshotPicker->insertTopLevelItem(at, g);
      group = g;
    }
    const QDateTime t = readRecordTime(rec.time);
    child->setText(1, t.isValid() ? formatDateTime(t) : QString());
    // The recorded time stays readable in the tooltip in full, even where the column is blank
    // because it could not be read.
    child->setToolTip(1, rec.time);
    group->addChild(child);
  }

  ui.snapshotPicker->setEnabled(true);
  ui.refreshSnapshotsButton->setEnabled(true);
  ui.searchBackupButton->setEnabled(true);
  ui.refreshSnapshotsButton->setToolTip(tr("%1 snapshot(s)").arg(snapshotIds.size()));
  ui.checkAllItems->setEnabled(true);
  ui.checkSelectedItems->setEnabled(true);
  hideWaitingSpinner(ui.filePicker);
  // The new rows start unselected. This call drops the file choice of the old list and leaves the
  // page closed until a snapshot is picked.
  on_snapshotPicker_itemSelectionChanged();
  ui.showUnknownItems->setVisible(anyUnknown);
  // A box with nothing to show is hidden and also unchecked, so that no setting the user can't see
  // stays on for the next listing.
  if (!anyUnknown) ui.showUnknownItems->setChecked(false);
  ui.showOtherDeviceItems->setVisible(anyOther);
  if (!anyOther) ui.showOtherDeviceItems->setChecked(false);
  applyItemFilters();
}

// Hides whole groups and removes none, so the boxes can be switched without a new listing. The
// items of this profile are always shown; one from another device appears only while its box is
// checked, and the same goes for unknown ones.
void RestoreWizard::applyItemFilters() {
  for (int i = 0; i < ui.snapshotPicker->topLevelItemCount(); ++i) {
    QTreeWidgetItem* g = ui.snapshotPicker->topLevelItem(i);
    const int origin = g->data(0, ItemOriginRole).toInt();
    const bool shown = origin == OriginThisProfile || (origin == OriginOtherDevice && ui.showOtherDeviceItems->isChecked()) ||
                       (origin == OriginUnknown && ui.showUnknownItems->isChecked());
    g->setHidden(!shown);
  }
}

void RestoreWizard::on_showUnknownItems_toggled(bool) { applyItemFilters(); }
void RestoreWizard::on_showOtherDeviceItems_toggled(bool) { applyItemFilters(); }

void RestoreWizard::on_snapshotPicker_itemSelectionChanged() {
  // The files in the tree belong to the snapshot chosen before, so a change of snapshot goes back
  // to "All items" and empties the tree.
  ui.checkAllItems->setChecked(true);
  resetFileSelection();
  ui.snapshotPage->setComplete(ui.snapshotPicker->selectedItems().size() == 1);
}

void RestoreWizard::on_snapshotPicker_itemDoubleClicked(QTreeWidgetItem*, int) {
  ui.snapshotPage->setComplete(true);
  next();
}

void RestoreWizard::on_snapshotPicker_customContextMenuRequested(const QPoint& pos) {
  QTreeWidgetItem* row = ui.snapshotPicker->itemAt(pos);
  if (!row) return;
  // Selecting the clicked row makes selectedSnapshotId() answer for it. A click on a group row
  // therefore means the item's latest snapshot.
  ui.snapshotPicker->clearSelection();
  row->setSelected(true);
  // Kept apart because popup() returns at once: the delete action uses the snapshot the menu was
  // opened on, whatever happens to the selection meanwhile.
  contextSnapshotId = selectedSnapshotId();
  snapshotMenu.popup(ui.snapshotPicker->viewport()->mapToGlobal(pos));
}

// --- the file choice ------------------------------------------------------------------

void RestoreWizard::resetFileSelection() {
  ui.filePicker->resetTree();
  on_filePicker_itemSelectionChanged();
}

void RestoreWizard::on_checkAllItems_toggled(bool checked) {
  if (checked) resetFileSelection();
}

void RestoreWizard::on_checkSelectedItems_toggled(bool checked) {
  if (!checked) return;
  // The files are listed only when the user asks to choose among them, and "All items" never needs
  // this listing.
  ui.filePicker->loadSnapshot(selectedDestinationId(), selectedSnapshotId());
  on_filePicker_itemSelectionChanged();
}

// Decides whether the file page may be left. "All items" is always enough. Otherwise a selected
// row is needed, or paths waiting from a search; while the tree is disabled, its rows do not
// count.
void RestoreWizard::on_filePicker_itemSelectionChanged() {
  bool on;
  if (ui.checkAllItems->isChecked()) on = true;
  else if (!ui.filePicker->isEnabled()) on = searchSelectionPending;
  else on = !ui.filePicker->selectedItems().isEmpty() || searchSelectionPending;
  // Set on the page itself and not through setForward, as this also runs while the snapshot page
  // is the current one.
  ui.itemBrowsePage->setComplete(on);
}

void RestoreWizard::on_filePicker_customContextMenuRequested(const QPoint& pos) {
  // The menu is kept between clicks, so the action is added only the first time.
  if (!fileMenu.actions().contains(ui.actionDelete_Files)) fileMenu.addAction(ui.actionDelete_Files);
  if (ui.filePicker->itemAt(pos)) fileMenu.popup(ui.filePicker->viewport()->mapToGlobal(pos));
}

void RestoreWizard::gotFilePickerFatalError() { reject(); }

// --- the target -----------------------------------------------------------------------

void RestoreWizard::on_restoreType_currentIndexChanged(int index) {
  ui.restoreTypeSettings->setCurrentIndex(ui.restoreType->currentIndex());
  // The commit button has one state for three kinds of target. On each switch the condition of the
  // new kind is checked afresh: a full path, nothing at all, or a command that isn't empty.
  if (index == 0) on_restorePathBox_textChanged(ui.restorePathBox->text());
  else if (index == 1) setCommitEnabled(true);
  else if (index == 2) on_restoreProgramCommand_textChanged(ui.restoreProgramCommand->text());
}

namespace {

// The folder of this computer that a typed target names, or nothing. A relative one
// would be taken from the program's own folder ("." would restore the snapshot over
// the installation). Here a full path starts at "/"; a drive letter names a folder only
// where the drives folder (QUARN_DRIVES_DIR) maps it, as for the engine's local storage,
// and a share's "\\srv\share" none at all: the restore would fail making the folder.
QString targetFolderHere(const QString& path) {
  if (path.startsWith(QLatin1Char('/'))) return path;
  // Accepts a letter, a colon and a slash of either kind, so "C:" alone or "C:data" is refused.
  // The limit of 128 keeps out letters such as "é", which isLetter() accepts but which name no
  // drive.
  if (path.size() < 3 || !path.at(0).isLetter() || path.at(0).unicode() >= 128 || path.at(1) != QLatin1Char(':') ||
      (path.at(2) != QLatin1Char('\\') && path.at(2) != QLatin1Char('/'))) {
    return QString();
  }
  const QString drives = qEnvironmentVariable("QUARN_DRIVES_DIR");
  if (drives.isEmpty()) return QString();
  // With the drives folder "/drives", "c:\data\..\out" gives the drive "/drives/C"; the rest
  // becomes "/data/../out", is cleaned to "/out", and the result is "/drives/C/out".
  const QString drive = drives + QLatin1Char('/') + path.at(0).toUpper();
  // The drive's folder has to exist already, otherwise the path counts as not full and the commit
  // button stays off.
  if (!QFileInfo(drive).isDir()) return QString();
  QString rest = path.mid(2);
  rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
  rest = QDir::cleanPath(rest);
  // ".." may not lead out of the drive's folder.
  if (rest.startsWith(QLatin1String("/.."))) return QString();
  // "C:\" leaves only "/" as the rest and gives the drive's folder without a slash at the end.
  return rest == QLatin1String("/") ? drive : drive + rest;
}

bool isFullFolderPath(const QString& path) { return !targetFolderHere(path).isEmpty(); }

}  // namespace

void RestoreWizard::on_restorePathBox_textChanged(const QString& arg1) {
  const bool full = isFullFolderPath(arg1);
  // An empty box shows no error, since the user has not typed anything yet, but it does not allow
  // the restore either.
  ui.restorePathError->setVisible(!arg1.isEmpty() && !full);
  // The path decides about the button only while files are to be saved; for the other kinds of
  // target the box is hidden, and its text must not count.
  if (ui.restoreType->currentIndex() == 0) setCommitEnabled(full);
}

void RestoreWizard::on_restoreProgramCommand_textChanged(const QString& arg1) {
  if (ui.restoreType->currentIndex() == 2) setCommitEnabled(!arg1.isEmpty());
}

void RestoreWizard::on_browsePathButton_clicked() {
  QString dir = chooseFolder();
  if (dir.isEmpty()) return;
  // Setting the text fires textChanged, so a chosen folder goes through the same check as a typed
  // one. A cancelled choice leaves the box as it was.
  ui.restorePathBox->setText(QDir::toNativeSeparators(dir));
}

void RestoreWizard::startRestore() {
  // The job is about to be handed over, so the user can no longer go back or cancel from here.
  for (auto b : {QWizard::BackButton, QWizard::FinishButton, QWizard::CancelButton}) {
    if (QAbstractButton* w = button(b)) w->setEnabled(false);
  }
  RestoreJobAdvancedOptions o;
  switch (ui.restoreType->currentIndex()) {
    case 0:
      o.Type = 0;
      // Translated again at this point, because the box still holds the text as typed: the restore
      // gets "/drives/C/out" and not "C:\out".
      o.DestPath = targetFolderHere(ui.restorePathBox->text());
      o.OverwriteExistingFiles = ui.chkOverwrite->isChecked();
      break;
    case 1:
      o.Type = 1;
      break;
    case 2:
      // The option types are not the indexes of the combo box: the program entry splits into 2 for
      // one command per file and 3 for a tar stream.
      o.Type = ui.restoreProgramMulti->isChecked() ? 2 : 3;
      o.DestPath = ui.restoreProgramCommand->text();
      break;
    default:
      showErrorBox(QStringLiteral("Unexpected restore type"), QString::number(ui.restoreType->currentIndex()), this);
      close();
      return;
  }
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  const QString vault = selectedDestinationId();
  QString source = selectedSourceId();
  const QList<QTreeWidgetItem*> selected = ui.filePicker->selectedItems();
  CommandInput in;
  // The choice comes from one of three places. A disabled tree with no search waiting means the
  // whole snapshot; rows selected in the tree are used even when search paths are waiting; the
  // search paths are used when no row is selected.
  if (!ui.filePicker->isEnabled() && !searchSelectionPending) {
    if (refusedForLineBreak(restoreLineBreakRefusal(c, {}))) return;
    in = accountCommand({"restore", "-Destination", vault, "-Source", source, "-Snapshot", selectedSnapshotId()});
    in.args << "-RestoreAll" << restoreOptionsArgs(o);
  } else if (!selected.isEmpty() || (ui.filePicker->isEnabled() && !searchSelectionPending)) {
    // Kept as a set as well, because each row's parents are looked up in it one after another.
    const QSet<QTreeWidgetItem*> chosen(selected.begin(), selected.end());
    QByteArrayList paths;
    KnownCounts counts;
    counts.known = true;
    const auto& totals = ui.filePicker->folderTotals();
    for (QTreeWidgetItem* row : selected) {
      bool covered = false;
      // A row below a chosen folder is left out, since the folder brings it along. With "a" and
      // "a/b.txt" selected only "a" is passed, and the file is not counted twice.
      for (QTreeWidgetItem* up = row->parent(); up && !covered; up = up->parent()) covered = chosen.contains(up);
      if (covered) continue;
      const QByteArray path = rowPath(row);
      if (path.isEmpty()) continue;
      paths.append(path);
      if (row->data(0, SnapshotTreeWidget::IsFileRole).toBool()) {
        // The counts add up over the paths passed on: a file of 500 bytes and a folder with totals
        // of 3 files, 2000 bytes and 1 folder add 4 files, 2500 bytes and 1 folder.
        counts.fileCount += 1;
        counts.byteCount += row->data(0, SnapshotTreeWidget::FileSizeRole).toLongLong();
      } else {
        const QVariant index = row->data(0, SnapshotTreeWidget::FolderTotalsIndexRole);
        const int i = index.isValid() ? index.toInt() : -1;
        if (i < 0 || i >= totals.size() || !totals[i].known) {
          // One folder without known totals makes the whole sum unknown. Its path is still
          // restored; only the counts can't be relied on.
          counts.known = false;
        } else {
          counts.fileCount += totals[i].files;
          counts.byteCount += totals[i].bytes;
          counts.dirCount += totals[i].folders;
        }
      }
    }
    if (refusedForLineBreak(restoreLineBreakRefusal(c, paths))) return;
    in = makeRestoreCommand(c, o, source, vault, selectedSnapshotId(), paths, counts);
  } else {
    if (refusedForLineBreak(restoreLineBreakRefusal(c, searchPaths))) return;
    // Takes the paths out and leaves the list empty. Together with the flag cleared below, this
    // makes a search choice good for one restore only.
    const QByteArrayList paths = std::exchange(searchPaths, {});
    searchSelectionPending = false;
    // The hits belong to their own snapshot, whichever row the list shows selected.
    source = snapshotRecords.value(searchSnapshotId).comment;
    in = makeRestoreCommand(c, o, source, vault, searchSnapshotId, paths, KnownCounts{});
  }
  // The wizard may have been made without a RunningJobs; then no job is started and it just
  // closes.
  if (jobs) jobs->start(in, source, vault);
  close();
}

// --- deletions ------------------------------------------------------------------------

void RestoreWizard::on_actionDelete_this_snapshot_triggered() {
  if (!confirm(titleOrProductName(tr("Delete backup job")),
               tr("Are you sure you want to remove this backup job?\nIt will no longer be possible to recover data "
                  "from this job."))) {
    return;
  }
  const QString vault = selectedDestinationId();
  // Uses the snapshot the context menu was opened on, not the current selection.
  CommandInput in = accountCommand({"delete-snapshot", "-Destination", vault, "-Snapshot", contextSnapshotId});
  if (jobs) jobs->start(in, QString(), vault);
  // Once the deletion is handed over, the list on screen no longer matches the vault, so the
  // wizard closes instead of going on with it.
  done(0);
}

void RestoreWizard::on_actionDelete_Files_triggered() {
  // A row under a chosen folder goes with the folder: it is neither counted nor named.
  const QList<QTreeWidgetItem*> selected = ui.filePicker->selectedItems();
  const QSet<QTreeWidgetItem*> chosen(selected.begin(), selected.end());
  QByteArrayList paths;
  int folders = 0;
  for (QTreeWidgetItem* row : selected) {
    bool covered = false;
    for (QTreeWidgetItem* up = row->parent(); up && !covered; up = up->parent()) covered = chosen.contains(up);
    if (covered) {
      // Deselected on screen too, so that the rows the user sees marked match the number in the
      // question. The loop runs over its own copy of the selection and is not disturbed.
      row->setSelected(false);
      continue;
    }
    const QByteArray path = rowPath(row);
    if (path.isEmpty()) continue;
    paths.append(path);
    // Only chooses the wording. One folder among several files is enough for the text that warns
    // about folders and their contents.
    if (!row->data(0, SnapshotTreeWidget::IsFileRole).toBool()) ++folders;
  }
  if (paths.isEmpty()) return;
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  // Checked before the question, so the user is not asked to confirm a deletion that would then be
  // refused.
  if (refusedForLineBreak(removeLineBreakRefusal(c, paths))) return;
  // The question names what goes: a file alone, or folders with what they hold.
  QString question;
  if (paths.size() == 1) {
    question = folders ? tr("The selected folder will be deleted permanently, with all its contents. Do you want to "
                            "continue?\nDeletion is irreversible.")
                       : tr("The selected file will be deleted permanently. Do you want to continue?\nDeletion is "
                            "irreversible.");
  } else {
    question = folders ? tr("Selected %1 items will be deleted permanently, folders with all their contents. Do you "
                            "want to continue?\nDeletion is irreversible.")
                             .arg(paths.size())
                       : tr("Selected %1 files will be deleted permanently. Do you want to continue?\nDeletion is "
                            "irreversible.")
                             .arg(paths.size());
  }
  // The last point at which nothing has happened yet; a "No" leaves the wizard open with the
  // selection as it now stands.
  if (!confirm(titleOrProductName(tr("Delete Files")), question)) {
    return;
  }
  qDebug() << "Deleting path " << paths;
  const QString vault = selectedDestinationId();
  CommandInput in = makeRemoveFilesCommand(c, selectedSourceId(), vault, paths, selectedSnapshotId());
  if (jobs) jobs->start(in, QString(), vault);
  done(0);
}

// --- search ---------------------------------------------------------------------------

void RestoreWizard::on_searchBackupButton_clicked() {
  auto* dialog = new SearchResult(this);
  // An accepted search skips the choice of snapshot and files. The first next() leads to the file
  // page and the second to the target page, whose entry selects the searched snapshot's row if
  // none is selected.
  connect(dialog, &QDialog::finished, this, [this](int result) {
    if (result != QDialog::Accepted) return;
    ui.snapshotPage->setComplete(true);
    next();
    ui.itemBrowsePage->setComplete(true);
    next();
  });
  dialog->exec();
  // The finished handler has run by the time exec() returns, so the dialog can be deleted here and
  // does not stay with the wizard as a child after each search.
  delete dialog;
}

}  // namespace pellory::vaults

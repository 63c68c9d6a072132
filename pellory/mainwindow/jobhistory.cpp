/*
 * Fetches the account's job list by running a command, and shows it as a filterable table inside a
 * history window. Showing the window or pressing Refresh starts the command; its output is parsed,
 * sorted newest first and kept whole in the frame, and applyFilters copies the jobs that pass into
 * the table model. The window turns its combo boxes into the frame's filter values, so a filter
 * change works on the jobs already held and runs no command. One loading flag refuses a second
 * load and holds back filtering until the result is in, and the frame's two loading signals lock
 * and unlock the window's buttons.
 */
#include "pellory/mainwindow/jobhistory.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSet>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/core/format.h"
#include "pellory/mainwindow/jobreport.h"
#include "pellory/core/outputreaders.h"
#include "pellory/core/profilemanager.h"
#include "pellory/widgets.h"

namespace pellory::mainwindow {

namespace {

// Columns are numbered 0 to 12. The switches in data() and headerData() and the column numbers in
// sizeColumns() use the same numbering, so a new or moved column has to be changed in all of them.
constexpr int kColumns = 13;
// Compared as a whole string with a job's ClientVersion; a job that ran under a different version
// gets a grey version cell.
constexpr char kOwnVersion[] = "20.2.0";

// Takes seconds since the epoch; QDateTime turns them into the local time zone.
QString localTime(qint64 t) { return formatDateTime(QDateTime::fromSecsSinceEpoch(t)); }

}  // namespace

// Makes an index without a range check; data() checks the row and the column before it reads
// anything. With the invalid parent below, this gives a flat table.
QModelIndex LogBrowserModel::index(int row, int column, const QModelIndex&) const { return createIndex(row, column); }
QModelIndex LogBrowserModel::parent(const QModelIndex&) const { return QModelIndex(); }
int LogBrowserModel::rowCount(const QModelIndex&) const { return jobs_.size(); }
int LogBrowserModel::columnCount(const QModelIndex&) const { return kColumns; }

// Text and colour come out of one switch, so that a cell's colour rests on the same test as its
// text. Names are looked up in the profile at each call, not stored with the job.
QVariant LogBrowserModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= jobs_.size()) return QVariant();
  const BackupJobDetail& j = jobs_.at(index.row());
  // Answered before the column is looked at, so a cell in any column leads to its job's GUID.
  if (role == kJobGuidRole) return j.GUID;
  if (role != Qt::DisplayRole && role != Qt::ForegroundRole) return QVariant();
  const UserProfileConfig& profile = ProfileManager::instance()->profile();
  // An end time of zero or less means that the job has no end yet. Columns 5 and 6 then show a
  // grey "n/a" instead of a date or a duration reckoned from zero.
  const bool ended = j.EndTime > 0;
  QString text;
  bool grey = false;
  bool error = false;
  switch (index.column()) {
    case 0:
      text = jobClassificationText(j.Classification);
      break;
    case 1:
      text = jobStatusText(j.Status);
      // 7004 is what the status filter lists as "Missed" (entry 9: 7000 + 9 - 5). It is taken out
      // of the error colour here and shown grey.
      grey = j.Status == 7004;
      error = j.Status != 5000 && !grey;
      break;
    case 2: {
      auto source = profile.Sources.constFind(j.SourceGUID);
      // Grey means that the item is not among the profile's own Sources. It stays grey even when
      // the lookup under the job's device finds a name, which sets such items apart from the
      // profile's own.
      grey = source == profile.Sources.constEnd();
      if (!grey) {
        text = source->Description;
      } else {
        auto device = profile.Devices.constFind(j.DeviceID);
        // Both the device and the item under it must be found; otherwise the text falls back to
        // "unknown" rather than an empty cell.
        if (device != profile.Devices.constEnd() && device->Sources.contains(j.SourceGUID)) {
          text = device->Sources.value(j.SourceGUID).Description;
        } else {
          text = tr("unknown");
        }
      }
      break;
    }
    case 3: {
      auto vault = profile.Destinations.constFind(j.DestinationGUID);
      grey = vault == profile.Destinations.constEnd();
      text = grey ? tr("unknown") : vault->Description;
      break;
    }
    case 4:
      text = localTime(j.StartTime);
      break;
    case 5:
      text = ended ? localTime(j.EndTime) : tr("n/a");
      grey = !ended;
      break;
    case 6:
      // Difference in seconds: a job from 1000 to 1090 passes 90 to formatDuration.
      text = ended ? formatDuration(j.EndTime - j.StartTime) : tr("n/a");
      grey = !ended;
      break;
    case 7:
      text = QString::number(j.TotalFiles);
      grey = j.TotalFiles == 0;
      break;
    case 8:
      text = QString::number(j.TotalDirectories);
      grey = j.TotalDirectories == 0;
      break;
    case 9:
      text = formatByteSize(j.TotalSize);
      grey = j.TotalSize == 0;
      break;
    case 10:
      text = formatByteSize(j.UploadSize);
      grey = j.UploadSize == 0;
      break;
    case 11:
      text = formatByteSize(j.DownloadSize);
      grey = j.DownloadSize == 0;
      break;
    case 12:
      text = j.ClientVersion;
      grey = j.ClientVersion != QLatin1String(kOwnVersion);
      break;
    default:
      return QVariant();
  }
  if (role == Qt::DisplayRole) return text;
  // From here on the role is ForegroundRole. The error colour is tested first, so it would win
  // over grey.
  return error ? errorBrush : grey ? greyBrush : normalBrush;
}

QVariant LogBrowserModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers get nothing, and the role defaults to DisplayRole, which is how sizeColumns()
  // can ask for a title without naming a role.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  switch (section) {
    case 0: return tr("Type");
    case 1: return tr("Status");
    case 2: return tr("Protected Item");
    case 3: return tr("Storage Vault");
    case 4: return tr("Started");
    case 5: return tr("Ended");
    case 6: return tr("Duration");
    case 7: return tr("Files");
    case 8: return tr("Directories");
    case 9: return tr("Size");
    case 10: return tr("Uploaded");
    case 11: return tr("Downloaded");
    case 12: return tr("Version");
    default: return QVariant();
  }
}

// Worker and model are created without a parent, so the destructor has to delete them.
LogBrowserFrame::LogBrowserFrame(QWidget* parent) : QFrame(parent), worker(new CommandWorker), model(new LogBrowserModel) {
  setObjectName(QStringLiteral("LogBrowserFrame"));
  resize(486, 254);
  setWindowTitle(tr("Frame"));
  setFrameShape(QFrame::NoFrame);
  setFrameShadow(QFrame::Raised);
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  view = new QTableView(this);
  view->setObjectName(QStringLiteral("jobList"));
  view->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
  view->setFrameShape(QFrame::NoFrame);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setAlternatingRowColors(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setShowGrid(false);
  view->setWordWrap(false);
  view->horizontalHeader()->setHighlightSections(false);
  view->verticalHeader()->setVisible(false);
  layout->addWidget(view);

  view->setModel(model);
  // Row height follows the header font, plus 8 pixels, so rows grow with larger system fonts.
  view->verticalHeader()->setDefaultSectionSize(QFontMetrics(view->verticalHeader()->font()).height() + 8);
  view->horizontalHeader()->setSectionsClickable(false);
  // Must come after setModel(), which gives the view a new selection model; a connection made
  // earlier would listen to the old one.
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LogBrowserFrame::selectionChanged);
  connect(worker, &CommandWorker::gotCommandCompleted, this, &LogBrowserFrame::gotJobList);
  // Connects on_jobList_doubleClicked by matching the view's object name "jobList". Renaming the
  // view, or calling this before it is named, would silently lose the double click.
  QMetaObject::connectSlotsByName(this);
}

LogBrowserFrame::~LogBrowserFrame() {
  // The view is a child widget and is destroyed after this body has run, so it lets go of the
  // model before the model is deleted.
  view->setModel(nullptr);
  delete model;
  delete worker;
}

void LogBrowserFrame::loadJobs() {
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "list-jobs", "-Username", c.Username, "-Server", c.Server, "-PasswordOnStdin"};
  // The password goes through standard input, as -PasswordOnStdin announces, which keeps it out of
  // the argument list that other processes may be able to read.
  in.stdinBytes = c.Password.toUtf8();
  startLoading(in);
}

void LogBrowserFrame::startLoading(pellory::CommandInput input) {
  // A load asked for while one is running is dropped, not queued, so showing the window and
  // pressing Refresh in quick succession run one command.
  if (loading) return;
  showWaitingSpinner(view);
  worker->runCommand(input);
  loading = true;
  view->setEnabled(false);
  emit loadingStarted();
}

// The list stays, empty, with the GUI and the user's unsaved edits; the next load
// (Refresh, the next show) tries again.
void LogBrowserFrame::loadFailedWith(const QString& details) {
  failed = true;
  loaded.clear();
  hideWaitingSpinner(view);
  // Has to be cleared before applyFilters(), which returns at once while loading is set and would
  // leave the old rows in place and the view disabled.
  loading = false;
  applyFilters();
  // Sent before the error box opens, so the window's buttons are already unlocked by then.
  emit loadingCompleted();
  // With a notice set, the box appears for the first failure and stays away for later ones until a
  // load succeeds and gotJobList() clears the mark. Without one, each failure shows its box.
  if (failureNotice) {
    if (failureNotice->shown) return;
    failureNotice->shown = true;
  }
  showErrorBox(tr("Failed to retrieve job information."), details, this);
}

void LogBrowserFrame::gotJobList(pellory::CommandOutput output) {
  if (output.exitCode != 0) {
    // Standard error comes first in the details, followed by whatever the command wrote to
    // standard output.
    return loadFailedWith(QString::fromUtf8(output.stderrBytes) + QString::fromUtf8(output.stdoutBytes));
  }
  QString error;
  std::optional<QList<BackupJobDetail>> jobs = readJobList(output.stdoutBytes, error);
  // A zero exit code is not enough: output that cannot be read as a job list takes the same
  // failure path, with the reader's message as details.
  if (!jobs) return loadFailedWith(error);
  failed = false;
  if (failureNotice) failureNotice->shown = false;
  hideWaitingSpinner(view);
  loaded = std::move(*jobs);
  // The comparison gets its arguments swapped, which turns ascending into descending: start times
  // 100, 300, 200 become 300, 200, 100. The sort is stable, so jobs that compare equal keep the
  // order in which the command listed them.
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const BackupJobDetail& a, const BackupJobDetail& b) { return jobStartTimeLess(b, a); });
  // Cleared before applyFilters() for the same reason as on failure; the signal follows once the
  // new rows are in the model.
  loading = false;
  applyFilters();
  emit loadingCompleted();
}

namespace {

// The filter is the row number in the window's status combo box, so the two must stay in step.
// Entry 1 takes the whole range 7000 to 7999, and entries 5 to 12 one code each: entry 8, "Quota
// exceeded", gives 7000 + 3 = 7003. Entry 0 and numbers outside the list let everything pass.
bool statusPasses(qint64 filter, qint64 status) {
  if (filter == 1) return status >= 7000 && status <= 7999;
  if (filter == 2) return status == 5000;
  if (filter == 3) return status == 6001;
  if (filter == 4) return status == 6002;
  if (filter >= 5 && filter <= 12) return status == 7000 + (filter - 5);
  return true;
}

}  // namespace

void LogBrowserModel::setJobs(QList<BackupJobDetail> jobs) {
  // The reset makes existing indexes into the model invalid, the view's current one included, so
  // no index should be kept across a call.
  beginResetModel();
  jobs_ = std::move(jobs);
  endResetModel();
}

void LogBrowserFrame::applyFilters() {
  // While a load runs, a changed filter is merely stored; the load's end calls this method again
  // and applies it.
  if (loading) return;
  const Filters& f = filters_;
  QList<BackupJobDetail> shown;
  for (const BackupJobDetail& j : loaded) {
    // The type filter is the combo box row, and row n stands for classification 4000 + n: row 3,
    // "Cleanup", keeps jobs with 4003. Row 0 does not restrict.
    if (f.type >= 1 && f.type <= 10 && j.Classification != 4000 + f.type) continue;
    if (!statusPasses(f.status, j.Status)) continue;
    // For item, vault and device an empty id means no restriction. A job has to pass all the tests
    // to be shown.
    if (!f.source.isEmpty() && j.SourceGUID != f.source) continue;
    if (!f.vault.isEmpty() && j.DestinationGUID != f.vault) continue;
    if (!f.device.isEmpty() && j.DeviceID != f.device) continue;
    shown.append(j);
  }
  // The model gets its own filtered list and the full one stays untouched, so loosening a filter
  // brings jobs back without a new load.
  model->setJobs(std::move(shown));
  // The header keeps its sections' widths across the model's resets.
  if (!columnsSized) {
    sizeColumns();
    columnsSized = true;
  }
  loading = false;
  // Undoes the disabling done in startLoading(), after both a good and a failed load.
  view->setEnabled(true);
}

// The first row alone would cut a later row's longer status or name ("Quota Exceeded"
// under "Completed"). The texts that name a status, type, item, vault or version come
// from few values, so each distinct value is measured once over every row; the times,
// counts and sizes vary little in width and are measured over the first rows only.
void LogBrowserFrame::sizeColumns() {
  constexpr int kMeasuredRows = 200;
  const QFontMetrics body(view->font());
  const QFontMetrics head(view->horizontalHeader()->font());
  int widths[kColumns] = {};
  QSet<QString> seen[kColumns];
  // Measures the text as the model displays it, so a column fits the translated status or resolved
  // name and not the raw code or id.
  auto measure = [&](int row, int c) {
    const QString text = model->index(row, c).data().toString();
    widths[c] = std::max(widths[c], body.horizontalAdvance(text));
  };
  for (int r = 0; r < model->jobs().size(); ++r) {
    const BackupJobDetail& j = model->jobs().at(r);
    // The two arrays run in parallel: keys[k] is the value that decides the text in column
    // keyed[k]. An added entry needs its partner at the same position.
    const QString keys[] = {QString::number(j.Classification), QString::number(j.Status), j.SourceGUID,
                            j.DestinationGUID, j.ClientVersion};
    const int keyed[] = {0, 1, 2, 3, 12};
    for (size_t k = 0; k < std::size(keyed); ++k) {
      if (!seen[keyed[k]].contains(keys[k])) {
        seen[keyed[k]].insert(keys[k]);
        measure(r, keyed[k]);
      }
    }
    if (r < kMeasuredRows) {
      // Columns 4 to 11 are the times, counts and sizes; together with the five keyed columns they
      // cover all 13.
      for (int c = 4; c <= 11; ++c) measure(r, c);
    }
  }
  for (int c = 0; c < kColumns; ++c) {
    const int header = head.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString());
    // The wider of text and title, plus 20 pixels of padding, capped at 300. Text of 90 under a
    // title of 60 gives 110; text of 350 gives 300. With no rows the title alone decides.
    view->setColumnWidth(c, std::min(std::max(widths[c], header) + 20, 300));
  }
}

void LogBrowserFrame::on_jobList_doubleClicked(const QModelIndex& index) {
  // The window's "View log" button calls this slot too and may pass an invalid index, which is
  // ignored here.
  if (loading || !index.isValid()) return;
  const QString id = model->data(index, kJobGuidRole).toString();
  if (id.isEmpty()) return;
  openReport(id, this);
}

bool LogBrowserFrame::hasCurrentJob() const {
  // Looks at the current cell, not at the selection. An index that points nowhere has row and
  // column -1 and no model.
  const QModelIndex i = view->currentIndex();
  return i.row() >= 0 && i.column() >= 0 && i.model() != nullptr;
}

// ---- the history window ----

LogBrowserDialog::LogBrowserDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LogBrowserDialog"));
  resize(854, 510);
  setWindowTitle(tr("Logs"));
  setStyleSheet(QStringLiteral("#controlsFrame{border:1px solid transparent; border-left:1px solid rgb(160, 160, 160);}"
                               "#filterFrame{background-color:white;}"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->setHorizontalSpacing(0);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* controlsFrame = new QFrame(this);
  controlsFrame->setObjectName(QStringLiteral("controlsFrame"));
  controlsFrame->setFrameShape(QFrame::NoFrame);
  controlsFrame->setFrameShadow(QFrame::Raised);
  grid->addWidget(controlsFrame, 0, 0);
  auto* column = new QVBoxLayout(controlsFrame);
  column->setObjectName(QStringLiteral("verticalLayout_3"));
  column->setSpacing(0);
  column->setContentsMargins(0, 0, 0, 0);

  auto* upper = new QFrame(controlsFrame);
  upper->setObjectName(QStringLiteral("upperButtonFrame"));
  upper->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  upper->setFrameShape(QFrame::NoFrame);
  upper->setFrameShadow(QFrame::Raised);
  auto* strip = new QHBoxLayout(upper);
  strip->setObjectName(QStringLiteral("horizontalLayout_3"));
  strip->setContentsMargins(4, 4, 0, 4);
  // The object name matters beyond styling: connectSlotsByName() below uses it to find the
  // matching on_..._clicked slot.
  auto tool = [upper](const char* name, const QString& text, const QString& tip, const char* icon) {
    auto* b = new QToolButton(upper);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setIcon(QIcon(QLatin1String(icon)));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
  };
  viewReportButton = tool("viewReportButton", tr("View log"), QString(), ":/rsrc/svg/file-document.svg");
  filterToggleButton = tool("filterToggleButton", tr("Filter"), tr("Filter job list"), ":/rsrc/svg/filter.svg");
  filterToggleButton->setCheckable(true);
  refreshButton = tool("refreshButton", tr("Refresh"), tr("Refresh job list"), ":/rsrc/svg/refresh.svg");
  strip->addWidget(viewReportButton);
  strip->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  strip->addWidget(filterToggleButton);
  strip->addWidget(refreshButton);
  column->addWidget(upper);

  filterFrame = new QFrame(controlsFrame);
  filterFrame->setObjectName(QStringLiteral("filterFrame"));
  filterFrame->setFrameShape(QFrame::NoFrame);
  filterFrame->setFrameShadow(QFrame::Raised);
  auto* filters = new QHBoxLayout(filterFrame);
  filters->setObjectName(QStringLiteral("horizontalLayout_2"));
  const QMargins m = filters->contentsMargins();
  filters->setContentsMargins(m.left(), 4, 0, 4);
  // These names tie each combo box to its on_..._currentIndexChanged slot, so name and slot must
  // be changed together.
  auto combo = [this](const char* name) {
    auto* c = new QComboBox(filterFrame);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(130);
    return c;
  };
  filterType = combo("filterType");
  filterStatus = combo("filterStatus");
  filterSource = combo("filterSource");
  filterDest = combo("filterDest");
  filterDevice = combo("filterDevice");
  for (QComboBox* c : {filterType, filterStatus, filterSource, filterDest, filterDevice}) filters->addWidget(c);
  filters->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  column->addWidget(filterFrame);

  auto* listRow = new QHBoxLayout;
  listRow->setObjectName(QStringLiteral("horizontalLayout"));
  listRow->setSpacing(0);
  const QMargins lm = listRow->contentsMargins();
  listRow->setContentsMargins(0, lm.top(), 0, 0);
  list = new LogBrowserFrame(controlsFrame);
  list->setObjectName(QStringLiteral("jobLog"));
  list->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  listRow->addWidget(list);
  // The stretch of 1 gives spare height to the list, while the button strip above stays at its own
  // height.
  column->addLayout(listRow, 1);

  // The order carries meaning: an entry's position is stored as the type filter and added to 4000
  // in applyFilters(). Inserting an entry in the middle would shift those after it to wrong
  // classifications.
  filterType->addItems({tr("Any type"), tr("Backup"), tr("Restore"), tr("Cleanup"), tr("Unlock"), tr("Delete"),
                        tr("Measure"), tr("Update"), tr("Import"), tr("Reindex"), tr("Verify")});
  // Position is meaning here as well, as statusPasses() reads it: 1 is the error range, 2 to 4 are
  // single codes, and 5 to 12 count up from 7000.
  filterStatus->addItems({tr("Any status"), tr("Any error status"), tr("Success"), tr("Running"),
                          tr("Running (revived)"), tr("Timed out"), tr("Warning"), tr("Error"), tr("Quota exceeded"),
                          tr("Missed"), tr("Cancelled"), tr("Skipped"), tr("Abandoned")});
  filterDevice->addItems({tr("My device"), tr("Any device")});
  filterSource->addItem(tr("Any Protected Item"));
  filterDest->addItem(tr("Any Storage Vault"));
  // These two are held at one width whatever the length of the items' names, but wide
  // enough for their translated "Any ..." entry, which a bare 130 pixels cut off.
  for (QComboBox* c : {filterSource, filterDest}) {
    // Done before the items and vaults are added, while the size hint still depends on the "Any
    // ..." entry alone. A hint of 170 fixes the width at 170; one of 110 leaves the minimum of
    // 130.
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int w = std::max(c->minimumWidth(), c->sizeHint().width());
    c->setFixedWidth(w);
  }

  const UserProfileConfig& profile = ProfileManager::instance()->profile();
  // The id lists stay in the order of the combo entries, one place behind because of the leading
  // "Any ..." entry. They are filled once, here, and the filter slots index into them.
  sourceIds = sortedSourceIds(profile);
  vaultIds = sortedDestinationIds(profile);
  for (const QString& id : sourceIds) {
    const SourceConfig s = profile.Sources.value(id);
    filterSource->addItem(QIcon(sourceIconPath(s)), s.Description);
  }
  for (const QString& id : vaultIds) {
    const DestinationConfig d = profile.Destinations.value(id);
    filterDest->addItem(QIcon(destinationIconPath(d)), d.Description);
  }
  // Called after the combo boxes are filled: the first entry added to an empty one changes its
  // current index, and an earlier connection would run the filter slots during construction.
  QMetaObject::connectSlotsByName(this);

  prepareDialog(this);
  filterFrame->hide();
  LogBrowserFrame::Filters mine;
  // Matches the device combo box, which starts on "My device". An empty owner id would act as no
  // device filter.
  mine.device = ownerDeviceId(profile);
  // Set directly rather than through changeFilters(), as there are no jobs to filter until the
  // window is shown.
  list->setFilters(mine);
  connect(list, &LogBrowserFrame::loadingStarted, this, &LogBrowserDialog::lockUI);
  connect(list, &LogBrowserFrame::loadingCompleted, this, &LogBrowserDialog::unlockUI);
  connect(list, &LogBrowserFrame::selectionChanged, this, &LogBrowserDialog::refreshButtonsFromSelection);
  // Nothing is current yet, so this starts with "View log" disabled.
  refreshButtonsFromSelection();
}

void LogBrowserDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Loading starts on show and not in the constructor, so a window that is hidden and shown again
  // gets a fresh list.
  list->loadJobs();
}

void LogBrowserDialog::lockDownUI(bool locked) {
  list->setEnabled(!locked);
  refreshButton->setEnabled(!locked);
  filterToggleButton->setEnabled(!locked);
  // Unlocking alone does not enable this button; the list must also have a current job.
  viewReportButton->setEnabled(!locked && list->hasCurrentJob());
}

void LogBrowserDialog::lockUI() { lockDownUI(true); }
void LogBrowserDialog::unlockUI() { lockDownUI(false); }

void LogBrowserDialog::refreshButtonsFromSelection() { viewReportButton->setEnabled(list->hasCurrentJob()); }

void LogBrowserDialog::on_refreshButton_clicked() { list->loadJobs(); }

void LogBrowserDialog::on_viewReportButton_clicked() { list->on_jobList_doubleClicked(list->jobList()->currentIndex()); }

void LogBrowserDialog::on_filterToggleButton_clicked() {
  // Uses isHidden(), the frame's own flag, rather than isVisible(), which would also be false
  // while the window itself is not on screen.
  filterFrame->setVisible(filterFrame->isHidden());
  // The click has already flipped the checkable button, so its state is set from the frame to keep
  // the two in agreement.
  filterToggleButton->setChecked(!filterFrame->isHidden());
  if (!filterFrame->isHidden()) return;
  // Each combo box that moves back to entry 0 fires its slot, which stores the new value. The flag
  // keeps those slots from rebuilding the list up to five times; the one rebuild comes at the end.
  filtersSuspended = true;
  filterStatus->setCurrentIndex(0);
  filterType->setCurrentIndex(0);
  filterDest->setCurrentIndex(0);
  filterSource->setCurrentIndex(0);
  filterDevice->setCurrentIndex(0);
  // Puts the id filters back to their defaults explicitly, since a combo box already on entry 0
  // sends no signal. The defaults are the constructor's: any item, any vault, the owner's device.
  changeFilters([](LogBrowserFrame::Filters& f) {
    f.source.clear();
    f.vault.clear();
    f.device = ownerDeviceId(ProfileManager::instance()->profile());
  });
  filtersSuspended = false;
  list->applyFilters();
}

// Changes a copy and stores it back, so that one slot's change leaves the other filters as they
// were. The function passed in runs before this returns, which is why callers can capture locals
// by reference.
void LogBrowserDialog::changeFilters(const std::function<void(LogBrowserFrame::Filters&)>& change) {
  LogBrowserFrame::Filters f = list->filters();
  change(f);
  list->setFilters(f);
  if (!filtersSuspended) list->applyFilters();
}

void LogBrowserDialog::on_filterType_currentIndexChanged(int index) {
  changeFilters([index](LogBrowserFrame::Filters& f) { f.type = index; });
}

void LogBrowserDialog::on_filterStatus_currentIndexChanged(int index) {
  changeFilters([index](LogBrowserFrame::Filters& f) { f.status = index; });
}

void LogBrowserDialog::on_filterSource_currentIndexChanged(int index) {
  // Entry 0 is "Any Protected Item" and gives an empty id, meaning no restriction; entry 3 gives
  // sourceIds[2]. A position beyond the list also gives an empty id.
  const QString id = index > 0 ? sourceIds.value(index - 1) : QString();
  changeFilters([&id](LogBrowserFrame::Filters& f) { f.source = id; });
}

void LogBrowserDialog::on_filterDest_currentIndexChanged(int index) {
  const QString id = index > 0 ? vaultIds.value(index - 1) : QString();
  changeFilters([&id](LogBrowserFrame::Filters& f) { f.vault = id; });
}

void LogBrowserDialog::on_filterDevice_currentIndexChanged(int index) {
  // The reverse of the item and vault boxes: entry 0 restricts to the owner's device, and "Any
  // device" clears the id.
  const QString id = index == 0 ? ownerDeviceId(ProfileManager::instance()->profile()) : QString();
  changeFilters([&id](LogBrowserFrame::Filters& f) { f.device = id; });
}

}  // namespace pellory::mainwindow

/*
 * Builds the report window of one job, fills it from commands run by worker objects, and turns
 * what it shows into text. loadJob starts two commands side by side; their completions fill the
 * summary labels and the log view in either order, and the second success, counted in loadCount_,
 * turns the controls back on. A job record with a snapshot ID opens the Files tab, whose tree is
 * loaded on selection and dropped on leaving. When that snapshot turns out to be missing, a third
 * worker reads the job list and then one deletion log at a time to find its successor.
 */
#include "pellory/mainwindow/jobreport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTextCodec>
#include <QTextEncoder>
#include <QVBoxLayout>

#include <algorithm>

#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/core/format.h"
#include "pellory/core/outputreaders.h"
#include "pellory/core/profilemanager.h"
#include "pellory/themedicons.h"
#include "pellory/vaults/snapshottree.h"

namespace pellory::mainwindow {

// The password travels only on standard input, which -PasswordOnStdin announces, so it does not
// appear in the argument list of the process.
CommandInput makeJobCommand(const char* action, const SessionCredentials& c, const QString& jobId) {
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", action, "-Username", c.Username, "-Server", c.Server, "-Job", jobId,
                        "-PasswordOnStdin"};
  in.stdinBytes = c.Password.toUtf8();
  return in;
}

// The finished connection is made before show and loadJob, so however early the dialog closes it
// is still deleted. deleteLater waits for the event loop, because finished is emitted from inside
// the dialog's own methods, for example from failed through reject. The returned pointer is valid
// only until that deletion, so a caller that keeps it needs a QPointer.
ReportDialog* openReport(const QString& jobId, QWidget* parent) {
  auto* dialog = new ReportDialog(jobId, parent);
  dialog->setWindowModality(Qt::ApplicationModal);
  QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
  dialog->show();
  dialog->loadJob();
  return dialog;
}

namespace {

// The dash stands until gotJobProperties has a value. With plain set, a name such as <b>x</b>
// shows its tags as typed; a QLabel otherwise detects rich text by itself.
QLabel* valueLabel(QWidget* parent, const char* name, bool plain) {
  auto* l = new QLabel(QStringLiteral("-"), parent);
  l->setObjectName(QLatin1String(name));
  if (plain) l->setTextFormat(Qt::PlainText);
  return l;
}

ElidedLabel* elidedValue(QWidget* parent, const char* name) {
  auto* l = new ElidedLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setTextFormat(Qt::PlainText);
  l->setText(QStringLiteral("-"));
  return l;
}

// Right alignment puts the caption next to its value, which sits in the following grid column.
QLabel* caption(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// The name has to match the middle part of an on_<name>_clicked slot, since buildForm connects the
// buttons by object name.
QToolButton* stripButton(QWidget* parent, const char* name, const QString& text, const QString& tip,
                         const char* icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(tip);
  b->setIconSize(QSize(24, 24));
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  b->setIcon(solidIcon(QLatin1String(icon), QStringLiteral("#E1E1E1")));
  // The hover frame replaces the style sheet; the white text on the dark strip stays.
  applyToolButtonHoverStyle(b);
  // This reads back the sheet that the hover call has just set, so it has to come after it. The
  // colour rule goes in front, so that a later rule of equal weight in the hover sheet still wins.
  b->setStyleSheet(QStringLiteral("QToolButton{color:#FFF;}\n") + b->styleSheet());
  return b;
}

}  // namespace

// buildForm comes first because the last connection needs fileBrowser, which is created there. The
// workers are members and exist already.
ReportDialog::ReportDialog(const QString& jobId, QWidget* parent) : QDialog(parent), jobId_(jobId) {
  buildForm();
  connect(&detailWorker, &CommandWorker::gotCommandCompleted, this, &ReportDialog::gotJobLog);
  connect(&propertiesWorker, &CommandWorker::gotCommandCompleted, this, &ReportDialog::gotJobProperties);
  connect(&traceWorker, &CommandWorker::gotCommandCompleted, this, &ReportDialog::gotTraceOutput);
  connect(fileBrowser, &vaults::SnapshotTreeWidget::snapshotMissing, this, &ReportDialog::snapshotMissing);
}

// The workers are members and are destroyed after this body; disconnecting them first keeps a late
// completion from calling into a dialog that is partly gone. logArea is still alive here, as child
// widgets are deleted later, by the base class.
ReportDialog::~ReportDialog() {
  detailWorker.disconnect(this);
  propertiesWorker.disconnect(this);
  traceWorker.disconnect(this);
  removeJobLog(logArea, true);
}

// Creates the widgets in the order the later steps rely on: labels before the table that lays them
// out, and named children before their slots are connected by name.
void ReportDialog::buildForm() {
  setObjectName(QStringLiteral("ReportDialog"));
  resize(449, 478);
  setWindowTitle(tr("Report"));
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(4);
  verticalLayout->setContentsMargins(0, 0, 0, 0);

  auto* buttonFrame = new QFrame(this);
  buttonFrame->setObjectName(QStringLiteral("buttonFrame"));
  buttonFrame->setFrameShape(QFrame::NoFrame);
  buttonFrame->setFrameShadow(QFrame::Raised);
  // A child frame paints its own Window colour only with this on; without it the dark palette set
  // below would not show as the strip's background.
  buttonFrame->setAutoFillBackground(true);
  QPalette pal = buttonFrame->palette();
  const QColor dark(25, 29, 42);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) pal.setColor(group, QPalette::Window, dark);
  pal.setColor(QPalette::Active, QPalette::Base, Qt::white);
  pal.setColor(QPalette::Inactive, QPalette::Base, Qt::white);
  pal.setColor(QPalette::Disabled, QPalette::Base, dark);
  buttonFrame->setPalette(pal);
  auto* strip = new QHBoxLayout(buttonFrame);
  strip->setObjectName(QStringLiteral("horizontalLayout"));
  strip->setSpacing(3);
  strip->setContentsMargins(6, 6, 6, 6);
  actionSave_As = stripButton(buttonFrame, "actionSave_As", tr("Save"), tr("Save..."), ":/rsrc/svg/content-save.svg");
  actionCopy_to_clipboard = stripButton(buttonFrame, "actionCopy_to_clipboard", tr("Copy to clipboard"),
                                        tr("Copy to clipboard"), ":/rsrc/svg/content-copy.svg");
  actionRefresh = stripButton(buttonFrame, "actionRefresh", tr("Refresh"), tr("Refresh"), ":/rsrc/svg/refresh.svg");
  strip->addWidget(actionSave_As);
  strip->addWidget(actionCopy_to_clipboard);
  // The expanding spacer takes the free width, which pushes Refresh to the right edge.
  strip->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  strip->addWidget(actionRefresh);
  verticalLayout->addWidget(buttonFrame);

  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("frame"));
  frame->setFrameShape(QFrame::NoFrame);
  frame->setFrameShadow(QFrame::Raised);
  auto* grid = new QGridLayout(frame);
  grid->setObjectName(QStringLiteral("gridLayout"));
  clientUsername = valueLabel(frame, "clientUsername", true);
  clientAccountName = valueLabel(frame, "clientAccountName", true);
  jobType = valueLabel(frame, "jobType", false);
  totalSize = valueLabel(frame, "totalSize", false);
  jobStatus = valueLabel(frame, "jobStatus", false);
  totalFiles = valueLabel(frame, "totalFiles", false);
  jobStart = valueLabel(frame, "jobStart", false);
  totalDirs = valueLabel(frame, "totalDirs", false);
  jobStop = valueLabel(frame, "jobStop", false);
  totalUpload = valueLabel(frame, "totalUpload", false);
  jobDuration = valueLabel(frame, "jobDuration", false);
  totalDownload = valueLabel(frame, "totalDownload", false);
  jobSourceName = elidedValue(frame, "jobSourceName");
  deviceName = elidedValue(frame, "deviceName");
  jobDestName = elidedValue(frame, "jobDestName");
  clientVersion = valueLabel(frame, "clientVersion", false);
  // Each entry becomes one grid row of four cells: caption and value in columns 0 and 1, caption
  // and value in columns 2 and 3. The table copies the label pointers, so the labels have to be
  // created before it.
  const struct {
    const char* leftName;
    QString left;
    QLabel* leftValue;
    const char* rightName;
    QString right;
    QLabel* rightValue;
  } rows[] = {
      {"label_7", tr("Username:"), clientUsername, "label_13", tr("Account Name:"), clientAccountName},
      {"label_6", tr("Type:"), jobType, "label_5", tr("Total Size:"), totalSize},
      {"label_8", tr("Status:"), jobStatus, "label", tr("Files:"), totalFiles},
      {"label_9", tr("Started:"), jobStart, "label_2", tr("Directories:"), totalDirs},
      {"label_10", tr("Stopped:"), jobStop, "label_3", tr("Uploaded:"), totalUpload},
      {"label_11", tr("Duration:"), jobDuration, "label_4", tr("Downloaded:"), totalDownload},
      {"label_16", tr("Protected Item:"), jobSourceName, "label_18", tr("Device:"), deviceName},
      {"label_17", tr("Storage Vault:"), jobDestName, "label_19", tr("Version:"), clientVersion},
  };
  int row = 0;
  for (const auto& r : rows) {
    grid->addWidget(caption(frame, r.leftName, r.left), row, 0);
    grid->addWidget(r.leftValue, row, 1);
    grid->addWidget(caption(frame, r.rightName, r.right), row, 2);
    grid->addWidget(r.rightValue, row, 3);
    ++row;
  }
  // Only the two value columns share the spare width; the captions stay as wide as their text.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  verticalLayout->addWidget(frame);

  tabWidget = new QTabWidget(this);
  tabWidget->setObjectName(QStringLiteral("tabWidget"));
  tabWidget->setTabPosition(QTabWidget::South);
  auto* logTab = new QWidget;
  logTab->setObjectName(QStringLiteral("logTab"));
  auto* logGrid = new QGridLayout(logTab);
  logGrid->setObjectName(QStringLiteral("gridLayout_2"));
  logGrid->setContentsMargins(1, 1, 1, 1);
  logArea = new QTreeViewWithRowCopy(logTab);
  logArea->setObjectName(QStringLiteral("logArea"));
  logArea->setFrameShape(QFrame::NoFrame);
  logArea->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A long message wraps and can make a row many lines high; scrolling by pixel lets the reader
  // move within such a row instead of jumping over it.
  logArea->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  logArea->setIndentation(0);
  logArea->setRootIsDecorated(false);
  logArea->header()->setSectionsClickable(false);
  logGrid->addWidget(logArea, 0, 0);
  tabWidget->addTab(logTab, tr("Report"));

  filesTab = new QWidget;
  filesTab->setObjectName(QStringLiteral("filesTab"));
  auto* filesGrid = new QGridLayout(filesTab);
  filesGrid->setObjectName(QStringLiteral("gridLayout_3"));
  filesGrid->setContentsMargins(1, 1, 1, 1);
  fileBrowser = new vaults::SnapshotTreeWidget(filesTab);
  fileBrowser->setObjectName(QStringLiteral("fileBrowser"));
  fileBrowser->setFrameShape(QFrame::NoFrame);
  // The view measures one row and takes its height for the others, which holds only as long as the
  // file rows are equally high.
  fileBrowser->setUniformRowHeights(true);
  fileBrowser->setHeaderLabels({tr("Path"), tr("Size"), tr("Modified")});
  filesGrid->addWidget(fileBrowser, 0, 0);
  tabWidget->addTab(filesTab, tr("Files"));
  tabWidget->setCurrentIndex(0);
  // The stretch of 1 gives the spare height to the tabs; the strip and the summary keep theirs.
  verticalLayout->addWidget(tabWidget, 1);

  // Connects slots such as on_actionSave_As_clicked to the child with that object name. It finds
  // only children that exist by now, and renaming an object or its slot breaks the link without a
  // compile error.
  QMetaObject::connectSlotsByName(this);
  prepareDialogWithGrip(this, false);
  // Adds to the flags already set. Changing window flags hides a visible window, so this belongs
  // here, before the dialog is shown.
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  // The Files tab stays off until gotJobProperties reads a record with a snapshot ID.
  tabWidget->setTabEnabled(tabWidget->indexOf(filesTab), false);
  fileBrowser->resetTree();
}

// Runs for the first load and again for each Refresh. Refresh is off while the commands run, so a
// click cannot start a second pair on the same workers. The summary keeps its former values until
// the new record arrives.
void ReportDialog::loadJob() {
  logArea->setEnabled(false);
  actionRefresh->setEnabled(false);
  actionSave_As->setEnabled(false);
  // The report text needs the log: without it Copy would put an empty text on the
  // clipboard and still say it was copied.
  actionCopy_to_clipboard->setEnabled(false);
  removeJobLog(logArea, false);
  showWaitingSpinner(logArea);
  // Has to be zero before the commands start, since each success adds one and exactly 2 brings the
  // controls back.
  loadCount_ = 0;
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  detailWorker.runCommand(makeJobCommand("job-detail", c, jobId_));
  propertiesWorker.runCommand(makeJobCommand("job-properties", c, jobId_));
}

// Shows what the command wrote, standard error first, and then closes the dialog; under openReport
// that also leads to its deletion.
void ReportDialog::failed(const CommandOutput& output) {
  showErrorBox(tr("Failed to load detail for this job."),
               QString::fromUtf8(output.stderrBytes) + QString::fromUtf8(output.stdoutBytes), this);
  reject();
}

// A failed command and an unreadable record both end in an error box and a closed dialog, before a
// label is touched. Otherwise it fills the summary from the record, with names looked up in the
// current profile.
void ReportDialog::gotJobProperties(pellory::CommandOutput output) {
  if (output.exitCode != 0) return failed(output);
  QString error;
  const std::optional<BackupJobDetail> read = readJobProperties(output.stdoutBytes, error);
  if (!read) {
    showErrorBox(tr("Failed to load detail for this job."), error, this);
    reject();
    return;
  }
  const BackupJobDetail& job = *read;
  // Kept as numbers because the labels show relative times: reportAsText prints exact ones, and
  // gotTraceOutput compares deletion jobs with the start.
  startTime = job.StartTime;
  endTime = job.EndTime;

  const UserProfileConfig& profile = ProfileManager::instance()->profile();
  clientUsername->setText(leftToRight(profile.Username));
  clientAccountName->setText(profile.AccountName);
  jobType->setText(jobClassificationText(job.Classification));
  jobStatus->setText(jobStatusText(job.Status));
  jobStart->setText(relativeDateTimeLong(quint32(job.StartTime)));
  jobStart->setToolTip(formatUnixTime(quint32(job.StartTime)));
  // Without an end time there is no duration to compute: start 100 and end 160 give 60, but end 0
  // would give -100, so both fields show a dash.
  const bool ended = job.EndTime > 0;
  jobStop->setText(ended ? relativeDateTimeLong(quint32(job.EndTime)) : QStringLiteral("-"));
  jobStop->setToolTip(ended ? formatUnixTime(quint32(job.EndTime)) : QString());
  jobDuration->setText(ended ? formatDuration(job.EndTime - job.StartTime) : QStringLiteral("-"));
  totalSize->setText(formatByteSize(job.TotalSize));
  totalFiles->setText(QString::number(job.TotalFiles));
  totalDirs->setText(QString::number(job.TotalDirectories));
  totalUpload->setText(formatByteSize(job.UploadSize));
  totalDownload->setText(formatByteSize(job.DownloadSize));
  clientVersion->setText(leftToRight(job.ClientVersion));
  // The caller passes whether the ID is in the profile, because value() on a missing key returns a
  // default entry whose empty name would leave the field blank. The tooltip holds the full name,
  // as the label may cut it short.
  auto named = [](ElidedLabel* label, bool known, const QString& name) {
    label->setText(known ? name : QStringLiteral("-"));
    label->setToolTip(known ? name : QString());
  };
  named(jobSourceName, profile.Sources.contains(job.SourceGUID), profile.Sources.value(job.SourceGUID).Description);
  named(jobDestName, profile.Destinations.contains(job.DestinationGUID),
        profile.Destinations.value(job.DestinationGUID).Description);
  named(deviceName, profile.Devices.contains(job.DeviceID), profile.Devices.value(job.DeviceID).FriendlyName);

  const bool snapshot = !job.SnapshotID.isEmpty();
  tabWidget->setTabEnabled(tabWidget->indexOf(filesTab), snapshot);
  // A Refresh also comes through here and puts the job's own snapshot back in place of a
  // replacement chosen in offerReplacement.
  if (snapshot) {
    snapshotVaultId_ = job.DestinationGUID;
    snapshotId_ = job.SnapshotID;
  }
  // Whichever completion comes second reaches 2, so the order of the two does not matter.
  if (++loadCount_ == 2) enableControls();
}

void ReportDialog::gotJobLog(pellory::CommandOutput output) {
  if (output.exitCode != 0) return failed(output);
  installJobLog(logArea, output.stdoutBytes);
  // Copy needs the log model, which is in place from here on; Save and Refresh wait for both
  // loads.
  actionCopy_to_clipboard->setEnabled(true);
  if (++loadCount_ == 2) enableControls();
}

void ReportDialog::enableControls() {
  logArea->setEnabled(true);
  actionRefresh->setEnabled(true);
  actionSave_As->setEnabled(true);
}

void ReportDialog::on_actionRefresh_clicked() { loadJob(); }

void ReportDialog::on_tabWidget_currentChanged(int index) {
  if (!fileBrowser) return;  // while the form is being built
  if (index == tabWidget->indexOf(filesTab)) {
    // The IDs are read at each visit to the tab, so a replacement stored in snapshotId_ is used
    // from then on.
    fileBrowser->loadSnapshot(snapshotVaultId_, snapshotId_);
  } else {
    fileBrowser->resetTree();
  }
}

// Deleting files from a snapshot saves the rest as a new snapshot and removes the old
// one; the deletion's job names the old snapshot in its log and the new one in its
// record. Following those jobs from the missing snapshot on finds what took its place.
void ReportDialog::snapshotMissing(QString details) {
  traceDetails = details;
  // The search starts from the snapshot now shown, which may itself be a replacement found
  // earlier.
  traceSnapshot = snapshotId_;
  traceQueue.clear();
  // One worker serves both steps of the search; this flag tells gotTraceOutput that the next
  // completion is the job list and not a log.
  traceListing = true;
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "list-jobs", "-Username", c.Username, "-Server", c.Server, "-PasswordOnStdin"};
  in.stdinBytes = c.Password.toUtf8();
  traceWorker.runCommand(in);
}

// Handles one completion and either asks for the next log or ends the search. With deletions that
// turned A into B and later B into C, the first log names A and moves traceSnapshot to B, and the
// second names B and moves it to C. A failed or unreadable list leaves the queue empty, so the
// search ends with no replacement.
void ReportDialog::gotTraceOutput(pellory::CommandOutput output) {
  constexpr qint64 kDeleteJob = 4005;
  if (traceListing) {
    traceListing = false;
    QString unread;
    std::optional<QList<BackupJobDetail>> jobs;
    if (output.exitCode == 0) jobs = readJobList(output.stdoutBytes, unread);
    if (jobs) {
      for (const BackupJobDetail& j : *jobs) {
        // Keeps deletions in the same vault that left a new snapshot, since one without an ID
        // gives nothing to follow. Those begun before this job cannot have touched the snapshot it
        // made.
        if (j.Classification == kDeleteJob && j.DestinationGUID == snapshotVaultId_ && !j.SnapshotID.isEmpty() &&
            j.StartTime >= startTime) {
          traceQueue.append(j);
        }
      }
      // The chain is followed in a single pass, so the order matters: were B to C checked before A
      // to B, its log would not match yet and the result would stop at B. Equal start times keep
      // the order of the list.
      std::stable_sort(traceQueue.begin(), traceQueue.end(),
                       [](const BackupJobDetail& a, const BackupJobDetail& b) { return a.StartTime < b.StartTime; });
    }
  } else if (output.exitCode == 0 && !traceQueue.isEmpty()) {
    // The log names a snapshot by the short form of its ID.
    const BackupJobDetail done = traceQueue.takeFirst();
    // An ID beginning 0123456789 is looked for as <snapshot/01234567>. A log without the current
    // name belongs to another snapshot and leaves traceSnapshot as it is.
    if (output.stdoutBytes.contains("<snapshot/" + traceSnapshot.left(8).toUtf8() + ">")) traceSnapshot = done.SnapshotID;
  } else if (!traceQueue.isEmpty()) {
    // The log of this job could not be had; it is dropped and the search goes on with the rest.
    traceQueue.removeFirst();
  }
  if (!traceQueue.isEmpty()) {
    // The worker takes its next command once this completion is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Another snapshotMissing may have cleared the queue since this call was posted, and
          // first() needs an entry.
          if (traceQueue.isEmpty()) return;
          // The job stays at the head of the queue until its log arrives, so that gotTraceOutput
          // can pair the two.
          traceWorker.runCommand(
              makeJobCommand("job-detail", ProfileManager::instance()->credentials, traceQueue.first().GUID));
        },
        Qt::QueuedConnection);
    return;
  }
  // An unchanged ID means that no log named the snapshot; the empty text then leaves out the
  // offer.
  offerReplacement(traceSnapshot == snapshotId_ ? QString() : traceSnapshot);
}

void ReportDialog::offerReplacement(const QString& replacement) {
  QMessageBox box(this);
  box.setIcon(QMessageBox::Warning);
  box.setWindowTitle(tr("Files"));
  QString text = tr("This snapshot is no longer in the Storage Vault: files were deleted from it later, and a new "
                    "snapshot without them took its place, or the whole snapshot was deleted.");
  // Stays null without a replacement, which the test after exec relies on.
  QPushButton* show = nullptr;
  if (!replacement.isEmpty()) {
    text += QStringLiteral("\n\n") + tr("The snapshot that took its place holds the files that were kept.");
    show = box.addButton(tr("Show Its Files"), QMessageBox::AcceptRole);
  }
  box.setText(text);
  box.setDetailedText(traceDetails);
  box.addButton(QMessageBox::Close);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  if (show && box.clickedButton() == show) {
    // Stored before loading, so later visits to the Files tab, and another search if this one is
    // missing too, begin at the replacement.
    snapshotId_ = replacement;
    fileBrowser->loadSnapshot(snapshotVaultId_, snapshotId_);
  }
}

// Returns an empty text when the view holds no log model. Most values are taken from the labels
// and so read as on the form; the two times are printed exactly, because their labels are
// relative.
QString ReportDialog::reportAsText() const {
  auto* model = qobject_cast<ReportDataModel*>(logArea->model());
  if (!model) return QString();
  const QString crlf = QStringLiteral("\r\n");
  auto timeOrDash = [](qint64 t) { return t == 0 ? QStringLiteral("-") : formatUnixTime(quint32(t)); };
  const QString lines[][2] = {
      {tr("Username: %1"), clientUsername->text()},
      {tr("Type: %1"), jobType->text()},
      {tr("Status: %1"), jobStatus->text()},
      {tr("Started: %1"), timeOrDash(startTime)},
      {tr("Stopped: %1"), timeOrDash(endTime)},
      {tr("Duration: %1"), jobDuration->text()},
      {tr("Protected Item: %1"), jobSourceName->text()},
      {tr("Storage Vault: %1"), jobDestName->text()},
      {tr("Account Name: %1"), clientAccountName->text()},
      {tr("Total Size: %1"), totalSize->text()},
      {tr("Files: %1"), totalFiles->text()},
      {tr("Directories: %1"), totalDirs->text()},
      {tr("Uploaded: %1"), totalUpload->text()},
      {tr("Downloaded: %1"), totalDownload->text()},
      {tr("Device: %1"), deviceName->text()},
      {tr("Version: %1"), clientVersion->text()},
  };
  QString text;
  // Each value goes into its own line's pattern, so a percent sign followed by a digit in a name
  // is not taken for a place to fill by a later value.
  for (const auto& l : lines) text += l[0].arg(l[1]) + crlf;
  text += crlf;
  // As wide as the flag, so messages start in the same column whether a line is flagged or not.
  const QString blanks(4, QLatin1Char(' '));
  const QString flagged = QStringLiteral("[!!]");
  for (const JobLogEntry& e : model->entries()) {
    // The four texts are filled in by one call, in a single pass; with chained calls, a "%4"
    // inside an earlier text could be replaced by a later one.
    text += QStringLiteral("%1 %2 %3 %4\r\n")
                .arg(formatUnixTime(quint32(e.time)), QString(e.severity),
                     e.severity == QLatin1Char('I') ? blanks : flagged, e.message);
  }
  return text;
}

void ReportDialog::saveTo(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    showErrorBox(tr("Could not save the report to %1.").arg(fileName), file.errorString(), this);
    return;
  }
  // makeEncoder hands over ownership, hence the unique_ptr. The encoder puts a byte order mark in
  // front of the text, by which an editor can recognise UTF-16.
  std::unique_ptr<QTextEncoder> encoder(QTextCodec::codecForName("UTF-16")->makeEncoder());
  const QByteArray bytes = encoder->fromUnicode(reportAsText());
  // QFile buffers its writes, so a full disk may show only at flush; checking write alone could
  // miss it.
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    // Read before close, which resets the error string.
    const QString why = file.errorString();
    file.close();
    showErrorBox(tr("Could not save the report to %1.").arg(fileName), why, this);
    return;
  }
  file.close();
}

void ReportDialog::on_actionSave_As_clicked() {
  const QString fileName =
      QFileDialog::getSaveFileName(this, tr("Save report as..."), QString(), tr("Text files (*.txt)"));
  // An empty name means that the file dialog was cancelled.
  if (fileName.isEmpty()) return;
  saveTo(fileName);
}

// The text is built at the click, from the labels and log as they are then, and is on the
// clipboard before the message appears.
void ReportDialog::on_actionCopy_to_clipboard_clicked() {
  QApplication::clipboard()->setText(reportAsText(), QClipboard::Clipboard);
  QMessageBox box(this);
  box.setWindowTitle(windowTitle());
  box.setText(tr("Report copied to clipboard."));
  box.exec();
}

}  // namespace pellory::mainwindow

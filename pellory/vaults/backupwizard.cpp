/*
 * Lets the user pick a Protected Item and a Storage Vault on two pages, then turns the choice into
 * a command for a CommandWorker. The constructor builds the form, connects the slots by name,
 * fills both lists from the profile and applies the IDs it was given. List entries carry their IDs
 * as item data, and the selection is read back from there when the command is built. A new item or
 * vault made through the plus buttons comes back by callback, which refills the list and selects
 * it. Accepting the wizard starts the worker, which outlives the wizard and reports a failure to
 * the parent window.
 */
#include "pellory/vaults/backupwizard.h"

#include <QGridLayout>
#include <QPointer>
#include <QSpacerItem>

#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"
#include "pellory/vaults/creationflows.h"
#include "pellory/vaults/wizardpage.h"
#include "pellory/widgets.h"

namespace pellory::vaults {

namespace {

QToolButton* plusButton(const char* name, QWidget* parent) {
  auto* b = named(new QToolButton(parent), name);
  b->setIcon(QIcon(QStringLiteral(":/rsrc/svg/plus.svg")));
  return b;
}

}  // namespace

BackupWizard::BackupWizard(RunningJobs* jobs, const QString& vaultId, const QString& sourceId, QWidget* parent)
    : QWizard(parent), jobs(jobs), vaultGiven(!vaultId.isEmpty()) {
  buildForm();
  // This matches slots called on_<object name>_<signal> with the wizard and its children, so the
  // object names must be set by now. Renaming a widget in buildForm without its slot cuts the
  // connection.
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
  fillSources();
  fillDestinations();
  // Selecting looks the ID up among the entries, so it has to come after the lists are filled.
  selectSource(sourceId);
  selectDestination(vaultId);
  const UserPolicy& policy = ProfileManager::instance()->profile().Policy;
  // The button goes only when the policy forbids both ways of getting a vault; with one still
  // allowed it stays.
  ui.destAdd->setVisible(!(policy.PreventRequestStorageVault && policy.PreventAddCustomStorageVault));
  ui.showAdvancedOptions->setChecked(false);
  // Called by hand because setChecked(false) on a box that is already unchecked emits no signal,
  // and the options would stay visible.
  on_showAdvancedOptions_stateChanged(Qt::Unchecked);
}

BackupWizard::~BackupWizard() = default;

void BackupWizard::buildForm() {
  setObjectName(QStringLiteral("BackupWizard"));
  resize(470, 366);
  setWizardStyle(QWizard::ModernStyle);
  setWindowTitle(tr("Backup"));

  ui.sourceTab = named(new GatedPage, "sourceTab");
  ui.sourceTab->setTitle(tr("Backup"));
  ui.sourceTab->setSubTitle(tr("Select a Protected Item to back up"));
  auto* g3 = named(new QGridLayout(ui.sourceTab), "gridLayout_3");
  ui.sourceSelect = named(new QComboBox(ui.sourceTab), "sourceSelect");
  ui.sourceSelect->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  g3->addWidget(ui.sourceSelect, 0, 0);
  ui.sourceAdd = plusButton("sourceAdd", ui.sourceTab);
  g3->addWidget(ui.sourceAdd, 0, 1);
  g3->setRowStretch(1, 1);
  // addPage numbers the pages in the order of the calls: this one gets 0 and the destination page
  // 1, which on_BackupWizard_currentIdChanged relies on.
  addPage(ui.sourceTab);

  ui.destinationTab = named(new GatedPage, "destinationTab");
  ui.destinationTab->setTitle(tr("Backup"));
  ui.destinationTab->setSubTitle(tr("Select a Storage Vault to back up to"));
  auto* g = named(new QGridLayout(ui.destinationTab), "gridLayout");
  ui.destSelect = named(new QComboBox(ui.destinationTab), "destSelect");
  ui.destSelect->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  g->addWidget(ui.destSelect, 0, 0);
  ui.destAdd = plusButton("destAdd", ui.destinationTab);
  g->addWidget(ui.destAdd, 0, 1);
  ui.advancedOptions = named(new BackupJobAdvancedOptionsWidget(ui.destinationTab), "advancedOptions");
  ui.advancedOptions->setMinimumSize(16, 16);
  g->addWidget(ui.advancedOptions, 1, 0, 1, 2);
  g->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0, 1, 2);
  ui.showAdvancedOptions = named(new QCheckBox(tr("Show advanced options"), ui.destinationTab), "showAdvancedOptions");
  g->addWidget(ui.showAdvancedOptions, 3, 0, 1, 2);
  addPage(ui.destinationTab);
}

namespace {

// The list's entries in the order of the sorted IDs: their icons and shortened names,
// each with its ID as its item data. The profile can change while the wizard is open (a
// refresh, another window's save), so an entry's position says nothing about its ID.
template <typename Record>
void fillList(QComboBox* list, const QStringList& ids, const QMap<QString, Record>& records,
              QString (*iconPath)(const Record&)) {
  // Clearing loses the selection, and the first entry added becomes the current one. Callers that
  // want another entry must select it after the refill.
  list->clear();
  for (const QString& id : ids) {
    // Indexing a const QMap returns the record by value; binding it to a const reference keeps it
    // alive to the end of the loop's body.
    const Record& r = records[id];
    list->addItem(QIcon(iconPath(r)), elideLongText(r.Description), id);
  }
  list->setEnabled(list->count() > 0);
}

// An empty or unknown ID leaves the current choice as it is, so callers need not check that the
// record still exists.
void selectById(QComboBox* list, const QString& id) {
  const int i = id.isEmpty() ? -1 : list->findData(id);
  if (i >= 0) list->setCurrentIndex(i);
}

}  // namespace

void BackupWizard::fillSources() {
  const UserProfileConfig& p = ProfileManager::instance()->profile();
  fillList(ui.sourceSelect, sortedSourceIds(p), p.Sources, &sourceIconPath);
  updateButtons();
}

void BackupWizard::fillDestinations() {
  const UserProfileConfig& p = ProfileManager::instance()->profile();
  fillList(ui.destSelect, sortedDestinationIds(p), p.Destinations, &destinationIconPath);
  updateButtons();
}

// Completeness follows from the lists alone: a page with an empty list is incomplete. It has to be
// run again after a refill, as fillSources and fillDestinations do.
void BackupWizard::updateButtons() {
  ui.sourceTab->setComplete(ui.sourceSelect->count() > 0);
  ui.destinationTab->setComplete(ui.destSelect->count() > 0);
  setButtonText(QWizard::FinishButton, tr("Backup"));
}

// Before the wizard is started there is no current page, and the answer is false.
bool BackupWizard::forwardEnabled() const {
  const QWizardPage* p = currentPage();
  return p && p->isComplete();
}

// With an empty list the current data is an invalid QVariant, which gives an empty string.
QString BackupWizard::selectedSourceId() const { return ui.sourceSelect->currentData().toString(); }

QString BackupWizard::selectedDestinationId() const { return ui.destSelect->currentData().toString(); }

void BackupWizard::selectSource(const QString& id) { selectById(ui.sourceSelect, id); }

void BackupWizard::selectDestination(const QString& id) { selectById(ui.destSelect, id); }

void BackupWizard::on_BackupWizard_currentIdChanged(int id) {
  updateButtons();
  // On reaching the destination page, the vault of the item's last backup job is proposed, unless
  // the caller named a vault. This happens at each arrival, so going back and forward again
  // replaces a choice made by hand if that vault is still listed.
  if (id != 1 || vaultGiven) return;
  const UserProfileConfig& p = ProfileManager::instance()->profile();
  selectDestination(p.Sources.value(selectedSourceId()).Statistics.LastBackupJob.DestinationGUID);
}

// The callback may come when the wizard is already gone, hence the QPointer. An empty ID changes
// nothing; otherwise the list is filled again first, since the new item has no entry to select
// yet.
void BackupWizard::on_sourceAdd_clicked() {
  QPointer<BackupWizard> self(this);
  newProtectedItem(
      [self](const QString& id, bool) {
        if (!self || id.isEmpty()) return;
        self->fillSources();
        self->selectSource(id);
      },
      this);
}

// Works as on_sourceAdd_clicked does, for the list of vaults.
void BackupWizard::on_destAdd_clicked() {
  QPointer<BackupWizard> self(this);
  newStorageVault(
      [self](const QString& id) {
        if (!self || id.isEmpty()) return;
        self->fillDestinations();
        self->selectDestination(id);
      },
      this);
}

void BackupWizard::on_showAdvancedOptions_stateChanged(int) {
  ui.advancedOptions->setVisible(ui.showAdvancedOptions->isChecked());
}

// The password goes to the process through its standard input, which keeps it out of the argument
// list. Options count only while their box is checked: values entered and then hidden again are
// replaced by the defaults.
CommandInput BackupWizard::backupCommand() const {
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  const BackupJobAdvancedOptions o =
      ui.showAdvancedOptions->isChecked() ? ui.advancedOptions->options() : BackupJobAdvancedOptions{};
  CommandInput in;
  in.stdinBytes = c.Password.toUtf8();
  in.args = QStringList{"cmd", "-Action", "run-backup-delegate", "-Username", c.Username, "-Server", c.Server,
                        "-Source", selectedSourceId(), "-Destination", selectedDestinationId(), "-PasswordOnStdin"};
  // Limits of zero or less add no argument: a StopAfter of 0 adds nothing, while 3600 adds
  // "-StopAfter" and "3600".
  if (o.StopAfter > 0) in.args << "-StopAfter" << QString::number(o.StopAfter);
  if (o.LimitVaultSpeedBps > 0) in.args << "-LimitVaultSpeedBps" << QString::number(o.LimitVaultSpeedBps);
  if (o.SkipAlreadyRunning) in.args << "-SkipAlreadyRunning";
  if (o.ReduceDiskConcurrency) in.args << "-ReduceDiskConcurrency";
  if (o.UseOnDiskIndexes) in.args << "-UseOnDiskIndexes";
  if (o.AllowZeroFilesSuccess) in.args << "-AllowZeroFilesSuccess";
  return in;
}

// Cancelling starts nothing. The command is built at once, while the wizard's widgets still exist
// to be read.
void BackupWizard::on_BackupWizard_finished(int result) {
  if (result != QDialog::Accepted) return;
  const CommandInput in = backupCommand();
  // The list is told before the command runs, so that it is already waiting when the job appears.
  if (jobs) jobs->showNextJob(true);
  // The wizard is gone by the time the service answers: the answer goes to the window
  // that opened it, and a refusal must not leave the next unrelated job to take the
  // focus.
  auto* worker = new CommandWorker;
  QPointer<RunningJobs> list(jobs);
  QPointer<QWidget> window(parentWidget());
  // The worker has no parent and is itself the context of the connection, so the wizard's end does
  // not cut it. The lambda captures no wizard, only guarded pointers, and frees the worker on
  // success and failure alike.
  connect(worker, &CommandWorker::gotCommandCompleted, worker, [worker, list, window](const CommandOutput& out) {
    worker->deleteLater();
    if (out.exitCode == 0) return;
    if (list) list->showNextJob(false);
    // Without a parent window, or once that window is closed, the error text is dropped, but the
    // list has been reset by then.
    if (!window) return;
    showErrorBox(tr("Couldn't start the backup."), QString::fromUtf8(out.stderrBytes + out.stdoutBytes), window);
  });
  worker->runCommand(in);
}

}  // namespace pellory::vaults

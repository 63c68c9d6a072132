/*
 * Drives a two-page wizard that scans for importable products and then runs the chosen import as a
 * job. startImportScan hands a command to the worker, whose completion signal brings the output to
 * gotImportList, which fills the first page with radio buttons or reports an error and closes.
 * Each button carries its import id as payload, and the first page is complete only while the
 * checked one has a non-empty id. Reaching the second page starts the job, and its didFinish
 * signal completes that page.
 */
#include "pellory/vaults/importwizard.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLayoutItem>
#include <QSpacerItem>

#include "pellory/dialogs.h"
#include "pellory/core/outputreaders.h"
#include "pellory/core/profilemanager.h"
#include "pellory/vaults/wizardpage.h"
#include "pellory/widgets.h"

namespace pellory::vaults {

namespace {

// A page whose one framed area (a grid without margins) sits above a spacer.
QFrame* framedArea(QWizardPage* page, const char* outer, const char* frame, const char* inner) {
  auto* g = named(new QGridLayout(page), outer);
  auto* f = named(new QFrame(page), frame);
  f->setFrameShape(QFrame::StyledPanel);
  f->setFrameShadow(QFrame::Raised);
  auto* in = named(new QGridLayout(f), inner);
  in->setContentsMargins(0, 0, 0, 0);
  g->addWidget(f, 0, 0);
  // The expanding spacer in row 1 takes up spare height, so the frame in row 0 stays at the top.
  g->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
  return f;
}

}  // namespace

ImportWizard::ImportWizard(RunningJobs* jobs) : QWizard(nullptr), jobs(jobs) {
  // Must run before connectSlotsByName, which matches on_ImportWizard_currentIdChanged by the
  // object name that buildForm sets.
  buildForm();
  connect(&worker, &CommandWorker::gotCommandCompleted, this, &ImportWizard::gotImportList);
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
}

ImportWizard::~ImportWizard() = default;

void ImportWizard::buildForm() {
  setObjectName(QStringLiteral("ImportWizard"));
  resize(481, 381);
  setMinimumSize(480, 380);
  setWizardStyle(QWizard::ModernStyle);
  setWindowTitle(tr("Import"));
  setOptions(QWizard::NoBackButtonOnStartPage | QWizard::NoBackButtonOnLastPage | QWizard::HelpButtonOnRight |
             QWizard::NoCancelButtonOnLastPage);
  ui.importOptions = named(new GatedPage, "importOptions");
  ui.importOptions->setTitle(tr("Import"));
  ui.importOptions->setSubTitle(tr("Import settings from another backup product"));
  ui.optionListArea = framedArea(ui.importOptions, "gridLayout", "optionListArea", "gridLayout_3");
  // addPage numbers pages from 0 in call order, so this page is 0 and the next is 1;
  // on_ImportWizard_currentIdChanged tests for those numbers.
  addPage(ui.importOptions);
  ui.wizardPage = named(new GatedPage, "wizardPage");
  ui.wizardPage->setTitle(tr("Import"));
  ui.wizardPage->setSubTitle(tr("Import settings from another backup product"));
  ui.progressArea = framedArea(ui.wizardPage, "gridLayout_2", "progressArea", "gridLayout_4");
  addPage(ui.wizardPage);
}

void ImportWizard::startImportScan() {
  clearImportOptions();
  ui.importOptions->setComplete(false);
  showWaitingSpinner(ui.importOptions);
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "import-scan-options", "-ValidateConfig=false"};
  worker.runCommand(in);
}

void ImportWizard::clearImportOptions() {
  hideWaitingSpinner(ui.importOptions);
  QLayout* l = ui.optionListArea->layout();
  // takeAt detaches the item without deleting anything, so both the button and its layout item are
  // deleted here, while the grid itself stays for the next list.
  while (QLayoutItem* item = l->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

QList<ImportOption*> ImportWizard::options() const {
  QList<ImportOption*> out;
  for (QObject* child : ui.optionListArea->children()) {
    // The frame's children also include its grid layout, which the cast filters out.
    if (auto* o = dynamic_cast<ImportOption*>(child)) out.append(o);
  }
  return out;
}

QString ImportWizard::selectedImportId() const {
  for (ImportOption* o : options()) {
    if (o->isChecked()) return o->payload();
  }
  // A null string means nothing is checked; callers test for it with isEmpty.
  return QString();
}

bool ImportWizard::forwardEnabled() const {
  const QWizardPage* p = currentPage();
  // currentPage is null until the wizard has entered a page, which counts as not ready.
  return p && p->isComplete();
}

void ImportWizard::updateNextButton() { ui.importOptions->setComplete(!selectedImportId().isEmpty()); }

void ImportWizard::gotImportList(CommandOutput output) {
  restart();
  clearImportOptions();
  if (output.exitCode != 0) {
    // The error text ends at the first zero byte, if there is one: "abc\0def" is shown as "abc".
    const int zero = output.stderrBytes.indexOf('\0');
    showErrorBox(tr("Couldn't retrieve product list for import."),
                 QString::fromUtf8(zero < 0 ? output.stderrBytes : output.stderrBytes.left(zero)), this);
    close();
    return;
  }
  QString error;
  const std::optional<QList<QPair<QString, QString>>> list = readImportOptions(output.stdoutBytes, error);
  // No value means the output could not be read and error tells why; an empty list was read
  // correctly and gets its own message below.
  if (!list) {
    showErrorBox(tr("Couldn't retrieve product list for import."), error, this);
    close();
    return;
  }
  clearImportOptions();
  if (list->isEmpty()) {
    showErrorBox(tr("Couldn't find any compatible backup products to import on this device."), QString(), this);
    close();
    return;
  }
  auto* grid = static_cast<QGridLayout*>(ui.optionListArea->layout());
  int row = 0;
  for (auto it = list->begin(); it != list->end(); ++it, ++row) {
    auto* option = new ImportOption(it->first, ui.optionListArea);
    option->setText(it->second);
    grid->addWidget(option, row, 0);
    option->show();
    // The first option is preselected before toggled is connected, so this check does not reach
    // updateNextButton; the call after the loop makes up for it.
    if (row == 0) option->setChecked(true);
    connect(option, &QRadioButton::toggled, this, &ImportWizard::updateNextButton);
  }
  updateNextButton();
}

void ImportWizard::on_ImportWizard_currentIdChanged(int id) {
  if (id == 0) {
    setButtonText(QWizard::NextButton, tr("Import"));
    return;
  }
  // importStarted lets one wizard start at most one import, however often page 1 is entered. It is
  // set only once an option is known to be chosen, so a visit without one does not use up the
  // start.
  if (id != 1 || importStarted) return;
  const QString chosen = selectedImportId();
  if (chosen.isEmpty()) return;
  importStarted = true;
  importModel = jobs->add(QString(), QString(), false);
  if (jobFrame) progressFrame = jobFrame(importModel);
  if (progressFrame) ui.progressArea->layout()->addWidget(progressFrame);
  // Both didFinish connections and the reset to incomplete come before start, so even a job that
  // ends at once is noticed and its completion is not overwritten.
  connect(importModel.get(), &ProgressBarModel::didFinish, this, [this] { ui.wizardPage->setComplete(true); });
  // The import stored its items and vaults in the server's profile itself: the GUI's copy
  // is fetched again before anything is saved over it. Not through the wizard, which the
  // user may close while the import runs.
  connect(importModel.get(), &ProgressBarModel::didFinish, ProfileManager::instance(),
          &ProfileManager::serverProfileMayHaveChanged);
  ui.wizardPage->setComplete(false);
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  // The password goes through standard input, announced by -PasswordOnStdin, and so stays out of
  // the argument list.
  in.stdinBytes = c.Password.toUtf8();
  in.args = QStringList{"cmd", "-Action", "import-apply", "-Username", c.Username, "-Server", c.Server,
                        "-PasswordOnStdin", "-TargetImport", chosen};
  importModel->start(in);
}

void ImportWizard::dismissImport() {
  // Before an import has started there is no job to remove, and the wizard just closes.
  if (importModel) jobs->remove(importModel);
  close();
}

}  // namespace pellory::vaults

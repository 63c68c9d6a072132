// The import of another backup product's settings: the first page lists what
// "import-scan-options" finds on this computer, the second runs the chosen
// "import-apply" as a job and shows its progress until the user dismisses it.
#pragma once

#include <QFrame>
#include <QRadioButton>
#include <QWizard>

#include <functional>
#include <utility>

#include "pellory/core/commandworker.h"
#include "pellory/core/progressbarmodel.h"
#include "pellory/remora.h"
#include "pellory/core/runningjobs.h"
#include "pellory/vaults/wizardpage.h"

namespace pellory::vaults {

using ImportOption = Remora<QRadioButton, QString>;

class ImportWizard : public QWizard {
  Q_OBJECT

 public:
  // The import runs as a job of the list.
  explicit ImportWizard(RunningJobs* jobs);
  ~ImportWizard() override;

  // The job window that the second page shows, made by the opener (the job window is the
  // main window's); it calls dismissImport when the user dismisses it. None: the page
  // shows no progress.
  void setJobFrame(std::function<QWidget*(const ProgressBarModelPtr& model)> make) { jobFrame = std::move(make); }

  // The import's job once Import started it (null before), and the job window that the
  // second page shows for it (null when the opener gave none).
  ProgressBarModelPtr importJob() const { return importModel; }
  QWidget* jobWindow() const { return progressFrame; }

  void startImportScan();
  void clearImportOptions();
  QString selectedImportId() const;
  QList<ImportOption*> options() const;
  bool forwardEnabled() const;

 public slots:
  void gotImportList(pellory::CommandOutput output);
  void on_ImportWizard_currentIdChanged(int id);
  void updateNextButton();
  // The import's job is dismissed: the list forgets it and the wizard closes.
  void dismissImport();

 private:
  struct Form {
    GatedPage* importOptions;
    QFrame* optionListArea;
    GatedPage* wizardPage;
    QFrame* progressArea;
  };
  Form ui{};

  void buildForm();
  std::function<QWidget*(const ProgressBarModelPtr& model)> jobFrame;
  RunningJobs* jobs;
  CommandWorker worker;
  bool importStarted = false;
  ProgressBarModelPtr importModel;
  QWidget* progressFrame = nullptr;
};

}  // namespace pellory::vaults

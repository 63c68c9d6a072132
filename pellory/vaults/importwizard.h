// The import of another backup product's settings: the first page lists what
// "import-scan-options" finds on this computer, the second runs the chosen
// "import-apply" as a job and shows its progress until the user dismisses it.
#pragma once

#include <QFrame>
#include <QRadioButton>
#include <QWizard>

#include "pellory/commandworker.h"
#include "pellory/mainwindow/remora.h"
#include "pellory/progressbarmodel.h"
#include "pellory/vaults/wizardpage.h"

namespace pellory {
class MainWindow;
class ProgressBarFrame;
}

namespace pellory::vaults {

using ImportOption = Remora<QRadioButton, QString>;

class ImportWizard : public QWizard {
  Q_OBJECT

 public:
  explicit ImportWizard(MainWindow* mainWindow);
  ~ImportWizard() override;

  struct Form {
    GatedPage* importOptions;
    QFrame* optionListArea;
    GatedPage* wizardPage;
    QFrame* progressArea;
  };
  Form ui{};
  CommandWorker worker;
  bool importStarted = false;
  ProgressBarModelPtr importModel;
  ProgressBarFrame* progressFrame = nullptr;

  void startImportScan();
  void clearImportOptions();
  QString selectedImportId() const;
  QList<ImportOption*> options() const;
  bool forwardEnabled() const;

 public slots:
  void gotImportList(pellory::CommandOutput output);
  void on_ImportWizard_currentIdChanged(int id);
  void updateNextButton();

 private:
  void buildForm();
  MainWindow* mainWindow;
};

}  // namespace pellory::vaults

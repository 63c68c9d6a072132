// The backup wizard: a Protected Item, a Storage Vault and, on request, one-off job
// options; "Backup" has the local service start the job ("run-backup-delegate"), which
// then comes back to the GUI's job list as a job the dispatcher runs.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QWizard>

#include "pellory/core/commandworker.h"
#include "pellory/editors/advancedoptions.h"
#include "pellory/core/runningjobs.h"
#include "pellory/vaults/wizardpage.h"

namespace pellory::vaults {

class BackupWizard : public QWizard {
  Q_OBJECT

 public:
  // The job that Backup has the service start comes back to the jobs list, which shows
  // it; a refusal is told over the parent.
  BackupWizard(RunningJobs* jobs, const QString& vaultId, const QString& sourceId, QWidget* parent = nullptr);
  ~BackupWizard() override;

  QString selectedSourceId() const;
  QString selectedDestinationId() const;
  void selectSource(const QString& id);
  void selectDestination(const QString& id);
  void updateButtons();
  // The command that Backup runs, from the wizard's current choice.
  CommandInput backupCommand() const;
  bool forwardEnabled() const;

 public slots:
  void on_BackupWizard_currentIdChanged(int id);
  void on_destAdd_clicked();
  void on_sourceAdd_clicked();
  void on_BackupWizard_finished(int result);
  void on_showAdvancedOptions_stateChanged(int);

 private:
  struct Form {
    GatedPage* sourceTab;
    QComboBox* sourceSelect;
    QToolButton* sourceAdd;
    GatedPage* destinationTab;
    QComboBox* destSelect;
    QToolButton* destAdd;
    BackupJobAdvancedOptionsWidget* advancedOptions;
    QCheckBox* showAdvancedOptions;
  };
  Form ui{};

  void buildForm();
  void fillSources();
  void fillDestinations();
  void gotBackupStarted(const pellory::CommandOutput& output);

  RunningJobs* jobs;
  bool vaultGiven;
};

}  // namespace pellory::vaults

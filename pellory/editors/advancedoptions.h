// The options a backup job takes besides its item and vault, in the units a user thinks
// in: hours and minutes for the time limit, megabytes (2^20 bytes) per second for the
// vault's speed. The rule editor shows a rule's stored options; the backup wizard
// starts from the defaults.
#pragma once

#include <QWidget>

#include "pellory/core/profilerecords.h"

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;

namespace pellory {

class BackupJobAdvancedOptionsWidget : public QWidget {
  Q_OBJECT

 public:
  explicit BackupJobAdvancedOptionsWidget(QWidget* parent = nullptr);

  // skipMode is the account policy's ModeScheduleSkipAlreadyRunning: 1 and 3 tick the
  // skip box for a new job (applyPolicyDefault), 3 and 4 lock it.
  void setOptions(const BackupJobAdvancedOptions& options, bool applyPolicyDefault, int skipMode);
  BackupJobAdvancedOptions options() const;

 public slots:
  void on_stopAfter_stateChanged(int);
  void on_limitVaultSpeed_stateChanged(int);

 private:
  QCheckBox* skipAlreadyRunning;
  QCheckBox* stopAfter;
  QSpinBox* stopAfterHours;
  QSpinBox* stopAfterMinutes;
  QCheckBox* limitVaultSpeed;
  QDoubleSpinBox* limitVaultSpeedMBs;
  QCheckBox* reduceDiskConcurrency;
  QCheckBox* useOnDiskIndexes;
  QCheckBox* allowZeroFilesSuccess;
};

}  // namespace pellory

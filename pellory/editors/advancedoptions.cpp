/*
 * Builds the form for a job's extra options and converts between the record's units and the
 * controls'. setOptions fills the controls from a record and options() builds a fresh record from
 * them, so the widget keeps no copy of its own. The way there and back can lose precision: odd
 * seconds are dropped, speeds are rounded to three decimals, and values beyond a box's range stop
 * at its bound. The two limit boxes grey out their value fields through slots that are connected
 * by object name and also called directly by setOptions.
 */
#include "pellory/editors/advancedoptions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <climits>
#include <cmath>

namespace pellory {
namespace {

// The context string is the key under which translations are looked up; changing it loses them.
QString trText(const char* text) { return QCoreApplication::translate("BackupJobAdvancedOptionsWidget", text); }

constexpr double kBytesPerMB = 1048576.0;

// The object name matters beyond looks: connectSlotsByName matches it against the on_name_signal
// slots, so a renamed box silently loses its slot.
QCheckBox* checkBox(QWidget* parent, const char* name, const char* text) {
  auto* box = new QCheckBox(trText(text), parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

QHBoxLayout* rowOf(QGridLayout* grid, int row) {
  auto* layout = new QHBoxLayout;
  grid->addLayout(layout, row, 0);
  return layout;
}

}  // namespace

BackupJobAdvancedOptionsWidget::BackupJobAdvancedOptionsWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BackupJobAdvancedOptionsWidget"));
  setWindowTitle(trText("Form"));
  resize(345, 151);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(4);
  grid->setSizeConstraint(QLayout::SetMinimumSize);

  skipAlreadyRunning = checkBox(this, "skipAlreadyRunning", "Skip if already running");
  skipAlreadyRunning->setToolTip(trText("Skip this scheduled backup job if another backup job is already running for the "
                                    "same Protected Item and Storage Vault."));
  rowOf(grid, 1)->addWidget(skipAlreadyRunning);

  QHBoxLayout* stopRow = rowOf(grid, 2);
  stopAfter = checkBox(this, "stopAfter", "Cancel if still running after:");
  stopAfterHours = new QSpinBox(this);
  stopAfterHours->setObjectName(QStringLiteral("stopAfterHours"));
  // 2400 hours are 100 days. setValue clamps to the range, which setOptions relies on for longer
  // limits.
  stopAfterHours->setRange(0, 2400);
  stopAfterHours->setToolTip(trText("Hours"));
  auto* colon = new QLabel(QStringLiteral(":"), this);
  colon->setObjectName(QStringLiteral("label_4"));
  stopAfterMinutes = new QSpinBox(this);
  stopAfterMinutes->setObjectName(QStringLiteral("stopAfterMinutes"));
  stopAfterMinutes->setRange(0, 59);
  stopAfterMinutes->setToolTip(trText("Minutes"));
  stopAfterHours->setAccessibleName(trText("Hours"));
  stopAfterMinutes->setAccessibleName(trText("Minutes"));
  stopRow->addWidget(stopAfter);
  stopRow->addWidget(stopAfterHours);
  stopRow->addWidget(colon);
  stopRow->addWidget(stopAfterMinutes);
  stopRow->addStretch();

  QHBoxLayout* speedRow = rowOf(grid, 3);
  limitVaultSpeed = checkBox(this, "limitVaultSpeed", "Limit Storage Vault speed:");
  limitVaultSpeedMBs = new QDoubleSpinBox(this);
  limitVaultSpeedMBs->setObjectName(QStringLiteral("limitVaultSpeedMBs"));
  // Three decimals make the smallest step 0.001 MB/s, about 1049 bytes per second.
  limitVaultSpeedMBs->setDecimals(3);
  limitVaultSpeedMBs->setRange(0, 100);
  limitVaultSpeedMBs->setSuffix(trText(" MB/s"));
  speedRow->addWidget(limitVaultSpeed);
  speedRow->addWidget(limitVaultSpeedMBs);
  speedRow->addStretch();

  reduceDiskConcurrency = checkBox(this, "reduceDiskConcurrency", "Limit backup to use only 1 disk thread");
  rowOf(grid, 4)->addWidget(reduceDiskConcurrency);
  useOnDiskIndexes = checkBox(this, "useOnDiskIndexes", "Prefer temporary files instead of RAM (slower)");
  rowOf(grid, 6)->addWidget(useOnDiskIndexes);
  allowZeroFilesSuccess = checkBox(this, "allowZeroFilesSuccess", "Allow backup of zero files to succeed");
  rowOf(grid, 7)->addWidget(allowZeroFilesSuccess);
  grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0);

  // Finds the children by name, so it has to come after they are created and named.
  QMetaObject::connectSlotsByName(this);
  // With mode 0 the policy neither ticks nor locks the skip box, so the form starts from the
  // record's own defaults.
  setOptions(BackupJobAdvancedOptions{}, true, 0);
}

void BackupJobAdvancedOptionsWidget::setOptions(const BackupJobAdvancedOptions& o, bool applyPolicyDefault,
                                                int skipMode) {
  // The policy can add a tick but does not remove a stored one. With applyPolicyDefault false the
  // stored value shows as it is, even in mode 3, where the box is then locked unticked.
  skipAlreadyRunning->setChecked(o.SkipAlreadyRunning || (applyPolicyDefault && (skipMode == 1 || skipMode == 3)));
  skipAlreadyRunning->setEnabled(skipMode != 3 && skipMode != 4);

  if (o.StopAfter <= 0) {
    stopAfterHours->setValue(0);
    stopAfterMinutes->setValue(0);
    stopAfter->setChecked(false);
  } else {
    // The boxes hold what they can; a longer limit shows at their maximum.
    stopAfterHours->setValue(int(std::min<qint64>(o.StopAfter / 3600, INT_MAX)));
    // Evaluated from left to right: 5430 % 3600 is 1830, and 1830 / 60 is 30 minutes; the last 30
    // seconds are lost.
    stopAfterMinutes->setValue(int(o.StopAfter % 3600 / 60));
    stopAfter->setChecked(true);
  }
  // setChecked emits stateChanged only when the tick changes, so an unticked box that stays
  // unticked would leave its fields enabled. The slot ignores its argument, hence the 0.
  on_stopAfter_stateChanged(0);

  limitVaultSpeed->setChecked(o.LimitVaultSpeedBps > 0);
  // Without a limit the field keeps its former number; options() does not read it while the box is
  // unticked.
  if (o.LimitVaultSpeedBps > 0) limitVaultSpeedMBs->setValue(double(o.LimitVaultSpeedBps) / kBytesPerMB);
  on_limitVaultSpeed_stateChanged(0);

  reduceDiskConcurrency->setChecked(o.ReduceDiskConcurrency);
  useOnDiskIndexes->setChecked(o.UseOnDiskIndexes);
  allowZeroFilesSuccess->setChecked(o.AllowZeroFilesSuccess);
}

BackupJobAdvancedOptions BackupJobAdvancedOptionsWidget::options() const {
  BackupJobAdvancedOptions o;
  o.SkipAlreadyRunning = skipAlreadyRunning->isChecked();
  // An unticked box leaves the record's default, whatever the greyed fields still hold.
  if (stopAfter->isChecked()) o.StopAfter = qint64(stopAfterHours->value()) * 3600 + stopAfterMinutes->value() * 60;
  // Rounded down to whole bytes: 0.954 * 1048576 is 1000341.5 and becomes 1000341.
  if (limitVaultSpeed->isChecked()) o.LimitVaultSpeedBps = qint64(std::floor(limitVaultSpeedMBs->value() * kBytesPerMB));
  o.ReduceDiskConcurrency = reduceDiskConcurrency->isChecked();
  o.UseOnDiskIndexes = useOnDiskIndexes->isChecked();
  o.AllowZeroFilesSuccess = allowZeroFilesSuccess->isChecked();
  return o;
}

void BackupJobAdvancedOptionsWidget::on_stopAfter_stateChanged(int) {
  stopAfterHours->setEnabled(stopAfter->isChecked());
  stopAfterMinutes->setEnabled(stopAfter->isChecked());
}

void BackupJobAdvancedOptionsWidget::on_limitVaultSpeed_stateChanged(int) {
  limitVaultSpeedMBs->setEnabled(limitVaultSpeed->isChecked());
}

}  // namespace pellory

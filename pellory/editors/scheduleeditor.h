// One schedule row of a backup rule: its kind, the values of that kind, and a line that
// previews the next run. The rule editor presets it from a row (setSchedule) or leaves
// its defaults, and on acceptance calls commitControls and takes schedule().
#pragma once

#include <QDialog>

#include "pellory/editors/scheduletexts.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace pellory {

class ScheduleEditorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ScheduleEditorDialog(QWidget* parent = nullptr);

  // Presets the schedule and the controls from a row; a row of an unknown kind leaves
  // the controls as they are.
  void setSchedule(const EditableSchedule& row);
  EditableSchedule scheduleFromControls() const;
  // Takes the controls into the schedule.
  void commitControls();
  void updateNextRunPreview();

  // The row as last preset or committed.
  const EditableSchedule& schedule() const { return schedule_; }

 public slots:
  void on_frequencyOpt_currentIndexChanged(int index);
  void on_hourly_Minute_valueChanged(int) { updateNextRunPreview(); }
  void on_daily_Hour_valueChanged(int) { updateNextRunPreview(); }
  void on_daily_Minute_valueChanged(int) { updateNextRunPreview(); }
  void on_dowMon_stateChanged(int) { updateNextRunPreview(); }
  void on_dowFri_stateChanged(int) { updateNextRunPreview(); }
  void on_dowSat_stateChanged(int) { updateNextRunPreview(); }
  void on_dowSun_stateChanged(int) { updateNextRunPreview(); }
  void on_dowThu_stateChanged(int) { updateNextRunPreview(); }
  void on_dowTue_stateChanged(int) { updateNextRunPreview(); }
  void on_dowWed_stateChanged(int) { updateNextRunPreview(); }
  void on_weekly_Hour_valueChanged(int) { updateNextRunPreview(); }
  void on_weekly_Minute_valueChanged(int) { updateNextRunPreview(); }
  void on_dayOfMonthOpt_valueChanged(int) { updateNextRunPreview(); }
  void on_monthly_Hour_valueChanged(int) { updateNextRunPreview(); }
  void on_monthly_Minute_valueChanged(int) { updateNextRunPreview(); }
  void on_dateOnceOnlyOpt_userDateChanged(const QDate&) { updateNextRunPreview(); }
  void on_onceonly_Hour_valueChanged(int) { updateNextRunPreview(); }
  void on_onceonly_Minute_valueChanged(int) { updateNextRunPreview(); }
  void on_periodicFrequency_valueChanged(int) { updateNextRunPreview(); }
  void on_periodicOffset_valueChanged(int) { updateNextRunPreview(); }

 private:
  QList<QCheckBox*> weekdayBoxes() const;

  EditableSchedule schedule_;

  QTabWidget* tabWidget;
  QComboBox* frequencyOpt;
  QStackedWidget* parameterArea;
  QLabel* nextRuntime;
  QSpinBox* hourly_Minute;
  QSpinBox* daily_Hour;
  QSpinBox* daily_Minute;
  QCheckBox* dowSun;
  QCheckBox* dowMon;
  QCheckBox* dowTue;
  QCheckBox* dowWed;
  QCheckBox* dowThu;
  QCheckBox* dowFri;
  QCheckBox* dowSat;
  QSpinBox* weekly_Hour;
  QSpinBox* weekly_Minute;
  QSpinBox* dayOfMonthOpt;
  QSpinBox* monthly_Hour;
  QSpinBox* monthly_Minute;
  QDateEdit* dateOnceOnlyOpt;
  QSpinBox* onceonly_Hour;
  QSpinBox* onceonly_Minute;
  QSpinBox* periodicFrequency;
  QSpinBox* periodicOffset;
};

}  // namespace pellory

/*
 * Builds the dialog for one schedule row and converts between the row's seconds and the controls.
 * The constructor makes one stacked page for each kind of schedule, and the index of the frequency
 * box selects both the page and the kind. setSchedule keeps the given row in schedule_ and fills
 * the page of its kind; scheduleFromControls reads the current page into a new row, and
 * commitControls makes that row the new schedule_. Changes to the controls reach
 * updateNextRunPreview through slots connected by object name, and the preview works on the
 * uncommitted row.
 */
#include "pellory/editors/scheduleeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "pellory/dialogs.h"
#include "pellory/editors/editorforms.h"
#include "pellory/core/format.h"

namespace pellory {
namespace {

QString trText(const char* text) { return QCoreApplication::translate("ScheduleEditorDialog", text); }

// The box entries, the stacked pages and this table share one index, so a new kind has to be put
// at the same position in all three. Index 2, for example, is Weekly, pageWeekly and
// kScheduleWeekly.
constexpr qint64 kFrequencyOfIndex[] = {kScheduleHourly, kScheduleDaily,   kScheduleWeekly,
                                        kScheduleMonthly, kScheduleOnce, kSchedulePeriodic};

// Gives -1 for a kind the table lacks, which a combo box takes as no selection.
int indexOfFrequency(qint64 type) {
  const auto* end = std::end(kFrequencyOfIndex);
  const auto* found = std::find(std::begin(kFrequencyOfIndex), end, type);
  return found == end ? -1 : int(found - std::begin(kFrequencyOfIndex));
}

// A page: label and field rows, a spacer below.
struct Page {
  // The stack owns the widget, so the pages outlive the Page locals that build them. widget stays
  // declared before grid, whose initializer uses it.
  QWidget* widget;
  QGridLayout* grid;
  int rows = 0;
  Page(QStackedWidget* stack, const char* name) : widget(new QWidget(stack)), grid(new QGridLayout(widget)) {
    widget->setObjectName(QLatin1String(name));
    stack->addWidget(widget);
  }
  void addRow(const char* label, QWidget* field) {
    grid->addWidget(new QLabel(trText(label), widget), rows, 0);
    grid->addWidget(field, rows++, 1);
  }
  void addRow(const char* label, QLayout* field) {
    grid->addWidget(new QLabel(trText(label), widget), rows, 0);
    grid->addLayout(field, rows++, 1);
  }
  // Called after the last addRow: the expanding spacer sits in the next free row and takes the
  // spare height, which keeps the fields together at the top.
  void finish() { grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), rows, 0); }
  QSpinBox* spin(const char* name, int min, int max) {
    auto* box = new QSpinBox(widget);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    return box;
  }
};

// Whole days drop out first: 118800 seconds, Monday 09:00 in a week, leave 32400 and give hour 9.
quint64 hourOf(qint64 past) { return (quint64(past) % 86400) / 3600; }
quint64 minuteOf(qint64 past) { return (quint64(past) % 3600) / 60; }

// The moment of a local date and wall-clock time, through the toolkit's own local-time
// conversion, so that the moment shown again reads the same date and time. A time the
// clock skips has no such moment: it is the time elapsed since that local midnight,
// which lands after the change rather than before the time asked for.
qint64 localMoment(const QDate& date, int hour, int minute) {
  const qint64 t = QDateTime(date, QTime(hour, minute), Qt::LocalTime).toSecsSinceEpoch();
  const QDateTime shown = QDateTime::fromSecsSinceEpoch(t);
  if (shown.date() == date && shown.time().hour() == hour && shown.time().minute() == minute) return t;
  // In Berlin, 02:30 on 29 March 2026 does not exist. Midnight there is 23:00 UTC of the 28th, and
  // 9000 seconds later it is 01:30 UTC, which the clock shows as 03:30.
  return QDateTime(date, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch() + hour * 3600 + minute * 60;
}

}  // namespace

ScheduleEditorDialog::ScheduleEditorDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ScheduleEditorDialog"));
  setWindowTitle(trText("Schedule"));
  resize(348, 339);
  tabWidget = tabbedDialog(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel).tabs;
  tabWidget->setStyleSheet(QStringLiteral("QCheckBox::indicator { subcontrol-position: center top; }"));
  QWidget* tab = addTab(tabWidget, "tab", trText("Schedule"));
  auto* column = new QVBoxLayout(tab);

  frequencyOpt = new QComboBox(tab);
  frequencyOpt->setObjectName(QStringLiteral("frequencyOpt"));
  // Adding the items moves the index from -1 to 0, but no slot is connected yet, so the
  // constructor calls the slot itself at the end.
  frequencyOpt->addItems({trText("Hourly"), trText("Daily"), trText("Weekly"), trText("Monthly"), trText("Once only"), trText("Periodic")});
  column->addWidget(frequencyOpt);
  // No caption stands beside the box: it says itself what it chooses.
  frequencyOpt->setAccessibleName(trText("Frequency:"));
  parameterArea = new QStackedWidget(tab);
  parameterArea->setObjectName(QStringLiteral("parameterArea"));
  column->addWidget(parameterArea);

  Page hourly(parameterArea, "pageHourly");
  hourly_Minute = hourly.spin("hourly_Minute", 0, 59);
  hourly.addRow("Minutes past hour:", hourly_Minute);
  hourly.finish();

  Page daily(parameterArea, "pageDaily");
  daily_Hour = daily.spin("daily_Hour", 0, 23);
  daily_Minute = daily.spin("daily_Minute", 0, 59);
  daily.addRow("Hour:", daily_Hour);
  daily.addRow("Minutes past hour:", daily_Minute);
  daily.finish();

  Page weekly(parameterArea, "pageWeekly");
  auto* days = new QGridLayout;
  const char* const dayNames[] = {QT_TRANSLATE_NOOP("ScheduleEditorDialog", "Sun"),
                                  QT_TRANSLATE_NOOP("ScheduleEditorDialog", "Mon"),
                                  QT_TRANSLATE_NOOP("ScheduleEditorDialog", "Tue"),
                                  QT_TRANSLATE_NOOP("ScheduleEditorDialog", "Wed"),
                                  QT_TRANSLATE_NOOP("ScheduleEditorDialog", "Thu"),
                                  QT_TRANSLATE_NOOP("ScheduleEditorDialog", "Fri"),
                                  QT_TRANSLATE_NOOP("ScheduleEditorDialog", "Sat")};
  const char* const boxNames[] = {"dowSun", "dowMon", "dowTue", "dowWed", "dowThu", "dowFri", "dowSat"};
  // The addresses of the members let the loop fill them by day number, with Sunday as 0 as in
  // Weekdays.
  QCheckBox** boxes[] = {&dowSun, &dowMon, &dowTue, &dowWed, &dowThu, &dowFri, &dowSat};
  for (int d = 0; d < 7; ++d) {
    auto* box = new QCheckBox(weekly.widget);
    box->setObjectName(QLatin1String(boxNames[d]));
    // The day's name stands under the box, so the box itself says which day it is.
    box->setAccessibleName(weekdayName(d));
    *boxes[d] = box;
    days->addWidget(box, 0, d, Qt::AlignHCenter);
    days->addWidget(new QLabel(trText(dayNames[d]), weekly.widget), 1, d, Qt::AlignHCenter);
  }
  weekly.addRow("Day of week:", days);
  weekly_Hour = weekly.spin("weekly_Hour", 0, 23);
  weekly_Minute = weekly.spin("weekly_Minute", 0, 59);
  weekly.addRow("Hour:", weekly_Hour);
  weekly.addRow("Minutes past hour:", weekly_Minute);
  weekly.finish();

  Page monthly(parameterArea, "pageMonthly");
  dayOfMonthOpt = monthly.spin("dayOfMonthOpt", 1, 31);
  monthly_Hour = monthly.spin("monthly_Hour", 0, 23);
  monthly_Minute = monthly.spin("monthly_Minute", 0, 59);
  monthly.addRow("Day of month:", dayOfMonthOpt);
  monthly.addRow("Hour:", monthly_Hour);
  monthly.addRow("Minutes past hour:", monthly_Minute);
  monthly.finish();

  Page once(parameterArea, "pageOnceOnly");
  dateOnceOnlyOpt = new QDateEdit(once.widget);
  dateOnceOnlyOpt->setObjectName(QStringLiteral("dateOnceOnlyOpt"));
  // Stored moments are unsigned 32-bit Unix seconds: a date outside that range would
  // wrap to another date instead of running when the user chose.
  dateOnceOnlyOpt->setDateRange(QDate(1970, 1, 2), QDate(2106, 2, 6));
  dateOnceOnlyOpt->setDate(QDate(2000, 1, 1));
  onceonly_Hour = once.spin("onceonly_Hour", 0, 23);
  onceonly_Minute = once.spin("onceonly_Minute", 0, 59);
  once.addRow("Date (once only):", dateOnceOnlyOpt);
  once.addRow("Hour:", onceonly_Hour);
  once.addRow("Minutes past hour:", onceonly_Minute);
  once.finish();

  Page periodic(parameterArea, "pagePeriodic");
  periodicFrequency = periodic.spin("periodicFrequency", 0, 8640000);
  periodicOffset = periodic.spin("periodicOffset", 0, 8640000);
  for (QSpinBox* box : {periodicFrequency, periodicOffset}) {
    box->setSingleStep(30);
    box->setSuffix(trText(" minute(s)"));
  }
  periodic.addRow("Frequency:", periodicFrequency);
  periodic.addRow("Offset:", periodicOffset);
  periodic.finish();

  column->addStretch();
  nextRuntime = new QLabel(QStringLiteral("-------"), tab);
  nextRuntime->setObjectName(QStringLiteral("nextRuntime"));
  nextRuntime->setStyleSheet(QStringLiteral("color:#666;"));
  column->addWidget(nextRuntime);

  // Slots are matched by name, as on_daily_Hour_valueChanged to the child daily_Hour, so renaming
  // a control on one side drops its preview update without a compile error. The call comes after
  // all controls exist: an earlier signal would run the preview through member pointers not yet
  // set.
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
  on_frequencyOpt_currentIndexChanged(frequencyOpt->currentIndex());
}

QList<QCheckBox*> ScheduleEditorDialog::weekdayBoxes() const {
  return {dowSun, dowMon, dowTue, dowWed, dowThu, dowFri, dowSat};
}

void ScheduleEditorDialog::setSchedule(const EditableSchedule& row) {
  // Taken before the controls change, because their signals run the preview, which reads schedule_
  // for the entries and the once-only moment.
  schedule_ = row;
  const qint64 past = row.SecondsPast;
  const int hour = int(hourOf(past)), minute = int(minuteOf(past));
  switch (row.FrequencyType) {
    case kScheduleOnce: {
      // For this kind past is a Unix moment, not an offset, so hour and minute above do not apply.
      const QDateTime local = QDateTime::fromSecsSinceEpoch(past);
      dateOnceOnlyOpt->setDate(local.date());
      onceonly_Hour->setValue(local.time().hour());
      onceonly_Minute->setValue(local.time().minute());
      break;
    }
    case kScheduleDaily:
      daily_Hour->setValue(hour);
      daily_Minute->setValue(minute);
      break;
    case kScheduleHourly:
      hourly_Minute->setValue(minute);
      break;
    case kScheduleWeekly: {
      const QList<QCheckBox*> boxes = weekdayBoxes();
      for (int d = 0; d < 7; ++d) boxes[d]->setChecked(row.Weekdays[d]);
      weekly_Hour->setValue(hour);
      weekly_Minute->setValue(minute);
      break;
    }
    case kScheduleMonthly:
      // Days are stored from 0 and shown from 1: 1839900 seconds hold 21 whole days and show as
      // day 22. The cap at 31 is applied in 64 bits, before the value is narrowed to int.
      dayOfMonthOpt->setValue(int(std::min<quint64>(quint64(past) / 86400 + 1, 31)));
      monthly_Hour->setValue(hour);
      monthly_Minute->setValue(minute);
      break;
    case kSchedulePeriodic:
      // Minutes are rounded down, so 90 seconds show as 1 and are written back as 60.
      periodicFrequency->setValue(int(std::clamp<qint64>(past / 60, 0, 8640000)));
      periodicOffset->setValue(int(std::clamp<qint64>(row.Offset / 60, 0, 8640000)));
      break;
    default:
      // schedule_ already holds the row, while the controls and the preview keep what they showed.
      return;
  }
  frequencyOpt->setCurrentIndex(indexOfFrequency(row.FrequencyType));
  // When the box already stood at this index it sends no signal, so the page and the preview are
  // brought up to date here.
  on_frequencyOpt_currentIndexChanged(frequencyOpt->currentIndex());
}

EditableSchedule ScheduleEditorDialog::scheduleFromControls() const {
  // Starting from an empty row leaves the fields the chosen kind does not use at their defaults,
  // whatever the other pages hold.
  EditableSchedule s;
  // The stored entries the row was opened on are edited, not made anew.
  s.entries = schedule_.entries;
  const int index = frequencyOpt->currentIndex();
  if (index < 0) return s;
  s.FrequencyType = kFrequencyOfIndex[index];
  switch (s.FrequencyType) {
    case kScheduleHourly:
      s.SecondsPast = hourly_Minute->value() * 60;
      break;
    case kScheduleDaily:
      s.SecondsPast = daily_Hour->value() * 3600 + daily_Minute->value() * 60;
      break;
    case kScheduleWeekly: {
      s.SecondsPast = weekly_Hour->value() * 3600 + weekly_Minute->value() * 60;
      const QList<QCheckBox*> boxes = weekdayBoxes();
      for (int d = 0; d < 7; ++d) s.Weekdays[d] = boxes[d]->isChecked();
      break;
    }
    case kScheduleMonthly:
      // Day 31 at 23:59 gives 30 * 86400 + 82800 + 3540 = 2678340.
      s.SecondsPast =
          qint64(dayOfMonthOpt->value() - 1) * 86400 + monthly_Hour->value() * 3600 + monthly_Minute->value() * 60;
      break;
    case kScheduleOnce: {
      const QDate date = dateOnceOnlyOpt->date();
      const int hour = onceonly_Hour->value(), minute = onceonly_Minute->value();
      // Unchanged from the row it was opened on: the same moment, also for a wall time
      // that a clock change repeats, of which the conversion can give only one.
      if (schedule_.FrequencyType == kScheduleOnce) {
        // The comparison goes down to the minute, so a stored 09:15:20 accepted unchanged also
        // keeps the 20 seconds that no control shows.
        const QDateTime shown = QDateTime::fromSecsSinceEpoch(schedule_.SecondsPast);
        if (shown.date() == date && shown.time().hour() == hour && shown.time().minute() == minute) {
          s.SecondsPast = schedule_.SecondsPast;
          break;
        }
      }
      s.SecondsPast = localMoment(date, hour, minute);
      break;
    }
    case kSchedulePeriodic:
      s.SecondsPast = qint64(periodicFrequency->value()) * 60;
      s.Offset = qint64(periodicOffset->value()) * 60;
      break;
  }
  return s;
}

// The new row is complete before it replaces schedule_, which it is partly built from. Later
// once-only comparisons are made against the committed row.
void ScheduleEditorDialog::commitControls() { schedule_ = scheduleFromControls(); }

void ScheduleEditorDialog::on_frequencyOpt_currentIndexChanged(int) {
  if (frequencyOpt->currentIndex() >= 0) parameterArea->setCurrentIndex(frequencyOpt->currentIndex());
  updateNextRunPreview();
}

void ScheduleEditorDialog::updateNextRunPreview() {
  const EditableSchedule row = scheduleFromControls();
  if (row.FrequencyType == 0) {
    nextRuntime->setText(QString());
    return;
  }
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  qint64 next = 0;
  // The row is expanded to ScheduleConfig entries and the earliest trigger wins. 0 means that an
  // entry has no further run, so it must not count as the smallest time.
  for (const ScheduleConfig& s : expandWeeklySchedule(row)) {
    const qint64 t = nextScheduleTrigger(s, now);
    if (t != 0 && (next == 0 || t < next)) next = t;
  }
  nextRuntime->setText(trText("Next") + QStringLiteral(": ") + (next == 0 ? trText("none") : formatUnixTime(quint32(next))));
}

}  // namespace pellory

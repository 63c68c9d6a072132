// A retention policy (keep everything, or keep what at least one of its ranges keeps)
// and the editor of one range. The caller presets with setPolicy / setRange, shows the
// dialog and on acceptance takes policy() / rangeFromControls().
#pragma once

#include <QDialog>
#include <QList>

#include <optional>

#include "pellory/core/profilerecords.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pellory {

// Position in the range editor's type list <-> the range's Type.
inline constexpr qint64 rangeTypeTable[6] = {900, 902, 901, 903, 906, 905};
// The list position of a Type; one without an entry of its own (904 among them) shows
// as the last.
int rangeTypeIndex(qint64 type);

class RetentionRangeEditor : public QDialog {
  Q_OBJECT

 public:
  explicit RetentionRangeEditor(QWidget* parent = nullptr);

  void setRange(const RetentionRange& range);
  RetentionRange rangeFromControls() const;

  void accept() override;

 public slots:
  void on_rangeType_currentIndexChanged(int index);

 private:
  // The values the controls showed right after setRange: a control still showing its
  // value gives the stored value back, also one it could not show exactly.
  struct Shown {
    qint64 jobs, days, weeks, months, weekOffset, monthOffset, timestamp;
  };
  Shown shownValues() const;
  std::optional<RetentionRange> preset_;
  Shown presetShown_{};

  QTabWidget* tabWidget;
  QComboBox* rangeType;
  QLabel* numBackupsLabel;
  QSpinBox* numBackups;
  QLabel* pickDateLabel;
  QDateTimeEdit* pickDate;
  QLabel* numDaysLabel;
  QSpinBox* numDays;
  QLabel* numWeeksLabel;
  QSpinBox* numWeeks;
  QLabel* weekOffsetLabel;
  QComboBox* weekOffset;
  QLabel* numMonthsLabel;
  QSpinBox* numMonths;
  QLabel* monthOffsetLabel;
  QSpinBox* monthOffset;
  // Says why OK did nothing: a range of no time keeps no backup.
  QLabel* rangeError;
};

class RetentionPolicyEditor : public QDialog {
  Q_OBJECT

 public:
  explicit RetentionPolicyEditor(QWidget* parent = nullptr);

  void setPolicy(const RetentionPolicy& policy);
  RetentionPolicy policy() const;
  void fillRangeList();

 public slots:
  void on_addRange_clicked();
  void on_delRange_clicked();
  void on_editRange_clicked();
  void on_treeWidget_itemSelectionChanged();
  void on_treeWidget_itemDoubleClicked(QTreeWidgetItem*, int);
  void on_chkKeepAll_toggled(bool);
  void on_chkOnlyKeep_toggled(bool);

 private:
  QList<RetentionRange> ranges;

  // The policy it was opened on: its members this GUI does not know are kept.
  RetentionPolicy preset_;

  QTabWidget* tabWidget;
  QRadioButton* chkKeepAll;
  QRadioButton* chkOnlyKeep;
  QTreeWidget* treeWidget;
  QToolButton* addRange;
  QToolButton* delRange;
  QToolButton* editRange;
};

}  // namespace pellory

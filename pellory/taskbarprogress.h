// The progress indicator of the main window's taskbar button, summing up every running
// job: one job shows its own figures, several show the least advanced one in thousandths.
// This platform's taskbar has no such indicator: the button and its indicator record what
// they would show (tests read it) and touch nothing else.
#pragma once

#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWindow>

namespace pellory {

// A figure cut toward zero to a whole number that a bar can hold (NaN gives 0).
int cutToInt(double v);

class TaskbarIndicator {
 public:
  bool isVisible() const { return visible; }
  int minimum() const { return min; }
  int maximum() const { return max; }
  int value() const { return val; }
  // How often the indicator was changed.
  int changes() const { return changeCount; }

  void show();
  void hide();
  void setRange(int minimum, int maximum);
  void setValue(int value);

 private:
  bool visible = false;
  int min = 0;
  int max = 100;
  int val = 0;
  int changeCount = 0;
};

class TaskbarButton {
 public:
  void setWindow(QWindow* window) { attached = window; }
  QWindow* window() const { return attached; }
  TaskbarIndicator* progress() { return &indicator; }

 private:
  QPointer<QWindow> attached;
  TaskbarIndicator indicator;
};

class TaskbarProgress {
 public:
  // Whether this system's taskbar shows progress at all; where it does not, entries are
  // kept but the indicator is never touched.
  static bool systemSupportsProgress();

  explicit TaskbarProgress(bool enabled = systemSupportsProgress());

  bool isEnabled() const { return enabled; }
  // Each row's figures: key -> (done, total).
  const QMap<QString, QPair<double, double>>& entries() const { return entries_; }
  // The button's indicator, which shows the figures once a window is attached.
  TaskbarIndicator* indicator() { return button.progress(); }

  void setWindow(QWindow* window);
  void setProgress(const QString& key, double done, double total);
  void removeEntry(const QString& key);
  void update();

 private:
  QMap<QString, QPair<double, double>> entries_;
  TaskbarButton button;
  TaskbarIndicator* progress = nullptr;  // taken when a window is attached
  bool shown = false;
  bool enabled;
};

// One row's share of the taskbar progress.
class TaskbarProgressEntry {
 public:
  TaskbarProgressEntry(TaskbarProgress* owner, QString key) : owner(owner), key_(std::move(key)) {}

  void setProgress(double done, double total) { owner->setProgress(key_, done, total); }
  void remove() { owner->removeEntry(key_); }
  const QString& key() const { return key_; }

 private:
  TaskbarProgress* const owner;
  const QString key_;
};

}  // namespace pellory

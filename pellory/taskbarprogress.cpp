/*
 * Turns the running jobs' figures into one state of the taskbar indicator. A change to the entries
 * is followed, when progress is enabled, by update(), which works from the whole map. Until
 * setWindow() has taken the indicator, update() returns at once, so figures set earlier wait in
 * the map and appear on attaching.
 */
#include "pellory/taskbarprogress.h"

#include <algorithm>
#include <limits>

namespace pellory {

int cutToInt(double v) {
  if (!(v == v)) return 0;  // NaN
  // Casting a double outside int's range is undefined, so both ends are clamped first: 3e9 gives
  // 2147483647.
  if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

void TaskbarIndicator::show() {
  visible = true;
  ++changeCount;
}

void TaskbarIndicator::hide() {
  visible = false;
  ++changeCount;
}

void TaskbarIndicator::setRange(int minimum, int maximum) {
  min = minimum;
  max = maximum;
  ++changeCount;
}

void TaskbarIndicator::setValue(int value) {
  val = value;
  ++changeCount;
}

bool TaskbarProgress::systemSupportsProgress() { return true; }

TaskbarProgress::TaskbarProgress(bool enabled) : enabled(enabled) {}

void TaskbarProgress::setWindow(QWindow* window) {
  button.setWindow(window);
  progress = button.progress();
  if (enabled) update();
}

void TaskbarProgress::setProgress(const QString& key, double done, double total) {
  entries_.insert(key, {done, total});
  if (enabled) update();
}

void TaskbarProgress::removeEntry(const QString& key) {
  entries_.remove(key);
  if (enabled) update();
}

void TaskbarProgress::update() {
  if (!progress) return;
  if (entries_.isEmpty()) {
    if (shown) {
      progress->hide();
      shown = false;
    }
    return;
  }
  if (!shown) {
    progress->show();
    shown = true;
  }
  if (entries_.size() == 1) {
    const auto& [done, total] = entries_.first();
    progress->setRange(0, cutToInt(total));
    progress->setValue(cutToInt(done));
    return;
  }
  double ratio = 1;
  // A zero total counts as no progress, which also avoids dividing by it. Entries 50 of 100 and 1
  // of 4 give 0.25, shown as 250.
  for (const auto& [done, total] : entries_) ratio = std::min(ratio, total == 0 ? 0 : done / total);
  progress->setRange(0, 1000);
  progress->setValue(cutToInt(ratio * 1000));
}

}  // namespace pellory

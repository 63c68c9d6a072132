/*
 * Checks the row's bar and the taskbar figure by changing a model, either through its fields and
 * signals or through command output, and then reading the widgets back. The taskbar cases read the
 * indicator's value, maximum and change count and show no window. The last case shows a real
 * window and saves a picture of it, so it is skipped without a display.
 */
#include "pellory/progressbardialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QTest>
#include <QVBoxLayout>

#include "pellory/taskbarprogress.h"
#include "pellory/testing/gui_test.h"

namespace pellory {
namespace {

// Sets plain fields, which send no signal. A test that changes them once a row exists must emit
// progressBarMoved itself, or the row keeps its old position.
ProgressBarModelPtr modelAt(double value, double maximum) {
  auto m = std::make_shared<ProgressBarModel>(QStringLiteral("S1"));
  m->value = value;
  m->maximum = maximum;
  return m;
}

TEST(ProgressBarDialog, ShowsTheModelInHundredths) {
  auto m = modelAt(52.5, 100);
  ProgressBarDialog row(m);
  EXPECT_EQ(row.objectName(), "ProgressBarDialog");
  EXPECT_EQ(row.bar()->maximum(), 10000);
  EXPECT_EQ(row.bar()->value(), 5250);  // shown at once on construction
  EXPECT_EQ(row.bar()->maximumHeight(), 2);
  EXPECT_FALSE(row.bar()->isTextVisible());

  // Forward moves animate, backward moves jump.
  m->value = 80;
  emit m->progressBarMoved(false);
  EXPECT_EQ(row.animation()->state(), QAbstractAnimation::Running);
  EXPECT_EQ(row.animation()->endValue().toInt(), 8000);
  // The animation lasts 200 ms; five seconds leave room for a slow machine.
  ASSERT_TRUE(QTest::qWaitFor([&] { return row.bar()->value() == 8000; }, 5000));
  m->value = 10;
  emit m->progressBarMoved(false);
  EXPECT_EQ(row.animation()->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(row.bar()->value(), 1000);

  // An instant move stops a running animation where the model is.
  m->value = 90;
  emit m->progressBarMoved(false);
  // The animation is still heading for 9000 here. The instant move must end it, or it would write
  // over the 9500.
  m->value = 95;
  emit m->progressBarMoved(true);
  EXPECT_EQ(row.animation()->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(row.bar()->value(), 9500);

  // An unknown position: a maximum of 0.
  m->value = 0;
  m->maximum = 0;
  emit m->progressBarMoved(true);
  EXPECT_EQ(row.bar()->maximum(), 0);
}

TEST(ProgressBarDialog, AFailedJobDoesNotLookDone) {
  auto m = modelAt(0, 0);
  ProgressBarDialog row(m);
  m->commandStarted();
  m->handleOutputLine(QStringLiteral("CONTROL SET 40"));
  const QString running = row.bar()->styleSheet();
  m->commandFinished(CommandOutput{2, {}, "no such vault"});
  // Read without waiting, so the bar must already stand at 40 in hundredths when the failure is
  // reported.
  EXPECT_EQ(row.bar()->value(), 4000);
  EXPECT_NE(row.bar()->styleSheet(), running);
  EXPECT_TRUE(row.bar()->styleSheet().contains("#d13438"));
  m->commandStarted();  // a rerun looks like a running job again
  EXPECT_EQ(row.bar()->styleSheet(), running);
}

TEST(TaskbarProgress, SumsUpTheRunningJobs) {
  TaskbarProgress taskbar(true);
  QWindow window;
  taskbar.setWindow(&window);
  TaskbarIndicator* ind = taskbar.indicator();
  ASSERT_NE(ind, nullptr);
  EXPECT_FALSE(ind->isVisible());

  auto first = modelAt(30, 100);
  auto second = modelAt(90, 100);
  // The rows have no parent, so the test owns them and can delete them one by one to watch their
  // entries go.
  auto* a = new ProgressBarDialog(first);
  a->setTaskbarEntry(std::make_unique<TaskbarProgressEntry>(&taskbar, QStringLiteral("a")));
  emit first->progressBarMoved(true);
  EXPECT_TRUE(ind->isVisible());
  EXPECT_EQ(std::make_pair(ind->value(), ind->maximum()), std::make_pair(30, 100));

  auto* b = new ProgressBarDialog(second);
  b->setTaskbarEntry(std::make_unique<TaskbarProgressEntry>(&taskbar, QStringLiteral("b")));
  emit second->progressBarMoved(true);
  // Neither a sum nor an average: 30 of 100 beside 90 of 100 is expected as 300 of 1000, the share
  // of the job furthest behind.
  EXPECT_EQ(std::make_pair(ind->value(), ind->maximum()), std::make_pair(300, 1000));

  // A job whose total is 0 counts as not begun.
  second->maximum = 0;
  second->value = 0;
  emit second->progressBarMoved(true);
  // The first job still stands at 30 of 100, yet the one not begun pulls the figure down to 0.
  EXPECT_EQ(std::make_pair(ind->value(), ind->maximum()), std::make_pair(0, 1000));
  second->value = 90;
  second->maximum = 100;
  emit second->progressBarMoved(true);

  delete a;  // the row goes, its entry with it
  // With one job left, its own 90 of 100 is shown again instead of a share of 1000.
  EXPECT_EQ(std::make_pair(ind->value(), ind->maximum()), std::make_pair(90, 100));
  delete b;
  EXPECT_FALSE(ind->isVisible());
  EXPECT_TRUE(taskbar.entries().isEmpty());
}

TEST(TaskbarProgress, WithoutSupportTheIndicatorIsNeverTouched) {
  TaskbarProgress taskbar(false);
  QWindow window;
  taskbar.setWindow(&window);
  taskbar.setProgress(QStringLiteral("a"), 30, 100);
  taskbar.setProgress(QStringLiteral("a"), 40, 100);  // replaces the older pair
  EXPECT_EQ(taskbar.entries().size(), 1);
  EXPECT_EQ(taskbar.entries().value(QStringLiteral("a")).first, 40);
  // The entries above are recorded all the same; only the indicator is left alone.
  EXPECT_EQ(taskbar.indicator()->changes(), 0);
  // Nor without a window to show it on.
  TaskbarProgress unattached(true);
  unattached.setProgress(QStringLiteral("a"), 30, 100);
  EXPECT_EQ(unattached.indicator()->changes(), 0);
}

TEST(DisplayProgressBars, RunningFinishedAndFailedRows) {
  if (!testing::hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
  QWidget window;
  window.setWindowTitle(QStringLiteral("Job rows"));
  window.setStyleSheet(QStringLiteral("background: white;"));
  auto* layout = new QVBoxLayout(&window);
  auto running = modelAt(0, 0);
  auto done = modelAt(0, 0);
  auto failed = modelAt(0, 0);
  // The pairs hold copies of the shared pointers, so done and failed still reach the rows' models
  // after the loop.
  for (auto& [model, name] : {std::pair{running, "Running"}, std::pair{done, "Finished"}, std::pair{failed, "Failed"}}) {
    layout->addWidget(new QLabel(QString::fromLatin1(name), &window));
    layout->addWidget(new ProgressBarDialog(model, &window));
    model->commandStarted();
    model->handleOutputLine(QStringLiteral("CONTROL SET 45"));
  }
  done->commandFinished(CommandOutput{});
  failed->commandFinished(CommandOutput{1, {}, "stopped"});
  window.resize(320, 140);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const auto rows = window.findChildren<ProgressBarDialog*>();
  // The first row is the running job. The picture waits until its animation has reached 45 of 100.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows[0]->bar()->value() == 4500; }, 5000));
  testing::saveScreenshot(&window, QStringLiteral("progress_rows"));
}

}  // namespace
}  // namespace pellory

// The frames that need no browsing: what each returns for what it was given, rows in
// key order, and the volume prompt.
#include "pellory/editors/simpleframes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "pellory/testing/by_name.h"
#include "pellory/testing/modal.h"

namespace pellory {
namespace {

using testing::widget;

using Map = EngineProps;

// Joins both columns of each top-level row as "first | second", so that one list comparison checks
// the texts, the number of rows and their order.
QStringList rowTexts(const QTreeWidget* tree) {
  QStringList out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    out << tree->topLevelItem(i)->text(0) + " | " + tree->topLevelItem(i)->text(1);
  }
  return out;
}

// Each case hands a frame a map and reads it back. The empty map comes back with all three keys
// set to "", and in the second case OTHER is dropped, because a frame returns its own keys and not
// the ones it was given.
TEST(SimpleFrames, StdoutAndSystemStateWriteEveryKeyEvenEmpty) {
  struct Case {
    Map in, want;
  } stdoutCases[] = {
      {{}, {{"COMMAND", ""}, {"SAVEAS", ""}, {"WORKDIR", ""}}},
      {{{"COMMAND", "pg_dumpall"}, {"SAVEAS", "all.sql"}, {"WORKDIR", "/var/lib"}, {"OTHER", "x"}},
       {{"COMMAND", "pg_dumpall"}, {"SAVEAS", "all.sql"}, {"WORKDIR", "/var/lib"}}},
  };
  for (const auto& c : stdoutCases) {
    StdoutEngineFrame f(nullptr);
    f.setEngineProps(c.in);
    EXPECT_EQ(f.getEngineProps(), c.want);
  }
  // The placeholder is only shown: an empty "Save as" is stored empty.
  StdoutEngineFrame f(nullptr);
  EXPECT_EQ(widget<QLineEdit>(&f, "stdoutSaveAs")->placeholderText(), "output.dat");
  EXPECT_EQ(f.getEngineProps().value("SAVEAS"), "");

  SystemStateEngineFrame s(nullptr);
  s.setEngineProps({{"TEMPVOLUME", "D:"}});
  EXPECT_EQ(s.getEngineProps(), (Map{{"TEMPVOLUME", "D:"}}));
  // The same frame is filled twice: a key missing from the second map has to clear the "D:" left
  // by the first.
  s.setEngineProps({});
  EXPECT_EQ(s.getEngineProps(), (Map{{"TEMPVOLUME", ""}}));
}

// Runs one frame through filling, deleting, adding and prompting. The steps build on each other,
// so a change to an early one shifts the row numbers and counts expected later.
TEST(SimpleFrames, WindowsSystemRowsInKeyOrderAndEdits) {
  WindowsSystemEngineFrame f(nullptr);
  f.setEngineProps({{"VOLUME-1700000000002", "E:"},
                    {"VOLUME-1700000000001", "D:"},
                    {"ALL_CRITICAL", "1"},
                    {"VOLUMEX", "F:"},
                    {"UNKNOWN", "y"}});
  // ALL_CRITICAL comes first, then the key ending in 1 before the one ending in 2, although they
  // were given the other way round. VOLUMEX is last, since "-" sorts before "X"; it counts as a
  // volume without the dash, while UNKNOWN gets no row.
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "winsysItems")),
            (QStringList{"Include | All critical volumes",
                         "Include | Volume D:", "Include | Volume E:", "Include | Volume F:"}));
  EXPECT_EQ(f.getEngineProps(), (Map{{"ALL_CRITICAL", "1"},
                                     {"VOLUME-1700000000001", "D:"},
                                     {"VOLUME-1700000000002", "E:"},
                                     {"VOLUMEX", "F:"},
                                     {"TEMPVOLUME", ""}}));
  // Removing two selected rows at once.
  widget<QTreeWidget>(&f, "winsysItems")->topLevelItem(0)->setSelected(true);
  // Rows 0 and 2 are the critical volumes and E:, so D: and F: must remain.
  widget<QTreeWidget>(&f, "winsysItems")->topLevelItem(2)->setSelected(true);
  f.on_winsysDel_clicked();
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "winsysItems")),
            (QStringList{"Include | Volume D:", "Include | Volume F:"}));
  f.on_actionAdd_all_critical_volumes_triggered();
  EXPECT_EQ(f.getEngineProps().value("ALL_CRITICAL"), "1");

  // The prompt: a typed volume is added under a time key; cancel and empty add nothing.
  const int before = widget<QTreeWidget>(&f, "winsysItems")->topLevelItemCount();
  // The handler is set up before the slot is called, because the slot returns only after the
  // prompt has been answered.
  pellory::testing::onModal<QInputDialog>([](QInputDialog* d) {
    EXPECT_EQ(d->labelText(), "Enter volume:");
    d->setTextValue("G:");
    d->accept();
  });
  f.on_actionAdd_Volume_triggered();
  ASSERT_EQ(widget<QTreeWidget>(&f, "winsysItems")->topLevelItemCount(), before + 1);
  // The key holds the time of the call and can't be named here, so the loop looks for the prefix
  // together with the value "G:". The prefix alone would also match the D: row.
  bool found = false;
  const Map props = f.getEngineProps();
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    found = found || (it.key().startsWith("VOLUME-1") && it.value() == "G:");
  }
  EXPECT_TRUE(found);
  // Accepting at once leaves the text empty, and the next prompt is typed into but cancelled. Both
  // must leave the count at before + 1, the one extra row being G:.
  pellory::testing::onModal<QInputDialog>([](QInputDialog* d) { d->accept(); });
  f.on_winsysAdd_clicked();
  pellory::testing::onModal<QInputDialog>([](QInputDialog* d) {
    d->setTextValue("H:");
    d->reject();
  });
  f.on_winsysAdd_clicked();
  EXPECT_EQ(widget<QTreeWidget>(&f, "winsysItems")->topLevelItemCount(), before + 1);
}

}  // namespace
}  // namespace pellory

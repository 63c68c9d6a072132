// The command list driven as a user drives it: the tool buttons, the command dialog's
// radio buttons and text, OK and Cancel; the lists read back as the owner reads them.
#include "pellory/editors/commandeditor.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "pellory/editors/editortesting.h"
#include "pellory/testing/by_name.h"

namespace pellory {
namespace {

using testing::widget;

using pellory::testing::openedDialog;

// Fills the open command dialog and closes it with OK or Cancel.
void answer(CommandEditor& editor, bool before, const QString& text, bool ok = true) {
  auto* dialog = openedDialog<PrePostCommandEditorDialog>(&editor);
  // A failed ASSERT leaves only this helper, not the test that called it; the macro also requires
  // the helper to return void.
  ASSERT_NE(dialog, nullptr);
  (before ? widget<QRadioButton>(dialog, "checkBefore") : widget<QRadioButton>(dialog, "checkAfter"))->click();
  // An edit opens with the old command in the field, so it is emptied by keyboard before typing.
  // An empty text then types nothing and leaves the field blank.
  widget<QLineEdit>(dialog, "commandText")->selectAll();
  QTest::keyClick(widget<QLineEdit>(dialog, "commandText"), Qt::Key_Delete);
  QTest::keyClicks(widget<QLineEdit>(dialog, "commandText"), text);
  auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  // The click runs accept or reject and, through finished, the editor's handler before it returns,
  // so callers can check the lists right away.
  QTest::mouseClick(box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
}

// The button's slot shows the dialog without waiting for it, which is what lets the next line fill
// it in.
void add(CommandEditor& editor, bool before, const QString& text, bool ok = true) {
  QTest::mouseClick(widget<QToolButton>(&editor, "addCommandBtn"), Qt::LeftButton);
  answer(editor, before, text, ok);
}

// Rows count through the whole table, with the before commands first. setSelected adds to the
// selection, hence the clearing beforehand.
void selectRows(CommandEditor& editor, std::initializer_list<int> rows) {
  widget<QTreeWidget>(&editor, "commandList")->clearSelection();
  for (int r : rows) widget<QTreeWidget>(&editor, "commandList")->topLevelItem(r)->setSelected(true);
}

QStringList rowTexts(const CommandEditor& editor) {
  QStringList out;
  for (int i = 0; i < widget<QTreeWidget>(&editor, "commandList")->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = widget<QTreeWidget>(&editor, "commandList")->topLevelItem(i);
    out << item->text(0) + "|" + item->text(1);
  }
  return out;
}

// Duplicates and surrounding spaces must survive, while an accepted empty text and a cancelled
// dialog must add nothing.
TEST(CommandEditor, AddsAsTypedAndIgnoresEmptyOrCancelled) {
  CommandEditor editor;
  EXPECT_FALSE(widget<QToolButton>(&editor, "editCmdBtn")->isEnabled());
  EXPECT_FALSE(widget<QToolButton>(&editor, "delCommandBtn")->isEnabled());
  add(editor, true, "echo hi");
  add(editor, false, "  spaced  ");
  add(editor, true, "echo hi");
  add(editor, true, "");
  add(editor, false, "cancelled", false);
  EXPECT_EQ(editor.preCommands(), (QStringList{"echo hi", "echo hi"}));
  EXPECT_EQ(editor.postCommands(), (QStringList{"  spaced  "}));
  // The "After" command was added second but is shown last, because the table lists all before
  // commands first.
  EXPECT_EQ(rowTexts(editor), (QStringList{"Before|echo hi", "Before|echo hi", "After|  spaced  "}));
  EXPECT_EQ(widget<QTreeWidget>(&editor, "commandList")->topLevelItem(2)->data(0, CommandEditor::RunAtRole).toInt(), 1);
  // Row 2 of the table is index 0 of its own list: the stored index counts within the list, not
  // the table.
  EXPECT_EQ(
      widget<QTreeWidget>(&editor, "commandList")->topLevelItem(2)->data(0, CommandEditor::CommandIndexRole).toInt(),
      0);
}

// Follows one command across the lists and back, then checks an edit in place and an emptied one.
TEST(CommandEditor, EditReplacesInPlaceOrMovesToTheEndOfTheOtherList) {
  CommandEditor editor;
  // Gives table rows 0 to 4 as b1, b2, a1, a2, a3, so row 3 is index 1 of the after list.
  editor.setCommands({"b1", "b2"}, {"a1", "a2", "a3"});
  // The second "After" row: switched to before, it is the last before command.
  selectRows(editor, {3});
  EXPECT_TRUE(widget<QToolButton>(&editor, "editCmdBtn")->isEnabled());
  QTest::mouseClick(widget<QToolButton>(&editor, "editCmdBtn"), Qt::LeftButton);
  auto* dialog = openedDialog<PrePostCommandEditorDialog>(&editor);
  ASSERT_NE(dialog, nullptr);
  // The dialog must open with the moment and text of the selected row before anything is changed.
  EXPECT_TRUE(widget<QRadioButton>(dialog, "checkAfter")->isChecked());
  EXPECT_EQ(widget<QLineEdit>(dialog, "commandText")->text(), "a2");
  answer(editor, true, "a2 moved");
  EXPECT_EQ(editor.preCommands(), (QStringList{"b1", "b2", "a2 moved"}));
  EXPECT_EQ(editor.postCommands(), (QStringList{"a1", "a3"}));
  EXPECT_FALSE(widget<QToolButton>(&editor, "editCmdBtn")->isEnabled()) << "a rebuild leaves nothing selected";
  // Back again: appended, not at its old place.
  selectRows(editor, {2});
  // The before list now holds three commands, so row 2 is "a2 moved".
  QTest::mouseClick(widget<QToolButton>(&editor, "editCmdBtn"), Qt::LeftButton);
  answer(editor, false, "a2 moved");
  EXPECT_EQ(editor.postCommands(), (QStringList{"a1", "a3", "a2 moved"}));
  // Same moment: in place; an emptied text changes nothing.
  selectRows(editor, {0});
  QTest::mouseClick(widget<QToolButton>(&editor, "editCmdBtn"), Qt::LeftButton);
  answer(editor, true, "b1 new");
  selectRows(editor, {1});
  QTest::mouseClick(widget<QToolButton>(&editor, "editCmdBtn"), Qt::LeftButton);
  // Accepts with both a blank text and the other moment chosen; b2 must neither change nor move.
  answer(editor, false, "");
  EXPECT_EQ(editor.preCommands(), (QStringList{"b1 new", "b2"}));
  EXPECT_EQ(editor.postCommands(), (QStringList{"a1", "a3", "a2 moved"}));
}

TEST(CommandEditor, DeletesExactlyTheSelectedRowsInAnySelectionOrder) {
  CommandEditor editor;
  editor.setCommands({"b0", "b1", "b2"}, {"a0", "a1", "a2"});
  // Rows selected last first, across both lists.
  widget<QTreeWidget>(&editor, "commandList")->clearSelection();
  // Selects table rows in the order a2, b0, a1, b2. Removal in that order without sorting would
  // shift the indexes still to be removed. The expected rest is b1 and a0.
  for (int r : {5, 0, 4, 2}) {
    widget<QTreeWidget>(&editor, "commandList")
        ->selectionModel()
        ->select(widget<QTreeWidget>(&editor, "commandList")->model()->index(r, 0),
                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Four rows are selected, so deleting is allowed and editing is not.
  EXPECT_FALSE(widget<QToolButton>(&editor, "editCmdBtn")->isEnabled());
  EXPECT_TRUE(widget<QToolButton>(&editor, "delCommandBtn")->isEnabled());
  QTest::mouseClick(widget<QToolButton>(&editor, "delCommandBtn"), Qt::LeftButton);
  EXPECT_EQ(editor.preCommands(), (QStringList{"b1"}));
  EXPECT_EQ(editor.postCommands(), (QStringList{"a0"}));
  EXPECT_EQ(rowTexts(editor), (QStringList{"Before|b1", "After|a0"}));

  // Replacing the lists with empty ones must clear the table and disable deletion again.
  editor.setCommands({}, {});
  EXPECT_EQ(widget<QTreeWidget>(&editor, "commandList")->topLevelItemCount(), 0);
  EXPECT_FALSE(widget<QToolButton>(&editor, "delCommandBtn")->isEnabled());
}

// A new editor starts in the framed look, as its constructor calls setFlat(false); setFlat(true)
// must reach both the buttons and the table.
TEST(CommandEditor, FlatLook) {
  CommandEditor editor;
  EXPECT_FALSE(widget<QToolButton>(&editor, "addCommandBtn")->autoRaise());
  EXPECT_EQ(widget<QTreeWidget>(&editor, "commandList")->frameShape(), QFrame::StyledPanel);
  editor.setFlat(true);
  EXPECT_TRUE(widget<QToolButton>(&editor, "editCmdBtn")->autoRaise());
  EXPECT_EQ(widget<QTreeWidget>(&editor, "commandList")->frameShape(), QFrame::NoFrame);
}

}  // namespace
}  // namespace pellory

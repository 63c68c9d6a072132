// Choosing the row that a list's menu acts on, as a user does: a right click on the row
// opens its menu, and choosing from the menu closes it before the action runs.
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "pellory/mainwindow/mainwindow.h"
#include "pellory/testing/gui_test.h"

namespace pellory::testing {

// Right-clicks the row (its parents expanded first, as a user must), waits for the menu
// that opens and closes it: the menu's actions then act on that row. Fails the test when
// no menu opens.
inline void rightClickItem(QTreeWidget* tree, QTreeWidgetItem* row) {
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(row, nullptr);
  tree->scrollToItem(row);
  const QPoint at = tree->visualItemRect(row).center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
  QApplication::sendEvent(tree->viewport(), &click);
  QWidget* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = QApplication::activePopupWidget()) != nullptr; }, kWaitMs))
      << "no menu for the row \"" << row->text(0).toStdString() << "\" of " << tree->objectName().toStdString();
  menu->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }, kWaitMs));
}

// The same for the main window's top-level row of the Protected Item or Storage Vault
// `id`; fails the test when the list has no such row.
inline void rightClickRow(QTreeWidget* tree, const QString& id) {
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* row = nullptr;
  for (int i = 0; i < tree->topLevelItemCount() && !row; ++i) {
    if (MainWindow::itemIdOf(tree->topLevelItem(i)) == id) row = tree->topLevelItem(i);
  }
  ASSERT_NE(row, nullptr) << "no row of " << id.toStdString() << " in " << tree->objectName().toStdString();
  rightClickItem(tree, row);
}

}  // namespace pellory::testing

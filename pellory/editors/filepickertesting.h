// Driving the file and folder picker in tests: the model behind its tree view, the view's
// row of a path once the model has loaded it, and a tick as the item delegate makes it.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include "pellory/editors/filepicker.h"
#include "pellory/testing/by_name.h"

using pellory::testing::widget;

namespace pellory::testing {

// The picker's file model, behind the filter its tree view shows.
inline TreeFileFolderModel* pickerModel(TreeFileFolderPicker* p) {
  auto* filter = qobject_cast<QSortFilterProxyModel*>(widget<QTreeView>(p, "treeView")->model());
  return filter ? qobject_cast<TreeFileFolderModel*>(filter->sourceModel()) : nullptr;
}

inline QModelIndex pickerRow(TreeFileFolderPicker* p, const QString& path) {
  QModelIndex found;
  auto* filter = qobject_cast<QSortFilterProxyModel*>(widget<QTreeView>(p, "treeView")->model());
  TreeFileFolderModel* model = pickerModel(p);
  EXPECT_TRUE(filter && model);
  if (!filter || !model) return found;
  const bool loaded = QTest::qWaitFor([&] {
    const QModelIndex source = model->index(path);
    if (source.isValid() && model->canFetchMore(source.parent())) model->fetchMore(source.parent());
    found = filter->mapFromSource(source);
    return found.isValid();
  });
  EXPECT_TRUE(loaded) << path.toStdString();
  return found;
}

// What a click on the row's check box sets.
inline void pickerTick(TreeFileFolderPicker* p, const QString& path, Qt::CheckState state) {
  const QModelIndex at = pickerRow(p, path);
  ASSERT_TRUE(at.isValid());
  ASSERT_TRUE(widget<QTreeView>(p, "treeView")->model()->setData(at, state, Qt::CheckStateRole));
}

}  // namespace pellory::testing

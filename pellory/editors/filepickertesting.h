// Driving the file and folder picker in tests: the view's row of a path once the model
// has loaded it, and a tick as the item delegate makes it.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeView>

#include "pellory/editors/filepicker.h"
#include "pellory/testing/by_name.h"

using pellory::testing::widget;

namespace pellory::testing {

inline QModelIndex pickerRow(TreeFileFolderPicker* p, const QString& path) {
  QModelIndex found;
  const bool loaded = QTest::qWaitFor([&] {
    const QModelIndex source = p->model->index(path);
    if (source.isValid() && p->model->canFetchMore(source.parent())) p->model->fetchMore(source.parent());
    found = p->filterModel->mapFromSource(source);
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

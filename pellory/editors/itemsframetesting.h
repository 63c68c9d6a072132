// The frame that an item editor shows on its Items page, found as a test finds any of
// the editor's widgets: under the page of that name.
#pragma once

#include <QWidget>

#include "pellory/editors/sourceengine.h"
#include "pellory/testing/by_name.h"

namespace pellory::testing {

// The page's frame as a T; null when the page shows no frame or one of another type.
template <typename T = ISourceEngine>
T* itemsFrame(const QObject* editor, std::source_location where = std::source_location::current()) {
  const auto* page = widget<QWidget>(editor, "itemsPage", where);
  return qobject_cast<T*>(page->findChild<ISourceEngine*>(QString(), Qt::FindDirectChildrenOnly));
}

}  // namespace pellory::testing

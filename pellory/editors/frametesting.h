// What the frames' tests share: a list's rows as "column 0 | column 1" texts and the
// text and details of the next error box.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include "pellory/testing/modal.h"

namespace pellory::testing {

inline QStringList rowTexts(const QTreeWidget* tree) {
  QStringList out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    out << tree->topLevelItem(i)->text(0) + QStringLiteral(" | ") + tree->topLevelItem(i)->text(1);
  }
  return out;
}

struct CapturedBox {
  QString message;
  QString details;
};

// Records the next modal error box into `box` and closes it.
inline void captureNextBox(CapturedBox& box) {
  onModalBox([&box](QMessageBox* b) {
    box.message = b->text();
    box.details = b->detailedText();
  });
}

}  // namespace pellory::testing

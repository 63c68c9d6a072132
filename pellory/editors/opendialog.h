// How the editors open their secondary dialogs: application-modal, without a nested
// event loop; the handler runs with the result when the dialog finishes, and the dialog
// is deleted later whatever the result.
#pragma once

#include <QDialog>

#include <functional>

namespace pellory {

inline void openDialog(QDialog* dialog, QObject* context, std::function<void(int)> finished) {
  QObject::connect(dialog, &QDialog::finished, context, [dialog, finished = std::move(finished)](int result) {
    finished(result);
    dialog->deleteLater();
  });
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

}  // namespace pellory

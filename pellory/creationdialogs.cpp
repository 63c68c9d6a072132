/*
 * Sets up a dialog around a Protected Item editor for a new record, with a backup box that is
 * checked at first.
 */
#include "pellory/creationdialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QVBoxLayout>

#include "pellory/displaytexts.h"
#include "pellory/format.h"
#include "pellory/profilemanager.h"

namespace pellory {

SourceEditorFirstCreationWizard::SourceEditorFirstCreationWizard(QWidget* parent)
    : QDialog(parent), itemId(newGuid()) {
  // The clock is read once, so the name and both times describe the same moment; create and modify
  // time start out equal.
  const QDateTime now = QDateTime::currentDateTime();
  SourceConfig item;
  item.Description = QCoreApplication::translate("SourceEditorFirstCreationWizard", "New Protected Item (%1)")
                         .arg(now.toString(Qt::TextDate));
  item.CreateTime = item.ModifyTime = now.toSecsSinceEpoch();
  editor = new SourceEditorDialog(itemId, item, this);
  runBackupNow = new QCheckBox(QCoreApplication::translate("SourceEditorFirstCreationWizard", "Run a backup now"), this);
  runBackupNow->setChecked(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(runBackupNow);
}

}  // namespace pellory

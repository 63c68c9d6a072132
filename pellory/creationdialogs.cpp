#include "pellory/creationdialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QVBoxLayout>

#include "pellory/displaytexts.h"
#include "pellory/format.h"
#include "pellory/profilemanager.h"

namespace pellory {

SourceEditorFirstCreationWizard::SourceEditorFirstCreationWizard(QWidget* parent)
    : QDialog(parent), itemId(newGuid()), editor(new SourceEditorDialog(itemId, SourceConfig(), this)) {
  runBackupNow = new QCheckBox(QCoreApplication::translate("SourceEditorFirstCreationWizard", "Run a backup now"), this);
  runBackupNow->setChecked(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(runBackupNow);
  const QDateTime now = QDateTime::currentDateTime();
  editor->source.Description =
      QCoreApplication::translate("SourceEditorFirstCreationWizard", "New Protected Item (%1)")
          .arg(now.toString(Qt::TextDate));
  editor->source.CreateTime = editor->source.ModifyTime = now.toSecsSinceEpoch();
  editor->source.OwnerDevice = ownerDeviceId(ProfileManager::instance()->profile);
}

}  // namespace pellory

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

DestinationEditorDialog::DestinationEditorDialog(const DestinationConfig& d, QWidget* parent)
    : QDialog(parent), destination(d) {
  saveButton = new QPushButton(QCoreApplication::translate("DestinationEditorDialog", "&Save"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(saveButton);
  connect(saveButton, &QPushButton::clicked, this, &QDialog::accept);
}

void DestinationEditorDialog::applyEditPolicy(bool isNew) {
  const UserPolicy& p = ProfileManager::instance()->profile.Policy;
  const bool prevented = isNew ? p.PreventAddCustomStorageVault : p.PreventEditStorageVault;
  saveButton->setEnabled(!prevented);
  saveButton->setToolTip(
      prevented ? QCoreApplication::translate("DestinationEditorDialog", "Unauthorized to make changes.") : QString());
}

void DestinationEditorDialog::load() {}
void DestinationEditorDialog::save() {}

RequestDestinationDialog::RequestDestinationDialog(const SessionCredentials& c, QWidget* parent)
    : QDialog(parent), credentials(c) {}

void RequestDestinationDialog::on_pushButton_clicked() {}

void RequestDestinationDialog::on_customButton_clicked() {
  customChosen = true;
  accept();
}

}  // namespace pellory

#include "pellory/vaults/destinationeditor.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "pellory/profilemanager.h"

namespace pellory::vaults {

DestinationEditorDialog::DestinationEditorDialog(const DestinationConfig& d, QWidget* parent)
    : QDialog(parent), destination(d) {
  saveButton = new QPushButton(QCoreApplication::translate("DestinationEditorDialog", "&Save"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(saveButton);
  connect(saveButton, &QPushButton::clicked, this, &QDialog::accept);
}

void DestinationEditorDialog::applyEditPolicy(bool newVault) {
  isNew = newVault;
  const UserPolicy& p = ProfileManager::instance()->profile.Policy;
  const bool prevented = isNew ? p.PreventAddCustomStorageVault : p.PreventEditStorageVault;
  saveButton->setEnabled(!prevented);
  saveButton->setToolTip(
      prevented ? QCoreApplication::translate("DestinationEditorDialog", "Unauthorized to make changes.") : QString());
}

void DestinationEditorDialog::loadFromConfig() {}
void DestinationEditorDialog::saveToConfig() {}
void DestinationEditorDialog::on_descriptionBox_textChanged(const QString&) {}
void DestinationEditorDialog::on_retentionButton_clicked() {}

}  // namespace pellory::vaults

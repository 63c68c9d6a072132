#include "pellory/vaults/requestdestination.h"

namespace pellory::vaults {

RequestDestinationDialog::RequestDestinationDialog(const SessionCredentials& c, QWidget* parent)
    : QDialog(parent), credentials(c) {}

void RequestDestinationDialog::on_pushButton_clicked() {}
void RequestDestinationDialog::onRecievedDestinationInformation(const CommandOutput&) {}
void RequestDestinationDialog::onRecievedRequestResponse(const CommandOutput&) {}
void RequestDestinationDialog::onRecievedUpdatedProfile(const CommandOutput&) {}
void RequestDestinationDialog::onAcceptButtonClicked() {}
void RequestDestinationDialog::run(const QStringList&, void (RequestDestinationDialog::*)(const CommandOutput&)) {}
void RequestDestinationDialog::start(const CommandInput&, void (RequestDestinationDialog::*)(const CommandOutput&)) {}

void RequestDestinationDialog::on_customButton_clicked() {
  customRequested = true;
  accept();
}

}  // namespace pellory::vaults

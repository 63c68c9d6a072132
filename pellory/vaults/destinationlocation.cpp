#include "pellory/vaults/destinationlocation.h"

namespace pellory::vaults {

bool isProviderAllowed(qint64 type, const StorageVaultProviderPolicy& policy) {
  return !policy.ShouldRestrictProviderList || policy.AllowedProvidersWhenRestricted.contains(type);
}

QString destinationLocationDisplayName(const DestinationLocation&) { return QString(); }

DestinationLocationFrame::DestinationLocationFrame(quint64, const StorageVaultProviderPolicy& p, const QIcon& icon,
                                                   const QString& name, QWidget* parent)
    : QFrame(parent), policy(p), serverIcon(icon), serverName(name) {}

void DestinationLocationFrame::setLocation(const DestinationLocation&) {}
DestinationLocation DestinationLocationFrame::location() const { return DestinationLocation(); }

void DestinationLocationFrame::on_comboBox_currentIndexChanged(int) {}
void DestinationLocationFrame::on_localCopyBrowseButton_clicked() {}
void DestinationLocationFrame::on_ftpTLSBrowse_currentIndexChanged(int) {}
void DestinationLocationFrame::on_sftpAuthModeBox_currentIndexChanged(int) {}
void DestinationLocationFrame::on_ftpDefaultHomeBox_toggled(bool) {}
void DestinationLocationFrame::on_spanAdd_clicked() {}
void DestinationLocationFrame::on_spanEdit_clicked() {}
void DestinationLocationFrame::on_spanDel_clicked() {}
void DestinationLocationFrame::on_spanList_itemDoubleClicked(QTreeWidgetItem*, int) {}
void DestinationLocationFrame::on_spanList_itemSelectionChanged() {}
void DestinationLocationFrame::on_sftpKnownHostBrowse_clicked() {}
void DestinationLocationFrame::on_sftpKnownHostsBox_currentIndexChanged(int) {}
void DestinationLocationFrame::on_b2BrowseBuckets_clicked() {}
void DestinationLocationFrame::on_localcopyPathBox_editingFinished() {}
void DestinationLocationFrame::on_winSmbPasswordClear_clicked() {}
void DestinationLocationFrame::buildForm() {}
void DestinationLocationFrame::buildTypeCombo(quint64) {}
void DestinationLocationFrame::updateNetworkAuthenticationFields() {}
void DestinationLocationFrame::editSpanTarget(const DestinationLocation&, int) {}

DestinationLocationDialog::DestinationLocationDialog(quint64 currentType, const StorageVaultProviderPolicy& policy,
                                                     const QIcon& serverIcon, const QString& serverName,
                                                     QWidget* parent)
    : QDialog(parent), locationFrame(new DestinationLocationFrame(currentType, policy, serverIcon, serverName, this)) {}

void DestinationLocationDialog::setLocation(const DestinationLocation& location) {
  locationFrame->setLocation(location);
}

}  // namespace pellory::vaults

// How a window hears the end of a flow that makes a new record: the window that offers
// "add" opens the flow, the flow hands what the user made to the profile manager, and
// then tells the window the new record's ID (empty when the user cancelled). The flows
// live with the vault windows (pellory/vaults/creationflows.h); the editors lie below
// those and are handed the one they offer.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace pellory {

using ItemDone = std::function<void(const QString& itemId, bool runBackupNow)>;
using VaultDone = std::function<void(const QString& vaultId)>;
// A flow that makes a new Storage Vault over the parent window.
using NewVaultFlow = std::function<void(VaultDone done, QWidget* parent)>;

}  // namespace pellory

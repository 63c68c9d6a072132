// The flows that make a new Protected Item or Storage Vault, opened by the window that
// offers "add": the first-creation wizard of a new item, and the Storage Vault request
// or the vault editor of a new vault of the user's own. Each hands its result to the
// profile manager, which records it and saves, then tells the caller the new ID.
#pragma once

#include "pellory/creationflow.h"

namespace pellory::vaults {

void newProtectedItem(ItemDone done, QWidget* parent);
// The request to the server, or the vault editor where the policy allows only that
// (or where the user chose a vault of their own).
void newStorageVault(VaultDone done, QWidget* parent);
void newCustomStorageVault(VaultDone done, QWidget* parent);

}  // namespace pellory::vaults

// The windows that the profile manager's creation flows open: the first-creation wizard
// for a new Protected Item, the Storage Vault editor and the Storage Vault request.
#pragma once

#include "pellory/editors/firstcreationwizard.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/profilecommands.h"
#include "pellory/profilerecords.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/requestdestination.h"

namespace pellory {

// The Storage Vault editor and the Storage Vault request live with the vault windows.
using vaults::DestinationEditorDialog;
using vaults::RequestDestinationDialog;

}  // namespace pellory

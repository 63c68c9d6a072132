// How the stored data of a Storage Vault is shared between the Protected Items whose
// snapshots it holds: the engine measures it, the job process and the server keep it.
// The records live with the vault's statistics, which hold the last measurement.
#pragma once

#include "libquarn/statistics.h"

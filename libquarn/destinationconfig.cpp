/*
 * Brings a vault's settings into regular form in place, filling in command lists only where they
 * are absent.
 */
#include "libquarn/destinationconfig.h"

#include "libquarn/backuprule.h"

namespace libquarn {

void DestinationConfig::Repair() {
  DefaultRetention.Repair();
  if (!PreExec) PreExec.emplace();
  if (!PostExec) PostExec.emplace();
  DestinationLocation::Repair();
  CreateTime = repairMsTimestamp(CreateTime);
  ModifyTime = repairMsTimestamp(ModifyTime);
}

}  // namespace libquarn

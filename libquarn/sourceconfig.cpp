/*
 * Replaces a Protected Item's absent optional containers with empty ones, in a copy or in place.
 */
#include "libquarn/sourceconfig.h"

#include "libquarn/backuprule.h"

namespace libquarn {

SourceConfig SourceConfig::GetCopy() const {
  SourceConfig c = *this;
  // PreExec and PostExec stay absent in the copy if absent here; only Repair fills those.
  if (!c.EngineProps) c.EngineProps.emplace();
  if (!c.OverrideDestinationRetention) c.OverrideDestinationRetention.emplace();
  return c;
}

void SourceConfig::Repair() {
  if (!PostExec) PostExec.emplace();
  if (!PreExec) PreExec.emplace();
  if (!EngineProps) EngineProps.emplace();
  if (OverrideDestinationRetention) {
    // Binding by reference makes each repair change the stored policy.
    for (auto& [vault, policy] : *OverrideDestinationRetention) policy.Repair();
  } else {
    OverrideDestinationRetention.emplace();
  }
  CreateTime = repairMsTimestamp(CreateTime);
  ModifyTime = repairMsTimestamp(ModifyTime);
}

}  // namespace libquarn

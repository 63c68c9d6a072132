// The disk-image item ("engine1/windisk"): which disks and partitions its settings
// select, marked in a fresh disk list before the engine images them.
//
// Settings (EngineProps): "FORENSIC_MODE" = "1" also copies the space the file system
// marks unused; a key beginning with "INCLUDE" or "EXCLUDE" (the editor numbers them,
// "INCLUDE-1") holds "/" (every disk, INCLUDE only), "/<disk ID>" or "/<disk ID>/<index>"
// (a record of the disk's list, gaps counted, from 0). Any other key is refused.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/errors/errors.h"
#include "quarnc/tasks/backup/types.h"
#include "quarnc/tasks/windiskbrowse/windiskbrowse.h"

namespace quarnc::tasks::backup {

using lib::Error;
using lib::Result;
using windiskbrowse::WinDisk;

struct windiskSelectedPartition {
  std::string Disk;
  int64_t Partition = 0;
  bool operator==(const windiskSelectedPartition&) const = default;
};

// A setting the item does not support; the text is the translated "Protected Item
// using unsupported setting or feature", ": " and the detail.
class windiskMalformedEnginePropsError : public lib::errors::ErrorBase {
 public:
  explicit windiskMalformedEnginePropsError(std::string detail) : detail(std::move(detail)) {}
  std::string Text() const override;
  std::string detail;
};

struct windiskEngineProps {
  bool forensicMode = false;
  bool includeAllDisks = false;
  std::vector<std::string> includeDisks, excludeDisks;
  std::vector<windiskSelectedPartition> includePartitions, excludePartitions;

  // Sets and clears bit 0 of the disks' and partitions' Flags in place. The steps run
  // in a fixed order, so an excluded disk drops what "every disk" chose, a partition
  // included inside an excluded disk is still chosen, and an excluded partition wins.
  Error applySelections(std::vector<WinDisk>& disks) const;
};

Result<windiskEngineProps> windisk_parseEngineProps(const std::map<std::string, std::string>& props);

// The backup step of the item.
job::CommandCompletion runBackupset_windiskType_call(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                                     job::JobInProgress& jip, const backupParameters& p);

}  // namespace quarnc::tasks::backup

// The import of other backup products' settings: the importers as one list, and the
// actions "import-scan-options", "import-apply" (a job of its own) and
// "import-apply-inner" (the job's one step, which changes and stores the profile).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lib/context/context.h"
#include "quarnc/config/config.h"
#include "quarnc/tasks/importer/importcommon/importcommon.h"

namespace quarnc::tasks::importer {

using importcommon::Error;
using importcommon::Result;
using importcommon::SourcePtr;

class MultiImportSourceFinder {
 public:
  std::vector<std::shared_ptr<importcommon::ImportSourceFinder>> sources;

  // Every source of every importer in order; the first importer's failure, or the
  // cancellation found before an importer, ends it.
  Result<std::vector<SourcePtr>> FindSources(const lib::context::Context& ctx) const;
  // The first source whose identifier is id.
  Result<SourcePtr> FindSource(const lib::context::Context& ctx, std::string_view id) const;
};

// Ahsay 6.x first, then CrashPlan 4.x.
MultiImportSourceFinder NewMultiImportSourceFinder();

// Identifier to name; a later source with the same identifier replaces an earlier one.
std::map<std::string, std::string> SourceNames(const std::vector<SourcePtr>& sources);

// "import-scan-options": the map as one JSON line.
Error Import_ListSources(const lib::context::Context& ctx, const config::CommandLineArguments& args);
// "import-apply": job 4008 whose one step is "import-apply-inner" in stream mode.
Error ImportApplyWrapperProcessTask(const lib::context::Context& ctx, const config::CommandLineArguments& args);
// "import-apply-inner".
Error ImportApplyInnerProcessTask(const lib::context::Context& ctx, const config::CommandLineArguments& args);

// The step's arguments after the program name, for the import source of that ID; the
// password travels on standard input.
std::vector<std::string> InnerArgs(const config::Session& session, std::string_view source, std::string_view jobID);

}  // namespace quarnc::tasks::importer

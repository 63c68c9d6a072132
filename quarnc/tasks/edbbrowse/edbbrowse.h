// The Exchange databases of this computer, for the database browser of the item editor
// ("edb-browse", "edb-browse-json") and for the backup. They are found through
// Exchange's management shell in PowerShell or, when that fails, through the component
// list of Exchange's shadow-copy writer, read in an elevated child
// ("edb-browse-json-vss"); the whole lookup is tried ten times, ten seconds apart.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/json/json.h"
#include "quarnc/config/config.h"
#include "quarnc/tasks/vssbrowse/vssbrowse.h"

namespace quarnc::tasks::edbbrowse {

using lib::Error;
using lib::Result;

struct EdbFileInfo {
  std::string Name;
  std::string GUID;
  std::string ServerName;
  bool CircularLoggingEnabled = false;
  bool operator==(const EdbFileInfo&) const = default;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Name", &EdbFileInfo::Name), Member("Guid", &EdbFileInfo::GUID),
                   Member("ServerName", &EdbFileInfo::ServerName),
                   Member("CircularLoggingEnabled", &EdbFileInfo::CircularLoggingEnabled));
  }
};
using EdbList = std::vector<EdbFileInfo>;

// The PowerShell way: the management shell's mailbox (not recovery) and public-folder
// databases.
Result<EdbList> getCompleteDetailsPS(const lib::context::Context& ctx);
// What the PowerShell way makes of the script's JSON (one database may come bare).
Result<EdbList> DecodePSOutput(std::string_view bytes);

// The shadow-copy way: the Exchange writer's selectable file-group components under
// "[Microsoft ]Exchange Server\Microsoft Information Store\SERVER".
Result<EdbList> getCompleteDetailsVSS();
// The databases of one writer listing (pure part of the shadow-copy way).
Result<EdbList> DatabasesFromComponents(const vssbrowse::SingleWriterComponents& listing);

// The shadow-copy way in an elevated torvik child.
Result<EdbList> getCompleteDetailsVSSSubprocess(const lib::context::Context& ctx);

// One attempt: PowerShell, else the elevated child.
Result<EdbList> GetCompleteDetails_NoRetry(const lib::context::Context& ctx);
// The attempt under the time-bound retry (at least 10 attempts over more than 60
// seconds, 10 seconds apart, on the context's clock).
Result<EdbList> GetCompleteDetails(const lib::context::Context& ctx);
using AttemptFunc = std::function<Result<EdbList>(const lib::context::Context&)>;
Result<EdbList> GetCompleteDetailsWith(const lib::context::Context& ctx, const AttemptFunc& attempt);

// The one-line outputs of the actions.
std::string FormatGUIDToName(const EdbList& list);
std::string FormatList(const EdbList& list);

Error Task_EDBBrowse(const lib::context::Context& ctx, const config::CommandLineArguments& args);
Error Task_EDBBrowseJSON(const lib::context::Context& ctx, const config::CommandLineArguments& args);
Error Task_EDBBrowseJSONVSS(const lib::context::Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::edbbrowse

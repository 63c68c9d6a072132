// The shadow-copy writers of the computer for the GUI: every writer with the components
// the user may pick ("browse-vss-components"), and the writer list as vssadmin reports
// it ("list-vss-writers"). The per-writer component listing also serves the item kinds
// that back up writer components.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"
#include "quarnc/shadowkit/shadowkit.h"

namespace quarnc::tasks::vssbrowse {

using lib::Error;
using lib::Result;

struct VSSComponentEntry {
  std::string Path;
  std::string Name;
  std::string CType;
  bool Selectable = false;
  bool operator==(const VSSComponentEntry&) const = default;
};

struct VSSWriterInfo {
  std::string DisplayName;
  std::vector<VSSComponentEntry> Components;
};

struct VSSComponentBrowseResult {
  std::vector<std::string> Comments;
  std::map<std::string, VSSWriterInfo> Content;  // by writer identifier text
  void AddComment(std::string text) { Comments.push_back(std::move(text)); }
  void AssertWriter(const shadowkit::GUID& writer);
};

// The lines of one writer's listing: comments appended to comments, components to
// entries. A malformed listing is the error "Malformed data from component browser".
Error ParseComponentListing(const std::vector<std::string>& lines, std::vector<VSSComponentEntry>& entries,
                            std::vector<std::string>& comments);

struct SingleWriterComponents {
  std::vector<VSSComponentEntry> Components;
  std::vector<std::string> Comments;  // the library's messages, then the listing's comments
  Error Err;
};
SingleWriterComponents GetVSSComponentsForSingleWriter(const shadowkit::GUID& writer);

Result<VSSComponentBrowseResult> GetVSSComponents(const lib::context::Context& ctx);

// The lines "browse-vss-components" prints for a result.
std::string FormatBrowseResult(const VSSComponentBrowseResult& result);
// The line "list-vss-writers" prints.
std::string FormatWriterList(const shadowkit::VSSWriterList& list);

Error BrowseVSSComponents(const lib::context::Context& ctx, const config::CommandLineArguments& args);
Error VssWriterList(const lib::context::Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::vssbrowse

/*
 * Turns a list of database names into the one JSON line that is printed, and a failed listing into
 * the error text for the front end.
 */
#include "quarnc/tasks/dbbrowse/dbbrowse.h"

#include <cerrno>
#include <cstring>
#include <map>

#include "lib/json/record.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::dbbrowse {

std::string NamesObject(const std::vector<std::string>& names) {
  // The map both sorts the names and drops duplicates.
  std::map<std::string, std::string> members;
  for (const auto& n : names) members[n] = n;
  // A map of texts always encodes.
  return lib::json::Marshal(members).value_or("{}");
}

lib::Error PrintNames(const std::vector<std::string>& names, std::FILE* out) {
  std::string line = NamesObject(names) + "\n";
  // Output is buffered, so a failed write may show only at the flush.
  if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fflush(out) != 0) {
    return lib::errors::Errorf("write: %s", std::strerror(errno));
  }
  return nullptr;
}

lib::Error FatalError(const lib::Error& cause) {
  std::string line = sz::FatalLine(cause ? cause.Text() : std::string());
  // The error text must not bring a line feed of its own.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return lib::errors::New(std::move(line));
}

}  // namespace quarnc::tasks::dbbrowse

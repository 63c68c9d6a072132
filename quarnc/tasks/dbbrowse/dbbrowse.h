// What the database browse actions ("mssqlbrowse", "mysqlbrowse", "mongodbbrowse") have
// in common: the GUI's database browser reads one line, a JSON object whose members
// are the database names, each with itself as value, in ascending byte order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "lib/errors/errors.h"

namespace quarnc::tasks::dbbrowse {

// {"a":"a","b":"b"} for the names a and b (duplicates once); {} for none.
std::string NamesObject(const std::vector<std::string>& names);
// NamesObject and a line feed, written to out.
lib::Error PrintNames(const std::vector<std::string>& names, std::FILE* out);
// The error whose text, printed by the front end, is the "ERROR:" line of a failed
// listing (the front end then ends the program with exit code 1).
lib::Error FatalError(const lib::Error& cause);

}  // namespace quarnc::tasks::dbbrowse

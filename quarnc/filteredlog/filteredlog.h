// The form of torvik's diagnostic log: every line on standard output behind the local
// time, so that a job's output shows when each diagnostic happened.
#pragma once

#include <memory>
#include <string>

#include "lib/clock/clock.h"
#include "lib/diaglog/diaglog.h"

namespace quarnc::filteredlog {

// Makes the diagnostic log write each line to standard output as
// "[<local RFC 3339 time>] " and the line, without any other prefix. Called once by
// torvik's start-up in every mode, before other tasks log.
void EnableFilteredLogger();

// The filtered writer over any destination and clock: the prefix and the line go out
// as two writes; a failed prefix write is the line's error and the line is then not
// written. The HTTP client's notice of a late 408 on an idle connection is dropped.
lib::diaglog::Writer FilteredWriter(lib::diaglog::Writer out, std::shared_ptr<lib::clock::Clock> clock);

// "2006-01-02T15:04:05Z" or "2006-01-02T15:04:05+01:00" in the local zone.
std::string LocalRFC3339(lib::clock::TimePoint t);

}  // namespace quarnc::filteredlog

// The texts of the events that a program wrote into its QUARN_EVENTLOG_FILE, in order.
#pragma once

#include <string>
#include <vector>

namespace tests::support {

std::vector<std::string> EventLogTexts(const std::string& file);

}  // namespace tests::support

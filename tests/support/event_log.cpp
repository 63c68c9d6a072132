/*
 * Reads a file line by line as JSON and collects the Text members, passing over lines that do not
 * parse or lack one.
 */
#include "tests/support/event_log.h"

#include <fstream>

#include "lib/json/value.h"

namespace tests::support {

std::vector<std::string> EventLogTexts(const std::string& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) {
    auto v = lib::json::Value::Parse(l);
    if (!v) continue;
    if (const auto* t = v->Find("Text")) out.push_back(t->Text());
  }
  return out;
}

}  // namespace tests::support

// What the engine tells a person who asks: the verbs, and each verb's arguments and
// flags. Nothing here opens a vault or reads the environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine1_cmd::tasks {

struct FlagHelp {
  const char* name;   // without its dash
  const char* value;  // the value's placeholder; empty for a boolean flag
  const char* text;
};

struct VerbHelp {
  const char* verb;
  const char* arguments;  // what follows the flags
  const char* summary;
  std::vector<FlagHelp> flags;  // empty: the verb takes no flags
};

// One entry per verb of Table(), in table order.
const std::vector<VerbHelp>& HelpTable();
const VerbHelp* HelpOf(std::string_view verb);

// The list of verbs ("torvik engine help").
std::string VerbsText();
// One verb's arguments and flags ("torvik engine VERB --help", "torvik engine help VERB").
std::string VerbText(const VerbHelp& v);

// The text to print instead of running anything when the arguments (program name,
// verb, rest) ask for help: "help", "-h", "-help" or "--help" in the verb's place
// (optionally followed by a verb), or one of the last three right after a verb.
std::optional<std::string> HelpRequested(const std::vector<std::string>& args);

// True for the words that ask for help in a flag's place.
bool IsHelpFlag(std::string_view arg);

}  // namespace engine1_cmd::tasks

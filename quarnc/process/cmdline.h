// Windows command lines as data: a raw command line is split into arguments by the
// rules of the Windows parser (CommandLineToArgvW), and an argument list is joined into
// a command line that those rules give back unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnc::process {

// The arguments of a raw command line; the first is the program. Empty for an empty
// line.
std::vector<std::string> SplitCommandLine(std::string_view line);

// One argument escaped for the Windows parser: "" for an empty one, double quotes
// around one with a blank or tab, backslashes before a quote doubled plus one.
std::string EscapeArg(std::string_view arg);
// The program and its arguments, each escaped, joined by single blanks.
std::string ComposeCommandLine(std::string_view program, const std::vector<std::string>& args);

// When line runs the command interpreter ("cmd.exe /c ..." in any letter case, with or
// without a folder), the command text after "/c" exactly as written; else nothing.
std::optional<std::string> CommandInterpreterText(std::string_view line);

}  // namespace quarnc::process

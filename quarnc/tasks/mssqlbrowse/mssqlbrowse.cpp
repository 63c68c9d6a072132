/*
 * Finds the SQL Server instances in the registry and lists the databases of one instance through
 * the companion program. Instances merges the two registry views into one sorted list. A listing
 * builds the arguments, hands over the password on standard input, collects names and error text
 * line by line, and decides only when the run is over which of the two to return.
 */
#include "quarnc/tasks/mssqlbrowse/mssqlbrowse.h"

#include <algorithm>

#include "lib/fmt/sprintf.h"
#include "lib/registry/registry.h"
#include "quarnc/process/process.h"
#include "quarnc/tasks/dbbrowse/dbbrowse.h"

namespace quarnc::tasks::mssqlbrowse {

namespace {

Result<std::vector<std::string>> InstanceNames(const char* path) {
  auto key = lib::registry::Key::Open(lib::registry::Root::kLocalMachine, path, lib::registry::kRead);
  if (!key) {
    // A missing key means that this view has no instances, so it gives an empty list; other errors
    // are passed on.
    if (lib::registry::IsNotExist(key.error())) return std::vector<std::string>{};
    return lib::Fail(key.error());
  }
  return key->ReadValueNames();
}

std::string Lower(std::string s) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // above 127 can be as plain char.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string TrimLine(const std::string& s) {
  const char* blanks = " \t\r\n";
  auto b = s.find_first_not_of(blanks);
  // A line of blanks ends here, since substr would throw with npos as its start.
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

}  // namespace

Result<std::vector<std::string>> Instances() {
  auto native = InstanceNames("SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL");
  auto wow = InstanceNames("SOFTWARE\\WOW6432Node\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL");
  // Fails only when neither view can be read, with the native view's error; a missing key doesn't
  // count, as InstanceNames has already made it an empty list.
  if (!native && !wow) return lib::Fail(native.error());
  std::vector<std::string> names;
  if (native) names = *native;
  if (wow) {
    for (const auto& n : *wow) {
      // Compares exactly, so "SQLEXPRESS" and "sqlexpress" both stay.
      if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ListArguments(const std::string& instance, const std::string& authMode,
                                       const std::string& username) {
  std::vector<std::string> a;
  // An empty name is the default instance too, as the backup commands treat it.
  if (!instance.empty() && Lower(instance) != "mssqlserver") a.insert(a.end(), {"--instance", instance});
  // The mode is passed with or without a user; "--username" appears only when there is one, the
  // same condition under which a password line is sent.
  if (!username.empty()) a.insert(a.end(), {"--username", username});
  a.insert(a.end(), {"--authmode", authMode, "--list"});
  return a;
}

Result<std::vector<std::string>> MSSQL_ListDatabases(const Context& ctx, const std::string& instance,
                                                     const std::string& authMode, const std::string& username,
                                                     const std::string& password) {
  auto proc = process::NewLaunchableProcess(kCompanionProgram, std::nullopt, ListArguments(instance, authMode, username));
  // The password goes on standard input, never on the command line.
  if (!username.empty()) proc.SetStdinString(password + "\n");
  // Both callbacks write to these locals by reference while the program runs.
  std::vector<std::string> names;
  std::string errText;
  Error e = proc.RunUTF16(
      ctx,
      [&](const std::string& line) {
        std::string t = TrimLine(line);
        // Blank lines add no name, so an empty line in the output can't become a database called
        // "".
        if (!t.empty()) names.push_back(std::move(t));
      },
      [&](const std::string& line) {
        // The companion program ends its lines with CRLF; the CR is no part of the text.
        std::string_view l(line);
        if (l.ends_with('\r')) l.remove_suffix(1);
        errText.append(l).append("\n");
      });
  // A failed run drops the names read so far. Each collected line ends in a newline and the format
  // adds another, so a blank line separates the program's text from the run's error. After a
  // successful run the error text is not used.
  if (e) {
    if (!errText.empty()) return lib::Fail(lib::errors::New(lib::fmt::Sprintf("%s\n%s", errText, e.Text())));
    return lib::Fail(e);
  }
  return names;
}

Error PrintMSSQLBrowseTo(const Context& ctx, const config::CommandLineArguments& args, std::FILE* out) {
  auto names = MSSQL_ListDatabases(ctx, args.SelectedHostname, args.AuthenticationMode, args.Username, args.Password);
  if (!names) return dbbrowse::FatalError(names.error());
  return dbbrowse::PrintNames(*names, out);
}

Error PrintMSSQLBrowse(const Context& ctx, const config::CommandLineArguments& args) {
  return PrintMSSQLBrowseTo(ctx, args, stdout);
}

}  // namespace quarnc::tasks::mssqlbrowse

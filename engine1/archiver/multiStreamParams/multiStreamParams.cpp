/*
 * Holds the list of programs to run, turns it into JSON and back, and starts each program with an
 * environment built here. A request is decoded by LoadFrom and its names are made unique by
 * FixDuplicateNames before Run is called on the commands. Run passes the engine's own environment
 * through Environment, so the filter there decides which of its variables are handed on.
 */
#include "engine1/archiver/multiStreamParams/multiStreamParams.h"

#include <set>

#include "lib/fmt/sprintf.h"
#include "quarnc/process/process.h"

extern char** environ;

namespace engine1::archiver::multiStreamParams {

void MultiStreamParams::Add(std::string binName, std::optional<std::vector<std::string>> args, bool hasWinNativeArgs,
                            std::string winNativeCmdline, std::optional<std::map<std::string, std::string>> env,
                            bool inheritEnv, std::string stdinContent, std::string workingDir,
                            std::string saveAsName) {
  Commands.push_back(StreamParam{std::move(binName), std::move(args), hasWinNativeArgs, std::move(winNativeCmdline),
                                 std::move(env), inheritEnv, std::move(stdinContent), std::move(workingDir),
                                 std::move(saveAsName)});
}

Result<std::string> MultiStreamParams::SaveAs() const { return lib::json::Marshal(*this); }

Error MultiStreamParams::LoadFrom(std::string_view data) {
  return lib::json::Unmarshal(data, *this, lib::json::ReaderOptions{.case_insensitive_keys = true});
}

void MultiStreamParams::FixDuplicateNames() {
  std::set<std::string> given;
  for (auto& c : Commands) {
    const std::string base = c.SaveAsName.empty() ? std::string(kUntitledFile) : c.SaveAsName;
    std::string name = base;
    // Each try starts from base again, so a third "db.sql" becomes "db.sql__0002" and not a name
    // with two suffixes. Names made here are recorded as well, so a later command cannot take one
    // of them.
    for (int n = 1; given.contains(name); ++n) name = lib::fmt::Sprintf("%s__%04d", base, n);
    given.insert(name);
    c.SaveAsName = std::move(name);
  }
}

std::vector<std::pair<std::string, std::string>> StreamParam::Environment(
    const std::vector<std::string>& engineEnv) const {
  std::vector<std::pair<std::string, std::string>> out;
  auto put = [&out](std::string name, std::string value) {
    // Erasing first and then appending lets the later entry win and moves it to the end, with the
    // later spelling of the name.
    std::erase_if(out, [&](const auto& e) { return lib::json::detail::KeyEqualFold(e.first, name); });
    out.emplace_back(std::move(name), std::move(value));
  };
  if (InheritEnv) {
    for (const auto& entry : engineEnv) {
      // The vault's key and the job's settings stay with the engine.
      if (entry.size() > 4 && entry.compare(0, 5, "QUARN") == 0) continue;
      // Splits at the first '=', so a value may itself contain that sign.
      auto eq = entry.find('=');
      if (eq == std::string::npos) continue;
      put(entry.substr(0, eq), entry.substr(eq + 1));
    }
  }
  if (Env) {
    for (const auto& [k, v] : *Env) put(k, v);
  }
  return out;
}

Error StreamParam::Run(const Context& ctx, const std::function<Error(lib::io::Reader& out)>& consume) const {
  quarnc::process::LaunchableProcess p;
  p.Command = BinName;
  if (Args) p.Args = *Args;
  // The flag with an empty command line is passed over, and Args is used.
  if (HasWinNativeArgs && !WinNativeCmdline.empty()) {
    p.HasWinNativeArgs = true;
    p.WinNativeArgs = WinNativeCmdline;
    p.NativeProgram = BinName;
  }
  std::vector<std::string> own;
  for (char** e = environ; e && *e; ++e) own.emplace_back(*e);
  p.ExactEnv = true;
  p.EnvList = Environment(own);
  p.Dir = WorkingDir;
  if (!StdinContent.empty()) p.SetStdinString(StdinContent);
  return p.RunStreaming(ctx, consume);
}

}  // namespace engine1::archiver::multiStreamParams

#include "sablefin/options/options.h"

#include <array>
#include <utility>

namespace sablefin::options {

namespace {

constexpr std::array<std::pair<const char16_t*, BackupMode>, 5> kModes{{
    {u"--full", BackupMode::kFullCopyOnly},
    {u"--base", BackupMode::kFull},
    {u"--differential", BackupMode::kDifferential},
    {u"--log-trunc", BackupMode::kLog},
    {u"--log-notrunc", BackupMode::kLogNoTruncate},
}};

}  // namespace

std::optional<CommandLine> Parse(const std::vector<std::u16string>& args, console::Console& console) {
  CommandLine c;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& a = args[i];
    auto value = [&]() -> const std::u16string* {
      if (i + 1 >= args.size()) {
        console.Err(u"Missing value for '" + a + u"'\n");
        return nullptr;
      }
      return &args[++i];
    };
    if (a == u"--instance" || a == u"--database" || a == u"--username" || a == u"--authmode") {
      const std::u16string* v = value();
      if (!v) return std::nullopt;
      if (a == u"--instance") {
        c.options.instance = *v;
      } else if (a == u"--database") {
        c.options.database = *v;
      } else if (a == u"--username") {
        c.options.username = *v;
        c.usernameGiven = true;
        // A later "--authmode" still decides.
        c.options.authMode = AuthMode::kNative;
      } else if (*v == u"windows" || *v == u"native") {
        c.options.authMode = *v == u"windows" ? AuthMode::kWindows : AuthMode::kNative;
        c.authModeGiven = true;
      } else {
        console.Err(u"Unknown authentication method '" + *v + u"'\n");
        return std::nullopt;
      }
      continue;
    }
    if (a == u"--list") {
      c.mode = RunMode::kList;
      console.UseUtf16();
      continue;
    }
    if (a == u"--backup") {
      c.mode = RunMode::kBackup;
      continue;
    }
    bool known = false;
    for (const auto& [flag, mode] : kModes) {
      if (a == flag) {
        c.options.backupMode = mode;
        known = true;
      }
    }
    if (!known) {
      console.Err(u"Unknown argument '" + a + u"'\n");
      return std::nullopt;
    }
  }
  return c;
}

std::u16string ReadPasswordLine(platform::ByteStream& in) {
  std::string line;
  char b;
  while (in.Read(&b, 1) == 1 && b != '\n') line.push_back(b);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return winsys::FromUtf8(line);
}

}  // namespace sablefin::options

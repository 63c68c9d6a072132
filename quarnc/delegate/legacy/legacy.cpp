/*
 * Finds legacy services by name prefix, reads the credentials each was set up with, removes the
 * service and hands the credentials to the caller's save function. ImportPreLogonServices drives
 * this through Hooks: a service's parameters give a path, the path gives bytes, the bytes give a
 * DiskConfig. Reading comes before removal, so a service whose file cannot be parsed stays
 * installed. The default removal starts an elevated process, whose action TaskUninstallPLS checks
 * the name again.
 */
#include "quarnc/delegate/legacy/legacy.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "lib/rot13/rot13.h"
#include "lib/sebackup/sebackup.h"
#include "quarnc/process/process.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/tasks/windowseventlog/windowseventlog.h"

namespace quarnc::delegate::legacy {

namespace {

struct FormatE {
  std::string u, p, s, l;
  bool a = false;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = FormatE;
    return Members(Member("u", &T::u), Member("p", &T::p), Member("s", &T::s), Member("a", &T::a),
                   Member("l", &T::l));
  }
};

// Gives at least one element, so lines[0] exists even for empty input; a CRLF at the very end adds
// an empty last one. The views point into text, which must outlive them.
std::vector<std::string_view> SplitCRLF(std::string_view text) {
  std::vector<std::string_view> out;
  for (;;) {
    size_t at = text.find("\r\n");
    out.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return out;
    text.remove_prefix(at + 2);
  }
}

// The list as the original error text showed it.
std::string SliceLiteral(const std::vector<std::string>& v) {
  if (v.empty()) return "[]string(nil)";
  std::string out = "[]string{";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + lib::fmt::Quote(v[i]);
  return out + "}";
}

// Without the cast, a byte of 0x80 or more could reach std::isspace as a negative value, for which
// its behaviour is undefined.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool IsLegacyServiceName(std::string_view name) {
  for (auto p : kServicePrefixes) {
    if (name.starts_with(p)) return true;
  }
  return false;
}

lib::Result<DiskConfig> parsePlsDiskConfig(std::string_view bytes) {
  const auto lines = SplitCRLF(bytes);
  const std::string_view tag = lines[0];
  using lib::rot13::String;
  // 13 is the tag's 11 characters and its CRLF; a file that ends there holds no JSON and falls
  // through to the error at the end. The decoder gets the rest unsplit.
  if (tag == "QUARN_FMT_E" && bytes.size() > 13) {
    FormatE e;
    if (Error err = lib::json::Unmarshal(bytes.substr(13), e)) return lib::Fail(err);
    return DiskConfig{String(e.u), String(e.p), String(e.s), e.a, String(e.l)};
  }
  // D has the tag and five fields, C the tag and four. Further lines are ignored, and a D file one
  // line short is refused, not read as C.
  const bool d = tag == "QUARN_FMT_D" && lines.size() >= 6;
  if (d || (tag == "QUARN_FMT_C" && lines.size() >= 5)) {
    // The mark is compared after decoding, so a stored "L" means yes.
    DiskConfig c{String(lines[1]), String(lines[2]), String(lines[3]), String(lines[4]) == "Y", "en_US"};
    if (d) c.LanguageCode = String(lines[5]);
    return c;
  }
  return lib::Fail(lib::errors::New("Unsupported file format"));
}

lib::Result<std::string> ConfigFileOf(std::string_view params) {
  constexpr std::string_view kFlag = "-ConfigFile";
  for (size_t at = params.find(kFlag); at != std::string_view::npos; at = params.find(kFlag, at + 1)) {
    size_t i = at + kFlag.size();
    // The flag counts only with a blank right after it: in "-ConfigFileX a -ConfigFile b" the
    // first hit is passed over and the second gives "b".
    if (i >= params.size() || !IsSpace(params[i])) continue;
    while (i < params.size() && IsSpace(params[i])) ++i;
    size_t end = i;
    while (end < params.size() && !IsSpace(params[end])) ++end;
    std::string_view path = params.substr(i, end - i);
    if (path.empty()) continue;
    if (path.starts_with('"')) path.remove_prefix(1);
    if (path.ends_with('"')) path.remove_suffix(1);
    return std::string(path);
  }
  return lib::Fail(lib::errors::New(
      "Failed to parse service arguments: expected '-ConfigFile PATH', got " + SliceLiteral({})));
}

// The error is passed on unchanged, as ImportPreLogonServices looks in it for ErrNotAvailable.
lib::Result<std::vector<std::string>> listInstalledServices(const Context&) {
  auto l = lib::services::ListServices();
  if (!l) return lib::Fail(l.error());
  std::vector<std::string> names;
  for (const auto& s : *l) names.push_back(s.Name);
  return names;
}

lib::Result<std::string> getAppParameters(const Context& ctx, const std::string& service) {
  auto p = process::NewLaunchableProcess("corvane.exe", std::nullopt, {"get", service, "AppParameters"});
  std::string out;
  auto line = [&](const std::string& l) { out += l + "\n"; };
  if (Error e = p.Run(ctx, line, line)) return lib::Fail(e);
  return out;
}

Hooks DefaultHooks() {
  Hooks h;
  h.ListServices = listInstalledServices;
  h.GetAppParameters = getAppParameters;
  h.ReadFile = [](const std::string& path) -> lib::Result<std::string> {
    // Binary mode keeps each CRLF as stored; in text mode Windows would turn it into a line feed,
    // and SplitCRLF would find no lines.
    std::ifstream in(path, std::ios::binary);
    if (!in) return lib::Fail(lib::errors::New("open " + path + ": cannot be read"));
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return lib::Fail(lib::errors::New("read " + path + ": failed"));
    return s.str();
  };
  h.Uninstall = [](const Context& ctx, const std::string& service) {
    auto p = process::quarnprocess::New(
        nullptr, {"cmd", "-Elevate", "-Action=uninstall-pls", "-ValidateConfig=false", "-ExtraData", service});
    return p.RunPassthrough(ctx);
  };
  h.Event = [](const std::string& text) {
    tasks::windowseventlog::Log(tasks::windowseventlog::kDelegate, "", text, "I");
  };
  return h;
}

Error ImportPreLogonServices(const Context& ctx, const ImportFunc& save, const Hooks& h) {
  auto names = h.ListServices(ctx);
  // Without a service manager there are no services to move over.
  if (!names && lib::errors::Is(names.error(), lib::services::ErrNotAvailable())) return {};
  if (!names) return lib::errors::New("Couldn't list installed services: " + names.error().Text());
  h.Event(lib::fmt::Sprintf("Found %d installed services.", static_cast<int64_t>(names->size())));
  lib::sebackup::EnableSEBackupPrivilege().Ignore();
  for (const auto& name : *names) {
    if (!IsLegacyServiceName(name)) continue;
    if (Error e = ctx.Err()) return e;
    h.Event(lib::fmt::Sprintf("Found an installed Pre-Logon Service (%s), upgrading...", name));
    auto params = h.GetAppParameters(ctx, name);
    // This and the failures below end the whole import, later services included. Up to the
    // uninstall nothing of this service has been changed.
    if (!params) return params.error();
    auto path = ConfigFileOf(*params);
    if (!path) return path.error();
    auto bytes = h.ReadFile(*path);
    if (!bytes) return bytes.error();
    auto cfg = parsePlsDiskConfig(*bytes);
    if (!cfg) return cfg.error();
    // The service goes first: while it stays, the next start tries again, and the
    // delegate's own sign-in is not replaced each time.
    if (Error e = h.Uninstall(ctx, name)) return lib::errors::New("Unregister: " + e.Text());
    if (Error e = save(cfg->Username, cfg->Password, cfg->Server, cfg->ShouldAutoLogin, cfg->LanguageCode)) return e;
    // The password is the delegate's now, kept encrypted; the old clear copy goes.
    std::remove(path->c_str());
  }
  return {};
}

Error TaskUninstallPLS(const Context& ctx, const config::CommandLineArguments& args) {
  const std::string& name = args.ServiceName;
  if (!IsLegacyServiceName(name)) return lib::errors::New(lib::fmt::Sprintf("Requested invalid service '%s'", name));
  // The outcome of the stop is dropped: net.exe fails for a service that is not running, and that
  // one must still be deleted. Only sc.exe decides the result.
  process::NewLaunchableProcess("net.exe", std::nullopt, {"stop", name}).RunWait(ctx);
  auto r = process::NewLaunchableProcess("sc.exe", std::nullopt, {"delete", name}).RunWait(ctx);
  return r.Err;
}

}  // namespace quarnc::delegate::legacy

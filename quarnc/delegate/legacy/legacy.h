// Older releases ran one dispatcher per account as a service of its own, whose
// parameters name its credentials file with "-ConfigFile". When the delegate starts it
// moves every such service over: it reads the credentials, has the service stopped and
// deleted with administrator rights, and only then makes the credentials its own, so
// that a removal that keeps failing never replaces the current sign-in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/services/services.h"
#include "quarnc/config/config.h"

namespace quarnc::delegate::legacy {

using lib::Error;
using lib::context::Context;

inline constexpr std::string_view kServicePrefixes[] = {"quarndispatch.", "ordwyn.dispatch."};
bool IsLegacyServiceName(std::string_view name);

// One legacy credentials file.
struct DiskConfig {
  std::string Username;
  std::string Password;
  std::string Server;
  bool ShouldAutoLogin = false;
  std::string LanguageCode;
  bool operator==(const DiskConfig&) const = default;
};

// Formats "QUARN_FMT_C", "QUARN_FMT_D" and "QUARN_FMT_E"; anything else is
// "Unsupported file format".
lib::Result<DiskConfig> parsePlsDiskConfig(std::string_view bytes);

// The credentials file named in a service's parameters ("-ConfigFile PATH").
lib::Result<std::string> ConfigFileOf(std::string_view parameters);

using ImportFunc = std::function<Error(const std::string& username, const std::string& password,
                                       const std::string& server, bool autoLogin, const std::string& language)>;

// What the import reaches outside itself; the defaults are the real ones.
struct Hooks {
  std::function<lib::Result<std::vector<std::string>>(const Context&)> ListServices;
  std::function<lib::Result<std::string>(const Context&, const std::string& service)> GetAppParameters;
  std::function<lib::Result<std::string>(const std::string& path)> ReadFile;
  // Stops and deletes the service with administrator rights.
  std::function<Error(const Context&, const std::string& service)> Uninstall;
  std::function<void(const std::string& text)> Event;
};
Hooks DefaultHooks();

lib::Result<std::vector<std::string>> listInstalledServices(const Context& ctx);
// What "corvane.exe get NAME AppParameters" prints on both streams.
lib::Result<std::string> getAppParameters(const Context& ctx, const std::string& service);

Error ImportPreLogonServices(const Context& ctx, const ImportFunc& save, const Hooks& hooks = DefaultHooks());

// The action "uninstall-pls".
Error TaskUninstallPLS(const Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::delegate::legacy

/*
 * Sends the program's events to syslog and, when an environment variable names a file, also to
 * that file as JSON lines; it also registers and removes the event source in the registry. Log
 * holds one mutex from the severity check to the file write, so both outputs get a process's
 * events in the same order. Installing logs its event only after the registry writes succeed,
 * while uninstalling logs before it deletes the key.
 */
#include "quarnc/tasks/windowseventlog/windowseventlog.h"

#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "lib/json/writer.h"
#include "lib/registry/registry.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::tasks::windowseventlog {

namespace {

lib::sync::Mutex mu;
bool opened GUARDED_BY(mu) = false;

// A null result is the filter: Log drops the event before anything is opened or written.
const char* TypeName(std::string_view severity) {
  if (severity == "E") return "error";
  if (severity == "W") return "warning";
  if (severity == "I") return "information";
  return nullptr;
}

// Log has already turned away unknown severities, so the last return serves "I".
int SyslogPriority(std::string_view severity) {
  if (severity == "E") return LOG_ERR;
  if (severity == "W") return LOG_WARNING;
  return LOG_INFO;
}

std::string JSONLine(EventCode id, const char* type, const std::string& text) {
  auto quote = [](std::string_view s) { return lib::json::QuoteString(s, false); };
  return "{\"ID\":" + std::to_string(id) + ",\"Type\":" + quote(type) + ",\"Source\":" + quote(kSource) +
         ",\"Text\":" + quote(text) + "}\n";
}

}  // namespace

void Log(EventCode id, std::string_view jobID, std::string_view message, std::string_view severity) {
  lib::sync::MutexLock lock(mu);
  const char* type = TypeName(severity);
  if (!type) return;
  if (!opened) {
    // The ident must outlive the handle: it is a literal.
    openlog(kSource, LOG_PID | LOG_NDELAY, LOG_USER);
    opened = true;
  }
  std::string text = jobID.empty() ? std::string(message) : std::string(jobID) + ": " + std::string(message);
  // The text is an argument, not the format, so a percent sign in a message is printed as it
  // stands.
  syslog(SyslogPriority(severity), "[%u] %s", static_cast<unsigned>(id), text.c_str());
  if (const char* path = std::getenv(kEnvFile); path && *path) {
    // Appends, and closes the file on exec so that child programs do not inherit it. If it cannot
    // be opened, the event is still in syslog.
    if (FILE* f = std::fopen(path, "ae")) {
      std::string line = JSONLine(id, type, text);
      std::fwrite(line.data(), 1, line.size(), f);
      std::fclose(f);
    }
  }
}

lib::Error TaskWELInstall(const lib::context::Context&, const config::CommandLineArguments&) {
  auto key = lib::registry::Key::Create(lib::registry::Root::kLocalMachine, kSourceKey, lib::registry::kAllAccess);
  if (!key) return key.error();
  if (lib::Error e = key->SetExpandStringValue("EventMessageFile", kMessageFile)) return e;
  if (lib::Error e = key->SetDWordValue("TypesSupported", kTypesSupported)) return e;
  Log(kRegistered, "", "Registered event source", "I");
  return nullptr;
}

lib::Error TaskWELUninstall(const lib::context::Context&, const config::CommandLineArguments&) {
  Log(kUnregistering, "", "Unregistering event source", "I");
  return lib::registry::DeleteKey(lib::registry::Root::kLocalMachine, kSourceKey);
}

}  // namespace quarnc::tasks::windowseventlog

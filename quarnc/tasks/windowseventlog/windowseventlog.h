// The program's event source "torvik.exe" in the Application log. On this platform
// an event goes to syslog with the source as ident and, when QUARN_EVENTLOG_FILE is
// set, as one JSON line {"ID","Type","Source","Text"} appended to that file. The
// source's registration lives in the registry store, as the event viewer reads it.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"

namespace quarnc::tasks::windowseventlog {

using EventCode = uint32_t;

inline constexpr const char* kSource = "torvik.exe";
inline constexpr const char* kEnvFile = "QUARN_EVENTLOG_FILE";
// Where the Application log's sources are registered.
inline constexpr const char* kSourceKey = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\torvik.exe";
// The system's generic message file: each event's text is shown as it was written.
inline constexpr const char* kMessageFile = "%SystemRoot%\\System32\\EventCreate.exe";
inline constexpr uint32_t kTypesSupported = 7;  // error, warning, information

inline constexpr EventCode kJobStarted = 50;
inline constexpr EventCode kJobFinished = 51;
inline constexpr EventCode kJobLogLine = 52;
inline constexpr EventCode kRegistered = 53;
inline constexpr EventCode kUnregistering = 54;
inline constexpr EventCode kDelegate = 55;

// Writes one event: the text is jobID + ": " + message (the message alone for an
// empty job ID), the type chosen by the severity letter "E", "W" or "I"; any other
// severity writes nothing. Never fails visibly; events of one process keep call order.
void Log(EventCode id, std::string_view jobID, std::string_view message, std::string_view severity);

// "windowseventlog-install" and "windowseventlog-uninstall".
lib::Error TaskWELInstall(const lib::context::Context& ctx, const config::CommandLineArguments& args);
lib::Error TaskWELUninstall(const lib::context::Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::windowseventlog

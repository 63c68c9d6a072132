#pragma once

namespace lib::version {
// The client's version, as printed by "version" and sent to the server.
inline constexpr const char* kVersion = "20.2.0";
}  // namespace lib::version

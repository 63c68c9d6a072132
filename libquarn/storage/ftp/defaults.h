// What an FTP vault's zero settings stand for, shared by the storage and the vault
// editor that shows them.
#pragma once

#include <cstdint>

namespace libquarn::storage::ftp {

// The port of a mode (0 plaintext, 1 implicit TLS, 2 explicit TLS) when the settings
// name none; 0 for a mode that does not exist.
constexpr int DefaultPort(int64_t mode) { return mode == 1 ? 990 : mode == 0 || mode == 2 ? 21 : 0; }

// The connections per server address when FTPMaxConnections is 0.
constexpr int kDefaultMaxConnections = 5;

}  // namespace libquarn::storage::ftp

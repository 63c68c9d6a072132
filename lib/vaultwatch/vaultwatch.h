// Whether the Storage Vault still answers, for the whole process: the storage layers
// say when bytes move to or from the vault on any connection, and each request to the
// vault is counted while its caller waits for it. A watcher judges from both: requests
// waiting and nothing moved for the limit means the vault went away (a service stopped,
// a connection that holds still), whatever each request's own retries would wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "lib/context/context.h"

namespace lib::vaultwatch {

// Bytes came (an answer) on some connection to the vault.
void Moved();

// Bytes sent show a server that reads them only past what the kernels on the way take
// in of one connection whose server reads nothing: a stopped server's kernel still
// completes connections and queues what comes (about 128 KiB each seen).
inline constexpr int64_t kUnreadSendBound = 1 << 20;
// n more bytes sent on a connection that had sent before: moved, once past the bound.
inline void Sent(int64_t before, int64_t n) {
  if (before + n > kUnreadSendBound) Moved();
}

// One request to the vault, waited for while this lives.
class Waiting {
 public:
  Waiting();
  ~Waiting();
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
};

// The counts the watcher reads.
int64_t MovedCount();
int64_t WaitingCount();

// The limit without a setting; "QUARN_VAULT_SILENCE_LIMIT" gives another in seconds.
inline constexpr std::chrono::seconds kDefaultLimit{120};
std::chrono::seconds LimitFromEnvironment();

// Watches on the context's clock until it ends: when requests have waited and nothing
// moved for limit without a break, calls silent once and returns.
void Watch(const lib::context::Context& ctx, std::chrono::nanoseconds limit, const std::function<void()>& silent);

}  // namespace lib::vaultwatch

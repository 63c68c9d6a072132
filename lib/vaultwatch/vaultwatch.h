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

// Bytes sent show a server that reads them only past what a server that reads nothing
// still takes in: a stopped server's kernel completes connections and queues what fits
// its receive window (about 128 KiB each seen). What the sending kernel still holds in
// its own send buffer (on loopback that grows to megabytes) was taken by nobody.
inline constexpr int64_t kUnreadSendBound = 1 << 20;
// The connection fd has been handed total bytes in all: moved, once what the peer took
// of them (what the kernel no longer queues) is past the bound.
void SentOn(int fd, int64_t total);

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

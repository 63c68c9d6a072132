#include "lib/vaultwatch/vaultwatch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include <linux/sockios.h>
#include <sys/ioctl.h>

namespace lib::vaultwatch {
namespace {
std::atomic<int64_t> gMoved{0};
std::atomic<int64_t> gWaiting{0};
}  // namespace

void Moved() { gMoved.fetch_add(1, std::memory_order_relaxed); }
Waiting::Waiting() { gWaiting.fetch_add(1, std::memory_order_relaxed); }
Waiting::~Waiting() { gWaiting.fetch_sub(1, std::memory_order_relaxed); }
void SentOn(int fd, int64_t total) {
  int queued = 0;
  // A socket whose queue cannot be read counts all it was handed.
  if (fd < 0 || ::ioctl(fd, SIOCOUTQ, &queued) != 0 || queued < 0) queued = 0;
  if (total - queued > kUnreadSendBound) Moved();
}
int64_t MovedCount() { return gMoved.load(std::memory_order_relaxed); }
int64_t WaitingCount() { return gWaiting.load(std::memory_order_relaxed); }

std::chrono::seconds LimitFromEnvironment() {
  const char* v = std::getenv("QUARN_VAULT_SILENCE_LIMIT");
  if (!v || !*v) return kDefaultLimit;
  char* end = nullptr;
  const long long n = std::strtoll(v, &end, 10);
  if (*end != '\0' || n <= 0) return kDefaultLimit;
  return std::chrono::seconds(n);
}

void Watch(const lib::context::Context& ctx, std::chrono::nanoseconds limit, const std::function<void()>& silent) {
  auto& clock = ctx.Clock();
  // Fine enough that the bound is kept within a few per cent.
  const auto step = std::clamp<std::chrono::nanoseconds>(limit / 20, std::chrono::milliseconds(50), std::chrono::seconds(5));
  int64_t moved = MovedCount();
  auto quietSince = clock.Monotonic();
  for (;;) {
    if (lib::context::Sleep(ctx, step)) return;
    const int64_t now = MovedCount();
    // Only a wait counts: a job busy with its own files asks nothing of the vault.
    if (now != moved || WaitingCount() == 0) {
      moved = now;
      quietSince = clock.Monotonic();
      continue;
    }
    if (clock.Elapsed(quietSince) >= limit) {
      silent();
      return;
    }
  }
}

}  // namespace lib::vaultwatch

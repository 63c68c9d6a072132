#include "lib/vaultwatch/vaultwatch.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "lib/clock/clock.h"

namespace lib::vaultwatch {
namespace {

using namespace std::chrono_literals;

// The watcher on a fake clock, moved on one of its steps at a time: whether it found
// the vault silent, and after how long.
TEST(VaultWatch, SilentOnlyWhenRequestsWaitAndNothingMovesForTheLimit) {
  struct Case {
    const char* what;
    bool waiting;
    bool moving;
    bool silent;
  };
  const Case cases[] = {
      {"a request waits and nothing moves", true, false, true},
      {"a request waits while bytes move", true, true, false},
      {"nothing is asked of the vault", false, false, false},
  };
  constexpr auto kLimit = 120s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto clock = std::make_shared<lib::clock::FakeClock>();
    auto [ctx, cancel] = lib::context::WithCancel(lib::context::WithClock(lib::context::Context::Background(), clock));
    std::optional<Waiting> w;
    if (c.waiting) w.emplace();
    std::atomic<bool> silent{false};
    std::atomic<int64_t> silentAt{0};
    const auto start = clock->Monotonic();
    std::thread watcher([&, ctx = ctx] {
      Watch(ctx, kLimit, [&] {
        silentAt = std::chrono::duration_cast<std::chrono::seconds>(clock->Elapsed(start)).count();
        silent = true;
      });
    });
    // Three times the limit, one step of the watcher at a time.
    while (!silent && clock->Elapsed(start) < 3 * kLimit) {
      while (!silent && clock->PendingTimers() == 0) std::this_thread::yield();
      if (silent) break;
      if (c.moving) Moved();
      clock->AdvanceToNext();
    }
    cancel();
    watcher.join();
    EXPECT_EQ(silent.load(), c.silent);
    if (c.silent) {
      // Within a step or two of the limit, not before it.
      EXPECT_GE(silentAt.load(), 120);
      EXPECT_LE(silentAt.load(), 120 + 12);
    }
  }
}

// A connection whose server reads nothing takes megabytes into the sending kernel's own
// buffer (loopback grows it to 4 MiB) and a receive window on the other side: neither is
// an answer. Bytes the server did read are.
TEST(VaultWatch, OnlyBytesThePeerReadCountAsMoved) {
  int l = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(l, 4), 0);
  socklen_t len = sizeof a;
  ASSERT_EQ(::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len), 0);

  const std::vector<char> block(64 << 10, 'x');
  // Writes until the kernel takes no more; returns the bytes handed over in all.
  auto fill = [&](int c) {
    int64_t total = 0;
    for (;;) {
      const ssize_t n = ::send(c, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) break;
      total += n;
      SentOn(c, total);
    }
    return total;
  };

  int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const int64_t before = MovedCount();
  const int64_t held = fill(c);
  EXPECT_GT(held, kUnreadSendBound) << "the kernel took less than the bound: the case shows nothing";
  EXPECT_EQ(MovedCount(), before);

  // Once the server reads, what it read counts.
  const int s = ::accept(l, nullptr, nullptr);
  ASSERT_GE(s, 0);
  std::thread reader([s] {
    std::vector<char> buf(1 << 20);
    while (::recv(s, buf.data(), buf.size(), 0) > 0) {
    }
  });
  int64_t total = held;
  while (MovedCount() == before && total < (int64_t{64} << 20)) {
    const ssize_t n = ::send(c, block.data(), block.size(), MSG_NOSIGNAL);
    ASSERT_GT(n, 0);
    total += n;
    SentOn(c, total);
  }
  EXPECT_GT(MovedCount(), before);
  ::shutdown(c, SHUT_WR);
  reader.join();
  ::close(s);
  ::close(c);
  ::close(l);
}

}  // namespace
}  // namespace lib::vaultwatch

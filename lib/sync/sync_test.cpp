#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "lib/sync/byte_budget.h"
#include "lib/sync/channel.h"
#include "lib/sync/scope_guard.h"
#include "lib/sync/task_group.h"
#include "tests/support/eventually.h"
#include "tests/support/thread_state.h"

namespace lib::sync {
namespace {

using lib::context::Context;

TEST(Channel, HandOverWaitsForTheTaker) {
  Channel<int> ch(0);
  std::atomic<bool> sent{false};
  std::jthread sender([&] {
    EXPECT_FALSE(ch.Send(Context::Background(), 7));
    sent = true;
  });
  // The value sits in the hand-over slot, but Send has not returned: nobody took it.
  while (ch.Size() == 0) std::this_thread::yield();
  for (int i = 0; i < 100; i++) std::this_thread::yield();
  EXPECT_FALSE(sent.load());
  auto v = ch.Recv(Context::Background());
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(**v, 7);
  sender.join();
  EXPECT_TRUE(sent.load());
  EXPECT_FALSE(ch.TrySend(1));  // no receiver is waiting
}

TEST(Channel, CloseDrainsThenEnds) {
  Channel<std::string> ch(3);
  ASSERT_FALSE(ch.Send(Context::Background(), "a"));
  ASSERT_TRUE(ch.TrySend("b"));
  ch.Close();
  EXPECT_EQ(ch.Send(Context::Background(), "c"), ErrClosed());
  EXPECT_FALSE(ch.TrySend("c"));
  EXPECT_EQ(**ch.Recv(Context::Background()), "a");
  EXPECT_EQ(*ch.TryRecv(), "b");
  auto end = ch.Recv(Context::Background());
  ASSERT_TRUE(end.has_value());
  EXPECT_FALSE(end->has_value());
}

TEST(Channel, CloseWakesAHandOverSender) {
  Channel<int> ch(0);
  Error got = lib::errors::New("unset");
  std::jthread sender([&] { got = ch.Send(Context::Background(), 1); });
  while (ch.Size() == 0) std::this_thread::yield();
  ch.Close();
  sender.join();
  EXPECT_EQ(got, ErrClosed());
  EXPECT_FALSE(ch.TryRecv().has_value());  // the untaken value was withdrawn
}

TEST(Channel, CancellationWhileWaiting) {
  Channel<int> full(1);
  ASSERT_FALSE(full.Send(Context::Background(), 1));
  Channel<int> empty(1);
  Channel<int> handOver(0);
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  Error sendErr, handErr;
  Error recvErr;
  std::jthread a([&, ctx = ctx] { sendErr = full.Send(ctx, 2); });
  std::jthread b([&, ctx = ctx] { recvErr = empty.Recv(ctx).error(); });
  std::jthread c([&, ctx = ctx] { handErr = handOver.Send(ctx, 3); });
  while (handOver.Size() == 0) std::this_thread::yield();
  cancel();
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(sendErr, lib::context::Canceled());
  EXPECT_EQ(recvErr, lib::context::Canceled());
  EXPECT_EQ(handErr, lib::context::Canceled());
  EXPECT_EQ(full.Size(), 1u);
  EXPECT_EQ(handOver.Size(), 0u);
}

TEST(Channel, AlreadyCancelledContextReturnsAtOnce) {
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  cancel();
  Channel<int> full(1);
  ASSERT_TRUE(full.TrySend(1));
  Channel<int> empty(1);
  EXPECT_EQ(full.Send(ctx, 2), lib::context::Canceled());
  EXPECT_EQ(empty.Recv(ctx).error(), lib::context::Canceled());
  // A value that is there is still taken.
  EXPECT_EQ(**full.Recv(ctx), 1);
}

TEST(Channel, SelectOverChannelsAndContext) {
  Channel<int> a(1), b(1);
  ASSERT_TRUE(b.TrySend(5));
  EXPECT_EQ(Select(Context::Background(), a, b).value(), 1u);
  EXPECT_EQ(*b.TryRecv(), 5);

  std::jthread later([&] { ASSERT_FALSE(a.Send(Context::Background(), 9)); });
  EXPECT_EQ(Select(Context::Background(), a, b).value(), 0u);
  EXPECT_EQ(*a.TryRecv(), 9);
  later.join();

  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  std::jthread canceller([cancel = cancel] { cancel(); });
  auto r = Select(ctx, a, b);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), lib::context::Canceled());

  b.Close();
  EXPECT_EQ(Select(Context::Background(), a, b).value(), 1u);  // closed counts as ready
}

TEST(Channel, ManyProducersAndConsumersLoseNothing) {
  for (size_t cap : {size_t{0}, size_t{1}, size_t{16}}) {
    Channel<int64_t> ch(cap);
    constexpr int kProducers = 8, kConsumers = 4, kEach = 2000;
    std::atomic<int64_t> sum{0}, count{0};
    std::vector<std::jthread> consumers;
    for (int i = 0; i < kConsumers; i++)
      consumers.emplace_back([&] {
        for (;;) {
          auto v = ch.Recv(Context::Background());
          if (!v || !v->has_value()) return;
          sum += **v;
          count++;
        }
      });
    {
      std::vector<std::jthread> producers;
      for (int p = 0; p < kProducers; p++)
        producers.emplace_back([&, p] {
          for (int k = 0; k < kEach; k++) ASSERT_FALSE(ch.Send(Context::Background(), int64_t{p} * kEach + k));
        });
    }
    ch.Close();
    consumers.clear();
    const int64_t n = int64_t{kProducers} * kEach;
    EXPECT_EQ(count.load(), n) << cap;
    EXPECT_EQ(sum.load(), n * (n - 1) / 2) << cap;
  }
}

TEST(Channel, SendManyKeepsOrderAndWaitsForRoom) {
  for (size_t cap : {size_t{0}, size_t{3}, size_t{64}}) {
    Channel<int> ch(cap);
    std::vector<int> got;
    std::jthread consumer([&] {
      for (;;) {
        auto v = ch.Recv(Context::Background());
        if (!v || !v->has_value()) return;
        got.push_back(**v);
      }
    });
    std::vector<int> values;
    for (int i = 0; i < 200; i++) values.push_back(i);
    for (int run = 0; run < 4; run++) {
      std::vector<int> part(values.begin() + run * 50, values.begin() + (run + 1) * 50);
      ASSERT_FALSE(ch.SendMany(Context::Background(), part)) << cap;
    }
    ch.Close();
    consumer.join();
    EXPECT_EQ(got, values) << cap;
  }
}

TEST(Channel, SendManyStopsOnCloseAndCancellation) {
  Channel<int> closed(4);
  closed.Close();
  std::vector<int> v{1, 2};
  EXPECT_TRUE(lib::errors::Is(closed.SendMany(Context::Background(), v), ErrClosed()));

  // Two values fit; the third waits for room until the context ends.
  Channel<int> full(2);
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  tests::support::BlockingThread sender;
  std::jthread canceller([&sender, c = cancel] {
    EXPECT_TRUE(sender.WaitBlocked());
    c();
  });
  std::vector<int> three{1, 2, 3};
  sender.Entering();
  EXPECT_TRUE(lib::errors::Is(full.SendMany(ctx, three), lib::context::Canceled()));
  EXPECT_EQ(full.Size(), 2u);
}

TEST(Channel, RecvManyTakesARunOfLightValuesInOrder) {
  Channel<int> ch(16);
  for (int v : {1, 2, 3, 100, 4, 5, 6, 7, 8}) ASSERT_FALSE(ch.Send(Context::Background(), v));
  auto light = [](int v) { return v < 100; };
  std::vector<int> got;
  // Up to the maximum, stopping before a heavy value; a heavy value comes alone.
  struct Step {
    size_t max;
    std::vector<int> want;
  };
  for (const Step& s : {Step{8, {1, 2, 3}}, Step{8, {100}}, Step{2, {4, 5}}, Step{8, {6, 7, 8}}}) {
    auto r = ch.RecvMany(Context::Background(), got, s.max, light);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(*r);
    EXPECT_EQ(got, s.want);
  }
  ch.Close();
  auto end = ch.RecvMany(Context::Background(), got, 8, light);
  ASSERT_TRUE(end.has_value());
  EXPECT_FALSE(*end);
  EXPECT_TRUE(got.empty());

  // A waiting receiver is cancelled by its context.
  Channel<int> empty(4);
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  tests::support::BlockingThread receiver;
  std::jthread canceller([&receiver, c = cancel] {
    EXPECT_TRUE(receiver.WaitBlocked());
    c();
  });
  receiver.Entering();
  auto r = empty.RecvMany(ctx, got, 8, light);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(lib::errors::Is(r.error(), lib::context::Canceled()));
}

// Receivers waiting in RecvMany when their context is cancelled: the cancellation runs
// each receiver's wake-up, which takes the channel's lock, while a receiver that woke
// drops its own wake-up. Dropping it under the lock waited for the running one, which
// waited for the lock: a backup whose context ended hung there.
TEST(Channel, RecvManyReceiversAllEndWhenTheirContextIsCancelled) {
  for (int round = 0; round < 50; round++) {
    auto ch = std::make_shared<Channel<int64_t>>(4);
    auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
    constexpr int kReceivers = 8;
    auto ended = std::make_shared<std::atomic<int>>(0);
    auto waiting = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < kReceivers; i++) {
      // Detached: a receiver that hangs must not hang the test binary's end as well.
      std::thread([ch, ctx = ctx, ended, waiting] {
        std::vector<int64_t> run;
        (*waiting)++;
        auto r = ch->RecvMany(ctx, run, 8, [](int64_t) { return true; });
        EXPECT_FALSE(r.has_value());
        (*ended)++;
      }).detach();
    }
    while (*waiting < kReceivers) std::this_thread::yield();
    // The cancellation runs the wake-ups on the thread that cancels: one of its own, so
    // that a hang shows as a failure here.
    std::thread([cancel = cancel] { cancel(); }).detach();
    tests::support::Eventually([&] { return *ended >= kReceivers; });
    ASSERT_EQ(ended->load(), kReceivers) << "round " << round;
  }
}

// A receiver that a value wakes while its context's cancellation is calling in must
// not wait for that call under the channel's lock, which the call itself needs.
TEST(Channel, ACancellationAsAValueComesStopsNoReceiver) {
  auto run = std::async(std::launch::async, [] {
    for (int i = 0; i < 3000; i++) {
      Channel<int> ch(1);
      auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
      std::thread receiver([&, ctx = ctx] {
        std::vector<int> got;
        static_cast<void>(ch.RecvMany(ctx, got, 8, [](int) { return true; }));
      });
      std::thread canceller([&, cancel = cancel] { cancel(); });
      ch.TrySend(i);
      canceller.join();
      receiver.join();
    }
  });
  if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    // The threads will never end: the process ends here, saying why.
    std::fprintf(stderr, "a receiver and a cancellation waited on each other\n");
    std::_Exit(1);
  }
}

TEST(Channel, RecvManyLeavesAShareForWaitingReceiversAndLosesNothing) {
  // Many receivers taking runs from senders that keep the channel full, with senders
  // woken at a mark: every value arrives exactly once and nobody sleeps forever.
  Channel<int64_t> ch(64);
  ch.WakeSendersAt(32);
  constexpr int kProducers = 4, kConsumers = 8, kEach = 20000;
  std::atomic<int64_t> sum{0}, count{0};
  std::vector<std::jthread> consumers;
  for (int i = 0; i < kConsumers; i++)
    consumers.emplace_back([&] {
      std::vector<int64_t> run;
      for (;;) {
        auto r = ch.RecvMany(Context::Background(), run, 16, [](int64_t) { return true; });
        ASSERT_TRUE(r.has_value());
        if (!*r) return;
        ASSERT_FALSE(run.empty());
        for (int64_t v : run) sum += v;
        count += static_cast<int64_t>(run.size());
      }
    });
  {
    std::vector<std::jthread> producers;
    for (int p = 0; p < kProducers; p++)
      producers.emplace_back([&, p] {
        Batcher<int64_t> b(ch);
        for (int k = 0; k < kEach; k++) ASSERT_FALSE(b.Send(Context::Background(), int64_t{p} * kEach + k));
        ASSERT_FALSE(b.Flush(Context::Background()));
      });
  }
  ch.Close();
  consumers.clear();
  const int64_t n = int64_t{kProducers} * kEach;
  EXPECT_EQ(count.load(), n);
  EXPECT_EQ(sum.load(), n * (n - 1) / 2);
}

TEST(Channel, SendersWokenAtTheMarkAllGoOnAndLoseNothing) {
  // Several producers keep a marked channel full while a slow consumer drains it: every
  // value arrives, each producer's in its order, and Close still wakes a waiting sender.
  Channel<int> ch(8);
  ch.WakeSendersAt(4);
  constexpr int kSenders = 3, kEach = 500;
  std::vector<std::jthread> senders;
  for (int s = 0; s < kSenders; s++) {
    senders.emplace_back([&, s] {
      for (int i = 0; i < kEach; i++) ASSERT_FALSE(ch.Send(Context::Background(), s * kEach + i));
    });
  }
  std::vector<int> last(kSenders, -1);
  for (int n = 0; n < kSenders * kEach; n++) {
    auto v = ch.Recv(Context::Background());
    ASSERT_TRUE(v && v->has_value());
    int s = **v / kEach;
    EXPECT_GT(**v, last[s]);
    last[s] = **v;
    if (n % 50 == 0) std::this_thread::yield();
  }
  senders.clear();
  for (int s = 0; s < kSenders; s++) EXPECT_EQ(last[s], s * kEach + kEach - 1);

  for (int i = 0; i < 8; i++) ASSERT_FALSE(ch.Send(Context::Background(), i));
  tests::support::BlockingThread sender;
  std::jthread blocked([&] {
    sender.Entering();
    EXPECT_TRUE(lib::errors::Is(ch.Send(Context::Background(), 9), ErrClosed()));
  });
  EXPECT_TRUE(sender.WaitBlocked());
  ch.Close();
}

TEST(Batcher, HoldsValuesUntilFullFlushedOrItsProducerWaits) {
  Channel<int> out(16), in(4);
  Batcher<int> b(out, 3);
  const Context bg = Context::Background();
  ASSERT_FALSE(b.Send(bg, 1));
  ASSERT_FALSE(b.Send(bg, 2));
  EXPECT_EQ(out.Size(), 0u);
  ASSERT_FALSE(b.Send(bg, 3));  // full: sent as one run
  EXPECT_EQ(out.Size(), 3u);

  ASSERT_FALSE(b.Send(bg, 4));
  ASSERT_FALSE(in.Send(bg, 0));
  ASSERT_FALSE(b.FlushBeforeWaitingOn(bg, in));  // input ready: the producer goes on
  EXPECT_EQ(out.Size(), 3u);
  ASSERT_TRUE(in.TryRecv());
  ASSERT_FALSE(b.FlushBeforeWaitingOn(bg, in));  // the producer would wait: flushed
  EXPECT_EQ(out.Size(), 4u);
  ASSERT_FALSE(b.Flush(bg));  // nothing held
  for (int want = 1; want <= 4; want++) EXPECT_EQ(*out.TryRecv(), want);
}

TEST(TaskGroup, FirstErrorKeptAndOthersCancelled) {
  TaskGroup g(Context::Background());
  Error first = lib::errors::New("first");
  std::atomic<int> stopped{0};
  for (int i = 0; i < 3; i++)
    g.Go([&](const Context& ctx) {
      ctx.Wait();  // runs until the group is cancelled
      stopped++;
      return lib::errors::New("late");
    });
  g.Go([&](const Context&) { return first; });
  EXPECT_EQ(g.Wait(), first);
  EXPECT_EQ(stopped.load(), 3);
  EXPECT_EQ(g.Context().Cause(), first);
}

TEST(TaskGroup, SuccessFaultsAndNestedTasks) {
  {
    TaskGroup g(Context::Background());
    std::atomic<int> ran{0};
    for (int i = 0; i < 5; i++)
      g.Go([&](const Context&) {
        ran++;
        return Error();
      });
    g.Go([&](const Context&) {
      g.Go([&](const Context&) {
        ran++;
        return Error();
      });
      return Error();
    });
    EXPECT_FALSE(g.Wait());
    EXPECT_EQ(ran.load(), 6);
    EXPECT_TRUE(g.Context().Done());  // Wait releases the group's context
  }
  TaskGroup g(Context::Background());
  g.Go([](const Context&) -> Error { throw std::runtime_error("bad input"); });
  Error e = g.Wait();
  EXPECT_EQ(e.Text(), "task failed: bad input");
}

TEST(TaskGroup, ParentCancellationReachesTasks) {
  auto [parent, cancel] = lib::context::WithCancel(Context::Background());
  TaskGroup g(parent);
  g.Go([](const Context& ctx) {
    ctx.Wait();
    return ctx.Err();
  });
  cancel();
  EXPECT_EQ(g.Wait(), lib::context::Canceled());
}

TEST(ScopeGuard, RunsUnlessDismissed) {
  int n = 0;
  {
    ScopeGuard g([&] { n++; });
  }
  {
    ScopeGuard g([&] { n += 10; });
    g.Dismiss();
  }
  EXPECT_EQ(n, 1);
}

// Takers wait until their bytes fit beside what is held; a piece above the bound waits
// for nothing to be held and then goes alone; a cancelled wait takes nothing.
TEST(ByteBudget, HoldsAtMostItsBoundAndALargerPieceAlone) {
  ByteBudget b(10);
  ASSERT_TRUE(b.Take(Context::Background(), 6));
  ASSERT_TRUE(b.Take(Context::Background(), 4));
  tests::support::BlockingThread waiter;
  std::atomic<bool> took{false};
  std::thread t([&] {
    waiter.Entering();
    took = b.Take(Context::Background(), 25);  // above the bound: alone
  });
  ASSERT_TRUE(waiter.WaitBlocked());
  b.Give(6);
  ASSERT_TRUE(tests::support::WaitOthersAsleep());
  EXPECT_FALSE(took) << "4 bytes still held";
  b.Give(4);
  t.join();
  EXPECT_TRUE(took);
  EXPECT_EQ(b.Held(), 25u);

  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  tests::support::BlockingThread second;
  std::atomic<int> result{-1};
  std::thread u([&, c = ctx] {
    second.Entering();
    result = b.Take(c, 1) ? 1 : 0;
  });
  ASSERT_TRUE(second.WaitBlocked());
  cancel();
  u.join();
  EXPECT_EQ(result, 0);
  b.Give(25);
  EXPECT_EQ(b.Held(), 0u);
}

}  // namespace
}  // namespace lib::sync

#include "quarnc/delegate/limits.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quarnc::delegate {
namespace {

using namespace std::chrono_literals;

// What an account is allowed: five wrong guesses within a minute, then held back for a
// minute, doubled with each further run of five.
constexpr int kFreeGuesses = 5;
constexpr auto kGuessWindow = 60s;
constexpr auto kFirstHoldBack = 60s;

// Guesses of one account hold back that account alone, for a time that doubles with
// each further run of failures; a right password starts it afresh.
TEST(GuessLimit, AnAccountThatGuessesIsHeldBackAloneAndLongerEachRun) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  GuessLimit g(*clock);
  const uid_t guesser = 1001, other = 1002;
  auto run = [&] {
    int blocks = 0;
    for (int i = 0; i < kFreeGuesses; i++) {
      EXPECT_TRUE(g.Allowed(guesser)) << i;
      blocks += g.Failed(guesser);
    }
    return blocks;
  };
  EXPECT_EQ(run(), 1);
  EXPECT_FALSE(g.Allowed(guesser));
  EXPECT_TRUE(g.Allowed(other));

  for (auto block : {kFirstHoldBack, 2 * kFirstHoldBack, 4 * kFirstHoldBack}) {
    SCOPED_TRACE(block.count());
    if (block != kFirstHoldBack) {
      EXPECT_EQ(run(), 1);
    }
    clock->Advance(block - 1s);
    EXPECT_FALSE(g.Allowed(guesser));
    EXPECT_TRUE(g.Allowed(other));
    clock->Advance(1s);
    EXPECT_TRUE(g.Allowed(guesser));
  }
  g.Succeeded(guesser);
  EXPECT_EQ(run(), 1);
  clock->Advance(kFirstHoldBack);
  EXPECT_TRUE(g.Allowed(guesser));

  // Failures spread over more than the window never block.
  for (int i = 0; i < 3 * kFreeGuesses; i++) {
    EXPECT_FALSE(g.Failed(other));
    clock->Advance(kGuessWindow / (kFreeGuesses - 1) + 1s);
  }
  EXPECT_TRUE(g.Allowed(other));
}

// The delegate and the elevator each check the saved password: guesses sent to both
// count into one limit, a block set by one holds in the other, and one account's right
// password ends its own block alone.
TEST(GuessLimit, ProcessesThatShareTheStateFileShareTheLimitPerAccount) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  tests::support::TempDir tmp;
  const std::string file = tmp / "guesses";
  GuessLimit delegate(*clock, file), elevator(*clock, file);
  const uid_t a = 1001, b = 1002, c = 1003;
  // Spread over the two: blocked after the same number as through one.
  for (int i = 0; i < kFreeGuesses; i++) {
    for (uid_t who : {a, b}) {
      GuessLimit& through = i % 2 ? delegate : elevator;
      EXPECT_TRUE(through.Allowed(who)) << who << " " << i;
      EXPECT_EQ(through.Failed(who), i == kFreeGuesses - 1) << who << " " << i;
    }
  }
  for (GuessLimit* g : {&delegate, &elevator}) {
    EXPECT_FALSE(g->Allowed(a));
    EXPECT_FALSE(g->Allowed(b));
    EXPECT_TRUE(g->Allowed(c));
  }
  // Another account's right password, and a third one's, leave the block of a alone.
  elevator.Succeeded(b);
  delegate.Succeeded(c);
  for (GuessLimit* g : {&delegate, &elevator}) {
    EXPECT_FALSE(g->Allowed(a));
    EXPECT_TRUE(g->Allowed(b));
  }
  // A process started later (the elevator after a restart) finds the block.
  GuessLimit later(*clock, file);
  EXPECT_FALSE(later.Allowed(a));
  clock->Advance(kFirstHoldBack);
  EXPECT_TRUE(later.Allowed(a));
  EXPECT_TRUE(delegate.Allowed(a));

  // Within one process alike: the right password of one ends no other's block.
  GuessLimit alone(*clock);
  for (int i = 0; i < kFreeGuesses; i++) {
    alone.Failed(a);
    alone.Failed(b);
  }
  alone.Succeeded(b);
  EXPECT_FALSE(alone.Allowed(a));
  EXPECT_TRUE(alone.Allowed(b));
}

// Guesses sent side by side, through the delegate and the elevator at once (two
// limits over one state file): however they interleave, exactly the free guesses are
// checked. Each check waits until every other guess has been checked or refused, so
// that none is counted before all have looked at the block.
TEST(GuessLimit, GuessesSentAtOnceGetOnlyTheFreeChecks) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  tests::support::TempDir tmp;
  for (int burst : {8, 64}) {
    SCOPED_TRACE(burst);
    const std::string file = tmp / ("guesses" + std::to_string(burst));
    GuessLimit delegate(*clock, file), elevator(*clock, file);
    std::mutex mu;
    std::condition_variable cv;
    int checked = 0, refused = 0, blocks = 0;
    std::vector<std::thread> guesses;
    for (int i = 0; i < burst; i++) {
      guesses.emplace_back([&, i] {
        GuessLimit& through = i % 2 ? delegate : elevator;
        const GuessLimit::Guess g = through.Reserve(1001);
        std::unique_lock l(mu);
        if (!g.allowed) {
          refused++;
          cv.notify_all();
          return;
        }
        checked++;
        blocks += g.blocked;
        cv.notify_all();
        cv.wait(l, [&] { return checked + refused == burst; });
      });
    }
    for (auto& t : guesses) t.join();
    EXPECT_EQ(checked, 5);
    EXPECT_EQ(refused, burst - 5);
    EXPECT_EQ(blocks, 1);
    // The block is the first one's: a minute.
    clock->Advance(59s);
    EXPECT_FALSE(delegate.Reserve(1001).allowed);
    clock->Advance(1s);
    EXPECT_TRUE(elevator.Allowed(1001));
  }
}

// The machine's clocks as a restart leaves them: the wall clock goes on, the time
// since boot starts again from nothing.
class RestartingClock final : public lib::clock::Clock {
 public:
  lib::clock::TimePoint Now() const override { return wall; }
  lib::clock::Duration Monotonic() const override { return sinceBoot; }
  std::shared_ptr<lib::clock::Timer> AfterFunc(lib::clock::Duration, std::function<void()>) override { return nullptr; }
  void Advance(lib::clock::Duration d) {
    wall += d;
    sinceBoot += d;
  }
  lib::clock::TimePoint wall{std::chrono::seconds(1700000000)};
  lib::clock::Duration sinceBoot = std::chrono::hours(24 * 40);
};

// A block set before a restart lasts as long as it said, not as long as the machine had
// been up; one that a clock set back would stretch lasts no longer than the longest
// block, an hour.
TEST(GuessLimit, ABlockLastsItsTimeAcrossARestart) {
  tests::support::TempDir tmp;
  const std::string file = tmp / "guesses";
  RestartingClock clock;
  {
    GuessLimit before(clock, file);
    for (int i = 0; i < 5; i++) before.Failed(1001);
    EXPECT_FALSE(before.Allowed(1001));
  }
  clock.Advance(20s);
  clock.sinceBoot = 5s;  // restarted
  GuessLimit after(clock, file);
  EXPECT_FALSE(after.Allowed(1001));
  clock.Advance(39s);
  EXPECT_FALSE(after.Allowed(1001));
  clock.Advance(1s);
  EXPECT_TRUE(after.Allowed(1001));

  // A second run of failures blocks for two minutes; the wall clock is then set back a
  // day.
  for (int i = 0; i < 5; i++) after.Failed(1001);
  clock.wall -= std::chrono::hours(24);
  GuessLimit later(clock, file);
  EXPECT_FALSE(later.Allowed(1001));
  clock.Advance(std::chrono::hours(1) - 1s);
  EXPECT_FALSE(later.Allowed(1001));
  clock.Advance(1s);
  EXPECT_TRUE(later.Allowed(1001));
}

// The first few refusals of an account within a minute are written; the rest become
// one line at the minute's end. Another account has a budget of its own.
TEST(RefusalEvents, TheFirstFewAreWrittenTheRestCountedInOneLine) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  std::vector<std::string> written;
  RefusalEvents r(*clock, [&](const std::string& t) { written.push_back(t); });
  for (int i = 0; i < 40; i++) r.Refused(1001, "refused " + std::to_string(i));
  r.Refused(1002, "other");
  std::vector<std::string> want;
  for (int i = 0; i < RefusalEvents::kWritten; i++) want.push_back("refused " + std::to_string(i));
  want.push_back("other");
  EXPECT_EQ(written, want);
  clock->Advance(RefusalEvents::kWindow - 1s);
  EXPECT_EQ(written.size(), want.size());
  clock->Advance(1s);
  want.push_back("Refused 35 more requests of uid 1001 within a minute");
  EXPECT_EQ(written, want);
  // A new minute.
  r.Refused(1001, "again");
  want.push_back("again");
  EXPECT_EQ(written, want);
  clock->Advance(RefusalEvents::kWindow * 3);
  EXPECT_EQ(written, want);
}

TEST(RefusalEvents, CallersTextIsQuotedAndCut) {
  EXPECT_EQ(EventQuote("a\nb"), R"("a\nb")");
  EXPECT_EQ(EventQuote(std::string(1000000, 'a')), "\"" + std::string(kEventTextBound, 'a') + "\"...");
}

}  // namespace
}  // namespace quarnc::delegate

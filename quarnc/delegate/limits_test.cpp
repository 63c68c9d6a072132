#include "quarnc/delegate/limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quarnc::delegate {
namespace {

using namespace std::chrono_literals;

// Guesses of one account hold back that account alone, for a time that doubles with
// each further run of failures; a right password starts it afresh.
TEST(GuessLimit, AnAccountThatGuessesIsHeldBackAloneAndLongerEachRun) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  GuessLimit g(*clock);
  const uid_t guesser = 1001, other = 1002;
  auto run = [&] {
    int blocks = 0;
    for (int i = 0; i < GuessLimit::kFreeFailures; i++) {
      EXPECT_TRUE(g.Allowed(guesser)) << i;
      blocks += g.Failed(guesser);
    }
    return blocks;
  };
  EXPECT_EQ(run(), 1);
  EXPECT_FALSE(g.Allowed(guesser));
  EXPECT_TRUE(g.Allowed(other));

  for (auto block : {GuessLimit::kFirstBlock, 2 * GuessLimit::kFirstBlock, 4 * GuessLimit::kFirstBlock}) {
    SCOPED_TRACE(block.count());
    if (block != GuessLimit::kFirstBlock) {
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
  clock->Advance(GuessLimit::kFirstBlock);
  EXPECT_TRUE(g.Allowed(guesser));

  // Failures spread over more than the window never block.
  for (int i = 0; i < 3 * GuessLimit::kFreeFailures; i++) {
    EXPECT_FALSE(g.Failed(other));
    clock->Advance(GuessLimit::kFailureWindow / (GuessLimit::kFreeFailures - 1) + 1s);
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
  for (int i = 0; i < GuessLimit::kFreeFailures; i++) {
    for (uid_t who : {a, b}) {
      GuessLimit& through = i % 2 ? delegate : elevator;
      EXPECT_TRUE(through.Allowed(who)) << who << " " << i;
      EXPECT_EQ(through.Failed(who), i == GuessLimit::kFreeFailures - 1) << who << " " << i;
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
  clock->Advance(GuessLimit::kFirstBlock);
  EXPECT_TRUE(later.Allowed(a));
  EXPECT_TRUE(delegate.Allowed(a));

  // Within one process alike: the right password of one ends no other's block.
  GuessLimit alone(*clock);
  for (int i = 0; i < GuessLimit::kFreeFailures; i++) {
    alone.Failed(a);
    alone.Failed(b);
  }
  alone.Succeeded(b);
  EXPECT_FALSE(alone.Allowed(a));
  EXPECT_TRUE(alone.Allowed(b));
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

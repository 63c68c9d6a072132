/*
 * Checks how environment variables become the process's options, and when a slow release of locks
 * prints its notice. The tests put a map behind the Getenv function, so they neither read nor
 * change real variables, and pass the resulting EngineEnvironment on to FromEnvironment. The
 * notice test runs on a fake clock, so its thirty seconds pass only when the test advances it.
 */
#include "engine1_cmd/config/config.h"

#include <gtest/gtest.h>

#include "engine1/index/boltidx/boltidx.h"
#include "engine1/index/memoryidx/memoryidx.h"
#include "lib/semaphore/semaphore.h"

#include <map>
#include <thread>

namespace engine1_cmd::config {
namespace {

// Returns a Getenv over its own copy of vars; a name that is not in the map gives an empty string,
// which counts as absent. When asked is given, each queried name is appended to it in order, so
// that vector must outlive the returned function.
Getenv From(std::map<std::string, std::string> vars, std::vector<std::string>* asked = nullptr) {
  return [vars = std::move(vars), asked](const char* name) {
    if (asked) asked->push_back(name);
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
}

TEST(EngineEnvironment, ReadsEveryVariable) {
  auto env = ReadEnvironment(From({{"QUARN_ENGINE1_REPOSITORY", "{\"DestinationType\":1002}"},
                                   {"QUARN_ENGINE1_PASSWORD", "key"},
                                   {"QUARN_DEVICE_ID", "dev"},
                                   {"QUARN_JOB_ID", "job"},
                                   {"QUARN_SOURCE_ID", "src"},
                                   {"QUARN_DESTINATION_ID", "dst"},
                                   {"QUARN_LIMIT_VAULT_SPEED_BPS", "1048576"},
                                   {"QUARN_REDUCE_DISK_CONCURRENCY", "0"},
                                   {"QUARN_ON_DISK_INDEXES", "0"}}));
  ASSERT_TRUE(env);
  EXPECT_EQ(env->Repository, "{\"DestinationType\":1002}");
  EXPECT_EQ(env->Password, "key");
  EXPECT_EQ(env->DeviceID, "dev");
  EXPECT_EQ(env->JobID, "job");
  EXPECT_EQ(env->SourceID, "src");
  EXPECT_EQ(env->DestinationID, "dst");
  EXPECT_EQ(env->SpeedLimitBps, 1048576);
  // Any text at all switches these on, even "0".
  EXPECT_TRUE(env->ReduceDiskConcurrency);
  EXPECT_TRUE(env->OnDiskIndexes);

  GlobalOptions o = FromEnvironment(*env);
  EXPECT_EQ(o.Repo, env->Repository);
  EXPECT_EQ(o.Password, "key");
  EXPECT_EQ(o.DeviceID, "dev");
  EXPECT_EQ(o.JobID, "job");
  EXPECT_TRUE(o.BackupReduceDiskConcurrency);
  // The factory is held by its base type, so a cast is what shows that OnDiskIndexes selected the
  // on-disk kind.
  EXPECT_NE(dynamic_cast<engine1::index::boltidx::BoltIndexFactory*>(o.IndexStorageType.get()), nullptr);
}

// Only the device is set, so the defaults are covered too: indexes in memory, and a SpeedLimit
// object that exists although no limit was given.
TEST(GlobalOptions, AccessLimitsOfTheProcess) {
  auto env = ReadEnvironment(From({{"QUARN_DEVICE_ID", "d"}}));
  ASSERT_TRUE(env);
  GlobalOptions o = FromEnvironment(*env);
  EXPECT_FALSE(o.BackupReduceDiskConcurrency);
  EXPECT_NE(dynamic_cast<engine1::index::memoryidx::MemoryIndexFactory*>(o.IndexStorageType.get()), nullptr);
  EXPECT_TRUE(o.Vlimit.SanitiseErrors);
  ASSERT_NE(o.Vlimit.SpeedLimit, nullptr);
  ASSERT_NE(o.Vlimit.ConnLimit, nullptr);
  // Exactly ten connections at a time.
  for (int i = 0; i < 10; ++i) o.Vlimit.ConnLimit->GetToken();
  // All ten tokens are out, so an eleventh request has to fail. The context is cancelled
  // beforehand so that the request gives up instead of waiting for a token that nobody releases.
  auto [done, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  cancel();
  EXPECT_FALSE(o.Vlimit.ConnLimit->MaybeGetToken(done));
  for (int i = 0; i < 10; ++i) o.Vlimit.ConnLimit->ReleaseToken();
}

TEST(EngineEnvironment, MissingDeviceStopsBeforeTheRestIsRead) {
  std::vector<std::string> asked;
  auto env = ReadEnvironment(From({{"QUARN_SOURCE_ID", "src"}}, &asked));
  ASSERT_FALSE(env);
  EXPECT_EQ(env.error().Text(), "Missing device ID: QUARN_DEVICE_ID is not set");
  // The job ID is still asked for before the missing device is reported, while the source ID is
  // never reached although the map has it.
  EXPECT_EQ(asked, (std::vector<std::string>{"QUARN_ENGINE1_REPOSITORY", "QUARN_ENGINE1_PASSWORD",
                                             "QUARN_DEVICE_ID", "QUARN_JOB_ID"}));
}

TEST(EngineEnvironment, DefaultsWhenAbsent) {
  auto env = ReadEnvironment(From({{"QUARN_DEVICE_ID", "d"}}));
  ASSERT_TRUE(env);
  EXPECT_EQ(env->Repository, "");
  EXPECT_FALSE(env->SpeedLimitBps);
  EXPECT_FALSE(env->ReduceDiskConcurrency);
  EXPECT_FALSE(env->OnDiskIndexes);
}

TEST(EngineEnvironment, SpeedLimitIsAPositiveDecimal) {
  struct Case {
    const char* text;
    std::optional<int64_t> limit;
  };
  // Signs and leading zeros are read as decimal (010 is 10, not 8), but a blank on either side
  // spoils the number. The largest signed 64-bit value passes; one more is out of range and
  // therefore unlimited.
  const Case cases[] = {
      {"", std::nullopt},        {"0", std::nullopt},      {"-5", std::nullopt},
      {"fast", std::nullopt},    {"1048576", 1048576},     {"+7", 7},
      {"010", 10},               {"0x10", std::nullopt},   {"1.5", std::nullopt},
      {" 5", std::nullopt},      {"5 ", std::nullopt},     {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt}, {"+", std::nullopt}, {"-0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSpeedLimit(c.text), c.limit) << c.text;
}

TEST(ReleaseWithNotice, NoticeOnlyWhenTheReleaseTakesOver30Seconds) {
  lib::clock::FakeClock clock;
  int notices = 0;
  // An Error is true when it carries a failure, so ASSERT_FALSE means success here. The clock
  // moves on afterwards to show that a finished release leaves no notice pending.
  ASSERT_FALSE(ReleaseWithNotice([] { return Error(); }, [&] { ++notices; }, clock));
  clock.Advance(std::chrono::minutes(5));
  EXPECT_EQ(notices, 0);

  // A slow release: the notice comes once, at 30 seconds, and the release's result stays.
  std::atomic<bool> release_started = false, finish = false;
  Error result;
  // The release blocks until finish is set, so it needs a thread of its own while this one moves
  // the clock.
  std::thread t([&] {
    result = ReleaseWithNotice(
        [&] {
          release_started = true;
          while (!finish) std::this_thread::yield();
          return lib::errors::New("lock file busy");
        },
        [&] { ++notices; }, clock);
  });
  while (!release_started) std::this_thread::yield();
  clock.Advance(std::chrono::seconds(29));
  EXPECT_EQ(notices, 0);
  // 29 + 1 seconds reaches the limit exactly, and that is already enough for the notice.
  clock.Advance(std::chrono::seconds(1));
  EXPECT_EQ(notices, 1);
  clock.Advance(std::chrono::minutes(5));
  EXPECT_EQ(notices, 1);
  finish = true;
  // The thread writes result, so it may be read only after the join.
  t.join();
  EXPECT_EQ(result.Text(), "lock file busy");
}

}  // namespace
}  // namespace engine1_cmd::config

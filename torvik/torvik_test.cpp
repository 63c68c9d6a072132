/*
 * Checks two parts of the entry code: decoding a stream line, which is base64 around a JSON array
 * of strings, and cancelling the root context on console interrupts.
 */
#include "torvik/torvik.h"

#include <gtest/gtest.h>

#include <csignal>


#include "lib/encoding/base64/base64.h"

namespace torvik {
namespace {

using lib::encoding::base64::EncodeToString;

TEST(StreamLine, DecodesTheArgumentList) {
  struct Case {
    std::string json;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {R"(["version"])", {"version"}},
      {R"(["engine","init","--x=1"])", {"engine", "init", "--x=1"}},
      {"[]", {}},
      {"null", {}},
      {R"( [ "a b" , "\u00e9\"\\\n" ] )", {"a b", "\xc3\xa9\"\\\n"}},
      {R"(["\ud83d\ude00"])", {"\xf0\x9f\x98\x80"}},
  };
  for (const auto& c : cases) {
    auto r = DecodeStreamLine(EncodeToString(c.json));
    ASSERT_TRUE(r) << c.json << ": " << r.error().Text();
    EXPECT_EQ(*r, c.args) << c.json;
  }
}

TEST(StreamLine, RefusesWhatIsNotAnArrayOfStrings) {
  for (const char* json : {"", "[", "[\"a\"", "[1]", "{\"a\":\"b\"}", "\"version\"", "[\"a\",]", "[\"a\"] x",
                           "[\"a\\q\"]"}) {
    EXPECT_FALSE(DecodeStreamLine(EncodeToString(json))) << json;
  }
  // Offsets count from zero: "not" fills 0 to 2, so the space at 3 is reported.
  auto r = DecodeStreamLine("not base64!");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "illegal base64 data at input byte 3");
  // Padding is required.
  EXPECT_FALSE(DecodeStreamLine("WyJ2ZXJzaW9uIl0"));
}

TEST(CatchSignals, EveryInterruptCancelsTheRootContextAndTheProcessGoesOn) {
  auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  // Must precede the first raise, since SIGINT's default action would end the test process.
  catchSignals(cancel);
  ASSERT_FALSE(ctx.Done());
  std::raise(SIGINT);
  // Cancellation comes from another task, so block here before reading Err().
  ctx.Wait();
  EXPECT_TRUE(lib::errors::Is(ctx.Err(), lib::context::Canceled()));
  std::raise(SIGTERM);  // changes nothing, ends nothing
  std::raise(SIGINT);
  EXPECT_TRUE(ctx.Done());
}

}  // namespace
}  // namespace torvik

/*
 * Checks the database lookup without an Exchange server. Both decoders get literal input and must
 * turn an empty result into an error, not an empty list. The retry runs on a fake clock with a
 * scripted attempt, so its pauses cost no real time. The last test makes one real attempt with
 * both ways disabled, which changes the working folder and environment of the whole process until
 * it puts them back.
 */
#include "quarnc/tasks/edbbrowse/edbbrowse.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "lib/clock/clock.h"
#include "tests/support/clock_driver.h"
#include "tests/support/temp_dir.h"

namespace quarnc::tasks::edbbrowse {
namespace {

TEST(EdbBrowse, PowerShellOutputDecodes) {
  // One database comes as a bare object; keys in any case.
  auto one = DecodePSOutput(R"({"name":"DB1","GUID":"1b2c","ServerName":"SRV1","CircularLoggingEnabled":true})");
  ASSERT_TRUE(one) << one.error().Text();
  EXPECT_EQ(*one, (EdbList{{"DB1", "1b2c", "SRV1", true}}));
  EXPECT_EQ(FormatGUIDToName(*one), "{\"1b2c\":\"DB1\"}\n");
  EXPECT_EQ(FormatList(*one), "[{\"Name\":\"DB1\",\"Guid\":\"1b2c\",\"ServerName\":\"SRV1\",\"CircularLoggingEnabled\":true}]\n");

  // Entries without a server name or logging flag still decode.
  auto two = DecodePSOutput(R"([{"Name":"A","Guid":"g"},{"Name":"B","Guid":"g"}])");
  ASSERT_TRUE(two);
  // A repeated GUID keeps the later entry.
  EXPECT_EQ(FormatGUIDToName(*two), "{\"g\":\"B\"}\n");

  auto none = DecodePSOutput("[]");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Text(), "No EDB databases found.");
  // JSON that is cut off is an error too.
  EXPECT_FALSE(DecodePSOutput("{\"Name\":"));
}

TEST(EdbBrowse, WriterComponentsGiveDatabases) {
  vssbrowse::SingleWriterComponents listing;
  // Only the first two entries are databases. Each of the others breaks one condition: not
  // selectable, another component type, a path one level too deep, and a path with no server part.
  listing.Components = {
      {"Microsoft Exchange Server\\Microsoft Information Store\\SRV1", "0d3e6f1a-aaaa", "VSS_CT_FILEGROUP", true},
      {"Exchange Server\\Microsoft Information Store\\srv2", "abc", "VSS_CT_FILEGROUP", true},
      {"Microsoft Exchange Server\\Microsoft Information Store\\SRV1", "not-selectable", "VSS_CT_FILEGROUP", false},
      {"Microsoft Exchange Server\\Microsoft Information Store\\SRV1", "database", "VSS_CT_DATABASE", true},
      {"Microsoft Exchange Server\\Microsoft Information Store\\SRV1\\x", "deeper", "VSS_CT_FILEGROUP", true},
      {"Microsoft Exchange Server\\Microsoft Information Store", "top", "VSS_CT_FILEGROUP", true},
  };
  auto got = DatabasesFromComponents(listing);
  ASSERT_TRUE(got) << got.error().Text();
  // The display name takes at most four characters of the GUID: "0d3e6f1a-aaaa" gives "0d3e...",
  // while "abc" stays whole and still gets the dots.
  EXPECT_EQ(*got, (EdbList{{"Database '0d3e...' on server 'SRV1'", "0d3e6f1a-aaaa", "SRV1", false},
                           {"Database 'abc...' on server 'srv2'", "abc", "srv2", false}}));

  listing.Components.resize(0);
  got = DatabasesFromComponents(listing);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Text(), "No databases found.");

  // The listing's own error takes precedence over "No databases found.", though the component list
  // is still empty.
  listing.Err = lib::errors::New("Writer not found");
  EXPECT_EQ(DatabasesFromComponents(listing).error().Text(), "Writer not found");
  listing.Comments = {"first", "second"};
  EXPECT_EQ(DatabasesFromComponents(listing).error().Text(), "first: \nsecond: \nWriter not found");
}

TEST(EdbBrowse, LookupGivesUpAfterTenAttempts) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(lib::context::Context::Background(), clock);
  int attempts = 0;
  Result<EdbList> got;
  tests::support::DriveUntilDone(*clock, {[&] {
    got = GetCompleteDetailsWith(ctx, [&](const lib::context::Context&) -> Result<EdbList> {
      ++attempts;
      return std::unexpected(lib::errors::New("child failed\nPowershell access disabled"));
    });
  }});
  // At ten seconds apart the eighth attempt comes at 70 seconds, already past the 60-second bound,
  // so here the minimum of ten attempts decides the end.
  EXPECT_EQ(attempts, 10);
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Text().starts_with("Retried 10 times over ")) << got.error().Text();
  EXPECT_TRUE(got.error().Text().ends_with(": child failed\nPowershell access disabled")) << got.error().Text();

  // A success on the third attempt ends the retry with its list.
  attempts = 0;
  tests::support::DriveUntilDone(*clock, {[&] {
    got = GetCompleteDetailsWith(ctx, [&](const lib::context::Context&) -> Result<EdbList> {
      if (++attempts < 3) return std::unexpected(lib::errors::New("not yet"));
      return EdbList{{"DB1", "g", "S", false}};
    });
  }});
  ASSERT_TRUE(got);
  EXPECT_EQ(attempts, 3);
}

TEST(EdbBrowse, OneAttemptReportsTheChildThenPowerShell) {
  // PowerShell switched off and no torvik to start here: both ways fail, the child's
  // error first.
  tests::support::TempDir empty{"edbbrowse"};
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(empty.Path().c_str()), 0);
  const char* old = std::getenv("QUARN_BLOCK_POWERSHELL");
  // Copied because setenv may invalidate the pointer from getenv; nullopt keeps an unset variable
  // apart from one set to an empty string.
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("QUARN_BLOCK_POWERSHELL", "1", 1);
  auto got = GetCompleteDetails_NoRetry(lib::context::Context::Background());
  if (saved) ::setenv("QUARN_BLOCK_POWERSHELL", saved->c_str(), 1);
  else ::unsetenv("QUARN_BLOCK_POWERSHELL");
  // Restored before the checks on the result, since a failing ASSERT returns from the test at
  // once.
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_FALSE(got);
  const std::string text = got.error().Text();
  EXPECT_TRUE(text.ends_with("\nPowershell access disabled")) << text;
  EXPECT_NE(text.find("Couldn't start process"), std::string::npos) << text;
}

}  // namespace
}  // namespace quarnc::tasks::edbbrowse

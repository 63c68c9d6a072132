/*
 * Checks how a profile is decoded, repaired, reset and queried, using a fake clock so that
 * creation times can be compared exactly. The golden test works on documents from the testdata
 * folder, with the expected one squeezed by Compact before the comparison; the other tests use
 * short inline documents or records built by hand. Two tests repair a second time, because a
 * repaired profile must come through unchanged. Generated GUIDs differ from run to run, so they
 * are checked by shape, length or difference.
 */
#include "libquarn/userprofile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "quarnc/sz/source_dir.h"

namespace libquarn {
namespace {

using lib::clock::FakeClock;

// A file that cannot be opened gives an empty string and no error, which is why the golden test
// asserts that both texts are non-empty. Binary mode keeps the bytes as stored.
std::string ReadTestdata(const std::string& name) {
  std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/libquarn/testdata/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The hand-written expectation is laid out for reading: drop the blanks and line
// breaks between tokens (none of its texts holds white space that matters outside
// strings; inside strings everything is kept).
std::string Compact(std::string_view s) {
  std::string out;
  bool inString = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (inString) {
      out += c;
      // A backslash is copied together with the character after it, so an escaped quote does not
      // end the string. In "a\" b" the blank is therefore kept.
      if (c == '\\' && i + 1 < s.size()) out += s[++i];
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
      out += c;
    } else if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
      out += c;
    }
  }
  return out;
}

// A failed encoding is recorded as a test failure but still returns a string, so the calling test
// goes on and its comparisons show the rest.
std::string Enc(const UserProfileConfig& p) {
  auto s = p.ToJSON();
  EXPECT_TRUE(s) << s.error().Text();
  return s ? *s : "";
}

// The comparison is byte for byte, member order included. The input has to bring its own
// CreationGUID, since a generated one could not match the stored expectation.
TEST(UserProfileTest, GoldenProfileRoundTrip) {
  FakeClock clock;
  std::string input = ReadTestdata("profile_input.json");
  std::string want = Compact(ReadTestdata("profile_repaired.json"));
  ASSERT_FALSE(input.empty());
  ASSERT_FALSE(want.empty());

  UserProfileConfig p;
  lib::Error err = p.InitFromJSON(input, clock);
  ASSERT_FALSE(err) << err.Text();
  std::string got = Enc(p);
  EXPECT_EQ(got, want);

  p.Repair(clock);
  EXPECT_EQ(Enc(p), got) << "a second repair changed the profile";

  // The written form must be a fixed point: decoding it, repairing it and encoding it again gives
  // the same text.
  UserProfileConfig again;
  ASSERT_FALSE(again.InitFromJSON(got, clock));
  EXPECT_EQ(Enc(again), got);

  // What the consumers read from the repaired record.
  EXPECT_TRUE(p.CanBackupRule("r-1"));
  EXPECT_FALSE(p.CanBackupRule("r-2"));  // its vault is gone, the rule stays
  EXPECT_FALSE(p.CanBackupRule("r-3"));  // deleted with its item
  // CanBackupRule is false both for a deleted rule and for a kept one without its vault, so the
  // map itself has to be asked which of the two happened.
  EXPECT_FALSE(p.BackupRules->contains("r-3"));
  EXPECT_TRUE(p.CanBackupPair("s-mongo", "v-b2"));
  // Each ID is looked up in its own map, so swapped arguments find nothing.
  EXPECT_FALSE(p.CanBackupPair("v-b2", "s-mongo"));
  EXPECT_EQ(p.Destinations->at("v-b2").DestinationType, DestinationTypeB2);
}

TEST(UserProfileTest, EmptyDocumentGetsEveryDefault) {
  FakeClock clock(lib::clock::TimePoint(std::chrono::seconds(1700000123)));
  UserProfileConfig p;
  ASSERT_FALSE(p.InitFromJSON("{}", clock));
  EXPECT_EQ(p.LanguageCode, "en_US");
  EXPECT_EQ(p.LocalTimezone, "UTC");
  EXPECT_EQ(p.CreateTime, 1700000123);
  // The shape of a random (version 4) UUID: the third group opens with 4 and the fourth with 8, 9,
  // a or b.
  EXPECT_TRUE(std::regex_match(p.CreationGUID,
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << p.CreationGUID;
  std::string text = Enc(p);
  // After a repair the containers exist, so they are written as [] or {} and not as null.
  // PasswordHash is written even when empty.
  for (const char* member : {"\"Emails\":[]", "\"OverrideEmailSettings\":{}", "\"Destinations\":{}", "\"Sources\":{}",
                             "\"BackupRules\":{}", "\"Devices\":{}", "\"PasswordHash\":\"\""}) {
    EXPECT_NE(text.find(member), std::string::npos) << member << " in " << text;
  }
  // PasswordRecovery carries kOmitEmpty, unlike PasswordHash, so an empty one leaves no trace in
  // the document.
  EXPECT_EQ(text.find("PasswordRecovery"), std::string::npos);
  // The start and the end of the text are compared because members are written in the order
  // JsonMembers lists them.
  EXPECT_TRUE(text.starts_with("{\"Username\":\"\",\"AccountName\":\"\",\"LocalTimezone\":\"UTC\",\"LanguageCode\":\"en_US\""))
      << text;
  EXPECT_TRUE(text.ends_with(",\"PasswordFormat\":0,\"PasswordHash\":\"\",\"CreateTime\":1700000123,\"CreationGUID\":\"" +
                             p.CreationGUID + "\"}"))
      << text;

  // Same document and same clock, yet another GUID: it must not be derived from the time.
  UserProfileConfig other;
  ASSERT_FALSE(other.InitFromJSON("{}", clock));
  EXPECT_NE(other.CreationGUID, p.CreationGUID);
}

TEST(UserProfileTest, MalformedDocumentFailsAndIsStillRepaired) {
  FakeClock clock;
  UserProfileConfig p;
  // The text breaks off inside the Emails array, whose number would also be of the wrong type; the
  // expected message is the one for broken syntax.
  lib::Error err = p.InitFromJSON(R"({"Username":"alice.user","Emails":[1,)", clock);
  ASSERT_TRUE(err);
  EXPECT_TRUE(std::regex_search(err.Text(), std::regex("^parse error: .+ near offset [0-9]+ of '.*'$"))) << err.Text();
  EXPECT_EQ(p.LanguageCode, "en_US");
  EXPECT_TRUE(p.Emails && p.Sources && p.Destinations && p.BackupRules && p.Devices && p.OverrideEmailSettings);

  UserProfileConfig q;
  // Valid JSON with a member of the wrong type is the other way to fail, and it must leave a
  // repaired record as well.
  err = q.InitFromJSON(R"({"Username":5})", clock);
  ASSERT_TRUE(err);
  EXPECT_NE(err.Text().find("expected string"), std::string::npos) << err.Text();
  EXPECT_EQ(q.LocalTimezone, "UTC");
}

TEST(UserProfileTest, CreateTimeBroughtToSeconds) {
  FakeClock clock;
  // 1500000000123 loses three digits and 1500000000123456 six. 9999999999 is the largest value
  // here taken as seconds; 10000000000, one more, is already cut to 10000000. A negative time
  // passes unchanged. Zero has no row because Repair would fill it from the clock.
  struct Case {
    int64_t in, want;
  } cases[] = {{1500000000123, 1500000000}, {1500000000123456, 1500000000}, {9999999999, 9999999999},
               {10000000000, 10000000}, {-5, -5}};
  for (auto c : cases) {
    UserProfileConfig p;
    p.CreateTime = c.in;
    p.Repair(clock);
    EXPECT_EQ(p.CreateTime, c.want) << c.in;
  }
}

TEST(UserProfileTest, EmailEntriesHoldingCommasAreSplit) {
  FakeClock clock;
  // Uncut entries come first in their old order, then the pieces in theirs: "p,q", "r", "s,t"
  // becomes r, p, q, s, t. Blanks, empty pieces and duplicates survive.
  struct Case {
    std::vector<std::string> in, want;
  } cases[] = {
      {{"a@x.org,b@x.org", "c@x.org"}, {"c@x.org", "a@x.org", "b@x.org"}},
      {{"a@x.org, b@x.org"}, {"a@x.org", " b@x.org"}},
      {{"a@x.org,"}, {"a@x.org", ""}},
      {{",a@x.org,,b"}, {"", "a@x.org", "", "b"}},
      {{"a@x.org", "a@x.org,b@x.org"}, {"a@x.org", "a@x.org", "b@x.org"}},
      {{"p,q", "r", "s,t"}, {"r", "p", "q", "s", "t"}},
      {{"plain@x.org"}, {"plain@x.org"}},
  };
  for (const auto& c : cases) {
    UserProfileConfig p;
    p.Emails = c.in;
    p.Repair(clock);
    EXPECT_EQ(*p.Emails, c.want) << ::testing::PrintToString(c.in);
    // No entry holds a comma any more, so the order must not shift again.
    p.Repair(clock);
    EXPECT_EQ(*p.Emails, c.want) << "second repair";
  }

  // The override of a cut entry moves to each piece, replacing what a piece had.
  UserProfileConfig p;
  p.Emails = {"a@x.org,b@x.org", "b@x.org"};
  // The two settings differ, one report of type 7 against an empty list, so Equals can tell which
  // of them survived.
  UserCustomEmailSettings joined, own;
  joined.Reports.emplace(1);
  (*joined.Reports)[0].ReportType = 7;
  own.Reports.emplace();
  p.OverrideEmailSettings.emplace();
  (*p.OverrideEmailSettings)["a@x.org,b@x.org"] = joined;
  (*p.OverrideEmailSettings)["b@x.org"] = own;
  p.Repair(clock);
  // The address that stood alone moves to the front, and its second copy from the cut entry is not
  // merged with it.
  EXPECT_EQ(*p.Emails, (std::vector<std::string>{"b@x.org", "a@x.org", "b@x.org"}));
  EXPECT_FALSE(p.OverrideEmailSettings->contains("a@x.org,b@x.org"));
  ASSERT_TRUE(p.OverrideEmailSettings->contains("a@x.org"));
  EXPECT_TRUE(p.OverrideEmailSettings->at("a@x.org").Equals(joined));
  EXPECT_TRUE(p.OverrideEmailSettings->at("b@x.org").Equals(joined));
}

TEST(UserProfileTest, RulesOfDeletedItemsGoThoseOfDeletedVaultsStay) {
  FakeClock clock;
  UserProfileConfig p;
  // Reset leaves the containers present, which the dereferences below need.
  p.Reset("alice.user", clock);
  (*p.Sources)["s"] = SourceConfig{};
  (*p.Destinations)["v"] = DestinationConfig{};
  BackupRuleConfig ok, noItem, noVault;
  ok.Source = "s", ok.Destination = "v";
  noItem.Source = "gone", noItem.Destination = "v";
  noVault.Source = "s", noVault.Destination = "gone";
  (*p.BackupRules)["ok"] = ok;
  (*p.BackupRules)["no-item"] = noItem;
  (*p.BackupRules)["no-vault"] = noVault;
  p.Repair(clock);
  EXPECT_TRUE(p.BackupRules->contains("ok"));
  EXPECT_FALSE(p.BackupRules->contains("no-item"));
  ASSERT_TRUE(p.BackupRules->contains("no-vault"));
  EXPECT_TRUE(p.CanBackupRule("ok"));
  EXPECT_FALSE(p.CanBackupRule("no-vault"));
  EXPECT_FALSE(p.CanBackupRule("missing"));
  EXPECT_TRUE(p.BackupRules->at("no-vault").Schedules.has_value());  // repaired too
}

TEST(UserProfileTest, ResetMakesANewAccountProfile) {
  FakeClock clock(lib::clock::TimePoint(std::chrono::seconds(1600000000)));
  UserProfileConfig p;
  p.AccountName = "kept";
  p.LanguageCode = "fr_FR";
  p.Sources.emplace()["old"] = SourceConfig{};
  p.Reset("bob.user", clock);
  EXPECT_EQ(p.Username, "bob.user");
  // Reset does not touch the account name, while the language set above goes back to its default.
  EXPECT_EQ(p.AccountName, "kept");
  EXPECT_EQ(p.LanguageCode, "en_US");
  EXPECT_EQ(p.CreateTime, 1600000000);
  EXPECT_TRUE(p.Sources->empty());
  // 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(p.CreationGUID.size(), 36u);
}

TEST(UserProfileTest, UnusedNames) {
  UserProfileConfig p;
  // The record has not been repaired, so Sources is still absent and the wanted name comes back as
  // it is.
  EXPECT_EQ(p.GetUnusedSourceName("Documents"), "Documents");
  p.Sources.emplace();
  SourceConfig a, b, c;
  a.Description = "Documents";
  b.Description = "Documents (2)";
  c.Description = "documents";
  (*p.Sources)["a"] = a;
  (*p.Sources)["b"] = b;
  EXPECT_EQ(p.GetUnusedSourceName("Documents"), "Documents (3)");
  EXPECT_EQ(p.GetUnusedSourceName("Music"), "Music");
  p.Sources->clear();
  (*p.Sources)["c"] = c;
  // Only "documents" is left in the map, and names that differ in case do not clash.
  EXPECT_EQ(p.GetUnusedSourceName("Documents"), "Documents");

  DestinationConfig v;
  v.Description = "Vault";
  p.Destinations.emplace()["v"] = v;
  EXPECT_EQ(p.GetUnusedDestinationName("Vault"), "Vault (2)");
  // Vaults and Protected Items are separate name spaces: the vault called "Vault" does not take
  // the name from an item.
  EXPECT_EQ(p.GetUnusedSourceName("Vault"), "Vault");
}

TEST(UserProfileTest, WellFormedUsernames) {
  // Length is counted in bytes and checked first: "abc\xc3" has four, so its bad byte is not
  // reached. "jos\xc3\xa9s" has six, passes the length check and fails at \xc3.
  struct Case {
    std::string name;
    std::string error;  // empty: well formed
  } cases[] = {
      {"alice", "Usernames must be at least 6 characters"},
      {"", "Usernames must be at least 6 characters"},
      {"al ice1", "Disallowed character in username"},
      {"a_@.-9", ""},
      {"Alice.User-01@example.com", ""},
      {"jos\xc3\xa9s", "Disallowed character in username"},
      {"abc\xc3", "Usernames must be at least 6 characters"},
      {"abcdef\n", "Disallowed character in username"},
  };
  for (const auto& c : cases) {
    lib::Error e = CheckIsWellFormedUsername(c.name);
    EXPECT_EQ(e ? e.Text() : "", c.error) << c.name;
  }
}

}  // namespace
}  // namespace libquarn

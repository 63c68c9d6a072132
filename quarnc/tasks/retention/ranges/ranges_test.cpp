/*
 * Builds small profiles and snapshot lists from text literals, asks the retention code which
 * snapshots may go, and compares the answer with hand-worked sets. Most checks go through
 * FindRemovableSnapshots, which picks a policy per item; two call GetRemovable directly to see the
 * order of its result and of the events it sorts. The moment of judgement is passed in as a fixed
 * value, so results don't depend on the day the tests run. Only the last test reads the real clock
 * and changes process state, the TZ variable, which it puts back.
 */
#include "quarnc/tasks/retention/ranges/ranges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "lib/json/record.h"

namespace quarnc::tasks::retention::ranges {
namespace {

using libquarn::Engine1SnapshotList;
using libquarn::RetentionPolicy;
using libquarn::RetentionRange;
using libquarn::UserProfileConfig;

// Text that does not parse fails the test but does not stop it: the default Time is returned, so
// later checks in the same test may fail as a consequence. Look at the first failure.
lib::json::Time T(const char* text) {
  auto t = lib::json::Time::ParseRFC3339(text);
  EXPECT_TRUE(t.has_value()) << text;
  return t.value_or(lib::json::Time());
}

// The zone is a fixed offset without clock changes, so a calendar day in it is 24 hours long.
// Cases about daylight saving need AtIn instead.
Now At(const char* text, int zone_offset_seconds = 0) {
  return Now{T(text), cctz::fixed_time_zone(cctz::seconds(zone_offset_seconds))};
}

RetentionPolicy Ranges(std::vector<RetentionRange> ranges) {
  return RetentionPolicy{libquarn::RetentionModeKeepOnlyRanges, std::move(ranges)};
}

// The profile knows one vault, V1, and has neither Sources nor Devices, so the vault's default
// decides for every item until a test adds overrides.
UserProfileConfig ProfileWith(const RetentionPolicy& vault_default) {
  UserProfileConfig p;
  // The map has to exist before it is dereferenced on the next line.
  p.Destinations.emplace();
  (*p.Destinations)["V1"].DefaultRetention = vault_default;
  return p;
}

// The time stays text, not a parsed value, so that a test can also hand over one that does not
// read.
struct Snap {
  const char* id;
  const char* time;
  const char* item = "S1";
};

// Entries are keyed by id, so a repeated id would overwrite the earlier snapshot instead of adding
// one. Ids must therefore differ even between items.
Engine1SnapshotList List(const std::vector<Snap>& snaps) {
  Engine1SnapshotList list;
  for (const Snap& s : snaps) {
    list[s.id].Time = s.time;
    list[s.id].SourceRef = s.item;
  }
  return list;
}

// For tests that expect success in vault V1. The warnings are dropped; a test that cares about
// them calls FindRemovableSnapshots itself. A failure also returns an empty set, so it is the
// check on has_value, not the comparison of sets, that tells an error from "nothing to remove".
std::set<std::string> Removable(const UserProfileConfig& p, const Engine1SnapshotList& list, const Now& now) {
  auto r = FindRemovableSnapshots(p, "V1", list, now);
  // The text after << is only evaluated when the check fails, which is when there is an error to
  // read.
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().Text());
  return r ? r->IDs : std::set<std::string>{};
}

// One range judged alone over one item's snapshots. The newest snapshot never belongs in the
// expected set, whatever the range says, so a case needs at least one older snapshot to show
// anything.
struct RangeCase {
  const char* name;
  RetentionRange range;
  const char* now;
  int zone;  // seconds east of UTC of the local zone
  std::vector<Snap> snaps;
  std::set<std::string> removable;
  // When set, the numeric offset in zone is ignored.
  const char* zoneName = nullptr;  // a zone with daylight saving in place of the offset
};

// Needs the time zone database of the machine. If the zone does not load, the check fails and tz
// stands for UTC, so the daylight saving cases would then be judged with the wrong cut.
Now AtIn(const char* text, const char* zone) {
  cctz::time_zone tz;
  EXPECT_TRUE(cctz::load_time_zone(zone, &tz)) << zone;
  return Now{T(text), tz};
}

// The cases put snapshots a second or so either side of a cut, because the ranges treat the cut
// itself differently: 902 drops a snapshot taken exactly at it, while 903 still keeps one exactly
// 7x24 hours old.
TEST(RetentionRanges, EachRangeAtItsBoundaries) {
  const int plus2 = 2 * 3600;
  // Some of the arithmetic: 31 March less one month is 31 February, and with 28 days in February
  // 2026 that runs over to 3 March. In the 903 offset case, 23:30+02:00 is on 8 June and
  // 00:30+02:00 on 9 June by their own offsets, so both are the first of a day and only 01:30
  // goes. In the first 905 case March is four months before July, outside Months 3, so mar31 goes
  // although its day matches.
  const std::vector<RangeCase> cases = {
      {"901: its own second is not newer",
       {.Type = 901, .Timestamp = 1780272000 /* 2026-06-01T00:00:00Z */},
       "2026-06-10T12:00:00Z",
       0,
       {{"same", "2026-06-01T00:00:00.9Z"}, {"after", "2026-06-01T00:00:01Z"}, {"before", "2026-05-31T23:59:59Z"},
        {"newest", "2026-06-09T00:00:00Z"}},
       {"same", "before"}},
      {"901: a time in the future keeps nothing but the newest",
       {.Type = 901, .Timestamp = 1900000000},
       "2026-06-10T12:00:00Z",
       0,
       {{"a", "2026-06-01T00:00:00Z"}, {"b", "2026-06-02T00:00:00Z"}, {"newest", "2026-06-09T00:00:00Z"}},
       {"a", "b"}},
      {"902: 31 March less one month is 3 March",
       {.Type = 902, .Months = 1},
       "2026-03-31T12:00:00Z",
       0,
       {{"at", "2026-03-03T12:00:00Z"}, {"after", "2026-03-03T12:00:01Z"}, {"older", "2026-03-02T23:00:00Z"},
        {"newest", "2026-03-30T00:00:00Z"}},
       {"at", "older"}},
      {"902: the calendar step is taken in the local zone",
       {.Type = 902, .Months = 1},
       "2026-03-31T10:00:00Z",  // 12:00 at +02:00
       plus2,
       {{"at", "2026-03-03T12:00:00+02:00"}, {"after", "2026-03-03T10:00:01Z"}, {"newest", "2026-03-30T00:00:00Z"}},
       {"at"}},
      {"902: one day keeps 23 hours and drops 25",
       {.Type = 902, .Days = 1},
       "2026-06-10T12:00:00Z",
       0,
       {{"h23", "2026-06-09T13:00:00Z"}, {"h25", "2026-06-09T11:00:00Z"}, {"newest", "2026-06-10T11:00:00Z"}},
       {"h25"}},
      // Two calendar days back from 12:00 on the day after a change of the clocks is
      // 12:00 in the other offset: 47 or 49 hours, never 48.
      {"902: days are calendar days across the change to summer time",
       {.Type = 902, .Days = 2},
       "2026-03-30T10:00:00Z",  // 12:00 summer time; the cut is 28 March 12:00 winter time, 11:00Z
       0,
       {{"cut", "2026-03-28T10:30:00Z"}, {"in", "2026-03-28T11:00:01Z"}, {"newest", "2026-03-30T09:00:00Z"}},
       {"cut"},
       "Europe/Berlin"},
      {"902: days are calendar days across the change to winter time",
       {.Type = 902, .Days = 2},
       "2026-10-26T11:00:00Z",  // 12:00 winter time; the cut is 24 October 12:00 summer time, 10:00Z
       0,
       {{"in", "2026-10-24T10:30:00Z"}, {"out", "2026-10-24T10:00:00Z"}, {"newest", "2026-10-26T09:00:00Z"}},
       {"out"},
       "Europe/Berlin"},
      {"902: weeks and days add up",
       {.Type = 902, .Days = 1, .Weeks = 1},
       "2026-06-10T12:00:00Z",
       0,
       {{"in", "2026-06-02T12:00:01Z"}, {"out", "2026-06-02T12:00:00Z"}, {"newest", "2026-06-10T11:00:00Z"}},
       {"out"}},
      {"903: exactly 7x24 hours counts, a second more does not; a day keeps its first",
       {.Type = 903, .Days = 7},
       "2026-06-10T12:00:00Z",
       0,
       {{"edge", "2026-06-03T12:00:00Z"}, {"older", "2026-06-03T11:59:59Z"}, {"d5a", "2026-06-05T08:00:00Z"},
        {"d5b", "2026-06-05T09:00:00Z"}, {"d5c", "2026-06-05T10:00:00Z"}, {"newest", "2026-06-10T11:00:00Z"}},
       {"older", "d5b", "d5c"}},
      {"903: days follow each snapshot's own offset, not the local zone",
       {.Type = 903, .Days = 7},
       "2026-06-10T12:00:00Z",
       0,  // in UTC all three fall on 8 June
       {{"late", "2026-06-08T23:30:00+02:00"}, {"early", "2026-06-09T00:30:00+02:00"},
        {"second", "2026-06-09T01:30:00+02:00"}, {"newest", "2026-06-10T11:00:00Z"}},
       {"second"}},
      {"905: day 31 matches only months that have it",
       {.Type = 905, .Months = 3, .MonthOffset = 31},
       "2026-07-15T12:00:00Z",
       0,
       {{"may31", "2026-05-31T10:00:00Z"}, {"may31b", "2026-05-31T11:00:00Z"}, {"jun30", "2026-06-30T10:00:00Z"},
        {"apr30", "2026-04-30T10:00:00Z"}, {"mar31", "2026-03-31T10:00:00Z"}, {"newest", "2026-07-14T00:00:00Z"}},
       {"may31b", "jun30", "apr30", "mar31"}},
      {"905: Months 0 is the current month only",
       {.Type = 905, .Months = 0, .MonthOffset = 10},
       "2026-07-15T12:00:00Z",
       0,
       {{"jul10", "2026-07-10T10:00:00Z"}, {"jun10", "2026-06-10T10:00:00Z"}, {"newest", "2026-07-14T00:00:00Z"}},
       {"jun10"}},
      {"905: the current month is read in the local zone",
       {.Type = 905, .Months = 0, .MonthOffset = 30},
       "2026-06-30T23:00:00Z",  // already 1 July at +02:00
       plus2,
       {{"jun30", "2026-06-30T10:00:00Z"}, {"newest", "2026-06-30T22:00:00Z"}},
       {"jun30"}},
      {"906: the first Sunday snapshot of each week within the weeks",
       {.Type = 906, .Weeks = 2, .WeekOffset = 0},
       "2026-06-17T12:00:00Z",  // a Wednesday
       0,
       {{"sun14a", "2026-06-14T08:00:00Z"}, {"sun14b", "2026-06-14T09:00:00Z"}, {"sat13", "2026-06-13T08:00:00Z"},
        {"sun07", "2026-06-07T08:00:00Z"}, {"sun31", "2026-05-31T08:00:00Z"}, {"newest", "2026-06-16T00:00:00Z"}},
       {"sun14b", "sat13", "sun31"}},
      {"906: the weekday is the one of the snapshot's own offset",
       {.Type = 906, .Weeks = 2, .WeekOffset = 0},
       "2026-06-17T12:00:00Z",
       0,
       {{"satlocal", "2026-06-13T23:30:00-02:00"}, {"sunlocal", "2026-06-07T00:30:00+02:00"},
        {"newest", "2026-06-16T00:00:00Z"}},
       {"satlocal"}},
      {"900: the newest Jobs snapshots",
       {.Type = 900, .Jobs = 3},
       "2026-06-10T12:00:00Z",
       0,
       {{"j1", "2026-06-01T00:00:00Z"}, {"j2", "2026-06-02T00:00:00Z"}, {"j3", "2026-06-03T00:00:00Z"},
        {"j4", "2026-06-04T00:00:00Z"}, {"j5", "2026-06-05T00:00:00Z"}},
       {"j1", "j2"}},
  };
  // The trace adds the case's name to a failure, which would otherwise show only the two sets.
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Removable(ProfileWith(Ranges({c.range})), List(c.snaps), c.zoneName ? AtIn(c.now, c.zoneName) : At(c.now, c.zone)),
              c.removable);
  }
}

// Three stages on one growing profile: vault default, then item overrides, then a device's
// summary. Each expectation builds on the overrides set before it, so the stages can't be
// reordered.
TEST(RetentionRanges, ItemsAreJudgedUnderTheirOwnPolicies) {
  UserProfileConfig p = ProfileWith(Ranges({{.Type = 900, .Jobs = 3}}));
  const Now now = At("2026-06-10T12:00:00Z");
  // The items with four snapshots have them on the same four days, so Jobs 3 frees just the oldest
  // of each. The item with two has fewer than three and loses none.
  const Engine1SnapshotList list = List({
      {"a1", "2026-06-01T00:00:00Z", "S1"}, {"a2", "2026-06-02T00:00:00Z", "S1"}, {"a3", "2026-06-03T00:00:00Z", "S1"},
      {"a4", "2026-06-04T00:00:00Z", "S1"}, {"b1", "2026-06-01T00:00:00Z", "S2"}, {"b2", "2026-06-02T00:00:00Z", "S2"},
      {"b3", "2026-06-03T00:00:00Z", "S2"}, {"b4", "2026-06-04T00:00:00Z", "S2"}, {"u1", "2026-06-01T00:00:00Z", "gone"},
      {"u2", "2026-06-02T00:00:00Z", "gone"}, {"u3", "2026-06-03T00:00:00Z", "gone"},
      {"u4", "2026-06-04T00:00:00Z", "gone"}, {"e1", "2026-06-01T00:00:00Z", ""}, {"e2", "2026-06-02T00:00:00Z", ""},
  });
  // No overrides: every item, unknown and empty ones included, follows the vault's default.
  EXPECT_EQ(Removable(p, list, now), (std::set<std::string>{"a1", "b1", "u1"}));

  // The V2 override of S1 is a decoy: if overrides were not looked up by vault, its Jobs 4 would
  // keep all of a1 to a4.
  p.Sources.emplace();
  (*p.Sources)["S1"].OverrideDestinationRetention.emplace();
  (*(*p.Sources)["S1"].OverrideDestinationRetention)["V1"] = Ranges({{.Type = 900, .Jobs = 1}});
  (*(*p.Sources)["S1"].OverrideDestinationRetention)["V2"] = Ranges({{.Type = 900, .Jobs = 4}});
  (*p.Sources)["S2"].OverrideDestinationRetention.emplace();
  (*(*p.Sources)["S2"].OverrideDestinationRetention)["V1"] = Ranges({{.Type = 900, .Jobs = 1}});
  // Jobs 1 leaves only a4 and b4 of the overridden items; "gone" has no override and still loses
  // just u1 under the default.
  EXPECT_EQ(Removable(p, list, now), (std::set<std::string>{"a1", "a2", "a3", "b1", "b2", "b3", "u1"}));

  // The device's summary of S2 has the last word over the item's own override.
  p.Devices.emplace();
  // Must be a reference: overrides written to a copy would never reach the profile.
  auto& dev = (*p.Devices)["D1"];
  dev.Sources.emplace();
  (*dev.Sources)["S2"].OverrideDestinationRetention.emplace();
  (*(*dev.Sources)["S2"].OverrideDestinationRetention)["V1"] = RetentionPolicy{libquarn::RetentionModeKeepEverything, {}};
  (*dev.Sources)["S1"];  // a summary without overrides leaves the item's own
  // Against the previous stage only b1 and b2 and b3 drop out, because S2 now keeps everything.
  EXPECT_EQ(Removable(p, list, now), (std::set<std::string>{"a1", "a2", "a3", "u1"}));
}

TEST(RetentionRanges, PoliciesThatKeepEverything) {
  const Now now = At("2026-06-10T12:00:00Z");
  // The third snapshot belongs to S2, so that the warnings can be seen to come once per item and
  // not once per vault.
  const Engine1SnapshotList list =
      List({{"a", "2026-06-01T00:00:00Z"}, {"b", "2026-06-02T00:00:00Z"}, {"c", "2026-06-03T00:00:00Z", "S2"}});
  EXPECT_THAT(Removable(ProfileWith({libquarn::RetentionModeKeepEverything, {}}), list, now), testing::IsEmpty());

  // Keep-only-ranges without a range would empty the vault: it keeps all and says so.
  for (const RetentionPolicy& p : {RetentionPolicy{802, std::nullopt}, RetentionPolicy{802, std::vector<RetentionRange>{}}}) {
    // A missing list of ranges and an empty one must behave alike: success, nothing removable, and
    // a warning for each item.
    auto r = FindRemovableSnapshots(ProfileWith(p), "V1", list, now);
    ASSERT_TRUE(r.has_value()) << r.error().Text();
    EXPECT_THAT(r->IDs, testing::IsEmpty());
    EXPECT_THAT(r->Warnings, testing::UnorderedElementsAre(testing::HasSubstr("Protected Item <S1>"),
                                                           testing::HasSubstr("Protected Item <S2>")));
  }
}

TEST(RetentionRanges, TheNewestSnapshotIsNeverRemovable) {
  // Two snapshots share the newest time: exactly one of them stays.
  Events events = {{"x", T("2026-06-05T00:00:00Z")}, {"y", T("2026-06-05T00:00:00Z")}, {"z", T("2026-06-01T00:00:00Z")}};
  // Jobs 0 keeps nothing by itself, so whatever stays is due to the rule about the newest snapshot
  // alone.
  auto r = GetRemovable(events, Ranges({{.Type = 900, .Jobs = 0}}), At("2026-06-10T12:00:00Z"));
  ASSERT_TRUE(r.has_value());
  // Fatal on purpose, as front and back below need a result that isn't empty.
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ(r->back(), "z");
  EXPECT_TRUE(r->front() == "x" || r->front() == "y");
  // GetRemovable has sorted events in place, so the front is now the snapshot that was kept. Equal
  // times may end in either order, so the expected id is taken from there rather than fixed.
  EXPECT_EQ(events.front().ID == "x" ? "y" : "x", r->front());
}

// Snapshots dated past this computer's clock (one taken while the clock ran two years
// ahead, one planted with the year 9999) change nothing for the real ones under any
// kind of range: none of them counts as the newest or fills a range's place, and they
// are kept with a warning that names each.
TEST(RetentionRanges, SnapshotsDatedAheadAreKeptAndChangeNothing) {
  const Now now = At("2026-06-10T12:00:00Z");
  // S1 has six snapshots with r6 the newest, S2 has one, and S3 has one half an hour past now,
  // which must count as its newest and so leave skew-old to the policy.
  const std::vector<Snap> real = {
      {"r1", "2026-05-01T08:00:00Z"}, {"r2", "2026-05-20T08:00:00Z"}, {"r3", "2026-06-03T08:00:00Z"},
      {"r4", "2026-06-08T08:00:00Z"}, {"r5", "2026-06-09T08:00:00Z"}, {"r6", "2026-06-10T08:00:00Z"},
      {"other", "2026-06-01T08:00:00Z", "S2"},
      // A clock a little ahead is no clock gone wrong: half an hour past now is real.
      {"skew", "2026-06-10T12:30:00Z", "S3"}, {"skew-old", "2026-06-01T12:30:00Z", "S3"}};
  // Adds the misdated snapshots to a copy, so the same policy can be judged with and without them.
  // If far2 counted as the newest of S2, "other" could become removable.
  std::vector<Snap> planted = real;
  planted.push_back({"ahead", "2028-06-09T08:00:00Z"});
  planted.push_back({"far", "9999-12-31T23:59:59Z"});
  planted.push_back({"far2", "9999-12-31T00:00:00Z", "S2"});

  struct Case {
    const char* name;
    RetentionRange range;
    std::set<std::string> removable;  // of the real snapshots alone
  };
  // Worked from 10 June 12:00, a Wednesday: five days back is 5 June, so r3 goes and r4 stays. For
  // Mondays, r4 (8 June) and skew-old (1 June) match, which is why skew-old is missing from that
  // set. r6 is kept throughout as the newest.
  const std::vector<Case> cases = {
      {"the most recent job", {.Type = 900, .Jobs = 1}, {"r1", "r2", "r3", "r4", "r5", "skew-old"}},
      {"the most recent 3 jobs", {.Type = 900, .Jobs = 3}, {"r1", "r2", "r3"}},
      {"newer than a date", {.Type = 901, .Timestamp = 1780272000 /* 2026-06-01 */}, {"r1", "r2"}},
      {"since 5 days", {.Type = 902, .Days = 5}, {"r1", "r2", "r3", "skew-old"}},
      {"first of each of the last 30 days", {.Type = 903, .Days = 30}, {"r1"}},
      {"each month on day 20", {.Type = 905, .Months = 3, .MonthOffset = 20}, {"r1", "r3", "r4", "r5", "skew-old"}},
      {"each week on Monday", {.Type = 906, .Weeks = 4, .WeekOffset = 1}, {"r1", "r2", "r3", "r5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UserProfileConfig p = ProfileWith(Ranges({c.range}));
    // First without the misdated snapshots, to prove the expected set itself; a difference in the
    // second run can then only come from them.
    EXPECT_EQ(Removable(p, List(real), now), c.removable);
    auto r = FindRemovableSnapshots(p, "V1", List(planted), now);
    ASSERT_TRUE(r.has_value()) << r.error().Text();
    EXPECT_EQ(r->IDs, c.removable);
    // The match is exact in number, so it also proves that "skew" gets no warning.
    EXPECT_THAT(r->Warnings, testing::UnorderedElementsAre(testing::HasSubstr("snapshot ahead is dated 2028-06-09"),
                                                           testing::HasSubstr("snapshot far is dated 9999-12-31"),
                                                           testing::HasSubstr("snapshot far2 is dated 9999-12-31")));
  }
  // The newest real snapshot is the one no policy removes.
  Events events;
  // GetRemovable judges a single item, so only S1's snapshots are passed, the two misdated ones
  // included.
  for (const Snap& s : planted)
    if (std::string(s.item) == "S1") events.push_back({s.id, T(s.time)});
  auto r = GetRemovable(events, Ranges({{.Type = 900, .Jobs = 0}}), now);
  ASSERT_TRUE(r.has_value());
  // Neither r6 nor the misdated two appear: the code that judges one item leaves those out itself
  // and does not rely on its caller to filter them.
  EXPECT_EQ(std::set<std::string>(r->begin(), r->end()), (std::set<std::string>{"r1", "r2", "r3", "r4", "r5"}));
}

TEST(RetentionRanges, Errors) {
  const Now now = At("2026-06-10T12:00:00Z");
  const Engine1SnapshotList list = List({{"a", "2026-06-01T00:00:00Z"}, {"b", "2026-06-02T00:00:00Z"}});
  struct Case {
    const char* name;
    UserProfileConfig profile;
    const char* vault;
    Engine1SnapshotList list;
    const char* text;  // empty: succeeds
  };
  // The missing vault is tried with no snapshots at all, so the vault must be checked even when
  // there is nothing to judge.
  const std::vector<Case> cases = {
      {"missing vault", ProfileWith({801, {}}), "V9", {}, "Invalid Storage Vault selected."},
      {"no vaults at all", UserProfileConfig{}, "V1", list, "Invalid Storage Vault selected."},
      {"904 first", ProfileWith(Ranges({{.Type = 904}, {.Type = 900, .Jobs = 5}})), "V1", list,
       "Protected Item <S1>: Parsing retention policy: Malformed range type (904)"},
      {"904 after a range that keeps all", ProfileWith(Ranges({{.Type = 900, .Jobs = 5}, {.Type = 904}})), "V1", list,
       ""},
      {"unknown type", ProfileWith(Ranges({{.Type = 1234}})), "V1", list,
       "Protected Item <S1>: Parsing retention policy: Malformed range type (1234)"},
      {"bad mode", ProfileWith({7, {}}), "V1", list, "Protected Item <S1>: Malformed retention policy mode (7)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = FindRemovableSnapshots(c.profile, c.vault, c.list, now);
    if (std::string(c.text).empty()) {
      EXPECT_TRUE(r.has_value()) << r.error().Text();
    } else {
      // Fatal, since error() is only there to read on a failed result; it also ends the test, so
      // later cases don't run.
      ASSERT_FALSE(r.has_value());
      EXPECT_THAT(r.error().Text(), testing::HasSubstr(c.text));
    }
  }
  // A known vault without snapshots is a success with nothing to remove, not an error.
  EXPECT_THAT(Removable(ProfileWith({801, {}}), {}, now), testing::IsEmpty());
}

// A policy with a negative or impossible value, as the profile brings it in (decoded
// and repaired), is refused with the reason; read literally it would keep nothing.
TEST(RetentionRanges, ImpossibleValuesAreRefusedNotReadAsAll) {
  const Now now = At("2026-06-10T12:00:00Z");
  const Engine1SnapshotList list =
      List({{"a", "2026-06-01T00:00:00Z"}, {"b", "2026-06-02T00:00:00Z"}, {"c", "2026-06-03T00:00:00Z"}});
  struct Case {
    const char* range;
    const char* reason;
  } cases[] = {
      {R"({"Type":900,"Jobs":-5})", "the range \"the most recent jobs\" has a negative number of jobs (-5)"},
      {R"({"Type":902,"Days":-1})", "the range \"jobs since a time\" has a negative number of days (-1)"},
      {R"({"Type":903,"Days":-3})", "the range \"the first job of each day\" has a negative number of days (-3)"},
      {R"({"Type":905,"Months":2,"MonthOffset":-3})", "is taken on day -3 of the month"},
      {R"({"Type":905,"Months":2,"MonthOffset":0})", "is taken on day 0 of the month"},
      {R"({"Type":906,"Weeks":2,"WeekOffset":-1})", "is taken on weekday -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    RetentionPolicy policy;
    // Unmarshal returns an error that tests false when decoding went well.
    ASSERT_FALSE(lib::json::Unmarshal(std::string(R"({"Mode":802,"Ranges":[)") + c.range + "]}", policy));
    // Repair runs after decoding, as for a real profile. The case shows that it leaves the
    // impossible value in place for the judging code to refuse.
    policy.Repair();
    auto r = FindRemovableSnapshots(ProfileWith(policy), "V1", list, now);
    ASSERT_FALSE(r.has_value()) << testing::PrintToString(r->IDs);
    // Position 0 means the message has to start with this text; the reason below may stand
    // anywhere in it.
    EXPECT_EQ(r.error().Text().find("Protected Item <S1>: The retention policy cannot be applied, and no backup job "
                                    "is removed: "),
              0u)
        << r.error().Text();
    EXPECT_THAT(r.error().Text(), testing::HasSubstr(c.reason));
  }
  // Counts far below zero are refused too, before any arithmetic on them.
  auto low = FindRemovableSnapshots(
      ProfileWith(Ranges({{.Type = 902, .Days = INT64_MIN, .Weeks = INT64_MIN, .Months = INT64_MIN}})), "V1",
      List({{"old", "2026-06-01T00:00:00Z"}, {"newest", "2026-06-09T00:00:00Z"}}), now);
  // This policy is built directly, without Repair. INT64_MIN has no positive counterpart in
  // int64_t, so negating it to step back in time would overflow.
  ASSERT_FALSE(low.has_value());
  // All three counts are negative, and the message has to name the months.
  EXPECT_THAT(low.error().Text(), testing::HasSubstr("negative number of months (-9223372036854775808)"));
  // Day 0 of a month matches no snapshot: read literally, it kept none of them.
  auto r = FindRemovableSnapshots(
      ProfileWith(Ranges({{.Type = 905, .Months = 12, .MonthOffset = 0}})), "V1",
      List({{"a", "2026-07-01T00:00:00Z"}, {"b", "2026-06-30T00:00:00Z"}, {"newest", "2026-07-14T00:00:00Z"}}),
      At("2026-07-15T12:00:00Z"));
  ASSERT_FALSE(r.has_value());
  EXPECT_THAT(r.error().Text(), testing::HasSubstr("is taken on day 0 of the month, which is not 1 to 31"));
}

// A time that does not read keeps its snapshot, said by name, and fails no pass: the
// others are judged as if it were not there.
TEST(RetentionRanges, SnapshotsWhoseTimeDoesNotReadAreKept) {
  const Now now = At("2026-06-10T12:00:00Z");
  const std::vector<Snap> real = {{"a", "2026-06-01T00:00:00Z"}, {"b", "2026-06-02T00:00:00Z"}, {"c", "2026-06-03T00:00:00Z"}};
  // One text is no date at all; the other looks like one, but RFC 3339 years have four digits.
  std::vector<Snap> with = real;
  with.push_back({"x", "yesterday"});
  with.push_back({"y", "10000-01-01T00:00:00Z"});
  for (const RetentionPolicy& policy : {Ranges({{.Type = 900, .Jobs = 1}}), Ranges({{.Type = 903, .Days = 30}}),
                                        RetentionPolicy{801, {}}}) {
    auto r = FindRemovableSnapshots(ProfileWith(policy), "V1", List(with), now);
    ASSERT_TRUE(r.has_value()) << r.error().Text();
    // Compared with the answer for the readable snapshots alone, which is what "as if it were not
    // there" means.
    EXPECT_EQ(r->IDs, Removable(ProfileWith(policy), List(real), now));
    EXPECT_THAT(r->Warnings, testing::UnorderedElementsAre(testing::HasSubstr("snapshot x has a time that does not read"),
                                                           testing::HasSubstr("snapshot y has a time that does not read")));
  }
  // A concrete set beside the comparison above, which two equally wrong answers would also
  // satisfy. Jobs 1 keeps c, so neither x nor y has taken its place.
  EXPECT_EQ(Removable(ProfileWith(Ranges({{.Type = 900, .Jobs = 1}})), List(with), now),
            (std::set<std::string>{"a", "b"}));
}

TEST(RetentionRanges, LocalReadsTheProcessZone) {
  // The value is copied before setenv, which may invalidate the pointer getenv returned.
  // Afterwards old only tells whether TZ was set.
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  ::setenv("TZ", "UTC", 1);
  // Has to come after TZ is changed and before it is put back.
  Now now = Now::Local();
  EXPECT_EQ(now.Zone.lookup(std::chrono::system_clock::now()).offset, 0);
  // A variable that was not set is removed again, so that later tests in this process find the
  // zone they started with.
  if (old) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
}

}  // namespace
}  // namespace quarnc::tasks::retention::ranges

/*
 * Fixes the wire text of the CONTROL and DCONTROL lines and the values their readers take back.
 * Each protocol has two tests: one formats values, compares them with the spelled-out line and
 * parses that line again; the other feeds near misses that must yield nullopt or false. Names are
 * written out in the expected lines rather than taken from the constants, so changing a constant
 * or a layout fails here instead of passing on both sides at once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "lib/lineproto/control.h"
#include "lib/lineproto/dcontrol.h"

namespace {

namespace control = lib::lineproto::control;
namespace dcontrol = lib::lineproto::dcontrol;

// The wire text each writer makes, as the readers of older and newer programs expect it
// byte for byte, and the value each reader takes back out of it.
TEST(ControlLineProtocol, EachLineIsItsWireTextAndReadsBackItsValue) {
  EXPECT_EQ(control::Flag(control::kExclusiveLock), "CONTROL EXCLUSIVE_LOCK");
  EXPECT_EQ(control::Flag(control::kInitPerformedAlready), "CONTROL INIT_PERFORMED_ALREADY");
  EXPECT_EQ(control::Flag(control::kOperationCancelled), "CONTROL OPERATION_CANCELLED");
  EXPECT_EQ(control::Flag(control::kQuotaFail), "CONTROL QUOTAFAIL");
  for (std::string_view name : {control::kExclusiveLock, control::kInitPerformedAlready,
                                control::kOperationCancelled, control::kQuotaFail}) {
    // Reads back what Flag wrote. IsFlag takes the name as a prefix, so this does not show that
    // nothing follows it; the literals above do.
    EXPECT_TRUE(control::IsFlag(control::Flag(name), name)) << name;
  }

  struct NumberCase {
    std::string_view name;
    int64_t n;
    std::string wire;
  };
  const std::vector<NumberCase> numbers = {
      {control::kTotalDirs, 0, "CONTROL TOTALDIRS 0"},
      {control::kTotalFiles, 12, "CONTROL TOTALFILES 12"},
      {control::kTotalSize, std::numeric_limits<int64_t>::max(), "CONTROL TOTALSIZE 9223372036854775807"},
      {control::kTotalChunks, 7, "CONTROL TOTALCHUNKS 7"},
      {control::kUploadSize, 1048576, "CONTROL UPLOADSIZE 1048576"},
      {control::kDownloadSize, 3, "CONTROL DOWNLOADSIZE 3"},
      {control::kMax, 100, "CONTROL MAX 100"},
      {control::kSet, -5, "CONTROL SET -5"},
  };
  // The expected line, not the writer's result, is given to the readers, so a writer and reader
  // that changed together would still fail.
  for (const auto& c : numbers) {
    EXPECT_EQ(control::Number(c.name, c.n), c.wire);
    EXPECT_EQ(control::ParseNumber(c.wire, c.name), c.n) << c.wire;
    // A number holds no space, so what follows the last space is the whole value: "CONTROL SET -5"
    // gives "-5".
    EXPECT_EQ(control::ParseText(c.wire, c.name), c.wire.substr(c.wire.rfind(' ') + 1)) << c.wire;
  }
  // Counts of any width come out as they went in.
  EXPECT_EQ(control::Number(control::kTotalFiles, uint64_t{18446744073709551615u}),
            "CONTROL TOTALFILES 18446744073709551615");

  struct TextCase {
    std::string_view name, text;
    std::string wire;
  };
  const std::vector<TextCase> texts = {
      {control::kSnapshotID, "0123abcd", "CONTROL SNAPSHOTID 0123abcd"},
      {control::kVaultStats, "eyJhIjoxfQ==", "CONTROL VAULTSTATS eyJhIjoxfQ=="},
      {control::kCC, R"({"Sev":"E","Text":"a b"})", R"(CONTROL CC {"Sev":"E","Text":"a b"})"},
      {control::kJobRef, "job-7", "CONTROL JOBREF job-7"},
      {control::kProgress, "a|b||", "CONTROL PROGRESS a|b||"},
      {control::kInfo, "Loaded 1/2 trees, please wait...", "CONTROL INFO Loaded 1/2 trees, please wait..."},
      {control::kInfo, "", "CONTROL INFO "},
  };
  // Spaces within a text belong to it, since the reader takes all that follows the one space after
  // the name. For an empty text that space is still written, and it is what tells "CONTROL INFO "
  // from a line with no value.
  for (const auto& c : texts) {
    EXPECT_EQ(control::Text(c.name, c.text), c.wire);
    EXPECT_EQ(control::ParseText(c.wire, c.name), c.text) << c.wire;
  }
  // A progress line the engine hands through for the GUI: a line inside a line.
  const std::string info = control::Text(control::kInfo, control::Text(control::kProgress, "x|y"));
  EXPECT_EQ(info, "CONTROL INFO CONTROL PROGRESS x|y");
  // The outer parse leaves "CONTROL PROGRESS x|y", a complete line for the inner one. Both results
  // are views into info, which must outlive them.
  EXPECT_EQ(control::ParseText(*control::ParseText(info, control::kInfo), control::kProgress), "x|y");

  EXPECT_EQ(control::FormatRange({5, 100}), "CONTROL RANGE 5 100");
  // The extra parentheses keep the comma between the braces from splitting the macro's arguments.
  EXPECT_EQ(control::ParseRange("CONTROL RANGE 5 100"), (control::Range{5, 100}));
  EXPECT_EQ(control::FormatRepoUsage({1700000000, 1700000042, 123456}), "CONTROL REPOUSAGE 1700000000,1700000042,123456");
  EXPECT_EQ(control::ParseRepoUsage("CONTROL REPOUSAGE 1700000000,1700000042,123456"),
            (control::RepoUsage{1700000000, 1700000042, 123456}));
}

// What is not the line asked for is no value: another name that starts alike, a name
// without its space, another protocol's line, a value of the wrong shape.
TEST(ControlLineProtocol, OtherLinesAreNotTakenForTheOneAskedFor) {
  EXPECT_EQ(control::ParseText("CONTROL TOTALSIZE 5", control::kTotalDirs), std::nullopt);
  // INFO matches the start of INFOX, but "X text" is left and does not begin with a space.
  EXPECT_EQ(control::ParseText("CONTROL INFOX text", control::kInfo), std::nullopt);
  EXPECT_EQ(control::ParseText("CONTROL SNAPSHOTID", control::kSnapshotID), std::nullopt);
  // The prefix must stand at the very start, so the "CONTROL " inside "DCONTROL " does not count,
  // nor does one after a blank.
  EXPECT_EQ(control::ParseText("DCONTROL JOBREF x", control::kJobRef), std::nullopt);
  EXPECT_EQ(control::ParseText(" CONTROL JOBREF x", control::kJobRef), std::nullopt);
  EXPECT_EQ(control::ParseText("CONTROLJOBREF x", control::kJobRef), std::nullopt);
  EXPECT_FALSE(control::IsFlag("CONTROL QUOTA", control::kQuotaFail));
  EXPECT_FALSE(control::IsFlag("DCONTROL QUOTAFAIL", control::kQuotaFail));
  // In turn: no digits, a parse that stops at the point, one that stops at the x, and a number
  // beyond int64_t. Whole wants the entire text used up.
  for (std::string_view bad : {"CONTROL SET ", "CONTROL SET 1.5", "CONTROL SET 12x", "CONTROL SET 99999999999999999999"}) {
    EXPECT_EQ(control::ParseNumber(bad, control::kSet), std::nullopt) << bad;
  }
  // With two spaces after RANGE the value is " 5 6": it is split at its first space, which leaves
  // an empty first number.
  for (std::string_view bad : {"CONTROL RANGE 5", "CONTROL RANGE 5 x", "CONTROL RANGE  5 6"}) {
    EXPECT_EQ(control::ParseRange(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(control::ParseRepoUsage("CONTROL REPOUSAGE 1,2"), std::nullopt);
  // The value is split at the first two commas, so the third field is "3,4", which is no whole
  // number.
  EXPECT_EQ(control::ParseRepoUsage("CONTROL REPOUSAGE 1,2,3,4"), std::nullopt);
  // The lenient readers get the fields as they stand.
  auto fields = control::ParseRepoUsageFields("CONTROL REPOUSAGE 1,2,3,4");
  // Must stop the test on failure, as the lines below dereference fields.
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->start, "1");
  EXPECT_EQ(fields->end, "2");
  EXPECT_EQ(fields->size, "3,4");
}

TEST(DispatcherLineProtocol, EachLineIsItsWireTextAndReadsBackItsValue) {
  EXPECT_EQ(dcontrol::Flag(dcontrol::kProfileUpdate), "DCONTROL PROFILEUPDATE");
  EXPECT_EQ(dcontrol::Flag(dcontrol::kNewsUpdate), "DCONTROL NEWSUPDATE");
  EXPECT_EQ(dcontrol::Flag(dcontrol::kLogout), "DCONTROL LOGOUT");
  EXPECT_EQ(dcontrol::Flag(dcontrol::kYouAreListening), "DCONTROL YOU_ARE_LISTENING");
  for (std::string_view name :
       {dcontrol::kProfileUpdate, dcontrol::kNewsUpdate, dcontrol::kLogout, dcontrol::kYouAreListening}) {
    EXPECT_TRUE(dcontrol::IsFlag(dcontrol::Flag(name), name)) << name;
  }
  EXPECT_EQ(dcontrol::Text(dcontrol::kAllowFilenames, dcontrol::kPrevent), "DCONTROL ALLOWFILENAMES prevent");
  EXPECT_EQ(dcontrol::Text(dcontrol::kAllowFilenames, dcontrol::kAllow), "DCONTROL ALLOWFILENAMES allow");
  EXPECT_EQ(dcontrol::ParseText("DCONTROL ALLOWFILENAMES prevent", dcontrol::kAllowFilenames), dcontrol::kPrevent);
  EXPECT_EQ(dcontrol::Text(dcontrol::kRPCEndpoint, "k3y"), "DCONTROL RPC_ENDPOINT k3y");
  EXPECT_EQ(dcontrol::ParseText("DCONTROL RPC_ENDPOINT k3y", dcontrol::kRPCEndpoint), "k3y");

  const std::string ref = "0f8fad5b-d9cb-469f-a165-70867728950e";
  // ParseJob cuts the reference off by length and does not look for its end, so a sample of
  // another size would make the cases below meaningless.
  ASSERT_EQ(ref.size(), dcontrol::kRefSize);
  struct JobCase {
    std::string_view name, text;
    std::string wire;
  };
  const std::vector<JobCase> jobs = {
      {dcontrol::kJobStart, "Backup: Files", "DCONTROL JOBSTART " + ref + " Backup: Files"},
      {dcontrol::kJobTermKey, "secret-key", "DCONTROL JOBTERMKEY " + ref + " secret-key"},
      {dcontrol::kJobMsg, "CONTROL SET 10", "DCONTROL JOBMSG " + ref + " CONTROL SET 10"},
      {dcontrol::kJobMsg, "", "DCONTROL JOBMSG " + ref + " "},
      {dcontrol::kJobEnd, "0", "DCONTROL JOBEND " + ref + " 0"},
      {dcontrol::kJobEnd, "1", "DCONTROL JOBEND " + ref + " 1"},
  };
  // An empty message still ends in a space: 37 bytes follow the name's space, the last is the
  // separator, and the text after it is empty.
  for (const auto& c : jobs) {
    EXPECT_EQ(dcontrol::FormatJob(c.name, ref, c.text), c.wire);
    EXPECT_EQ(dcontrol::ParseJob(c.wire, c.name), (dcontrol::JobLine{ref, c.text})) << c.wire;
  }
  // The job's lines of the GUI's fixed columns: the reference at 16 + the name's length.
  EXPECT_EQ(dcontrol::FormatJob(dcontrol::kJobStart, ref, "d").substr(18, 36), ref);
  // 53 is 9 for "DCONTROL ", 6 for JOBEND, a space, the 36 bytes of the reference and one more
  // space.
  EXPECT_EQ(dcontrol::FormatJob(dcontrol::kJobEnd, ref, "0").substr(53), "0");
}

TEST(DispatcherLineProtocol, ALineCutShortOrOfAnotherJobNameIsNoJobLine) {
  const std::string ref = "0f8fad5b-d9cb-469f-a165-70867728950e";
  // A line that ends right after the reference is accepted with an empty text, though FormatJob
  // would write a space there.
  EXPECT_EQ(dcontrol::ParseJob("DCONTROL JOBEND " + ref, dcontrol::kJobEnd), (dcontrol::JobLine{ref, ""}));
  // One byte less leaves 35, which is under kRefSize.
  EXPECT_EQ(dcontrol::ParseJob("DCONTROL JOBEND " + ref.substr(1), dcontrol::kJobEnd), std::nullopt);
  // Here the byte after the reference is "0" where the space must stand, so the longer run is not
  // cut down to a reference.
  EXPECT_EQ(dcontrol::ParseJob("DCONTROL JOBEND " + ref + "0", dcontrol::kJobEnd), std::nullopt);
  EXPECT_EQ(dcontrol::ParseJob("DCONTROL JOBEND " + ref + " 0", dcontrol::kJobStart), std::nullopt);
  // JOBMSG is a prefix of JOBMSGS; the left-over "S" in place of the space rules the line out.
  EXPECT_EQ(dcontrol::ParseJob("DCONTROL JOBMSGS " + ref + " x", dcontrol::kJobMsg), std::nullopt);
  EXPECT_EQ(dcontrol::ParseJob("CONTROL JOBMSG " + ref + " x", dcontrol::kJobMsg), std::nullopt);
  EXPECT_FALSE(dcontrol::IsFlag("CONTROL LOGOUT", dcontrol::kLogout));
  EXPECT_EQ(dcontrol::ParseText("DCONTROL ALLOWFILENAMES", dcontrol::kAllowFilenames), std::nullopt);
}

}  // namespace

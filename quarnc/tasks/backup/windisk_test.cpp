/*
 * Runs maps of engine properties through windisk_parseEngineProps and then applySelections over a
 * small made-up set of disks, and compares the selection bits or the error text that come out.
 * Either step may fail, and the main table treats both failures alike. A second test looks at the
 * parsed properties themselves, before they meet a disk list.
 */
#include "quarnc/tasks/backup/windisk.h"

#include <gtest/gtest.h>

namespace quarnc::tasks::backup {
namespace {

using windiskbrowse::Partition;

// Two disks: A with three records, B with two.
std::vector<WinDisk> TwoDisks() {
  std::vector<WinDisk> disks(2);
  disks[0].ID = "aaaa";
  disks[0].Partitions.resize(3);
  disks[1].ID = "bbbb";
  // Disk B starts out marked, so the "nothing" case, which expects d00 for it, shows that old
  // marks do not leak into a new selection.
  disks[1].Partitions.resize(2);
  // Marks from an earlier run are cleared first.
  disks[1].Flags = 1;
  disks[1].Partitions[0].Flags = 1 | 4;
  return disks;
}

// The selection bits: disk bit, then each record's bit.
std::string Bits(const std::vector<WinDisk>& disks) {
  // With only record 0 of A selected the text is "d100 d00". Only bit 1 of the flags is read, so
  // the 4 set in TwoDisks does not show here.
  std::string s;
  for (const auto& d : disks) {
    s += (d.Flags & 1) ? 'D' : 'd';
    for (const auto& p : d.Partitions) s += (p.Flags & 1) ? '1' : '0';
    s += ' ';
  }
  // Drops the space after the last disk. The list must hold at least one disk, as pop_back on an
  // empty string is undefined.
  s.pop_back();
  return s;
}

TEST(WindiskSelection, SettingsMarkDisksAndRecords) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> props;
    std::string bits;   // expected marks, or empty when it fails
    std::string error;  // expected error text
  };
  const std::string prefix = "Protected Item using unsupported setting or feature: ";
  // A record's own rule beats its disk's: "/" marks B as D11, excluding B gives d00, and including
  // /bbbb/1 gives d01 with the disk bit still clear. Excluding record 2 of A leaves its disk bit
  // set, hence D110. An unknown disk is an error when included but not when excluded, while a bad
  // index on a known disk fails both ways.
  const std::vector<Case> cases = {
      {"nothing", {}, "d000 d00", ""},
      {"every disk", {{"INCLUDE-1", "/"}}, "D111 D11", ""},
      {"every disk but B", {{"INCLUDE-1", "/"}, {"EXCLUDE-2", "/bbbb"}}, "D111 d00", ""},
      {"B's record 1 inside excluded B",
       {{"INCLUDE-1", "/"}, {"EXCLUDE-2", "/bbbb"}, {"INCLUDE-3", "/bbbb/1"}},
       "D111 d01",
       ""},
      {"excluded record wins", {{"INCLUDE-1", "/aaaa"}, {"EXCLUDE-2", "/aaaa/2"}}, "D110 d00", ""},
      {"record alone keeps the disk bit clear", {{"INCLUDE-1", "/aaaa/0"}}, "d100 d00", ""},
      {"unknown excluded disk ignored", {{"INCLUDE-1", "/aaaa"}, {"EXCLUDE-2", "/zzzz"}, {"EXCLUDE-3", "/zzzz/9"}},
       "D111 d00", ""},
      {"index past the end", {{"INCLUDE-1", "/aaaa/3"}}, "", "Selected partition outside of disk range"},
      {"index 7", {{"INCLUDE-1", "/aaaa/7"}}, "", "Selected partition outside of disk range"},
      {"negative index", {{"INCLUDE-1", "/aaaa/-1"}}, "", "Selected partition outside of disk range"},
      {"excluded index out of range", {{"EXCLUDE-1", "/bbbb/2"}}, "", "Selected partition outside of disk range"},
      {"unknown disk", {{"INCLUDE-1", "/zzzz"}}, "", "Disk 'zzzz' selected, but does not exist on the local system"},
      {"unknown disk's record", {{"INCLUDE-1", "/zzzz/0"}}, "",
       "Disk 'zzzz' selected, but does not exist on the local system"},
      {"forensic mode is a setting", {{"FORENSIC_MODE", "1"}, {"INCLUDE-1", "/bbbb"}}, "d000 D11", ""},
      {"empty value ignored", {{"INCLUDE-1", ""}, {"INCLUDE-2", "/a/b/c"}}, "d000 d00", ""},
      {"missing slash", {{"INCLUDE-4", "aaaa"}}, "", prefix + "Missing leading slash in INCLUDE-4"},
      {"index not a number", {{"EXCLUDE-1", "/aaaa/x"}}, "", prefix + "Expected numeric partition index in 'EXCLUDE-1'"},
      {"unknown key", {{"INCLUDE-1", "/"}, {"COMPRESS", "1"}}, "", prefix + "Unknown property 'COMPRESS'"},
      {"short key", {{"INCL", "/"}}, "", prefix + "Unknown property 'INCL'"},
      {"EXCLUDE of every disk", {{"EXCLUDE-1", "/"}}, "", prefix + "Unknown property 'EXCLUDE-1'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // applySelections marks the disks in place, so each case needs a fresh pair.
    auto disks = TwoDisks();
    auto props = windisk_parseEngineProps(c.props);
    Error err = props ? props->applySelections(disks) : props.error();
    if (c.error.empty()) {
      ASSERT_FALSE(err) << err.Text();
      EXPECT_EQ(Bits(disks), c.bits);
    } else {
      ASSERT_TRUE(err);
      EXPECT_EQ(err.Text(), c.error);
    }
  }
}

TEST(WindiskSelection, ForensicModeOnlyForOne) {
  for (const auto& [value, on] : std::vector<std::pair<std::string, bool>>{{"1", true}, {"0", false}, {"true", false},
                                                                          {"", false}, {" 1", false}}) {
    auto p = windisk_parseEngineProps({{"FORENSIC_MODE", value}});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->forensicMode, on) << value;
  }
  // The parser keeps -3 as it is; the range is judged only in applySelections, which knows the
  // disks. "INCLUDEfoo" shows that the key needs no dash or number.
  auto p = windisk_parseEngineProps({{"INCLUDE-1", "/x/+2"}, {"EXCLUDE-1", "/y/-3"}, {"INCLUDEfoo", "/z"}});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->includePartitions, (std::vector<windiskSelectedPartition>{{"x", 2}}));
  EXPECT_EQ(p->excludePartitions, (std::vector<windiskSelectedPartition>{{"y", -3}}));
  EXPECT_EQ(p->includeDisks, (std::vector<std::string>{"z"}));
  auto err = windisk_parseEngineProps({{"bogus", "1"}});
  ASSERT_FALSE(err);
  EXPECT_NE(lib::errors::As<windiskMalformedEnginePropsError>(err.error()), nullptr);
}

}  // namespace
}  // namespace quarnc::tasks::backup

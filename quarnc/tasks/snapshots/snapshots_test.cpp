#include "quarnc/tasks/snapshots/snapshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace quarnc::tasks::snapshots {
namespace {

// A snapshot of only the two fields its public form is made of.
libquarn::Engine1Snapshot Snapshot(std::string time, std::string sourceRef) {
  libquarn::Engine1Snapshot s;
  s.Time = std::move(time);
  s.SourceRef = std::move(sourceRef);
  return s;
}

std::string Drain(std::FILE* f) {
  std::rewind(f);
  std::string out;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

// The public form carries the ID, the item and whole Unix seconds of the time in any
// offset; a time that does not parse leaves that snapshot out with a warning naming it.
TEST(PublicSnapshots, TimesAndUnreadableTimes) {
  libquarn::Engine1SnapshotList list;
  list["aa11"] = Snapshot("2026-03-01T10:00:00.75+02:00", "item-1");
  list["bb22"] = Snapshot("2026-03-01T08:00:01Z", "");
  list["cc33"] = Snapshot("yesterday", "item-2");
  list["dd44"] = Snapshot("", "item-2");
  std::FILE* warn = std::tmpfile();
  ASSERT_NE(warn, nullptr);
  auto out = PublicSnapshots(list, warn);
  std::string text = Drain(warn);
  std::fclose(warn);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Snapshot < b.Snapshot; });
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (quarnd::comms::VaultSnapshot{"aa11", "item-1", 1772352000}));
  EXPECT_EQ(out[1], (quarnd::comms::VaultSnapshot{"bb22", "", 1772352001}));
  EXPECT_NE(text.find("snapshot cc33 "), std::string::npos) << text;
  EXPECT_NE(text.find("snapshot dd44 "), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

TEST(PublicSnapshots, EmptyList) {
  std::FILE* warn = std::tmpfile();
  ASSERT_NE(warn, nullptr);
  EXPECT_TRUE(PublicSnapshots({}, warn).empty());
  EXPECT_EQ(Drain(warn), "");
  std::fclose(warn);
}

}  // namespace
}  // namespace quarnc::tasks::snapshots

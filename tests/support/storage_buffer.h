// A QuantumBuffer of known length over the bytes of a text, for storage tests that
// save objects, the text of loaded bytes, and a check of the times listings give.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/io/io.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "libquarn/storage/common/common.h"

namespace tests::support {

struct Buffer {
  explicit Buffer(const std::string& s)
      : bytes(std::make_unique<lib::io::BytesReader>(std::vector<uint8_t>(s.begin(), s.end()))),
        qb(lib::quantumbuffer::FromFile_KnownLength(*bytes, static_cast<int64_t>(s.size()))) {}
  std::unique_ptr<lib::io::BytesReader> bytes;
  std::unique_ptr<lib::quantumbuffer::FileBackedQBKnownLen> qb;
};

inline std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Runs save (which stores "aa" in the folder), then lists the folder: the file is
// listed with a time between the moments before the save and after the listing, to
// the second (a cleanup's grace for young packs rests on that time).
inline void ExpectListedWithTheTimeOfItsSave(libquarn::storage::common::StorageLocation& loc,
                                             const lib::context::Context& ctx, const std::string& dir,
                                             const std::function<lib::Error()>& save) {
  const auto seconds = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  const int64_t before = seconds();
  ASSERT_FALSE(save());
  std::map<std::string, int64_t> times;
  ASSERT_FALSE(loc.StatList(ctx, dir, true, [&](const libquarn::storage::common::StatListInfo& i) {
    times[i.Name] = i.ModTime;
    return lib::Error();
  }));
  const int64_t after = seconds();
  ASSERT_EQ(times.size(), 1u);
  EXPECT_GE(times["aa"], before);
  EXPECT_LE(times["aa"], after);
}

}  // namespace tests::support

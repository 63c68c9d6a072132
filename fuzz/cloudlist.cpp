// The listing and error replies of the S3, Azure, B2 and Swift stores (XML and JSON).
// The first byte picks the reply; for the S3 listing loop the rest is its pages, split
// at NUL bytes, and once they run out the store repeats the last page for ever. Every
// reply ends in a value or an error; the loop asks for at most one page more than it
// was given, and ends without an error only on a page that is not truncated. An S3
// object's "LastModified" (what a cleanup's grace for young packs rests on) reads as
// the time it says or as none: a time read from it is written and read back the same.
#include "fuzz/fuzz.h"
#include "lib/json/time.h"
#include "lib/fmt/sprintf.h"
#include "libquarn/storage/azureblob/client.h"
#include "libquarn/storage/b2/client.h"
#include "libquarn/storage/s3/client.h"
#include "libquarn/storage/swift/swift.h"

namespace {

namespace s3 = libquarn::storage::s3;

void S3Loop(fuzz::Input& in) {
  std::vector<std::string> pages;
  while (!in.Empty() && pages.size() < 64) pages.emplace_back(in.Part());
  if (pages.empty()) return;
  size_t fetched = 0;
  size_t entries = 0;
  auto fetch = [&](const std::string&) -> lib::Result<std::string> {
    ++fetched;
    FUZZ_CHECK(fetched <= pages.size() + 1, lib::fmt::Sprintf("%d pages asked of %d", fetched, pages.size()));
    return pages[std::min(fetched, pages.size()) - 1];
  };
  lib::Error e = s3::ListPages(fetch, [&](const s3::ObjectEntry&) -> lib::Error {
    ++entries;
    return nullptr;
  });
  // A listing that ends well ends on a page that says it is the last.
  if (!e) {
    auto last = s3::ParseListPage(pages[std::min(fetched, pages.size()) - 1]);
    FUZZ_CHECK(last && !last->Truncated, "a listing ended on a truncated page");
  }
}

void S3LastModified(std::string_view text) {
  const std::string page = "<ListBucketResult><Contents><Key>data/00/aa</Key><Size>1</Size><LastModified>" +
                           std::string(text) + "</LastModified></Contents></ListBucketResult>";
  auto parsed = s3::ParseListPage(page);
  auto t = lib::json::Time::ParseRFC3339(text);
  if (!t) return;
  auto written = t->FormatRFC3339Nano();
  if (!written) return;
  auto again = lib::json::Time::ParseRFC3339(*written);
  FUZZ_CHECK(again && *again == *t, "a time read from \"" + std::string(text) + "\" reads back otherwise as \"" + *written + "\"");
  if (parsed && parsed->Entries.size() == 1 && text.find_first_of("<&") == std::string_view::npos) {
    FUZZ_CHECK(parsed->Entries[0].ModTime == t->Unix(), "the listing lost the object's time");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t which = in.Byte();
  switch (which % 9) {
    case 0: static_cast<void>(s3::ParseListPage(in.Rest())); break;
    case 1: S3Loop(in); break;
    case 2: {
      int status = 300 + in.Byte() * 2;
      lib::Error e = s3::ReplyErrorOf(status, in.Rest());
      FUZZ_CHECK(e && s3::StatusOf(e) == status, "the reply's status is lost");
      break;
    }
    case 3: static_cast<void>(libquarn::storage::azureblob::ParseBlobList(in.Rest())); break;
    case 4: FUZZ_CHECK(libquarn::storage::azureblob::ServiceErrorFrom(400, in.Rest()), "no error"); break;
    case 5: static_cast<void>(libquarn::storage::b2::DecodeListReply(in.Rest())); break;
    case 6: FUZZ_CHECK(libquarn::storage::b2::APIErrorFrom(400, in.Rest()), "no error"); break;
    case 7: static_cast<void>(libquarn::storage::swift::ParseObjectList(in.Rest())); break;
    default: S3LastModified(in.Rest()); break;
  }
  return 0;
}

// The listing and error replies of the S3, Azure, B2 and Swift stores (XML and JSON).
// The first byte picks the reply; for the S3 listing loop the rest is its pages, split
// at NUL bytes, and once they run out the store repeats the last page for ever. Every
// reply ends in a value or an error; the loop asks for at most one page more than it
// was given, and ends without an error only on a page that is not truncated. An S3
// object's "LastModified" (what a cleanup's grace for young packs rests on) reads as
// the time it says or as none: a time read from it is written and read back the same.
// The times of Swift's ("last_modified", UTC without an offset) and Azure's
// ("Last-Modified", the HTTP date form) listings are read as exactly one text each or
// not at all, and a listing carries the time its entry gives.
#include "fuzz/fuzz.h"
#include <ctime>

#include "lib/json/time.h"
#include "lib/fmt/sprintf.h"
#include "libquarn/storage/azureblob/client.h"
#include "libquarn/storage/b2/client.h"
#include "libquarn/storage/common/common.h"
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

namespace common = libquarn::storage::common;

// Text that goes into a JSON string or an XML element unchanged (ASCII, nothing to
// escape).
bool Plain(std::string_view text) {
  for (char c : text) {
    if (c == '"' || c == '\\' || c == '<' || c == '&' || static_cast<unsigned char>(c) < 0x20 ||
        static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

void SwiftLastModified(std::string_view text) {
  const int64_t t = common::ListedTimeRFC3339(text, true);
  FUZZ_CHECK(t >= 0, "a time before 1970");
  if (t > 0) {
    // What was read is what the text says: written back in the form, it reads the same.
    auto again = lib::json::Time::FromUnix(t).FormatRFC3339Nano();
    FUZZ_CHECK(again && common::ListedTimeRFC3339(*again) == t, "\"" + std::string(text) + "\" reads back otherwise");
  }
  if (!Plain(text)) return;
  auto list = libquarn::storage::swift::ParseObjectList(R"([{"name":"data/aa","bytes":1,"last_modified":")" +
                                                        std::string(text) + "\"}]");
  FUZZ_CHECK(list && list->size() == 1 && (*list)[0].ModTime == t, "the listing lost the object's time");
}

void AzureLastModified(std::string_view text) {
  const int64_t t = common::ListedTimeHTTPDate(text);
  FUZZ_CHECK(t >= 0, "a time before 1970");
  if (t > 0) {
    // One text for each time: the time written in the form is the text read.
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    FUZZ_CHECK(gmtime_r(&tt, &tm), "a time the C library cannot break down");
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    FUZZ_CHECK(std::string_view(buf, n) == text, "\"" + std::string(text) + "\" read as " + std::string(buf, n));
  }
  if (!Plain(text)) return;
  auto page = libquarn::storage::azureblob::ParseBlobList(
      "<EnumerationResults><Blobs><Blob><Name>data/aa</Name><Properties><Last-Modified>" + std::string(text) +
      "</Last-Modified><Content-Length>1</Content-Length></Properties></Blob></Blobs></EnumerationResults>");
  FUZZ_CHECK(page && page->Blobs.size() == 1 && page->Blobs[0].ModTime == t, "the listing lost the blob's time");
}

void B2UploadTimestamp(std::string_view text) {
  auto page = libquarn::storage::b2::DecodeListReply(text);
  if (!page) return;
  for (const auto& f : page->Files) {
    const int64_t t = common::ListedTimeMillis(f.UploadTimestamp);
    FUZZ_CHECK(t >= 0 && (f.UploadTimestamp <= 0 ? t == 0 : t == f.UploadTimestamp / 1000),
               lib::fmt::Sprintf("upload stamp %d read as %d", f.UploadTimestamp, t));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  uint8_t which = in.Byte();
  switch (which % 12) {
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
    case 8: S3LastModified(in.Rest()); break;
    case 9: SwiftLastModified(in.Rest()); break;
    case 10: AzureLastModified(in.Rest()); break;
    default: B2UploadTimestamp(in.Rest()); break;
  }
  return 0;
}

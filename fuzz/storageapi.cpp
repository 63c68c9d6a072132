// The backup server's storage API replies (Storage Vaults of type 1003): "stat",
// "test", "list" and "statlist" as JSON, and the framing of the "multiget" reply. The
// first byte picks the reply; for "multiget" the next bytes are up to 8 requested
// lengths (one byte each, after a count) and the rest is the reply. Every reply ends in
// a value or an error; a "multiget" that succeeds gives each range exactly the length
// asked for, and never holds more than was asked.
#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"
#include "lib/io/io.h"
#include "libquarn/storage/quarnbackend/quarnbackend.h"
#include "quarnd/comms/comms.h"

namespace {

namespace comms = quarnd::comms;
using libquarn::storage::common::LoadMultiParams;

void MultiGet(fuzz::Input& in) {
  std::vector<LoadMultiParams> reqs(in.Byte() % 9);
  for (size_t i = 0; i < reqs.size(); i++) reqs[i] = {"data/p" + std::to_string(i), in.Byte(), i};
  lib::io::BytesReader reply{std::string(in.Rest())};
  auto got = libquarn::storage::quarnbackend::ReadMultiGetReply(reply, reqs);
  if (!got) return;
  FUZZ_CHECK(got->size() == reqs.size(), lib::fmt::Sprintf("%d ranges for %d", got->size(), reqs.size()));
  for (size_t i = 0; i < reqs.size(); i++)
    FUZZ_CHECK(static_cast<int64_t>((*got)[i].size()) == reqs[i].Len, lib::fmt::Sprintf("range %d", i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  switch (in.Byte() % 5) {
    case 0: {
      comms::StatResponse s;
      static_cast<void>(s.UnmarshalJSON(in.Rest()));
      break;
    }
    case 1: {
      comms::TestResponse t;
      if (!t.UnmarshalJSON(in.Rest()) && t.Status != 200) FUZZ_CHECK(t.ToError(), "a failed test is no error");
      break;
    }
    case 2: {
      comms::ListBucketContentsResponse l;
      static_cast<void>(l.UnmarshalJSON(in.Rest()));
      break;
    }
    case 3: {
      comms::StatListBucketContentsResponse l;
      static_cast<void>(l.UnmarshalJSON(in.Rest()));
      break;
    }
    default: MultiGet(in); break;
  }
  return 0;
}

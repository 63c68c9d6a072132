// The replies that open a cloud store: B2's authorisation, the Swift identity service's
// (version 1's status and two headers; versions 2 and 3 with its catalogue), and S3's
// bucket location. The first byte picks the reply (and for Swift the version, and
// whether a region is asked for: then the rest up to a NUL is the region); the rest is
// the reply. Every reply ends in a value or an error; a value names what the store
// needs (a token and an address), and a bucket location is a region's letters, digits
// and "-" alone, since it becomes part of a host name.
#include <cctype>

#include "fuzz/fuzz.h"
#include "libquarn/storage/b2/client.h"
#include "libquarn/storage/s3/client.h"
#include "libquarn/storage/swift/swift.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t which = in.Byte();
  switch (which % 3) {
    case 0: {
      auto a = libquarn::storage::b2::DecodeAuthorizeReply(in.Rest());
      if (a) FUZZ_CHECK(!a->Token.empty() && !a->APIURL.empty() && !a->DownloadURL.empty(), "an empty grant");
      break;
    }
    case 1: {
      if (which & 16) {
        // Version 1: the status, then the two headers.
        const int status = static_cast<int>(in.U16());
        std::string url(in.Part()), token(in.Part());
        auto id = libquarn::storage::swift::ParseIdentityV1Reply(status, url, token);
        FUZZ_CHECK(id.has_value() == (status >= 200 && status <= 299 && !url.empty() && !token.empty()),
                   std::to_string(status));
        if (id) FUZZ_CHECK(id->Token == token && id->StorageURL == url, "the grant is not the reply's");
        break;
      }
      const bool v3 = which & 4;
      std::string region = which & 8 ? std::string(in.Part()) : std::string();
      std::string subject = v3 ? std::string(in.Part()) : std::string();
      auto id = libquarn::storage::swift::ParseIdentityReply(in.Rest(), v3, subject, region);
      if (id) FUZZ_CHECK(!id->Token.empty() && !id->StorageURL.empty(), "an empty grant");
      break;
    }
    default: {
      auto region = libquarn::storage::s3::ParseBucketLocation(in.Rest());
      if (!region) break;
      for (char c : *region) FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(c)) || c == '-', *region);
      break;
    }
  }
  return 0;
}

// The files the delegate reads when it moves the services of older releases over. The
// first byte picks the file: 0 is a credentials file, 1 the service list (the JSON
// that stands in for the service manager), whose parameters name the credentials file,
// and anything else is one service's parameters alone. A credentials file is only
// taken with a tag of a known format, and the file named in the parameters is a piece
// of them.
#include <string>

#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "lib/services/services.h"
#include "quarnc/delegate/legacy/legacy.h"

namespace {

namespace legacy = quarnc::delegate::legacy;

void Credentials(std::string_view bytes) {
  auto c = legacy::parsePlsDiskConfig(bytes);
  if (!c) return;
  const bool known = bytes.starts_with("QUARN_FMT_C\r\n") || bytes.starts_with("QUARN_FMT_D\r\n") ||
                     bytes.starts_with("QUARN_FMT_E\r\n");
  FUZZ_CHECK(known, lib::fmt::Sprintf("taken with the tag %q", bytes.substr(0, bytes.find("\r\n"))));
}

void Parameters(std::string_view params) {
  auto path = legacy::ConfigFileOf(params);
  if (!path) return;
  FUZZ_CHECK(params.find(*path) != std::string_view::npos,
             lib::fmt::Sprintf("%q is not in the parameters %q", *path, params));
}

void ServiceList(std::string_view text) {
  lib::services::ServiceList l;
  if (lib::json::Unmarshal(text, l)) return;
  // The delegate reads the parameters of its own services only; those of any other
  // reach the same reader here, which gives the fuzzer more to work with.
  for (const auto& s : l.Services) {
    legacy::IsLegacyServiceName(s.Name);
    Parameters(s.AppParameters);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  switch (in.Byte()) {
    case 0:
      Credentials(in.Rest());
      break;
    case 1:
      ServiceList(in.Rest());
      break;
    default:
      Parameters(in.Rest());
  }
  return 0;
}

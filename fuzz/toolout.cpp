// What torvik reads from the outside programs it runs: vssadmin's writer list, the
// component browser's listing of one writer and the Exchange databases picked from it,
// the PowerShell run's output protocol and the Exchange browser's JSON from it (with
// the serialised error stream), the MongoDB shell's database listing, and the UTF-16LE
// lines of the SQL Server stream tool's listing as the process layer decodes them. The first byte picks the reader; the
// rest, split at NULs where a reader takes more than one text, is the program's output.
// Every reader ends in a value or an error; UTF-16LE text that decodes encodes back to
// the same bytes.
#include "fuzz/fuzz.h"
#include "lib/errors/errors.h"
#include "lib/utf16le/utf16le.h"
#include "quarnc/process/powershell/powershell.h"
#include "quarnc/shadowkit/shadowkit.h"
#include "quarnc/tasks/edbbrowse/edbbrowse.h"
#include "quarnc/tasks/mongodbbrowse/mongodbbrowse.h"
#include "quarnc/tasks/vssbrowse/vssbrowse.h"

namespace {

using namespace quarnc;

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  for (size_t start = 0;;) {
    size_t nl = text.find('\n', start);
    out.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

void VssAdmin(std::string_view out) {
  auto list = shadowkit::ParseVSSAdminWriters(out);
  FUZZ_CHECK(list.Writers.size() <= out.size(), "more writers than bytes");
}

void ComponentListing(std::string_view out) {
  tasks::vssbrowse::SingleWriterComponents listing;
  listing.Err = tasks::vssbrowse::ParseComponentListing(Lines(out), listing.Components, listing.Comments);
  static_cast<void>(tasks::edbbrowse::DatabasesFromComponents(listing));
}

void PowerShell(fuzz::Input& in) {
  namespace ps = process::powershell;
  ps::CommandResult run;
  const bool failed = in.Byte() & 1;
  run.Stdout = std::string(in.Part());
  run.Stderr = std::string(in.Rest());
  if (failed) run.Err = lib::errors::New("exit status 1");
  static_cast<void>(ps::GetCLIXMLErrors(run.Stderr));
  auto json = ps::JSONBytesOf(run);
  FUZZ_CHECK(!(json && failed), "a failed run gave its output");
  if (!json) return;
  auto list = tasks::edbbrowse::DecodePSOutput(*json);
  FUZZ_CHECK(!list || !list->empty(), "an empty database list read as a success");
}

void MongoListing(fuzz::Input& in) {
  const bool failed = in.Byte() & 1;
  std::string out(in.Part());
  std::string err(in.Rest());
  auto names = tasks::mongodbbrowse::ParseListOutput(out, err, failed ? lib::errors::New("exit status 1") : lib::Error());
  FUZZ_CHECK(!(names && failed), "a failed listing read as a success");
}

void Utf16(std::string_view bytes) {
  std::span<const uint8_t> b(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  static_cast<void>(lib::utf16le::UTF16LEBytesToString_SkipTrailingNulls(b));
  auto text = lib::utf16le::UTF16LEBytesToText(b);
  FUZZ_CHECK(text.has_value() == (bytes.size() % 2 == 0), "an even count refused or an odd one read");
  if (!text) return;
  // Without an unpaired half (which reads as U+FFFD) the text is the bytes exactly.
  if (text->find("\xef\xbf\xbd") != std::string::npos) return;
  auto back = lib::utf16le::StringToUTF16LEBytes(*text, false);
  FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(back.data()), back.size()) == bytes, *text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  switch (in.Byte() % 5) {
    case 0: VssAdmin(in.Rest()); break;
    case 1: ComponentListing(in.Rest()); break;
    case 2: PowerShell(in); break;
    case 3: MongoListing(in); break;
    case 4: Utf16(in.Rest()); break;
  }
  return 0;
}

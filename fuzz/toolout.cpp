// What torvik reads from the outside programs it runs: vssadmin's writer list, the
// component browser's listing of one writer and the Exchange databases picked from it,
// the PowerShell run's output protocol and the Exchange browser's JSON from it (with
// the serialised error stream), the MongoDB shell's database listing, and the UTF-16LE
// lines of the SQL Server stream tool's listing as the process layer decodes them, the
// Hyper-V browser's reading of the management instrumentation's machine rows, and the
// process layer's line framing of a child's output (wbadmin's, and every other
// program's, in bytes or UTF-16LE), and the engine's hits that the find action copies
// on. The first byte picks the reader; the rest, split at
// NULs where a reader takes more than one text, is the program's output. Every reader
// ends in a value or an error; UTF-16LE text that decodes encodes back to the same
// bytes; the machines listed are the rows that are machines, and print as what they
// are; lines are the same however the reads cut the stream; the find action's copy of
// the engine's hits is what the whole reading of them reads, and copies to the same hits.
#include <cctype>
#include <map>

#include "fuzz/fuzz.h"
#include "lib/errors/errors.h"
#include "lib/json/utf8.h"
#include "lib/io/io.h"
#include "lib/json/record.h"
#include "lib/json/value.h"
#include "libquarn/engine1records.h"
#include "lib/utf16le/utf16le.h"
#include "machineid/wmi.h"
#include "quarnc/process/powershell/powershell.h"
#include "quarnc/process/process.h"
#include "quarnc/shadowkit/shadowkit.h"
#include "quarnc/tasks/edbbrowse/edbbrowse.h"
#include "quarnc/tasks/hvbrowse/hvbrowse.h"
#include "quarnc/tasks/mongodbbrowse/mongodbbrowse.h"
#include "quarnc/tasks/search/hits.h"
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

// Answers each namespace's query with the same rows, or fails it.
class Rows final : public machineid::WmiClient {
 public:
  bool failOld = false, failNew = false;
  std::vector<machineid::WmiRow> rows;
  lib::Result<std::vector<machineid::WmiRow>> Query(std::string_view ns, std::string_view) override {
    const bool v2 = ns.ends_with("\\v2");
    if (v2 ? failNew : failOld) return lib::Fail(lib::errors::New("Invalid namespace"));
    return rows;
  }
};

void HyperV(fuzz::Input& in) {
  namespace hv = tasks::hvbrowse;
  Rows wmi;
  const uint8_t flags = in.Byte();
  wmi.failOld = flags & 1;
  wmi.failNew = flags & 2;
  while (!in.Empty()) {
    machineid::WmiRow row;
    for (const char* name : {"Caption", "Description", "ElementName", "Name"}) row[name] = std::string(in.Part());
    wmi.rows.push_back(std::move(row));
  }
  auto machines = hv::BrowseWMI(wmi);
  if (!machines) return;
  FUZZ_CHECK(!machines->empty(), "no machines read as a success");
  size_t guests = 0;
  for (const auto& r : wmi.rows) {
    hv::Msvm_ComputerSystem cs{r.at("Caption"), r.at("Description"), r.at("ElementName"), r.at("Name")};
    if (!cs.IsHostOS()) ++guests;
  }
  FUZZ_CHECK(machines->size() == guests, "listed machines that are not the guest rows");
  std::map<std::string, std::string> byID;
  bool exact = true;
  for (const auto& m : *machines) {
    for (char c : m.ID) FUZZ_CHECK(!std::isupper(static_cast<unsigned char>(c)), m.ID);
    byID[m.ID] = m.DisplayName;
    exact = exact && lib::json::ValidUTF8(m.ID) && lib::json::ValidUTF8(m.DisplayName);
  }
  const std::string printed = hv::FormatMachines(*machines);
  auto doc = lib::json::Value::Parse(printed);
  FUZZ_CHECK(doc && doc->IsObject(), printed);
  if (!exact) return;
  FUZZ_CHECK(doc->AsObject().size() == byID.size(), printed);
  for (const auto& [id, name] : doc->AsObject()) {
    FUZZ_CHECK(byID.count(id) && name.IsString() && name.Text() == byID[id], printed);
  }
}

// Lines of a whole stream fed at once, against the same stream cut into reads of step
// bytes.
void Framing(fuzz::Input& in) {
  const uint8_t flags = in.Byte();
  const bool utf16 = flags & 1;
  const size_t step = (flags >> 1) + 1;
  const std::string_view stream = in.Rest();
  auto lines = [&](size_t n) {
    process::LineSplitter split(utf16);
    std::vector<std::string> out;
    auto keep = [&](std::string line) { out.push_back(std::move(line)); };
    for (size_t at = 0; at < stream.size(); at += n) split.Feed(stream.substr(at, n), keep);
    split.Finish(keep);
    return out;
  };
  const std::vector<std::string> whole = lines(stream.size() + 1), cut = lines(step);
  FUZZ_CHECK(whole == cut, "lines that depend on how the reads cut the stream");
  size_t bytes = 0;
  for (const std::string& l : whole) {
    bytes += l.size();
    if (!utf16) FUZZ_CHECK(l.find('\n') == std::string::npos, l);
  }
  FUZZ_CHECK(bytes <= stream.size(), "lines longer than the stream");
}

// The engine's find output as the find action copies it on.
void FindHits(std::string_view out) {
  auto copy = [](std::string_view text, std::string& to) {
    lib::io::BytesReader r{std::string(text)};
    return tasks::search::CopyHits(r, [&](std::string_view piece) { to += piece; });
  };
  std::string copied;
  if (copy(out, copied)) return;
  libquarn::Engine1SearchList whole, back;
  FUZZ_CHECK(!lib::json::Unmarshal(out, whole), "copied what the whole reading refuses");
  FUZZ_CHECK(!lib::json::Unmarshal(copied, back), copied);
  // A key that is not UTF-8 is written with U+FFFD in place (escaped), which the next
  // copy writes as it is: the hits are the same.
  std::string again;
  FUZZ_CHECK(!copy(copied, again), copied);
  libquarn::Engine1SearchList third;
  FUZZ_CHECK(!lib::json::Unmarshal(again, third), again);
  FUZZ_CHECK(third == back, again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  switch (in.Byte() % 8) {
    case 0: VssAdmin(in.Rest()); break;
    case 1: ComponentListing(in.Rest()); break;
    case 2: PowerShell(in); break;
    case 3: MongoListing(in); break;
    case 4: Utf16(in.Rest()); break;
    case 5: HyperV(in); break;
    case 6: Framing(in); break;
    case 7: FindHits(in.Rest()); break;
  }
  return 0;
}

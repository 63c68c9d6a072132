/*
 * Lists the shadow-copy writers with their components and prints them as lines of JSON arrays.
 * GetVSSComponents takes the writer list, opens a separate snapshot handle for each writer through
 * GetVSSComponentsForSingleWriter, and gathers what ParseComponentListing reads into one result
 * keyed by the writer's identifier. The two command handlers build their whole text first and
 * write it only on success, so an error prints nothing.
 */
#include "quarnc/tasks/vssbrowse/vssbrowse.h"

#include <algorithm>
#include <cctype>

#include "lib/json/json.h"

namespace quarnc::tasks::vssbrowse {

namespace errors = lib::errors;
namespace sk = quarnc::shadowkit;

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

}  // namespace

// Adds an empty entry for the writer; one that is already there keeps its contents.
void VSSComponentBrowseResult::AssertWriter(const sk::GUID& writer) {
  Content.try_emplace(writer.CurlyBraceString());
}

// Stops at the first bad line, but entries and comments read before it stay in the vectors, so the
// caller has to discard them. A line that starts with '[' but is not valid JSON returns the
// parser's own error instead of the malformed one.
Error ParseComponentListing(const std::vector<std::string>& lines, std::vector<VSSComponentEntry>& entries,
                            std::vector<std::string>& comments) {
  const Error malformed = errors::New("Malformed data from component browser");
  for (const auto& line : lines) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      // Strips every leading '#', blank and tab, so "#  # word" gives "word". A line of nothing
      // else gives an empty comment: line.size() is a valid start for substr, whereas npos would
      // throw.
      comments.push_back(line.substr(line.find_first_not_of(" \t#") == std::string::npos
                                         ? line.size()
                                         : line.find_first_not_of(" \t#")));
      continue;
    }
    if (line[0] != '[') return malformed;
    auto v = lib::json::Value::Parse(line);
    if (!v) return v.error();
    const auto& a = v->AsArray();
    // The first element is neither checked nor kept; the other four are path, name, type and the
    // selectable flag.
    if (!v->IsArray() || a.size() != 5 || !a[1].IsString() || !a[2].IsString() || !a[3].IsString() ||
        !a[4].IsBool())
      return malformed;
    entries.push_back(VSSComponentEntry{a[1].Text(), a[2].Text(), a[3].Text(), a[4].AsBool()});
  }
  return nullptr;
}

SingleWriterComponents GetVSSComponentsForSingleWriter(const sk::GUID& writer) {
  SingleWriterComponents out;
  auto ss = sk::Handle().NewSnapshot();
  // Without a handle there are no messages to fetch and nothing to free, so this path does not go
  // through finish.
  if (!ss) {
    out.Err = ss.error();
    return out;
  }
  auto& h = **ss;
  // Every exit after the handle exists goes through here. The messages are fetched before Free
  // gives the handle up, and they are put ahead of the listing's comments. Failing to fetch them
  // only adds a comment and leaves Err alone.
  auto finish = [&] {
    auto msgs = h.GetAllMessagesFor(&sk::VSSSnapshotHandle::GetNextMessage);
    std::vector<std::string> comments;
    if (msgs) {
      comments = std::move(*msgs);
    } else {
      comments.push_back("Recieving error messages failed because: " + msgs.error().Text());
    }
    h.Free(0).Ignore();
    comments.insert(comments.end(), out.Comments.begin(), out.Comments.end());
    out.Comments = std::move(comments);
    return out;
  };
  if (auto err = h.AddWriter(writer)) {
    out.Err = err;
    return finish();
  }
  if (auto err = h.PerformA()) {
    out.Err = err;
    return finish();
  }
  auto lines = h.GetAllWriterComponents();
  if (!lines) {
    out.Err = lines.error();
    return finish();
  }
  out.Err = ParseComponentListing(*lines, out.Components, out.Comments);
  // Drops the components parsed before the bad line, so an error never comes with a partial list.
  if (out.Err) out.Components.clear();
  return finish();
}

Result<VSSComponentBrowseResult> GetVSSComponents(const lib::context::Context& ctx) {
  auto listed = sk::ListVSSWriters(ctx);
  if (!listed) return lib::Fail(listed.error());
  auto writers = listed->Writers;
  if (writers.empty()) return lib::Fail(errors::New("Found 0 writers on system"));
  // Content is ordered by identifier, so this sort decides the order in which the writers are
  // queried and their comments appended.
  std::stable_sort(writers.begin(), writers.end(),
                   [](const sk::VSSWriter& a, const sk::VSSWriter& b) { return Lower(a.Name) < Lower(b.Name); });
  VSSComponentBrowseResult result;
  size_t listedOK = 0;
  for (const auto& w : writers) {
    result.AssertWriter(w.WriterGUID);
    auto& entry = result.Content[w.WriterGUID.CurlyBraceString()];
    entry.DisplayName = w.Name;
    entry.Components.clear();
    auto one = GetVSSComponentsForSingleWriter(w.WriterGUID);
    // One failing writer does not fail the browse: it stays in the result with a name and no
    // components, and its comments are left out. Only when no writer at all could be listed is an
    // error returned.
    if (one.Err) continue;
    ++listedOK;
    result.Comments.insert(result.Comments.end(), one.Comments.begin(), one.Comments.end());
    entry.Components = std::move(one.Components);
  }
  if (listedOK == 0)
    return lib::Fail(errors::Errorf("Couldn't enumerate components for any of the %d writers", writers.size()));
  return result;
}

std::string FormatBrowseResult(const VSSComponentBrowseResult& result) {
  std::string out;
  for (const auto& c : result.Comments) out += "# " + c + "\n";
  std::vector<const std::pair<const std::string, VSSWriterInfo>*> order;
  for (const auto& e : result.Content) order.push_back(&e);
  // The map yields its entries by identifier, and the stable sort keeps that order between writers
  // whose names differ only in case.
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
    return Lower(a->second.DisplayName) < Lower(b->second.DisplayName);
  });
  for (const auto* e : order) {
    lib::json::Writer w;
    w.BeginArray();
    w.String(e->first);
    w.String(e->second.DisplayName);
    w.EndArray();
    out += w.Take() + "\n";
    // Component lines have five elements in the order ParseComponentListing reads, with the
    // writer's identifier first; the writer's own line has just two.
    for (const auto& c : e->second.Components) {
      lib::json::Writer cw;
      cw.BeginArray();
      cw.String(e->first);
      cw.String(c.Path);
      cw.String(c.Name);
      cw.String(c.CType);
      cw.Bool(c.Selectable);
      cw.EndArray();
      out += cw.Take() + "\n";
    }
  }
  return out;
}

std::string FormatWriterList(const sk::VSSWriterList& list) {
  lib::json::Writer w;
  w.BeginArray();
  for (const auto& wr : list.Writers) {
    w.BeginObject();
    w.Key("Name");
    w.String(wr.Name);
    w.Key("WriterGUID");
    w.String(wr.WriterGUID.canonical);
    w.Key("InstanceGUID");
    w.String(wr.InstanceGUID.canonical);
    w.Key("StateCode");
    w.String(wr.StateCode);
    w.EndObject();
  }
  w.EndArray();
  return w.Take() + "\n";
}

Error BrowseVSSComponents(const lib::context::Context& ctx, const config::CommandLineArguments&) {
  auto r = GetVSSComponents(ctx);
  if (!r) return r.error();
  std::string out = FormatBrowseResult(*r);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return nullptr;
}

Error VssWriterList(const lib::context::Context& ctx, const config::CommandLineArguments&) {
  auto r = sk::ListVSSWriters(ctx);
  if (!r) return r.error();
  std::string out = FormatWriterList(*r);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return nullptr;
}

}  // namespace quarnc::tasks::vssbrowse

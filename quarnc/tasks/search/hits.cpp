/*
 * Parses the engine's JSON as a stream and writes each key and hit out anew, so a malformed piece
 * stops the copy where it stands.
 */
#include "quarnc/tasks/search/hits.h"

#include "lib/json/reader.h"
#include "lib/json/record.h"
#include "libquarn/engine1records.h"

namespace quarnc::tasks::search {

lib::Error CopyHits(lib::io::Reader& engineOut, const HitsOutput& out) {
  lib::json::Reader r([&engineOut](std::span<char> piece) -> lib::Result<size_t> {
    auto n = engineOut.Read(std::span<uint8_t>(reinterpret_cast<uint8_t*>(piece.data()), piece.size()));
    if (!n) {
      // The end of the stream is handed to the JSON reader as a count of zero, not as an error;
      // other read failures are passed on as they are.
      if (n.error() == lib::io::Eof()) return 0;
      return lib::Fail(n.error());
    }
    return *n;
  });
  r.Delim('{');
  out("{");
  bool firstSnapshot = true;
  while (r.Ok() && !r.IsDelim('}')) {
    std::string snapshot(r.Key());
    auto key = lib::json::Marshal(snapshot);
    if (!r.Ok() || !key) break;
    out((firstSnapshot ? "" : ",") + *key + ":[");
    firstSnapshot = false;
    r.Delim('[');
    bool firstHit = true;
    while (r.Ok() && !r.IsDelim(']')) {
      libquarn::Engine1Search hit;
      lib::json::Read(r, hit);
      if (!r.Ok()) break;
      auto text = lib::json::Marshal(hit);
      if (!text) return text.error();
      out(firstHit ? *text : "," + *text);
      firstHit = false;
    }
    r.Delim(']');
    out("]");
  }
  r.Delim('}');
  // Text after the object is refused here, before the last brace goes out, so a refused result
  // never looks complete to out.
  r.Consumed();
  if (!r.Ok()) return r.Err();
  out("}");
  return nullptr;
}


}  // namespace quarnc::tasks::search

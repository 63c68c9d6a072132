/*
 * Gives storage backends shared default behaviour built on the basic calls of StorageLocation,
 * plus the listing times, HTTP transport settings and error texts they have in common. Batched
 * reads either load one request at a time or sort the requests by path and offset, join neighbours
 * into runs and read each run as one stream. In both cases results come back in the order of the
 * requests, and one failure fails the whole batch. The time readers turn a service's text into
 * Unix seconds, with 0 standing for a time that is missing or does not read.
 */
#include "libquarn/storage/common/common.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <tuple>
#include <type_traits>

#include "lib/bufferpool/bufferpool.h"
#include "lib/bytesreadcloser/bytesreadcloser.h"
#include "lib/fs/fs.h"
#include "lib/fmt/sprintf.h"
#include "lib/httpclient/httpclient.h"
#include "lib/json/time.h"

namespace libquarn::storage::common {

int64_t ListedTimeRFC3339(std::string_view text, bool zoneless) {
  auto t = lib::json::Time::ParseRFC3339(text);
  // RFC 3339 requires a zone, so "2024-05-01T10:00:00" fails the first parse; with zoneless set it
  // is tried again as UTC. Times at or before the epoch also give 0.
  if (!t && zoneless) t = lib::json::Time::ParseRFC3339(std::string(text) + "Z");
  return t && t->Unix() > 0 ? t->Unix() : 0;
}

int64_t ListedTimeHTTPDate(std::string_view s) {
  // "Sun, 06 Nov 1994 08:49:37 GMT": fixed width, English names.
  static constexpr std::string_view kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The length is tested first, which keeps the fixed positions and substr calls after it in
  // range.
  if (s.size() != 29 || s.substr(3, 2) != ", " || s[7] != ' ' || s[11] != ' ' || s[16] != ' ' ||
      s.substr(25) != " GMT" || std::find(std::begin(kDays), std::end(kDays), s.substr(0, 3)) == std::end(kDays)) {
    return 0;
  }
  const auto month = std::find(std::begin(kMonths), std::end(kMonths), s.substr(8, 3));
  if (month == std::end(kMonths)) return 0;
  // The clock and day as RFC 3339, which checks the date and time exist.
  const std::string rfc = std::string(s.substr(12, 4)) + "-" + lib::fmt::Sprintf("%02d", month - kMonths + 1) + "-" +
                          std::string(s.substr(5, 2)) + "T" + std::string(s.substr(17, 8)) + "Z";
  // For the sample above this is 784111777, which is day 9075; (9075 + 3) % 7 = 6 picks "Sun", so
  // the name agrees. The 0 of a failed parse must be caught before the weekday is looked at.
  const int64_t t = ListedTimeRFC3339(rfc);
  // The named day must be the date's (1970-01-01 was a Thursday).
  if (t == 0 || kDays[(t / 86400 + 3) % 7] != s.substr(0, 3)) return 0;
  return t;
}

// Rounds down to whole seconds: 1999 gives 1, and 999 gives 0, the same as no time.
int64_t ListedTimeMillis(int64_t millis) { return millis > 0 ? millis / 1000 : 0; }

std::unique_ptr<lib::httpclient::Client> Transport() {
  // A reply that trickles is asked again on a fresh connection, and is no answer for
  // the watch over the vault meanwhile.
  auto s = lib::httpclient::DefaultSettings();
  s.LowSpeedFloor = 1024;
  // A reply that does not begin within a minute of its request is asked again on a
  // fresh connection: one such wait still fits in the watch's bound.
  s.ReplyHeadersTimeout = std::chrono::seconds(60);
  return std::make_unique<lib::httpclient::Client>(s);
}

const Error& ErrInvalidOperation() {
  // Made on first use and kept until the program ends, so the returned reference stays valid.
  static const Error e = lib::errors::New("Invalid operation");
  return e;
}


Result<int64_t> RecursiveStorageSize(const Context& ctx, StorageLocation& loc, std::string_view dir) {
  int64_t total = 0;
  // The callback adds up as the recursive listing goes; if the listing fails, the partial total is
  // dropped.
  Error e = loc.StatList(ctx, dir, true, [&](const StatListInfo& info) -> Error {
    total += info.Size;
    return {};
  });
  if (e) return Fail(e);
  return total;
}

Result<std::vector<uint8_t>> LoadFullFallback(const Context& ctx, StorageLocation& loc, std::string_view path) {
  auto st = loc.Stat(ctx, path);
  if (!st) return Fail(lib::errors::Wrap(st.error(), "Stat"));
  // The buffer is fixed by the Stat, so a file that grows before the Load is cut at its earlier
  // size. A negative size counts as empty.
  std::vector<uint8_t> buf(static_cast<size_t>(st->Size < 0 ? 0 : st->Size));
  LoadResult r = loc.Load(ctx, path, buf, 0);
  // A file that shrank after the Stat gives what it still holds.
  if (r.err && lib::errors::Is(r.err, lib::io::ErrUnexpectedEof())) r.err = {};
  if (r.err) return Fail(r.err);
  buf.resize(std::min(r.n, buf.size()));
  return buf;
}

namespace {

using lib::bufferpool::Buffer;
using Bytes = std::vector<uint8_t>;

// One Load per request, in order. Unlike LoadFullFallback, a short read is an error here, and the
// buffers already loaded are discarded with it.
template <class V>
Result<std::vector<V>> LoadEach(const Context& ctx, StorageLocation& loc, const std::vector<LoadMultiParams>& reqs) {
  std::vector<V> out;
  out.reserve(reqs.size());
  for (const auto& q : reqs) {
    // Read over whatever the pooled buffer held: a caller may give it back once used.
    V buf = lib::bufferpool::TakeOf<V>(static_cast<size_t>(q.Len < 0 ? 0 : q.Len));
    LoadResult r = loc.Load(ctx, q.FilePath, buf, static_cast<int64_t>(q.Offset));
    if (r.err) return Fail(r.err);
    // This also turns down a negative Len, whose buffer was made empty above and which no byte
    // count can equal.
    if (static_cast<int64_t>(r.n) != q.Len)
      return Fail(lib::errors::Errorf("Incomplete read (%d/%d) for %s", r.n, q.Len, q.FilePath));
    out.push_back(std::move(buf));
  }
  return out;
}

// Reads the run [off, off + span) of path as one stream, straight into the buffers of
// the requests order[i..j) (sorted by offset): a run buffer to cut them from would be
// megabytes taken, filled in, copied out and freed again per request. Bytes between
// requests are read past; a request that begins inside one before it takes those bytes
// from it (requests of one blob twice, or overlapping ones).
template <class V>
Error ReadRun(const Context& ctx, StorageLocation& loc, const std::vector<LoadMultiParams>& reqs,
              const std::vector<size_t>& order, size_t i, size_t j, uint64_t off, uint64_t span,
              std::vector<V>& out) {
  const std::string& path = reqs[order[i]].FilePath;
  auto stream = loc.LoadStream(ctx, path, static_cast<int64_t>(off), static_cast<int64_t>(span));
  if (!stream) return stream.error();
  uint64_t pos = off;   // where the stream stands
  size_t reach = j;     // the request read so far that ends at pos
  Bytes gap;
  // Fills the span completely, since one Read may give fewer bytes than asked. A stream that ends
  // early is reported with counts relative to the run, not to the single request.
  auto read = [&](std::span<uint8_t> into) -> Error {
    for (size_t n = 0; n < into.size();) {
      auto got = (*stream)->Read(into.subspan(n));
      if (!got) {
        if (!lib::errors::Is(got.error(), lib::io::Eof())) return got.error();
        return lib::errors::Errorf("Incomplete read (%d/%d) for %s", pos - off, span, path);
      }
      n += *got;
      pos += *got;
    }
    return {};
  };
  // The inner lambda lets every early return still pass through the Close below.
  Error e = [&]() -> Error {
    for (size_t k = i; k < j; k++) {
      const LoadMultiParams& q = reqs[order[k]];
      V b = lib::bufferpool::TakeOf<V>(static_cast<size_t>(q.Len));
      const uint64_t qEnd = q.Offset + b.size();
      size_t have = 0;
      // With requests [0, 100) and [50, 120), pos is 100 at the second: 50 bytes are copied from
      // offset 50 of the first and 20 are read from the stream. The request at reach begins no
      // later than this one, because of the sort, and ends at pos, so it holds every byte needed.
      // The first request starts at pos itself, so reach is set before it is used.
      if (q.Offset < pos) {
        const LoadMultiParams& r = reqs[order[reach]];
        have = static_cast<size_t>(std::min(qEnd, pos) - q.Offset);
        std::memcpy(b.data(), out[order[reach]].data() + (q.Offset - r.Offset), have);
      }
      while (pos < q.Offset) {
        // Skipped bytes go through a scratch buffer of at most 64 KiB, so a wide gap costs no
        // matching memory.
        gap.resize(static_cast<size_t>(std::min<uint64_t>(q.Offset - pos, 64 * 1024)));
        if (Error g = read(gap)) return g;
      }
      if (have < b.size()) {
        if (Error g = read(std::span<uint8_t>(b).subspan(have))) return g;
      }
      out[order[k]] = std::move(b);
      // A request lying wholly inside an earlier one ends before pos and must not replace it, or a
      // later overlap would copy from a buffer that is too short.
      if (qEnd >= pos) reach = k;
    }
    return {};
  }();
  (*stream)->Close().Ignore();
  return e;
}

// Sorts indexes rather than the requests, so each result can be put back at its request's own
// place in out.
template <class V>
Result<std::vector<V>> Coalesced(const Context& ctx, StorageLocation& loc, const std::vector<LoadMultiParams>& reqs,
                                 uint64_t maxGap, uint64_t maxRun) {
  std::vector<size_t> order(reqs.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::tie(reqs[a].FilePath, reqs[a].Offset) < std::tie(reqs[b].FilePath, reqs[b].Offset);
  });
  std::vector<V> out(reqs.size());
  for (size_t i = 0; i < order.size();) {
    const LoadMultiParams& first = reqs[order[i]];
    uint64_t end = first.Offset + static_cast<uint64_t>(std::max<int64_t>(first.Len, 0));
    size_t j = i + 1;
    // Grows the run while the next request is in the same file, starts within maxGap of the end
    // and keeps the span within maxRun. With maxGap 10, [0, 100) and [105, 205) join, while a
    // request at 216 starts a new run. Empty or negative lengths are never joined, so ReadRun sees
    // only positive ones.
    while (first.Len > 0 && j < order.size()) {
      const LoadMultiParams& q = reqs[order[j]];
      if (q.FilePath != first.FilePath || q.Len <= 0 || q.Offset > end + maxGap) break;
      // The maximum keeps a request contained in the run from pulling its end back.
      const uint64_t qEnd = std::max(end, q.Offset + static_cast<uint64_t>(q.Len));
      if (qEnd - first.Offset > maxRun) break;
      end = qEnd;
      j++;
    }
    // A request left alone takes a plain Load, even when it is longer than maxRun.
    if (j == i + 1) {
      auto one = LoadEach<V>(ctx, loc, {first});
      if (!one) return Fail(one.error());
      out[order[i]] = std::move(one->front());
    } else if (Error e = ReadRun(ctx, loc, reqs, order, i, j, first.Offset, end - first.Offset, out)) {
      return Fail(e);
    }
    i = j;
  }
  return out;
}

}  // namespace

Result<std::vector<Bytes>> LoadMultiFallback(const Context& ctx, StorageLocation& loc,
                                             const std::vector<LoadMultiParams>& reqs) {
  return LoadEach<Bytes>(ctx, loc, reqs);
}

Result<std::vector<Buffer>> LoadMultiFallbackBuffers(const Context& ctx, StorageLocation& loc,
                                                     const std::vector<LoadMultiParams>& reqs) {
  return LoadEach<Buffer>(ctx, loc, reqs);
}

// Larger maxGap values trade bytes read and thrown away for fewer streams; maxRun bounds the span
// of a joined run.
Result<std::vector<Bytes>> LoadMultiCoalesced(const Context& ctx, StorageLocation& loc,
                                              const std::vector<LoadMultiParams>& reqs, uint64_t maxGap,
                                              uint64_t maxRun) {
  return Coalesced<Bytes>(ctx, loc, reqs, maxGap, maxRun);
}

Result<std::vector<Buffer>> LoadMultiCoalescedBuffers(const Context& ctx, StorageLocation& loc,
                                                      const std::vector<LoadMultiParams>& reqs, uint64_t maxGap,
                                                      uint64_t maxRun) {
  return Coalesced<Buffer>(ctx, loc, reqs, maxGap, maxRun);
}

// Reads one range into two buffers with two loads. With a head of 16 bytes at offset 1000, the
// rest is read from 1016, and 40 bytes there give a count of 56. A short or failed head returns at
// once and leaves rest untouched; an error in the second load still comes with the head's bytes
// counted.
LoadResult StorageLocation::LoadSplit(const Context& ctx, std::string_view path, std::span<uint8_t> head,
                                      std::span<uint8_t> rest, int64_t off) {
  LoadResult r = Load(ctx, path, head, off);
  if (r.err || r.n < head.size()) return r;
  LoadResult m = Load(ctx, path, rest, off + static_cast<int64_t>(head.size()));
  m.n += r.n;
  return m;
}

Result<std::vector<Buffer>> StorageLocation::LoadMultiBuffers(const Context& ctx,
                                                              const std::vector<LoadMultiParams>& reqs) {
  // Goes through the backend's own LoadMulti, so an override of that serves this call too.
  auto got = LoadMulti(ctx, reqs);
  if (!got) return Fail(got.error());
  return lib::bufferpool::ToBuffers(std::move(*got));
}

// Listed names are relative to dir and are joined to it before removal. A failed Remove is handed
// back to List as the callback's error.
Error DeleteAllDataFallback(const Context& ctx, StorageLocation& loc, std::string_view dir) {
  std::string base(dir);
  return loc.List(ctx, dir, true, [&](const std::string& name) -> Error {
    return loc.Remove(ctx, lib::fs::Join(base, name));
  });
}

Result<std::unique_ptr<lib::io::ReadCloser>> DefaultLoadStreamImplementation(const Context& ctx,
                                                                             StorageLocation& loc,
                                                                             std::string_view path, int64_t off,
                                                                             int64_t length) {
  // Checked before the cast, which would turn a negative length into a huge allocation.
  if (length < 0) return Fail(lib::errors::New("Unexpected negative length"));
  std::vector<uint8_t> buf(static_cast<size_t>(length));
  // The whole range is loaded before the stream is returned, so load errors show up here and not
  // while reading, and memory use equals length. A short count without an error gives a shorter
  // stream.
  LoadResult r = loc.Load(ctx, path, buf, off);
  if (r.err) return Fail(r.err);
  buf.resize(std::min(r.n, buf.size()));
  return std::unique_ptr<lib::io::ReadCloser>(std::make_unique<lib::bytesreadcloser::BytesReadCloser>(std::move(buf)));
}

// Empty pieces are left out with their separators: "B2: HTTP 404 not_found: no such file" in full,
// or just "HTTP 503".
std::string HTTPServiceError::Text() const {
  std::string t = service_.empty() ? "" : service_ + ": ";
  t += "HTTP " + std::to_string(status_);
  if (!code_.empty()) t += " " + code_;
  if (!message_.empty()) t += ": " + message_;
  return t;
}

Error PageMarkers::Next(const std::string& marker) {
  // Remembers every marker, so a listing that cycles through several pages (A, B, A) is stopped as
  // well as one that repeats the last marker, instead of looping forever.
  if (seen_.insert(marker).second) return nullptr;
  return lib::errors::Errorf("%s: the listing gives the continuation marker %q again", what_, marker);
}

}  // namespace libquarn::storage::common

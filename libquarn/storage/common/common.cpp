#include "libquarn/storage/common/common.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <tuple>

#include "lib/bufferpool/bufferpool.h"
#include "lib/bytesreadcloser/bytesreadcloser.h"
#include "lib/fs/fs.h"
#include "lib/httpclient/httpclient.h"

namespace libquarn::storage::common {

std::unique_ptr<lib::httpclient::Client> Transport() { return lib::httpclient::Transport(); }

const Error& ErrInvalidOperation() {
  static const Error e = lib::errors::New("Invalid operation");
  return e;
}


Result<int64_t> RecursiveStorageSize(const Context& ctx, StorageLocation& loc, std::string_view dir) {
  int64_t total = 0;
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
  std::vector<uint8_t> buf(static_cast<size_t>(st->Size < 0 ? 0 : st->Size));
  LoadResult r = loc.Load(ctx, path, buf, 0);
  // A file that shrank after the Stat gives what it still holds.
  if (r.err && lib::errors::Is(r.err, lib::io::ErrUnexpectedEof())) r.err = {};
  if (r.err) return Fail(r.err);
  buf.resize(std::min(r.n, buf.size()));
  return buf;
}

Result<std::vector<std::vector<uint8_t>>> LoadMultiFallback(const Context& ctx, StorageLocation& loc,
                                                            const std::vector<LoadMultiParams>& reqs) {
  std::vector<std::vector<uint8_t>> out;
  out.reserve(reqs.size());
  for (const auto& q : reqs) {
    // Read over whatever the pooled buffer held: a caller may give it back once used.
    std::vector<uint8_t> buf = lib::bufferpool::Take(static_cast<size_t>(q.Len < 0 ? 0 : q.Len));
    LoadResult r = loc.Load(ctx, q.FilePath, buf, static_cast<int64_t>(q.Offset));
    if (r.err) return Fail(r.err);
    if (static_cast<int64_t>(r.n) != q.Len)
      return Fail(lib::errors::Errorf("Incomplete read (%d/%d) for %s", r.n, q.Len, q.FilePath));
    out.push_back(std::move(buf));
  }
  return out;
}

Result<std::vector<std::vector<uint8_t>>> LoadMultiCoalesced(const Context& ctx, StorageLocation& loc,
                                                             const std::vector<LoadMultiParams>& reqs, uint64_t maxGap,
                                                             uint64_t maxRun) {
  std::vector<size_t> order(reqs.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::tie(reqs[a].FilePath, reqs[a].Offset) < std::tie(reqs[b].FilePath, reqs[b].Offset);
  });
  std::vector<std::vector<uint8_t>> out(reqs.size());
  for (size_t i = 0; i < order.size();) {
    const LoadMultiParams& first = reqs[order[i]];
    uint64_t end = first.Offset + static_cast<uint64_t>(std::max<int64_t>(first.Len, 0));
    size_t j = i + 1;
    while (first.Len > 0 && j < order.size()) {
      const LoadMultiParams& q = reqs[order[j]];
      if (q.FilePath != first.FilePath || q.Len <= 0 || q.Offset > end + maxGap) break;
      const uint64_t qEnd = std::max(end, q.Offset + static_cast<uint64_t>(q.Len));
      if (qEnd - first.Offset > maxRun) break;
      end = qEnd;
      j++;
    }
    if (j == i + 1) {
      auto one = LoadMultiFallback(ctx, loc, {first});
      if (!one) return Fail(one.error());
      out[order[i]] = std::move(one->front());
      i = j;
      continue;
    }
    const uint64_t span = end - first.Offset;
    std::vector<uint8_t> run = lib::bufferpool::Take(span);
    LoadResult r = loc.Load(ctx, first.FilePath, run, static_cast<int64_t>(first.Offset));
    if (r.err) {
      lib::bufferpool::Give(std::move(run));
      return Fail(r.err);
    }
    if (r.n != span) {
      lib::bufferpool::Give(std::move(run));
      return Fail(lib::errors::Errorf("Incomplete read (%d/%d) for %s", r.n, span, first.FilePath));
    }
    for (size_t k = i; k < j; k++) {
      const LoadMultiParams& q = reqs[order[k]];
      std::vector<uint8_t> b = lib::bufferpool::Take(static_cast<size_t>(q.Len));
      std::memcpy(b.data(), run.data() + (q.Offset - first.Offset), b.size());
      out[order[k]] = std::move(b);
    }
    lib::bufferpool::Give(std::move(run));
    i = j;
  }
  return out;
}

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
  if (length < 0) return Fail(lib::errors::New("Unexpected negative length"));
  std::vector<uint8_t> buf(static_cast<size_t>(length));
  LoadResult r = loc.Load(ctx, path, buf, off);
  if (r.err) return Fail(r.err);
  buf.resize(std::min(r.n, buf.size()));
  return std::unique_ptr<lib::io::ReadCloser>(std::make_unique<lib::bytesreadcloser::BytesReadCloser>(std::move(buf)));
}

std::string HTTPServiceError::Text() const {
  std::string t = service_.empty() ? "" : service_ + ": ";
  t += "HTTP " + std::to_string(status_);
  if (!code_.empty()) t += " " + code_;
  if (!message_.empty()) t += ": " + message_;
  return t;
}

Error PageMarkers::Next(const std::string& marker) {
  if (seen_.insert(marker).second) return nullptr;
  return lib::errors::Errorf("%s: the listing gives the continuation marker %q again", what_, marker);
}

}  // namespace libquarn::storage::common

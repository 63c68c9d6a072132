/*
 * Turns storage operations into POST requests against an HTTP server, with the arguments carried
 * in X-Quarn- headers or, for batched reads, in a JSON body. Open builds the backend and returns
 * it only once Check has had a successful answer. Requests all pass through Send, which validates
 * headers, retries, and maps HTTP statuses to errors; the calling method then decodes or discards
 * the reply. The methods share two byte counters, a retry policy and a connection limiter, from
 * which Load, Save, List and StatList take a token before sending.
 */
#include "libquarn/storage/quarnbackend/quarnbackend.h"

#include <strings.h>

#include <cerrno>
#include <charconv>

#include "lib/bytesreadcloser/bytesreadcloser.h"
#include "lib/freespace/freespace.h"
#include "lib/fs/fs.h"
#include "lib/httpclient/httpclient.h"
#include "lib/log/log.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/semaphore/semaphore.h"
#include "lib/throttled/throttled.h"
#include "quarnd/comms/comms.h"

namespace libquarn::storage::quarnbackend {

namespace errors = lib::errors;
namespace http = lib::httpclient;
using namespace std::chrono_literals;

namespace {

const std::string kPrefix = "api/v1/bucket/";

// Used both as the constructor's lasting policy and as Open's policy for a server that is not
// local.
std::shared_ptr<const lib::retry::Retryer> NormalPolicy() {
  return std::make_shared<lib::retry::TimeBoundRetryer>(3, 25min, 15s);
}

using Token = lib::semaphore::Token;

// A borrowed seekable stream whose reads are counted.
class CountingSeeker final : public lib::io::ReadSeeker {
 public:
  // The stream is held by reference, so it must outlive this object. Seeking leaves the counter
  // alone: when Send rewinds for a retry, the bytes read again are counted again.
  CountingSeeker(lib::io::ReadSeeker& rs, lib::iowrappers::Counter c) : rs_(rs), c_(std::move(c)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return lib::iowrappers::MeasuredRead(rs_, c_, p); }
  Result<int64_t> Seek(int64_t off, lib::io::Whence w) override { return rs_.Seek(off, w); }

 private:
  lib::io::ReadSeeker& rs_;
  lib::iowrappers::Counter c_;
};

// A borrowed stream whose reads are counted.
class CountingReader final : public lib::io::Reader {
 public:
  CountingReader(lib::io::Reader& r, lib::iowrappers::Counter c) : r_(r), c_(std::move(c)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return lib::iowrappers::MeasuredRead(r_, c_, p); }

 private:
  lib::io::Reader& r_;
  lib::iowrappers::Counter c_;
};

Error InvalidOperation() { return common::ErrInvalidOperation(); }

}  // namespace

bool IsLocalServer(std::string_view addr) {
  size_t s = addr.find("://");
  if (s == std::string_view::npos) return false;
  std::string_view rest = addr.substr(s + 3);
  // If none of these characters occurs, find_first_of returns npos and substr keeps the whole
  // rest.
  std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  if (host == "127.0.0.1") return true;
  std::string_view name = host;
  // A bracketed host has colons of its own, so it is cut at the bracket instead of at the last
  // colon: "[::1]:80" yields "::1".
  if (name.starts_with('[')) {
    name = name.substr(1, name.find(']') - 1);
  } else if (size_t c = name.rfind(':'); c != std::string_view::npos) {
    name = name.substr(0, c);
  }
  return name == "localhost";
}

// Send joins serverAddr and the endpoint without adding a separator, so the address must already
// end in a slash; Open sees to that. A null conn means no limit on connections.
QuarnBackend::QuarnBackend(std::string serverAddr, std::map<std::string, std::string> authHeaders,
                           std::shared_ptr<lib::throttled::Domain> td, std::shared_ptr<lib::semaphore::Semaphore> conn,
                           http::Client& client)
    : serverAddr_(std::move(serverAddr)),
      authHeaders_(std::move(authHeaders)),
      connectionLimiter_(conn ? std::move(conn) : lib::semaphore::Infinite()),
      td_(std::move(td)),
      retryer_(NormalPolicy()),
      client_(client) {}

// On success the result depends on buf. Without it, the open response is returned and the caller
// must consume it; a failure while reading it then is no longer retried. With it, the reply is
// read into the buffer inside the retry loop and the returned pointer is null, so callers may only
// test for an error.
Result<std::unique_ptr<http::Response>> QuarnBackend::Send(const Context& ctx, const std::string& endpoint,
                                                           lib::io::ReadSeeker* body, const Params& params,
                                                           std::span<uint8_t>* buf,
                                                           const lib::iowrappers::Counter& counter) {
  // A header that would break the request is refused here, before any attempt; the
  // value is not shown, as it may be the bucket key.
  for (const auto& [k, v] : authHeaders_) {
    if (!http::ValidHeaderText(v)) return Fail(errors::Errorf("The value of the HTTP header %s holds a line break", k));
  }
  for (const auto& [k, v] : params) {
    if (!http::ValidHeaderText(v))
      return Fail(errors::Errorf("The value of the HTTP header X-Quarn-%s holds a line break", k));
  }
  // The length is measured once for all attempts. Seeking to the end leaves the stream there,
  // which is why each attempt must rewind first.
  int64_t length = 0;
  if (body) {
    auto end = body->Seek(0, lib::io::Whence::End);
    if (!end) return Fail(end.error());
    length = *end;
  }
  http::Request req;
  req.Method = "POST";
  req.URL = serverAddr_ + endpoint;
  req.Header.emplace_back("User-Agent", kUserAgent);
  for (const auto& [k, v] : authHeaders_) req.Header.emplace_back(k, v);
  for (const auto& [k, v] : params) req.Header.emplace_back("X-Quarn-" + k, v);
  req.Body = body;
  req.ContentLength = length;
  req.Throttle = td_;
  // The whole endpoint is compared, so a 404 from "statlist" does not count as a missing file.
  const bool isStat = endpoint == kPrefix + "stat";

  std::unique_ptr<http::Response> out;
  // The second field of an outcome says whether another attempt may help. A 503 or a transport
  // error is retried, while a 403 ends the call at once.
  Error e = retryer_->Perform(ctx, [&](const Context& actx) -> lib::retry::Outcome {
    // An earlier attempt may have consumed part of the body; without the rewind a retry would send
    // fewer bytes than ContentLength states. A failed rewind is final.
    if (body) {
      if (auto r = body->Seek(0, lib::io::Whence::Start); !r) return {r.error(), false};
    }
    auto resp = client_.Do(actx, req);
    if (!resp) return {resp.error(), true};
    http::Response& r = **resp;
    const int st = r.Status();
    if (st == 408 || (st >= 500 && st <= 599)) {
      http::Discard(actx, r);
      return {errors::Errorf("HTTP %d", st), true};
    }
    // The path in the error comes from params[0], so Stat has to keep Path as its first parameter.
    if (st == 404 && isStat) {
      http::Discard(actx, r);
      return {lib::fs::MakePathErrno("stat", params.empty() ? std::string() : params[0].second, ENOENT), false};
    }
    if (st != 200) {
      http::Discard(actx, r);
      return {errors::Errorf("HTTP %d", st), false};
    }
    if (buf) {
      // Each attempt fills the buffer from its beginning, overwriting whatever a broken attempt
      // left there.
      std::span<uint8_t> b = *buf;
      auto got = [&]() -> Result<size_t> {
        if (b.empty()) return size_t{0};
        if (!counter) return lib::io::ReadFull(r, b);
        CountingReader counted(r, counter);
        return lib::io::ReadFull(counted, b);
      }();
      r.Close().Ignore();
      if (!got) {
        // The bytes of a short reply were read too.
        return {errors::Wrap(got.error(), "Reading the reply"), true};
      }
      return {};
    }
    out = std::move(*resp);
    return {};
  });
  if (e) return Fail(e);
  return out;
}

// Closes the response even when reading fails, so callers need not close it again.
Result<std::string> QuarnBackend::ReadReply(const Context&, http::Response& r) {
  CountingReader counted(r, downloaded_);
  auto all = lib::io::ReadAllString(counted);
  r.Close().Ignore();
  return all;
}

// The count flag decides whether the size of the discarded reply is added to downloaded_; Check
// passes false, so opening a backend leaves that counter unchanged.
Error QuarnBackend::SendAndDiscard(const Context& ctx, const std::string& endpoint, const Params& params, bool count) {
  auto r = Send(ctx, endpoint, nullptr, params);
  if (!r) return r.error();
  int64_t n = http::Discard(ctx, **r);
  if (count) downloaded_->fetch_add(n);
  return {};
}

// Swaps retryer_ for the duration of one request and restores it whether or not that request
// succeeds. The swap is not synchronised, so it must finish before other calls use the backend;
// Open runs it before handing the object out.
Error QuarnBackend::Check(const Context& ctx, std::shared_ptr<const lib::retry::Retryer> openPolicy) {
  auto normal = retryer_;
  retryer_ = std::move(openPolicy);
  Error e = SendAndDiscard(ctx, kPrefix + "checkauth", {}, false);
  retryer_ = std::move(normal);
  return e;
}

// Directory operations fail without contacting the server.
Error QuarnBackend::AssertDirExists(const Context&, std::string_view) { return InvalidOperation(); }
Error QuarnBackend::DeleteDirRecursive(const Context&, std::string_view) { return InvalidOperation(); }
Error QuarnBackend::Close() { return {}; }
std::shared_ptr<lib::freespace::Information> QuarnBackend::FreeSpace() {
  return std::make_shared<lib::freespace::Unlimited>();
}
int64_t QuarnBackend::GetDownloadedByteCount() { return downloaded_->load(); }
int64_t QuarnBackend::GetUploadedByteCount() { return uploaded_->load(); }

// Yields either the full buffer or an error, never a partial count. A 16-byte buffer at offset
// 4096 sends Offset 4096 and Length 16, and a reply that ends early is retried inside Send.
LoadResult QuarnBackend::Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf, int64_t off) {
  if (off < 0) return {0, errors::New("Unexpected negative offset")};
  Token t(*connectionLimiter_);
  if (!t.Take(ctx)) return {0, ctx.Err()};
  auto r = Send(ctx, kPrefix + "get", nullptr,
                {{"Path", std::string(path)}, {"Offset", std::to_string(off)}, {"Length", std::to_string(buf.size())}},
                &buf, downloaded_);
  if (!r) return {0, r.error()};
  return {buf.size(), {}};
}

Result<std::vector<uint8_t>> QuarnBackend::LoadFull(const Context& ctx, std::string_view path) {
  return common::LoadFullFallback(ctx, *this, path);
}

// Fetches several ranges in one request; the results are in the order of reqs.
Result<std::vector<std::vector<uint8_t>>> QuarnBackend::LoadMulti(const Context& ctx,
                                                                  const std::vector<LoadMultiParams>& reqs) {
  std::vector<quarnd::comms::MultiGetRequest> body;
  body.reserve(reqs.size());
  for (const auto& q : reqs) body.push_back({"", q.FilePath, q.Offset, q.Len});
  auto text = lib::json::Marshal(body);
  if (!text) return Fail(text.error());
  // Must come before text is moved into the reader. The body is counted once here, however many
  // attempts Send makes.
  uploaded_->fetch_add(static_cast<int64_t>(text->size()));
  lib::io::BytesReader br(std::move(*text));
  auto r = Send(ctx, kPrefix + "multiget", &br, {});
  if (!r) return Fail(r.error());
  lib::iowrappers::MeasuringReadCloser reply(std::move(*r), downloaded_);
  auto out = ReadMultiGetReply(reply, reqs);
  reply.Close().Ignore();
  return out;
}

// Parses one record per request, each an 8-byte length followed by that many bytes. Records carry
// no name, so they are matched to reqs by position alone, and the first mismatch or short read
// drops all results.
Result<std::vector<std::vector<uint8_t>>> ReadMultiGetReply(lib::io::Reader& reply,
                                                            const std::vector<LoadMultiParams>& reqs) {
  std::vector<std::vector<uint8_t>> out;
  out.reserve(reqs.size());
  for (const auto& q : reqs) {
    uint8_t len[8];
    if (auto got = lib::io::ReadFull(reply, len); !got) return Fail(got.error());
    uint64_t n = 0;
    // The length is little-endian, so the loop starts at the last byte: 05 01 followed by six
    // zeros gives 1 * 256 + 5 = 261.
    for (int i = 7; i >= 0; i--) n = (n << 8) | len[i];
    const auto announced = static_cast<int64_t>(n);
    if (announced != q.Len)
      return Fail(errors::Errorf("Requested %d byte(s) from %s, but server only returned %d byte(s)", q.Len,
                                 q.FilePath, announced));
    // Allocation follows the requested length, which the announced one has just been found to
    // equal. A zero length gives an empty vector without a read.
    std::vector<uint8_t> data(static_cast<size_t>(q.Len < 0 ? 0 : q.Len));
    if (!data.empty()) {
      if (auto got = lib::io::ReadFull(reply, data); !got) return Fail(got.error());
    }
    out.push_back(std::move(data));
  }
  return out;
}

Result<std::unique_ptr<lib::io::ReadCloser>> QuarnBackend::LoadStream(const Context& ctx, std::string_view path,
                                                                      int64_t off, int64_t length) {
  return common::DefaultLoadStreamImplementation(ctx, *this, path, off, length);
}

Error QuarnBackend::Remove(const Context& ctx, std::string_view path) {
  return SendAndDiscard(ctx, kPrefix + "delete", {{"Path", std::string(path)}}, true);
}

Error QuarnBackend::Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                         std::string_view) {
  auto data = buf.GetBuffered();
  if (!data) return data.error();
  lib::io::ReadSeeker& rs = **data;
  // Going to the end and back brings out an error in the buffered stream before a token is taken
  // or a request is sent.
  if (auto end = rs.Seek(0, lib::io::Whence::End); !end) return end.error();
  if (auto start = rs.Seek(0, lib::io::Whence::Start); !start) return start.error();
  Token t(*connectionLimiter_);
  if (!t.Take(ctx)) return ctx.Err();
  CountingSeeker body(rs, uploaded_);
  auto r = Send(ctx, kPrefix + "put", &body, {{"Path", std::string(path)}});
  if (!r) return r.error();
  http::Discard(ctx, **r);
  return {};
}

Result<FileInfo> QuarnBackend::Stat(const Context& ctx, std::string_view path) {
  auto r = Send(ctx, kPrefix + "stat", nullptr, {{"Path", std::string(path)}});
  if (!r) return Fail(r.error());
  auto text = ReadReply(ctx, **r);
  if (!text) return Fail(text.error());
  quarnd::comms::StatResponse s;
  if (Error e = s.UnmarshalJSON(*text)) return Fail(e);
  return FileInfo{s.Size};
}

Result<bool> QuarnBackend::Test(const Context& ctx, std::string_view path) {
  auto r = Send(ctx, kPrefix + "test", nullptr, {{"Path", std::string(path)}});
  if (!r) return Fail(r.error());
  auto text = ReadReply(ctx, **r);
  if (!text) return Fail(text.error());
  quarnd::comms::TestResponse t;
  if (Error e = t.UnmarshalJSON(*text)) return Fail(e);
  // HTTP 200 only means that the server replied; the outcome of the test itself is the Status
  // inside the JSON, and any other value there becomes an error.
  if (t.Status == 200) return t.Exists;
  return Fail(t.ToError());
}

// The whole reply is read and parsed before fn first runs, so a damaged reply causes no callbacks.
// The first error from fn stops the listing and is returned unchanged. The token stays in scope
// meanwhile, so a callback that calls Load or Save takes a second one.
Error QuarnBackend::List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) {
  Token t(*connectionLimiter_);
  if (!t.Take(ctx)) return ctx.Err();
  auto r = Send(ctx, kPrefix + "list", nullptr, {{"Path", std::string(dir)}, {"Recurse", recursive ? "1" : "0"}});
  if (!r) return errors::Wrap(r.error(), "List");
  auto text = ReadReply(ctx, **r);
  if (!text) return text.error();
  quarnd::comms::ListBucketContentsResponse l;
  if (Error e = l.UnmarshalJSON(*text)) return e;
  if (l.Paths) {
    for (const auto& p : *l.Paths) {
      if (Error e = fn(p)) return e;
    }
  }
  return {};
}

// Follows the same course as List, but passes a size along with each name.
Error QuarnBackend::StatList(const Context& ctx, std::string_view dir, bool recursive,
                             const common::StatListFunc& fn) {
  Token t(*connectionLimiter_);
  if (!t.Take(ctx)) return ctx.Err();
  auto r = Send(ctx, kPrefix + "statlist", nullptr, {{"Path", std::string(dir)}, {"Recurse", recursive ? "1" : "0"}});
  if (!r) return errors::Wrap(r.error(), "StatList");
  auto text = ReadReply(ctx, **r);
  if (!text) return text.error();
  quarnd::comms::StatListBucketContentsResponse l;
  if (Error e = l.UnmarshalJSON(*text)) return e;
  if (l.Items) {
    for (const auto& i : *l.Items) {
      if (Error e = fn(common::StatListInfo{i.Name, i.Size})) return e;
    }
  }
  return {};
}

// The path argument is ignored. The reply is plain decimal text, not JSON, and is read without
// adding to downloaded_.
Result<int64_t> QuarnBackend::StorageSize(const Context& ctx, std::string_view) {
  auto r = Send(ctx, kPrefix + "totalsize", nullptr, {});
  if (!r) return Fail(r.error());
  auto text = lib::io::ReadAllString(**r);
  (*r)->Close().Ignore();
  if (!text) return Fail(text.error());
  int64_t v = 0;
  const char* b = text->data();
  const char* e = b + text->size();
  // from_chars does not accept a leading plus sign, so one is skipped by hand.
  if (b != e && *b == '+') b++;
  auto [p, ec] = std::from_chars(b, e, v, 10);
  if (ec == std::errc::result_out_of_range) return Fail(errors::Errorf("Total size %q is out of range", *text));
  // Requiring p to reach e rejects trailing characters: "12x" parses as 12 but stops at the x. A
  // lone "+" leaves nothing to parse and fails too.
  if (ec != std::errc() || p != e || b == e) return Fail(errors::Errorf("Total size %q is not a number", *text));
  return v;
}

Error QuarnBackend::Delete(const Context& ctx) { return SendAndDiscard(ctx, kPrefix + "flush", {}, true); }

Result<std::shared_ptr<QuarnBackend>> Open(const Context& ctx, std::string serverAddr,
                                           std::map<std::string, std::string> authHeaders,
                                           std::shared_ptr<lib::throttled::Domain> td,
                                           std::shared_ptr<lib::semaphore::Semaphore> conn, bool,
                                           http::Client* client) {
  if (serverAddr.empty()) return Fail(errors::New("The server address is not set in the Storage Vault configuration"));
  if (!serverAddr.ends_with('/')) serverAddr += '/';
  if (serverAddr.size() >= 7 && strncasecmp(serverAddr.c_str(), "http://", 7) == 0)
    lib::log::Warn("The Storage Vault's server address begins with http://: its bucket key travels unencrypted");
  // The address is copied rather than moved because IsLocalServer still reads it below.
  auto b = std::make_shared<QuarnBackend>(serverAddr, std::move(authHeaders), std::move(td), std::move(conn),
                                          client ? *client : http::Default());
  std::shared_ptr<const lib::retry::Retryer> openPolicy = NormalPolicy();
  // Applies only to the opening check; later requests use the normal policy even with a local
  // server.
  if (IsLocalServer(serverAddr)) openPolicy = std::make_shared<lib::retry::IncreasingDelayRetryer>(1, 1s);
  if (Error e = b->Check(ctx, std::move(openPolicy))) return Fail(e);
  return b;
}

}  // namespace libquarn::storage::quarnbackend

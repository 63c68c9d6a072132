/*
 * Turns bucket and object operations into signed HTTP requests, and the replies into results or
 * S3Error values. An operation fills a Call; Send has Build sign it afresh for each attempt, and
 * Expect adds the rule that a status outside 2xx is an error. BucketExists and PutObject call Send
 * directly because they judge the status themselves. A reply returned open must be closed,
 * discarded or handed on by its receiver. Clients of one scheme and host share a clock offset,
 * which Send sets when the store refuses a request's time and Build reads when signing. Listings
 * run through ListPages, which parses a page whole before passing on its entries.
 */
#include "libquarn/storage/s3/client.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>

#include "lib/json/time.h"
#include "lib/sync/thread_safety.h"
#include "libquarn/crypto/primitives.h"
#include "libquarn/storage/s3/sign.h"

namespace libquarn::storage::s3 {

namespace errors = lib::errors;
namespace http = lib::httpclient;

int StatusOf(const Error& err) {
  const S3Error* e = errors::As<S3Error>(err);
  return e ? e->Status() : 0;
}

bool IsHttp2NoErrorShutdown(const Error& err) {
  std::string t = err.Text();
  return t.find("ErrCode=NO_ERROR") != std::string::npos && t.find("http2") != std::string::npos;
}

namespace {

// Takes the label after the lead if it looks like a region. "s3.eu-central-1.store:9000" loses its
// port, then its first three characters, and gives "eu-central-1"; "s3.store.local" gives "store",
// which has no "-", so the default is returned.
std::string RegionOfHost(const std::string& hostPort) {
  std::string host = hostPort.substr(0, hostPort.rfind(':') == std::string::npos ? hostPort.size() : hostPort.rfind(':'));
  for (const char* lead : {"s3.", "s3-"}) {
    if (!host.starts_with(lead)) continue;
    // Both leads are three characters long, so one cut serves for either; a lead of another length
    // would need its own.
    std::string rest = host.substr(3);
    size_t dot = rest.find('.');
    if (dot == std::string::npos) continue;
    std::string r = rest.substr(0, dot);
    // A region names a place and a number: "eu-central-1".
    if (r.find('-') != std::string::npos && !r.empty() && std::isdigit(static_cast<unsigned char>(r.back())))
      return r;
  }
  return "us-east-1";
}

bool RetryableStatus(int st) { return st == 500 || st == 502 || st == 503 || st == 504; }

// How many times a listing page whose reply was abandoned as too slow is asked again.
constexpr int kStalledPageAgain = 3;

// The clock offset of each store this process has reached, by scheme and host: a
// client made later for the same store signs with what an earlier one learnt.
std::shared_ptr<std::atomic<int64_t>> StoreClockOffset(const std::string& endpoint) {
  static lib::sync::Mutex mu;
  static std::map<std::string, std::shared_ptr<std::atomic<int64_t>>> offsets GUARDED_BY(mu);
  lib::sync::MutexLock l(mu);
  // The mutex guards the map alone. The offset is atomic, so clients read and set it later without
  // the lock, and since entries are not erased, a client made after the others are gone still
  // finds the learnt value.
  auto& o = offsets[endpoint];
  if (!o) o = std::make_shared<std::atomic<int64_t>>(0);
  return o;
}

// A reply already read whole, to be read again by the caller.
class ReadReply final : public http::Response {
 public:
  ReadReply(int status, http::Headers headers, std::string body)
      : status_(status), headers_(std::move(headers)), body_(std::move(body)) {}
  int Status() const override { return status_; }
  std::string Get(std::string_view name) const override {
    // Header names are case-insensitive in HTTP: "date" finds "Date". The first match wins, and an
    // absent name gives an empty string.
    for (const auto& [k, v] : headers_) {
      if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
    }
    return {};
  }
  const http::Headers& Header() const override { return headers_; }
  Result<size_t> Read(std::span<uint8_t> p) override {
    // The end is an error value, not a count of 0: a 10-byte body read with a 4-byte span gives 4,
    // 4, 2 and then Eof.
    if (at_ >= body_.size()) return Fail(lib::io::Eof());
    size_t n = std::min(p.size(), body_.size() - at_);
    std::memcpy(p.data(), body_.data() + at_, n);
    at_ += n;
    return n;
  }
  Error Close() override { return {}; }

 private:
  int status_;
  http::Headers headers_;
  std::string body_;
  size_t at_ = 0;
};

}  // namespace

// region_ and clockOffset_ are computed from c_, not from the moved-from parameter, so c_ must
// stay declared before them in the class.
Client::Client(ClientConfig c)
    : c_(std::move(c)),
      region_(RegionOfHost(c_.Host)),
      clockOffset_(StoreClockOffset((c_.TLS ? "https://" : "http://") + c_.Host)) {
  userAgent_ = "QuarnS3/1.0";
  if (!c_.AppName.empty()) userAgent_ += " " + c_.AppName + "/" + c_.AppVersion;
  // With fewer than one attempt the loop in Send would not run, and it would return a failure that
  // holds no error.
  if (c_.Attempts < 1) c_.Attempts = 1;
}

http::Client& Client::http() const { return c_.HTTP ? *c_.HTTP : http::Default(); }

// The time is read here, so a resend carries a new date and signature. A header that the signature
// is to cover has to be in in.Headers before the signing call; User-Agent and Content-Length are
// added after it and stay outside what is signed.
http::Request Client::Build(const Context& ctx, const Call& call) const {
  std::string path = "/";
  if (!call.Bucket.empty()) path += call.Bucket;
  if (!call.Key.empty()) path += "/" + call.Key;
  http::Request req;
  req.Method = call.Method;
  req.URL = (c_.TLS ? "https://" : "http://") + c_.Host + UriEncode(path, true);
  std::string q = CanonicalQueryV4(call.Query);
  if (!q.empty()) req.URL += "?" + q;
  const auto now = ctx.Clock().Now() + std::chrono::nanoseconds(clockOffset_->load());
  SignInput in;
  in.Method = call.Method;
  // The signing input gets the plain path, while the URL above and the Version 2 resource below
  // take the encoded one.
  in.Path = path;
  in.Query = call.Query;
  in.Headers.emplace_back("Host", c_.Host);
  for (const auto& h : call.Headers) in.Headers.push_back(h);
  if (c_.V2Signing) {
    // Some stores read no Date header for signing; x-amz-date is read by all.
    in.Headers.emplace_back("X-Amz-Date", HttpDate(now));
    std::string resource = UriEncode(path, true);
    // For a location query the signed resource is "/bucket?location"; the query itself is already
    // in the URL.
    if (!call.SubResource.empty()) resource += "?" + call.SubResource;
    std::string auth = "AWS " + c_.AccessKey + ":" + SignatureV2(c_.SecretKey, StringToSignV2(in, resource));
    req.Header = in.Headers;
    req.Header.emplace_back("Authorization", auth);
  } else {
    std::string date = AmzDate(now);
    // A body is not hashed: the unsigned-payload marker stands in for its hash, so it need not be
    // read before it is sent. The same value must go into the signature and into the header below.
    in.PayloadHash = call.Body ? kUnsignedPayload : kEmptyPayloadHash;
    in.Headers.emplace_back("X-Amz-Date", date);
    in.Headers.emplace_back("X-Amz-Content-Sha256", in.PayloadHash);
    std::string auth = AuthorizationV4(in, c_.AccessKey, c_.SecretKey, date, region_, "s3");
    req.Header = in.Headers;
    req.Header.emplace_back("Authorization", auth);
  }
  req.Header.emplace_back("User-Agent", userAgent_);
  req.Body = call.Body;
  req.ContentLength = call.Length;
  // A PUT without a body, as MakeBucket sends, still states its length, "0".
  if (call.Body || call.Method == "PUT") req.Header.emplace_back("Content-Length", std::to_string(call.Length));
  return req;
}

// A 403 is read to its end whether or not the time is to blame, and r then becomes a ReadReply
// with the same status, headers and bytes, so the caller can still parse the error document. Other
// statuses leave r unread. The store's time is sought in the document's ServerTime first, then in
// the Date header.
std::optional<std::chrono::system_clock::time_point> Client::SkewedReply(const Context& ctx, const std::string& method,
                                                                         std::unique_ptr<http::Response>& r) {
  if (r->Status() != 403) return std::nullopt;
  std::string body;
  if (auto all = lib::io::ReadAllString(*r); all) body = std::move(*all);
  r->Close().Ignore();
  const int status = r->Status();
  const std::string date = r->Get("Date");
  std::string code = r->Get("x-amz-error-code");
  // The headers are copied before the assignment destroys the old reply; no reference into that
  // reply may be used after this.
  r = std::make_unique<ReadReply>(status, r->Header(), body);
  std::string serverTime;
  pugi::xml_document doc;
  if (!body.empty() && doc.load_buffer(body.data(), body.size())) {
    auto e = doc.child("Error");
    // The document's code outranks the header's. For a missing node child_value gives an empty
    // string, not null, so testing the first character is enough.
    if (const char* c = e.child_value("Code"); *c) code = c;
    serverTime = e.child_value("ServerTime");
  }
  if (auto t = lib::json::Time::ParseRFC3339(serverTime); t && code == "RequestTimeTooSkewed") {
    return std::chrono::system_clock::time_point(std::chrono::seconds(t->Unix()));
  }
  std::optional<std::chrono::system_clock::time_point> storeNow;
  if (int64_t t = common::ListedTimeHTTPDate(date); t > 0)
    storeNow = std::chrono::system_clock::time_point(std::chrono::seconds(t));
  if (code == "RequestTimeTooSkewed") return storeNow;
  // A refusal of a HEAD carries no error document, so no code: it is the refusal of the
  // time only when the store's Date lies beyond the window a store accepts (a quarter
  // of an hour) from the time the request was signed with.
  if (!code.empty() || method != "HEAD" || !storeNow) return std::nullopt;
  const auto signedNow = ctx.Clock().Now() + std::chrono::nanoseconds(clockOffset_->load());
  // Signed at 12:00 with a store Date of 12:20, the two are 20 minutes apart and the store's time
  // is returned; with 12:14 the refusal is put down to something else. Both differences are tested
  // because the store may be ahead or behind, and exactly 15 minutes counts as outside.
  if (*storeNow - signedNow < std::chrono::minutes(15) && signedNow - *storeNow < std::chrono::minutes(15))
    return std::nullopt;
  return storeNow;
}

// Returns the first reply that calls for no resend, whatever its status. It fails when the context
// ends, when the body cannot be rewound, or when the last attempt ends in a transport error.
Result<std::unique_ptr<http::Response>> Client::Send(const Context& ctx, const Call& call, bool* lostReply) {
  Error last;
  // A request the store refused for its time is signed again once, on the store's time.
  bool timeCorrected = false;
  for (int attempt = 0; attempt < c_.Attempts; attempt++) {
    if (attempt > 0) {
      // The wait grows with the attempt: a delay of 1000 ms gives 1 s before the second attempt
      // and 2 s before the third.
      if (Error e = lib::context::Sleep(ctx, c_.RetryDelay * attempt); e) return Fail(e);
    }
    if (call.Body) {
      // The previous attempt may have read some of the body; without the rewind a resend would
      // start in the middle while Content-Length still announced the whole.
      if (auto r = call.Body->Seek(0, lib::io::Whence::Start); !r) return Fail(r.error());
    }
    auto resp = http().Do(ctx, Build(ctx, call));
    if (!resp) {
      if (ctx.Err()) return Fail(ctx.Err());
      // Every transport fault is sent again, an HTTP/2 connection that the server
      // shut down with NO_ERROR among them.
      last = resp.error();
      if (lostReply) *lostReply = true;
      continue;
    }
    // On the last attempt such a reply is returned as it stands, so the caller gets its status and
    // error document. Before that, ReplyError reads and closes it, and the loop goes on.
    if (RetryableStatus((*resp)->Status()) && attempt + 1 < c_.Attempts) {
      last = ReplyError(ctx, **resp);
      continue;
    }
    if (!timeCorrected) {
      if (auto storeNow = SkewedReply(ctx, call.Method, *resp); storeNow) {
        // Only the store's refusal of the time moves the offset, and the next request
        // is signed with it at once, without a wait.
        const auto ahead = std::chrono::duration_cast<std::chrono::nanoseconds>(*storeNow - ctx.Clock().Now());
        clockOffset_->store(ahead.count());
        timeCorrected = true;
        // Cancels the loop's increment, so the corrected request uses up no attempt and a client
        // with a single attempt can still send it. timeCorrected keeps this from repeating without
        // end.
        attempt--;
        continue;
      }
    }
    return resp;
  }
  return Fail(last);
}

// Consumes and closes the reply, so r must not be read afterwards. A body that cannot be read
// counts as empty: the status alone still makes an error.
Error ReplyError(const Context& ctx, http::Response& r) {
  std::string body;
  if (auto all = lib::io::ReadAllString(r); all) body = std::move(*all);
  r.Close().Ignore();
  (void)ctx;
  return ReplyErrorOf(r.Status(), body);
}

Error ReplyErrorOf(int status, std::string_view body) {
  std::string code, message;
  pugi::xml_document doc;
  if (!body.empty() && doc.load_buffer(body.data(), body.size())) {
    auto e = doc.child("Error");
    code = e.child_value("Code");
    message = e.child_value("Message");
  }
  // A reply to a HEAD has no document to name a code, so these two statuses get one here; a code
  // from the document is left as it is.
  if (code.empty() && status == 404) code = "NotFound";
  if (code.empty() && status == 412) code = "PreconditionFailed";
  return errors::Make<S3Error>(status, code, message);
}

// On success the reply is returned open with its body unread; for a bad status ReplyError has
// already consumed and closed it.
Result<std::unique_ptr<http::Response>> Client::Expect(const Context& ctx, const Call& call) {
  auto r = Send(ctx, call);
  if (!r) return r;
  int st = (*r)->Status();
  if (st < 200 || st > 299) return Fail(ReplyError(ctx, **r));
  return r;
}

Result<bool> Client::BucketExists(const Context& ctx, const std::string& bucket) {
  // Send rather than Expect, since 404 is an answer here and not a failure. Another status outside
  // 2xx, such as 403, is an error, not a "no".
  auto r = Send(ctx, MakeCall("HEAD", bucket));
  if (!r) return Fail(r.error());
  int st = (*r)->Status();
  if (st == 404) {
    (*r)->Close().Ignore();
    return false;
  }
  if (st < 200 || st > 299) return Fail(ReplyError(ctx, **r));
  http::Discard(ctx, **r);
  return true;
}

Error Client::MakeBucket(const Context& ctx, const std::string& bucket) {
  auto r = Expect(ctx, MakeCall("PUT", bucket));
  if (!r) return r.error();
  http::Discard(ctx, **r);
  return {};
}

Result<std::string> Client::GetBucketLocation(const Context& ctx, const std::string& bucket) {
  Call c = MakeCall("GET", bucket);
  // The name is needed twice: Query puts it into the URL and the signing input, SubResource into
  // the Version 2 resource, which Build does not derive from Query.
  c.Query = {{"location", ""}};
  c.SubResource = "location";
  auto r = Expect(ctx, c);
  if (!r) return Fail(r.error());
  auto body = lib::io::ReadAllString(**r);
  (*r)->Close().Ignore();
  if (!body) return Fail(body.error());
  return ParseBucketLocation(*body);
}

Result<std::string> ParseBucketLocation(std::string_view body) {
  pugi::xml_document doc;
  // child_value gives a NUL-terminated string, so a NUL in the body could cut the region short and
  // let the rest go unchecked.
  if (body.find('\0') != std::string_view::npos || !doc.load_buffer(body.data(), body.size()))
    return Fail(errors::New("s3: unreadable bucket location reply"));
  std::string region = doc.child_value("LocationConstraint");
  // The region becomes part of the host name the signed requests go to: anything but
  // letters, digits and "-" ("evil.example/") could send them elsewhere.
  for (char c : region) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
      return Fail(errors::Errorf("s3: the bucket location %q is no region", region));
  }
  return region;
}

Result<std::unique_ptr<http::Response>> Client::GetObject(const Context& ctx, const std::string& bucket,
                                                          const std::string& key, const std::string& range) {
  Call c = MakeCall("GET", bucket, key);
  // A range answered with 206 passes Expect just as a 200 does.
  if (!range.empty()) c.Headers.emplace_back("Range", range);
  return Expect(ctx, c);
}

// Status and LostReply are reported beside the error because S3Backend::Save decides by them.
// Status stays 0 when no reply arrived, and LostReply can be true without an Err, when a later
// attempt succeeded. body is borrowed, and Send moves its position.
Client::PutResult Client::PutObject(const Context& ctx, const std::string& bucket, const std::string& key,
                                    lib::io::ReadSeeker& body, int64_t length, const std::string& contentType,
                                    bool ifNoneMatch) {
  Call c = MakeCall("PUT", bucket, key);
  c.Body = &body;
  c.Length = length;
  c.Headers.emplace_back("Content-Type", contentType);
  // Asks the store to write only if the key has no object yet; otherwise it answers 412.
  if (ifNoneMatch) c.Headers.emplace_back("If-None-Match", "*");
  PutResult out;
  auto r = Send(ctx, c, &out.LostReply);
  if (!r) {
    out.Err = r.error();
    return out;
  }
  out.Status = (*r)->Status();
  if (out.Status < 200 || out.Status > 299) {
    out.Err = ReplyError(ctx, **r);
    return out;
  }
  http::Discard(ctx, **r);
  return out;
}

Result<int64_t> Client::StatObject(const Context& ctx, const std::string& bucket, const std::string& key) {
  auto r = Expect(ctx, MakeCall("HEAD", bucket, key));
  if (!r) return Fail(r.error());
  std::string len = (*r)->Get("Content-Length");
  (*r)->Close().Ignore();
  int64_t n = 0;
  auto [p, ec] = std::from_chars(len.data(), len.data() + len.size(), n);
  // The whole text has to be one number: "12x" stops before the end, and an empty value or one too
  // large for int64_t sets an error code.
  if (ec != std::errc() || p != len.data() + len.size())
    return Fail(errors::Errorf("s3: the size %q of %s cannot be read", len, key));
  return n;
}

Error Client::RemoveObject(const Context& ctx, const std::string& bucket, const std::string& key) {
  auto r = Expect(ctx, MakeCall("DELETE", bucket, key));
  if (!r) return r.error();
  http::Discard(ctx, **r);
  return {};
}

// Keeps the entries in document order and copies their values, because the strings pugixml returns
// live no longer than doc. A missing or non-numeric Size becomes 0.
Result<ListPage> ParseListPage(std::string_view body) {
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size())) return Fail(errors::New("s3: unreadable listing reply"));
  auto root = doc.child("ListBucketResult");
  ListPage page;
  for (auto n : root.children()) {
    ObjectEntry e;
    if (std::string_view(n.name()) == "Contents") {
      e.Key = n.child_value("Key");
      e.Size = n.child("Size").text().as_llong();
      if (auto t = lib::json::Time::ParseRFC3339(n.child_value("LastModified")); t) e.ModTime = t->Unix();
    } else if (std::string_view(n.name()) == "CommonPrefixes") {
      // A sub-folder has just a Prefix; its Size stays 0, and S3Backend::ListImpl skips it by that
      // and its final "/".
      e.Key = n.child_value("Prefix");
    } else {
      continue;
    }
    page.Entries.push_back(std::move(e));
  }
  page.Truncated = std::string_view(root.child_value("IsTruncated")) == "true";
  page.NextToken = root.child_value("NextContinuationToken");
  return page;
}

Error ListPages(const std::function<Result<std::string>(const std::string& token)>& fetch,
                const std::function<Error(const ObjectEntry&)>& fn) {
  std::string token;
  common::PageMarkers markers("s3");
  for (;;) {
    auto body = fetch(token);
    if (!body) return body.error();
    auto page = ParseListPage(*body);
    if (!page) return page.error();
    // Entries go out before the token is checked, so a listing that fails there has already
    // delivered the page: with tokens t1, t2, t1 the callback sees three pages before the error.
    for (const auto& e : page->Entries) {
      if (Error err = fn(e); err) return err;
    }
    if (!page->Truncated) return {};
    if (page->NextToken.empty()) return errors::New("s3: a truncated listing reply without a continuation token");
    if (Error e = markers.Next(page->NextToken)) return e;
    token = std::move(page->NextToken);
  }
}

Error Client::ListObjects(const Context& ctx, const std::string& bucket, const std::string& prefix, bool recursive,
                          const std::function<Error(const ObjectEntry&)>& fn) {
  auto fetch = [&](const std::string& token) -> Result<std::string> {
    if (Error e = ctx.Err(); e) return Fail(e);
    Call c = MakeCall("GET", bucket);
    c.Query = {{"list-type", "2"}, {"prefix", prefix}};
    // With prefix "a/", the keys "a/x" and "a/b/y" come back as the object "a/x" and the common
    // prefix "a/b/"; without the delimiter both come as objects.
    if (!recursive) c.Query.emplace_back("delimiter", "/");
    if (!token.empty()) c.Query.emplace_back("continuation-token", token);
    // A page whose reply is abandoned as too slow is asked for again on a fresh
    // connection, a few times: a listing is read only.
    for (int again = 0;; again++) {
      // Nothing of a page reaches fn until its body is whole, so asking again cannot deliver an
      // entry twice. A stalling page is asked for at most 1 + 3 = 4 times, each time through Send
      // with its own attempts.
      auto r = Expect(ctx, c);
      if (!r) return Fail(r.error());
      auto body = lib::io::ReadAllString(**r);
      (*r)->Close().Ignore();
      if (body || !lib::errors::Is(body.error(), http::ErrStalled()) || again >= kStalledPageAgain || ctx.Err())
        return body;
    }
  };
  return ListPages(fetch, fn);
}

}  // namespace libquarn::storage::s3

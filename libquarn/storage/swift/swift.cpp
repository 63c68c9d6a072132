/*
 * Keeps vault files as objects in one Swift container. Open logs a Connection in, makes sure that
 * the container exists and hands the Connection to a SwiftBackend, whose storage calls become
 * requests through Connection::Send. Authenticate has to come first, since it obtains the storage
 * URL and token from which Send builds requests; a mutex guards the pair, as a later login may
 * replace it while other requests are being prepared. Replies with an unwanted HTTP status become
 * SwiftErrors, which lets callers tell a missing object from a lost connection.
 */
#include "libquarn/storage/swift/swift.h"

#include <openssl/evp.h>

#include <charconv>

#include "lib/freespace/freespace.h"
#include "lib/json/value.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/retry/retry.h"
#include "lib/semaphore/semaphore.h"
#include "lib/throttled/throttled.h"
#include "libquarn/crypto/primitives.h"
#include "libquarn/storage/s3/sign.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::swift {

namespace errors = lib::errors;
namespace http = lib::httpclient;
using lib::json::Value;

// Searches the whole address, with the newest version first: one that holds both "v3" and "v1"
// gives "v3". An empty result makes Authenticate fail before it sends a request.
std::string AuthVersion(std::string_view authURL) {
  for (const char* v : {"v3", "v2", "v1"})
    if (authURL.find(v) != std::string_view::npos) return v;
  return "";
}

// Goes by the status and not the text, so a 404 with the general "HTTP Error" text counts too. An
// error of another kind, such as a failed connection, gives false.
bool IsNotFound(const Error& e) {
  const SwiftError* s = errors::As<SwiftError>(e);
  return s && s->Status() == 404;
}

namespace {

// The notFound text is used for a 404 only: status 503 with "Object Not Found" still reads "HTTP
// Error: 503". With null, a 404 gets the general text as well. The status is kept in both cases.
Error StatusError(int status, const char* notFound) {
  if (status == 404 && notFound) return errors::Make<SwiftError>(404, notFound);
  return errors::Make<SwiftError>(status, "HTTP Error: " + std::to_string(status));
}

// Callers append paths that begin with "/", so trailing slashes go first to avoid a double one:
// "x//" becomes "x".
std::string TrimSlash(std::string s) {
  while (s.ends_with('/')) s.pop_back();
  return s;
}

// Takes the list by value so that names and values can be moved out of it; the members keep the
// order given.
Value Obj(std::vector<std::pair<std::string, Value>> members) {
  Value::Object o;
  for (auto& [k, v] : members) o.emplace_back(std::move(k), std::move(v));
  return Value::MakeObject(std::move(o));
}

Value Str(const std::string& s) { return Value::String(s); }

// A missing member (null) and one that is not a string both read as "", so the parsers below need
// to test for empty text only.
std::string TextOf(const Value* v) { return v && v->IsString() ? v->Text() : std::string(); }

// A borrowed stream that hashes and counts what is read; seeking to the start begins
// both again, so a repeated attempt is measured on its own.
class HashingReader final : public lib::io::ReadSeeker {
 public:
  // The stream is borrowed and must outlive the reader. Reset starts the digest here, so reading
  // may begin without a Seek.
  explicit HashingReader(lib::io::ReadSeeker& rs) : rs_(rs), md_(EVP_MD_CTX_new()) { Reset(); }
  ~HashingReader() override { EVP_MD_CTX_free(md_); }
  Result<size_t> Read(std::span<uint8_t> p) override {
    auto got = rs_.Read(p);
    // Hashes the bytes delivered and not the size asked for; a failed or empty read leaves digest
    // and count as they were.
    if (got && *got > 0) {
      EVP_DigestUpdate(md_, p.data(), *got);
      count_ += static_cast<int64_t>(*got);
    }
    return got;
  }
  Result<int64_t> Seek(int64_t off, lib::io::Whence w) override {
    auto r = rs_.Seek(off, w);
    // Tests the position reached, not the arguments, so whichever seek lands on 0 starts the
    // measurement again. A failed seek changes nothing.
    if (r && *r == 0) Reset();
    return r;
  }
  std::string HexDigest() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // Finalising ends a digest context, so a copy is finalised: md_ can go on hashing, and a
    // second call without further reads gives the same text.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    EVP_MD_CTX_copy_ex(copy, md_);
    EVP_DigestFinal_ex(copy, out, &n);
    EVP_MD_CTX_free(copy);
    return libquarn::crypto::HexEncode(std::string(reinterpret_cast<char*>(out), n));
  }
  int64_t Count() const { return count_; }

 private:
  void Reset() {
    // Initialising a used context restarts it, so one allocation serves all attempts.
    EVP_DigestInit_ex(md_, EVP_md5(), nullptr);
    count_ = 0;
  }
  lib::io::ReadSeeker& rs_;
  EVP_MD_CTX* md_;
  int64_t count_ = 0;
};

}  // namespace

Result<Identity> ParseIdentityReply(std::string_view text, bool v3, std::string_view subjectToken,
                                    std::string_view wantedRegion) {
  auto doc = Value::Parse(text);
  if (!doc) return Fail(errors::Wrap(doc.error(), "Reading the identity service's reply"));
  std::string token, url;
  const Value* catalog = nullptr;
  // Version 3 keeps the catalog under "token" and sends the token itself in a header; version 2
  // keeps both under "access". Where a member is missing, catalog stays null or token empty, and
  // the check at the end reports it.
  if (v3) {
    token = std::string(subjectToken);
    if (const Value* t = doc->Find("token")) catalog = t->Find("catalog");
  } else if (const Value* a = doc->Find("access")) {
    if (const Value* t = a->Find("token")) token = TextOf(t->Find("id"));
    catalog = a->Find("serviceCatalog");
  }
  if (catalog && catalog->IsArray()) {
    for (const auto& svc : catalog->AsArray()) {
      if (TextOf(svc.Find("type")) != "object-store" || !svc.Find("endpoints")) continue;
      for (const auto& ep : svc.Find("endpoints")->AsArray()) {
        // Version 3 lists public, internal and admin addresses as separate endpoints, so the
        // others are passed over. A version 2 endpoint holds them side by side, and "publicURL" is
        // picked below.
        if (v3 && TextOf(ep.Find("interface")) != "public") continue;
        std::string region = TextOf(ep.Find("region"));
        // Some entries name the region in "region_id" only: with "R1" wanted, an endpoint with no
        // "region" and a "region_id" of "R1" still matches.
        if (region.empty()) region = TextOf(ep.Find("region_id"));
        if (!wantedRegion.empty() && region != wantedRegion) continue;
        url = TextOf(ep.Find(v3 ? "url" : "publicURL"));
        // The first address that is not empty wins. A matching endpoint without one does not end
        // the search, and the outer loop needs its own break to stop at the same point.
        if (!url.empty()) break;
      }
      if (!url.empty()) break;
    }
  }
  if (url.empty() || token.empty()) return Fail(errors::New("Response didn't have storage url and auth token"));
  return Identity{std::move(token), std::move(url)};
}

Result<Identity> ParseIdentityV1Reply(int status, std::string storageURL, std::string token) {
  // Comes before the range check, which would otherwise report a refused login as "HTTP Error:
  // 401".
  if (status == 401) return Fail(errors::Make<SwiftError>(401, "Authorization Failed"));
  if (status < 200 || status > 299) return Fail(StatusError(status, nullptr));
  // A success status is not enough: a 200 that lacks either header grants nothing usable.
  if (storageURL.empty() || token.empty()) return Fail(errors::New("Response didn't have storage url and auth token"));
  return Identity{std::move(token), std::move(storageURL)};
}

// The client is held by reference and must outlive the connection. No request is sent until
// Authenticate.
Connection::Connection(SwiftDestinationLocation settings, http::Client& http) : s_(std::move(settings)), http_(http) {}

// Runs when the backend opens and again from Send after a 401, so several tasks may be in it at
// once. It reads settings that stay unchanged after construction, and its helpers take the lock
// just to store the result.
Error Connection::Authenticate(const Context& ctx) {
  const std::string v = AuthVersion(s_.AuthURL);
  if (v.empty()) return errors::New("Can't find AuthVersion in AuthUrl - set explicitly");
  // Version 1 sends both as header values, where a line break would start another header. The
  // check applies to all versions.
  if (!http::ValidHeaderText(s_.Username) || !http::ValidHeaderText(s_.APIKey))
    return errors::New("The user name or key holds a line break");
  if (v == "v1") return AuthV1(ctx);
  return AuthJSON(ctx, v == "v3");
}

Error Connection::AuthV1(const Context& ctx) {
  http::Request req;
  req.Method = "GET";
  req.URL = s_.AuthURL;
  req.Header = {{"X-Auth-User", s_.Username}, {"X-Auth-Key", s_.APIKey}};
  auto r = http_.Do(ctx, req);
  if (!r) return r.error();
  // Status and headers are copied out before Discard finishes with the response.
  const int st = (*r)->Status();
  std::string url = (*r)->Get("X-Storage-Url"), token = (*r)->Get("X-Auth-Token");
  http::Discard(ctx, **r);
  auto id = ParseIdentityV1Reply(st, std::move(url), std::move(token));
  if (!id) return id.error();
  // Taken after the network exchange, so a slow login does not block other requests. URL and token
  // change under one lock, which keeps Send from pairing a new token with an old URL.
  lib::sync::MutexLock g(mu_);
  storageURL_ = std::move(id->StorageURL);
  token_ = std::move(id->Token);
  return {};
}

Error Connection::AuthJSON(const Context& ctx, bool v3) {
  Value body;
  if (v3) {
    std::string domain = s_.Domain.empty() ? "Default" : s_.Domain;
    Value user = Obj({{"name", Str(s_.Username)}, {"password", Str(s_.APIKey)}, {"domain", Obj({{"name", Str(domain)}})}});
    Value identity = Obj({{"methods", Value::MakeArray({Str("password")})}, {"password", Obj({{"user", user}})}});
    Value auth = Obj({{"identity", identity}});
    // At most one scope is sent: the trust wins over the tenant id, and the id over the tenant
    // name. With none of them set the request has no scope.
    if (!s_.TrustID.empty()) {
      auth.Set("scope", Obj({{"OS-TRUST:trust", Obj({{"id", Str(s_.TrustID)}})}}));
    } else if (!s_.TenantID.empty()) {
      auth.Set("scope", Obj({{"project", Obj({{"id", Str(s_.TenantID)}})}}));
    } else if (!s_.Tenant.empty()) {
      // A project name is unique only within its domain, so it must carry one, unlike an id.
      // Without TenantDomain the user's domain is taken, which is "Default" when that is unset
      // too.
      std::string td = !s_.TenantDomain.empty() ? s_.TenantDomain : domain;
      auth.Set("scope", Obj({{"project", Obj({{"name", Str(s_.Tenant)}, {"domain", Obj({{"name", Str(td)}})}})}}));
    }
    body = Obj({{"auth", auth}});
  } else {
    Value auth = Obj({{"passwordCredentials", Obj({{"username", Str(s_.Username)}, {"password", Str(s_.APIKey)}})}});
    // Unlike version 3, name and id do not exclude each other here; both are sent when both are
    // set.
    if (!s_.Tenant.empty()) auth.Set("tenantName", Str(s_.Tenant));
    if (!s_.TenantID.empty()) auth.Set("tenantId", Str(s_.TenantID));
    body = Obj({{"auth", auth}});
  }
  lib::io::BytesReader br(body.Encode());
  http::Request req;
  req.Method = "POST";
  // The address already holds the version: one ending in "/v3/" leads to a path ending in
  // "/v3/auth/tokens".
  req.URL = TrimSlash(s_.AuthURL) + (v3 ? "/auth/tokens" : "/tokens");
  req.Header = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  req.Body = &br;
  req.ContentLength = static_cast<int64_t>(body.Encode().size());
  auto r = http_.Do(ctx, req);
  if (!r) return r.error();
  const int st = (*r)->Status();
  std::string subject = (*r)->Get("X-Subject-Token");
  // Read before the status is judged, so that a single Close serves all outcomes. A read failure
  // is reported after the status checks, as a bad status says more about the cause.
  auto text = lib::io::ReadAllString(**r);
  (*r)->Close().Ignore();
  if (st == 401) return errors::Make<SwiftError>(401, "Authorization Failed");
  if (st < 200 || st > 299) return StatusError(st, nullptr);
  if (!text) return text.error();
  auto id = ParseIdentityReply(*text, v3, subject, s_.Region);
  if (!id) return id.error();
  lib::sync::MutexLock g(mu_);
  storageURL_ = id->StorageURL;
  token_ = id->Token;
  return {};
}

// Goes round at most twice. A 401 on the first attempt leads to a login and a second attempt; a
// 401 on that one is returned as a normal response, which the callers turn into a SwiftError.
Result<std::unique_ptr<http::Response>> Connection::Send(const Context& ctx, const Call& c) {
  for (int attempt = 0;; attempt++) {
    // Built afresh on each round, because a new login can change the storage URL as well as the
    // token.
    http::Request req;
    req.Method = c.Method;
    {
      // Held just for the copies. It must be free again before Authenticate runs below, since that
      // locks the same mutex.
      lib::sync::MutexLock g(mu_);
      req.URL = TrimSlash(storageURL_);
      req.Header.emplace_back("X-Auth-Token", token_);
    }
    if (!c.Container.empty()) req.URL += "/" + s3::UriEncode(c.Container, false);
    if (!c.Object.empty()) req.URL += "/" + s3::UriEncode(c.Object, true);
    if (!c.Query.empty()) req.URL += "?" + c.Query;
    for (const auto& h : c.Headers) req.Header.push_back(h);
    if (c.Body) {
      // The first attempt may have consumed the stream, so it is rewound before sending. For a
      // HashingReader this also restarts digest and count, which then cover this sending alone.
      if (auto r = c.Body->Seek(0, lib::io::Whence::Start); !r) return Fail(r.error());
      req.Body = c.Body;
      req.ContentLength = c.Length;
      req.Throttle = c.Throttle;
    } else if (c.Method == "PUT") {
      // A PUT without a body, as in ContainerCreate, states its zero length so that the store does
      // not have to wait for or guess at a body.
      req.Header.emplace_back("Content-Length", "0");
    }
    auto r = http_.Do(ctx, req);
    // Without a reply there is no status to act on: the transport's error goes back as it is, with
    // no login or second attempt.
    if (!r) return r;
    if ((*r)->Status() == 401 && attempt == 0) {
      http::Discard(ctx, **r);
      if (Error e = Authenticate(ctx); e) return Fail(e);
      continue;
    }
    return r;
  }
}

// Asks with HEAD, so no listing is transferred. Open tells a missing container from other failures
// by the 404 in the error.
Result<http::Headers> Connection::Container(const Context& ctx, const std::string& container) {
  auto r = Send(ctx, {"HEAD", container, "", "", {}, nullptr, -1});
  if (!r) return Fail(r.error());
  const int st = (*r)->Status();
  http::Headers h = (*r)->Header();
  http::Discard(ctx, **r);
  if (st < 200 || st > 299) return Fail(StatusError(st, "Container Not Found"));
  return h;
}

// The headers given here go out with the PUT; Open uses them to choose the storage policy.
Error Connection::ContainerCreate(const Context& ctx, const std::string& container, const http::Headers& h) {
  auto r = Send(ctx, {"PUT", container, "", "", h, nullptr, -1});
  if (!r) return r.error();
  const int st = (*r)->Status();
  http::Discard(ctx, **r);
  if (st < 200 || st > 299) return StatusError(st, "Container Not Found");
  return {};
}

// On success the caller owns the response and has to read and close its body; on a bad status the
// body is discarded here.
Result<std::unique_ptr<http::Response>> Connection::ObjectOpen(const Context& ctx, const std::string& container,
                                                               const std::string& name, const http::Headers& h) {
  auto r = Send(ctx, {"GET", container, name, "", h, nullptr, -1});
  if (!r) return r;
  const int st = (*r)->Status();
  if (st < 200 || st > 299) {
    http::Discard(ctx, **r);
    return Fail(StatusError(st, "Object Not Found"));
  }
  return r;
}

Result<int64_t> Connection::Object(const Context& ctx, const std::string& container, const std::string& name) {
  auto r = Send(ctx, {"HEAD", container, name, "", {}, nullptr, -1});
  if (!r) return Fail(r.error());
  const int st = (*r)->Status();
  std::string len = (*r)->Get("Content-Length");
  http::Discard(ctx, **r);
  if (st < 200 || st > 299) return Fail(StatusError(st, "Object Not Found"));
  int64_t n = 0;
  auto [p, ec] = std::from_chars(len.data(), len.data() + len.size(), n);
  // Both tests are needed. from_chars stops at the first character that is no digit without an
  // error, so "12x" would pass as 12; empty text and numbers too large for 64 bits are caught by
  // ec.
  if (ec != std::errc() || p != len.data() + len.size()) return Fail(errors::Errorf("Bad Content-Length %q", len));
  return n;
}

Error Connection::ObjectPut(const Context& ctx, const std::string& container, const std::string& name,
                            lib::io::Reader& body, int64_t length, const std::string& contentType,
                            std::shared_ptr<lib::throttled::Domain> td) {
  // Although the parameter is a plain Reader, only a HashingReader is accepted: Send has to rewind
  // the body, and the digest is wanted afterwards.
  auto* seeker = dynamic_cast<HashingReader*>(&body);
  if (!seeker) return errors::New("swift: upload stream cannot be checked");
  auto r = Send(ctx, {"PUT", container, name, "", {{"Content-Type", contentType}}, seeker, length, std::move(td)});
  if (!r) return r.error();
  const int st = (*r)->Status();
  std::string etag = (*r)->Get("Etag");
  http::Discard(ctx, **r);
  if (st < 200 || st > 299) return StatusError(st, "Container Not Found");
  // Taken after Send, so it describes the sending that was answered, even if a 401 caused the body
  // to go out twice.
  std::string want = seeker->HexDigest();
  // The ETag may come in quotes, while HexDigest has none. The size test keeps a lone quote from
  // being taken for a pair.
  if (etag.size() >= 2 && etag.front() == '"' && etag.back() == '"') etag = etag.substr(1, etag.size() - 2);
  if (etag != want) return errors::Make<SwiftError>(st, "Object corrupted");
  return {};
}

// Removing an object that is not there is an error of status 404, not a success.
Error Connection::ObjectDelete(const Context& ctx, const std::string& container, const std::string& name) {
  auto r = Send(ctx, {"DELETE", container, name, "", {}, nullptr, -1});
  if (!r) return r.error();
  const int st = (*r)->Status();
  http::Discard(ctx, **r);
  if (st < 200 || st > 299) return StatusError(st, "Object Not Found");
  return {};
}

Result<std::vector<ObjectInfo>> Connection::ObjectsPage(const Context& ctx, const std::string& container,
                                                        const std::string& prefix, const std::string& delimiter,
                                                        const std::string& marker) {
  std::string q = "format=json&prefix=" + s3::UriEncode(prefix, false);
  // Delimiter and marker are left out when empty: no delimiter lists names at all depths, no
  // marker starts at the beginning.
  if (!delimiter.empty()) q += "&delimiter=" + s3::UriEncode(delimiter, false);
  if (!marker.empty()) q += "&marker=" + s3::UriEncode(marker, false);
  auto r = Send(ctx, {"GET", container, "", q, {}, nullptr, -1});
  if (!r) return Fail(r.error());
  const int st = (*r)->Status();
  auto text = lib::io::ReadAllString(**r);
  (*r)->Close().Ignore();
  // "No content" means an empty listing. It has to be caught before the parser, which would refuse
  // the empty body as unreadable.
  if (st == 204) return std::vector<ObjectInfo>{};
  if (st < 200 || st > 299) return Fail(StatusError(st, "Container Not Found"));
  if (!text) return Fail(text.error());
  return ParseObjectList(*text);
}

Result<std::vector<ObjectInfo>> ParseObjectList(std::string_view text) {
  auto doc = Value::Parse(text);
  if (!doc || !doc->IsArray()) return Fail(errors::New("Unreadable object listing"));
  std::vector<ObjectInfo> out;
  for (const auto& e : doc->AsArray()) {
    ObjectInfo o;
    // With a delimiter, the store folds names that share a folder into one "subdir" entry, which
    // has no size or time; those fields keep their zeros.
    if (const Value* sd = e.Find("subdir")) {
      o.Name = TextOf(sd);
      o.Subdir = true;
    } else {
      o.Name = TextOf(e.Find("name"));
      // A size that is missing or not a number becomes 0 and does not fail the listing.
      if (const Value* b = e.Find("bytes")) o.Bytes = b->AsInt64().value_or(0);
      // UTC without an offset: "2024-05-03T14:05:21.123450".
      o.ModTime = common::ListedTimeRFC3339(TextOf(e.Find("last_modified")), true);
    }
    out.push_back(std::move(o));
  }
  return out;
}

// A null semaphore becomes an infinite one and a null td a Domain of its own, so the methods use
// both without null checks. own_ is declared before conn_ and therefore destroyed after it, which
// matters because the connection refers to that client.
SwiftBackend::SwiftBackend(std::unique_ptr<http::Client> own, std::unique_ptr<Connection> conn, std::string container,
                           std::shared_ptr<lib::throttled::Domain> td, std::shared_ptr<lib::semaphore::Semaphore> sem)
    : own_(std::move(own)),
      conn_(std::move(conn)),
      sem_(sem ? std::move(sem) : lib::semaphore::Infinite()),
      container_(std::move(container)),
      td_(td ? std::move(td) : std::make_shared<lib::throttled::Domain>()) {}

Result<std::shared_ptr<SwiftBackend>> Open(const Context& ctx, const SwiftDestinationLocation& s,
                                           std::shared_ptr<lib::throttled::Domain> td,
                                           std::shared_ptr<lib::semaphore::Semaphore> sem, bool,
                                           http::Client* httpClient) {
  // Stays empty when the caller brings a client; that client must then outlive the backend.
  std::unique_ptr<http::Client> own;
  if (!httpClient) {
    http::Settings hs = http::DefaultSettings();
    hs.ConnectTimeout = std::chrono::seconds(60);
    hs.RequestTimeout = std::chrono::seconds(60);
    own = std::make_unique<http::Client>(hs);
    // This pointer remains valid when own is moved into the backend below, since a move passes on
    // ownership and leaves the client where it is.
    httpClient = own.get();
  }
  auto conn = std::make_unique<Connection>(s, *httpClient);
  if (Error e = conn->Authenticate(ctx); e) return Fail(errors::Wrap(e, "conn.Authenticate"));
  auto info = conn->Container(ctx, s.Container);
  if (!info) {
    // Only a 404 leads to creation. A refusal or a lost connection is returned, as it does not
    // show that the container is missing.
    if (!IsNotFound(info.error())) return Fail(errors::Wrap(info.error(), "conn.Container"));
    http::Headers h;
    if (!s.DefaultContainerPolicy.empty()) h.emplace_back("X-Storage-Policy", s.DefaultContainerPolicy);
    if (Error e = conn->ContainerCreate(ctx, s.Container, h); e) return Fail(errors::Wrap(e, "beSwift.createContainer"));
  }
  return std::make_shared<SwiftBackend>(std::move(own), std::move(conn), s.Container, std::move(td), std::move(sem));
}

// Folders exist only as parts of object names, so there is nothing to look for or create.
Error SwiftBackend::AssertDirExists(const Context&, std::string_view) { return {}; }
Error SwiftBackend::Close() { return {}; }
Error SwiftBackend::DeleteDirRecursive(const Context& ctx, std::string_view dir) {
  return common::DeleteAllDataFallback(ctx, *this, dir);
}
std::shared_ptr<lib::freespace::Information> SwiftBackend::FreeSpace() {
  return std::make_shared<lib::freespace::Unlimited>();
}
int64_t SwiftBackend::GetDownloadedByteCount() { return downloaded_->load(); }
int64_t SwiftBackend::GetUploadedByteCount() { return uploaded_->load(); }

// Fills the whole buffer or returns an error with a count of 0; a partly filled buffer is not
// reported as success.
LoadResult SwiftBackend::Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf, int64_t off) {
  if (off < 0) return {0, errors::New("offset is negative")};
  const auto length = static_cast<int64_t>(buf.size());
  http::Headers h;
  if (length > 0) {
    // Both ends of a range are inclusive, hence the -1: 50 bytes from offset 100 are
    // "bytes=100-149".
    h.emplace_back("Range", lib::fmt::Sprintf("bytes=%d-%d", off, off + length - 1));
  } else if (off > 0) {
    // With an empty buffer the formula above would end before it starts, so the range is left
    // open. At offset 0 no header is sent.
    h.emplace_back("Range", lib::fmt::Sprintf("bytes=%d-", off));
  }
  // No token is given once the context has ended, so its error is the reason to return. The token
  // covers the opening of the object and is given back before the body is read.
  if (!sem_->MaybeGetToken(ctx)) return {0, ctx.Err()};
  auto r = conn_->ObjectOpen(ctx, container_, std::string(path), h);
  sem_->ReleaseToken();
  if (!r) return {0, errors::Wrap(r.error(), "conn.ObjectOpen")};
  std::unique_ptr<lib::io::ReadCloser> body = td_->ReadCloser(std::move(*r), ctx);
  size_t n = 0;
  Error err;
  // A read may deliver less than asked: with 100 bytes wanted, 60 and then 40 take two rounds. The
  // loop also ends at the end of the object or on an error.
  while (n < buf.size()) {
    auto got = body->Read(buf.subspan(n));
    if (!got) {
      if (!errors::Is(got.error(), lib::io::Eof())) err = got.error();
      break;
    }
    n += *got;
  }
  body->Close().Ignore();
  // Counted before the length check, because bytes of a short read were transferred as well.
  downloaded_->fetch_add(static_cast<int64_t>(n));
  if (n < buf.size()) {
    Error shortRead = errors::Errorf("%s: read %d byte(s) expected %d", path, n, buf.size());
    return {0, shortRead};
  }
  return {n, {}};
}

// This method and the three after it leave the work to shared helpers, which get the backend
// itself and so work through its own methods.
Result<std::vector<uint8_t>> SwiftBackend::LoadFull(const Context& ctx, std::string_view path) {
  return common::LoadFullFallback(ctx, *this, path);
}

Result<std::vector<std::vector<uint8_t>>> SwiftBackend::LoadMulti(const Context& ctx,
                                                                  const std::vector<LoadMultiParams>& reqs) {
  return common::LoadMultiCoalesced(ctx, *this, reqs);
}

Result<std::vector<lib::bufferpool::Buffer>> SwiftBackend::LoadMultiBuffers(const Context& ctx,
                                                                 const std::vector<common::LoadMultiParams>& reqs) {
  return common::LoadMultiCoalescedBuffers(ctx, *this, reqs);
}

Result<std::unique_ptr<lib::io::ReadCloser>> SwiftBackend::LoadStream(const Context& ctx, std::string_view path,
                                                                      int64_t off, int64_t length) {
  return common::DefaultLoadStreamImplementation(ctx, *this, path, off, length);
}

Error SwiftBackend::Remove(const Context& ctx, std::string_view path) {
  Error e = conn_->ObjectDelete(ctx, container_, std::string(path));
  return e ? errors::Wrap(e, "conn.ObjectDelete") : Error();
}

// Looks for the object before each upload and refuses a name that is taken, except where an
// earlier attempt of this same call may have stored it.
Error SwiftBackend::Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                         std::string_view) {
  auto buffered = buf.GetBuffered();
  if (!buffered) return buffered.error();
  auto len = buf.Len();
  // The length is needed before the upload, both for the request and for recognising an object
  // that an earlier attempt stored.
  if (!len.known) return errors::New("Couldn't determine buffer length");
  const int64_t length = len.n;
  HashingReader stream(**buffered);
  const std::string name(path);
  // Lives outside the lambda so that it carries over between attempts. Say attempt one sends 10
  // bytes and the connection drops: if attempt two finds an object of 10 bytes it succeeds, if it
  // finds one of 7 it reports "key already exists".
  bool lostReply = false;
  return lib::retry::Call(ctx, [&](const Context& actx) -> lib::retry::Outcome {
    if (auto st = stream.Seek(0, lib::io::Whence::Start); !st) return {st.error(), true};
    auto size = conn_->Object(actx, container_, name);
    if (size) {
      // An earlier attempt may have stored the object without its reply arriving.
      if (lostReply && *size == length) return {};
      return {errors::New("key already exists"), true};
    }
    // A 404 is the expected answer here and lets the upload go on; other errors leave it unknown
    // whether the name is free.
    if (!IsNotFound(size.error())) return {errors::Wrap(size.error(), "conn.Object"), true};
    if (!sem_->MaybeGetToken(actx)) return {actx.Err(), true};
    Error e = conn_->ObjectPut(actx, container_, name, stream, length, "binary/octet-stream", td_);
    sem_->ReleaseToken();
    if (e) {
      // Only a request that got no reply may have stored the object unseen.
      if (!errors::As<SwiftError>(e)) lostReply = true;
      return {errors::Wrap(e, "client.PutObject"), true};
    }
    // The count restarts with each rewind, so a body sent twice because of a 401 is added once.
    uploaded_->fetch_add(stream.Count());
    if (stream.Count() != length) return {errors::Errorf("Only wrote %d/%d bytes", stream.Count(), length), true};
    return {};
  });
}

Result<FileInfo> SwiftBackend::Stat(const Context& ctx, std::string_view path) {
  auto n = conn_->Object(ctx, container_, std::string(path));
  if (!n) return Fail(errors::Wrap(n.error(), "conn.Object"));
  return FileInfo{*n};
}

// Has three outcomes: true, false for a 404, and an error for the rest, so that a failed request
// is not mistaken for a missing object.
Result<bool> SwiftBackend::Test(const Context& ctx, std::string_view path) {
  auto n = conn_->Object(ctx, container_, std::string(path));
  if (n) return true;
  if (IsNotFound(n.error())) return false;
  return Fail(errors::Wrap(n.error(), "conn.Object"));
}

// Walks the listing page by page and hands objects to fn with the folder cut off their names. An
// error from fn stops the walk at once.
Error SwiftBackend::ListImpl(const Context& ctx, std::string_view dir, bool recursive, const common::StatListFunc& fn) {
  // The folder ends in "/", so that a listing of "data/01" does not take in "data/010".
  std::string prefix(dir);
  if (!prefix.empty() && !prefix.ends_with('/')) prefix += '/';
  std::string marker;
  common::PageMarkers markers("conn.ObjectNames");
  for (;;) {
    // Without recursion the "/" delimiter makes the store fold deeper names into sub-folder
    // entries, so they are not all transferred.
    auto page = conn_->ObjectsPage(ctx, container_, prefix, recursive ? "" : "/", marker);
    if (!page) return errors::Wrap(page.error(), "conn.ObjectNames");
    // An empty page is what ends the walk, not a short one, since the store decides how many names
    // a page holds.
    if (page->empty()) return {};
    // The next page starts after this one's last name.
    if (Error e = markers.Next(page->back().Name)) return e;
    for (const auto& o : *page) {
      // Set before sub-folders are skipped, so that a page ending in one still moves the listing
      // forward.
      marker = o.Name;
      if (o.Subdir) continue;
      // For the folder "data/01", the object "data/01/ab" is passed on as "ab".
      std::string rest = o.Name.starts_with(prefix) ? o.Name.substr(prefix.size()) : o.Name;
      // Holds the non-recursive rule here too: a name such as "x/y" left after the cut lies deeper
      // and is not passed on.
      if (!recursive && rest.find('/') != std::string::npos) continue;
      // Paths below the folder stay whole, so that the folder's removal reaches them.
      if (Error e = fn({rest, o.Bytes, o.ModTime}); e) return e;
    }
    // Lets a cancelled context end a long listing between two pages.
    if (Error e = ctx.Err(); e) return e;
  }
}

// Shares the walk with StatList and drops size and time, so both see the same names in the same
// order.
Error SwiftBackend::List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) {
  return ListImpl(ctx, dir, recursive, [&](const common::StatListInfo& i) { return fn(i.Name); });
}

Error SwiftBackend::StatList(const Context& ctx, std::string_view dir, bool recursive, const common::StatListFunc& fn) {
  return ListImpl(ctx, dir, recursive, fn);
}

Result<int64_t> SwiftBackend::StorageSize(const Context& ctx, std::string_view dir) {
  return common::RecursiveStorageSize(ctx, *this, dir);
}

}  // namespace libquarn::storage::swift

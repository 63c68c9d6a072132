/*
 * Speaks the B2 native API: JSON calls, downloads and uploads, all sent through Impl::Do, the one
 * loop that renews tokens, waits and retries. A client logs in when it is created; the token and
 * addresses it receives are kept in Impl under a mutex, and requests work on copies of them. An
 * upload fetches an upload address for each attempt and sends the data with its SHA-1. Writer sits
 * on top and buffers one part: data that fits goes up as a single file at Close, while more data
 * opens a large file whose parts are sent in order and then finished, or cancelled on failure.
 */
#include "libquarn/storage/b2/client.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <openssl/evp.h>

#include "lib/encoding/base64/base64.h"
#include "lib/httpclient/form.h"
#include "lib/httpclient/httpclient.h"
#include "lib/json/record.h"
#include "libquarn/storage/common/common.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::b2 {

namespace errors = lib::errors;
namespace http = lib::httpclient;
using namespace std::chrono_literals;

// 0 is not an HTTP status, so callers can compare the result directly; errors without an APIError
// in their chain, such as a failed connection, give 0.
int APIStatus(const Error& err) {
  const auto* a = errors::As<APIError>(err);
  return a ? a->Status() : 0;
}

// The codes are tested beside the status, so a reply that names a missing file under a status
// other than 404 counts too.
bool IsNotFound(const Error& err) {
  const auto* a = errors::As<APIError>(err);
  return a && (a->Status() == 404 || a->Code() == "not_found" || a->Code() == "file_not_present");
}

namespace {

// The wire records of the API, in the service's own keys.
struct ErrorReply {
  int64_t status = 0;
  std::string code, message;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = ErrorReply;
    return Members(Member("status", &T::status), Member("code", &T::code), Member("message", &T::message));
  }
};

// A part size of 0 means that the service gave no value; PartSize then uses its own fallback.
struct AuthorizeReply {
  std::string accountId, authorizationToken, apiUrl, downloadUrl;
  int64_t recommendedPartSize = 0, absoluteMinimumPartSize = 0;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = AuthorizeReply;
    return Members(Member("accountId", &T::accountId), Member("authorizationToken", &T::authorizationToken),
                   Member("apiUrl", &T::apiUrl), Member("downloadUrl", &T::downloadUrl),
                   Member("recommendedPartSize", &T::recommendedPartSize),
                   Member("absoluteMinimumPartSize", &T::absoluteMinimumPartSize));
  }
};

struct WireBucket {
  std::string bucketId, bucketName, bucketType;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = WireBucket;
    return Members(Member("bucketId", &T::bucketId), Member("bucketName", &T::bucketName),
                   Member("bucketType", &T::bucketType));
  }
};

// ListBuckets leaves bucketName empty, which drops the key and asks for the account's buckets in
// general; BucketByName fills it in to narrow the reply.
struct ListBucketsRequest {
  std::string accountId, bucketName;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = ListBucketsRequest;
    return Members(Member("accountId", &T::accountId), Member("bucketName", &T::bucketName, kOmitEmpty));
  }
};

struct CreateBucketRequest {
  std::string accountId, bucketName, bucketType;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = CreateBucketRequest;
    return Members(Member("accountId", &T::accountId), Member("bucketName", &T::bucketName),
                   Member("bucketType", &T::bucketType));
  }
};

struct ListBucketsReply {
  std::vector<WireBucket> buckets;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("buckets", &ListBucketsReply::buckets));
  }
};

struct UploadURLReply {
  std::string uploadUrl, authorizationToken;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = UploadURLReply;
    return Members(Member("uploadUrl", &T::uploadUrl), Member("authorizationToken", &T::authorizationToken));
  }
};

// One record for the entries of listings and for the replies to the upload, large-file, hide and
// delete calls.
struct WireFile {
  std::string fileId, fileName, action, contentType;
  int64_t contentLength = 0, uploadTimestamp = 0;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = WireFile;
    return Members(Member("fileId", &T::fileId), Member("fileName", &T::fileName), Member("action", &T::action),
                   Member("contentType", &T::contentType), Member("contentLength", &T::contentLength),
                   Member("uploadTimestamp", &T::uploadTimestamp));
  }
  FileVersion ToVersion() const {
    // The values are matched by position, so their order must follow the members of FileVersion:
    // two swapped strings would still compile.
    return FileVersion{fileId, fileName, action, contentType, contentLength, uploadTimestamp};
  }
};

// Serves both listings. Only the version listing sets startFileId, and empty text fields other
// than the bucket ID are left out of the request.
struct ListRequest {
  std::string bucketId, startFileName, startFileId, prefix, delimiter;
  int64_t maxFileCount = 0;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = ListRequest;
    return Members(Member("bucketId", &T::bucketId), Member("startFileName", &T::startFileName, kOmitEmpty),
                   Member("startFileId", &T::startFileId, kOmitEmpty), Member("maxFileCount", &T::maxFileCount),
                   Member("prefix", &T::prefix, kOmitEmpty), Member("delimiter", &T::delimiter, kOmitEmpty));
  }
};

struct ListReply {
  std::vector<WireFile> files;
  std::string nextFileName, nextFileId;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = ListReply;
    return Members(Member("files", &T::files), Member("nextFileName", &T::nextFileName),
                   Member("nextFileId", &T::nextFileId));
  }
};

// Starting a large file sets contentType; hiding a file passes "", which leaves the key out.
struct BucketFileRequest {
  std::string bucketId, fileName, contentType;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = BucketFileRequest;
    return Members(Member("bucketId", &T::bucketId), Member("fileName", &T::fileName),
                   Member("contentType", &T::contentType, kOmitEmpty));
  }
};

struct FileIDRequest {
  std::string fileId;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("fileId", &FileIDRequest::fileId));
  }
};

struct FinishRequest {
  std::string fileId;
  std::vector<std::string> partSha1Array;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = FinishRequest;
    return Members(Member("fileId", &T::fileId), Member("partSha1Array", &T::partSha1Array));
  }
};

struct DeleteVersionRequest {
  std::string fileName, fileId;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DeleteVersionRequest;
    return Members(Member("fileName", &T::fileName), Member("fileId", &T::fileId));
  }
};

struct BucketIDRequest {
  std::string bucketId;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("bucketId", &BucketIDRequest::bucketId));
  }
};

// Two lower-case digits per byte, the high half first: 0xAF gives "af". The loop variable is
// unsigned because a negative char would give a negative index.
std::string Hex(std::string_view raw) {
  static const char* d = "0123456789abcdef";
  std::string o;
  o.reserve(raw.size() * 2);
  for (unsigned char c : raw) {
    o += d[c >> 4];
    o += d[c & 15];
  }
  return o;
}

// The SHA-1 (hex) of the stream's bytes from its start, read piece by piece.
Result<std::string> Sha1Of(lib::io::ReadSeeker& data) {
  // Hashing begins at the start wherever the caller left the stream, and leaves it at the end. Do
  // seeks back before it sends the same data.
  if (auto s = data.Seek(0, lib::io::Whence::Start); !s) return Fail(s.error());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha1(), nullptr) != 1) return Fail(errors::New("SHA-1 unavailable"));
  std::vector<uint8_t> buf(64 << 10);
  while (true) {
    auto n = data.Read(buf);
    if (!n) {
      // Only the end of the data completes the checksum. Another error must fail, or the hash
      // would cover part of the data and look valid.
      if (errors::Is(n.error(), lib::io::Eof())) break;
      return Fail(n.error());
    }
    EVP_DigestUpdate(md.get(), buf.data(), *n);
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(md.get(), out, &len);
  return Hex(std::string_view(reinterpret_cast<const char*>(out), len));
}

// How long the reply asks to wait, when it says.
std::optional<std::chrono::milliseconds> RetryAfter(const http::Response& r) {
  std::string v = r.Get("Retry-After");
  if (v.empty()) return std::nullopt;
  char* end = nullptr;
  // Only whole seconds are understood: "120" gives 120000 ms. The header's date form leaves unread
  // text behind and counts as no request to wait.
  long s = std::strtol(v.c_str(), &end, 10);
  if (*end != '\0' || s < 0) return std::nullopt;
  // Capped at one hour, so "86400" waits 3600 seconds. Taking the minimum first also keeps the
  // multiplication within a 32-bit long.
  return std::chrono::milliseconds(std::min<long>(s, 3600) * 1000);
}

// The files are copied but the two markers are moved out, so the markers in rep must not be read
// afterwards.
ListPage PageOf(ListReply& rep) {
  ListPage p;
  for (const auto& f : rep.files) p.Files.push_back(f.ToVersion());
  p.NextFileName = std::move(rep.nextFileName);
  p.NextFileID = std::move(rep.nextFileId);
  return p;
}

}  // namespace

// A body that is not the service's JSON is no obstacle: the error then still carries the HTTP
// status. That status comes from the caller, not from the status field inside the JSON.
Error APIErrorFrom(int status, std::string_view body) {
  ErrorReply r;
  if (!body.empty()) lib::json::Unmarshal(body, r).Ignore();
  return Error(std::make_shared<APIError>(status, std::move(r.code), std::move(r.message)));
}

Result<Authorization> DecodeAuthorizeReply(std::string_view text) {
  AuthorizeReply rep;
  if (Error e = lib::json::Unmarshal(text, rep)) return Fail(errors::Wrap(e, "B2 authorisation reply"));
  // Without a token or an API address no later call could be built, so a reply that parses but
  // lacks one counts as a failed login.
  if (rep.authorizationToken.empty() || rep.apiUrl.empty())
    return Fail(errors::New("B2 authorisation reply has no token or API address"));
  Authorization a;
  a.AccountID = std::move(rep.accountId);
  a.Token = std::move(rep.authorizationToken);
  // Must come before rep.apiUrl is moved away on the next line, because the fallback copies it.
  a.DownloadURL = rep.downloadUrl.empty() ? rep.apiUrl : std::move(rep.downloadUrl);
  a.APIURL = std::move(rep.apiUrl);
  a.RecommendedPartSize = rep.recommendedPartSize;
  a.AbsoluteMinimumPartSize = rep.absoluteMinimumPartSize;
  return a;
}

Result<ListPage> DecodeListReply(std::string_view text) {
  ListReply rep;
  if (Error e = lib::json::Unmarshal(text, rep)) return Fail(errors::Wrap(e, "B2 list reply"));
  return PageOf(rep);
}

// The result of one login, handed around as a whole so that a request does not pair an old token
// with a new address.
struct Client::Auth {
  std::string token, apiURL, downloadURL, accountID;
  int64_t recommendedPartSize = 0, absoluteMinimumPartSize = 0;
  // Goes up by one with each successful login, which lets Renew see whether the token that failed
  // has been replaced since.
  uint64_t gen = 0;
};

struct Client::Impl {
  ClientSettings s;
  std::shared_ptr<http::Client> http;
  mutable lib::sync::Mutex mu;
  Auth auth GUARDED_BY(mu);
  // Counts what is handed to the HTTP client, so retries, logins and requests for upload addresses
  // are included.
  std::atomic<int64_t> requests{0};

  // Returns a copy, so mu is not held while a request runs.
  Auth Current() const {
    lib::sync::MutexLock g(mu);
    return auth;
  }

  // One request built afresh for each attempt (an upload asks for a new address).
  using Build = std::function<Result<http::Request>(const Context&, const Auth&)>;

  // Sends what build makes until a 2xx reply comes, a failure is final or the attempts run out. On
  // success the reply is still open, and the caller has to read and close it. build runs once per
  // attempt and must work each time; an error from it ends the call without a retry. upload marks
  // requests to an upload address, whose 401 replies are handled more widely.
  Result<std::unique_ptr<http::Response>> Do(const Context& ctx, const Build& build, bool upload) {
    int attempt = 0;
    bool renewed = false;
    while (true) {
      if (Error e = ctx.Err()) return Fail(e);
      // Read again in each round, so that a try after a renewal uses the new token. Its gen tells
      // Renew which token was refused.
      Auth a = Current();
      auto req = build(ctx, a);
      if (!req) return Fail(req.error());
      if (req->Body) {
        // The checksum pass or an earlier attempt has left the body at its end; without the rewind
        // the request would have no data to send.
        if (auto s = req->Body->Seek(0, lib::io::Whence::Start); !s) return Fail(s.error());
      }
      req->Header.emplace_back("User-Agent", s.UserAgent);
      req->Throttle = s.Throttle;
      requests.fetch_add(1);
      auto r = http->Do(ctx, *req);
      Error e;
      bool retry = true;
      std::optional<std::chrono::milliseconds> after;
      if (!r) {
        // A context that ended can surface as a transport error. The context's own error is
        // returned, and no retry is made.
        if (Error ce = ctx.Err()) return Fail(ce);
        e = r.error();
      } else {
        const int st = (*r)->Status();
        if (st >= 200 && st <= 299) return r;
        after = RetryAfter(**r);
        // The body is read before the close because it holds the code that decides the next step.
        // If it cannot be read, the status alone decides.
        auto body = lib::io::ReadAllString(**r);
        (*r)->Close().Ignore();
        e = APIErrorFrom(st, body ? *body : std::string());
        const std::string code = errors::As<APIError>(e)->Code();
        // This extra try is given once per Do and does not count as an attempt. A second 401 is
        // final, since 401 is not among the statuses retried below.
        if (st == 401 && !renewed && (code == "expired_auth_token" || upload)) {
          // An upload address's own token may lapse too: the next attempt asks for a
          // new address under a renewed account token.
          renewed = true;
          if (code == "expired_auth_token") {
            if (Error ae = Renew(ctx, a.gen)) return Fail(ae);
          }
          continue;
        }
        // Timeouts, throttling and server errors can pass with time. Others, such as 404 or 416,
        // would only come back the same and fail at once.
        retry = st == 408 || st == 429 || (st >= 500 && st <= 599);
      }
      attempt++;
      // attempt is the number of counted failures so far, so a limit of 1 means no retry, and a
      // limit of 3 allows two waits.
      if (!retry || attempt >= s.MaxAttempts) return Fail(e);
      // Doubles with each failure: a FirstWait of 1 s gives 1, 2, 4 and 8 s until MaxWait cuts it.
      // The shift stops at 20 so that a high attempt limit cannot push it out of range.
      std::chrono::milliseconds wait = s.FirstWait * (int64_t{1} << std::min(attempt - 1, 20));
      wait = std::min(wait, s.MaxWait);
      // The service's wish can lengthen the wait, even past MaxWait, but not shorten it: 4 s
      // computed and 30 s asked for give 30 s.
      if (after) wait = std::max(wait, *after);
      if (Error se = lib::context::Sleep(ctx, wait)) return Fail(se);
    }
  }

  // A call of the JSON API: the reply's text.
  Result<std::string> Call(const Context& ctx, const std::string& op, const std::string& body) {
    // The requests only point at this reader, so it is made outside the builder and lives until Do
    // returns.
    lib::io::BytesReader reqBody{std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size())};
    auto r = Do(
        ctx,
        [&](const Context&, const Auth& a) -> Result<http::Request> {
          http::Request q;
          q.Method = "POST";
          q.URL = a.apiURL + "/b2api/v2/" + op;
          q.Header = {{"Authorization", a.token}, {"Content-Type", "application/json"}};
          q.Body = &reqBody;
          q.ContentLength = static_cast<int64_t>(body.size());
          return q;
        },
        false);
    if (!r) return Fail(r.error());
    // Do's loop is over by now, so a failure while reading the reply is returned without a retry.
    auto text = lib::io::ReadAllString(**r);
    (*r)->Close().Ignore();
    if (!text) return Fail(text.error());
    return std::move(*text);
  }

  // rep is meant to be used only when no error comes back. A reply that does not parse names the
  // operation in its error.
  template <typename Req, typename Rep>
  Error CallJSON(const Context& ctx, const std::string& op, const Req& req, Rep& rep) {
    auto body = lib::json::Marshal(req);
    if (!body) return body.error();
    auto text = Call(ctx, op, *body);
    if (!text) return text.error();
    if (Error e = lib::json::Unmarshal(*text, rep)) return errors::Wrapf(e, "B2 %s reply", op);
    return {};
  }

  // Logs in with the account ID and key and replaces the stored token and addresses. The builder
  // ignores the Auth it is given, which is still empty at the first login.
  Error Authorize(const Context& ctx) {
    // Checked before encoding: Base64 would hide a line break, and the service would just see
    // wrong credentials.
    for (const std::string* v : {&s.AccountID, &s.ApplicationKey}) {
      if (!http::ValidHeaderText(*v)) return errors::New("The B2 account ID or key holds a line break");
    }
    const std::string basic =
        "Basic " + lib::encoding::base64::StdEncoding().EncodeToString(s.AccountID + ":" + s.ApplicationKey);
    auto r = Do(
        ctx,
        [&](const Context&, const Auth&) -> Result<http::Request> {
          http::Request q;
          q.URL = s.APIURL + "/b2api/v2/b2_authorize_account";
          q.Header = {{"Authorization", basic}};
          return q;
        },
        false);
    if (!r) return r.error();
    auto text = lib::io::ReadAllString(**r);
    (*r)->Close().Ignore();
    if (!text) return text.error();
    auto rep = DecodeAuthorizeReply(*text);
    if (!rep) return rep.error();
    // Locked only after the network part, then held over the whole update, so that Current cannot
    // copy a half-replaced set.
    lib::sync::MutexLock g(mu);
    auth.token = rep->Token;
    auth.apiURL = rep->APIURL;
    auth.downloadURL = rep->DownloadURL;
    auth.recommendedPartSize = rep->RecommendedPartSize;
    auth.absoluteMinimumPartSize = rep->AbsoluteMinimumPartSize;
    auth.gen++;
    // The account's own ID, as the authorisation names it: an application key's ID
    // is not one.
    auth.accountID = rep->AccountID.empty() ? s.AccountID : rep->AccountID;
    return {};
  }

  // Renews the token unless another task already did since gen was read.
  Error Renew(const Context& ctx, uint64_t gen) {
    // Renewals take turns on a mutex of their own, because Current and Authorize lock mu
    // meanwhile. If two requests fail with gen 4, the first raises it to 5; the second then finds
    // 5, returns at once and retries with the new token.
    lib::sync::MutexLock once(renewMu);
    if (Current().gen != gen) return {};
    return Authorize(ctx);
  }
  lib::sync::Mutex renewMu;

  // The address and token from the reply become the URL and a header of the next request, so line
  // breaks in them are refused here.
  Result<UploadURLReply> UploadURL(const Context& ctx, const std::string& op, const std::string& body) {
    auto text = Call(ctx, op, body);
    if (!text) return Fail(text.error());
    UploadURLReply rep;
    if (Error e = lib::json::Unmarshal(*text, rep)) return Fail(errors::Wrapf(e, "B2 %s reply", op));
    if (!http::ValidHeaderText(rep.authorizationToken) || !http::ValidHeaderText(rep.uploadUrl))
      return Fail(errors::New("B2 upload address reply holds a line break"));
    return rep;
  }
};


Client::Client(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Client::~Client() = default;

// Logs in before the client is handed out, so a client returned from here already has a token and
// addresses.
Result<std::unique_ptr<Client>> Client::New(const Context& ctx, ClientSettings s) {
  auto impl = std::make_unique<Impl>();
  while (s.APIURL.ends_with('/')) s.APIURL.pop_back();
  // Has to read s.HTTP before s is moved into impl on the next line. Without a transport in the
  // settings the shared one is used.
  impl->http = s.HTTP ? s.HTTP : std::shared_ptr<http::Client>(common::Transport());
  impl->s = std::move(s);
  if (impl->s.MaxAttempts < 1) impl->s.MaxAttempts = 1;
  std::unique_ptr<Client> c(new Client(std::move(impl)));
  if (Error e = c->Authorize(ctx)) return Fail(e);
  return c;
}

Error Client::Authorize(const Context& ctx) { return impl_->Authorize(ctx); }

int64_t Client::RequestCount() const { return impl_->requests.load(); }

// A positive setting wins, else the service's recommendation, held to at most 16 MiB. The result
// is then raised to the service's minimum: a recommendation of 100000000 gives 16777216, and a
// setting of 1000000 under a minimum of 5000000 gives 5000000. It must be at least 1, since
// Writer::Write would make no progress with 0. Writer buffers a whole part, so this also sets its
// memory use.
int64_t Client::PartSize() const {
  Auth a = impl_->Current();
  int64_t p = impl_->s.PartSize;
  if (p <= 0) p = std::min<int64_t>(a.recommendedPartSize > 0 ? a.recommendedPartSize : (16 << 20), 16 << 20);
  return std::max<int64_t>(p, std::max<int64_t>(a.absoluteMinimumPartSize, 1));
}

Result<std::vector<Bucket>> Client::ListBuckets(const Context& ctx) {
  ListBucketsRequest req{impl_->Current().accountID, {}};
  ListBucketsReply rep;
  if (Error e = impl_->CallJSON(ctx, "b2_list_buckets", req, rep)) return Fail(e);
  std::vector<Bucket> out;
  out.reserve(rep.buckets.size());
  for (auto& b : rep.buckets) out.push_back(Bucket{std::move(b.bucketId), std::move(b.bucketName), std::move(b.bucketType)});
  return out;
}

// Looks for the name among the account's buckets first, so a repeated call returns the same
// bucket. type applies only to a bucket created here; one that is found keeps its own.
Result<Bucket> Client::CreateBucket(const Context& ctx, std::string_view name, std::string_view type) {
  auto have = ListBuckets(ctx);
  if (!have) return Fail(have.error());
  for (auto& b : *have) {
    if (b.Name == name) return std::move(b);
  }
  CreateBucketRequest req{impl_->Current().accountID, std::string(name), std::string(type)};
  WireBucket rep;
  if (Error e = impl_->CallJSON(ctx, "b2_create_bucket", req, rep)) return Fail(e);
  return Bucket{std::move(rep.bucketId), std::move(rep.bucketName), std::move(rep.bucketType)};
}

Result<Bucket> Client::BucketByName(const Context& ctx, std::string_view name) {
  ListBucketsRequest req{impl_->Current().accountID, std::string(name)};
  ListBucketsReply rep;
  if (Error e = impl_->CallJSON(ctx, "b2_list_buckets", req, rep)) return Fail(e);
  for (const auto& b : rep.buckets) {
    if (b.bucketName == name) return Bucket{b.bucketId, b.bucketName, b.bucketType};
  }
  // Takes the form of the service's own error, so that IsNotFound recognises a missing bucket as
  // well.
  return Fail(Error(std::make_shared<APIError>(404, "not_found", "no bucket of that name")));
}

// length must cover data from its start to its end, because the checksum does and the body is sent
// from the start.
Result<FileVersion> Client::UploadFile(const Context& ctx, const Bucket& b, std::string_view name,
                                       lib::io::ReadSeeker& data, int64_t length) {
  if (!http::ValidHeaderText(name)) return Fail(errors::New("A file name holds a line break"));
  // The checksum goes before the data; reading it twice keeps memory flat.
  auto sha1 = Sha1Of(data);
  if (!sha1) return Fail(sha1.error());
  auto body = lib::json::Marshal(BucketIDRequest{b.ID});
  if (!body) return Fail(body.error());
  auto r = impl_->Do(
      ctx,
      [&](const Context& actx, const Auth&) -> Result<http::Request> {
        // Runs for each attempt, so a retry does not depend on the address that has just failed.
        // UploadURL picks up the current account token itself, which is why the Auth goes unused.
        auto u = impl_->UploadURL(actx, "b2_get_upload_url", *body);
        if (!u) return Fail(u.error());
        http::Request q;
        q.Method = "POST";
        q.URL = u->uploadUrl;
        // The token here belongs to the upload address; the account token is not sent with the
        // data.
        q.Header = {{"Authorization", u->authorizationToken},
                    {"X-Bz-File-Name", http::PathEscape(name)},
                    {"Content-Type", "application/octet-stream"},
                    {"X-Bz-Content-Sha1", *sha1}};
        q.Body = &data;
        q.ContentLength = length;
        return q;
      },
      true);
  if (!r) return Fail(r.error());
  auto text = lib::io::ReadAllString(**r);
  (*r)->Close().Ignore();
  if (!text) return Fail(text.error());
  WireFile f;
  if (Error e = lib::json::Unmarshal(*text, f)) return Fail(errors::Wrap(e, "B2 upload reply"));
  return f.ToVersion();
}

Result<std::string> Client::StartLargeFile(const Context& ctx, const Bucket& b, std::string_view name) {
  WireFile f;
  if (Error e = impl_->CallJSON(ctx, "b2_start_large_file",
                                BucketFileRequest{b.ID, std::string(name), "application/octet-stream"}, f))
    return Fail(e);
  // Writer reads an empty ID as "no large file started", so it must not pass as success.
  if (f.fileId.empty()) return Fail(errors::New("B2 started a large file without an ID"));
  return f.fileId;
}

// Sends one part and returns the checksum computed here, which the caller keeps for
// FinishLargeFile. As in UploadFile, length has to match data from its start.
Result<std::string> Client::UploadPart(const Context& ctx, std::string_view fileID, int partNumber,
                                       lib::io::ReadSeeker& data, int64_t length) {
  auto sha1 = Sha1Of(data);
  if (!sha1) return Fail(sha1.error());
  auto body = lib::json::Marshal(FileIDRequest{std::string(fileID)});
  if (!body) return Fail(body.error());
  auto r = impl_->Do(
      ctx,
      [&](const Context& actx, const Auth&) -> Result<http::Request> {
        auto u = impl_->UploadURL(actx, "b2_get_upload_part_url", *body);
        if (!u) return Fail(u.error());
        http::Request q;
        q.Method = "POST";
        q.URL = u->uploadUrl;
        q.Header = {{"Authorization", u->authorizationToken},
                    {"X-Bz-Part-Number", std::to_string(partNumber)},
                    {"X-Bz-Content-Sha1", *sha1}};
        q.Body = &data;
        q.ContentLength = length;
        return q;
      },
      true);
  if (!r) return Fail(r.error());
  // Do has already checked the status, and nothing in the reply's body is needed.
  http::Discard(ctx, **r);
  return *sha1;
}

// The checksums must be in part order, with entry 0 belonging to part 1.
Result<FileVersion> Client::FinishLargeFile(const Context& ctx, std::string_view fileID,
                                            const std::vector<std::string>& partSha1s) {
  WireFile f;
  if (Error e = impl_->CallJSON(ctx, "b2_finish_large_file", FinishRequest{std::string(fileID), partSha1s}, f))
    return Fail(e);
  return f.ToVersion();
}

Error Client::CancelLargeFile(const Context& ctx, std::string_view fileID) {
  WireFile f;
  return impl_->CallJSON(ctx, "b2_cancel_large_file", FileIDRequest{std::string(fileID)}, f);
}

// The caller gets the open reply and reads the bytes from it. An offset at or past the end comes
// back as an error with status 416, which b2Backend::Load looks for.
Result<std::unique_ptr<http::Response>> Client::Download(const Context& ctx, const Bucket& b, std::string_view name,
                                                         int64_t off, int64_t length) {
  if (!http::ValidHeaderText(name)) return Fail(errors::New("A file name holds a line break"));
  return impl_->Do(
      ctx,
      [&](const Context&, const Auth& a) -> Result<http::Request> {
        http::Request q;
        q.URL = a.downloadURL + "/file/" + http::ComponentEscape(b.Name) + "/" + http::PathEscape(name);
        // Both ends of an HTTP range are included: offset 100 and length 50 ask for bytes=100-149.
        // length must therefore be at least 1.
        q.Header = {{"Authorization", a.token},
                    {"Range", "bytes=" + std::to_string(off) + "-" + std::to_string(off + length - 1)}};
        return q;
      },
      false);
}

// startName is inclusive, so passing on the NextFileName of one page neither skips nor repeats a
// file. FileInfo relies on this too when it starts at the very name it looks for.
Result<ListPage> Client::ListFileNames(const Context& ctx, const Bucket& b, std::string_view prefix,
                                       std::string_view delimiter, std::string_view startName, int maxCount) {
  ListRequest req{b.ID, std::string(startName), "", std::string(prefix), std::string(delimiter), maxCount};
  ListReply rep;
  if (Error e = impl_->CallJSON(ctx, "b2_list_file_names", req, rep)) return Fail(e);
  ListPage p = PageOf(rep);
  p.NextFileID.clear();  // a name listing's next file is a name alone
  return p;
}

// startName and startID together mark where to go on; both come from the previous page and are
// empty for the first.
Result<ListPage> Client::ListFileVersions(const Context& ctx, const Bucket& b, std::string_view prefix,
                                          std::string_view delimiter, std::string_view startName,
                                          std::string_view startID, int maxCount) {
  ListRequest req{b.ID, std::string(startName), std::string(startID), std::string(prefix), std::string(delimiter),
                  maxCount};
  ListReply rep;
  if (Error e = impl_->CallJSON(ctx, "b2_list_file_versions", req, rep)) return Fail(e);
  return PageOf(rep);
}

Result<FileVersion> Client::FileInfo(const Context& ctx, const Bucket& b, std::string_view name) {
  // The name listing holds only finished, visible versions: the first entry from the
  // name on is the file itself, or the file does not exist.
  auto page = ListFileNames(ctx, b, name, "", name, 1);
  if (!page) return Fail(page.error());
  // The name has to be compared because the prefix lets longer names through: a search for "a" can
  // return "ab" when "a" does not exist.
  if (!page->Files.empty() && page->Files[0].FileName == name && page->Files[0].Action == "upload")
    return page->Files[0];
  return Fail(Error(std::make_shared<APIError>(404, "not_found", "file not present: " + std::string(name))));
}

// Puts a hide marker on top of the name's versions. The older ones stay stored until they are
// deleted.
Result<FileVersion> Client::HideFile(const Context& ctx, const Bucket& b, std::string_view name) {
  WireFile f;
  if (Error e = impl_->CallJSON(ctx, "b2_hide_file", BucketFileRequest{b.ID, std::string(name), ""}, f))
    return Fail(e);
  return f.ToVersion();
}

// Removes a single version; an older one can then become the visible file, so a full removal has
// to go through the versions one by one.
Error Client::DeleteFileVersion(const Context& ctx, std::string_view name, std::string_view fileID) {
  WireFile f;
  return impl_->CallJSON(ctx, "b2_delete_file_version", DeleteVersionRequest{std::string(name), std::string(fileID)},
                         f);
}

// The Writer refers to this client, which has to outlive it, and keeps ctx for its later requests,
// so cancelling ctx makes them fail.
std::unique_ptr<Writer> Client::NewWriter(const Context& ctx, const Bucket& b, std::string_view name) {
  return std::make_unique<Writer>(*this, ctx, b, std::string(name));
}

// The part size is read once, so a login renewed during the upload cannot change it between parts.
Writer::Writer(Client& c, Context ctx, Bucket b, std::string name)
    : c_(c), ctx_(std::move(ctx)), b_(std::move(b)), name_(std::move(name)),
      partSize_(static_cast<size_t>(c.PartSize())) {}

// Dropping a Writer without Close counts as giving up: buffered data is lost and a started large
// file is cancelled.
Writer::~Writer() {
  if (!done_) Abort();
}

// Sends the buffer as the next part and opens the large file on first use. The buffer is emptied
// and the checksum stored only after the part has arrived, so sha1s_ lists just the parts that the
// service accepted.
Error Writer::FlushPart() {
  if (largeID_.empty()) {
    auto id = c_.StartLargeFile(ctx_, b_, name_);
    if (!id) return id.error();
    largeID_ = *id;
  }
  lib::io::BytesReader br{std::span<const uint8_t>(buf_)};
  // Part numbers start at 1 and follow from the checksums stored so far: with two of them this is
  // part 3.
  auto sha = c_.UploadPart(ctx_, largeID_, static_cast<int>(sha1s_.size()) + 1, br, static_cast<int64_t>(buf_.size()));
  if (!sha) return sha.error();
  sha1s_.push_back(std::move(*sha));
  buf_.clear();
  return {};
}

// Takes all of p or fails. A failed part is remembered in err_ and refuses later writes, since
// data after a gap must not be committed.
Result<size_t> Writer::Write(std::span<const uint8_t> p) {
  if (done_) return Fail(errors::New("write to a finished B2 upload"));
  if (err_) return Fail(err_);
  size_t n = 0;
  while (n < p.size()) {
    // A full buffer is sent only when more data follows, so data of exactly one part still goes up
    // as a single file. With a part size of 5, 5 bytes make one upload, and 12 bytes make parts of
    // 5, 5 and 2, the last sent by Close.
    if (buf_.size() == partSize_) {
      // More data than one part: the file goes up in parts.
      if (Error e = FlushPart()) {
        err_ = e;
        return Fail(e);
      }
    }
    size_t take = std::min(p.size() - n, partSize_ - buf_.size());
    buf_.insert(buf_.end(), p.begin() + static_cast<ptrdiff_t>(n), p.begin() + static_cast<ptrdiff_t>(n + take));
    n += take;
  }
  return n;
}

// Commits the upload. Calling it again sends nothing and returns the first outcome, and after a
// failed write it aborts and returns that error.
Error Writer::Close() {
  if (done_) return err_;
  if (err_) {
    Abort();
    return err_;
  }
  // Set before the requests go out, which turns Abort and the destructor's cleanup off. The
  // failure paths below therefore cancel the large file themselves.
  done_ = true;
  if (largeID_.empty()) {
    // No part was ever sent, so the whole file is in the buffer. An empty file takes this way too,
    // with length 0.
    lib::io::BytesReader br{std::span<const uint8_t>(buf_)};
    auto f = c_.UploadFile(ctx_, b_, name_, br, static_cast<int64_t>(buf_.size()));
    buf_ = {};
    if (!f) return err_ = f.error();
    return {};
  }
  if (!buf_.empty()) {
    if (Error e = FlushPart()) {
      // The result of the cancel is dropped, so that the caller learns why the upload failed and
      // not how the cleanup went.
      c_.CancelLargeFile(lib::context::WithoutCancel(ctx_), largeID_).Ignore();
      return err_ = e;
    }
  }
  auto f = c_.FinishLargeFile(ctx_, largeID_, sha1s_);
  if (!f) {
    c_.CancelLargeFile(lib::context::WithoutCancel(ctx_), largeID_).Ignore();
    return err_ = f.error();
  }
  return {};
}

// Does nothing after Close or an earlier Abort. An error that is already stored is kept, so a
// later Close still reports the first cause.
void Writer::Abort() {
  if (done_) return;
  done_ = true;
  buf_ = {};
  if (!err_) err_ = errors::New("B2 upload aborted");
  // The caller's context may be what ended the upload: the cancel must still go out.
  if (!largeID_.empty()) c_.CancelLargeFile(lib::context::WithoutCancel(ctx_), largeID_).Ignore();
}

}  // namespace libquarn::storage::b2

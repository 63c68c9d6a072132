/*
 * Serves one bucket as a storage backend on top of the S3 client. Open checks the settings,
 * settles the host, builds the client and creates a missing bucket before it hands the backend
 * out. Load and LoadStream read through resumingRange, whose stream takes up a stalled reply where
 * it broke off; beneath it openRange holds a connection token while its stream is open, and Save
 * holds one across its retries. Sanitise hides the host and bucket name in error texts if Open was
 * asked to. The byte counters and the flag for conditional puts are shared by the calls on a
 * backend.
 */
#include "libquarn/storage/s3/s3.h"

#include <cstdlib>
#include <functional>

#include "lib/bytesreadcloser/bytesreadcloser.h"
#include "lib/freespace/freespace.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/retry/retry.h"
#include "lib/semaphore/semaphore.h"
#include "lib/throttled/throttled.h"

namespace libquarn::storage::s3 {

namespace errors = lib::errors;
namespace http = lib::httpclient;

namespace {

// How many times one read of a range asks again for the rest of a reply abandoned as
// too slow.
constexpr int kStalledResumes = 3;

// A range of an object read through replies that may be abandoned as too slow (their
// connections gone with them): the rest of the range is asked for again, on a fresh
// connection, a few times. Reading a range twice gives the same bytes: the request is
// idempotent.
class ResumingRange final : public lib::io::ReadCloser {
 public:
  using Opener = std::function<Result<std::unique_ptr<lib::io::ReadCloser>>(int64_t off, int64_t length)>;
  // length 0: to the object's end.
  ResumingRange(const Context& ctx, Opener open, std::unique_ptr<lib::io::ReadCloser> first, int64_t off,
                int64_t length)
      : ctx_(ctx), open_(std::move(open)), cur_(std::move(first)), off_(off), length_(length) {}
  ~ResumingRange() override {
    if (cur_) cur_->Close().Ignore();
  }
  // Bytes read are handed on at once and counted in read_, which a resume relies on. Errors other
  // than a stall, Eof included, pass through unchanged. resumes_ counts over the life of the
  // stream; progress does not reset it.
  Result<size_t> Read(std::span<uint8_t> p) override {
    while (true) {
      // cur_ is null after Close and after a reopening that failed.
      if (!cur_) return lib::Fail(lib::io::ErrClosedPipe());
      auto got = cur_->Read(p);
      if (got) {
        read_ += static_cast<int64_t>(*got);
        return got;
      }
      if (!errors::Is(got.error(), http::ErrStalled()) || resumes_ >= kStalledResumes || ctx_.Err()) return got;
      resumes_++;
      // The old stream has to go before open_ is called: it holds a connection token, and open_
      // takes another. With a single token in the semaphore, the other order would wait for
      // itself.
      cur_->Close().Ignore();
      cur_.reset();
      // A stall can come after the last byte but before the end was seen. The remaining length
      // would then be 0, which open_ takes to mean "to the object's end", and bytes beyond the
      // range would follow.
      if (length_ != 0 && read_ >= length_) return lib::Fail(lib::io::Eof());
      // For offset 100 and length 50 with 20 bytes already given out, this asks for 30 bytes from
      // 120.
      auto next = open_(off_ + read_, length_ == 0 ? 0 : length_ - read_);
      if (!next) return lib::Fail(next.error());
      cur_ = std::move(*next);
    }
  }
  // A second Close does nothing and gives no error.
  Error Close() override {
    if (!cur_) return {};
    Error e = cur_->Close();
    cur_.reset();
    return e;
  }

 private:
  // A copy, since the stream can outlive the call that made it.
  Context ctx_;
  Opener open_;
  std::unique_ptr<lib::io::ReadCloser> cur_;
  // off_ and length_ keep the range as first asked for; off_ + read_ is the next byte wanted.
  int64_t off_, length_, read_ = 0;
  int resumes_ = 0;
};

std::string Lower(std::string s) {
  // The cast matters: std::tolower is undefined for the negative values a plain char can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Env(const char* name) {
  // getenv gives null for an unset name, and a std::string cannot be built from null. Unset and
  // empty therefore look the same to the caller.
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Holds one connection token until destroyed.
class Token {
 public:
  explicit Token(lib::semaphore::Semaphore& s) : s_(s) {}
  // The outcome is remembered, so a failed take leaves the destructor nothing to give back.
  bool Take(const Context& ctx) { return held_ = s_.MaybeGetToken(ctx); }
  void Release() {
    // Release can come twice, from the stream wrapper in openRange and from the destructor; the
    // exchange makes the second call do nothing. Share a Token by pointer, as openRange does: a
    // copy would give the same token back again.
    if (std::exchange(held_, false)) s_.ReleaseToken();
  }
  ~Token() { Release(); }

 private:
  lib::semaphore::Semaphore& s_;
  bool held_ = false;
};

// A borrowed seekable stream, for the wrappers that take ownership of theirs.
class Borrowed final : public lib::io::ReadSeeker {
 public:
  explicit Borrowed(lib::io::ReadSeeker& rs) : rs_(rs) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return rs_.Read(p); }
  Result<int64_t> Seek(int64_t off, lib::io::Whence w) override { return rs_.Seek(off, w); }

 private:
  // The stream belongs to someone else and must outlive this object. In Save it comes from buf,
  // and the wrapper is gone before Save returns.
  lib::io::ReadSeeker& rs_;
};

// Built once and shared, so each Save that finds its key taken wraps the same error value.
const Error& ErrKeyExists() {
  static const Error e = errors::New("key already exists");
  return e;
}

}  // namespace

// The table is looked up first, so an entry there overrides the built name, that of "global"
// included. With the domain "d", "eu-central-1" gives "s3.eu-central-1.d" and "global" gives
// "s3.d".
std::string ProviderHosts::WasabiHost(const std::string& region) const {
  for (const auto& [r, h] : WasabiHosts)
    if (r == region) return h;
  if (region == "global") return "s3." + WasabiDomain;
  return "s3." + region + "." + WasabiDomain;
}

ProviderHosts ProviderHosts::FromEnvironment() {
  ProviderHosts h;
  if (auto v = Env("QUARN_S3_GCS_HOST"); !v.empty()) h.GCS = v;
  if (auto v = Env("QUARN_S3_WASABI_DOMAIN"); !v.empty()) h.WasabiDomain = v;
  std::string list = Env("QUARN_S3_WASABI_HOSTS");
  size_t pos = 0;
  // "r1=h1,junk,r2=h2" gives the pairs (r1, h1) and (r2, h2): an item without "=" is dropped. The
  // first "=" splits an item, so a later one stays in the host.
  while (pos < list.size()) {
    size_t end = list.find(',', pos);
    // The last item has no comma after it; pos then becomes size + 1, which ends the loop.
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(pos, end - pos);
    if (size_t eq = item.find('='); eq != std::string::npos)
      h.WasabiHosts.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    pos = end + 1;
  }
  return h;
}

// Finds the endpoint that fits the bucket's region by asking the known endpoints in turn for its
// location; the first that answers decides. A server outside the domain is returned at once,
// without a request. The comparison ignores case and includes the dot, so "xd" does not pass for a
// host under "d".
std::string MaybeTransformWasabiLocation(const Context& ctx, const std::string& server, const Settings& s,
                                         const ProviderHosts& hosts, const Options& o) {
  if (!Lower(server).ends_with("." + Lower(hosts.WasabiDomain))) return server;
  for (const char* region : {"global", "us-west-1", "us-east-2", "eu-central-1", "us-east-1"}) {
    ClientConfig c;
    c.Host = hosts.WasabiHost(region);
    c.TLS = true;
    c.AccessKey = s.S3AccessKey;
    c.SecretKey = s.S3SecretKey;
    c.HTTP = o.HTTP;
    // A failed probe is followed by the next region, so waiting and repeating here would just
    // delay Open.
    c.Attempts = 1;
    Client probe(c);
    auto loc = probe.GetBucketLocation(ctx, s.S3BucketName);
    if (!loc) continue;
    // An empty location means the first region, us-east-1, which is served by the global host.
    if (loc->empty() || *loc == "us-east-1") return hosts.WasabiHost("global");
    return hosts.WasabiHost(*loc);
  }
  // No endpoint gave a location: the server stays as configured, and Open goes on with it.
  return server;
}

// Null is allowed for two of the shared parts: without sem the number of connections is not
// limited, and without td the backend gets a throttling domain of its own. ownHTTP is null when
// the caller supplied the HTTP client, which must then outlive the backend.
S3Backend::S3Backend(std::unique_ptr<Client> client, std::unique_ptr<http::Client> ownHTTP, std::string bucket,
                     std::optional<errors::Replacer> sanitiser, std::shared_ptr<lib::throttled::Domain> td,
                     std::shared_ptr<lib::semaphore::Semaphore> sem)
    : ownHTTP_(std::move(ownHTTP)),
      client_(std::move(client)),
      sem_(sem ? std::move(sem) : lib::semaphore::Infinite()),
      bucketname_(std::move(bucket)),
      sanitiser_(std::move(sanitiser)),
      td_(td ? std::move(td) : std::make_shared<lib::throttled::Domain>()) {}

// An empty error passes through, so callers can apply this to a result without testing it first.
Error S3Backend::Sanitise(Error e) const {
  if (!e || !sanitiser_) return e;
  return errors::Filter(std::move(e), *sanitiser_);
}

Result<std::shared_ptr<S3Backend>> Open(const Context& ctx, const Settings& s,
                                        std::shared_ptr<lib::throttled::Domain> td,
                                        std::shared_ptr<lib::semaphore::Semaphore> sem, bool sanitiseErrors,
                                        const Options& o) {
  if (s.S3Server.empty()) return Fail(errors::New("s3: no region specified"));
  if (s.S3BucketName.empty()) return Fail(errors::New("s3: no bucket specified"));
  const ProviderHosts hosts = o.Hosts ? *o.Hosts : ProviderHosts::FromEnvironment();

  std::unique_ptr<http::Client> own;
  // A copy, so the HTTP client made below can be filled in for the probes without touching the
  // caller's options.
  Options opts = o;
  if (!opts.HTTP) {
    own = common::Transport();
    opts.HTTP = own.get();
  }
  const std::string host = MaybeTransformWasabiLocation(ctx, s.S3Server, s, hosts, opts);
  std::optional<errors::Replacer> sanitiser;
  // Uses the host after the transformation, since that is the one requests go to and errors can
  // name.
  if (sanitiseErrors) sanitiser = errors::Replacer{{host, "{server}"}, {s.S3BucketName, "{bucket}"}};

  ClientConfig c;
  c.Host = host;
  c.TLS = s.S3UsesTLS;
  c.AccessKey = s.S3AccessKey;
  c.SecretKey = s.S3SecretKey;
  c.V2Signing = s.S3UsesV2Signing;
  c.AppName = kAppName;
  // Compares the server as configured, by exact text, not the transformed host.
  c.AppVersion = s.S3Server == hosts.GCS ? kGCSAppVersion : kAppVersion;
  c.HTTP = opts.HTTP;
  c.Attempts = o.ClientAttempts;
  c.RetryDelay = o.ClientRetryDelay;
  // c.HTTP is a plain pointer to what own holds. Moving the unique_ptr into the backend leaves
  // that object where it is, so the pointer stays valid while the backend lives.
  auto b = std::make_shared<S3Backend>(std::make_unique<Client>(c), std::move(own), s.S3BucketName, sanitiser,
                                       std::move(td), std::move(sem));

  if (Error e = b->EnsureBucket(ctx); e) return Fail(e);
  return b;
}

// Creates the bucket only on a definite "no": if the question itself fails, the error is returned
// and nothing is created.
Error S3Backend::EnsureBucket(const Context& ctx) {
  auto exists = client_->BucketExists(ctx, bucketname_);
  if (!exists) return errors::Wrap(Sanitise(exists.error()), "BucketExists");
  if (*exists) return {};
  if (Error e = client_->MakeBucket(ctx, bucketname_); e) return errors::Wrap(Sanitise(e), "MakeBucket");
  return {};
}

// Folders exist here merely as prefixes of keys, so there is nothing to create or check.
Error S3Backend::AssertDirExists(const Context&, std::string_view) { return {}; }
Error S3Backend::Close() { return {}; }
Error S3Backend::DeleteDirRecursive(const Context& ctx, std::string_view dir) {
  return common::DeleteAllDataFallback(ctx, *this, dir);
}
std::shared_ptr<lib::freespace::Information> S3Backend::FreeSpace() {
  return std::make_shared<lib::freespace::Unlimited>();
}
int64_t S3Backend::GetDownloadedByteCount() { return downloaded_->load(); }
int64_t S3Backend::GetUploadedByteCount() { return uploaded_->load(); }

Result<std::unique_ptr<lib::io::ReadCloser>> S3Backend::openRange(const Context& ctx, std::string_view path,
                                                                  int64_t off, int64_t length) {
  // The end of an HTTP range is inclusive: offset 100 and length 50 give "bytes=100-149", and
  // length 0 leaves the end open, "bytes=100-".
  std::string range = length == 0 ? lib::fmt::Sprintf("bytes=%d-", off)
                                  : lib::fmt::Sprintf("bytes=%d-%d", off, off + length - 1);
  // The token must last as long as the stream, not just this call, so the wrapper's callback
  // shares it. If GetObject fails, the last reference goes with the return and the token is given
  // back.
  auto token = std::make_shared<Token>(*sem_);
  if (!token->Take(ctx)) return lib::Fail(ctx.Err());
  auto resp = client_->GetObject(ctx, bucketname_, std::string(path), range);
  if (!resp) return lib::Fail(Sanitise(resp.error()));
  std::unique_ptr<lib::io::ReadCloser> body = td_->ReadCloser(std::move(*resp), ctx);
  body = std::make_unique<lib::iowrappers::WrapReader>(std::move(body), [token] { token->Release(); });
  return std::unique_ptr<lib::io::ReadCloser>(
      std::make_unique<lib::iowrappers::MeasuringReadCloser>(std::move(body), downloaded_));
}

// Fills the whole buffer or reports an error together with the count of bytes that did arrive.
LoadResult S3Backend::Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf, int64_t off) {
  if (off < 0) return {0, errors::New("offset is negative")};
  auto stream = resumingRange(ctx, path, off, static_cast<int64_t>(buf.size()));
  if (!stream) return {0, stream.error()};
  size_t n = 0;
  Error err;
  while (n < buf.size()) {
    // One Read may give fewer bytes than asked for, so the loop goes on behind those already
    // stored.
    auto got = (*stream)->Read(buf.subspan(n));
    if (!got) {
      // An end before the buffer is full is a failure here: 60 bytes for a buffer of 100 give the
      // count 60 and ErrUnexpectedEof.
      err = errors::Is(got.error(), lib::io::Eof()) ? lib::io::ErrUnexpectedEof() : got.error();
      break;
    }
    n += *got;
  }
  (*stream)->Close().Ignore();
  return {n, Sanitise(err)};
}

// The first request is made here, so a missing object is reported by this call and not by the
// first Read.
Result<std::unique_ptr<lib::io::ReadCloser>> S3Backend::resumingRange(const Context& ctx, std::string_view path,
                                                                      int64_t off, int64_t length) {
  auto first = openRange(ctx, path, off, length);
  if (!first) return first;
  // The context and the path are copied because the stream may be read long after the caller's
  // string is gone. The backend is captured as a plain pointer and must outlive the stream.
  auto open = [this, ctx, key = std::string(path)](int64_t o, int64_t l) {
    auto r = openRange(ctx, key, o, l);
    if (!r) return Result<std::unique_ptr<lib::io::ReadCloser>>(lib::Fail(Sanitise(r.error())));
    return r;
  };
  return std::unique_ptr<lib::io::ReadCloser>(
      std::make_unique<ResumingRange>(ctx, std::move(open), std::move(*first), off, length));
}

Result<std::vector<uint8_t>> S3Backend::LoadFull(const Context& ctx, std::string_view path) {
  return common::LoadFullFallback(ctx, *this, path);
}

Result<std::vector<std::vector<uint8_t>>> S3Backend::LoadMulti(const Context& ctx,
                                                               const std::vector<LoadMultiParams>& reqs) {
  return common::LoadMultiCoalesced(ctx, *this, reqs);
}

Result<std::vector<lib::bufferpool::Buffer>> S3Backend::LoadMultiBuffers(const Context& ctx,
                                                                 const std::vector<common::LoadMultiParams>& reqs) {
  return common::LoadMultiCoalescedBuffers(ctx, *this, reqs);
}

// The response's body itself, so that a long range is not held in memory first.
Result<std::unique_ptr<lib::io::ReadCloser>> S3Backend::LoadStream(const Context& ctx, std::string_view path,
                                                                   int64_t off, int64_t length) {
  if (off < 0) return lib::Fail(errors::New("offset is negative"));
  if (length < 0) return lib::Fail(errors::New("Unexpected negative length"));
  // Has to be caught here: further down a length of 0 means "to the object's end", and the caller
  // would get the rest of the object instead of nothing.
  if (length == 0) {
    return std::unique_ptr<lib::io::ReadCloser>(
        std::make_unique<lib::bytesreadcloser::BytesReadCloser>(std::vector<uint8_t>{}));
  }
  return resumingRange(ctx, path, off, length);
}

Error S3Backend::Remove(const Context& ctx, std::string_view path) {
  Error e = client_->RemoveObject(ctx, bucketname_, std::string(path));
  return e ? errors::Wrap(Sanitise(e), "Remove") : Error();
}

// Uploads under one connection token, held until the return. Two layers of retries apply:
// PutObject repeats transport faults and some 5xx replies itself, and the retry call repeats the
// whole put when that gives up. An outcome's flag tells whether another try makes sense.
Error S3Backend::Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                      std::string_view) {
  Token token(*sem_);
  if (!token.Take(ctx)) return ctx.Err();
  auto buffered = buf.GetBuffered();
  if (!buffered) return Sanitise(buffered.error());
  lib::io::ReadSeeker& raw = **buffered;
  int64_t length = 0;
  if (auto l = buf.Len(); l.known) {
    length = l.n;
  } else {
    // A length that is not known beforehand is found by seeking to the end; the put needs it up
    // front for Content-Length.
    auto end = raw.Seek(0, lib::io::Whence::End);
    if (!end) return Sanitise(end.error());
    length = *end;
    if (auto st = raw.Seek(0, lib::io::Whence::Start); !st) return Sanitise(st.error());
  }
  // The throttling wrapper takes ownership of its stream, hence Borrowed: raw still belongs to buf
  // and must not be destroyed with the wrapper.
  auto stream = std::make_unique<lib::iowrappers::MeasuringReadSeeker>(
      td_->ReadSeeker(std::make_unique<Borrowed>(raw)), uploaded_);
  const std::string key(path);
  bool lostReply = false;
  int64_t reported = -1;
  Error e = lib::retry::Call(ctx, [&](const Context& actx) -> lib::retry::Outcome {
    if (auto st = stream->Seek(0, lib::io::Whence::Start); !st) return {st.error(), true};
    // Read anew on each try, so the try after a 501 goes out without the condition.
    const bool conditional = conditionalPuts_.load();
    auto r = client_->PutObject(actx, bucketname_, key, *stream, length, "application/octet-stream", conditional);
    // Kept across tries: a reply lost in the first one can explain a 412 in the third.
    lostReply = lostReply || r.LostReply;
    if (!r.Err) {
      reported = length;
      return {};
    }
    if (conditional && r.Status == 501) {
      // The store does not know conditional puts; it is asked no more.
      conditionalPuts_.store(false);
      return {r.Err, true};
    }
    if (conditional && r.Status == 412) {
      // An earlier attempt may have stored the object without its reply arriving.
      if (lostReply) {
        // Suppose a put of 4096 bytes was stored but its reply was lost. The next try meets that
        // object and gets 412; a stored size of 4096 then counts as this call's own success, while
        // another size or a failed stat leads to the error below.
        if (auto size = client_->StatObject(actx, bucketname_, key); size && *size == length) {
          reported = length;
          return {};
        }
      }
      // Not tried again, since the key would still be taken.
      return {ErrKeyExists(), false};
    }
    return {r.Err, true};
  });
  if (e) return errors::Wrap(Sanitise(e), "Save");
  if (reported == -1) reported = length;
  if (reported != length) return errors::Errorf("Only wrote %d/%d bytes", reported, length);
  return {};
}

Result<FileInfo> S3Backend::Stat(const Context& ctx, std::string_view path) {
  auto n = client_->StatObject(ctx, bucketname_, std::string(path));
  if (!n) return Fail(n.error());
  return FileInfo{*n};
}

Result<bool> S3Backend::Test(const Context& ctx, std::string_view path) {
  auto n = client_->StatObject(ctx, bucketname_, std::string(path));
  if (n) return true;
  // Only a 404 from the store means "absent". An error without a reply has status 0 and is
  // returned, so an unreachable store is not mistaken for a missing object.
  if (StatusOf(n.error()) == 404) return false;
  return Fail(Sanitise(n.error()));
}

Error S3Backend::ListImpl(const Context& ctx, std::string_view dir, bool recursive, const common::StatListFunc& fn) {
  std::string prefix(dir);
  // The final "/" keeps neighbours out: "data" alone would also match "database/x". An empty dir
  // stays empty and lists the whole bucket.
  if (!prefix.empty() && !prefix.ends_with('/')) prefix += '/';
  Error e = client_->ListObjects(ctx, bucketname_, prefix, recursive, [&](const ObjectEntry& o) -> Error {
    if (Error c = ctx.Err(); c) return c;
    // Drops folder entries: the common prefixes of a listing one level deep and empty objects that
    // mark a folder. An empty object with an ordinary name is still reported.
    if (o.Size == 0 && (o.Key == prefix || o.Key.ends_with('/'))) return {};
    // Names are given relative to dir: with the prefix "p/", the key "p/ab/cd" becomes "ab/cd".
    std::string name = o.Key.starts_with(prefix) ? o.Key.substr(prefix.size()) : o.Key;
    return fn({name, o.Size, o.ModTime});
  });
  // The context's own error is returned as it is, without passing through the text filter.
  if (e && ctx.Err() && errors::Is(e, ctx.Err())) return e;
  return Sanitise(e);
}

// Both listings share ListImpl, so they skip the same entries and shorten names alike; this one
// passes on the name and drops size and time.
Error S3Backend::List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) {
  return ListImpl(ctx, dir, recursive, [&](const common::StatListInfo& i) { return fn(i.Name); });
}

Error S3Backend::StatList(const Context& ctx, std::string_view dir, bool recursive, const common::StatListFunc& fn) {
  return ListImpl(ctx, dir, recursive, fn);
}

Result<int64_t> S3Backend::StorageSize(const Context& ctx, std::string_view dir) {
  return common::RecursiveStorageSize(ctx, *this, dir);
}

}  // namespace libquarn::storage::s3

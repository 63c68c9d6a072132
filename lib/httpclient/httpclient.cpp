#include "lib/httpclient/httpclient.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "lib/clock/clock.h"
#include "lib/vaultwatch/vaultwatch.h"
#include "lib/sync/scope_guard.h"
#include "lib/sync/thread_safety.h"
#include "lib/throttled/throttled.h"

namespace lib::httpclient {

// A request ended by the stall limit: Is(ErrStalled()).
class StalledError final : public lib::errors::ErrorBase {
 public:
  explicit StalledError(std::chrono::milliseconds limit);
  explicit StalledError(std::string text) : text_(std::move(text)) {}
  std::string Text() const override;
  bool IsHook(const Error& target) const override;

 private:
  std::string text_;
};

namespace {

namespace errors = lib::errors;

// Reply bytes held while the caller has not read them; beyond this the transfer is
// paused until the caller catches up.
constexpr size_t kMaxBuffered = 1 << 20;
// libcurl's receive and send buffers: larger than its defaults, for fewer calls on fast
// links.
constexpr long kReceiveBuffer = 256 * 1024;
// A slot keeps a reply buffer of up to this capacity for its next transfer.
constexpr size_t kKeptBuffer = 4u << 20;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HostOf(std::string_view url) {
  size_t s = url.find("://");
  size_t b = s == std::string_view::npos ? 0 : s + 3;
  size_t e = url.find_first_of("/?#", b);
  return std::string(url.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
}

// A borrowed stream as an owned one, so that a throttle domain can wrap it.
class BorrowedReader final : public lib::io::Reader {
 public:
  explicit BorrowedReader(lib::io::Reader& r) : r_(r) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return r_.Read(p); }

 private:
  lib::io::Reader& r_;
};

// One transfer slot: an easy handle in a multi handle of its own. The multi handle
// keeps the slot's connections open between requests.
struct Slot {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  std::string host;
  // The reply buffer of the slot's transfers, kept with its capacity: grown afresh
  // for every request, a remote restore's replies were megabytes of new pages each,
  // faulted in and handed back to the system again and again.
  std::string buf;
  // The sockets of the slot's connections, for what their kernels still queue.
  std::vector<curl_socket_t> sockets;
  Slot() {
    multi = curl_multi_init();
    easy = curl_easy_init();
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 4L);
  }
  ~Slot() {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }
  static int OnClose(void* p, curl_socket_t s) {
    auto& v = static_cast<Slot*>(p)->sockets;
    std::erase(v, s);
    return ::close(s);
  }
};

}  // namespace

struct Client::Impl : std::enable_shared_from_this<Client::Impl> {
  Settings settings;
  CURLSH* share = nullptr;
  std::array<lib::sync::Mutex, CURL_LOCK_DATA_LAST> locks;
  lib::sync::Mutex mu;
  std::vector<std::unique_ptr<Slot>> idle GUARDED_BY(mu);
  std::atomic<int64_t> connections{0};

  explicit Impl(Settings s) : settings(std::move(s)) {
    GlobalInit();
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::Lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::Unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  ~Impl() {
    idle.clear();
    curl_share_cleanup(share);
  }

  // The share handle's data is curl's: it takes a lock and lets it go in separate calls.
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* p) NO_THREAD_SAFETY_ANALYSIS {
    static_cast<Impl*>(p)->locks[static_cast<size_t>(data) % CURL_LOCK_DATA_LAST].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* p) NO_THREAD_SAFETY_ANALYSIS {
    static_cast<Impl*>(p)->locks[static_cast<size_t>(data) % CURL_LOCK_DATA_LAST].unlock();
  }

  std::unique_ptr<Slot> Take(const std::string& host) {
    {
      lib::sync::MutexLock g(mu);
      for (size_t i = idle.size(); i-- > 0;) {
        if (idle[i]->host == host) {
          auto s = std::move(idle[i]);
          idle.erase(idle.begin() + static_cast<ptrdiff_t>(i));
          return s;
        }
      }
      if (!idle.empty()) {
        auto s = std::move(idle.front());
        idle.erase(idle.begin());
        return s;
      }
    }
    return std::make_unique<Slot>();
  }

  void Give(std::unique_ptr<Slot> s) {
    lib::sync::MutexLock g(mu);
    size_t sameHost = 0;
    for (const auto& i : idle) sameHost += i->host == s->host;
    if (idle.size() < settings.MaxIdleConns && sameHost < settings.MaxIdleConnsPerHost) idle.push_back(std::move(s));
  }
};

namespace {

class Transfer final : public Response {
 public:
  Transfer(std::shared_ptr<Client::Impl> client, std::unique_ptr<Slot> slot, Context ctx)
      : client_(std::move(client)), slot_(std::move(slot)), ctx_(std::move(ctx)) {
    buf_.swap(slot_->buf);
  }
  ~Transfer() override { Release(); }

  Error Start(const Request& req);
  // Runs the transfer until the reply's headers are in; a failure to get them.
  Error AwaitHeaders();

  int Status() const override { return status_; }
  std::string Get(std::string_view name) const override {
    for (const auto& [k, v] : headers_) {
      if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
    }
    return {};
  }
  const Headers& Header() const override { return headers_; }

  Result<size_t> Read(std::span<uint8_t> p) override { return reply_->Read(p); }
  Error Close() override {
    Release();
    return {};
  }

  Result<size_t> ReadRaw(std::span<uint8_t> p);

 private:
  class RawReader final : public lib::io::Reader {
   public:
    explicit RawReader(Transfer& t) : t_(t) {}
    Result<size_t> Read(std::span<uint8_t> p) override { return t_.ReadRaw(p); }

   private:
    Transfer& t_;
  };

  static size_t OnHeader(char* data, size_t size, size_t n, void* p);
  static size_t OnWrite(char* data, size_t size, size_t n, void* p);
  static size_t OnRead(char* data, size_t size, size_t n, void* p);
  static int OnSeek(void* p, curl_off_t off, int origin);
  static int OnProgress(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static int OnSockopt(void* p, curl_socket_t, curlsocktype purpose);
  static int OnPrereq(void* p, char*, char*, int, int localPort);

  // One round of the transfer: moves data, waits a little when there is nothing.
  void Step();
  Error Failure() const;
  void Release();

  std::shared_ptr<Client::Impl> client_;
  std::unique_ptr<Slot> slot_;
  Context ctx_;
  lib::context::CallbackHandle wake_;
  curl_slist* list_ = nullptr;
  std::array<char, CURL_ERROR_SIZE> errbuf_{};
  bool added_ = false;

  lib::io::ReadSeeker* body_ = nullptr;
  std::unique_ptr<lib::io::Reader> bodyReader_;
  Error bodyErr_;

  int status_ = 0;
  Headers headers_;
  bool headersDone_ = false;
  bool done_ = false;
  CURLcode result_ = CURLE_OK;

  std::string buf_;
  size_t pos_ = 0;
  bool paused_ = false;
  std::unique_ptr<lib::io::Reader> reply_;

  std::chrono::milliseconds stallLimit_{0};
  int64_t floor_ = 0;
  std::chrono::seconds floorWindow_{0};
  curl_off_t moved_ = 0, downNow_ = 0;
  // The connection this transfer sends on, once it has one.
  curl_socket_t sock_ = CURL_SOCKET_BAD;
  // On the clock of the request's context, as every other delay of the process.
  lib::clock::Duration lastMoved_{}, lastStep_{};
  bool stalled_ = false;
  // The low-speed window of the reply's body: since when, and the bytes in by then.
  lib::clock::Duration floorSince_{};
  curl_off_t floorBytes_ = 0;
  bool tooSlow_ = false;
  // The deadline of the reply's headers, from when the request was all sent.
  std::chrono::milliseconds headersLimit_{0};
  bool sent_ = false;
  lib::clock::Duration sentAt_{};
  bool noReply_ = false;
  // The last time the reply's bytes were counted as the store's answer, and the bytes
  // in by then.
  lib::clock::Duration creditSince_{};
  curl_off_t creditBytes_ = 0;
};

size_t Transfer::OnHeader(char* data, size_t size, size_t n, void* p) {
  auto* t = static_cast<Transfer*>(p);
  std::string_view line(data, size * n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // An answer of the server's, interim or not: it is there.
    lib::vaultwatch::Moved();
    // A new status line: an interim reply (100 Continue) is followed by the real one.
    t->headers_.clear();
    size_t sp = line.find(' ');
    t->status_ = sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
  } else if (line.empty()) {
    if (t->status_ >= 200) {
      t->headersDone_ = true;
      t->creditSince_ = t->ctx_.Clock().Monotonic();
      t->creditBytes_ = t->downNow_;
    }
  } else {
    size_t c = line.find(':');
    if (c != std::string_view::npos) {
      std::string_view v = line.substr(c + 1);
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      t->headers_.emplace_back(std::string(line.substr(0, c)), std::string(v));
    }
  }
  return size * n;
}

size_t Transfer::OnWrite(char* data, size_t size, size_t n, void* p) {
  auto* t = static_cast<Transfer*>(p);
  if (t->buf_.size() - t->pos_ >= kMaxBuffered) {
    t->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (t->pos_ > 0 && t->pos_ == t->buf_.size()) {
    t->buf_.clear();
    t->pos_ = 0;
  }
  t->buf_.append(data, size * n);
  return size * n;
}

size_t Transfer::OnRead(char* data, size_t size, size_t n, void* p) {
  auto* t = static_cast<Transfer*>(p);
  if (!t->bodyReader_) return 0;
  auto got = t->bodyReader_->Read(std::span(reinterpret_cast<uint8_t*>(data), size * n));
  if (!got) {
    if (got.error() == lib::io::Eof()) return 0;
    t->bodyErr_ = got.error();
    return CURL_READFUNC_ABORT;
  }
  return *got;
}

int Transfer::OnSeek(void* p, curl_off_t off, int origin) {
  auto* t = static_cast<Transfer*>(p);
  if (!t->body_) return CURL_SEEKFUNC_CANTSEEK;
  lib::io::Whence w = origin == SEEK_SET ? lib::io::Whence::Start
                      : origin == SEEK_CUR ? lib::io::Whence::Current
                                           : lib::io::Whence::End;
  auto r = t->body_->Seek(static_cast<int64_t>(off), w);
  if (!r) {
    t->bodyErr_ = r.error();
    return CURL_SEEKFUNC_FAIL;
  }
  return CURL_SEEKFUNC_OK;
}

int Transfer::OnProgress(void* p, curl_off_t, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(p);
  if (t->ctx_.Done()) return 1;
  auto now = t->ctx_.Clock().Monotonic();
  if (t->headersLimit_.count() > 0 && !t->headersDone_) {
    if (!t->sent_) {
      if (ultotal <= 0 || ulnow >= ultotal) {
        t->sent_ = true;
        t->sentAt_ = now;
      }
    } else if (now - t->sentAt_ >= t->headersLimit_) {
      t->noReply_ = true;
      return 1;
    }
  }
  if (dlnow + ulnow != t->moved_) {
    t->moved_ = dlnow + ulnow;
    t->lastMoved_ = now;
    // What the server sent shows that it answers; what it was sent, only past what a
    // server that reads nothing still takes in.
    if (dlnow != t->downNow_) {
      t->downNow_ = dlnow;
      // Counted only at a pace above the floor: a reply at a byte a second would hold
      // the silence bound off for hours.
      const double secs = std::chrono::duration<double>(now - t->creditSince_).count();
      if (static_cast<double>(dlnow - t->creditBytes_) >= static_cast<double>(t->floor_) * secs) {
        t->creditSince_ = now;
        t->creditBytes_ = dlnow;
        lib::vaultwatch::Moved();
      }
    } else {
      lib::vaultwatch::SentOn(t->sock_ == CURL_SOCKET_BAD ? -1 : static_cast<int>(t->sock_), ulnow);
    }
  } else if (t->stallLimit_.count() > 0 && now - t->lastMoved_ >= t->stallLimit_) {
    t->stalled_ = true;
    return 1;
  }
  // The floor holds while the body comes and the caller keeps up with it: before the
  // headers the stall limit is the bound, and a reply paused for a slow reader is as
  // slow as its reader.
  if (t->floor_ <= 0 || !t->headersDone_ || t->paused_) {
    t->floorSince_ = now;
    t->floorBytes_ = dlnow;
  } else if (now - t->floorSince_ >= t->floorWindow_) {
    const double secs = std::chrono::duration<double>(now - t->floorSince_).count();
    if (static_cast<double>(dlnow - t->floorBytes_) < static_cast<double>(t->floor_) * secs) {
      t->tooSlow_ = true;
      return 1;
    }
    t->floorSince_ = now;
    t->floorBytes_ = dlnow;
  }
  return 0;
}

int Transfer::OnSockopt(void* p, curl_socket_t s, curlsocktype purpose) {
  auto* t = static_cast<Transfer*>(p);
  if (purpose == CURLSOCKTYPE_IPCXN) {
    t->client_->connections.fetch_add(1);
    t->slot_->sockets.push_back(s);
  }
  return CURL_SOCKOPT_OK;
}

// Called once the transfer has its connection, new or kept: its socket is the one of
// the slot's bound to the local port the connection has.
int Transfer::OnPrereq(void* p, char*, char*, int, int localPort) {
  auto* t = static_cast<Transfer*>(p);
  t->sock_ = CURL_SOCKET_BAD;
  for (const curl_socket_t s : t->slot_->sockets) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) continue;
    int port = -1;
    if (a.ss_family == AF_INET) port = ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    if (a.ss_family == AF_INET6) port = ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    if (port == localPort) {
      t->sock_ = s;
      break;
    }
  }
  return CURL_PREREQFUNC_OK;
}

Error Transfer::Start(const Request& req) {
  for (const auto& [k, v] : req.Header) {
    if (k.empty() || !ValidHeaderText(k) || k.find(':') != std::string::npos)
      return errors::Errorf("Invalid HTTP header name %q", k);
    // The value is not shown: it may be a key.
    if (!ValidHeaderText(v)) return errors::Errorf("The value of the HTTP header %s holds a line break", k);
  }
  if (!ValidHeaderText(req.URL) || req.URL.find_first_of(" \t") != std::string::npos)
    return errors::New("The request address holds white space or a line break");

  CURL* e = slot_->easy;
  const Settings& s = client_->settings;
  curl_easy_reset(e);
  curl_easy_setopt(e, CURLOPT_URL, req.URL.c_str());
  curl_easy_setopt(e, CURLOPT_SHARE, client_->share);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf_.data());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.ConnectTimeout.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(s.RequestTimeout.count()));
  stallLimit_ = s.StallTimeout;
  floor_ = s.LowSpeedFloor;
  floorWindow_ = s.LowSpeedWindow;
  lastMoved_ = lastStep_ = floorSince_ = creditSince_ = ctx_.Clock().Monotonic();
  floorBytes_ = creditBytes_ = 0;
  tooSlow_ = false;
  headersLimit_ = s.ReplyHeadersTimeout;
  sent_ = noReply_ = false;
  curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(e, CURLOPT_TCP_KEEPIDLE, static_cast<long>(s.KeepAlive.count()));
  curl_easy_setopt(e, CURLOPT_TCP_KEEPINTVL, static_cast<long>(s.KeepAlive.count()));
  curl_easy_setopt(e, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_WHATEVER);
  curl_easy_setopt(e, CURLOPT_HAPPY_EYEBALLS_TIMEOUT_MS, static_cast<long>(s.HappyEyeballsDelay.count()));
  curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, static_cast<long>(s.IdleConnTimeout.count()));
  curl_easy_setopt(e, CURLOPT_EXPECT_100_TIMEOUT_MS, static_cast<long>(s.ExpectContinueTimeout.count()));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (std::string ca = Env("SSL_CERT_FILE"); !ca.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
  if (std::string dir = Env("SSL_CERT_DIR"); !dir.empty()) curl_easy_setopt(e, CURLOPT_CAPATH, dir.c_str());
  if (s.ProxyFromEnvironment) {
    std::string no = Env("no_proxy");
    if (no.empty()) no = Env("NO_PROXY");
    if (no != "*") no += std::string(no.empty() ? "" : ",") + "localhost,127.0.0.1,::1";
    curl_easy_setopt(e, CURLOPT_NOPROXY, no.c_str());
  } else {
    curl_easy_setopt(e, CURLOPT_PROXY, "");
  }

  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::OnRead);
  curl_easy_setopt(e, CURLOPT_READDATA, this);
  curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &Transfer::OnSeek);
  curl_easy_setopt(e, CURLOPT_SEEKDATA, this);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &Transfer::OnSockopt);
  curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, this);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &Slot::OnClose);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, slot_.get());
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::OnPrereq);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
  sock_ = CURL_SOCKET_BAD;

  body_ = req.Body;
  if (body_) {
    auto r = std::unique_ptr<lib::io::Reader>(std::make_unique<BorrowedReader>(*body_));
    bodyReader_ = req.Throttle ? req.Throttle->Reader(std::move(r)) : std::move(r);
  }
  const curl_off_t len = body_ ? static_cast<curl_off_t>(req.ContentLength) : 0;
  if (req.Method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (req.Method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (req.Method == "PUT") {
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, len);
  } else {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    if (body_) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, len);
    } else {
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    }
    if (req.Method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, req.Method.c_str());
  }

  // Only the caller's headers: libcurl's own Accept, Content-Type of forms and
  // Expect are left out unless the caller sets them.
  bool hasExpect = false, hasType = false, hasAccept = false;
  for (const auto& [k, v] : req.Header) {
    hasExpect |= strcasecmp(k.c_str(), "Expect") == 0;
    hasType |= strcasecmp(k.c_str(), "Content-Type") == 0;
    hasAccept |= strcasecmp(k.c_str(), "Accept") == 0;
    std::string line = v.empty() ? k + ";" : k + ": " + v;
    list_ = curl_slist_append(list_, line.c_str());
  }
  if (!hasExpect) list_ = curl_slist_append(list_, "Expect:");
  if (!hasType) list_ = curl_slist_append(list_, "Content-Type:");
  if (!hasAccept) list_ = curl_slist_append(list_, "Accept:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, list_);

  slot_->host = HostOf(req.URL);
  if (curl_multi_add_handle(slot_->multi, e) != CURLM_OK) return errors::New("HTTP transfer could not start");
  added_ = true;
  CURLM* multi = slot_->multi;
  wake_ = ctx_.OnCancel([multi] { curl_multi_wakeup(multi); });

  auto raw = std::unique_ptr<lib::io::Reader>(std::make_unique<RawReader>(*this));
  reply_ = req.Throttle ? req.Throttle->Reader(std::move(raw)) : std::move(raw);
  return {};
}

void Transfer::Step() {
  // Only the time the caller waits on the transfer counts towards a stall: while the
  // caller does other things, nothing is read and nothing can move.
  auto now = ctx_.Clock().Monotonic();
  if (now - lastStep_ > std::chrono::seconds(2)) {
    lastMoved_ += now - lastStep_;
    floorSince_ += now - lastStep_;
    creditSince_ += now - lastStep_;
    sentAt_ += now - lastStep_;
  }
  lib::sync::ScopeGuard stepped([this] { lastStep_ = ctx_.Clock().Monotonic(); });
  int running = 0;
  size_t before = buf_.size() - pos_;
  bool hdr = headersDone_;
  curl_multi_perform(slot_->multi, &running);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(slot_->multi, &left)) {
    if (m->msg == CURLMSG_DONE) {
      done_ = true;
      result_ = m->data.result;
    }
  }
  if (done_ || ctx_.Done() || hdr != headersDone_ || buf_.size() - pos_ != before) return;
  curl_multi_poll(slot_->multi, nullptr, 0, 1000, nullptr);
}

Error Transfer::Failure() const {
  if (ctx_.Done()) return ctx_.Err();
  if (bodyErr_) return bodyErr_;
  if (result_ == CURLE_OK) return {};
  if (stalled_) return Error(std::make_shared<const StalledError>(stallLimit_));
  if (noReply_) {
    const int64_t ms = headersLimit_.count();
    return Error(std::make_shared<const StalledError>(
        ms % 1000 == 0 ? lib::fmt::Sprintf("HTTP request stalled: no reply within %d seconds", ms / 1000)
                       : lib::fmt::Sprintf("HTTP request stalled: no reply within %d ms", ms)));
  }
  if (tooSlow_) {
    return Error(std::make_shared<const StalledError>(
        lib::fmt::Sprintf("HTTP request stalled: the reply came at less than %d bytes a second for %d seconds",
                          floor_, static_cast<int64_t>(floorWindow_.count()))));
  }
  std::string detail = errbuf_[0] ? std::string(errbuf_.data()) : std::string(curl_easy_strerror(result_));
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
  return errors::Errorf("HTTP request failed: %s", detail);
}

Error Transfer::AwaitHeaders() {
  while (!headersDone_ && !done_ && !ctx_.Done()) Step();
  if (ctx_.Done()) return ctx_.Err();
  if (done_ && result_ != CURLE_OK) return Failure();
  if (!headersDone_) return errors::New("HTTP request failed: the reply had no status");
  return {};
}

Result<size_t> Transfer::ReadRaw(std::span<uint8_t> p) {
  if (p.empty()) return size_t{0};
  while (true) {
    if (!slot_) return Fail(lib::io::ErrClosedPipe());
    if (pos_ < buf_.size()) {
      size_t n = std::min(p.size(), buf_.size() - pos_);
      std::memcpy(p.data(), buf_.data() + pos_, n);
      pos_ += n;
      if (pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
      }
      return n;
    }
    if (paused_) {
      paused_ = false;
      curl_easy_pause(slot_->easy, CURLPAUSE_CONT);
      continue;
    }
    if (done_) {
      if (Error e = Failure()) return Fail(e);
      return Fail(lib::io::Eof());
    }
    if (ctx_.Done()) return Fail(ctx_.Err());
    Step();
  }
}

void Transfer::Release() {
  if (!slot_) return;
  wake_.Reset();
  if (added_) curl_multi_remove_handle(slot_->multi, slot_->easy);
  added_ = false;
  // The easy handle keeps pointers to the list and the buffers of this transfer.
  curl_easy_reset(slot_->easy);
  if (list_) curl_slist_free_all(list_);
  list_ = nullptr;
  // What a reply that paused at its bound needs is kept, empty; a larger buffer is not.
  buf_.clear();
  pos_ = 0;
  if (buf_.capacity() <= kKeptBuffer) {
    slot_->buf.swap(buf_);
  } else {
    std::string().swap(buf_);
  }
  client_->Give(std::move(slot_));
}

}  // namespace

Settings DefaultSettings() { return Settings{}; }

const Error& ErrStalled() {
  static const Error e = errors::New("HTTP request stalled");
  return e;
}

namespace {

std::string StalledText(std::chrono::milliseconds limit) {
  auto ms = limit.count();
  return ms % 1000 == 0 ? lib::fmt::Sprintf("HTTP request stalled: no byte moved for %d seconds", ms / 1000)
                        : lib::fmt::Sprintf("HTTP request stalled: no byte moved for %d ms", ms);
}

}  // namespace

StalledError::StalledError(std::chrono::milliseconds limit) : text_(StalledText(limit)) {}
std::string StalledError::Text() const { return text_; }
bool StalledError::IsHook(const Error& target) const { return target == ErrStalled(); }


Client::Client(Settings s) : impl_(std::make_shared<Impl>(std::move(s))) {}
Client::~Client() = default;

Result<std::unique_ptr<Response>> Client::Do(const Context& ctx, const Request& req) {
  if (Error e = ctx.Err()) return Fail(e);
  auto t = std::make_unique<Transfer>(impl_, impl_->Take(HostOf(req.URL)), ctx);
  if (Error e = t->Start(req)) return Fail(e);
  if (Error e = t->AwaitHeaders()) return Fail(e);
  return std::unique_ptr<Response>(std::move(t));
}

int64_t Client::ConnectionsOpened() const { return impl_->connections.load(); }

Client& Default() {
  // Never destroyed: tasks may still hold replies while the process ends.
  static Client* c = new Client(DefaultSettings());
  return *c;
}

std::unique_ptr<Client> Transport() { return std::make_unique<Client>(DefaultSettings()); }

int64_t Discard(const Context& ctx, lib::io::ReadCloser& body) {
  int64_t n = 0;
  if (!ctx.Done()) {
    std::vector<uint8_t> buf(32 * 1024);
    while (true) {
      auto got = body.Read(buf);
      if (!got) break;
      n += static_cast<int64_t>(*got);
    }
  }
  body.Close().Ignore();
  return n;
}

bool ValidHeaderText(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

}  // namespace lib::httpclient

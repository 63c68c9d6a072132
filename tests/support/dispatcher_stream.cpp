/*
 * Plays the server end of a websocket for tests, from the upgrade handshake to the closing frames.
 * Serve runs a whole session on its caller's thread: it records the upgrade, reads the login,
 * answers it, then works through the scripted steps. Settings and session records are shared under
 * mu_, and cv_ wakes the Wait methods when a session begins, logs in, receives or ends. Pushes and
 * drops come from other threads and reach the connection through a Live object with a lock of its
 * own. Where both locks are held, mu_ is taken first.
 */
#include "tests/support/dispatcher_stream.h"

#include <algorithm>

#include <openssl/sha.h>
#include <strings.h>

#include <optional>
#include <thread>

#include "lib/encoding/base64/base64.h"
#include "lib/httpclient/form.h"
#include "lib/json/value.h"

namespace tests::support {
namespace {

constexpr const char* kAcceptGUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// 64 MiB. ReadFrame checks the announced length against it before allocating, so a bad header ends
// the session rather than exhausting memory.
constexpr uint64_t kMaxPayload = uint64_t{64} << 20;

enum Opcode : int { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

// Loops because a Read may return fewer bytes than asked for. A Read of 0 counts as the end of the
// stream, and bytes already taken are then lost to the caller.
bool ReadExact(RawConn& c, char* p, size_t n) {
  while (n > 0) {
    size_t got = c.Read(p, n);
    if (got == 0) return false;
    p += got;
    n -= got;
  }
  return true;
}

struct Frame {
  bool fin = false;
  int opcode = 0;
  bool masked = false;
  std::string payload;
};

// Nothing is returned both for a stream that ends inside a frame and for an oversized frame, so
// callers treat either as the end of the connection.
std::optional<Frame> ReadFrame(RawConn& c) {
  unsigned char h[2];
  if (!ReadExact(c, reinterpret_cast<char*>(h), 2)) return std::nullopt;
  Frame f;
  f.fin = (h[0] & 0x80) != 0;
  f.opcode = h[0] & 0x0f;
  f.masked = (h[1] & 0x80) != 0;
  uint64_t len = h[1] & 0x7f;
  if (len >= 126) {
    unsigned char ext[8];
    size_t n = len == 126 ? 2 : 8;
    if (!ReadExact(c, reinterpret_cast<char*>(ext), n)) return std::nullopt;
    // Lengths of 126 and up follow in 2 or 8 bytes, high byte first: a second header byte of 0xfe
    // gives 126, and the bytes 01 00 after it make the length 256.
    len = 0;
    for (size_t i = 0; i < n; ++i) len = (len << 8) | ext[i];
  }
  if (len > kMaxPayload) return std::nullopt;
  unsigned char mask[4] = {};
  if (f.masked && !ReadExact(c, reinterpret_cast<char*>(mask), 4)) return std::nullopt;
  f.payload.resize(len);
  if (len > 0 && !ReadExact(c, f.payload.data(), len)) return std::nullopt;
  if (f.masked) {
    // The four mask bytes repeat over the payload, so byte 5 is XORed with mask[1].
    for (size_t i = 0; i < f.payload.size(); ++i) f.payload[i] = static_cast<char>(f.payload[i] ^ mask[i % 4]);
  }
  return f;
}

// Server frames are never masked.
bool WriteFrame(RawConn& c, int opcode, std::string_view payload) {
  std::string h;
  // The 0x80 bit marks a final frame, so every call sends a complete message: text starts with
  // 0x81.
  h += static_cast<char>(0x80 | opcode);
  if (payload.size() < 126) {
    h += static_cast<char>(payload.size());
  } else if (payload.size() <= 0xffff) {
    // A payload of 300 bytes is announced as 126, 0x01, 0x2c.
    h += static_cast<char>(126);
    h += static_cast<char>(payload.size() >> 8);
    h += static_cast<char>(payload.size() & 0xff);
  } else {
    h += static_cast<char>(127);
    for (int i = 7; i >= 0; --i) h += static_cast<char>((uint64_t{payload.size()} >> (8 * i)) & 0xff);
  }
  return c.Write(h + std::string(payload));
}

// The hash covers the key's text as received, not its decoded bytes, and the 20 raw digest bytes
// are encoded, which gives 28 characters.
std::string AcceptKey(const std::string& key) {
  std::string in = key + kAcceptGUID;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(in.data()), in.size(), digest);
  return lib::encoding::base64::EncodeToString(std::string_view(reinterpret_cast<char*>(digest), sizeof digest));
}

// Compares whole list items without regard to case, so "keep-alive, Upgrade" holds the token
// "upgrade" while "upgraded" does not.
bool HeaderHasToken(const HttpRequest& req, std::string_view name, std::string_view token) {
  std::string v = req.Header(name);
  for (size_t start = 0; start <= v.size();) {
    size_t end = v.find(',', start);
    if (end == std::string::npos) end = v.size();
    std::string_view t = std::string_view(v).substr(start, end - start);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.size() == token.size() && strncasecmp(t.data(), token.data(), t.size()) == 0) return true;
    // Steps past the comma. After the last item this is size + 1, which ends the loop even for an
    // empty header.
    start = end + 1;
  }
  return false;
}

}  // namespace

// A session's connection while its script runs: writes from the session and from
// pushes take turns.
struct DispatcherStream::Live {
  // Borrowed from Serve, which sets it to null under mu before returning; Write then reports
  // false.
  RawConn* conn = nullptr;
  std::mutex mu;
  // True from the accepted login until Drop or the end of the script. NewestLive picks sessions by
  // it.
  bool open = false;
  bool Write(int opcode, std::string_view payload) {
    std::lock_guard<std::mutex> g(mu);
    return conn && WriteFrame(*conn, opcode, payload);
  }
  // Nothing goes after the server's close frame.
  bool WriteWhileOpen(int opcode, std::string_view payload) {
    std::lock_guard<std::mutex> g(mu);
    return open && conn && WriteFrame(*conn, opcode, payload);
  }
};

// The server is released before mu_ is taken, because sessions need mu_ to finish. The wait gives
// mu_ up while it sleeps and lasts at most 10 seconds.
DispatcherStream::~DispatcherStream() {
  own_.reset();
  // Sessions whose clients have gone end a moment later, on the server's tasks.
  std::unique_lock<std::mutex> l(mu_);
  cv_.wait_for(l, std::chrono::seconds(10), [&] {
    return std::all_of(sessions_.begin(), sessions_.end(), [](const Session& s) { return s.Ended; });
  });
}

// Searches from the back, since live_ is in order of arrival and keeps finished sessions too. The
// shared pointer keeps the Live valid after both locks are released.
std::shared_ptr<DispatcherStream::Live> DispatcherStream::NewestLive() const {
  std::lock_guard<std::mutex> g(mu_);
  for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
    std::lock_guard<std::mutex> l((*it)->mu);
    if ((*it)->open) return *it;
  }
  return nullptr;
}

bool DispatcherStream::Push(std::string_view text) {
  auto l = NewestLive();
  return l && l->Write(kText, text);
}

bool DispatcherStream::Drop() {
  auto l = NewestLive();
  if (!l) return false;
  std::lock_guard<std::mutex> g(l->mu);
  // Cleared under the same lock as the close frame, so a keep-alive cannot follow it. WriteFrame
  // is called directly because Live::Write would lock mu a second time.
  l->open = false;
  return WriteFrame(*l->conn, kClose, std::string("\x03\xe8", 2));
}

std::string DispatcherStream::SessionsJSON() const {
  using lib::json::Value;
  Value all = Value::MakeArray();
  for (const auto& s : Sessions()) {
    Value o = Value::MakeObject();
    o.Set("Login", Value::String(s.Login));
    o.Set("Origin", Value::String(s.Origin));
    Value r = Value::MakeArray();
    for (const auto& m : s.Received) r.Append(Value::String(m));
    o.Set("Received", std::move(r));
    o.Set("Ended", Value::Bool(s.Ended));
    all.Append(std::move(o));
  }
  return all.Encode();
}

bool DispatcherStream::WaitReceived(size_t index, size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> l(mu_);
  // The session may not exist yet, so the index is checked on each wake before it is used.
  return cv_.wait_for(l, timeout, [&] { return index < sessions_.size() && sessions_[index].Received.size() >= n; });
}

// match runs with mu_ held, so it must not call methods of this object that lock it. Each wake
// scans again from the given position.
std::optional<std::string> DispatcherStream::WaitReceivedMatching(
    size_t index, size_t from, const std::function<bool(const std::string&)>& match,
    std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> l(mu_);
  std::optional<std::string> found;
  cv_.wait_for(l, timeout, [&] {
    if (index >= sessions_.size()) return false;
    const auto& got = sessions_[index].Received;
    for (size_t i = from; i < got.size(); i++) {
      if (match(got[i])) {
        found = got[i];
        return true;
      }
    }
    return false;
  });
  return found;
}

bool DispatcherStream::WaitBegun(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> l(mu_);
  return cv_.wait_for(l, timeout, [&] { return sessions_.size() >= n; });
}

bool DispatcherStream::WaitLoggedIn(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> l(mu_);
  return cv_.wait_for(l, timeout, [&] {
    // LoginSeen is counted rather than a non-empty Login, so an empty login message counts too.
    return std::count_if(sessions_.begin(), sessions_.end(), [](const Session& s) { return s.LoginSeen; }) >=
           static_cast<std::ptrdiff_t>(n);
  });
}

lib::Error DispatcherStream::Start(HttpServer::Options o) {
  own_ = std::make_unique<HttpServer>(std::move(o));
  // Routes are mounted before the server starts, so the first client already finds the endpoint.
  MountOn(*own_);
  return own_->Start();
}

std::string DispatcherStream::URL() const { return own_ ? own_->URL() : std::string(); }

void DispatcherStream::MountOn(HttpServer& server) {
  server.RouteUpgrade(kEndpoint, [this](const HttpRequest& req, RawConn& conn) { return Serve(req, conn); });
  auto test = [&server](const std::string& path, std::function<HttpReply(const lib::httpclient::FormFields&)> fn) {
    // The handlers outlive this call, so fn is captured by value; a body that does not decode gets
    // 400 before fn runs.
    server.Route("__test/" + path, [fn](const HttpRequest& r) -> HttpReply {
      auto f = lib::httpclient::DecodeForm(r.Body);
      if (!f) return HttpReply{400, f.error().Text(), {}};
      return fn(*f);
    });
  };
  auto field = [](const lib::httpclient::FormFields& f, std::string_view name) {
    for (const auto& [k, v] : f) {
      if (k == name) return v;
    }
    return std::string();
  };
  test("ws-send", [this, field](const lib::httpclient::FormFields& f) {
    const std::string count = field(f, "Count");
    // Text that is not a number reads as 0, which pushes nothing and still answers 200. If a push
    // fails midway, the earlier ones have already gone out.
    const long n = count.empty() ? 1 : std::strtol(count.c_str(), nullptr, 10);
    for (long i = 0; i < n; i++) {
      if (!Push(field(f, "Message"))) return HttpReply{409, "no live session", {}};
    }
    return HttpReply{200, "ok", {}};
  });
  test("ws-drop", [this](const lib::httpclient::FormFields&) {
    return Drop() ? HttpReply{200, "ok", {}} : HttpReply{409, "no live session", {}};
  });
  test("ws-sessions", [this](const lib::httpclient::FormFields&) {
    return HttpReply{200, SessionsJSON(), {{"Content-Type", "application/json"}}};
  });
  test("ws-login-reply", [this, field](const lib::httpclient::FormFields& f) {
    SetLoginReply(field(f, "Reply"));
    return HttpReply{200, "ok", {}};
  });
}

// Serve copies the reply when a session begins, so running sessions keep the old one. Any text but
// "200 OK" makes Serve skip the script and close.
void DispatcherStream::SetLoginReply(std::string text) {
  std::lock_guard<std::mutex> g(mu_);
  loginReply_ = std::move(text);
}

void DispatcherStream::SetLoginUnanswered(bool on) {
  std::lock_guard<std::mutex> g(mu_);
  loginUnanswered_ = on;
}

void DispatcherStream::SetScript(std::vector<Step> steps) {
  std::lock_guard<std::mutex> g(mu_);
  script_ = std::move(steps);
}

std::vector<DispatcherStream::Session> DispatcherStream::Sessions() const {
  std::lock_guard<std::mutex> g(mu_);
  return sessions_;
}

bool DispatcherStream::WaitEnded(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> l(mu_);
  return cv_.wait_for(l, timeout, [&] {
    size_t ended = 0;
    for (const auto& s : sessions_) ended += s.Ended ? 1 : 0;
    return ended >= n;
  });
}

int DispatcherStream::Serve(const HttpRequest& req, RawConn& conn) {
  const std::string key = req.Header("Sec-WebSocket-Key");
  if (key.empty() || !HeaderHasToken(req, "Upgrade", "websocket") || !HeaderHasToken(req, "Connection", "upgrade")) {
    conn.Write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return 400;
  }
  // Sessions are addressed by index because sessions_ only grows, while a reference could dangle
  // when the vector reallocates.
  size_t index;
  std::string loginReply;
  bool unanswered;
  std::vector<Step> script;
  {
    std::lock_guard<std::mutex> g(mu_);
    Session s;
    s.Began = std::chrono::steady_clock::now();
    s.Headers = req.Headers;
    s.Target = req.Target;
    s.Origin = req.Header("Origin");
    sessions_.push_back(std::move(s));
    index = sessions_.size() - 1;
    loginReply = loginReply_;
    unanswered = loginUnanswered_;
    script = script_;
  }
  cv_.notify_all();
  auto live = std::make_shared<Live>();
  live->conn = &conn;
  {
    std::lock_guard<std::mutex> g(mu_);
    live_.push_back(live);
  }
  auto update = [&](auto fn) {
    std::lock_guard<std::mutex> g(mu_);
    fn(sessions_[index]);
  };

  // One whole message; control frames in between are answered. Nothing at the end of
  // the stream or after the client's close.
  auto readMessage = [&]() -> std::optional<std::string> {
    std::string msg;
    for (;;) {
      auto f = ReadFrame(conn);
      if (!f) return std::nullopt;
      if (!f->masked) update([](Session& s) { s.Unmasked = true; });
      if (f->opcode == kClose) {
        update([](Session& s) { s.ClientClosed = true; });
        // Echoes just the status code, the first two payload bytes; an empty close gets an empty
        // one back.
        live->Write(kClose, f->payload.substr(0, 2));
        return std::nullopt;
      }
      if (f->opcode == kPing) {
        live->Write(kPong, f->payload);
        continue;
      }
      if (f->opcode == kPong) continue;
      // Fragments add up until the final one: "ab" without fin, then "c" with it, returns "abc".
      msg += f->payload;
      if (f->fin) return msg;
    }
  };
  auto goodbye = [&] {
    live->Write(kClose, std::string("\x03\xe8", 2));  // 1000, normal closure
    // Messages that arrive before the client's close are read but not recorded.
    while (readMessage()) {
    }
  };

  conn.Write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
             AcceptKey(key) + "\r\n\r\n");
  if (auto login = readMessage()) {
    update([&](Session& s) {
      s.Login = *login;
      s.LoginSeen = true;
    });
    cv_.notify_all();
    if (unanswered) {
      while (readMessage()) {
      }
    }
    bool ok = !unanswered && live->Write(kText, loginReply);
    // Opened only after the reply is written, so no push can get ahead of it.
    if (ok && loginReply == "200 OK") {
      std::lock_guard<std::mutex> g(live->mu);
      live->open = true;
    }
    for (size_t i = 0; ok && loginReply == "200 OK" && i < script.size(); ++i) {
      const Step& st = script[i];
      if (st.kind == Step::Send) {
        ok = live->Write(kText, st.text);
      } else {
        std::mutex kaMu;
        std::condition_variable kaCv;
        bool held = false;
        std::thread keepAlive;
        if (st.kind == Step::Hold && st.keepAliveEvery.count() > 0) {
          keepAlive = std::thread([&] {
            std::unique_lock<std::mutex> l(kaMu);
            // The wait ends early with true once held is set; each time-out sends one "KA". At 100
            // ms, a hold of 350 ms sends about three.
            while (!kaCv.wait_for(l, st.keepAliveEvery, [&] { return held; })) {
              if (!live->WriteWhileOpen(kText, "KA")) return;
            }
          });
        }
        // Receive takes one message, Hold every message until the end.
        do {
          auto m = readMessage();
          if (!m) {
            // A Hold leaves its loop only this way, so steps after it never run and no goodbye is
            // sent.
            ok = false;
            break;
          }
          update([&](Session& s) { s.Received.push_back(*m); });
          cv_.notify_all();
        } while (st.kind == Step::Hold);
        // The thread uses kaMu, kaCv and held, which are locals of this step, so it must be joined
        // before they go out of scope.
        if (keepAlive.joinable()) {
          {
            std::lock_guard<std::mutex> l(kaMu);
            held = true;
          }
          kaCv.notify_all();
          keepAlive.join();
        }
      }
    }
    bool dropped;
    {
      std::lock_guard<std::mutex> g(live->mu);
      // With ok still true, a closed flag means Drop has already sent the close frame, so goodbye
      // would send a second. A refused login never opened the session and still gets its goodbye.
      dropped = ok && !live->open && loginReply == "200 OK";
      live->open = false;
    }
    if (ok && !dropped) goodbye();
  }
  {
    std::lock_guard<std::mutex> g(live->mu);
    live->open = false;
    // conn belongs to the caller and may go once Serve returns; a push still holding this Live
    // then finds null.
    live->conn = nullptr;
  }
  // Under the lock: once a session counts as ended, its task no longer touches this
  // object, which may then go.
  std::lock_guard<std::mutex> g(mu_);
  sessions_[index].Ended = true;
  sessions_[index].EndedAt = std::chrono::steady_clock::now();
  cv_.notify_all();
  return 101;
}

}  // namespace tests::support

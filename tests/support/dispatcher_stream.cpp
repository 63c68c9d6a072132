#include "tests/support/dispatcher_stream.h"

#include <openssl/sha.h>
#include <strings.h>

#include <optional>

#include "lib/encoding/base64/base64.h"

namespace tests::support {
namespace {

constexpr const char* kAcceptGUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr uint64_t kMaxPayload = uint64_t{64} << 20;

enum Opcode : int { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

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
    len = 0;
    for (size_t i = 0; i < n; ++i) len = (len << 8) | ext[i];
  }
  if (len > kMaxPayload) return std::nullopt;
  unsigned char mask[4] = {};
  if (f.masked && !ReadExact(c, reinterpret_cast<char*>(mask), 4)) return std::nullopt;
  f.payload.resize(len);
  if (len > 0 && !ReadExact(c, f.payload.data(), len)) return std::nullopt;
  if (f.masked) {
    for (size_t i = 0; i < f.payload.size(); ++i) f.payload[i] = static_cast<char>(f.payload[i] ^ mask[i % 4]);
  }
  return f;
}

// Server frames are never masked.
bool WriteFrame(RawConn& c, int opcode, std::string_view payload) {
  std::string h;
  h += static_cast<char>(0x80 | opcode);
  if (payload.size() < 126) {
    h += static_cast<char>(payload.size());
  } else if (payload.size() <= 0xffff) {
    h += static_cast<char>(126);
    h += static_cast<char>(payload.size() >> 8);
    h += static_cast<char>(payload.size() & 0xff);
  } else {
    h += static_cast<char>(127);
    for (int i = 7; i >= 0; --i) h += static_cast<char>((uint64_t{payload.size()} >> (8 * i)) & 0xff);
  }
  return c.Write(h + std::string(payload));
}

std::string AcceptKey(const std::string& key) {
  std::string in = key + kAcceptGUID;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(in.data()), in.size(), digest);
  return lib::encoding::base64::EncodeToString(std::string_view(reinterpret_cast<char*>(digest), sizeof digest));
}

bool HeaderHasToken(const HttpRequest& req, std::string_view name, std::string_view token) {
  std::string v = req.Header(name);
  for (size_t start = 0; start <= v.size();) {
    size_t end = v.find(',', start);
    if (end == std::string::npos) end = v.size();
    std::string_view t = std::string_view(v).substr(start, end - start);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.size() == token.size() && strncasecmp(t.data(), token.data(), t.size()) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

DispatcherStream::~DispatcherStream() { own_.reset(); }

lib::Error DispatcherStream::Start(HttpServer::Options o) {
  own_ = std::make_unique<HttpServer>(std::move(o));
  MountOn(*own_);
  return own_->Start();
}

std::string DispatcherStream::URL() const { return own_ ? own_->URL() : std::string(); }

void DispatcherStream::MountOn(HttpServer& server) {
  server.RouteUpgrade(kEndpoint, [this](const HttpRequest& req, RawConn& conn) { return Serve(req, conn); });
}

void DispatcherStream::SetLoginReply(std::string text) {
  std::lock_guard<std::mutex> g(mu_);
  loginReply_ = std::move(text);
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
  size_t index;
  std::string loginReply;
  std::vector<Step> script;
  {
    std::lock_guard<std::mutex> g(mu_);
    Session s;
    s.Headers = req.Headers;
    s.Target = req.Target;
    s.Origin = req.Header("Origin");
    sessions_.push_back(std::move(s));
    index = sessions_.size() - 1;
    loginReply = loginReply_;
    script = script_;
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
        WriteFrame(conn, kClose, f->payload.substr(0, 2));
        return std::nullopt;
      }
      if (f->opcode == kPing) {
        WriteFrame(conn, kPong, f->payload);
        continue;
      }
      if (f->opcode == kPong) continue;
      msg += f->payload;
      if (f->fin) return msg;
    }
  };
  auto goodbye = [&] {
    WriteFrame(conn, kClose, std::string("\x03\xe8", 2));  // 1000, normal closure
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
    bool ok = WriteFrame(conn, kText, loginReply);
    for (size_t i = 0; ok && loginReply == "200 OK" && i < script.size(); ++i) {
      const Step& st = script[i];
      if (st.kind == Step::Send) {
        ok = WriteFrame(conn, kText, st.text);
      } else {
        // Receive takes one message, Hold every message until the end.
        do {
          auto m = readMessage();
          if (!m) {
            ok = false;
            break;
          }
          update([&](Session& s) { s.Received.push_back(*m); });
        } while (st.kind == Step::Hold);
      }
    }
    if (ok) goodbye();
  }
  {
    std::lock_guard<std::mutex> g(mu_);
    sessions_[index].Ended = true;
  }
  cv_.notify_all();
  return 101;
}

}  // namespace tests::support

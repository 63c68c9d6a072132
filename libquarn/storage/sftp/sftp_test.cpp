#include "libquarn/storage/sftp/sftp.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "lib/io/io.h"

namespace {

using namespace libquarn::storage::sftp;

TEST(SftpSettings, RemotePathAndSshArguments) {
  EXPECT_EQ(CleanRemotePath("a//b/./c/"), "a/b/c");
  EXPECT_EQ(CleanRemotePath("/srv/../vault/"), "/vault");
  EXPECT_EQ(CleanRemotePath(""), "");
  struct Case {
    std::string server, user;
    std::vector<std::string> args;
  } cases[] = {
      {"host:2222", "bob", {"host", "-p", "2222", "-l", "bob", "-s", "sftp"}},
      {"host:22", "", {"host", "-p", "22", "-s", "sftp"}},
      {"[::1]:22", "u", {"::1", "-p", "22", "-l", "u", "-s", "sftp"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ExternalSSHArgs(c.server, c.user), c.args) << c.server;
}

TEST(SftpSettings, HostsThatSshWouldReadAsOptions) {
  for (std::string bad : {"-oProxyCommand=touch X", "host name", "host\tx", "h\x01", "", "-p"})
    EXPECT_TRUE(CheckExternalHost(bad)) << bad;
  for (std::string good : {"host", "sftp.example.com", "127.0.0.1", "::1", "user@host"})
    EXPECT_FALSE(CheckExternalHost(good)) << good;
  Settings s;
  s.SFTPServer = "-oProxyCommand=touch /tmp/never:22";
  auto r = StartClient(s);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().Text().find("Invalid SFTP server address"), std::string::npos) << r.error().Text();
  s.SFTPAuthMode = 7;
  r = StartClient(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "sftp: Unexpected mode");
}

// One end of a socket pair as the client's stream.
class SocketTransport final : public Transport {
 public:
  explicit SocketTransport(int fd) : fd_(fd) {}
  ~SocketTransport() override { ::close(fd_); }
  lib::Result<size_t> Read(std::span<uint8_t> p) override {
    ssize_t n = ::recv(fd_, p.data(), p.size(), 0);
    if (n > 0) return static_cast<size_t>(n);
    if (n == 0) return lib::Fail(lib::io::Eof());
    return lib::Fail(lib::errors::FromErrno(errno));
  }
  lib::Error Write(std::span<const uint8_t> p) override {
    if (::send(fd_, p.data(), p.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(p.size()))
      return lib::errors::New("short send");
    return nullptr;
  }
  void Close() override { ::shutdown(fd_, SHUT_RDWR); }

 private:
  int fd_;
};

std::vector<uint8_t> ReadExactly(int fd, size_t n) {
  std::vector<uint8_t> b(n);
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::recv(fd, b.data() + got, n - got, 0);
    if (r <= 0) return {};
    got += static_cast<size_t>(r);
  }
  return b;
}
uint32_t U32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
void Send(int fd, uint8_t type, uint32_t id, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> p;
  Put32(p, static_cast<uint32_t>(body.size() + 5));
  p.push_back(type);
  Put32(p, id);
  p.insert(p.end(), body.begin(), body.end());
  ::send(fd, p.data(), p.size(), MSG_NOSIGNAL);
}

// The server end of a socket pair, served by a task of its own; a derived server stops
// it in its destructor, before its own members go.
class PairServer {
 public:
  PairServer() {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    client_ = sv[0];
    fd_ = sv[1];
  }
  ~PairServer() { ::close(fd_); }
  int ClientFd() const { return client_; }

 protected:
  void Stop() {
    ::shutdown(fd_, SHUT_RDWR);
    if (t_.joinable()) t_.join();
  }
  int client_ = -1, fd_ = -1;
  std::thread t_;
};

// A server of version 3 without extensions, whose file "f" holds 100 000 bytes and
// whose reads give at most 1000 bytes each (a server may shorten any read).
class TinyServer : public PairServer {
 public:
  TinyServer() {
    for (size_t i = 0; i < file_.size(); i++) file_[i] = static_cast<uint8_t>(i * 7 + i / 251);
    t_ = std::thread([this] { Serve(); });
  }
  ~TinyServer() { Stop(); }
  // Faulty servers: every read answered with no data, or every folder read with the
  // same names and never the end.
  std::atomic<bool> emptyReads{false}, sameNames{false};
  std::vector<uint8_t> init;  // the client's first packet, as received
  std::vector<uint8_t> file_ = std::vector<uint8_t>(100000);

 private:
  void Serve() {
    init = ReadExactly(fd_, 9);
    std::vector<uint8_t> v{0, 0, 0, 5, 2, 0, 0, 0, 3};  // VERSION 3, no extensions
    ::send(fd_, v.data(), v.size(), MSG_NOSIGNAL);
    for (;;) {
      auto h = ReadExactly(fd_, 4);
      if (h.empty()) return;
      auto body = ReadExactly(fd_, U32(h.data()));
      if (body.empty()) return;
      uint8_t type = body[0];
      uint32_t id = U32(&body[1]);
      if (type == 3 || type == 11) {  // OPEN, OPENDIR: handle "h"
        Send(fd_, 102, id, {0, 0, 0, 1, 'h'});
      } else if (type == 12) {  // READDIR: "a" and "b", then the end
        if (namesGiven_ && !sameNames) {
          namesGiven_ = false;
          Send(fd_, 101, id, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
          continue;
        }
        namesGiven_ = true;
        std::vector<uint8_t> d;
        Put32(d, 2);
        for (uint8_t n : {'a', 'b'}) {
          for (int k = 0; k < 2; ++k) {  // name, long name
            Put32(d, 1);
            d.push_back(n);
          }
          Put32(d, 0);  // no attributes
        }
        Send(fd_, 104, id, d);
      } else if (type == 5 && emptyReads) {
        Send(fd_, 103, id, {0, 0, 0, 0});
      } else if (type == 5) {  // READ handle(5) offset(8) len(4)
        const uint8_t* p = &body[5 + 5];
        uint64_t off = (uint64_t(U32(p)) << 32) | U32(p + 4);
        uint32_t len = U32(p + 8);
        if (off >= file_.size()) {
          Send(fd_, 101, id, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});  // EOF
          continue;
        }
        size_t n = std::min<size_t>({len, 1000, file_.size() - off});
        std::vector<uint8_t> d;
        Put32(d, static_cast<uint32_t>(n));
        d.insert(d.end(), file_.begin() + static_cast<ptrdiff_t>(off), file_.begin() + static_cast<ptrdiff_t>(off + n));
        Send(fd_, 103, id, d);
      } else {  // CLOSE and anything else: OK; EXTENDED: unsupported
        uint8_t code = type == 200 ? 8 : 0;
        Send(fd_, 101, id, {0, 0, 0, code, 0, 0, 0, 0, 0, 0, 0, 0});
      }
    }
  }
  bool namesGiven_ = false;
};

TEST(SftpClient, HandshakeShortReadsAndMissingExtension) {
  TinyServer srv;
  auto c = Client::Start(std::make_unique<SocketTransport>(srv.ClientFd()));
  ASSERT_TRUE(c) << c.error().Text();
  // SSH_FXP_INIT: length 5, type 1, version 3.
  EXPECT_EQ(srv.init, (std::vector<uint8_t>{0, 0, 0, 5, 1, 0, 0, 0, 3}));
  EXPECT_FALSE((*c)->HasExtension("statvfs@openssh.com", "2"));
  EXPECT_FALSE((*c)->StatVFSOf("/"));

  auto f = (*c)->Open("f", kRead);
  ASSERT_TRUE(f) << f.error().Text();
  // Every reply is shorter than asked: the rest is asked for again, none is lost.
  std::vector<uint8_t> buf(70000);
  auto n = (*f)->ReadAt(buf, 20000);
  ASSERT_TRUE(n) << n.error().Text();
  EXPECT_EQ(*n, 70000u);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), srv.file_.begin() + 20000));
  n = (*f)->ReadAt(buf, 95000);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 5000u);
  n = (*f)->ReadAt(buf, 100000);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 0u);
  EXPECT_FALSE((*f)->Close());

  // The stream ending fails what waits and ends the session.
  (*c)->Close();
  EXPECT_FALSE((*c)->Wait());
  EXPECT_TRUE((*c)->Ended());
  EXPECT_FALSE((*c)->RealPath("."));
}

// A server that answers without end, with reads that move nothing or the same names
// again, fails the call instead of being asked for ever.
TEST(SftpClient, RepliesThatWouldNeverEnd) {
  TinyServer srv;
  auto c = Client::Start(std::make_unique<SocketTransport>(srv.ClientFd()));
  ASSERT_TRUE(c) << c.error().Text();
  auto names = (*c)->ReadDir("/d");
  ASSERT_TRUE(names) << names.error().Text();
  ASSERT_EQ(names->size(), 2u);
  EXPECT_EQ((*names)[1].Name, "b");
  srv.sameNames = true;
  names = (*c)->ReadDir("/d");
  ASSERT_FALSE(names);
  EXPECT_EQ(names.error().Text(), "sftp: readdir: the server repeats the same names");

  srv.emptyReads = true;
  auto f = (*c)->Open("f", kRead);
  ASSERT_TRUE(f) << f.error().Text();
  std::vector<uint8_t> buf(100);
  auto n = (*f)->ReadAt(buf, 20000);
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().Text(), "sftp: short read: no data at offset 20000");
}

void Put64(std::vector<uint8_t>& b, uint64_t v) {
  Put32(b, static_cast<uint32_t>(v >> 32));
  Put32(b, static_cast<uint32_t>(v));
}
std::vector<uint8_t> Status(uint32_t code, const std::string& msg = "") {
  std::vector<uint8_t> d;
  Put32(d, code);
  Put32(d, static_cast<uint32_t>(msg.size()));
  d.insert(d.end(), msg.begin(), msg.end());
  Put32(d, 0);
  return d;
}

// A server that holds its replies while requests keep coming and then sends them in
// reverse order, shortens every third read to half, and fails the read or write at a
// chosen offset; it keeps the bytes written to it, and states limits when asked to.
class ShufflingServer : public PairServer {
 public:
  struct Limits {
    uint64_t packet, read, write;
  };
  explicit ShufflingServer(std::optional<Limits> limits = std::nullopt) : limits_(limits) {
    file.resize(1 << 20);
    for (size_t i = 0; i < file.size(); i++) file[i] = static_cast<uint8_t>(i * 13 + i / 509);
    t_ = std::thread([this] { Serve(); });
  }
  ~ShufflingServer() { Stop(); }

  std::mutex mu;
  std::vector<uint8_t> file;  // the one file, read from and written to
  uint64_t failReadAt = UINT64_MAX, failWriteAt = UINT64_MAX;
  size_t mostHeld = 0;  // the most requests answered together
  std::vector<uint32_t> readLens, writeLens;

 private:
  void Serve() {
    ReadExactly(fd_, 9);
    std::vector<uint8_t> v{0, 0, 0, 0, 2, 0, 0, 0, 3};
    if (limits_) {
      for (std::string t : {"limits@openssh.com", "1"}) {
        Put32(v, static_cast<uint32_t>(t.size()));
        v.insert(v.end(), t.begin(), t.end());
      }
    }
    uint32_t n = static_cast<uint32_t>(v.size() - 4);
    for (int i = 0; i < 4; i++) v[static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (24 - 8 * i));
    ::send(fd_, v.data(), v.size(), MSG_NOSIGNAL);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> held;  // id, type and body
    for (;;) {
      // Replies wait while more requests are on their way.
      pollfd pfd{fd_, POLLIN, 0};
      if (!held.empty() && ::poll(&pfd, 1, 20) == 0) {
        mostHeld = std::max(mostHeld, held.size());
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
          std::vector<uint8_t> body(it->second.begin() + 1, it->second.end());
          Send(fd_, it->second[0], it->first, body);
        }
        held.clear();
        continue;
      }
      auto h = ReadExactly(fd_, 4);
      if (h.empty()) return;
      auto body = ReadExactly(fd_, U32(h.data()));
      if (body.empty()) return;
      uint8_t type = body[0];
      uint32_t id = U32(&body[1]);
      std::vector<uint8_t> reply{101};
      std::lock_guard l(mu);
      if (type == 3) {  // OPEN
        reply = {102, 0, 0, 0, 1, 'h'};
      } else if (type == 200) {  // EXTENDED: limits
        reply = {201};
        for (uint64_t x : {limits_->packet, limits_->read, limits_->write, uint64_t{64}}) Put64(reply, x);
      } else if (type == 5 || type == 6) {  // READ or WRITE: handle "h" (5 bytes), offset
        const uint8_t* p = &body[5 + 5];
        uint64_t off = (uint64_t(U32(p)) << 32) | U32(p + 4);
        uint32_t len = U32(p + 8);
        if (type == 5) {
          readLens.push_back(len);
          if (off == failReadAt) {
            auto st = Status(4, "bad sector");
            reply.insert(reply.end(), st.begin(), st.end());
          } else if (off >= file.size()) {
            auto st = Status(1);
            reply.insert(reply.end(), st.begin(), st.end());
          } else {
            size_t give = std::min<size_t>(len, file.size() - off);
            if (++reads_ % 3 == 0 && give > 1) give /= 2;
            reply = {103};
            Put32(reply, static_cast<uint32_t>(give));
            reply.insert(reply.end(), file.begin() + static_cast<ptrdiff_t>(off),
                         file.begin() + static_cast<ptrdiff_t>(off + give));
          }
        } else {
          writeLens.push_back(len);
          if (off == failWriteAt) {
            auto st = Status(4, "disk full");
            reply.insert(reply.end(), st.begin(), st.end());
          } else {
            if (file.size() < off + len) file.resize(off + len);
            std::copy_n(p + 12, len, file.begin() + static_cast<ptrdiff_t>(off));
            auto st = Status(0);
            reply.insert(reply.end(), st.begin(), st.end());
          }
        }
      } else {  // CLOSE and the rest: OK
        auto st = Status(0);
        reply.insert(reply.end(), st.begin(), st.end());
      }
      held.emplace_back(id, std::move(reply));
    }
  }
  std::optional<Limits> limits_;
  size_t reads_ = 0;
};

std::shared_ptr<Client> StartOn(ShufflingServer& srv) {
  auto c = Client::Start(std::make_unique<SocketTransport>(srv.ClientFd()));
  EXPECT_TRUE(c) << c.error().Text();
  return c ? *c : nullptr;
}

// Reads keep many requests in flight; replies that come in any order and short land
// where they belong, each range is short only where the file ends, and the requests
// of all ranges share the window.
TEST(SftpTransfer, RangesReadWithRepliesOutOfOrderAndShort) {
  ShufflingServer srv;
  auto c = StartOn(srv);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->ReadChunk(), Client::kChunk);  // no limits stated
  auto f = c->Open("f", kRead);
  ASSERT_TRUE(f) << f.error().Text();
  const size_t size = srv.file.size();
  struct Case {
    uint64_t off;
    size_t len, want;
  } cases[] = {{0, 300000, 300000}, {500001, 70000, 70000}, {size - 1000, 5000, 1000}, {size, 10, 0},
               {2 * size, 10, 0},   {7, 1, 1},             {1000, 0, 0}};
  std::vector<std::vector<uint8_t>> bufs;
  std::vector<Client::File::Range> ranges;
  for (const auto& k : cases) bufs.emplace_back(k.len, 0xee);
  for (size_t i = 0; i < bufs.size(); i++) ranges.push_back({cases[i].off, bufs[i]});
  auto got = (*f)->ReadRanges(ranges);
  ASSERT_TRUE(got) << got.error().Text();
  for (size_t i = 0; i < bufs.size(); i++) {
    ASSERT_EQ((*got)[i], cases[i].want) << i;
    EXPECT_TRUE(std::equal(bufs[i].begin(), bufs[i].begin() + static_cast<ptrdiff_t>(cases[i].want),
                           srv.file.begin() + static_cast<ptrdiff_t>(std::min<uint64_t>(cases[i].off, size))))
        << i;
  }
  std::lock_guard l(srv.mu);
  EXPECT_GE(srv.mostHeld, 8u);
}

// A failed read in the middle of a transfer fails the call with the server's reason,
// after every reply of the transfer is in: the session goes on, and no late reply of
// the failed call reaches the next one.
TEST(SftpTransfer, ReadFailingInTheMiddle) {
  ShufflingServer srv;
  auto c = StartOn(srv);
  ASSERT_TRUE(c);
  auto f = c->Open("f", kRead);
  ASSERT_TRUE(f);
  srv.failReadAt = 4 * Client::kChunk;
  std::vector<uint8_t> buf(600000);
  auto n = (*f)->ReadAt(buf, 0);
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().Text(), "sftp: \"bad sector\" (SSH_FX_FAILURE)");
  {
    std::lock_guard l(srv.mu);
    srv.failReadAt = UINT64_MAX;
  }
  std::vector<uint8_t> again(100000);
  n = (*f)->ReadAt(again, 1000);
  ASSERT_TRUE(n) << n.error().Text();
  EXPECT_EQ(*n, again.size());
  EXPECT_TRUE(std::equal(again.begin(), again.end(), srv.file.begin() + 1000));
}

// A stream that hands out its bytes in small pieces still goes out in full requests;
// the file holds what was written, in any order of the replies; a failed write fails
// the call with the server's reason.
TEST(SftpTransfer, WritesInFullRequestsAndAFailure) {
  ShufflingServer srv;
  auto c = StartOn(srv);
  ASSERT_TRUE(c);
  auto f = c->Open("f", kWrite);
  ASSERT_TRUE(f);
  {
    std::lock_guard l(srv.mu);
    srv.file.clear();
  }
  class Trickle final : public lib::io::Reader {
   public:
    explicit Trickle(const std::vector<uint8_t>& d) : d_(d) {}
    lib::Result<size_t> Read(std::span<uint8_t> p) override {
      if (pos_ >= d_.size()) return lib::Fail(lib::io::Eof());
      size_t n = std::min({p.size(), d_.size() - pos_, size_t{1000}});
      std::copy_n(d_.begin() + static_cast<ptrdiff_t>(pos_), n, p.begin());
      pos_ += n;
      return n;
    }

   private:
    const std::vector<uint8_t>& d_;
    size_t pos_ = 0;
  };
  std::vector<uint8_t> data(20 * Client::kChunk + 123);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i % 251);
  Trickle src(data);
  auto n = (*f)->WriteFrom(src, 0);
  ASSERT_TRUE(n) << n.error().Text();
  EXPECT_EQ(*n, data.size());
  {
    std::lock_guard l(srv.mu);
    EXPECT_EQ(srv.file, data);
    ASSERT_EQ(srv.writeLens.size(), 21u);
    for (size_t i = 0; i + 1 < srv.writeLens.size(); i++) EXPECT_EQ(srv.writeLens[i], Client::kChunk) << i;
    EXPECT_EQ(srv.writeLens.back(), 123u);
    EXPECT_GE(srv.mostHeld, 8u);
    srv.failWriteAt = 3 * Client::kChunk;
  }
  auto bad = (*f)->WriteAt(data, 0);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad.Text(), "sftp: \"disk full\" (SSH_FX_FAILURE)");
  EXPECT_FALSE((*f)->Close());
}

// The lengths that a server states are used, up to the largest request that this
// client makes; where it states none, 32 KiB, what every server takes.
TEST(SftpTransfer, RequestLengthsFollowTheServersLimits) {
  struct Case {
    ShufflingServer::Limits limits;
    size_t read, write;
  } cases[] = {
      {{262144, 261120, 261120}, 261120, 261120},
      {{262144, 65536, 100000}, 65536, 100000},
      {{1 << 26, 1 << 25, 1 << 25}, Client::kMaxChunk, Client::kMaxChunk},  // above this client's own
      {{40000, 1 << 20, 1 << 20}, 40000 - 1024, 40000 - 1024},  // a small packet bounds both
      {{262144, 0, 1000}, Client::kChunk, 1000},                // none stated, or a small one
  };
  for (const auto& k : cases) {
    ShufflingServer srv(k.limits);
    auto c = StartOn(srv);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ReadChunk(), k.read) << k.limits.read;
    EXPECT_EQ(c->WriteChunk(), k.write) << k.limits.write;
    auto f = c->Open("f", kRead | kWrite);
    ASSERT_TRUE(f);
    std::vector<uint8_t> buf(3 * k.read);
    auto n = (*f)->ReadAt(buf, 0);
    ASSERT_TRUE(n) << n.error().Text();
    EXPECT_FALSE((*f)->WriteAt(buf, 0));
    std::lock_guard l(srv.mu);
    EXPECT_EQ(*std::max_element(srv.readLens.begin(), srv.readLens.end()), k.read);
    EXPECT_EQ(*std::max_element(srv.writeLens.begin(), srv.writeLens.end()), k.write);
  }
}

TEST(SftpStoragePaths, PackFilesAreKnownByTheirPath) {
  const std::string id(64, 'a');
  for (const std::string& yes : std::vector<std::string>{"/v/data/aa/" + id, "data/aa/" + id, "/srv/x/data/0f/0f12"})
    EXPECT_TRUE(IsPackPath(yes)) << yes;
  for (const std::string& no : std::vector<std::string>{"/v/locks/" + id, "/v/data/ab/" + id, "/v/data/aa/" + id + ".tmp", "/v/index/aa/" + id,
                         "/v/data/AA/AA12", "/v/data/aa", "/v/config", "aa/" + id, "/v/data/aa/aa"})
    EXPECT_FALSE(IsPackPath(no)) << no;
}

}  // namespace

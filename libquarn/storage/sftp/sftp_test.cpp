#include "libquarn/storage/sftp/sftp.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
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

// A server of version 3 without extensions, whose file "f" holds 100 000 bytes and
// whose reads give at most 1000 bytes each (a server may shorten any read).
class TinyServer {
 public:
  TinyServer() {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    client_ = sv[0];
    fd_ = sv[1];
    for (size_t i = 0; i < file_.size(); i++) file_[i] = static_cast<uint8_t>(i * 7 + i / 251);
    t_ = std::thread([this] { Serve(); });
  }
  ~TinyServer() {
    ::shutdown(fd_, SHUT_RDWR);
    t_.join();
    ::close(fd_);
  }
  int ClientFd() const { return client_; }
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
  int client_ = -1, fd_ = -1;
  bool namesGiven_ = false;
  std::thread t_;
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

}  // namespace

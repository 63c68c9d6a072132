// The SFTP storage location against OpenSSH's sshd on loopback: key log-in (mode 2),
// password log-in (mode 1, as a password account that the fixture makes), and the
// system's ssh program (mode 0, through a wrapper that records its arguments); the
// reconnection after the server drops the session; a vault backed up and restored by
// the engine in every mode; a spanned vault with an SFTP member; and backup and restore
// jobs whose server is stopped or killed under them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "lib/encoding/base64/base64.h"
#include "lib/freespace/freespace.h"
#include "lib/fs/fs.h"
#include "lib/io/io.h"
#include "lib/log/log.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "libquarn/sshconnection.h"
#include "libquarn/storage/sftp/sftp.h"
#include "libquarn/storage/storage.h"
#include "tests/support/backup_server.h"
#include "tests/support/engine_output.h"
#include "tests/support/eventually.h"
#include "tests/support/grace_road.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/program_child.h"
#include "tests/support/sshd.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using libquarn::storage::sftp::Settings;
using tests::support::Sshd;

const lib::context::Context kBg;

struct Buffer {
  explicit Buffer(const std::string& s, int64_t claimed = -1)
      : bytes(std::make_unique<lib::io::BytesReader>(std::vector<uint8_t>(s.begin(), s.end()))),
        qb(lib::quantumbuffer::FromFile_KnownLength(*bytes, claimed >= 0 ? claimed : static_cast<int64_t>(s.size()))) {}
  std::unique_ptr<lib::io::BytesReader> bytes;
  std::unique_ptr<lib::quantumbuffer::FileBackedQBKnownLen> qb;
};

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

mode_t Mode(const std::string& p) {
  struct stat st{};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// Keeps the lines of the process-wide logger for the test, and puts it back.
class RecordingLogger final : public lib::log::Logger {
 public:
  void Info(std::string_view m) override {
    std::lock_guard l(mu);
    info.emplace_back(m);
  }
  void Warn(std::string_view m) override {
    std::lock_guard l(mu);
    warn.emplace_back(m);
  }
  std::string All() {
    std::lock_guard l(mu);
    std::string s;
    for (auto& x : info) s += "I " + x + "\n";
    for (auto& x : warn) s += "W " + x + "\n";
    return s;
  }
  std::mutex mu;
  std::vector<std::string> info, warn;
};

// PATH with the wrapper ssh first, for the test's duration.
class PathWithWrapper {
 public:
  explicit PathWithWrapper(const std::string& dir) {
    const char* p = std::getenv("PATH");
    old_ = p ? p : "";
    setenv("PATH", (dir + ":" + old_).c_str(), 1);
  }
  ~PathWithWrapper() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

class SftpStorage : public tests::support::SshdSuite {
 protected:
  Settings KeySettings(const std::string& remote) const {
    Settings s;
    s.SFTPServer = server_->HostPort();
    s.SFTPUsername = server_->User();
    s.SFTPRemotePath = remote;
    s.SFTPAuthMode = 2;
    s.SFTPPrivateKey = server_->PrivateKey();
    s.SFTPCustomAuth_UseKnownHostsFile = true;
    s.SFTPCustomAuth_KnownHostsFile = server_->KnownHosts();
    return s;
  }
  static lib::Result<std::shared_ptr<libquarn::storage::sftp::SFTP>> OpenIt(const Settings& s) {
    return libquarn::storage::sftp::Open(kBg, s, nullptr, nullptr, false);
  }
  tests::support::TempDir work_{"sftp-storage"};
};

TEST_F(SftpStorage, KeyLoginOperations) {
  std::string base = work_ / "vault";
  auto b = OpenIt(KeySettings(base + "//./"));
  ASSERT_TRUE(b) << b.error().Text();
  auto& s = **b;
  EXPECT_EQ(s.FreeSpaceCheckDir(), base);
  EXPECT_FALSE(s.InitialHomeDirectory().empty());
  EXPECT_EQ(s.InitialHomeDirectory().front(), '/');

  ASSERT_FALSE(s.AssertDirExists(kBg, base + "/data/ab"));
  EXPECT_EQ(Mode(base + "/data/ab"), 0700u);
  fs::create_directories(base + "/old");
  ::chmod((base + "/old").c_str(), 0755);
  ASSERT_FALSE(s.AssertDirExists(kBg, base + "/old"));
  EXPECT_EQ(Mode(base + "/old"), 0755u);  // a folder that was there keeps its mode

  std::string content = tests::support::RandomBytes(700000, 3);
  Buffer buf(content);
  ASSERT_FALSE(s.Save(kBg, base + "/data/ab/pack1", *buf.qb, base + "/tmp"));
  EXPECT_EQ(tests::support::ReadWhole(base + "/data/ab/pack1"), content);
  EXPECT_EQ(Mode(base + "/data/ab/pack1"), 0600u);
  EXPECT_EQ(Mode(base + "/tmp"), 0700u);
  EXPECT_TRUE(fs::is_empty(base + "/tmp"));
  EXPECT_EQ(s.GetUploadedByteCount(), 700000);

  // A stored file is never replaced.
  Buffer other("other");
  lib::Error again = s.Save(kBg, base + "/data/ab/pack1", *other.qb, base + "/tmp");
  ASSERT_TRUE(again);
  EXPECT_EQ(again.Text(), "File '" + base + "/data/ab/pack1' already exists");
  EXPECT_EQ(tests::support::ReadWhole(base + "/data/ab/pack1"), content);
  // Data shorter than its known length is not renamed into place.
  Buffer shortData("12345678", 10);
  lib::Error shortErr = s.Save(kBg, base + "/data/ab/short", *shortData.qb, base + "/tmp");
  ASSERT_TRUE(shortErr);
  EXPECT_EQ(shortErr.Text(), "Only wrote 8/10 bytes");
  EXPECT_FALSE(fs::exists(base + "/data/ab/short"));
  EXPECT_TRUE(fs::is_empty(base + "/tmp"));

  auto t = s.Test(kBg, base + "/data/ab/pack1");
  ASSERT_TRUE(t && *t);
  for (std::string missing : {base + "/data/ab/none", base + "/nofolder/none"}) {
    auto m = s.Test(kBg, missing);
    ASSERT_TRUE(m) << m.error().Text();
    EXPECT_FALSE(*m) << missing;
  }
  auto st = s.Stat(kBg, base + "/data/ab/pack1");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->Size, 700000);
  auto stMissing = s.Stat(kBg, base + "/data/ab/none");
  ASSERT_FALSE(stMissing);
  EXPECT_EQ(stMissing.error().Text().rfind("Lstat: ", 0), 0u) << stMissing.error().Text();

  // Ranged reads: inside, across the end, at the end, negative.
  Buffer small(std::string(120, 'x').replace(90, 30, std::string(30, 'y')));
  ASSERT_FALSE(s.Save(kBg, base + "/f120", *small.qb, base + "/tmp"));
  std::vector<uint8_t> part(100);
  auto lr = s.Load(kBg, base + "/data/ab/pack1", part, 650000);
  ASSERT_FALSE(lr.err) << lr.err.Text();
  EXPECT_EQ(Text(part), content.substr(650000, 100));
  lr = s.Load(kBg, base + "/f120", part, 90);
  EXPECT_EQ(lr.n, 30u);
  EXPECT_TRUE(lib::errors::Is(lr.err, lib::io::ErrUnexpectedEof())) << lr.err.Text();
  EXPECT_EQ(Text(part).substr(0, 30), std::string(30, 'y'));
  lr = s.Load(kBg, base + "/f120", part, 120);
  EXPECT_EQ(lr.n, 0u);
  EXPECT_TRUE(lib::errors::Is(lr.err, lib::io::Eof())) << lr.err.Text();
  lr = s.Load(kBg, base + "/f120", part, -1);
  ASSERT_TRUE(lr.err);
  EXPECT_EQ(lr.err.Text(), "Unexpected negative offset");
  std::vector<uint8_t> whole(content.size());
  lr = s.Load(kBg, base + "/data/ab/pack1", whole, 0);
  ASSERT_FALSE(lr.err) << lr.err.Text();
  EXPECT_EQ(Text(whole), content);
  auto full = s.LoadFull(kBg, base + "/f120");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->size(), 120u);

  // Listing: names relative to the folder, folders walked only when recursive.
  fs::create_directories(base + "/l/d");
  tests::support::WriteFile(base + "/l/x", "1");
  tests::support::WriteFile(base + "/l/d/y", "22");
  std::set<std::string> names;
  ASSERT_FALSE(s.List(kBg, base + "/l", false, [&](const std::string& n) {
    names.insert(n);
    return lib::Error();
  }));
  EXPECT_EQ(names, (std::set<std::string>{"x"}));
  names.clear();
  // Each entry carries the mtime the server lists (a cleanup's grace for young packs
  // rests on it).
  const auto at = [](int64_t t) { return std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{t}}); };
  fs::last_write_time(base + "/l/x", at(1714745121));
  fs::last_write_time(base + "/l/d/y", at(1700000000));
  ASSERT_FALSE(s.StatList(kBg, base + "/l", true, [&](const libquarn::storage::common::StatListInfo& i) {
    names.insert(i.Name + ":" + std::to_string(i.Size) + "@" + std::to_string(i.ModTime));
    return lib::Error();
  }));
  EXPECT_EQ(names, (std::set<std::string>{"x:1@1714745121", "d/y:2@1700000000"}));
  lib::Error stop = lib::errors::New("stop here");
  EXPECT_EQ(s.List(kBg, base + "/l", true, [&](const std::string&) { return stop; }), stop);
  // A folder that was never made holds nothing.
  EXPECT_FALSE(s.List(kBg, base + "/never", true, [&](const std::string&) { return stop; }));
  lib::Error mk = s.AssertDirExists(kBg, base + "/f120");
  ASSERT_TRUE(mk);
  EXPECT_EQ(mk.Text(), base + "/f120 is not a directory");
  auto size = s.StorageSize(kBg, base + "/l");
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, 3);

  ASSERT_FALSE(s.DeleteDirRecursive(kBg, base + "/l"));
  EXPECT_FALSE(fs::exists(base + "/l/x"));
  EXPECT_FALSE(fs::exists(base + "/l/d/y"));
  ASSERT_FALSE(s.Remove(kBg, base + "/f120"));
  EXPECT_FALSE(fs::exists(base + "/f120"));
  EXPECT_TRUE(s.Remove(kBg, base + "/f120"));

  // OpenSSH offers statvfs: the figures of the disk that holds the folder.
  auto free = s.FreeSpace();
  EXPECT_FALSE(free->IsUnlimited());
  auto local = lib::freespace::Measure(base);
  EXPECT_GT(free->Available(), 0u);
  EXPECT_NEAR(static_cast<double>(free->Available()), static_cast<double>(local.Available()), 512.0 * 1024 * 1024);
  ASSERT_FALSE(s.Close());
}

// Pack files are read through handles that stay open between loads; a pack that this
// vault removes is gone at once, and one stored again under its name reads anew.
TEST_F(SftpStorage, PackReadsAfterTheirPackIsRemoved) {
  std::string base = work_ / "kept";
  auto b = OpenIt(KeySettings(base));
  ASSERT_TRUE(b) << b.error().Text();
  auto& s = **b;
  const std::string pack = base + "/data/ab/ab" + std::string(62, 'c');
  std::string first = tests::support::RandomBytes(300000, 7), second = tests::support::RandomBytes(300000, 8);
  Buffer one(first);
  ASSERT_FALSE(s.Save(kBg, pack, *one.qb, base + "/tmp"));
  for (int64_t off : {0, 1000, 299990}) {
    std::vector<uint8_t> part(10);
    auto lr = s.Load(kBg, pack, part, off);
    ASSERT_FALSE(lr.err) << lr.err.Text();
    EXPECT_EQ(Text(part), first.substr(static_cast<size_t>(off), 10));
  }
  auto many = s.LoadMulti(kBg, {{pack, 5, 10}, {pack, 7, 200000}, {pack, 0, 0}});
  ASSERT_TRUE(many) << many.error().Text();
  EXPECT_EQ(Text((*many)[0]), first.substr(10, 5));
  EXPECT_EQ(Text((*many)[1]), first.substr(200000, 7));
  EXPECT_TRUE((*many)[2].empty());
  auto past = s.LoadMulti(kBg, {{pack, 5, 10}, {pack, 20, 299990}});
  ASSERT_FALSE(past);
  EXPECT_TRUE(lib::errors::Is(past.error(), lib::io::ErrUnexpectedEof())) << past.error().Text();

  ASSERT_FALSE(s.Remove(kBg, pack));
  std::vector<uint8_t> part(10);
  auto gone = s.Load(kBg, pack, part, 0);
  ASSERT_TRUE(gone.err);
  EXPECT_TRUE(lib::fs::IsNotExist(gone.err)) << gone.err.Text();
  auto goneMany = s.LoadMulti(kBg, {{pack, 5, 0}});
  ASSERT_FALSE(goneMany);
  EXPECT_TRUE(lib::fs::IsNotExist(goneMany.error())) << goneMany.error().Text();

  Buffer two(second);
  ASSERT_FALSE(s.Save(kBg, pack, *two.qb, base + "/tmp"));
  auto lr = s.Load(kBg, pack, part, 0);
  ASSERT_FALSE(lr.err) << lr.err.Text();
  EXPECT_EQ(Text(part), second.substr(0, 10));
  ASSERT_FALSE(s.Close());
}

TEST_F(SftpStorage, ConcurrentOperationsShareOneConnection) {
  std::string base = work_ / "many";
  auto b = OpenIt(KeySettings(base));
  ASSERT_TRUE(b) << b.error().Text();
  int before = server_->Logins();
  std::vector<std::thread> ts;
  std::atomic<int> failures{0};
  for (int i = 0; i < 8; i++) {
    ts.emplace_back([&, i] {
      std::string data = tests::support::RandomBytes(200000 + i, 50 + i);
      Buffer buf(data);
      std::string p = base + "/d/" + std::to_string(i);
      if (lib::Error e = (*b)->Save(kBg, p, *buf.qb, base + "/tmp")) {
        failures++;
        ADD_FAILURE() << e.Text();
      }
      auto back = (*b)->LoadFull(kBg, p);
      if (!back || Text(*back) != data) {
        failures++;
        ADD_FAILURE() << (back ? "content differs" : back.error().Text());
      }
    });
  }
  for (auto& t : ts) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(server_->Logins(), before);
  ASSERT_FALSE((*b)->Close());
}

// Saves and loads from six tasks at once, each its own file; the files that came back
// different or failed.
int ConcurrentRound(libquarn::storage::sftp::SFTP& s, const std::string& base, int round) {
  std::vector<std::thread> ts;
  std::atomic<int> failures{0};
  for (int i = 0; i < 6; i++) {
    ts.emplace_back([&, i] {
      std::string data = tests::support::RandomBytes(400000 + i, 100 * round + i);
      Buffer buf(data);
      std::string p = base + "/r" + std::to_string(round) + "/" + std::to_string(i);
      if (lib::Error e = s.Save(kBg, p, *buf.qb, base + "/tmp")) {
        failures++;
        ADD_FAILURE() << e.Text();
        return;
      }
      auto back = s.LoadFull(kBg, p);
      if (!back || Text(*back) != data) {
        failures++;
        ADD_FAILURE() << (back ? "content differs" : back.error().Text());
      }
    });
  }
  for (auto& t : ts) t.join();
  return failures.load();
}

// With room for several connections, concurrent transfers bring extra ones into use
// (each logged in like the first); a dropped session is replaced and the transfers go
// on.
TEST_F(SftpStorage, ConcurrentSavesAndLoadsSpreadOverSeveralConnections) {
  std::string base = work_ / "pool";
  Settings st = KeySettings(base);
  st.Connections = 4;
  auto b = OpenIt(st);
  ASSERT_TRUE(b) << b.error().Text();
  auto& s = **b;
  int before = server_->Logins();
  int round = 0;
  for (; round < 50 && s.OpenConnections() < 2; round++) ASSERT_EQ(ConcurrentRound(s, base, round), 0);
  EXPECT_GE(s.OpenConnections(), 2);
  EXPECT_LE(s.OpenConnections(), 4);
  EXPECT_GT(server_->Logins(), before);
  EXPECT_LE(server_->Logins(), before + 3);

  EXPECT_GT(server_->KillSessions(), 0);
  EXPECT_EQ(ConcurrentRound(s, base, round++), 0);
  EXPECT_EQ(ConcurrentRound(s, base, round++), 0);
  EXPECT_LE(s.OpenConnections(), 4);
  ASSERT_FALSE(s.Close());
  EXPECT_EQ(s.OpenConnections(), 0);
}

// An extra connection that cannot be made (a server that serves one SFTP session, or a
// server whose key is no longer the one known) leaves the operations on the first
// connection: none of them fails for it, and none goes over an unchecked connection.
TEST_F(SftpStorage, ThePoolFallsBackToOneConnection) {
  for (const bool oneSession : {true, false}) {
    SCOPED_TRACE(oneSession ? "one session" : "host key changed");
    std::string why;
    auto sv = Sshd::Start(why, oneSession ? std::map<std::string, std::string>{{"SftpSessions", "1"}}
                                          : std::map<std::string, std::string>{});
    if (!sv) GTEST_SKIP() << why;
    std::string base = work_ / (oneSession ? "one-session" : "changed-key");
    std::string known = work_ / (oneSession ? "one-session-hosts" : "changed-key-hosts");
    tests::support::WriteFile(known, tests::support::ReadWhole(sv->KnownHosts()));
    Settings st = KeySettings(base);
    st.SFTPServer = sv->HostPort();
    st.SFTPPrivateKey = sv->PrivateKey();
    st.SFTPCustomAuth_KnownHostsFile = known;
    st.Connections = 4;
    auto b = OpenIt(st);
    ASSERT_TRUE(b) << b.error().Text();
    auto& s = **b;
    if (!oneSession) tests::support::WriteFile(known, tests::support::ReadWhole(sv->WrongKnownHosts()));
    // Until an extra connection has been tried: a one-session server logs it in, the
    // other shows it its key and sees it go.
    auto tried = [&] {
      std::string log = tests::support::ReadWhole(sv->Dir() + "/sshd.log");
      return oneSession ? sv->Logins() >= 2 : log.find("[preauth]") != std::string::npos;
    };
    int round = 0;
    for (; round < 50 && !tried(); round++) ASSERT_EQ(ConcurrentRound(s, base, round), 0);
    EXPECT_TRUE(tried()) << tests::support::ReadWhole(sv->Dir() + "/sshd.log");
    EXPECT_EQ(ConcurrentRound(s, base, round++), 0);
    EXPECT_EQ(s.OpenConnections(), 1);
    EXPECT_EQ(sv->Logins(), oneSession ? 2 : 1);
    ASSERT_FALSE(s.Close());
  }
}

TEST_F(SftpStorage, HostKeysAreVerified) {
  std::string base = work_ / "hk";
  Settings wrong = KeySettings(base);
  wrong.SFTPCustomAuth_KnownHostsFile = server_->WrongKnownHosts();
  auto refused = OpenIt(wrong);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().Text().find("has changed"), std::string::npos) << refused.error().Text();
  EXPECT_FALSE(fs::exists(base));

  // The known-hosts file that is named must be there, in every mode.
  for (uint64_t mode : {0, 1, 2}) {
    Settings missing = KeySettings(base);
    missing.SFTPAuthMode = mode;
    missing.SFTPCustomAuth_KnownHostsFile = work_ / "absent";
    auto r = OpenIt(missing);
    ASSERT_FALSE(r) << mode;
    EXPECT_NE(r.error().Text().find("absent"), std::string::npos) << r.error().Text();
  }

  // Without the flag: the account's own file, found through the home-folder lookup.
  Settings usual = KeySettings(base);
  usual.SFTPCustomAuth_UseKnownHostsFile = false;
  libquarn::SetHomeDirLookup([] { return server_->FakeHome(); });
  auto ok = OpenIt(usual);
  EXPECT_TRUE(ok) << ok.error().Text();
  if (ok) (*ok)->Close().Ignore();
  std::string empty = work_ / "emptyhome";
  fs::create_directories(empty);
  libquarn::SetHomeDirLookup([empty] { return empty; });
  auto unknown = OpenIt(usual);
  libquarn::SetHomeDirLookup(nullptr);
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.error().Text().find("unknown"), std::string::npos) << unknown.error().Text();
}

TEST_F(SftpStorage, ModesAndSettingsThatFail) {
  Settings s = KeySettings(work_ / "bad");
  s.SFTPAuthMode = 3;
  auto r = OpenIt(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "sftp: Unexpected mode");
  s.SFTPAuthMode = 2;
  s.SFTPPrivateKey = "not a key";
  r = OpenIt(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text().rfind("Malformed private key: ", 0), 0u) << r.error().Text();
  s.SFTPAuthMode = 1;
  s.SFTPPassword = "wrong";
  r = OpenIt(s);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().Text().find("unable to authenticate"), std::string::npos) << r.error().Text();
}

// A server that accepts the log-in and then refuses the session channel: the refusal
// comes back as the error, with the half-made channel freed.
TEST_F(SftpStorage, RefusedSessionChannelIsAnError) {
  std::string why;
  auto refusing = Sshd::Start(why, {{"MaxSessions", "0"}});
  if (!refusing) GTEST_SKIP() << why;
  Settings s = KeySettings(work_ / "refused");
  s.SFTPServer = refusing->HostPort();
  s.SFTPCustomAuth_KnownHostsFile = refusing->KnownHosts();
  s.SFTPPrivateKey = refusing->PrivateKey();
  auto r = OpenIt(s);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().Text().find("ssh: cannot open a session channel: "), std::string::npos) << r.error().Text();
}

// The client asks for AES-GCM first; a server that offers only other ciphers still
// gets one it has, and the bytes go both ways unchanged.
TEST_F(SftpStorage, ServersWithoutTheFirstChoiceOfCipherStillServe) {
  for (const char* ciphers : {"chacha20-poly1305@openssh.com", "aes128-ctr", "aes256-gcm@openssh.com"}) {
    SCOPED_TRACE(ciphers);
    std::string why;
    auto only = Sshd::Start(why, {{"Ciphers", ciphers}});
    if (!only) GTEST_SKIP() << why;
    std::string base = work_ / (std::string("cipher-") + ciphers);
    Settings s = KeySettings(base);
    s.SFTPServer = only->HostPort();
    s.SFTPCustomAuth_KnownHostsFile = only->KnownHosts();
    s.SFTPPrivateKey = only->PrivateKey();
    auto b = OpenIt(s);
    ASSERT_TRUE(b) << b.error().Text();
    Buffer one("sealed either way");
    ASSERT_FALSE((*b)->Save(kBg, base + "/one", *one.qb, base + "/tmp"));
    auto got = (*b)->LoadFull(kBg, base + "/one");
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(std::string(got->begin(), got->end()), "sealed either way");
  }
}

TEST_F(SftpStorage, ReconnectsAfterTheServerDropsTheSession) {
  auto logger = std::make_shared<RecordingLogger>();
  lib::log::SetLogger(logger);
  std::string base = work_ / "drop";
  auto b = OpenIt(KeySettings(base));
  ASSERT_TRUE(b) << b.error().Text();
  Buffer one("first");
  ASSERT_FALSE((*b)->Save(kBg, base + "/one", *one.qb, base + "/tmp"));
  EXPECT_GT(server_->KillSessions(), 0);
  // An operation started now waits for the worker's new connection.
  auto t = (*b)->Test(kBg, base + "/one");
  ASSERT_TRUE(t) << t.error().Text();
  EXPECT_TRUE(*t);
  Buffer two("second");
  EXPECT_FALSE((*b)->Save(kBg, base + "/two", *two.qb, base + "/tmp"));
  ASSERT_FALSE((*b)->Close());
  lib::log::SetLogger(nullptr);
  std::string all = logger->All();
  EXPECT_NE(all.find("I Lost SFTP connection"), std::string::npos) << all;
  EXPECT_NE(all.find("reconnecting..."), std::string::npos) << all;
}

TEST_F(SftpStorage, PasswordLogin) {
  std::string why;
  if (!Sshd::EnsurePasswordUser(why)) GTEST_SKIP() << why;
  std::string base = work_ / "pw";
  fs::create_directories(base);
  ::chmod(work_.Path().c_str(), 0755);
  Sshd::GiveToPasswordUser(base);
  Settings s = KeySettings(base + "/vault");
  s.SFTPAuthMode = 1;
  s.SFTPUsername = Sshd::kPasswordUser;
  s.SFTPPassword = Sshd::kPassword;
  auto b = OpenIt(s);
  ASSERT_TRUE(b) << b.error().Text();
  Buffer buf("by password");
  lib::Error saved = (*b)->Save(kBg, base + "/vault/x", *buf.qb, base + "/vault/tmp");
  ASSERT_FALSE(saved) << saved.Text();
  struct stat st{};
  ASSERT_EQ(::stat((base + "/vault/x").c_str(), &st), 0);
  EXPECT_NE(st.st_uid, 0u);  // written by the password account, not by root
  ASSERT_FALSE((*b)->Close());
}

TEST_F(SftpStorage, ExternalProgram) {
  PathWithWrapper path(server_->WrapperDir());
  auto logger = std::make_shared<RecordingLogger>();
  lib::log::SetLogger(logger);
  std::string base = work_ / "ext";
  Settings s = KeySettings(base);
  s.SFTPAuthMode = 0;
  s.SFTPCustomAuth_UseKnownHostsFile = false;
  size_t runs = server_->WrapperRuns().size();
  // Our own variables (keys, passwords) stay with us.
  setenv("QUARN_ENGINE1_PASSWORD", "vault secret", 1);
  auto b = OpenIt(s);
  unsetenv("QUARN_ENGINE1_PASSWORD");
  EXPECT_EQ(tests::support::ReadWhole(server_->EnvLog()), "");
  ASSERT_TRUE(b) << b.error().Text() << logger->All();
  auto all = server_->WrapperRuns();
  ASSERT_EQ(all.size(), runs + 1);
  EXPECT_EQ(all.back(), (std::vector<std::string>{"127.0.0.1", "-p", std::to_string(server_->Port()), "-l",
                                                  server_->User(), "-s", "sftp"}));
  Buffer buf("over ssh's pipes");
  ASSERT_FALSE((*b)->Save(kBg, base + "/x", *buf.qb, base + "/tmp"));
  EXPECT_EQ(tests::support::ReadWhole(base + "/x"), "over ssh's pipes");

  // The ssh program ending (its session killed) is noticed and a new one started.
  EXPECT_GT(server_->KillSessions(), 0);
  auto t = (*b)->Test(kBg, base + "/x");
  ASSERT_TRUE(t) << t.error().Text();
  EXPECT_TRUE(*t);
  EXPECT_EQ(server_->WrapperRuns().size(), runs + 2);
  ASSERT_FALSE((*b)->Close());

  // ssh checks the host key itself: a key it does not expect fails the connection.
  server_->WrapperKnowsWrongHostKey(true);
  auto refused = OpenIt(s);
  server_->WrapperKnowsWrongHostKey(false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text().rfind("SFTP connection failed: ", 0), 0u) << refused.error().Text();

  // An address that ssh would read as an option never reaches it.
  std::string marker = work_ / "proxy-ran";
  Settings evil = s;
  evil.SFTPServer = "-oProxyCommand=touch " + marker + ":22";
  size_t before = server_->WrapperRuns().size();
  auto r = OpenIt(evil);
  ASSERT_FALSE(r);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(server_->WrapperRuns().size(), before);
  lib::log::SetLogger(nullptr);
  std::string log = logger->All();
  EXPECT_NE(log.find("I Lost SFTP connection ("), std::string::npos) << log;
  // ssh's complaint about the host key reached the warning log.
  EXPECT_NE(log.find("W ssh: "), std::string::npos) << log;
}

// Backs up a folder into a vault given by its JSON and restores it; diff -r clean.
void BackupAndRestore(const std::string& json, const std::string& root, std::map<std::string, std::string> extraEnv,
                      const std::function<void()>& midway = {}) {
  std::string src = root + "/src";
  fs::create_directories(src + "/sub");
  tests::support::WriteFile(src + "/a.bin", tests::support::RandomBytes(3000000, 7));
  for (int i = 0; i < 6; i++)
    tests::support::WriteFile(src + "/sub/f" + std::to_string(i), tests::support::RandomBytes(700000, 20 + i));
  tests::support::WriteFile(src + "/sub/b.txt", "hello\n");
  auto env = tests::support::VaultEnv(json);
  env.insert(extraEnv.begin(), extraEnv.end());
  auto r = tests::support::RunEngine({"init"}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::thread side;
  if (midway) side = std::thread(midway);
  r = tests::support::RunEngine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)}, env);
  if (side.joinable()) side.join();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  if (midway) {
    EXPECT_NE(r.out.find("Lost SFTP connection ("), std::string::npos) << r.out << r.err;
  }
  std::string id = tests::support::SnapshotID(r.out);
  ASSERT_FALSE(id.empty()) << r.out;
  EXPECT_EQ(tests::support::RestoreAndCompare(env, id, src, root + "/dst", "a.bin"), "");
}

std::string Quoted(const std::string& s) {
  std::string o = "\"";
  for (char c : s) {
    if (c == '\n') o += "\\n";
    else if (c == '"' || c == '\\') o += std::string("\\") + c;
    else o += c;
  }
  return o + "\"";
}

std::string VaultJson(const Sshd& sv, int mode, const std::string& remote, const std::string& user,
                      const std::string& password) {
  return R"({"DestinationType":1001,"SFTPServer":")" + sv.HostPort() + R"(","SFTPUsername":")" + user +
         R"(","SFTPRemotePath":")" + remote + R"(","SFTPAuthMode":)" + std::to_string(mode) +
         R"(,"SFTPPassword":)" + Quoted(password) + R"(,"SFTPPrivateKey":)" + Quoted(sv.PrivateKey()) +
         R"(,"SFTPCustomAuth_UseKnownHostsFile":true,"SFTPCustomAuth_KnownHostsFile":")" + sv.KnownHosts() + R"("})";
}

TEST_F(SftpStorage, EngineVaultWithKeyLoginSurvivesADroppedSession) {
  std::string root = work_ / "engine2", vault = root + "/vault";
  fs::create_directories(root);
  BackupAndRestore(VaultJson(*server_, 2, vault, server_->User(), ""), root, {}, [&] {
    // Drop the session once the first packs have arrived.
    tests::support::Eventually([&] {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(vault + "/data", ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        if (it->is_regular_file()) return true;
      }
      return false;
    });
    server_->KillSessions();
  });
  EXPECT_EQ(Mode(vault + "/config"), 0600u);
  EXPECT_EQ(Mode(vault + "/data"), 0700u);
}

// A cleanup's grace for young packs holds on SFTP (tests/support/grace_road.h): the
// listing gives the packs' mtimes, which the test sets on the server's files.
TEST_F(SftpStorage, CleanupKeepsPacksYoungerThanAnHourAndRemovesOlderOnes) {
  const std::string root = work_ / "grace", vault = root + "/vault";
  fs::create_directories(root);
  tests::support::ExpectYoungPacksToStayAndOldOnesToGo(
      tests::support::VaultEnv(VaultJson(*server_, 2, vault, server_->User(), "")), root,
      tests::support::FolderPackStore(vault + "/data"));
}

TEST_F(SftpStorage, EngineVaultWithPassword) {
  std::string why;
  if (!Sshd::EnsurePasswordUser(why)) GTEST_SKIP() << why;
  std::string root = work_ / "engine1";
  fs::create_directories(root + "/pw");
  ::chmod(work_.Path().c_str(), 0755);
  ::chmod(root.c_str(), 0755);
  Sshd::GiveToPasswordUser(root + "/pw");
  BackupAndRestore(VaultJson(*server_, 1, root + "/pw/vault", Sshd::kPasswordUser, Sshd::kPassword), root, {});
}

TEST_F(SftpStorage, EngineVaultWithTheSshProgram) {
  std::string root = work_ / "engine0";
  fs::create_directories(root);
  BackupAndRestore(VaultJson(*server_, 0, root + "/vault", server_->User(), ""), root,
                   {{"PATH", server_->WrapperDir() + ":/usr/bin:/bin"}});
}

// A spanned vault over two local folders and the SFTP server: new packs go to a
// target picked at random, so backups of new data go on until each target holds some;
// the restore then reads from all three.
TEST_F(SftpStorage, SpannedVaultWithAnSftpMember) {
  std::string root = work_ / "span", src = root + "/src";
  for (const char* t : {"/t1", "/t2", "/t3"}) fs::create_directories(root + t);
  std::string sftpJson = VaultJson(*server_, 2, root + "/t3", server_->User(), "");
  std::string json = R"({"DestinationType":1006,"SpanTargets":[{"DestinationType":1002,"LocalcopyPath":")" + root +
                     R"(/t1"},{"DestinationType":1002,"LocalcopyPath":")" + root + R"(/t2"},)" + sftpJson + "]}";
  const auto env = tests::support::VaultEnv(json);
  auto r = tests::support::RunEngine({"init"}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  auto packs = [&](const std::string& t) {
    size_t n = 0;
    if (fs::is_directory(root + t + "/data"))
      for (const auto& e : fs::recursive_directory_iterator(root + t + "/data")) n += e.is_regular_file();
    return n;
  };
  std::string id;
  for (int round = 0; round < 8 && (id.empty() || !packs("/t1") || !packs("/t2") || !packs("/t3")); round++) {
    tests::support::WriteFile(src + "/r" + std::to_string(round), tests::support::RandomBytes(9000000, 300 + round));
    r = tests::support::RunEngine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)}, env);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    id = tests::support::SnapshotID(r.out);
    ASSERT_FALSE(id.empty()) << r.out;
  }
  EXPECT_GT(packs("/t1"), 0u);
  EXPECT_GT(packs("/t2"), 0u);
  EXPECT_GT(packs("/t3"), 0u);
  EXPECT_EQ(tests::support::RestoreAndCompare(env, id, src, root + "/dst", "r0"), "");
}

}  // namespace

namespace {

using tests::support::BackupServer;
using tests::support::ProgramChild;

constexpr const char* kGoneUser = "sftpgone1";
constexpr const char* kGonePassword = "pw-sftp-gone-1";

// A server that goes away mid-job, as the test sshd meets the faults: stopped (its
// processes held still, their connections open) or killed, mid-backup and mid-restore.
// The job ends once nothing has moved for the bound, with the line that says why and
// its record completed as an error, instead of the transport's own waits and
// reconnections, which come to many minutes. The time of the programs runs twenty
// times as fast; the vault's speed is limited (in that time) so that the fault lands
// while the job is at work.
enum class Fault { Stopped, Killed };
enum class During { Backup, Restore };
struct GoneCase {
  Fault fault;
  During during;
};

class SftpVaultGone : public tests::support::PipeDirTest, public ::testing::WithParamInterface<GoneCase> {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    std::string why;
    sshd_ = Sshd::Start(why);
    if (!sshd_) GTEST_SKIP() << why;
    for (int i = 0; i < 24; i++) {
      tests::support::WriteFile(src_ + "/f" + std::to_string(i) + ".bin", tests::support::RandomBytes(1 << 20, 70 + i));
    }
    std::string vault = VaultJson(*sshd_, 2, work_ / "vault", sshd_->User(), "");
    vault.insert(vault.size() - 1, retention_);
    srv_.AddAccount(kGoneUser, kGonePassword,
                    R"({"Username":")" + std::string(kGoneUser) +
                        R"(","Sources":{"S1":{"Description":"Data","Engine":"engine1/file","EngineProps":{"INCLUDE-1":")" +
                        src_ + R"("}}},"Destinations":{"V1":)" +
                        vault + R"(},"BackupRules":{"R1":{"Source":"S1","Destination":"V1"}}})");
    ASSERT_FALSE(srv_.Start());
  }
  std::map<std::string, std::string> Env() const {
    return {{"QUARN_REGISTRY_FILE", work_ / "registry.json"},
            {"QUARN_EVENTLOG_FILE", work_ / "events.jsonl"},
            {"QUARN_PIPE_DIR", dir_},
            {"XDG_STATE_HOME", work_ / "state"}};
  }
  std::unique_ptr<ProgramChild> Start(std::vector<std::string> args, std::map<std::string, std::string> env) {
    args.insert(args.begin(), {"cmd", "-Username=" + std::string(kGoneUser), "-Server=" + srv_.URL(), "-PasswordOnStdin"});
    const std::string bin = tests::support::BuildDir() + "/torvik";
    return std::make_unique<ProgramChild>(bin + "/torvik", args, env, std::string(kGonePassword) + "\n", bin);
  }
  // Whether a regular file is anywhere below the folder.
  static bool HoldsAFile(const std::string& dir) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec)) return true;
    }
    return false;
  }

  static constexpr const char* kSilentLine = "The Storage Vault did not answer for 2 minutes.";
  // The entries of the record that hold text.
  static long Count(const BackupServer::Job& record, const std::string& text) {
    return std::count_if(record.Entries.begin(), record.Entries.end(),
                         [&](const libquarn::JobEntry& e) { return e.Message.find(text) != std::string::npos; });
  }
  static std::string Log(const BackupServer::Job& record) {
    std::string log;
    for (const auto& e : record.Entries) log += e.Message + "\n";
    return log;
  }

  std::string retention_;  // the vault's default retention, a member of its record
  tests::support::TempDir work_{"sftp-gone"};
  std::string src_ = work_ / "src";
  std::unique_ptr<Sshd> sshd_;
  BackupServer srv_;
};

TEST_P(SftpVaultGone, TheJobEndsWithinTheBoundAndItsRecordIsAnError) {
  const GoneCase c = GetParam();
  std::string snapshot;
  if (c.during == During::Restore) {
    auto first = Start({"-Action=run-backup", "-BackupRule=R1"}, Env());
    ASSERT_EQ(first->WaitExit(tests::support::kWaitLimit), 0) << first->Err();
    const auto jobs = srv_.Jobs(kGoneUser);
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].Detail.Status, libquarn::JobStatus::Success);
    snapshot = jobs[0].Detail.SnapshotID;
    ASSERT_FALSE(snapshot.empty());
  }
  auto env = Env();
  env["QUARN_TEST_TIME_SCALE"] = "20";
  // 2 MB/s of real time: the 24 MB take about 12 s.
  env["QUARN_LIMIT_VAULT_SPEED_BPS"] = "100000";
  const std::string dst = work_ / "restored";
  auto job = c.during == During::Backup
                 ? Start({"-Action=run-backup", "-BackupRule=R1"}, env)
                 : Start({"-Action=restore", "-Source", "S1", "-Destination", "V1", "-Snapshot", snapshot, "-RestoreType",
                          "0", "-RestoreDestPath", dst, "-RestoreAll"},
                         env);
  // At work: its first pack stored, or its first file restored.
  const std::string watched = c.during == During::Backup ? work_ / "vault/data" : dst;
  ASSERT_TRUE(tests::support::Eventually([&] { return HoldsAFile(watched); })) << job->Err();
  if (c.fault == Fault::Stopped) sshd_->Stop();
  else sshd_->Kill();
  const auto code = job->WaitExit(tests::support::kWaitLimit);
  if (c.fault == Fault::Stopped) sshd_->Continue();
  ASSERT_TRUE(code) << "still running";
  const auto jobs = srv_.Jobs(kGoneUser);
  ASSERT_FALSE(jobs.empty());
  const auto& record = jobs.back();
  std::string log;
  for (const auto& e : record.Entries) log += e.Message + "\n";
  // The job itself completed its record: how it went is the record's to say.
  EXPECT_EQ(*code, 0) << job->Err() << log;
  EXPECT_EQ(record.Detail.Status, libquarn::JobStatus::Error) << job->Err() << log;
  EXPECT_NE(record.Detail.EndTime, 0);
  // Said once: after a backup step that gave up on the vault, the job asks it nothing
  // more (no retention step waits out the bound a second time).
  EXPECT_EQ(Count(record, kSilentLine), 1) << log;
  if (c.during == During::Backup) {
    EXPECT_EQ(Count(record, "Finding backup job(s) in Storage Vault..."), 0) << log;
    EXPECT_EQ(Count(record, "Skipping retention: the Storage Vault did not answer."), 1) << log;
  }
  // Nothing of the job is left registered as running.
  EXPECT_TRUE(fs::is_empty(work_ / "state/quarn/running-jobs"));
}

// The retention step of a server backup job (the vault keeps the most recent job; a
// vault measured lately is cleaned up once three jobs are to go): it runs after each
// good backup; when the vault stops answering while it runs, the job ends under the
// same bound and says so once; the next job's retention removes the three older
// snapshots, the silent job's among them, and the kept one restores whole.
class SftpRetentionStep : public SftpVaultGone {
 protected:
  void SetUp() override {
    retention_ = R"(,"DefaultRetention":{"Mode":802,"Ranges":[{"Type":900,"Jobs":1}]})";
    SftpVaultGone::SetUp();
  }
  size_t Snapshots() const {
    size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(work_ / "vault/snapshots", ec), end; !ec && it != end; it.increment(ec)) n++;
    return n;
  }
  // A backup job of the rule that must succeed; its record.
  BackupServer::Job GoodBackup() {
    auto job = Start({"-Action=run-backup", "-BackupRule=R1"}, Env());
    EXPECT_EQ(job->WaitExit(tests::support::kWaitLimit), 0) << job->Err();
    const auto jobs = srv_.Jobs(kGoneUser);
    if (jobs.empty()) return {};
    EXPECT_EQ(jobs.back().Detail.Status, libquarn::JobStatus::Success) << Log(jobs.back());
    return jobs.back();
  }
};

TEST_F(SftpRetentionStep, RunsAfterAGoodBackupAndEndsWithinTheBoundWhenTheVaultGoesSilent) {
  BackupServer::Job first = GoodBackup();
  EXPECT_EQ(Count(first, "Finding backup job(s) in Storage Vault..."), 1) << Log(first);
  BackupServer::Job second = GoodBackup();
  EXPECT_EQ(Count(second, "Found 1 backup job(s) eligible for removal."), 1) << Log(second);
  EXPECT_EQ(Count(second, "Deferring job removal until there's more work to do."), 1) << Log(second);
  EXPECT_EQ(Snapshots(), 2u);

  // The third job's vault stops answering once its retention step has begun.
  auto env = Env();
  env["QUARN_TEST_TIME_SCALE"] = "20";
  auto job = Start({"-Action=run-backup", "-BackupRule=R1"}, env);
  const std::string begun = job->WaitLine(
      [](const std::string& l) { return l.find("Finding backup job(s) in Storage Vault...") != std::string::npos; });
  ASSERT_FALSE(begun.empty()) << job->Err();
  sshd_->Stop();
  const auto code = job->WaitExit(tests::support::kWaitLimit);
  sshd_->Continue();
  ASSERT_TRUE(code) << "still running";
  EXPECT_EQ(*code, 0) << job->Err();
  auto jobs = srv_.Jobs(kGoneUser);
  ASSERT_EQ(jobs.size(), 3u);
  const auto& third = jobs.back();
  EXPECT_EQ(third.Detail.Status, libquarn::JobStatus::Error) << Log(third);
  EXPECT_NE(third.Detail.EndTime, 0);
  EXPECT_EQ(Count(third, kSilentLine), 1) << Log(third);
  EXPECT_FALSE(third.Detail.SnapshotID.empty()) << Log(third);
  EXPECT_TRUE(fs::is_empty(work_ / "state/quarn/running-jobs"));

  // The next job deletes the older three, and the kept snapshot restores.
  BackupServer::Job fourth = GoodBackup();
  EXPECT_EQ(Count(fourth, "Found 3 backup job(s) eligible for removal."), 1) << Log(fourth);
  EXPECT_EQ(Snapshots(), 1u) << Log(fourth);
  const std::string dst = work_ / "restored";
  auto restore = Start({"-Action=restore", "-Source", "S1", "-Destination", "V1", "-Snapshot", fourth.Detail.SnapshotID,
                        "-RestoreType", "0", "-RestoreDestPath", dst, "-RestoreAll"},
                       Env());
  ASSERT_EQ(restore->WaitExit(tests::support::kWaitLimit), 0) << restore->Err();
  jobs = srv_.Jobs(kGoneUser);
  EXPECT_EQ(jobs.back().Detail.Status, libquarn::JobStatus::Success) << Log(jobs.back());
  size_t restored = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dst, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string name = it->path().filename();
    EXPECT_EQ(tests::support::ReadWhole(it->path()), tests::support::ReadWhole(src_ + "/" + name)) << name;
    restored++;
  }
  EXPECT_EQ(restored, 24u);
}

INSTANTIATE_TEST_SUITE_P(Faults, SftpVaultGone,
                         ::testing::Values(GoneCase{Fault::Stopped, During::Backup}, GoneCase{Fault::Stopped, During::Restore},
                                           GoneCase{Fault::Killed, During::Backup}, GoneCase{Fault::Killed, During::Restore}),
                         [](const ::testing::TestParamInfo<GoneCase>& i) {
                           return std::string(i.param.fault == Fault::Stopped ? "Stopped" : "Killed") +
                                  (i.param.during == During::Backup ? "MidBackup" : "MidRestore");
                         });

}  // namespace

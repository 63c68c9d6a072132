// The FTP storage location against pure-ftpd on loopback (plain and explicit TLS) and
// the scripted FTP double (servers without MLSD or SIZE), and a vault on pure-ftpd
// backed up and restored by the engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "lib/encoding/base64/base64.h"
#include "lib/io/io.h"
#include "lib/json/json.h"
#include "libquarn/destinationlocation.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "libquarn/storage/ftp/ftp.h"
#include "libquarn/storage/storage.h"
#include "tests/support/engine_output.h"
#include "tests/support/storage_buffer.h"
#include "tests/support/ftp_servers.h"
#include "tests/support/grace_road.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using libquarn::storage::ftp::FTPBackend;
using libquarn::storage::ftp::Settings;
using tests::support::FtpDouble;
using tests::support::PureFtpd;

// The one context that the tests here pass to each backend call. It is const and default-built, so
// no test sets a deadline or a cancellation on it.
const lib::context::Context kBg;

using tests::support::Buffer;
using tests::support::Text;

// Reads a file of the server straight from disk, past the backend under test, in binary so that no
// byte is translated. A file that cannot be opened reads as an empty string, so a comparison with
// non-empty content fails for a missing file too.
std::string Slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}


// A port in the server text wins over the port field, the field wins over the default, and the
// default follows the mode: 990 for mode 1, 21 for modes 0 and 2. So "ftp.example:2121" with field
// 21 gives 2121, and "ftp.example:" with field 33 gives 33, since nothing follows the colon. An
// IPv6 address takes a port only in brackets: the bare "::1" is all host.
TEST(FtpHostPort, ServerTextPortAndModeDefaults) {
  struct Case {
    std::string server;
    // The mode stands before the port in each row: {0, 2100} is mode 0 with port 2100.
    int64_t mode, port;
    std::string host;
    int want;
  } cases[] = {
      {"ftp.example:2121", 0, 21, "ftp.example", 2121},
      {"ftp.example", 1, 0, "ftp.example", 990},
      {"ftp.example", 2, 0, "ftp.example", 21},
      {"ftp.example", 0, 2100, "ftp.example", 2100},
      {"[::1]:2121", 2, 0, "::1", 2121},
      {"::1", 0, 0, "::1", 21},
      {"ftp.example:", 0, 33, "ftp.example", 33},
  };
  for (const auto& c : cases) {
    auto hp = libquarn::storage::ftp::HostPort(c.server, c.mode, c.port);
    ASSERT_TRUE(hp) << c.server << ": " << hp.error().Text();
    EXPECT_EQ(hp->first, c.host) << c.server;
    EXPECT_EQ(hp->second, c.want) << c.server;
  }
  auto bad = libquarn::storage::ftp::HostPort("h", 3, 0);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), "Unknown FTP security type '3'");
  // A port that is not a number is an error; it does not fall back to the default.
  EXPECT_FALSE(libquarn::storage::ftp::HostPort("h:port", 0, 0));
}

// Runs each test twice, GetParam() being true for explicit TLS and false for plain FTP. Each test
// works under a base directory of its own, also per mode where it runs in both, so the files of
// one do not show up in the listings and sizes of another.
class FtpStoragePureFtpd : public tests::support::PureFtpdSuite<bool> {
 protected:
  Settings Make(const std::string& base) const {
    Settings s;
    s.FTPServer = server_->HostPort();
    s.FTPUsername = PureFtpd::kUser;
    s.FTPPassword = PureFtpd::kPassword;
    s.FTPCustomBaseDirectory = base;
    // Mode 2 connects on the plain port and then turns to TLS. Mode 1, whose default port is 990,
    // is not run against this server.
    s.FTPSMode = GetParam() ? 2 : 0;
    s.CAFile = server_->CAFile();
    return s;
  }
};

// One backend is taken through its operations in a fixed order, and later numbers rest on earlier
// steps: the byte counters are read before further transfers add to them, and the sizes expected
// from the listing and from StorageSize are those of the files saved up to there. A step put in
// between can change these numbers.
TEST_P(FtpStoragePureFtpd, SaveLoadListRemove) {
  std::string base = GetParam() ? "/tls" : "/plain";
  auto b = libquarn::storage::ftp::Open(kBg, Make(base), nullptr);
  ASSERT_TRUE(b) << b.error().Text();
  auto& s = **b;
  // Open has to leave the base directory in place on the server: the test makes no folder before
  // this.
  EXPECT_TRUE(fs::is_directory(server_->Home() + base));

  std::string content = tests::support::PatternBytes(5000);
  Buffer buf(content);
  // A lib::Error is true when it holds a failure, so ASSERT_FALSE asks for success. The last
  // argument is the folder for the temporary upload, which a rename then moves to the final name;
  // the test makes neither that folder nor data/ab itself.
  ASSERT_FALSE(s.Save(kBg, base + "/data/ab/pack1", *buf.qb, base + "/tmp"));
  EXPECT_EQ(Slurp(server_->Home() + base + "/data/ab/pack1"), content);
  // The temporary file must be gone after the rename. The folder itself must still be there, as
  // fs::is_empty throws on a path that does not exist.
  EXPECT_TRUE(fs::is_empty(server_->Home() + base + "/tmp"));
  EXPECT_EQ(s.GetUploadedByteCount(), 5000);

  auto t = s.Test(kBg, base + "/data/ab/pack1");
  ASSERT_TRUE(t) << t.error().Text();
  EXPECT_TRUE(*t);
  // A missing file and a missing folder both count as a plain "no": Test gives false, not an
  // error, so a caller can tell absence from a failed request.
  for (std::string missing : {base + "/data/ab/none", base + "/nofolder/none"}) {
    auto m = s.Test(kBg, missing);
    ASSERT_TRUE(m) << m.error().Text();
    EXPECT_FALSE(*m) << missing;
  }
  // Stat, unlike Test, has no way to say "absent" and gives an error for the same missing file.
  auto st = s.Stat(kBg, base + "/data/ab/none");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Text(), "Error checking file size");
  auto st2 = s.Stat(kBg, base + "/data/ab/pack1");
  ASSERT_TRUE(st2);
  EXPECT_EQ(st2->Size, 5000);

  // The length of the buffer is the length of the read: 100 bytes from offset 1000 are bytes 1000
  // to 1099 of the 5000.
  std::vector<uint8_t> part(100);
  auto lr = s.Load(kBg, base + "/data/ab/pack1", part, 1000);
  ASSERT_FALSE(lr.err) << lr.err.Text();
  EXPECT_EQ(lr.n, 100u);
  EXPECT_EQ(Text(part), content.substr(1000, 100));
  // Only the 100 bytes handed over count, not the rest of the file behind them. The check stands
  // before the next reads, which would add to the counter.
  EXPECT_EQ(s.GetDownloadedByteCount(), 100);
  // A read past the end gives the bytes there are and the unexpected end.
  std::vector<uint8_t> tail(200);
  // The file has 5000 bytes, so from offset 4900 there are 100 of the 200 asked for. Both n and
  // err are set, so a caller must not take an error to mean that nothing was read.
  lr = s.Load(kBg, base + "/data/ab/pack1", tail, 4900);
  EXPECT_EQ(lr.n, 100u);
  EXPECT_TRUE(lib::errors::Is(lr.err, lib::io::ErrUnexpectedEof())) << lr.err.Text();
  auto full = s.LoadFull(kBg, base + "/data/ab/pack1");
  ASSERT_TRUE(full);
  EXPECT_EQ(Text(*full), content);

  // Saving over a stored file fails before the rename (which pure-ftpd would let
  // replace it) and leaves neither the file nor a temporary file changed.
  Buffer other("other bytes");
  lib::Error again = s.Save(kBg, base + "/data/ab/pack1", *other.qb, base + "/tmp");
  ASSERT_TRUE(again);
  EXPECT_EQ(again.Text(), "File '" + base + "/data/ab/pack1' already exists");
  EXPECT_EQ(Slurp(server_->Home() + base + "/data/ab/pack1"), content);
  EXPECT_TRUE(fs::is_empty(server_->Home() + base + "/tmp"));

  Buffer small("x");
  ASSERT_FALSE(s.Save(kBg, base + "/data/cd/pack2", *small.qb, base + "/tmp"));
  Buffer config("c");
  ASSERT_FALSE(s.Save(kBg, base + "/config", *config.qb, base + "/tmp"));
  // Each entry carries the time of the MLSD "modify" fact (a cleanup's grace for young
  // packs rests on it).
  const auto at = [](int64_t t) { return std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{t}}); };
  // The times are set after the last save, since an upload gives a file a new time. The two
  // differ, so an entry carrying the other file's time would show.
  fs::last_write_time(server_->Home() + base + "/data/ab/pack1", at(1714745121));
  fs::last_write_time(server_->Home() + base + "/data/cd/pack2", at(1700000000));
  std::set<std::string> names;
  // Names come relative to the listed folder, with the subfolder in front when the listing is
  // recursive: "ab/pack1", not the full path. An empty error from the callback lets the listing go
  // on.
  ASSERT_FALSE(s.StatList(kBg, base + "/data", true, [&](const libquarn::storage::common::StatListInfo& i) {
    names.insert(i.Name + ":" + std::to_string(i.Size) + "@" + std::to_string(i.ModTime));
    return lib::Error();
  }));
  EXPECT_EQ(names, (std::set<std::string>{"ab/pack1:5000@1714745121", "cd/pack2:1@1700000000"}));
  names.clear();
  // Without recursion the base directory gives its files only: "config" is listed, the folders
  // "data" and "tmp" are not.
  ASSERT_FALSE(s.List(kBg, base, false, [&](const std::string& n) {
    names.insert(n);
    return lib::Error();
  }));
  EXPECT_EQ(names, (std::set<std::string>{"config"}));
  // An error from the callback ends the listing and comes back as it is, not wrapped in another,
  // so the caller can compare it with its own.
  lib::Error stop = lib::errors::New("stop here");
  EXPECT_EQ(s.List(kBg, base, true, [&](const std::string&) { return stop; }), stop);
  auto size = s.StorageSize(kBg, base);
  ASSERT_TRUE(size);
  // 5000 for pack1, 1 for pack2 and 1 for config. The refused save of "other bytes" adds nothing.
  EXPECT_EQ(*size, 5002);

  // The files in both subfolders must go, while config beside the deleted folder stays. Whether
  // emptied folders remain on the server is not checked.
  ASSERT_FALSE(s.DeleteDirRecursive(kBg, base + "/data"));
  EXPECT_FALSE(fs::exists(server_->Home() + base + "/data/ab/pack1"));
  EXPECT_FALSE(fs::exists(server_->Home() + base + "/data/cd/pack2"));
  EXPECT_TRUE(fs::exists(server_->Home() + base + "/config"));
  // Removing a file that is not there is an error, not a silent success.
  EXPECT_TRUE(s.Remove(kBg, base + "/data/none"));
  ASSERT_FALSE(s.Close());
}

// Open already talks to the server, so a certificate signed by an unknown authority shows up there
// and not at the first transfer. Only the step named in the error is compared, not the TLS text
// around it.
TEST_P(FtpStoragePureFtpd, CertificateOfAnotherAuthority) {
  if (!GetParam()) GTEST_SKIP() << "TLS only";
  Settings s = Make("/certs");
  s.CAFile = server_->WrongCAFile();
  auto refused = libquarn::storage::ftp::Open(kBg, s, nullptr);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().Text().find("Finding base directory: "), std::string::npos) << refused.error().Text();
  // The wrong CA file stays set, so it is this switch alone that lets the second Open through.
  s.FTPAcceptInvalidSSL = true;
  auto accepted = libquarn::storage::ftp::Open(kBg, s, nullptr);
  ASSERT_TRUE(accepted) << accepted.error().Text();
}

// A vault on the server, backed up into and restored from by the engine.
TEST_P(FtpStoragePureFtpd, EngineBackupAndRestore) {
  // mkdtemp writes the chosen name over the X's, so the template must be a writable array and not
  // a pointer to a literal.
  char tmpl[] = "/tmp/ftp-vault-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  std::string root = tmpl, src = root + "/src";
  fs::create_directories(src + "/sub");
  tests::support::WriteFile(src + "/a.bin", tests::support::RandomBytes(400000, 7));
  tests::support::WriteFile(src + "/sub/b.txt", "hello\n");
  // A relative base of two levels, looked up below under the server's home directory as Home() +
  // "/" + base.
  std::string base = GetParam() ? "vaults/tls" : "vaults/plain";
  std::string json = R"({"DestinationType":1004,"FTPServer":")" + server_->HostPort() + R"(","FTPUsername":")" +
                     PureFtpd::kUser + R"(","FTPPassword":")" + PureFtpd::kPassword +
                     R"(","FTPCustomBaseDirectory":")" + base + R"(","FTPSMode":)" + (GetParam() ? "2" : "0") + "}";
  // The vault's JSON names no CA file, so the engine, a process of its own, learns of the server's
  // test authority through SSL_CERT_FILE.
  std::map<std::string, std::string> env = {{"QUARN_DEVICE_ID", "device-1"},
                                            {"QUARN_ENGINE1_PASSWORD", "vault key"},
                                            {"QUARN_ENGINE1_REPOSITORY", json},
                                            {"SSL_CERT_FILE", server_->CAFile()}};
  auto r = tests::support::RunEngine({"init"}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = tests::support::RunEngine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::string id = tests::support::SnapshotID(r.out);
  ASSERT_FALSE(id.empty()) << r.out;
  EXPECT_TRUE(fs::is_regular_file(server_->Home() + "/" + base + "/config"));
  EXPECT_FALSE(fs::is_empty(server_->Home() + "/" + base + "/snapshots"));
  EXPECT_EQ(tests::support::RestoreAndCompare(env, id, src, root + "/dst", "a.bin"), "");
  fs::remove_all(root);
}

// A spanned vault over two local folders and the FTP server.
// A cleanup's grace for young packs holds on FTP (tests/support/grace_road.h): the
// MLSD listing gives the packs' mtimes, which the test sets on the server's files.
TEST_P(FtpStoragePureFtpd, CleanupKeepsPacksYoungerThanAnHourAndRemovesOlderOnes) {
  // The listing is the same over TLS, where the road's many transfers are slow.
  if (GetParam()) GTEST_SKIP() << "plain only";
  char tmpl[] = "/tmp/ftp-grace-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  const std::string base = GetParam() ? "grace/tls" : "grace/plain";
  const std::string json = R"({"DestinationType":1004,"FTPServer":")" + server_->HostPort() +
                           R"(","FTPUsername":")" + PureFtpd::kUser + R"(","FTPPassword":")" + PureFtpd::kPassword +
                           R"(","FTPCustomBaseDirectory":")" + base + R"(","FTPSMode":)" + (GetParam() ? "2" : "0") +
                           "}";
  auto env = tests::support::VaultEnv(json);
  env["SSL_CERT_FILE"] = server_->CAFile();
  tests::support::ExpectYoungPacksToStayAndOldOnesToGo(env, root,
                                                       tests::support::FolderPackStore(server_->Home() + "/" + base + "/data"));
  fs::remove_all(root);
}

TEST_P(FtpStoragePureFtpd, SpannedVaultOverLocalFoldersAndFtp) {
  if (GetParam()) GTEST_SKIP() << "plain only";
  char tmpl[] = "/tmp/span-vault-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  std::string root = tmpl, src = root + "/src";
  fs::create_directories(src);
  // Twelve files of 900000 random bytes make 10.8 MB that compression cannot shrink, so there is
  // real data to spread over the targets.
  for (int i = 0; i < 12; i++)
    tests::support::WriteFile(src + "/f" + std::to_string(i), tests::support::RandomBytes(900000, 100 + i));
  std::string json = R"({"DestinationType":1006,"SpanTargets":[{"DestinationType":1002,"LocalcopyPath":")" + root +
                     R"(/t1"},{"DestinationType":1002,"LocalcopyPath":")" + root +
                     R"(/t2"},{"DestinationType":1004,"FTPServer":")" + server_->HostPort() + R"(","FTPUsername":")" +
                     PureFtpd::kUser + R"(","FTPPassword":")" + PureFtpd::kPassword +
                     R"(","FTPCustomBaseDirectory":"span"}]})";
  fs::create_directories(root + "/t1");
  fs::create_directories(root + "/t2");
  auto env = tests::support::VaultEnv(json);
  std::string why;
  std::string id = tests::support::InitAndBackup(env, src, why);
  ASSERT_FALSE(id.empty()) << why;
  // Counts the regular files below a folder. A target that was never written to may have no
  // folder, and the iterator would throw on it, so that counts as 0.
  auto files = [](const std::string& d) {
    size_t n = 0;
    if (fs::is_directory(d))
      for (const auto& e : fs::recursive_directory_iterator(d)) n += e.is_regular_file();
    return n;
  };
  size_t n1 = files(root + "/t1"), n2 = files(root + "/t2"), n3 = files(server_->Home() + "/span");
  // The limit is on the sum of the three targets; the share of each is left open. The restore
  // below is what shows that the files are found again wherever they went.
  EXPECT_GT(n1 + n2 + n3, 3u);
  std::string dst = root + "/dst";
  auto r = tests::support::RunEngine({"restore", "-RestoreDestPath", dst, "--", id}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // The restore may put the source several folders deep under dst. f0 lies directly in src, so the
  // folder that holds it is the copy to compare.
  std::string restored;
  for (const auto& e : fs::recursive_directory_iterator(dst))
    if (e.path().filename() == "f0") restored = e.path().parent_path();
  ASSERT_FALSE(restored.empty());
  EXPECT_EQ(std::system(("diff -r " + src + " " + restored).c_str()), 0);
  fs::remove_all(root);
}

// Without this the TEST_P bodies above would not run. Bool() gives false and true, and the names
// make a failure read as .../Plain or .../ExplicitTLS instead of /0 or /1.
INSTANTIATE_TEST_SUITE_P(PlainAndTLS, FtpStoragePureFtpd, ::testing::Bool(),
                         [](const auto& i) { return i.param ? std::string("ExplicitTLS") : std::string("Plain"); });

// The base is the login's home directory, so a test names its files from the root of the double:
// "/there" is what PutFile("there", ...) stored.
Settings DoubleSettings(const FtpDouble& d) {
  Settings s;
  s.FTPServer = d.HostPort();
  s.FTPUsername = "tester";
  s.FTPPassword = "secret";
  s.FTPBaseUseHomeDirectory = true;
  return s;
}

// With neither SIZE nor MLSD on offer, a LIST answer is all the backend has to tell whether a file
// exists. The listing is scripted text, so it is kept in step with the stored file by hand:
// "eleven byte" is 11 bytes, as its line says.
TEST(FtpStorageDouble, ListOnlyServerWithoutSize) {
  FtpDouble::Options o;
  o.features = {"EPSV", "PASV"};
  o.mlsd = false;
  o.listing = {"-rw-r--r--   1 owner group        11 Jan  1  2024 there", "drwxr-xr-x   2 owner group        0 Jan  1  2024 sub"};
  FtpDouble d(o);
  d.PutFile("there", "eleven byte");
  auto b = libquarn::storage::ftp::Open(kBg, DoubleSettings(d), nullptr);
  ASSERT_TRUE(b) << b.error().Text();
  auto yes = (*b)->Test(kBg, "/there");
  ASSERT_TRUE(yes) << yes.error().Text();
  EXPECT_TRUE(*yes);
  auto no = (*b)->Test(kBg, "/absent");
  ASSERT_TRUE(no) << no.error().Text();
  EXPECT_FALSE(*no);
  std::vector<std::string> names;
  ASSERT_FALSE((*b)->List(kBg, "/", false, [&](const std::string& n) {
    names.push_back(n);
    return lib::Error();
  }));
  // The line that begins with "d" is a folder, so "sub" is left out.
  EXPECT_EQ(names, std::vector<std::string>{"there"});
  // A LIST line's time is in a zone the server does not say, to the minute at best: it
  // is not given as the file's time.
  names.clear();
  ASSERT_FALSE((*b)->StatList(kBg, "/", false, [&](const libquarn::storage::common::StatListInfo& i) {
    names.push_back(i.Name + "@" + std::to_string(i.ModTime));
    return lib::Error();
  }));
  // A ModTime of 0 stands for a time that is not known.
  EXPECT_EQ(names, std::vector<std::string>{"there@0"});
}

// A save never renames over a stored file, also where SIZE gives no answer: the listing
// shows the file, and when neither can tell, the save fails and keeps the file.
TEST(FtpStorageDouble, SaveNeverReplacesAFileWhoseSizeIsUnknown) {
  const std::string there = "-rw-r--r--   1 owner group        11 Jan  1  2024 there";
  // Builds a hook that answers one verb with a fixed reply. Returning true tells the double that
  // the command is dealt with; false leaves each other verb to its usual answer. The lambda keeps
  // bare pointers, which holds because the callers pass string literals.
  auto answer = [](const char* verb, const char* reply) -> FtpDouble::Hook {
    return [verb, reply](FtpDouble::Session& s, const std::string& v, const std::string&) {
      if (v != verb) return false;
      s.Reply(reply);
      return true;
    };
  };
  struct Case {
    const char* name;
    std::vector<std::string> features;
    FtpDouble::Hook hook;
    std::string want;  // the error's start; empty: saved
  } cases[] = {
      {"a server without SIZE", {"EPSV", "PASV"}, {}, "File '/there' already exists"},
      {"SIZE answered 450", {"SIZE", "EPSV", "PASV"}, answer("SIZE", "450 busy"), "File '/there' already exists"},
      {"no SIZE and no listing", {"EPSV", "PASV"}, answer("LIST", "451 local error"), "FTP::Enumerate(\"/\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FtpDouble::Options o;
    o.features = c.features;
    o.mlsd = false;
    o.listing = {there};
    FtpDouble d(o, c.hook);
    d.PutFile("there", "eleven byte");
    auto b = libquarn::storage::ftp::Open(kBg, DoubleSettings(d), nullptr);
    ASSERT_TRUE(b) << b.error().Text();
    Buffer other("other bytes");
    lib::Error e = (*b)->Save(kBg, "/there", *other.qb, "/tmp");
    ASSERT_TRUE(e);
    // rfind from position 0 gives 0 only when the text begins with want, so the rest of the
    // message is left open. In the third case the error names "/", the folder of "/there" whose
    // listing was refused.
    EXPECT_EQ(e.Text().rfind(c.want, 0), 0u) << e.Text();
    // "other bytes" is 11 bytes long too, so only the content, not the size, can show that the old
    // file was kept.
    EXPECT_EQ(d.File("there"), "eleven byte");
  }
  // Where the listing shows the name absent, the save goes ahead.
  FtpDouble::Options o;
  o.features = {"EPSV", "PASV"};
  o.mlsd = false;
  // The same listing as above: it shows "there" but no "new", which is the proof of absence that
  // the save needs when SIZE is not offered.
  o.listing = {there};
  FtpDouble d(o);
  auto b = libquarn::storage::ftp::Open(kBg, DoubleSettings(d), nullptr);
  ASSERT_TRUE(b) << b.error().Text();
  Buffer fresh("fresh");
  ASSERT_FALSE((*b)->Save(kBg, "/new", *fresh.qb, "/tmp"));
  EXPECT_EQ(d.File("/new"), "fresh");
}

// Zero and negative values stand for "not set" and give the default; a positive value is taken as
// it is, with 12 giving 12.
TEST(FtpStorageSettings, ConnectionsPerServerFromTheVault) {
  struct Case {
    int64_t max;
    int want;
  } cases[] = {{0, libquarn::storage::ftp::kDefaultMaxConnections}, {-3, libquarn::storage::ftp::kDefaultMaxConnections},
               {1, 1}, {2, 2}, {12, 12}};
  for (const auto& c : cases) {
    Settings s;
    s.FTPMaxConnections = c.max;
    EXPECT_EQ(libquarn::storage::ftp::ClientConfig(s, "ftp.example").ConnectionsPerHost, c.want) << c.max;
  }
}

// A vault that allows one connection is served over one, however many saves run at
// once: every save waits its turn on the one logged-in session.
TEST(FtpStorageDouble, VaultOfOneConnectionServesParallelSavesOverOne) {
  FtpDouble d(FtpDouble::Options{});
  // The settings go in as the vault's JSON and through the general storage::Open, so the limit is
  // followed all the way from the vault's field to the connections.
  libquarn::DestinationLocation loc;
  ASSERT_FALSE(lib::json::Unmarshal(R"({"DestinationType":1004,"FTPServer":")" + d.HostPort() +
                                        R"(","FTPUsername":"tester","FTPPassword":"secret",)"
                                        R"("FTPBaseUseHomeDirectory":true,"FTPMaxConnections":1})",
                                    loc));
  auto b = libquarn::storage::Open(kBg, loc);
  ASSERT_TRUE(b) << b.error().Text();
  constexpr int kSaves = 8;
  std::vector<std::thread> ts;
  // Sized before the threads start, so each thread writes its own element without a lock and the
  // vector never moves. The elements are read only after the joins.
  std::vector<lib::Error> errs(kSaves);
  for (int i = 0; i < kSaves; i++) {
    ts.emplace_back([&, i] {
      // Each save has its own length, 200000 to 200007 bytes, so content that landed under another
      // name would show when read back.
      Buffer buf(tests::support::PatternBytes(200000 + i));
      errs[i] = (*b)->Save(kBg, "p" + std::to_string(i), *buf.qb, "tmp");
    });
  }
  for (auto& t : ts) t.join();
  for (int i = 0; i < kSaves; i++) {
    EXPECT_FALSE(errs[i]) << i << ": " << errs[i].Text();
    std::vector<uint8_t> back(200000 + i);
    auto lr = (*b)->Load(kBg, "p" + std::to_string(i), back, 0);
    EXPECT_FALSE(lr.err) << i << ": " << lr.err.Text();
    EXPECT_EQ(Text(back), tests::support::PatternBytes(200000 + i)) << i;
  }
  // Counts the sessions over the whole test: Open, the eight parallel saves and the eight loads
  // after them all went over the same one.
  EXPECT_EQ(d.Sessions(), 1);
}

TEST(FtpStorageDouble, RangedReadStartsAtTheOffset) {
  FtpDouble d(FtpDouble::Options{});
  std::string content = tests::support::PatternBytes(3000);
  d.PutFile("pack", content);
  auto b = libquarn::storage::ftp::Open(kBg, DoubleSettings(d), nullptr);
  ASSERT_TRUE(b) << b.error().Text();
  std::vector<uint8_t> buf(100);
  auto r = (*b)->Load(kBg, "pack", buf, 1000);
  ASSERT_FALSE(r.err) << r.err.Text();
  EXPECT_EQ(r.n, 100u);
  EXPECT_EQ(Text(buf), content.substr(1000, 100));
  EXPECT_EQ((*b)->GetDownloadedByteCount(), 100);
  auto cmds = d.Commands();
  // The server itself is told to begin at byte 1000; reading from the start and throwing the first
  // 1000 bytes away would give the same buffer but no such command.
  EXPECT_NE(std::find(cmds.begin(), cmds.end(), "REST 1000"), cmds.end());
  auto stream = (*b)->LoadStream(kBg, "pack", 1000, 100);
  ASSERT_TRUE(stream);
  (*stream)->Close().Ignore();
  // The test takes nothing from the stream before closing it, yet the counter goes from 100 to
  // 200: the 100 bytes asked for are counted in full.
  EXPECT_EQ((*b)->GetDownloadedByteCount(), 200);
}

// The error is the very text that HostPort gives, without the "Finding base directory: " of a
// failed connection, so the mode is refused first and the test needs no server at this address.
TEST(FtpStorageOpen, UnknownSecurityModeFailsOpen) {
  Settings s;
  s.FTPServer = "127.0.0.1";
  s.FTPSMode = 3;
  auto b = libquarn::storage::ftp::Open(kBg, s, nullptr);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().Text(), "Unknown FTP security type '3'");
}

}  // namespace

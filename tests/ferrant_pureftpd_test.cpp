// The FTP client against pure-ftpd on loopback: plain FTP and explicit TLS.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "libquarn/ferrant/ferrant.h"
#include "tests/support/ftp_servers.h"

namespace {

using libquarn::ferrant::Client;
using libquarn::ferrant::Config;
using libquarn::ferrant::DialConfig;
using tests::support::LimitedSink;
using tests::support::PureFtpd;

// Drives the ferrant client through whole sessions with a real pure-ftpd server and judges them by
// the client's results, its log and the sockets open to the server. MakeConfig turns the test
// parameter into a client configuration, so the general tests run once for each Mode, while the
// certificate test runs for Mode::TLS alone. Tests name their folders after the mode and empty
// them before removing them, because the final Rmdir must succeed.
std::string Content(size_t n) { return tests::support::PatternBytes(n); }


// Gives -1 when the error holds no ferrant Error, so a failure of another kind can't pass for an
// expected reply such as 550.
int CodeOf(const lib::Error& e) {
  auto* f = lib::errors::As<libquarn::ferrant::Error>(e);
  return f ? f->Code() : -1;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The numeric value becomes part of folder names, for example "rt0" for Plain and "rt3" for
// ActiveTLS.
enum class Mode { Plain, TLS, ActivePlain, ActiveTLS };

class FerrantPureFtpd : public tests::support::PureFtpdSuite<Mode> {
 protected:
  Config MakeConfig() const {
    Config cfg;
    cfg.User = PureFtpd::kUser;
    cfg.Password = PureFtpd::kPassword;
    cfg.Timeout = std::chrono::seconds(10);
    Mode m = GetParam();
    // TLSConfig stays empty in the plain modes, so only tests limited to TLS modes may reach
    // through it.
    if (m == Mode::TLS || m == Mode::ActiveTLS) {
      cfg.TLSConfig = libquarn::ferrant::TLSConfig{};
      cfg.TLSConfig->CAFile = server_->CAFile();
    }
    cfg.ActiveTransfers = m == Mode::ActivePlain || m == Mode::ActiveTLS;
    return cfg;
  }
};

TEST_P(FerrantPureFtpd, RoundTrip) {
  Config cfg = MakeConfig();
  // Shared with the client, so the test can read the log while the client still exists.
  auto log = std::make_shared<lib::io::BufferWriter>();
  cfg.Logger = log;
  auto c = DialConfig(cfg, {server_->HostPort()});
  ASSERT_TRUE(c.has_value()) << c.error().Text();
  Client& client = **c;
  const std::string dir = "rt" + std::to_string(static_cast<int>(GetParam()));

  auto wd = client.Getwd();
  ASSERT_TRUE(wd.has_value()) << wd.error().Text();
  EXPECT_EQ(*wd, "/");
  auto made = client.Mkdir(dir);
  ASSERT_TRUE(made.has_value()) << made.error().Text();
  auto again = client.Mkdir(dir);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(CodeOf(again.error()), 550);

  const std::string content = Content(300000);
  lib::io::BytesReader src(content);
  auto err = client.Store(dir + "/.upload.tmp", src);
  ASSERT_FALSE(err) << err.Text();
  // The new name holds a space, so each later command also shows that a path is not cut at it.
  ASSERT_FALSE(client.Rename(dir + "/.upload.tmp", dir + "/file one.bin"));
  auto size = client.Size(dir + "/file one.bin");
  ASSERT_TRUE(size.has_value()) << size.error().Text();
  EXPECT_EQ(*size, static_cast<int64_t>(content.size()));

  // The sink takes 1000 bytes and the download starts at offset 4096, so bytes 4096 to 5095 are
  // expected. Stopping early in this way must not be reported as an error.
  LimitedSink part(1000);
  err = client.Retrieve(dir + "/file one.bin", part, 4096);
  ASSERT_FALSE(err) << err.Text();
  EXPECT_EQ(part.data, content.substr(4096, 1000));
  lib::io::BufferWriter whole;
  // Runs straight after the cut-off download, so leftovers of that transfer would show up here.
  err = client.Retrieve(dir + "/file one.bin", whole, 0);
  ASSERT_FALSE(err) << err.Text();
  // Compared as a bool to keep 300000 bytes out of a failure message.
  EXPECT_TRUE(whole.String() == content);
  // The ranged download's connection was not given out again.
  EXPECT_EQ(Occurrences(log->String(), "(broken)"), 1u) << log->String();

  auto entries = client.ReadDir(dir);
  ASSERT_TRUE(entries.has_value()) << entries.error().Text();
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].Name(), "file one.bin");
  EXPECT_EQ((*entries)[0].Size(), static_cast<int64_t>(content.size()));
  EXPECT_FALSE((*entries)[0].IsDir());
  EXPECT_NE(log->String().find("sending command MLSD " + dir), std::string::npos);
  auto root = client.ReadDir("/");
  ASSERT_TRUE(root.has_value());
  // The root may hold other entries, so the folder is looked up by name and not by position.
  auto it = std::find_if(root->begin(), root->end(), [&](const auto& f) { return f.Name() == dir; });
  ASSERT_NE(it, root->end());
  EXPECT_TRUE(it->IsDir());

  auto st = client.Stat(dir + "/file one.bin");
  ASSERT_TRUE(st.has_value()) << st.error().Text();
  // Two layers: the outer one holds a failed request, the inner one whether the entry exists.
  ASSERT_TRUE(st->has_value());
  EXPECT_EQ((*st)->Size(), static_cast<int64_t>(content.size()));

  ASSERT_FALSE(client.Delete(dir + "/file one.bin"));
  auto gone = client.Size(dir + "/file one.bin");
  ASSERT_TRUE(gone.has_value());
  // A missing file is a successful answer of -1, not an error.
  EXPECT_EQ(*gone, -1);
  ASSERT_FALSE(client.Rmdir(dir));
  EXPECT_EQ(CodeOf(client.Delete(dir + "/nothing")), 550);
  // Checked at the end, so it covers the login and every command logged so far.
  EXPECT_EQ(log->String().find(PureFtpd::kPassword), std::string::npos);
  if (GetParam() == Mode::TLS) {
    EXPECT_NE(log->String().find("successfully upgraded to TLS"), std::string::npos);
  }
  if (GetParam() == Mode::Plain || GetParam() == Mode::TLS) {
    EXPECT_NE(log->String().find("sending command EPSV"), std::string::npos);
    // EPSV has to be enough by itself; a fallback to PASV would show here.
    EXPECT_EQ(log->String().find("sending command PASV"), std::string::npos);
  }
  EXPECT_FALSE(client.Close());
}

TEST_P(FerrantPureFtpd, ParallelStoresStayWithinTheConnectionLimit) {
  Config cfg = MakeConfig();
  cfg.ConnectionsPerHost = 5;
  auto log = std::make_shared<lib::io::BufferWriter>();
  cfg.Logger = log;
  auto c = DialConfig(cfg, {server_->HostPort()});
  ASSERT_TRUE(c.has_value());
  const std::string dir = "par" + std::to_string(static_cast<int>(GetParam()));
  ASSERT_TRUE((*c)->Mkdir(dir).has_value());
  std::atomic<bool> done{false};
  std::atomic<int> most{0};
  std::thread sampler([&] {
    while (!done) {
      int n = tests::support::EstablishedTo(server_->Port());
      // Only this thread writes most, so the separate load and store can't lose a larger value.
      most = std::max(most.load(), n);
      // not a wait: samples the connections while the transfer runs
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::vector<std::thread> ts;
  std::atomic<int> failures{0};
  for (int i = 0; i < 10; i++) {
    ts.emplace_back([&, i] {
      // Each file has its own length, f3 for example 200003 bytes, so uploads that got mixed up
      // fail the size check below.
      lib::io::BytesReader src(Content(200000 + i));
      if (auto e = (*c)->Store(dir + "/f" + std::to_string(i), src)) {
        ADD_FAILURE() << e.Text();
        failures++;
      }
    });
  }
  for (auto& t : ts) t.join();
  // Set after the uploads are joined, so sampling spans all of them; the sampler is joined in turn
  // before most is read.
  done = true;
  sampler.join();
  EXPECT_EQ(failures, 0);
  // The samples can miss a short-lived connection, but the log counts each opening, and in the
  // active modes too. Ten uploads with at most five openings also means connections are reused.
  EXPECT_LE(Occurrences(log->String(), "opening control connection"), 5u);
  // In active mode the server connects back from its control port, so its sockets
  // there count data connections too; in passive mode they are the control ones.
  if (!cfg.ActiveTransfers) {
    EXPECT_GE(most, 1);
    EXPECT_LE(most, 5);
  }
  for (int i = 0; i < 10; i++) {
    auto sz = (*c)->Size(dir + "/f" + std::to_string(i));
    ASSERT_TRUE(sz.has_value());
    EXPECT_EQ(*sz, 200000 + i);
    EXPECT_FALSE((*c)->Delete(dir + "/f" + std::to_string(i)));
  }
  EXPECT_FALSE((*c)->Rmdir(dir));
}

// Adds nothing but a second suite name, so that its tests can be given a narrower list of modes
// than the base.
class FerrantPureFtpdTLS : public FerrantPureFtpd {};

TEST_P(FerrantPureFtpdTLS, CertificateChecks) {
  Config cfg = MakeConfig();
  auto good = DialConfig(cfg, {server_->HostPort()});
  ASSERT_TRUE(good.has_value());
  EXPECT_TRUE((*good)->Getwd().has_value());

  cfg.TLSConfig->CAFile = server_->WrongCAFile();
  auto wrong = DialConfig(cfg, {server_->HostPort()});
  // Dialing succeeds even with the wrong authority; the handshake's failure surfaces at the first
  // command.
  ASSERT_TRUE(wrong.has_value());
  auto r = (*wrong)->Getwd();
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().Text().find("certificate verify failed"), std::string::npos) << r.error().Text();

  // The right authority, the wrong name.
  cfg.TLSConfig->CAFile = server_->CAFile();
  // The address dialed stays the same; only the name the certificate is checked against changes.
  cfg.TLSConfig->ServerName = "127.0.0.2";
  auto misnamed = DialConfig(cfg, {server_->HostPort()});
  ASSERT_TRUE(misnamed.has_value());
  EXPECT_FALSE((*misnamed)->Getwd().has_value());

  cfg.TLSConfig->CAFile = server_->WrongCAFile();
  // ServerName is still the wrong one from above, so skipping verification has to overlook both
  // the authority and the name.
  cfg.TLSConfig->InsecureSkipVerify = true;
  auto any = DialConfig(cfg, {server_->HostPort()});
  ASSERT_TRUE(any.has_value());
  auto ok = (*any)->Getwd();
  EXPECT_TRUE(ok.has_value()) << ok.error().Text();
}

INSTANTIATE_TEST_SUITE_P(Modes, FerrantPureFtpd,
                         ::testing::Values(Mode::Plain, Mode::TLS, Mode::ActivePlain, Mode::ActiveTLS),
                         [](const auto& info) {
                           // GoogleTest needs names that are unique and made of letters, digits or
                           // underscores. The default branch stands for ActiveTLS, so a new Mode
                           // needs a case of its own or its name would clash.
                           switch (info.param) {
                             case Mode::Plain: return std::string("Plain");
                             case Mode::TLS: return std::string("ExplicitTLS");
                             case Mode::ActivePlain: return std::string("ActivePlain");
                             default: return std::string("ActiveTLS");
                           }
                         });
INSTANTIATE_TEST_SUITE_P(ExplicitTLS, FerrantPureFtpdTLS, ::testing::Values(Mode::TLS));

}  // namespace

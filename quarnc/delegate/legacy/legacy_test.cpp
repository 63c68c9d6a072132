/*
 * Tests the legacy import from its parsers up to a whole run. The parser tests use literal files
 * and parameter strings. The Import fixture puts in-memory hooks in place of the real ones and
 * records uninstalls and saves in one list, so that their order can be compared, and event texts
 * in another.
 */
#include "quarnc/delegate/legacy/legacy.h"

#include <gtest/gtest.h>

#include "lib/rot13/rot13.h"

namespace quarnc::delegate::legacy {
namespace {

using V = std::vector<std::string>;

TEST(LegacyFile, Formats) {
  using lib::rot13::String;
  // ROT13 undoes itself, so the String that decodes in the parser encodes here. The flag a stays a
  // plain JSON boolean.
  const std::string e = "QUARN_FMT_E\r\n" + std::string(R"({"u":")") + String("user01") + R"(","p":")" +
                        String("Secret!") + R"(","s":")" + String("https://backup.example") + R"(","a":true,"l":")" +
                        String("de_DE") + R"("})";
  struct Case {
    std::string file;
    DiskConfig want;
  };
  // Stored "hfre" reads as "user" and "se_SE" as "fr_FR". The C case takes no language from its
  // file and gets "en_US"; the first D case shows that lines after the sixth are ignored.
  const Case cases[] = {
      {"QUARN_FMT_C\r\n" + String("user01") + "\r\n" + String("pw") + "\r\n" + String("http://s") + "\r\nL",
       {"user01", "pw", "http://s", true, "en_US"}},
      // "Y" as stored decodes to "L": not the auto-login mark.
      {"QUARN_FMT_D\r\nhfre\r\ncj\r\nfreire\r\nY\r\nra_HF\r\nignored\r\n", {"user", "pw", "server", false, "en_US"}},
      {"QUARN_FMT_D\r\nhfre\r\ncj\r\nfreire\r\nL\r\nse_SE", {"user", "pw", "server", true, "fr_FR"}},
      {e, {"user01", "Secret!", "https://backup.example", true, "de_DE"}},
  };
  for (const auto& c : cases) {
    auto r = parsePlsDiskConfig(c.file);
    ASSERT_TRUE(r) << r.error().Text();
    EXPECT_EQ(*r, c.want) << c.file;
  }
}

TEST(LegacyFile, Refused) {
  const std::pair<std::string, std::string> cases[] = {
      {"QUARN_FMT_C\r\nu\r\np\r\ns", "Unsupported file format"},         // one line short
      {"QUARN_FMT_D\r\nu\r\np\r\ns\r\nL", "Unsupported file format"},    // no language line
      {"QUARN_FMT_E\r\n", "Unsupported file format"},                    // 13 bytes: the tag alone
      {"QUARN_FMT_D\nu\np\ns\nL\nen_US\n", "Unsupported file format"},   // line feeds alone
      {"QUARN_FMT_B\r\nu\r\np\r\ns\r\nL\r\nx", "Unsupported file format"},
      {"", "Unsupported file format"},
  };
  for (const auto& [file, text] : cases) {
    auto r = parsePlsDiskConfig(file);
    ASSERT_FALSE(r) << file;
    EXPECT_EQ(r.error().Text(), text);
  }
  // A JSON error is the decoder's own.
  auto r = parsePlsDiskConfig("QUARN_FMT_E\r\n{\"u\":");
  ASSERT_FALSE(r);
  // The input is longer than 13 bytes, so its cut-off JSON reaches the decoder. Only the
  // difference from the parser's own error is checked, not the wording.
  EXPECT_NE(r.error().Text(), "Unsupported file format");
}

TEST(LegacyService, ConfigFileOfItsParameters) {
  const std::pair<std::string, std::string> cases[] = {
      {"-Foo 1 -ConfigFile C:\\p\\cfg.dat -Other", "C:\\p\\cfg.dat"},
      {"-ConfigFile \"/t/l/cfg.dat\"\n", "/t/l/cfg.dat"},
      {"-ConfigFile \"C:\\Documents and Settings\\x\"", "C:\\Documents"},  // ends at the blank
      {"-ConfigFileX a -ConfigFile\tb", "b"},
  };
  for (const auto& [params, path] : cases) {
    auto r = ConfigFileOf(params);
    ASSERT_TRUE(r) << params;
    EXPECT_EQ(*r, path);
  }
  for (const char* bad : {"", "-ConfigFile", "-ConfigFile=x", "-Config x"}) {
    auto r = ConfigFileOf(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().Text(), "Failed to parse service arguments: expected '-ConfigFile PATH', got []string(nil)");
  }
}

class Import : public testing::Test {
 protected:
  void SetUp() override {
    h_.ListServices = [this](const Context&) -> lib::Result<V> { return services_; };
    // The import deletes this path with std::remove itself, not through a hook, so it must not
    // name a file that matters.
    h_.GetAppParameters = [](const Context&, const std::string& s) -> lib::Result<std::string> {
      return "-ConfigFile /cfg/" + s;
    };
    h_.ReadFile = [](const std::string& path) -> lib::Result<std::string> {
      if (path.ends_with(".bad")) return std::string("QUARN_FMT_Z\r\n");
      // The user name is what follows the last dot, in ROT13: "/cfg/quarndispatch.nfre" gives
      // "nfre", read as "aser".
      return "QUARN_FMT_C\r\n" + path.substr(path.rfind('.') + 1) + "\r\ncj\r\nf\r\nL";
    };
    h_.Uninstall = [this](const Context&, const std::string& s) -> Error {
      // Noted before the result is chosen, so a failed uninstall shows in steps_ too.
      steps_.push_back("uninstall " + s);
      return failUninstall_ ? lib::errors::New("exit status 5") : Error();
    };
    h_.Event = [this](const std::string& t) { events_.push_back(t); };
  }
  Error Run() {
    return ImportPreLogonServices(Context::Background(), [this](const std::string& u, const std::string&,
                                                               const std::string&, bool, const std::string&) {
      steps_.push_back("save " + u);
      return Error();
    }, h_);
  }
  Hooks h_;
  V services_;
  V steps_, events_;
  bool failUninstall_ = false;
};

TEST_F(Import, EachLegacyServiceIsRemovedBeforeItsCredentialsAreTaken) {
  // Only the middle two are legacy names. The prefixes end in a dot, so "ordwyn.dispatcher" does
  // not match, while "ordwyn.dispatch." does and saves an empty user name. The first event counts
  // all four.
  services_ = {"Spooler", "quarndispatch.nfre", "ordwyn.dispatch.", "ordwyn.dispatcher"};
  ASSERT_FALSE(Run());
  EXPECT_EQ(steps_, (V{"uninstall quarndispatch.nfre", "save aser", "uninstall ordwyn.dispatch.", "save "}));
  EXPECT_EQ(events_, (V{"Found 4 installed services.",
                        "Found an installed Pre-Logon Service (quarndispatch.nfre), upgrading...",
                        "Found an installed Pre-Logon Service (ordwyn.dispatch.), upgrading..."}));
}

TEST_F(Import, FailuresKeepTheCurrentCredentials) {
  services_ = {"quarndispatch.nfre"};
  failUninstall_ = true;
  Error e = Run();
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "Unregister: exit status 5");
  EXPECT_EQ(steps_, V{"uninstall quarndispatch.nfre"}) << "nothing saved while the service stays";

  steps_.clear();
  // failUninstall_ is still set, but a try at either service would have left its uninstall in
  // steps_. The unknown format of the first ends the run before that.
  services_ = {"quarndispatch.x.bad", "quarndispatch.later"};
  e = Run();
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "Unsupported file format");
  EXPECT_TRUE(steps_.empty()) << "the first failure ends the import";

  // Any error but ErrNotAvailable is reported; that one would end the import without an error.
  h_.ListServices = [](const Context&) -> lib::Result<V> { return lib::Fail(lib::errors::New("no manager")); };
  e = Run();
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "Couldn't list installed services: no manager");
}

TEST(UninstallPLS, OtherServicesAreRefused) {
  config::CommandLineArguments a;
  a.ServiceName = "Spooler";
  // The name is refused before a process is made, so neither net.exe nor sc.exe is started here.
  Error e = TaskUninstallPLS(Context::Background(), a);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "Requested invalid service 'Spooler'");
}

}  // namespace
}  // namespace quarnc::delegate::legacy

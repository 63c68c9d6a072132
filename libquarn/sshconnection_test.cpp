/*
 * Checks how SSH settings become client settings, using real keys: the fixture has ssh-keygen make
 * three ed25519 pairs in a temporary folder, and the tests build known-hosts files from the public
 * halves. Check returns an error or none, so EXPECT_FALSE around it means that the key was
 * accepted and EXPECT_TRUE that it was refused. File lists are passed in explicitly, which keeps
 * the known-hosts files of the machine out of the results. The tests need ssh-keygen and a shell.
 */
#include "libquarn/sshconnection.h"

#include <gtest/gtest.h>
#include <libssh/libssh.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace libquarn {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Key pairs made by ssh-keygen for each test run.
class SSHConnectionTest : public ::testing::Test {
 protected:
  // A failed assertion here makes gtest skip the test body, so no test runs with keys missing.
  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_EQ(Keygen("plain", ""), 0);
    ASSERT_EQ(Keygen("other", ""), 0);
    ASSERT_EQ(Keygen("protected", "s3cret-phrase"), 0);
  }
  int Keygen(const std::string& name, const std::string& passphrase) {
    // The shell sees these values in single quotes, so none of them may contain one. HostLine
    // relies on the key comment being "test".
    std::string cmd = "ssh-keygen -q -t ed25519 -N '" + passphrase + "' -C test -f '" + (dir / name) + "' >/dev/null 2>&1";
    return std::system(cmd.c_str());
  }
  SSHKey PublicKey(const std::string& name) {
    ssh_key k = nullptr;
    // EXPECT rather than ASSERT, since ASSERT works just in functions that return void.
    EXPECT_EQ(ssh_pki_import_pubkey_file((dir / (name + ".pub")).c_str(), &k), SSH_OK);
    return SSHKey(k, ssh_key_free);
  }
  // A known-hosts line: the host patterns and the key of name.pub.
  std::string HostLine(const std::string& hosts, const std::string& name) {
    // The file reads "ssh-ed25519 AAAA... test" and a newline. Cutting at " test" drops both the
    // comment and the newline, so callers add their own line end; base64 has no spaces, so the cut
    // cannot fall inside the key.
    std::string pub = Slurp(dir / (name + ".pub"));
    return hosts + " " + pub.substr(0, pub.find(" test"));
  }
  tests::support::TempDir dir;
};

TEST_F(SSHConnectionTest, AuthenticationByMode) {
  SSHConnection c;
  c.SSHUsername = "tunnel";
  c.SSHPassword = "pw";
  c.SSHPrivateKey = Slurp(dir / "plain");
  // A missing usual file counts as empty, so the host-key part succeeds and the login mode alone
  // decides the outcome.
  std::vector<std::string> none{dir / "absent"};
  // The values just outside the two defined modes. Password and key are both filled in, yet
  // neither is used: the mode is never inferred from the fields.
  for (uint64_t mode : {0u, 3u}) {
    c.SSHAuthMode = mode;
    auto cfg = c.ClientConfig(none);
    ASSERT_TRUE(cfg) << cfg.error().Text();
    EXPECT_TRUE(cfg->Auth.empty()) << mode;
    EXPECT_EQ(cfg->User, "tunnel");
  }
  c.SSHAuthMode = SSHAuthModePassword;
  auto pw = c.ClientConfig(none);
  ASSERT_TRUE(pw);
  ASSERT_EQ(pw->Auth.size(), 1u);
  EXPECT_EQ(pw->Auth[0].kind, SSHAuthMethod::Kind::Password);
  EXPECT_EQ(pw->Auth[0].password, "pw");

  c.SSHAuthMode = SSHAuthModePrivateKey;
  auto key = c.ClientConfig(none);
  ASSERT_TRUE(key) << key.error().Text();
  ASSERT_EQ(key->Auth.size(), 1u);
  EXPECT_EQ(key->Auth[0].kind, SSHAuthMethod::Kind::PublicKey);
  ASSERT_EQ(key->Auth[0].keys.size(), 1u);
  // The parsed key is private and the other one public, so just their public parts are compared.
  EXPECT_EQ(ssh_key_cmp(key->Auth[0].keys[0].get(), PublicKey("plain").get(), SSH_KEY_CMP_PUBLIC), 0);
}

TEST_F(SSHConnectionTest, UnusablePrivateKeyFailsWithoutShowingIt) {
  SSHConnection c;
  c.SSHAuthMode = SSHAuthModePrivateKey;
  std::vector<std::string> none{dir / "absent"};
  // Three ways to fail: a key that needs a passphrase, text that is no key, and a public key where
  // a private one belongs.
  for (const std::string& text : {Slurp(dir / "protected"), std::string("not a key at all"), Slurp(dir / "plain.pub")}) {
    c.SSHPrivateKey = text;
    auto cfg = c.ClientConfig(none);
    ASSERT_FALSE(cfg);
    std::string msg = cfg.error().Text();
    EXPECT_TRUE(msg.starts_with("Parsing SSH private key: ")) << msg;
    EXPECT_EQ(msg.find("BEGIN"), std::string::npos) << msg;
    // substr stops at the end of a short text, so the 16 characters of "not a key at all" are
    // searched for whole.
    EXPECT_EQ(msg.find(text.substr(0, 20)), std::string::npos) << msg;
  }
}

TEST_F(SSHConnectionTest, KnownHostsFileMustBeUsable) {
  SSHConnection c;
  c.SSHCustomAuth_UseKnownHostsFile = true;
  c.SSHAuthMode = SSHAuthModePrivateKey;
  c.SSHPrivateKey = "garbage";  // the known-hosts failure comes first
  struct Case {
    std::string file;
    std::string content;  // written when not empty
  } cases[] = {
      {"", ""},
      {dir / "missing", ""},
      {dir / "garbage", "127.0.0.1 ssh-ed25519 AAAA!!notbase64\n"},
      {dir / "nokey", "127.0.0.1\n"},
      {dir / "marker", "@unknown-marker 127.0.0.1 ssh-ed25519 AAAA\n"},
  };
  // "missing" has no content and is therefore never created, while "nokey" has a host but no blank
  // after it, so no key part is found. The list passed to ClientConfig plays no part, because the
  // custom file is switched on.
  for (const auto& k : cases) {
    if (!k.content.empty()) Write(k.file, k.content);
    c.SSHCustomAuth_KnownHostsFile = k.file;
    auto cfg = c.ClientConfig({});
    ASSERT_FALSE(cfg) << k.file;
    EXPECT_TRUE(cfg.error().Text().starts_with("Known hosts file: ")) << cfg.error().Text();
  }
}

TEST_F(SSHConnectionTest, KnownHostsDecideTheHostKey) {
  std::string file = dir / "known_hosts";
  // Two hosts share the key "plain" through a comma list, "jump" has "other", and the key
  // "protected" is revoked for any host by the "*" pattern.
  Write(file, "# comment\n\n" + HostLine("[127.0.0.1]:2222,otherhost", "plain") + "\n" + HostLine("jump", "other") +
                  "\n@revoked " + HostLine("*", "protected") + "\n");
  SSHConnection c;
  c.SSHCustomAuth_UseKnownHostsFile = true;
  c.SSHCustomAuth_KnownHostsFile = file;
  auto cfg = c.ClientConfig({});
  ASSERT_TRUE(cfg) << cfg.error().Text();
  const auto& check = cfg->HostKey;
  EXPECT_FALSE(check.AcceptsAny());
  EXPECT_FALSE(check.Check("127.0.0.1:2222", PublicKey("plain")));
  EXPECT_FALSE(check.Check("jump:22", PublicKey("other")));
  // No port means the same as port 22, since both give the known-hosts name "jump".
  EXPECT_FALSE(check.Check("jump", PublicKey("other")));
  // The host is listed with another key, which must read as changed and not as unknown.
  lib::Error changed = check.Check("127.0.0.1:2222", PublicKey("other"));
  ASSERT_TRUE(changed);
  EXPECT_NE(changed.Text().find("changed"), std::string::npos) << changed.Text();
  lib::Error unknown = check.Check("127.0.0.1:2223", PublicKey("plain"));
  ASSERT_TRUE(unknown);
  EXPECT_NE(unknown.Text().find("unknown"), std::string::npos) << unknown.Text();
  EXPECT_TRUE(check.Check("jump:22", PublicKey("protected")));  // revoked everywhere

  // Hashed host names, as ssh-keygen -H writes them.
  std::string hashed = dir / "hashed";
  Write(hashed, HostLine("[127.0.0.1]:2222", "plain") + "\n");
  ASSERT_EQ(std::system(("ssh-keygen -q -H -f '" + hashed + "' >/dev/null 2>&1").c_str()), 0);
  // Makes sure that the file really was rewritten with hashes; with plain names left in it the
  // checks below would prove nothing new.
  ASSERT_EQ(Slurp(hashed).rfind("|1|", 0), 0u) << Slurp(hashed);
  c.SSHCustomAuth_KnownHostsFile = hashed;
  auto h = c.ClientConfig({});
  ASSERT_TRUE(h) << h.error().Text();
  EXPECT_FALSE(h->HostKey.Check("127.0.0.1:2222", PublicKey("plain")));
  EXPECT_TRUE(h->HostKey.Check("127.0.0.1:2222", PublicKey("other")));
}

TEST_F(SSHConnectionTest, WithoutTheFlagTheUsualFilesDecide) {
  SSHConnection c;  // flag off, mode 0
  std::string user = dir / "user_known_hosts";
  // Unlike a missing custom file, missing usual files give a working configuration, but one that
  // knows no host and so refuses the key.
  auto none = c.ClientConfig({dir / "absent", dir / "also-absent"});
  ASSERT_TRUE(none) << none.error().Text();
  lib::Error e = none->HostKey.Check("127.0.0.1:2222", PublicKey("plain"));
  ASSERT_TRUE(e);
  EXPECT_NE(e.Text().find("unknown"), std::string::npos) << e.Text();

  Write(user, HostLine("[127.0.0.1]:2222", "plain") + "\n");
  auto listed = c.ClientConfig({user, dir / "absent"});
  ASSERT_TRUE(listed);
  EXPECT_FALSE(listed->HostKey.Check("127.0.0.1:2222", PublicKey("plain")));
  EXPECT_TRUE(listed->HostKey.Check("127.0.0.1:2222", PublicKey("other")));

  auto defaults = DefaultKnownHostsFiles();
  ASSERT_FALSE(defaults.empty());
  // The last entry is fixed, whereas the one before it depends on the account's home folder and
  // may be absent.
  EXPECT_EQ(defaults.back(), "/etc/ssh/ssh_known_hosts");
}

TEST(SSHConnectionJsonTest, AllSevenKeys) {
  // The values go by position, so they must follow the order in which the struct declares its
  // members.
  SSHConnection c{"h:22", "u", 2, "p", "k", true, "/kh", false};
  auto s = lib::json::Marshal(c);
  ASSERT_TRUE(s);
  // The eighth member is false and left out by kOmitEmpty, while an ordinary false flag would
  // still be written.
  EXPECT_EQ(*s, R"({"SSHServer":"h:22","SSHUsername":"u","SSHAuthMode":2,"SSHPassword":"p","SSHPrivateKey":"k","SSHCustomAuth_UseKnownHostsFile":true,"SSHCustomAuth_KnownHostsFile":"/kh"})");
  c.SSHCustomAuth_AllowAnyHostKey = true;
  s = lib::json::Marshal(c);
  ASSERT_TRUE(s);
  EXPECT_NE(s->find(R"("SSHCustomAuth_AllowAnyHostKey":true)"), std::string::npos) << *s;
  SSHConnection back;
  // Unmarshal returns an error or none, so false means success.
  ASSERT_FALSE(lib::json::Unmarshal(*s, back));
  EXPECT_EQ(back, c);
}

TEST_F(SSHConnectionTest, OnlyTheExplicitChoiceAcceptsAnyHostKey) {
  SSHConnection c;
  c.SSHCustomAuth_AllowAnyHostKey = true;
  // With both flags set the choice to accept any key is tested first, so the absent custom file
  // does no harm.
  c.SSHCustomAuth_UseKnownHostsFile = true;
  c.SSHCustomAuth_KnownHostsFile = dir / "absent";  // not read
  auto any = c.ClientConfig({dir / "absent"});
  ASSERT_TRUE(any) << any.error().Text();
  EXPECT_TRUE(any->HostKey.AcceptsAny());
  EXPECT_FALSE(any->HostKey.Check("127.0.0.1:2222", PublicKey("plain")));
  // The same settings now fail: the usual files are no fallback for a custom file that cannot be
  // opened.
  c.SSHCustomAuth_AllowAnyHostKey = false;
  EXPECT_FALSE(c.ClientConfig({dir / "absent"})) << "the custom file decides again";
}

}  // namespace
}  // namespace libquarn

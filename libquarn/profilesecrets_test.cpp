#include <gtest/gtest.h>

#include "lib/json/record.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"

namespace libquarn {
namespace {

namespace crypto = libquarn::crypto;

constexpr const char* kOld = "old password";
constexpr const char* kNew = "new password";

std::string Seal(const std::string& plain, const char* password) {
  return crypto::EncryptString(plain, password, crypto::kFormatMethodARecoverable).value();
}
std::string Open(const std::string& text, const char* password, uint64_t format) {
  auto r = crypto::DecryptString(text, password, int(format));
  return r ? *r : "<fails>";
}
std::string SMBAuth(const std::string& password, uint64_t format) {
  WinSMBAuth a{"\\\\server\\share", "user", password, format};
  return lib::json::Marshal(a).value();
}
WinSMBAuth ReadSMBAuth(const std::string& text) {
  WinSMBAuth a;
  EXPECT_FALSE(lib::json::Unmarshal(text, a));
  return a;
}

// Vault keys plain and sealed, a network-folder share password, a spanned member's,
// and share passwords of a files item and of a stdout item.
UserProfileConfig Profile() {
  UserProfileConfig p;
  p.Destinations.emplace();
  p.Sources.emplace();
  DestinationConfig a;
  a.EncryptedEncryptionKey = Seal("key of a", kOld);
  a.EncryptionKeyEncryptionMethod = crypto::kFormatMethodARecoverable;
  (*p.Destinations)["a"] = a;
  DestinationConfig b;
  b.EncryptedEncryptionKey = "key of b";
  b.DestinationType = DestinationTypeLocal;
  b.LocalcopyWinSMBPassword = Seal("share of b", kOld);
  b.LocalcopyWinSMBPasswordFormat = crypto::kFormatMethodARecoverable;
  (*p.Destinations)["b"] = b;
  DestinationConfig c;
  c.DestinationType = DestinationTypeSpanned;
  DestinationLocation inner, pair;
  inner.LocalcopyWinSMBPassword = "deep share";
  pair.SpanTargets = std::vector<DestinationLocation>{inner};
  c.SpanTargets = std::vector<DestinationLocation>{pair};
  (*p.Destinations)["c"] = c;
  SourceConfig files;
  files.Engine = EngineFile;
  files.EngineProps = std::map<std::string, std::string>{
      {"SMBAUTH1", SMBAuth(Seal("item share", kOld), crypto::kFormatMethodARecoverable)},
      {"smbauth2", SMBAuth("lower case", 0)},
      {"OTHER", "kept"}};
  (*p.Sources)["files"] = files;
  SourceConfig out;
  out.Engine = "engine1/stdout";
  out.EngineProps = std::map<std::string, std::string>{{"SMBAUTH1", SMBAuth("stdout share", 0)}};
  (*p.Sources)["stdout"] = out;
  p.PasswordRecovery = crypto::PassToRKEY(kOld).value();
  return p;
}

TEST(ProfileSecrets, PasswordChangeResealsEverySecret) {
  UserProfileConfig p = Profile();
  const UserProfileConfig before = p;
  ASSERT_FALSE(p.ReEncryptSecrets_ByPassword(kOld, kNew));
  const auto& v = *p.Destinations;
  struct {
    const std::string& text;
    uint64_t format;
    const char* plain;
  } secrets[] = {
      {v.at("a").EncryptedEncryptionKey, v.at("a").EncryptionKeyEncryptionMethod, "key of a"},
      {v.at("b").EncryptedEncryptionKey, v.at("b").EncryptionKeyEncryptionMethod, "key of b"},
      {v.at("b").LocalcopyWinSMBPassword, v.at("b").LocalcopyWinSMBPasswordFormat, "share of b"},
      {v.at("c").SpanTargets->at(0).SpanTargets->at(0).LocalcopyWinSMBPassword,
       v.at("c").SpanTargets->at(0).SpanTargets->at(0).LocalcopyWinSMBPasswordFormat, "deep share"},
  };
  for (const auto& s : secrets) {
    EXPECT_EQ(s.format, uint64_t(crypto::kFormatMethodARecoverable)) << s.plain;
    EXPECT_EQ(Open(s.text, kNew, s.format), s.plain);
    // The format carries no check of the password: a wrong one now and then decrypts
    // to bytes that pass its padding check. What matters is that it never yields the secret.
    EXPECT_NE(Open(s.text, kOld, s.format), s.plain);
  }
  WinSMBAuth item = ReadSMBAuth(p.Sources->at("files").EngineProps->at("SMBAUTH1"));
  EXPECT_EQ(item.PasswordFormat, uint64_t(crypto::kFormatMethodARecoverable));
  EXPECT_EQ(Open(item.Password, kNew, item.PasswordFormat), "item share");
  EXPECT_EQ(item.SharePath, "\\\\server\\share");
  // Empty secrets stay plain and empty.
  EXPECT_EQ(v.at("a").LocalcopyWinSMBPasswordFormat, 0u);
  EXPECT_EQ(v.at("a").LocalcopyWinSMBPassword, "");
  // Untouched: lower-case keys, other properties, items of other engines.
  EXPECT_EQ(p.Sources->at("files").EngineProps->at("smbauth2"),
            before.Sources->at("files").EngineProps->at("smbauth2"));
  EXPECT_EQ(p.Sources->at("files").EngineProps->at("OTHER"), "kept");
  EXPECT_EQ(p.Sources->at("stdout"), before.Sources->at("stdout"));
  // Recovery was on and follows the new password.
  EXPECT_EQ(p.PasswordRecovery, crypto::PassToRKEY(kNew).value());
  EXPECT_TRUE(p.IsRecoveryCodeValid());

  // The recovery key opens them again.
  ASSERT_FALSE(p.ReEncryptSecrets_ByRKEY(crypto::PassToRKEY(kNew).value(), kOld));
  EXPECT_EQ(Open(p.Destinations->at("a").EncryptedEncryptionKey, kOld, crypto::kFormatMethodARecoverable),
            "key of a");
}

TEST(ProfileSecrets, ReEncryptionFailures) {
  UserProfileConfig p = Profile();
  (*p.Destinations)["a"].EncryptedEncryptionKey = crypto::EncryptString("k", kOld, crypto::kFormatMethodA).value();
  (*p.Destinations)["a"].EncryptionKeyEncryptionMethod = crypto::kFormatMethodA;
  lib::Error e = p.ReEncryptSecrets_ByPassword(kOld, kNew);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "Operation is unsupported for this encryption method");

  struct {
    const char* what;
    uint64_t format;
    const char* message;
  } formats[] = {
      {"below the known", 1999, "Bad encryption format"},
      {"from the future", 2003, "Unknown encryption format, probably from the future - is a software upgrade available?"},
      {"beyond 32 bits, not read as 2002", (uint64_t(1) << 32) + 2002,
       "Unknown encryption format, probably from the future - is a software upgrade available?"},
  };
  for (const auto& f : formats) {
    UserProfileConfig q = Profile();
    (*q.Destinations)["b"].LocalcopyWinSMBPasswordFormat = f.format;
    e = q.ReEncryptSecrets_ByPassword(kOld, kNew);
    ASSERT_TRUE(e) << f.what;
    EXPECT_EQ(e.Text(), f.message) << f.what;
    // The failing vault keeps its old key.
    EXPECT_EQ(q.Destinations->at("b").EncryptedEncryptionKey, "key of b");
  }

  for (const char* bad : {"", "not json", "[1]", "5"}) {
    UserProfileConfig q = Profile();
    (*q.Sources)["files"].EngineProps->at("SMBAUTH1") = bad;
    EXPECT_TRUE(q.ReEncryptSecrets_ByPassword(kOld, kNew)) << bad;
  }
  UserProfileConfig q = Profile();
  (*q.Sources)["files"].EngineProps->at("SMBAUTH1") = "null";
  ASSERT_FALSE(q.ReEncryptSecrets_ByPassword(kOld, kNew));
  EXPECT_EQ(q.Sources->at("files").EngineProps->at("SMBAUTH1"),
            R"({"SharePath":"","Username":"","Password":"","PasswordFormat":0})");
}

// A profile whose one vault key is sealed under kOld, as long as a real vault key, so
// that what a wrong key opens is no text by chance.
UserProfileConfig OneSealedVault() {
  UserProfileConfig p;
  p.Destinations.emplace();
  DestinationConfig sealed;
  sealed.EncryptedEncryptionKey = Seal("Kq3vW9zT1pXe7LmN4bR8sY2uH6cJ0dFgA5iOoP", kOld);
  sealed.EncryptionKeyEncryptionMethod = crypto::kFormatMethodARecoverable;
  (*p.Destinations)["a"] = sealed;
  return p;
}

// A wrong key, named prefix and a number, whose padding check passes on text when
// opened by open; empty when none is found.
template <class Open>
std::string LuckyKey(const std::string& text, const std::string& prefix, Open open) {
  for (int i = 0; i < 20000; i++) {
    const std::string candidate = prefix + std::to_string(i);
    if (open(text, candidate, int(crypto::kFormatMethodARecoverable))) return candidate;
  }
  return "";
}

// The sealed form has no check of its own: a wrong password opens about one sealed
// secret in 256 with valid padding by chance. Taken for the right one, it would seal the
// plain secrets under itself, and the right password would never open them again.
TEST(ProfileSecrets, APasswordThatOpensASealedSecretOnlyByChanceIsStale) {
  UserProfileConfig p = OneSealedVault();
  DestinationConfig plain;
  plain.EncryptedEncryptionKey = "key of b";
  (*p.Destinations)["b"] = plain;
  const std::string lucky = LuckyKey(p.Destinations->at("a").EncryptedEncryptionKey, "stale ", crypto::DecryptString);
  ASSERT_FALSE(lucky.empty());
  const UserProfileConfig before = p;
  p.UpgradeEncryptionFormats(lucky);
  EXPECT_EQ(p.Destinations, before.Destinations);
  EXPECT_EQ(Open(p.Destinations->at("b").EncryptedEncryptionKey, kOld, p.Destinations->at("b").EncryptionKeyEncryptionMethod),
            "key of b");
}

TEST(ProfileSecrets, UpgradeSealsPlainSecretsOnly) {
  UserProfileConfig p = Profile();
  p.PasswordRecovery.clear();
  const std::string sealedA = p.Destinations->at("a").EncryptedEncryptionKey;
  p.UpgradeEncryptionFormats(kOld);
  EXPECT_EQ(p.Destinations->at("a").EncryptedEncryptionKey, sealedA);  // 2002 stays as it is
  EXPECT_EQ(p.Destinations->at("b").EncryptionKeyEncryptionMethod, uint64_t(crypto::kFormatMethodARecoverable));
  EXPECT_EQ(Open(p.Destinations->at("b").EncryptedEncryptionKey, kOld, 2002), "key of b");
  EXPECT_EQ(p.Destinations->at("a").LocalcopyWinSMBPasswordFormat, 0u);  // empty stays empty
  // Recovery that is off stays off.
  EXPECT_EQ(p.PasswordRecovery, "");

  // On: refreshed.
  UserProfileConfig on = Profile();
  on.UpgradeEncryptionFormats(kOld);
  EXPECT_EQ(on.PasswordRecovery, crypto::PassToRKEY(kOld).value());

  // A stale password changes nothing.
  UserProfileConfig stale = Profile();
  const UserProfileConfig before = stale;
  stale.UpgradeEncryptionFormats(kNew);
  EXPECT_EQ(stale.Destinations, before.Destinations);
  EXPECT_EQ(stale.Sources, before.Sources);
  EXPECT_EQ(stale.PasswordRecovery, before.PasswordRecovery);

  // All sealed: nothing changes.
  UserProfileConfig done = Profile();
  done.UpgradeEncryptionFormats(kOld);
  const UserProfileConfig once = done;
  done.UpgradeEncryptionFormats(kOld);
  EXPECT_EQ(done.Destinations, once.Destinations);
  EXPECT_EQ(done.Sources, once.Sources);
}

TEST(ProfileSecrets, SetAndCheckPassword) {
  UserProfileConfig p;
  lib::Error e = p.SetPass_Password("7 bytes", 102);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "The account password should be at least 8 characters.");
  EXPECT_EQ(p.PasswordHash, "");

  for (int64_t asked : {int64_t(2), int64_t(0), int64_t(100), int64_t(102)}) {
    ASSERT_FALSE(p.SetPass_Password("8 bytes!", asked)) << asked;
    EXPECT_EQ(p.PasswordFormat, 102) << asked;
    EXPECT_NE(p.PasswordHash, crypto::PassToLKEY("8 bytes!").value());
    EXPECT_TRUE(p.CheckPass_Password("8 bytes!"));
    EXPECT_FALSE(p.CheckPass_Password("8 bytes?"));
    EXPECT_TRUE(p.CheckPass_Lkey(crypto::PassToLKEY("8 bytes!").value()));
  }
  ASSERT_FALSE(p.SetPass_Password("8 bytes!", 1));
  EXPECT_EQ(p.PasswordFormat, 101);
  EXPECT_TRUE(p.CheckPass_Password("8 bytes!"));

  const UserProfileConfig before = p;
  for (int64_t bad : {int64_t(5), int64_t(103), (int64_t(1) << 32) + 102}) {
    e = p.SetPass_Password("8 bytes!", bad);
    ASSERT_TRUE(e) << bad;
    EXPECT_EQ(e.Text(), "Format not LKEY");
    EXPECT_EQ(p.PasswordFormat, before.PasswordFormat);
    EXPECT_EQ(p.PasswordHash, before.PasswordHash);
  }

  // Existing hashes of format 100 still check.
  p.PasswordFormat = 100;
  p.PasswordHash = crypto::PassToLKEY("8 bytes!").value();
  EXPECT_TRUE(p.CheckPass_Password("8 bytes!"));
  EXPECT_FALSE(p.CheckPass_Password("other one"));
}

TEST(ProfileSecrets, RecoveryCodeValidity) {
  UserProfileConfig p = Profile();
  EXPECT_TRUE(p.IsRecoveryCodeValid());
  p.PasswordRecovery = crypto::PassToRKEY(kNew).value();
  EXPECT_FALSE(p.IsRecoveryCodeValid());
  // A stale recovery key is not carried over to the new password.
  const std::string stale = p.PasswordRecovery;
  ASSERT_FALSE(p.ReEncryptSecrets_ByPassword(kOld, kNew));
  EXPECT_EQ(p.PasswordRecovery, stale);
  UserProfileConfig none;
  EXPECT_TRUE(none.IsRecoveryCodeValid());
}

// As with a stale password: a recovery key that passes the padding of the first sealed
// secret by chance does not open it, and a change of password must not renew it.
TEST(ProfileSecrets, ARecoveryKeyThatOpensASealedSecretOnlyByChanceIsNotValid) {
  UserProfileConfig p = OneSealedVault();
  p.PasswordRecovery =
      LuckyKey(p.Destinations->at("a").EncryptedEncryptionKey, "stale recovery key ", crypto::DecryptString_Rkey);
  ASSERT_FALSE(p.PasswordRecovery.empty());
  EXPECT_FALSE(p.IsRecoveryCodeValid());
  const std::string stale = p.PasswordRecovery;
  ASSERT_FALSE(p.ReEncryptSecrets_ByPassword(kOld, kNew));
  EXPECT_EQ(p.PasswordRecovery, stale);
}

}  // namespace
}  // namespace libquarn

/*
 * Tests key files against an in-memory backend: writing, opening and searching them, the errors
 * they give, and the text forms of keys and times. Keys are mostly made with createMasterKey in
 * one store; their JSON, often with a field altered, is then put into another store under a chosen
 * name. That works because opening a file does not compare its name with its hash, and it lets a
 * test fix the listing order and so which failure is met first. The tests share a background
 * context, but each has its own stores.
 */
#include "engine1/repository/key.h"

#include <gtest/gtest.h>

#include <map>

#include "engine1/id.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "libquarn/storage/common/common.h"

namespace engine1::repository {
namespace {

// Files in memory, listed in name order; enough of a Backend for key files.
class KeyStore final : public Backend {
 public:
  // The map's sorted order is the listing order that SearchKey sees.
  std::map<std::string, std::vector<uint8_t>> files;  // names of key files
  // When set, List returns it unwrapped before visiting a key file.
  Error listErr;

  Error AssertValidPrePrefix(const Context&, std::string_view) override { return nullptr; }
  Error Close() override { return nullptr; }
  Error CreateFromAlreadyOpen(const Context&) override { return nullptr; }
  Error DeleteEntireForPrePrefix(const Context&, std::string_view) override { return nullptr; }
  std::shared_ptr<lib::freespace::Information> FreeSpace() override { return nullptr; }
  int64_t GetDownloadedByteCount() override { return 0; }
  int64_t GetUploadedByteCount() override { return 0; }
  Error List(const Context&, const Handle& h, const std::function<Error(const std::string&)>& fn) override {
    if (h.Type != KeyFile) return nullptr;
    if (listErr) return listErr;
    for (const auto& [name, _] : files) {
      // The callback's error comes back wrapped, which makes SearchKey find its own stop signal
      // through the wrapping.
      if (Error e = fn(name)) return lib::errors::Wrap(e, "listing");
    }
    return nullptr;
  }
  Result<size_t> Load(const Context&, const Handle&, std::span<uint8_t>, int64_t) override {
    return lib::Fail(lib::errors::New("not here"));
  }
  Result<std::vector<uint8_t>> LoadFull(const Context&, const Handle& h) override {
    auto it = files.find(h.Name);
    if (h.Type != KeyFile || it == files.end()) return lib::Fail(lib::errors::New("no such file"));
    return it->second;
  }
  Result<std::vector<std::vector<uint8_t>>> LoadMulti(const Context&, const std::vector<LoadMultiParams>&) override {
    return lib::Fail(lib::errors::New("not here"));
  }
  Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context&, const Handle&, int64_t, int64_t) override {
    return lib::Fail(lib::errors::New("not here"));
  }
  bool MaybeEnableCaching() override { return false; }
  Error Remove(const Context&, const Handle& h) override {
    files.erase(h.Name);
    return nullptr;
  }
  Error Save(const Context&, const Handle& h, lib::quantumbuffer::QuantumBuffer& buf) override {
    if (h.Type != KeyFile) return lib::errors::New("not a key file");
    auto r = buf.GetBuffered();
    if (!r) return r.error();
    auto all = lib::io::ReadAll(**r);
    if (!all) return all.error();
    files[h.Name] = *all;
    return nullptr;
  }
  Result<libquarn::storage::common::FileInfo> Stat(const Context&, const Handle&) override {
    return lib::Fail(lib::errors::New("not here"));
  }
  Error StatList(const Context&, const Handle&,
                 const std::function<Error(const libquarn::storage::common::StatListInfo&)>&) override {
    return nullptr;
  }
  void StopNewCachedWrites() override {}
  Result<int64_t> StorageSize(const Context&, std::string_view) override { return 0; }
  Result<bool> Test(const Context&, const Handle& h) override { return files.count(h.Name) > 0; }
};

const Context kCtx = Context::Background();

// Stores a key file's JSON under a name that sorts before or after the others.
void Put(KeyStore& s, const std::string& name, const std::string& json) {
  s.files[name] = std::vector<uint8_t>(json.begin(), json.end());
}

// Only the stored fields are written: user, master and name of k are left out.
std::string Doc(const Key& k) { return *lib::json::Marshal(k); }

TEST(KeyFile, AddThenOpenAndSearch) {
  KeyStore s;
  auto k = createMasterKey(kCtx, s, "secret");
  ASSERT_TRUE(k.has_value()) << k.error().Text();
  ASSERT_EQ(s.files.size(), 1u);
  const auto& stored = s.files.begin()->second;
  EXPECT_EQ(k->Name(), s.files.begin()->first);
  EXPECT_EQ(k->Name(), Hash(stored).String());
  EXPECT_TRUE(k->Valid());
  EXPECT_EQ(k->KDF, "pbkdf2");
  EXPECT_EQ(k->N, 50000);
  EXPECT_EQ(k->R, 0);
  EXPECT_EQ(k->Salt.size(), 64u);

  // Plain JSON with the keys in their order.
  std::string text(stored.begin(), stored.end());
  size_t at = 0;
  for (const char* key : {"{\"created\":\"", "\",\"username\":", ",\"hostname\":", ",\"kdf\":\"pbkdf2\"",
                          ",\"N\":50000", ",\"r\":0", ",\"p\":0", ",\"salt\":\"", ",\"data\":\""}) {
    // Each fragment is sought from where the one before began, so a member out of order is not
    // found and fails the test.
    size_t p = text.find(key, at);
    ASSERT_NE(p, std::string::npos) << key << " in " << text;
    at = p;
  }
  // The sealed master key is a compressed object.
  crypto::Bytes frame;
  // Opens the seal with the user key but leaves the content compressed, so that the frame's first
  // byte can be looked at.
  ASSERT_TRUE(crypto::DecryptNoUncompress(k->user, frame, k->Data).has_value());
  EXPECT_EQ(frame[0], crypto::kFrameZstd);

  auto opened = OpenKey(kCtx, s, k->Name(), "secret");
  ASSERT_TRUE(opened.has_value()) << opened.error().Text();
  EXPECT_EQ(opened->master.Encrypt.bytes, k->master.Encrypt.bytes);
  EXPECT_EQ(opened->master.MAC.R, k->master.MAC.R);
  EXPECT_TRUE(opened->master.MAC.masked);
  EXPECT_EQ(opened->Name(), k->Name());

  auto wrong = OpenKey(kCtx, s, k->Name(), "guess");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), crypto::ErrUnauthenticated());

  // A second password around the same master key: different salt, data and name.
  auto second = AddKey(kCtx, s, "secret", &k->master);
  ASSERT_TRUE(second.has_value());
  // The password is "secret" again and the master key is the same; a new salt is enough to change
  // the user key, and with it the sealed data and the hash that names the file.
  EXPECT_NE(second->Name(), k->Name());
  EXPECT_NE(second->Salt, k->Salt);
  EXPECT_NE(second->Data, k->Data);

  auto found = SearchKey(kCtx, s, "secret");
  ASSERT_TRUE(found.has_value());
  // Both files open with this password and their hashes decide which is listed first, so only the
  // master key they share is compared.
  EXPECT_EQ(found->master.Encrypt.bytes, k->master.Encrypt.bytes);

  EXPECT_EQ(String(nullptr), "<Key nil>");
  // rfind with position 0 matches only at the start, so the date after the prefix is left
  // unchecked.
  EXPECT_EQ(opened->String().rfind("<Key of " + k->Username + "@" + k->Hostname + ", created on ", 0), 0u);
}

TEST(KeyFile, SearchSkipsOtherPasswordsAndBrokenFiles) {
  KeyStore s;
  // With nothing listed the callback never runs, so neither a refusal nor a failure is recorded
  // and the search falls through to its last return.
  EXPECT_EQ(SearchKey(kCtx, s, "pw").error(), ErrNoKeyFound());
  EXPECT_EQ(ErrNoKeyFound().Text(), "Couldn't decrypt Vault contents");

  KeyStore source;
  auto mine = createMasterKey(kCtx, source, "pw");
  auto other = createMasterKey(kCtx, source, "other");
  ASSERT_TRUE(mine.has_value() && other.has_value());

  Key unsupported = *other;
  unsupported.KDF = "argon2";
  // Listed in name order: the broken and foreign files come first.
  Put(s, "0-other", Doc(*other));
  Put(s, "1-unsupported", Doc(unsupported));
  Put(s, "2-not-json", "{\"created\":");
  Put(s, "9-mine", Doc(*mine));
  // 0-other is refused, 1-unsupported becomes the first failure, 2-not-json fails to decode and is
  // passed over, then 9-mine opens and ends the listing.
  auto found = SearchKey(kCtx, s, "pw");
  ASSERT_TRUE(found.has_value()) << found.error().Text();
  EXPECT_EQ(found->Name(), "9-mine");

  // A wrong password beside damaged files: a sound file refused it, so the password is
  // what is reported, not the damage.
  s.files.erase("9-mine");
  auto wrong = SearchKey(kCtx, s, "pw");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), ErrNoKeyFound()) << wrong.error().Text();

  // Only damaged files: the first one's error is the result.
  s.files.erase("0-other");
  auto none = SearchKey(kCtx, s, "pw");
  ASSERT_FALSE(none.has_value());
  // 1-unsupported is listed before 2-not-json, so its error is kept and the decoding error
  // dropped.
  EXPECT_EQ(none.error().Text(), "Unsupported KDF (was this Vault created with a newer software version?)");

  // Only other passwords: the plain not-found error.
  s.files.erase("1-unsupported");
  s.files.erase("2-not-json");
  Put(s, "0-other", Doc(*other));
  EXPECT_EQ(SearchKey(kCtx, s, "pw").error(), ErrNoKeyFound());

  // The storage's listing error.
  s.listErr = lib::errors::New("listing refused");
  // List fails before a key is tried, and SearchKey hands that error on as it is.
  EXPECT_EQ(SearchKey(kCtx, s, "pw").error(), s.listErr);
}

TEST(KeyFile, OpenErrors) {
  KeyStore source;
  auto k = createMasterKey(kCtx, source, "pw");
  ASSERT_TRUE(k.has_value());
  KeyStore s;
  struct Case {
    std::string name, doc, err;
  };
  // The cases start from copies of one good key, each altered to fail at one chosen step of
  // OpenKey.
  Key emptySalt = *k;
  emptySalt.Salt.clear();
  Key scryptShort = *k;
  scryptShort.KDF = "scrypt";
  scryptShort.N = 1024;
  scryptShort.R = 8;
  scryptShort.P = 1;
  // Cuts the salt from 64 to 32 bytes. The cost values 1024, 8 and 1 are ones that
  // ReadsScryptKeyFiles opens with a 64-byte salt, so the length alone causes the error.
  scryptShort.Salt.resize(32);
  Key unsupported = *k;
  unsupported.KDF = "bcrypt";
  // A master key whose "encrypt" is all zero, sealed properly under the user key.
  crypto::Key zero = k->master;
  zero.Encrypt.bytes.fill(0);
  Key zeroMaster = *k;
  // Sealed with k's own user key, so password, seal and JSON all pass and the refusal comes from
  // OpenKey's final Valid() check.
  zeroMaster.Data = *crypto::Encrypt(k->user, lib::io::AsBytes(*crypto::MarshalKey(zero)), true);
  Key badMasterJSON = *k;
  badMasterJSON.Data = *crypto::Encrypt(k->user, lib::io::AsBytes(std::string("not json")), true);
  const std::vector<Case> cases = {
      {"empty salt", Doc(emptySalt), "KDF called with empty salt"},
      {"short scrypt salt", Doc(scryptShort), "scrypt() called with invalid salt bytes (len 32)"},
      {"unsupported", Doc(unsupported), "Unsupported KDF (was this Vault created with a newer software version?)"},
      {"zero master", Doc(zeroMaster), "Invalid key for repository"},
  };
  for (const Case& c : cases) {
    Put(s, c.name, c.doc);
    auto r = OpenKey(kCtx, s, c.name, "pw");
    ASSERT_FALSE(r.has_value()) << c.name;
    EXPECT_EQ(r.error().Text(), c.err) << c.name;
  }
  Put(s, "bad master json", Doc(badMasterJSON));
  auto r = OpenKey(kCtx, s, "bad master json", "pw");
  ASSERT_FALSE(r.has_value());
  // This prefix comes from crypto::UnmarshalKey, whose error OpenKey returns unchanged; only the
  // start is compared, as the decoder's own wording follows.
  EXPECT_EQ(r.error().Text().rfind("Unmarshal: ", 0), 0u) << r.error().Text();

  Put(s, "garbage", "[1,2");
  auto g = LoadKey(kCtx, s, "garbage");
  ASSERT_FALSE(g.has_value());
  EXPECT_EQ(g.error().Text().rfind("Unmarshal: ", 0), 0u);
  // A read failure passes through without the prefix, which tells it from bad JSON.
  EXPECT_EQ(LoadKey(kCtx, s, "missing").error().Text(), "no such file");
}

// Checks that scrypt key files open and how times are written out. AddKey writes only pbkdf2, so
// the file is put together by hand, with the derivation's parameters stored beside the sealed
// master key.
TEST(KeyFile, ReadsScryptKeyFiles) {
  // A key file as an older writer made it: scrypt with N=1024, r=8, p=1.
  KeyStore s;
  crypto::Bytes salt(64, 7);
  auto user = crypto::KDF_Scrypt(1024, 8, 1, salt, "pw");
  ASSERT_TRUE(user.has_value());
  crypto::Key master = crypto::NewRandomKey();
  Key k;
  k.Created = lib::json::Time::FromUnix(1600000000, 123000000, 3600);
  k.Username = "ann";
  k.Hostname = "box";
  k.KDF = "scrypt";
  k.N = 1024;
  k.R = 8;
  k.P = 1;
  k.Salt = salt;
  k.Data = *crypto::Encrypt(*user, lib::io::AsBytes(*crypto::MarshalKey(master)), true);
  Put(s, "k", Doc(k));
  auto opened = SearchKey(kCtx, s, "pw");
  ASSERT_TRUE(opened.has_value()) << opened.error().Text();
  EXPECT_EQ(opened->master.Encrypt.bytes, master.Encrypt.bytes);
  EXPECT_EQ(opened->Created, k.Created);
  // The zone's name comes from the machine's zone when its offset matches.
  EXPECT_EQ(LongTimeText(lib::json::Time::FromUnix(1600000000, 123000000, 0)).rfind("2020-09-13 12:26:40.123 +0000 ", 0),
            0u);
  EXPECT_EQ(LongTimeText(lib::json::Time::FromUnix(1600000000, 0, 0)).rfind("2020-09-13 12:26:40 +0000 ", 0), 0u);
  // 5 * 3600 + 1800 is 19800 seconds, shown as +0530, which moves 12:26:40 to 17:56:40; 500 ns
  // becomes .0000005. The match stops before the zone name, which depends on the machine.
  EXPECT_EQ(LongTimeText(lib::json::Time::FromUnix(1600000000, 500, 5 * 3600 + 1800)).rfind(
                "2020-09-13 17:56:40.0000005 +0530 ", 0),
            0u);
}

}  // namespace
}  // namespace engine1::repository

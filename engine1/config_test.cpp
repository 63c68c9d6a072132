/*
 * Tests creating, encoding and loading the repository configuration, and the JSON forms of IDs and
 * blob types. Loading runs against a fake loader that hands a prepared document to the real
 * decoder, so the decoding and the checks after it are both exercised. The ID and blob type tests
 * go through a small record that has only those two members.
 */
#include "engine1/config.h"

#include <gtest/gtest.h>

#include "engine1/blob.h"
#include "lib/fmt/sprintf.h"

namespace engine1 {
namespace {

// Hands a fixed document to the decoder, or fails as a storage would.
class FakeLoader final : public JSONUnpackedLoader {
 public:
  Error LoadJSONUnpacked(const Context&, const FileType& t, const engine1::ID& id,
                         const std::function<Error(std::string_view)>& decode) override {
    calls++;
    type = t;
    asked = id;
    // Fails before decode is called, as when the file cannot be read at all. Otherwise the
    // decoder's own error is passed on.
    if (fail) return fail;
    return decode(doc);
  }
  std::string doc;
  Error fail;
  int calls = 0;
  FileType type;
  engine1::ID asked;
};

std::string ConfigDoc(uint64_t version, chunker::Pol pol) {
  // The polynomial's placeholder has no quotes around it because MarshalJSON supplies them.
  return lib::fmt::Sprintf("{\"version\":%d,\"id\":\"%s\",\"chunker_polynomial\":%s}", version,
                           Hash(std::string_view("repo")).String(), pol.MarshalJSON());
}

TEST(Config, CreateAndEncode) {
  auto cfg = CreateConfig();
  ASSERT_TRUE(cfg.has_value());
  EXPECT_EQ(cfg->Version, kRepoVersion);
  EXPECT_TRUE(cfg->Version.UniformPackTypes());
  EXPECT_FALSE(kMinRepoVersion.UniformPackTypes());
  EXPECT_TRUE(ParseID(cfg->ID).has_value());
  EXPECT_TRUE(cfg->ChunkerPolynomial.Irreducible());
  auto other = CreateConfig();
  // Guards against a constant ID: two configurations must not share one.
  EXPECT_NE(cfg->ID, other->ID);

  Config c{kRepoVersion, std::string(64, 'a'), chunker::Pol(0x3f)};
  auto text = lib::json::Marshal(c);
  ASSERT_TRUE(text.has_value());
  // Pins the stored form: the member order, the version as a plain number, and the polynomial in
  // hex without a 0x prefix.
  EXPECT_EQ(*text, "{\"version\":5002,\"id\":\"" + std::string(64, 'a') + "\",\"chunker_polynomial\":\"3f\"}");
}

TEST(Config, LoadChecksVersionAndPolynomial) {
  chunker::Pol good = *chunker::RandomPolynomial();
  // RandomPolynomial always sets bit 0, so the XOR is certain to clear it.
  chunker::Pol reducible(good.Value() ^ 1);  // no constant term: divisible by x
  ASSERT_FALSE(reducible.Irreducible());
  struct Case {
    uint64_t version;
    chunker::Pol pol;
    std::string err;
  };
  // 5000 and 5003 lie just outside the accepted range of 5001 to 5002. They carry a good
  // polynomial, so only the version can be the cause of the refusal; the reducible one comes with
  // an accepted version for the same reason.
  const std::vector<Case> cases = {
      {5000, good, "This Storage Vault was created with older software and cannot be used."},
      {5003, good, "This Storage Vault is from the future. Please check if updated software is available."},
      {5001, reducible, "This Storage Vault was created improperly (4)"},
      {5001, good, ""},
      {5002, good, ""},
  };
  for (const Case& c : cases) {
    FakeLoader l;
    l.doc = ConfigDoc(c.version, c.pol);
    auto cfg = LoadConfig(Context::Background(), l);
    EXPECT_EQ(l.type, ConfigFile);
    EXPECT_TRUE(l.asked.IsNull());
    if (c.err.empty()) {
      ASSERT_TRUE(cfg.has_value()) << c.version << ": " << cfg.error().Text();
      EXPECT_EQ(cfg->Version.value, c.version);
      EXPECT_EQ(cfg->ChunkerPolynomial, c.pol);
      EXPECT_EQ(cfg->ID, Hash(std::string_view("repo")).String());
    } else {
      ASSERT_FALSE(cfg.has_value()) << c.version;
      EXPECT_EQ(cfg.error().Text(), c.err);
    }
  }
  // The loader's error must come back equal to the one it gave, without wrapping, so that callers
  // can still compare it.
  FakeLoader failing;
  Error storage = lib::errors::New("no such file");
  failing.fail = storage;
  auto r = LoadConfig(Context::Background(), failing);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), storage);
}

// A minimal record that takes ID and BlobType through their JSON codecs.
struct Holder {
  engine1::ID ID;
  BlobType Type;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("id", &Holder::ID), Member("type", &Holder::Type));
  }
};

TEST(IDJSON, WriteAndRead) {
  Holder h{Hash(std::string_view("abc")), TreeBlob};
  auto text = lib::json::Marshal(h);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "{\"id\":\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\",\"type\":1}");
  Holder back;
  // Unmarshal returns an Error that is false on success, so ASSERT_FALSE here means that decoding
  // worked.
  ASSERT_FALSE(lib::json::Unmarshal(*text, back));
  EXPECT_EQ(back.ID, h.ID);
  EXPECT_EQ(back.Type, TreeBlob);

  // Fewer digits set only the leading bytes.
  Holder partial;
  // Two bytes are given, so bytes[2] keeps its zero; the absent type is no error either.
  ASSERT_FALSE(lib::json::Unmarshal("{\"id\":\"0102\"}", partial));
  EXPECT_EQ(partial.ID.bytes[0], 1);
  EXPECT_EQ(partial.ID.bytes[1], 2);
  EXPECT_EQ(partial.ID.bytes[2], 0);

  struct Bad {
    std::string doc, err;
  };
  // An odd digit count, a character that is not hex, and 66 digits where an ID holds 64: each is
  // refused with its own message.
  const Bad bad[] = {
      {"{\"id\":\"012\"}", "hex.Decode: odd length hex string"},
      {"{\"id\":\"0x\"}", "hex.Decode: invalid byte: U+0078 'x'"},
      {"{\"id\":\"" + std::string(66, '0') + "\"}", "hex.Decode: ID text of 66 digits is longer than 64"},
  };
  for (const Bad& b : bad) {
    Holder x;
    Error e = lib::json::Unmarshal(b.doc, x);
    ASSERT_TRUE(e) << b.doc;
    EXPECT_EQ(e.Text(), b.err);
  }
  Holder x;
  Error notString = lib::json::Unmarshal("{\"id\":12}", x);
  ASSERT_TRUE(notString);
  // Only the prefix is compared, leaving the rest of the reader's message free to change.
  EXPECT_EQ(notString.Text().rfind("Unmarshal: ", 0), 0u) << notString.Text();
  // The type must fit 0 to 255: 256 and -1 are refused, and 255 is read exactly, into the same
  // record that the failed attempts used.
  EXPECT_TRUE(lib::json::Unmarshal("{\"type\":256}", x));
  EXPECT_TRUE(lib::json::Unmarshal("{\"type\":-1}", x));
  EXPECT_FALSE(lib::json::Unmarshal("{\"type\":255}", x));
  EXPECT_EQ(x.Type.value, 255);
}

}  // namespace
}  // namespace engine1

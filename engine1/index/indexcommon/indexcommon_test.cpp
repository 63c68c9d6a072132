/*
 * Pins down the exact bytes of the index document, which forms the streaming decoder takes or
 * refuses, and how the plain records decode. ListStore supplies entries to the writer and Encode
 * gives the resulting text; Decode runs the streaming decoder over a text and keeps the blobs
 * handed on before any failure. Id, Hex, Blob and Pack build IDs and document parts by hand, so
 * that expected texts and malformed input do not depend on the writer under test.
 */
#include "engine1/index/indexcommon/indexcommon.h"

#include <gtest/gtest.h>

#include <map>

namespace engine1::index::indexcommon {
namespace {

// Every byte gets the same value, so bytes[0] alone gives the number back; the round trip test
// relies on this.
engine1::ID Id(uint8_t first) {
  engine1::ID id;
  id.bytes.fill(first);
  return id;
}

// The full text of the ID as a document holds it. Error messages use the shorter Str, such as
// 'abababab'.
std::string Hex(uint8_t first) { return Id(first).String(); }

// The least store for the pack-list builder: entries in storing order.
class ListStore final : public Index {
 public:
  std::vector<PackedBlob> entries;
  Error AddToSupersedes(const std::vector<engine1::ID>&) override { return nullptr; }
  Error Close() override { return nullptr; }
  // Keeps the contract that GeneratePackList needs: storing order, and the callback's first error
  // returned unchanged.
  Error Each(const Context& ctx, const EachFunc& fn) override {
    for (const auto& e : entries) {
      if (Error err = ctx.Err()) return err;
      if (Error err = fn(ctx, e)) return err;
    }
    return nullptr;
  }
  Error Encode(lib::io::Writer& w) override { return EncodeIndex(*this, supersedes, w); }
  Result<bool> Final() override { return false; }
  // Only writes the document: Final goes on returning false, and Store still accepts entries
  // afterwards.
  Error Finalize(lib::io::Writer& w) override { return Encode(w); }
  Result<bool> Full() override { return false; }
  Result<engine1::ID> ID() override { return engine1::ID{}; }
  Result<uint64_t> Length() override { return entries.size(); }
  Result<std::vector<PackedBlob>> ListPack(const engine1::ID&) override { return std::vector<PackedBlob>{}; }
  Result<std::vector<PackedBlob>> LookupAll(const engine1::ID&, BlobType) override {
    return std::vector<PackedBlob>{};
  }
  Result<PackedBlob> LookupAny(const engine1::ID&, BlobType) override { return lib::Fail(ErrItemNotFound()); }
  Result<std::set<engine1::ID>> Packs() override { return std::set<engine1::ID>{}; }
  Error SetID(const engine1::ID&) override { return nullptr; }
  Error Store(const PackedBlob& pb) override {
    entries.push_back(pb);
    return nullptr;
  }
  Result<std::vector<engine1::ID>*> Supersedes() override { return &supersedes; }
  std::vector<engine1::ID> supersedes;
};

std::string Encode(ListStore& s) {
  lib::io::BufferWriter w;
  // A failed expectation here does not stop the calling test, which then compares whatever text
  // was written.
  Error err = s.Encode(w);
  EXPECT_FALSE(err) << err.Text();
  return w.String();
}

TEST(IndexDocument, EmptyStoreIsTwelveBytes) {
  ListStore s;
  std::string doc = Encode(s);
  // The empty supersedes list is left out, key included: nine bytes up to the colon, two brackets
  // and the closing brace make 12.
  EXPECT_EQ(doc, "{\"packs\":[]}");
  EXPECT_EQ(doc.size(), 12u);
}

TEST(IndexDocument, OneSupersededFileAndOneBlob) {
  ListStore s;
  s.supersedes = {Id(0xaa)};
  // PackedBlob takes pack, blob, length, offset, type, while BlobJSON takes type, offset, length
  // after its ID. So 123 is the length and 0 the offset.
  s.Store(PackedBlob{Id(0x01), Id(0x02), 123, 0, DataBlob}).Ignore();
  EXPECT_EQ(Encode(s), "{\"supersedes\":[\"" + Hex(0xaa) + "\"],\"packs\":[{\"id\":\"" + Hex(0x01) +
                           "\",\"blobs\":[{\"id\":\"" + Hex(0x02) + "\",\"type\":0,\"offset\":0,\"length\":123}]}]}");
}

TEST(IndexDocument, PacksInWalkOrderAndBlobsGrouped) {
  ListStore s;
  // Pack 5 is met first and again after pack 3. The list must show 5 with both its blobs and then
  // 3, which neither sorting by ID nor starting a new record at each change of pack would give.
  s.Store(PackedBlob{Id(0x05), Id(0x10), 10, 0, TreeBlob}).Ignore();
  s.Store(PackedBlob{Id(0x03), Id(0x11), 20, 0, DataBlob}).Ignore();
  // The largest 64-bit unsigned value: it must be written digit for digit, with no sign and no
  // rounding.
  s.Store(PackedBlob{Id(0x05), Id(0x12), 18446744073709551615ull, 10, DataBlob}).Ignore();
  auto packs = GeneratePackList(s);
  ASSERT_TRUE(packs.has_value());
  ASSERT_EQ(packs->size(), 2u);
  EXPECT_EQ((*packs)[0]->ID, Id(0x05));
  ASSERT_EQ((*packs)[0]->Blobs.size(), 2u);
  EXPECT_EQ((*packs)[0]->Blobs[1], (BlobJSON{Id(0x12), DataBlob, 10, 18446744073709551615ull}));
  EXPECT_EQ((*packs)[1]->ID, Id(0x03));
  EXPECT_EQ(Encode(s), "{\"packs\":[{\"id\":\"" + Hex(5) + "\",\"blobs\":[{\"id\":\"" + Hex(0x10) +
                           "\",\"type\":1,\"offset\":0,\"length\":10},{\"id\":\"" + Hex(0x12) +
                           "\",\"type\":0,\"offset\":10,\"length\":18446744073709551615}]},{\"id\":\"" + Hex(3) +
                           "\",\"blobs\":[{\"id\":\"" + Hex(0x11) + "\",\"type\":0,\"offset\":0,\"length\":20}]}]}");
}

TEST(IndexDocument, UnwrittenPackIsRefusedAndNothingWritten) {
  ListStore s;
  s.Store(PackedBlob{Id(0x01), Id(0x02), 1, 0, DataBlob}).Ignore();
  // The valid entry before this one matters: it shows that the whole list is built before the
  // first byte goes out, as the size of 0 below confirms.
  s.Store(PackedBlob{engine1::ID{}, Id(0xab), 1, 0, DataBlob}).Ignore();
  lib::io::BufferWriter w;
  Error err = s.Encode(w);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "Failed to serialize index: blob 'abababab' contained in unwritten pack <data/[null]>");
  EXPECT_EQ(w.Size(), 0u);
}

struct Decoded {
  // Filled by the callback, so it keeps the accepted entries even when result holds an error.
  std::vector<std::pair<engine1::ID, BlobJSON>> blobs;
  Result<std::vector<engine1::ID>> result = std::vector<engine1::ID>{};
};

// failAt is the number of blobs accepted before the callback refuses: 2 refuses the third, and -1
// matches no count.
Decoded Decode(const std::string& doc, int failAt = -1) {
  Decoded d;
  lib::io::BytesReader br(doc);
  // Gives the byte reader the Close that the decoder's parameter type asks for.
  struct RC final : lib::io::ReadCloser {
    lib::io::BytesReader& r;
    explicit RC(lib::io::BytesReader& b) : r(b) {}
    Result<size_t> Read(std::span<uint8_t> p) override { return r.Read(p); }
    Error Close() override { return nullptr; }
  } rc(br);
  d.result = DecodeJsonIndexStreaming(rc, [&](const engine1::ID& pack, const BlobJSON& b) -> Error {
    if (static_cast<int>(d.blobs.size()) == failAt) return lib::errors::New("callback refused");
    d.blobs.emplace_back(pack, b);
    return nullptr;
  });
  return d;
}

// type is a plain int so that callers can also write values the decoder must refuse, such as 256
// and -1.
std::string Blob(uint8_t id, int type = 0, uint64_t off = 0, uint64_t len = 1) {
  return "{\"id\":\"" + Hex(id) + "\",\"type\":" + std::to_string(type) + ",\"offset\":" + std::to_string(off) +
         ",\"length\":" + std::to_string(len) + "}";
}
// blobs is pasted in as it is; the caller puts the commas between entries.
std::string Pack(uint8_t id, const std::string& blobs) { return "{\"id\":\"" + Hex(id) + "\",\"blobs\":[" + blobs + "]}"; }

TEST(DecodeStreaming, RoundTripOfTheWriter) {
  ListStore s;
  s.supersedes = {Id(0xaa), Id(0xbb)};
  // Spreads 20 entries over packs 1, 2 and 3 in turn, so grouping has to reorder them. The blob
  // IDs run from 100 to 119 and fit one byte.
  for (int i = 0; i < 20; i++) {
    s.Store(PackedBlob{Id(static_cast<uint8_t>(1 + i % 3)), Id(static_cast<uint8_t>(100 + i)),
                       static_cast<uint64_t>(i * 10), static_cast<uint64_t>(i), i % 2 ? TreeBlob : DataBlob})
        .Ignore();
  }
  Decoded d = Decode(Encode(s));
  ASSERT_TRUE(d.result.has_value()) << d.result.error().Text();
  EXPECT_EQ(*d.result, s.supersedes);
  ASSERT_EQ(d.blobs.size(), 20u);
  std::map<uint8_t, int> perPack;
  for (auto& [pack, b] : d.blobs) {
    perPack[pack.bytes[0]]++;
    // Entries come back pack by pack and not in storing order, so the index is recovered from the
    // blob ID. ID 103 gives i = 3: pack 1, length 30, offset 3, a tree blob.
    uint8_t i = static_cast<uint8_t>(b.ID.bytes[0] - 100);
    EXPECT_EQ(pack, Id(static_cast<uint8_t>(1 + i % 3)));
    EXPECT_EQ(b.Length, i * 10u);
    EXPECT_EQ(b.Offset, i);
    EXPECT_EQ(b.Type, i % 2 ? TreeBlob : DataBlob);
  }
  // Pack 1 gets i = 0, 3, 6, 9, 12, 15 and 18.
  EXPECT_EQ(perPack[1], 7);
}

TEST(DecodeStreaming, AcceptedForms) {
  {
    // The shortest accepted document: without any key, "packs" is not demanded.
    Decoded d = Decode("{}");
    ASSERT_TRUE(d.result.has_value());
    EXPECT_TRUE(d.result->empty());
    EXPECT_TRUE(d.blobs.empty());
  }
  {
    // White space between tokens, a null supersedes list, blob keys in another order
    // with an extra key, and trailing text after the document.
    Decoded d = Decode(" { \"supersedes\" : null ,\n \"packs\" : [ {\"id\":\"" + Hex(1) +
                       "\", \"blobs\": [ {\"length\":7,\"extra\":{\"a\":[1,2]},\"offset\":3,\"type\":1,\"id\":\"" +
                       Hex(9) + "\"} ] } ] } trailing");
    ASSERT_TRUE(d.result.has_value()) << d.result.error().Text();
    EXPECT_TRUE(d.result->empty());
    ASSERT_EQ(d.blobs.size(), 1u);
    // The values 3 and 7 arrive in the right fields although length stands first in the text and
    // the extra key holds a nested value.
    EXPECT_EQ(d.blobs[0].second, (BlobJSON{Id(9), TreeBlob, 3, 7}));
  }
}

TEST(DecodeStreaming, MalformedDocuments) {
  struct Case {
    std::string name, doc, err;
    // How many blobs the callback had received when the error came.
    size_t accepted;
  };
  // The accepted counts show how late an error can appear. A "supersedes" after the packs is
  // noticed only where the document should close, when both blobs are already handed on; a key
  // between "id" and "blobs" stops the decoder before the first.
  const std::vector<Case> cases = {
      {"not an object", "[]", "expected {", 0},
      {"packs then supersedes", "{\"packs\":[" + Pack(1, Blob(2) + "," + Blob(3)) + "],\"supersedes\":[]}",
       "expected }", 2},
      {"singular pack", "{\"pack\":[]}", "unexpected key", 0},
      {"supersedes without packs", "{\"supersedes\":[]}", "expected \"packs\"", 0},
      {"supersedes then other key", "{\"supersedes\":[],\"x\":[]}", "expected \"packs\"", 0},
      {"packs null", "{\"packs\":null}", "expected [", 0},
      {"pack not an object", "{\"packs\":[1]}", "expected {", 0},
      {"key between id and blobs",
       "{\"packs\":[{\"id\":\"" + Hex(1) + "\",\"x\":1,\"blobs\":[" + Blob(2) + "]}]}", "expected \"blobs\"", 0},
      {"blobs before id", "{\"packs\":[{\"blobs\":[" + Blob(2) + "],\"id\":\"" + Hex(1) + "\"}]}", "expected \"id\"",
       0},
      {"blobs not an array", "{\"packs\":[{\"id\":\"" + Hex(1) + "\",\"blobs\":{}}]}", "expected [", 0},
      {"key after blobs", "{\"packs\":[{\"id\":\"" + Hex(1) + "\",\"blobs\":[" + Blob(2) + "],\"x\":1}]}",
       "expected }", 1},
      {"bad pack id", "{\"packs\":[{\"id\":\"zz\",\"blobs\":[]}]}", "hex.Decode: invalid byte: U+007A 'z'", 0},
  };
  for (const Case& c : cases) {
    Decoded d = Decode(c.doc);
    ASSERT_FALSE(d.result.has_value()) << c.name;
    EXPECT_EQ(d.result.error().Text(), c.err) << c.name;
    EXPECT_EQ(d.blobs.size(), c.accepted) << c.name;
  }
  // Reader errors: the token reader's own texts, returned unchanged.
  for (std::string doc : {std::string("{\"packs\":[") + Pack(1, Blob(2)), std::string("{\"packs\":[{]}"),
                          std::string(""), "{\"packs\":[" + Pack(1, Blob(2, 256))  + "]}",
                          "{\"packs\":[" + Pack(1, Blob(2, -1)) + "]}",
                          "{\"packs\":[" + Pack(1, "{\"offset\":18446744073709551616}") + "]}"}) {
    // The inputs are a text cut off after a pack, a bracket that does not match, an empty text,
    // types 256 and -1, and an offset of 2^64, one more than 64 bits hold. Only the failure is
    // checked, not its wording.
    Decoded d = Decode(doc);
    EXPECT_FALSE(d.result.has_value()) << doc;
  }
}

// The document is decoded as it is read: the first entries are handed on long before
// the stream's end, so memory grows with what the callback keeps, not with the text.
TEST(DecodeStreaming, EntriesArriveWhileTheStreamIsRead) {
  std::string blobs;
  // IDs repeat after 256 blobs, which the decoder accepts; the offset i is what tells the entries
  // apart.
  for (int i = 0; i < 20000; i++) blobs += (i ? "," : "") + Blob(static_cast<uint8_t>(i), i % 2, i, 1);
  const std::string doc = "{\"packs\":[" + Pack(1, blobs) + "]}";
  ASSERT_GT(doc.size(), 1000000u);
  struct Counting final : lib::io::ReadCloser {
    lib::io::BytesReader r;
    size_t read = 0;
    explicit Counting(const std::string& d) : r(d) {}
    // Short reads of a few bytes, as a slow stream delivers them.
    Result<size_t> Read(std::span<uint8_t> p) override {
      // At most 7 bytes a call, so the decoder has to call many times to fill one piece and must
      // not take a short read for the end.
      auto n = r.Read(p.first(std::min<size_t>(p.size(), 7)));
      if (n) read += *n;
      return n;
    }
    Error Close() override { return nullptr; }
  } rc(doc);
  size_t readAtFirst = 0, count = 0;
  auto result = DecodeJsonIndexStreaming(rc, [&](const engine1::ID&, const BlobJSON& b) -> Error {
    // count is raised here, before the offset is compared, hence the count - 1 below.
    if (count++ == 0) readAtFirst = rc.read;
    EXPECT_EQ(b.Offset, count - 1);
    return nullptr;
  });
  ASSERT_TRUE(result.has_value()) << result.error().Text();
  EXPECT_EQ(count, 20000u);
  EXPECT_EQ(rc.read, doc.size());
  // 262144 bytes leave room for the reader to fetch ahead, yet stay far below the text of over
  // 1000000 bytes that would be read if entries came only at the end.
  EXPECT_LE(readAtFirst, 256u << 10) << "the first entry came only after " << readAtFirst << " bytes";
}

TEST(DecodeStreaming, CallbackErrorEndsDecoding) {
  // The third blob, first of the second pack, is refused. The error must leave both nested loops,
  // so the fourth never arrives.
  Decoded d = Decode("{\"packs\":[" + Pack(1, Blob(2) + "," + Blob(3)) + "," + Pack(4, Blob(5) + "," + Blob(6)) + "]}", 2);
  ASSERT_FALSE(d.result.has_value());
  EXPECT_EQ(d.result.error().Text(), "callback refused");
  EXPECT_EQ(d.blobs.size(), 2u);
}

TEST(Records, LenientDecoding) {
  JsonIndex j;
  // Unlike the streaming decoder, the records take "blobs" before "id", unknown keys and a null
  // pack.
  Error err = lib::json::Unmarshal(
      "{\"packs\":[null,{\"blobs\":[{\"type\":1,\"id\":\"" + Hex(2) + "\"}],\"id\":\"" + Hex(1) +
          "\",\"other\":[1]}],\"Supersedes\":[\"" + Hex(3) + "\"],\"supersedes\":null}",
      j);
  ASSERT_FALSE(err) << err.Text();
  ASSERT_EQ(j.Packs.size(), 2u);
  EXPECT_EQ(j.Packs[0], nullptr);
  ASSERT_NE(j.Packs[1], nullptr);
  EXPECT_EQ(j.Packs[1]->ID, Id(1));
  ASSERT_EQ(j.Packs[1]->Blobs.size(), 1u);
  // Offset and length are absent from the text and keep their default of 0.
  EXPECT_EQ(j.Packs[1]->Blobs[0], (BlobJSON{Id(2), TreeBlob, 0, 0}));
  EXPECT_TRUE(j.Supersedes.empty());  // keys match case-sensitively; null leaves the field
  // Writing again puts the keys in member order, drops the unknown one, fills in the zeros and
  // keeps the null pack in its place.
  EXPECT_EQ(EncodeJsonIndex(j), "{\"packs\":[null,{\"id\":\"" + Hex(1) + "\",\"blobs\":[{\"id\":\"" + Hex(2) +
                                    "\",\"type\":1,\"offset\":0,\"length\":0}]}]}");
  BlobJSON b;
  // A true Error means failure: 256 is refused as a blob type.
  EXPECT_TRUE(lib::json::Unmarshal("{\"type\":256}", b));
  EXPECT_EQ(ErrItemNotFound().Text(), "Item not found in index");
}

}  // namespace
}  // namespace engine1::index::indexcommon

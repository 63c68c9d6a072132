// What every index store offers, the records of an index file, the builder of an index
// document's pack list and the streaming decoder with which index files are loaded.
//
// An index document: {"supersedes":[ID...],"packs":[{"id":ID,"blobs":[{"id":ID,
// "type":0|1,"offset":N,"length":N}...]}...]}, without white space; "supersedes" is
// left out when empty.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine1/blob.h"
#include "engine1/id.h"
#include "lib/context/context.h"
#include "lib/io/io.h"
#include "lib/json/record.h"

namespace engine1::index::indexcommon {

using lib::Error;
using lib::Result;
using lib::context::Context;

// "Item not found in index": what a lookup gives when it finds nothing; compared by
// identity.
const Error& ErrItemNotFound();

struct BlobJSON {
  engine1::ID ID;
  BlobType Type;
  uint64_t Offset = 0;
  uint64_t Length = 0;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("id", &BlobJSON::ID), Member("type", &BlobJSON::Type), Member("offset", &BlobJSON::Offset),
                   Member("length", &BlobJSON::Length));
  }
  friend bool operator==(const BlobJSON&, const BlobJSON&) = default;
};

struct PackJSON {
  engine1::ID ID;
  std::vector<BlobJSON> Blobs;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("id", &PackJSON::ID), Member("blobs", &PackJSON::Blobs));
  }
};

struct JsonIndex {
  std::vector<engine1::ID> Supersedes;
  // A null reference stands for an absent pack (written as null).
  std::vector<std::shared_ptr<PackJSON>> Packs;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("supersedes", &JsonIndex::Supersedes, kOmitEmpty), Member("packs", &JsonIndex::Packs));
  }
};

// The compact JSON of an index document.
std::string EncodeJsonIndex(const JsonIndex& j);

using EachFunc = std::function<Error(const Context&, const PackedBlob&)>;

// An index store. Every operation may be called from several tasks at once; the
// callback of Each runs while the store is held and must not call the same store.
class Index {
 public:
  virtual ~Index() = default;
  // Appends to the supersedes list (duplicates kept); a final store refuses with
  // "index already finalized".
  virtual Error AddToSupersedes(const std::vector<engine1::ID>& ids) = 0;
  virtual Error Close() = 0;
  // Calls fn for each entry, looking at the context before each; fn's first error ends
  // the walk and is returned unchanged.
  virtual Error Each(const Context& ctx, const EachFunc& fn) = 0;
  // Writes the store's index document; the store does not change.
  virtual Error Encode(lib::io::Writer& w) = 0;
  virtual Result<bool> Final() = 0;
  // Marks the store final, then writes its document (it stays final when writing fails).
  virtual Error Finalize(lib::io::Writer& w) = 0;
  // Whether the store should be written out now.
  virtual Result<bool> Full() = 0;
  // "index not finalized" for an open store; the null ID when never set.
  virtual Result<engine1::ID> ID() = 0;
  // Every entry counted.
  virtual Result<uint64_t> Length() = 0;
  virtual Result<std::vector<PackedBlob>> ListPack(const engine1::ID& pack) = 0;
  virtual Result<std::vector<PackedBlob>> LookupAll(const engine1::ID& id, BlobType t) = 0;
  // The first stored entry of the handle; ErrItemNotFound() when there is none.
  virtual Result<PackedBlob> LookupAny(const engine1::ID& id, BlobType t) = 0;
  virtual Result<std::set<engine1::ID>> Packs() = 0;
  // "index is not final" / "ID already set".
  virtual Error SetID(const engine1::ID& id) = 0;
  // "store new item in finalized index" for a final store.
  virtual Error Store(const PackedBlob& pb) = 0;
  // The supersedes list itself.
  virtual Result<std::vector<engine1::ID>*> Supersedes() = 0;
};

// The pack list of the store's document: packs in the order the walk first meets them,
// blobs of a pack in walk order. An entry in the null pack cannot be written.
Result<std::vector<std::shared_ptr<PackJSON>>> GeneratePackList(Index& idx);

// Writes an index document to w a pack at a time, in pieces of a bounded size: the
// same bytes as EncodeJsonIndex of the whole, without the whole in memory (the
// document of a first backup of 400,000 files is about 50 MB, and its text, grown as
// one string, held twice that at the end of the backup). Nothing is written before the
// first Pack or End.
class IndexDocumentWriter {
 public:
  IndexDocumentWriter(lib::io::Writer& w, const std::vector<engine1::ID>& supersedes);
  // The next pack of the list (null writes an absent pack).
  Error Pack(const PackJSON* p);
  // Closes the list and the document and writes what is left.
  Error End();

 private:
  Error WriteOut(size_t atLeast);
  lib::io::Writer& w_;
  std::string buf_;
  bool first_ = true;
};

// Writes the document to w a pack at a time.
Error WriteIndexDocument(lib::io::Writer& w, const std::vector<engine1::ID>& supersedes,
                         std::vector<std::shared_ptr<PackJSON>> packs);
// GeneratePackList, then WriteIndexDocument with the given supersedes list (nothing is
// written when the list cannot be built).
Error EncodeIndex(Index& idx, const std::vector<engine1::ID>& supersedes, lib::io::Writer& w);

using BlobCallback = std::function<Error(const engine1::ID& pack, const BlobJSON& blob)>;

// Decodes an index document, handing every blob entry to fn as soon as it is read, and
// gives the supersedes list. The order of keys is fixed ("supersedes" only first,
// "packs", and in a pack "id" then "blobs"); inside a blob any order. The stream is
// not closed.
Result<std::vector<engine1::ID>> DecodeJsonIndexStreaming(lib::io::ReadCloser& rd, const BlobCallback& fn);
// The same over a document in memory.
Result<std::vector<engine1::ID>> DecodeJsonIndexText(std::string_view doc, const BlobCallback& fn);

}  // namespace engine1::index::indexcommon

namespace engine1::index {

// Makes the index stores of a process: one factory for the whole process.
class IndexFactory {
 public:
  virtual ~IndexFactory() = default;
  // A final store filled from an index document, its ID null until set; the stream is
  // closed on every way out.
  virtual Result<std::shared_ptr<indexcommon::Index>> NewDecode(std::unique_ptr<lib::io::ReadCloser> rd) = 0;
  // An open, empty store.
  virtual Result<std::shared_ptr<indexcommon::Index>> NewEmpty() = 0;
};

}  // namespace engine1::index

/*
 * Turns an index store into its JSON document and reads such a document back. On the way out,
 * GeneratePackList walks the store once and groups the entries by pack, and IndexDocumentWriter
 * gathers the text pack by pack and passes it to the stream in pieces. On the way in, both
 * decoders share DecodeWith, which checks the outer structure token by token and gives each blob
 * to a callback, so no pack list is built.
 */
#include "engine1/index/indexcommon/indexcommon.h"

#include <unordered_map>

namespace engine1::index::indexcommon {

namespace {

using lib::errors::New;
using lib::json::Kind;

// Made when the package starts.
const Error& kNotFound = ErrItemNotFound();

Error MissingKey(std::string_view key) { return lib::errors::Errorf("expected \"%s\"", key); }

// Whether the next token is the member name key (and reads it when it is).
bool NextKeyIs(lib::json::Reader& r, std::string_view key) {
  // Any other kind is left unread, but a name that differs from key has been consumed by Key.
  // Callers therefore give up on false instead of trying a second name.
  if (r.Peek() != Kind::kString) return false;
  return r.Key() == key;
}

// What the document writer gathers before handing it on.
constexpr size_t kDocumentPiece = 64 << 10;

template <typename T>
std::string MarshalOrPanic(const T& v) {
  auto text = lib::json::Marshal(v);
  // These records hold only IDs and numbers: writing them cannot fail.
  if (!text) Panic("encoding an index document: " + text.error().Text());
  return std::move(*text);
}

}  // namespace

const Error& ErrItemNotFound() {
  static const Error e = New("Item not found in index");
  return e;
}

std::string EncodeJsonIndex(const JsonIndex& j) { return MarshalOrPanic(j); }

Result<std::vector<std::shared_ptr<PackJSON>>> GeneratePackList(Index& idx) {
  std::vector<std::shared_ptr<PackJSON>> packs;
  // The raw pointers stay valid while packs grows: the vector moves its shared pointers, not the
  // records they own.
  std::unordered_map<engine1::ID, PackJSON*> byID;
  Error err = idx.Each(Context::Background(), [&](const Context&, const PackedBlob& pb) -> Error {
    if (pb.PackID.IsNull()) {
      return lib::errors::Errorf("Failed to serialize index: blob '%s' contained in unwritten pack <data/%s>",
                                 pb.ID.Str(), pb.PackID.Str());
    }
    auto it = byID.find(pb.PackID);
    // Packs met in the order 5, 3, 5 give two records, 5 then 3; the third entry finds the first
    // record again.
    if (it == byID.end()) {
      auto p = std::make_shared<PackJSON>();
      p->ID = pb.PackID;
      packs.push_back(p);
      it = byID.emplace(pb.PackID, p.get()).first;
    }
    it->second->Blobs.push_back(BlobJSON{pb.ID, pb.Type, pb.Offset, pb.Length});
    return nullptr;
  });
  if (err) return lib::Fail(err);
  return packs;
}

IndexDocumentWriter::IndexDocumentWriter(lib::io::Writer& w, const std::vector<engine1::ID>& supersedes) : w_(w) {
  // The document with an empty pack list, up to and with its "[": the packs follow.
  buf_ = EncodeJsonIndex(JsonIndex{supersedes, {}});
  constexpr std::string_view kEmptyEnd = "]}";
  if (!buf_.ends_with(kEmptyEnd)) Panic("encoding an index document: " + buf_);
  // For an empty supersedes list the text {"packs":[]} loses its last two bytes and {"packs":[
  // stays in the buffer.
  buf_.resize(buf_.size() - kEmptyEnd.size());
}

Error IndexDocumentWriter::Pack(const PackJSON* p) {
  if (!first_) buf_ += ',';
  first_ = false;
  buf_ += p ? MarshalOrPanic(*p) : std::string("null");
  // The size is looked at only after a whole pack is appended, so a piece holds at least 65536
  // bytes and can exceed that by nearly the text of one pack.
  return WriteOut(kDocumentPiece);
}

Error IndexDocumentWriter::End() {
  buf_ += "]}";
  return WriteOut(0);
}

Error IndexDocumentWriter::WriteOut(size_t atLeast) {
  // End passes 0, which lets any remainder through however small.
  if (buf_.empty() || buf_.size() < atLeast) return {};
  Error err = lib::io::WriteString(w_, buf_);
  // The buffer is emptied even when the write failed, so the document cannot be continued after an
  // error; WriteIndexDocument stops at the first one.
  buf_.clear();
  return err;
}

Error WriteIndexDocument(lib::io::Writer& w, const std::vector<engine1::ID>& supersedes,
                         std::vector<std::shared_ptr<PackJSON>> packs) {
  IndexDocumentWriter doc(w, supersedes);
  for (const auto& p : packs) {
    if (Error err = doc.Pack(p.get())) return err;
  }
  return doc.End();
}

Error EncodeIndex(Index& idx, const std::vector<engine1::ID>& supersedes, lib::io::Writer& w) {
  auto packs = GeneratePackList(idx);
  if (!packs) return packs.error();
  return WriteIndexDocument(w, supersedes, std::move(*packs));
}

namespace {

// Blobs are handed on before the rest of the document is checked, so an error can come after fn
// has accepted entries. The caller has to drop those itself.
Result<std::vector<engine1::ID>> DecodeWith(lib::json::Reader& r, const BlobCallback& fn) {
  // The token reader's own errors (malformed JSON, data ending early) come first.
  auto peek = [&r]() -> Result<Kind> {
    Kind k = r.Peek();
    if (!r.Ok()) return lib::Fail(r.Err());
    return k;
  };
// Declares var in the enclosing scope and returns from DecodeWith when the reader has failed. It
// expands to two statements, so it cannot be the body of an if without braces.
#define QUARN_PEEK(var)             \
  auto var = peek();                \
  if (!var) return lib::Fail(var.error())

  QUARN_PEEK(first);
  if (*first != Kind::kBeginObject) return lib::Fail(New("expected {"));
  r.Delim('{');
  QUARN_PEEK(afterOpen);
  // An empty object is a complete document; "packs" is required only once some key is present.
  if (*afterOpen == Kind::kEndObject) return std::vector<engine1::ID>{};

  std::vector<engine1::ID> supersedes;
  std::string key(r.Key());
  if (!r.Ok()) return lib::Fail(r.Err());
  if (key == "supersedes") {
    // A null list counts as an empty one.
    if (r.IsNull()) {
      r.Null();
    } else {
      lib::json::Read(r, supersedes);
    }
    if (!r.Ok()) return lib::Fail(r.Err());
    QUARN_PEEK(next);
    if (!NextKeyIs(r, "packs")) {
      // Reading the key can itself fail; the reader's error then goes before the missing key.
      if (!r.Ok()) return lib::Fail(r.Err());
      return lib::Fail(MissingKey("packs"));
    }
  } else if (key != "packs") {
    return lib::Fail(New("unexpected key"));
  }

  QUARN_PEEK(packsOpen);
  if (*packsOpen != Kind::kBeginArray) return lib::Fail(New("expected ["));
  r.Delim('[');
  while (true) {
    QUARN_PEEK(k);
    if (*k == Kind::kEndArray) break;
    if (*k != Kind::kBeginObject) return lib::Fail(New("expected {"));
    r.Delim('{');
    QUARN_PEEK(idKey);
    if (!NextKeyIs(r, "id")) {
      if (!r.Ok()) return lib::Fail(r.Err());
      return lib::Fail(MissingKey("id"));
    }
    engine1::ID packID;
    lib::json::Read(r, packID);
    if (!r.Ok()) return lib::Fail(r.Err());
    QUARN_PEEK(blobsKey);
    if (!NextKeyIs(r, "blobs")) {
      if (!r.Ok()) return lib::Fail(r.Err());
      return lib::Fail(MissingKey("blobs"));
    }
    QUARN_PEEK(blobsOpen);
    if (*blobsOpen != Kind::kBeginArray) return lib::Fail(New("expected ["));
    r.Delim('[');
    while (true) {
      QUARN_PEEK(b);
      if (*b == Kind::kEndArray) break;
      BlobJSON blob;
      lib::json::Read(r, blob);
      if (!r.Ok()) return lib::Fail(r.Err());
      if (Error err = fn(packID, blob)) return lib::Fail(err);
    }
    r.Delim(']');
    QUARN_PEEK(packClose);
    // A pack must close straight after its blobs, so a further key ends here with "expected }".
    if (*packClose != Kind::kEndObject) return lib::Fail(New("expected }"));
    r.Delim('}');
  }
  r.Delim(']');
  QUARN_PEEK(docClose);
  if (*docClose != Kind::kEndObject) return lib::Fail(New("expected }"));
  r.Delim('}');
  // Nothing after the closing brace is looked at: text following the document is accepted.
  if (!r.Ok()) return lib::Fail(r.Err());
#undef QUARN_PEEK
  return supersedes;
}

}  // namespace

Result<std::vector<engine1::ID>> DecodeJsonIndexText(std::string_view doc, const BlobCallback& fn) {
  lib::json::Reader r(doc);
  return DecodeWith(r, fn);
}

Result<std::vector<engine1::ID>> DecodeJsonIndexStreaming(lib::io::ReadCloser& rd, const BlobCallback& fn) {
  // The document is read piece by piece: memory grows with what fn keeps, not with the
  // document's text.
  lib::json::Reader r([&rd](std::span<char> piece) -> Result<size_t> {
    size_t got = 0;
    // Pieces are filled: a short read is not the end, only the end-of-stream error is.
    while (got < piece.size()) {
      // Each read goes behind the bytes already there. The loop ends only on a full piece or an
      // error, so rd must not keep returning 0 without one.
      auto n = rd.Read(std::span<uint8_t>(reinterpret_cast<uint8_t*>(piece.data()) + got, piece.size() - got));
      if (!n) {
        // Bytes gathered before the end still count and are returned.
        if (n.error() == lib::io::Eof()) break;
        return lib::Fail(n.error());
      }
      got += *n;
    }
    return got;
  });
  return DecodeWith(r, fn);
}

}  // namespace engine1::index::indexcommon

// Blobs: the pieces of content stored inside packs, and where they lie.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine1/id.h"

namespace engine1 {

// The kind of a blob inside a pack. Any 8-bit value can be held (a damaged pack may
// carry one); only DataBlob and TreeBlob are valid in a pack.
struct BlobType {
  uint8_t value = 0;

  // "<BlobType %d>" for every value.
  std::string String() const;

  friend bool operator==(BlobType a, BlobType b) = default;
  friend auto operator<=>(BlobType a, BlobType b) = default;
};

// A chunk of file content.
inline constexpr BlobType DataBlob{0};
// The JSON of one folder.
inline constexpr BlobType TreeBlob{1};

// Names one blob.
struct BlobHandle {
  engine1::ID ID;
  BlobType Type;

  // "<%s/%s>" with the type's text and the ID's short form, e.g. "<<BlobType 0>/0a1b2c3d>".
  std::string String() const;

  friend bool operator==(const BlobHandle& a, const BlobHandle& b) = default;
  friend auto operator<=>(const BlobHandle& a, const BlobHandle& b) = default;
};

// One blob entry of a pack: Length bytes of its sealed object from Offset, counted from
// the pack file's first byte.
struct Blob {
  engine1::ID ID;
  uint64_t Length = 0;
  uint64_t Offset = 0;
  BlobType Type;

  BlobHandle Handle() const { return BlobHandle{ID, Type}; }
  friend bool operator==(const Blob& a, const Blob& b) = default;
};

// Where a blob is stored: its pack and its place in it.
struct PackedBlob {
  engine1::ID PackID;
  engine1::ID ID;
  uint64_t Length = 0;
  uint64_t Offset = 0;
  BlobType Type;

  static PackedBlob Of(const engine1::ID& pack, const engine1::Blob& b) {
    return PackedBlob{pack, b.ID, b.Length, b.Offset, b.Type};
  }
  engine1::Blob Blob() const { return engine1::Blob{ID, Length, Offset, Type}; }
  BlobHandle Handle() const { return BlobHandle{ID, Type}; }
  friend bool operator==(const PackedBlob& a, const PackedBlob& b) = default;
};

}  // namespace engine1

// JSON form of a blob type: a decimal number from 0 to 255.
template <>
struct lib::json::Codec<engine1::BlobType> {
  static void Write(lib::json::Writer& w, engine1::BlobType t) { w.Uint(t.value); }
  static void Read(lib::json::Reader& r, engine1::BlobType& t) {
    uint8_t v = r.Int<uint8_t>();
    if (r.Ok()) t.value = v;
  }
};

template <>
struct std::hash<engine1::BlobHandle> {
  size_t operator()(const engine1::BlobHandle& h) const noexcept {
    return std::hash<engine1::ID>{}(h.ID) ^ (static_cast<size_t>(h.Type.value) * 0x9e3779b97f4a7c15ULL);
  }
};

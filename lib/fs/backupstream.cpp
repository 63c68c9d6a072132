/*
 * Encodes stream headers and reads a backup stream as headers and bounded data. Next and Read
 * share remaining_, the data bytes still owed by the current stream: Next skips them before
 * parsing another header, and Read never goes beyond them. An end of the source is a regular Eof
 * only between streams.
 */
#include "lib/fs/backupstream.h"

#include <limits>

#include "lib/utf16le/utf16le.h"

namespace lib::fs {
namespace {

uint32_t Le32(const uint8_t* p) {
  // Widening before the shift matters: a byte of 0x80 or more shifted by 24 would not fit a signed
  // int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Le64(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// ReadFull where the end before the first byte is unexpected too (we are inside a
// record).
Error ReadRecord(io::Reader& r, std::span<uint8_t> p) {
  auto n = io::ReadFull(r, p);
  if (n) return nullptr;
  if (n.error() == io::Eof()) return io::ErrUnexpectedEof();
  return n.error();
}

}  // namespace

// The size field is written as given, so for a sparse block the caller includes the 8 offset
// bytes. The name's length is in bytes, not characters: 8 ASCII characters give 16.
std::vector<uint8_t> EncodeStreamHeader(uint32_t id, uint32_t attributes, uint64_t size, std::string_view name) {
  auto name16 = utf16le::StringToUTF16LEBytes(name, false);
  std::vector<uint8_t> out;
  out.reserve(kStreamHeaderSize + name16.size());
  Put32(out, id);
  Put32(out, attributes);
  Put64(out, size);
  Put32(out, static_cast<uint32_t>(name16.size()));
  out.insert(out.end(), name16.begin(), name16.end());
  return out;
}

Result<BackupHeader> BackupStreamReader::Next() {
  uint8_t skip[16384];
  while (remaining_ > 0) {
    size_t want = static_cast<size_t>(std::min<int64_t>(remaining_, sizeof skip));
    auto n = r_.Read(std::span<uint8_t>(skip, want));
    if (!n) return Fail(n.error() == io::Eof() ? io::ErrUnexpectedEof() : n.error());
    remaining_ -= static_cast<int64_t>(*n);
  }
  uint8_t h[kStreamHeaderSize];
  auto got = io::ReadFull(r_, h);
  // Passed on unchanged, so callers can tell a clean end from a cut header.
  if (!got) return Fail(got.error());
  BackupHeader hdr;
  hdr.Id = Le32(h);
  hdr.Attributes = Le32(h + 4);
  uint64_t size = Le64(h + 8);
  uint32_t nameSize = Le32(h + 16);
  // Sizes are held signed from here on; a larger value would turn negative.
  if (size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return Fail(errors::Errorf("backup stream: stream size %d too large", size));
  }
  if (nameSize > 0) {
    // Checked before the buffer is allocated, since the length comes straight from the stream.
    if (nameSize > 65536) return Fail(errors::Errorf("backup stream: stream name of %d bytes", nameSize));
    std::vector<uint8_t> name(nameSize);
    if (Error err = ReadRecord(r_, name)) return Fail(err);
    auto text = utf16le::UTF16LEBytesToString(name);
    if (!text) return Fail(errors::Wrap(text.error(), "backup stream name"));
    hdr.Name = std::move(*text);
  }
  hdr.Size = static_cast<int64_t>(size);
  if (hdr.Id == kBackupSparseBlock) {
    // The offset takes 8 bytes, so a smaller size would go negative below.
    if (hdr.Size < 8) return Fail(errors::Errorf("backup stream: sparse block of %d bytes", hdr.Size));
    uint8_t off[8];
    if (Error err = ReadRecord(r_, off)) return Fail(err);
    hdr.Offset = static_cast<int64_t>(Le64(off));
    hdr.Size -= 8;
    if (hdr.Offset < 0) return Fail(errors::Errorf("backup stream: sparse block at offset %d", hdr.Offset));
  }
  // Set only after name and offset are consumed, so Read starts at the first data byte.
  remaining_ = hdr.Size;
  return hdr;
}

Result<size_t> BackupStreamReader::Read(std::span<uint8_t> p) {
  // Also the answer before the first Next, when no stream is current.
  if (remaining_ <= 0) return Fail(io::Eof());
  if (p.empty()) return 0;
  // The cap keeps the following header from being handed out as data.
  size_t want = static_cast<size_t>(std::min<int64_t>(remaining_, static_cast<int64_t>(p.size())));
  auto n = r_.Read(p.first(want));
  if (!n) return Fail(n.error() == io::Eof() ? io::ErrUnexpectedEof() : n.error());
  remaining_ -= static_cast<int64_t>(*n);
  return n;
}

}  // namespace lib::fs

/*
 * Holds folder listings in memory between the walk that makes them and the walk that takes them,
 * packing a folder into one byte string when all its entries are plain disk entries. Keep decides
 * the form and packs outside the lock; Take removes the listing under the lock and unpacks it
 * afterwards. Pack and Unpack must handle the same fields in the same order, because the bytes
 * carry no field marks. The map and its two totals change together under mu_.
 */
#include <typeinfo>

#include "engine1/pipe/pipe.h"
#include "lib/fs/native.h"
#include "lib/sync/thread_safety.h"

namespace engine1::pipe {

namespace {

// The fields of a plain disk entry, as numbers, in the order they are packed.
struct Facts {
  int64_t mtime = 0;  // nanoseconds since the epoch
  int64_t size = 0;
  uint32_t mode = 0;
  uint32_t attributes = 0;
  uint64_t created = 0;
  uint64_t accessed = 0;
  uint64_t written = 0;
  uint64_t recordSize = 0;  // the record's high and low size words
  lib::fs::UnixStat unix;
};

// Needs an entry with an attribute record, as the pointer is used unchecked; Keep tests this for
// every entry before it packs the first.
Facts FactsOf(const lib::fs::NativeFileInfo& fi) {
  const lib::fs::Win32FileAttributeData& rec = *lib::fs::AttributeData(fi);
  Facts f;
  f.mtime = std::chrono::duration_cast<std::chrono::nanoseconds>(fi.ModTime().time_since_epoch()).count();
  f.size = fi.Size();
  f.mode = fi.Mode();
  f.attributes = rec.FileAttributes;
  f.created = rec.CreationTime;
  f.accessed = rec.LastAccessTime;
  f.written = rec.LastWriteTime;
  f.recordSize = (static_cast<uint64_t>(rec.FileSizeHigh) << 32) | rec.FileSizeLow;
  f.unix = fi.unix();
  return f;
}

// Writes seven bits a byte, lowest first, with the top bit set on all but the last. 300 becomes AC
// 02, and a full 64-bit value takes ten bytes.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Leaves p just after the number. It has no end to check against, so p must stand at the start of
// a number that PutVarint wrote.
uint64_t GetVarint(const char*& p) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<uint8_t>(*p++);
    v |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (b < 0x80) return v;
  }
}

// Differences are taken modulo 2^64, so any pair of values packs and unpacks exactly;
// a small difference either way is a small number.
void PutDelta(std::string& out, uint64_t v, uint64_t prev) {
  const uint64_t d = v - prev;
  // Moves the sign to the lowest bit so that small negative differences stay short: 7 after 5
  // gives 2 and packs as 4, 5 after 7 gives -2 and packs as 3.
  PutVarint(out, (d << 1) ^ (0 - (d >> 63)));
}

uint64_t GetDelta(const char*& p, uint64_t prev) {
  const uint64_t z = GetVarint(p);
  // Undoes PutDelta: 3 becomes 1 with all bits flipped, which is -2, and 7 - 2 gives 5 again.
  return prev + ((z >> 1) ^ (0 - (z & 1)));
}

// Fields that rarely change from one entry to the next are packed as what differs.
void PutChange(std::string& out, uint64_t v, uint64_t prev) { PutVarint(out, v ^ prev); }
// XOR undoes itself, and an unchanged field is 0, a single byte.
uint64_t GetChange(const char*& p, uint64_t prev) { return GetVarint(p) ^ prev; }

// Keeps the bit pattern, so negative times and sizes take part in the modulo arithmetic without
// signed overflow.
uint64_t U(int64_t v) { return static_cast<uint64_t>(v); }

// The record's write time as the modification time gives it (100-nanosecond units
// since 1601): what it is for any entry of the local disk.
uint64_t WrittenOf(int64_t mtimeNanos) { return U(mtimeNanos / 100) + 116444736000000000ull; }

// The name is stored as the length shared with the name before it, the length of the rest, and the
// rest: "file12.txt" after "file10.txt" gives 5, 5 and "2.txt". For the first entry the previous
// name is empty and the previous facts are zero.
void Pack(std::string& out, const std::string& name, const Facts& f, const std::string& prevName, const Facts& prev) {
  size_t shared = 0;
  const size_t most = std::min(name.size(), prevName.size());
  while (shared < most && name[shared] == prevName[shared]) shared++;
  PutVarint(out, shared);
  PutVarint(out, name.size() - shared);
  out.append(name, shared);
  PutDelta(out, U(f.mtime), U(prev.mtime));
  PutDelta(out, U(f.size), U(prev.size));
  PutChange(out, f.mode, prev.mode);
  PutChange(out, f.attributes, prev.attributes);
  PutDelta(out, f.created, prev.created);
  PutDelta(out, f.accessed, prev.accessed);
  // The write time and the record's size follow the entry's own modification time and
  // size, not the entry before.
  PutDelta(out, f.written, WrittenOf(f.mtime));
  PutDelta(out, f.recordSize, U(f.size));
  PutChange(out, f.unix.dev, prev.unix.dev);
  PutDelta(out, f.unix.ino, prev.unix.ino);
  PutChange(out, f.unix.nlink, prev.unix.nlink);
  PutChange(out, f.unix.uid, prev.unix.uid);
  PutChange(out, f.unix.gid, prev.unix.gid);
  PutChange(out, f.unix.rdev, prev.unix.rdev);
  PutChange(out, f.unix.mode, prev.unix.mode);
  PutDelta(out, U(f.unix.blocks), U(prev.unix.blocks));
}

// On entry name and f hold the previous entry, on return this one, so entries can only be unpacked
// in order from the first.
void Unpack(const char*& p, std::string& name, Facts& f) {
  const size_t shared = GetVarint(p);
  const size_t rest = GetVarint(p);
  name.resize(shared);
  name.append(p, rest);
  p += rest;
  // A copy is needed because f is overwritten field by field while later fields still refer to the
  // previous entry.
  const Facts prev = f;
  f.mtime = static_cast<int64_t>(GetDelta(p, U(prev.mtime)));
  f.size = static_cast<int64_t>(GetDelta(p, U(prev.size)));
  f.mode = static_cast<uint32_t>(GetChange(p, prev.mode));
  f.attributes = static_cast<uint32_t>(GetChange(p, prev.attributes));
  f.created = GetDelta(p, prev.created);
  f.accessed = GetDelta(p, prev.accessed);
  // Relies on f.mtime and f.size being this entry's values already, just as Pack measured against
  // them; these two lines cannot move above the ones that read them.
  f.written = GetDelta(p, WrittenOf(f.mtime));
  f.recordSize = GetDelta(p, U(f.size));
  f.unix.dev = GetChange(p, prev.unix.dev);
  f.unix.ino = GetDelta(p, prev.unix.ino);
  f.unix.nlink = GetChange(p, prev.unix.nlink);
  f.unix.uid = static_cast<uint32_t>(GetChange(p, prev.unix.uid));
  f.unix.gid = static_cast<uint32_t>(GetChange(p, prev.unix.gid));
  f.unix.rdev = GetChange(p, prev.unix.rdev);
  f.unix.mode = static_cast<uint32_t>(GetChange(p, prev.unix.mode));
  f.unix.blocks = static_cast<int64_t>(GetDelta(p, U(prev.unix.blocks)));
}

lib::fs::FileInfoPtr InfoOf(std::string name, const Facts& f) {
  lib::fs::Win32FileAttributeData rec;
  rec.FileAttributes = f.attributes;
  rec.CreationTime = f.created;
  rec.LastAccessTime = f.accessed;
  rec.LastWriteTime = f.written;
  // Splits the size into the two 32-bit words that FactsOf had joined.
  rec.FileSizeHigh = static_cast<uint32_t>(f.recordSize >> 32);
  rec.FileSizeLow = static_cast<uint32_t>(f.recordSize);
  const lib::fs::Time mtime{std::chrono::duration_cast<lib::fs::Time::duration>(std::chrono::nanoseconds(f.mtime))};
  return std::make_shared<const lib::fs::NativeFileInfo>(std::move(name), f.size, f.mode, mtime, rec, f.unix);
}

}  // namespace

bool KeptListings::Keep(const std::string& vfsPath, FolderListing listing) {
  const size_t n = listing.stats.size();
  {
    lib::sync::MutexLock l(mu_);
    // An early check that saves the packing work. A path already kept is refused too, and the
    // first listing stays.
    if (entries_ + n > max_ || kept_.contains(vfsPath)) return false;
  }
  Kept k;
  // A failed listing, or one whose names and stats differ in number, is kept unpacked. An empty
  // folder counts as packed, with no bytes and a count of 0.
  bool packed = listing.names && listing.names->size() == n;
  for (size_t i = 0; packed && i < n; i++) {
    const auto& st = listing.stats[i];
    if (!st || !st->info) {
      packed = false;
      break;
    }
    const lib::fs::FileInfo& info = *st->info;
    // The exact type is required, since a derived one would come back as a plain NativeFileInfo,
    // and the cast below depends on it. The names must agree because only one of them is packed.
    packed = typeid(info) == typeid(lib::fs::NativeFileInfo) && lib::fs::AttributeData(info) &&
             info.Name() == (*listing.names)[i];
  }
  if (packed) {
    std::string prevName;
    Facts prev;
    for (const auto& st : listing.stats) {
      const auto& fi = static_cast<const lib::fs::NativeFileInfo&>(*st->info);
      Facts f = FactsOf(fi);
      std::string name = fi.Name();
      Pack(k.packed, name, f, prevName, prev);
      prevName = std::move(name);
      prev = f;
    }
    k.packed.shrink_to_fit();
    k.count = n;
  } else {
    // The walk finds each disk path from the tree of the roots.
    for (auto& st : listing.stats) {
      // Swapping with an empty string gives the path's buffer back, where clear() may keep it.
      if (st) std::string().swap(st->diskPath);
    }
    k.listing = std::make_unique<FolderListing>(std::move(listing));
  }
  // Read before k is moved into the map; Take subtracts the capacity of the same string.
  const size_t bytes = k.packed.capacity();
  lib::sync::MutexLock l(mu_);
  // Checked again because the lock was released while packing and other tasks may have filled the
  // space. The totals grow only once the insertion has succeeded.
  if (entries_ + n > max_) return false;
  if (!kept_.try_emplace(vfsPath, std::move(k)).second) return false;
  entries_ += n;
  bytes_ += bytes;
  return true;
}

std::optional<FolderListing> KeptListings::Take(const std::string& vfsPath) {
  Kept k;
  {
    lib::sync::MutexLock l(mu_);
    auto it = kept_.find(vfsPath);
    if (it == kept_.end()) return std::nullopt;
    // Taking the node out of the map means that of several tasks asking for one folder only one
    // gets it. Unpacking then runs without the lock, so it holds up nobody.
    auto node = kept_.extract(it);
    k = std::move(node.mapped());
    entries_ -= k.Entries();
    bytes_ -= k.packed.capacity();
  }
  if (k.listing) return std::optional<FolderListing>(std::in_place, std::move(*k.listing));
  std::optional<FolderListing> out(std::in_place);
  std::vector<std::string> names;
  names.reserve(k.count);
  out->stats.reserve(k.count);
  const char* p = k.packed.data();
  // Empty name and zero facts, the same start that Keep packs from; any other start would shift
  // every entry.
  std::string name;
  Facts f;
  for (size_t i = 0; i < k.count; i++) {
    Unpack(p, name, f);
    // Copied, not moved: the next Unpack takes its shared prefix from name.
    names.push_back(name);
    out->stats.push_back(Vfs::StatResult{InfoOf(name, f), {}});
  }
  out->names = std::move(names);
  return out;
}

// The answer can be outdated once the lock is released, so only the result of Take tells whether a
// caller has the listing.
bool KeptListings::Contains(const std::string& vfsPath) const {
  lib::sync::MutexLock l(mu_);
  return kept_.contains(vfsPath);
}

size_t KeptListings::Entries() const {
  lib::sync::MutexLock l(mu_);
  return entries_;
}

size_t KeptListings::Bytes() const {
  lib::sync::MutexLock l(mu_);
  return bytes_;
}

}  // namespace engine1::pipe

/*
 * Serves repository calls from an in-memory index, which maps a blob's hash and type to its
 * copies, and from a backend that holds packs and whole files. SaveBlob_UnknownID only gathers
 * bytes in the open pack, and blob loads consult the index alone, so a newly saved blob can be
 * loaded only after Flush. One mutex guards the index, the open pack and the counters; loads
 * release it before they read from the backend.
 */
#include "tests/support/fake_repo.h"

#include <algorithm>

#include "engine1/index/master_index.h"
#include "lib/fmt/sprintf.h"
#include "lib/quantumbuffer/quantumbuffer.h"

namespace tests::support {

using engine1::BlobHandle;
using engine1::ID;
using engine1::PackedBlob;

engine1::ID FakeRepo::Flush() {
  std::lock_guard l(mu_);
  // Tests the entries and not the bytes, because an empty blob adds an entry without adding a
  // byte.
  if (openBlobs_.empty()) return ID{};
  ID pack = engine1::Hash(std::span<const uint8_t>(open_));
  be_->Put(engine1::DataFile.Path(pack.String()), open_);
  // Entries need the pack's ID, the hash of all its bytes, so they can be made only once the pack
  // is complete.
  for (const auto& b : openBlobs_) index_[b.Handle()].push_back(PackedBlob::Of(pack, b));
  open_.clear();
  openBlobs_.clear();
  return pack;
}

void FakeRepo::AddIndexEntry(const PackedBlob& pb) {
  std::lock_guard l(mu_);
  index_[pb.Handle()].push_back(pb);
}

void FakeRepo::DropFromIndex(const ID& id, engine1::BlobType t) {
  std::lock_guard l(mu_);
  // Drops all copies at once. The bytes stay in their pack, and saving the same content again
  // stores it anew.
  index_.erase(BlobHandle{id, t});
}

// Inverts one byte at the blob's offset, so the length still fits and the hash check is what
// fails. A second call on the same copy restores it.
void FakeRepo::Damage(const PackedBlob& pb) {
  std::string path = engine1::DataFile.Path(pb.PackID.String());
  auto bytes = be_->Get(path);
  if (!bytes) return;
  (*bytes)[pb.Offset] ^= 0xff;
  be_->Put(path, *bytes);
}

int FakeRepo::MultiCalls() const {
  std::lock_guard l(mu_);
  return multiCalls_;
}
size_t FakeRepo::LargestBatch() const {
  std::lock_guard l(mu_);
  return largestBatch_;
}

// Gives the first copy only. LoadMultiBlobs builds on this and so fails when that copy is damaged,
// where LoadBlob goes on to the next one.
Result<PackedBlob> FakeRepo::IndexLookupAny(const ID& id, engine1::BlobType t) {
  std::lock_guard l(mu_);
  auto it = index_.find(BlobHandle{id, t});
  if (it == index_.end() || it->second.empty()) {
    return lib::Fail(lib::errors::Make<engine1::index::ErrBlobNotFoundInAnyIndex>(id, t));
  }
  return it->second.front();
}

Result<lib::bufferpool::Buffer> FakeRepo::LoadFrom(const Context& ctx, const PackedBlob& pb) {
  lib::bufferpool::Buffer buf(pb.Length);
  auto n = be_->Load(ctx, engine1::Handle{engine1::DataFile, pb.PackID.String()}, buf, static_cast<int64_t>(pb.Offset));
  if (!n) return lib::Fail(n.error());
  if (*n != pb.Length) return lib::Fail(engine1::Damagedf("<chunk/%s> has bad length", pb.ID.Str()));
  // Compares with the blob's own ID, not the pack's, so damage elsewhere in the pack does not fail
  // this load.
  if (engine1::Hash(std::span<const uint8_t>(buf)) != pb.ID) {
    return lib::Fail(engine1::Damagedf("<chunk/%s> in <data/%s> hash mismatch", pb.ID.Str(), pb.PackID.Str()));
  }
  return buf;
}

Result<lib::bufferpool::Buffer> FakeRepo::LoadBlob(const Context& ctx, engine1::BlobType t, const ID& id) {
  std::vector<PackedBlob> copies;
  {
    std::lock_guard l(mu_);
    auto it = index_.find(BlobHandle{id, t});
    // Copied out under the lock, so the reads below run without it.
    if (it != index_.end()) copies = it->second;
  }
  if (copies.empty()) return lib::Fail(lib::errors::Make<engine1::index::ErrBlobNotFoundInAnyIndex>(id, t));
  Error last;
  for (const auto& pb : copies) {
    auto r = LoadFrom(ctx, pb);
    if (r) return r;
    last = r.error();
  }
  // Reached when each copy has failed; only the last copy's error is kept.
  return lib::Fail(lib::errors::Wrap(last, "Looking for alternates"));
}

Result<std::vector<lib::bufferpool::Buffer>> FakeRepo::LoadMultiBlobs(const Context& ctx,
                                                                      const std::vector<BlobHandle>& blobs) {
  {
    // The lock ends with this block because IndexLookupAny takes the same mutex, which is not
    // recursive. Calls that fail later are counted too.
    std::lock_guard l(mu_);
    multiCalls_++;
    largestBatch_ = std::max(largestBatch_, blobs.size());
  }
  std::vector<engine1::LoadMultiParams> reads;
  std::vector<PackedBlob> found;
  for (const auto& h : blobs) {
    auto pb = IndexLookupAny(h.ID, h.Type);
    // One unknown blob fails the whole batch before anything is read.
    if (!pb) return lib::Fail(pb.error());
    found.push_back(*pb);
    reads.push_back({engine1::Handle{engine1::DataFile, pb->PackID.String()}, static_cast<int64_t>(pb->Length),
                     pb->Offset});
  }
  auto res = be_->LoadMulti(ctx, reads);
  if (!res) return lib::Fail(res.error());
  // Relies on results coming back in the order of reads, which is the order of the requested
  // blobs.
  for (size_t i = 0; i < found.size(); i++) {
    if (engine1::Hash(std::span<const uint8_t>((*res)[i])) != found[i].ID) {
      return lib::Fail(engine1::Damagedf("Invalid hash for %v", found[i].ID.String()));
    }
  }
  std::vector<lib::bufferpool::Buffer> out;
  for (const auto& b : *res) out.push_back(lib::bufferpool::ToBuffer(b));
  return out;
}

Result<ID> FakeRepo::SaveBlob_UnknownID(const Context&, engine1::BlobType t, std::span<const uint8_t> plain, bool) {
  ID id = engine1::Hash(plain);
  std::lock_guard l(mu_);
  // Content already indexed or waiting in the open pack is not stored twice; the type counts as
  // well as the hash.
  if (index_.contains(BlobHandle{id, t})) return id;
  for (const auto& b : openBlobs_) {
    if (b.ID == id && b.Type == t) return id;
  }
  // The offset is the open pack's size before the insert: with 5 bytes gathered, a 3-byte blob
  // gets offset 5 and the pack grows to 8.
  openBlobs_.push_back(engine1::Blob{id, plain.size(), open_.size(), t});
  open_.insert(open_.end(), plain.begin(), plain.end());
  return id;
}

Result<std::vector<uint8_t>> FakeRepo::LoadAndDecrypt(const Context& ctx, const FileType& t, const ID& id) {
  auto b = be_->LoadFull(ctx, engine1::Handle{t, id.String()});
  if (!b) return b;
  if (engine1::Hash(std::span<const uint8_t>(*b)) != id) {
    return lib::Fail(engine1::Damagedf("Invalid data returned for %s (hash mismatch)", id.Str()));
  }
  return b;
}

Result<std::vector<uint8_t>> FakeRepo::LoadAndDecrypt_KnownLength(const Context& ctx, const FileType& t,
                                                                  const ID& id, int64_t length) {
  std::vector<uint8_t> buf(static_cast<size_t>(length));
  auto n = be_->Load(ctx, engine1::Handle{t, id.String()}, buf, 0);
  if (!n) return lib::Fail(n.error());
  // Checked ahead of the hash, so a short read is reported with both lengths.
  if (static_cast<int64_t>(*n) != length) {
    return lib::Fail(engine1::Damagedf("Invalid data returned for %s (got %d bytes, expected %d)", id.Str(), *n,
                                         length));
  }
  if (engine1::Hash(std::span<const uint8_t>(buf)) != id) {
    return lib::Fail(engine1::Damagedf("Invalid data returned for %s (hash mismatch)", id.Str()));
  }
  return buf;
}

Result<ID> FakeRepo::SaveUnpacked(const Context& ctx, const FileType& t, std::span<const uint8_t> plain) {
  ID id = engine1::Hash(plain);
  auto qb = lib::quantumbuffer::FromBytes(std::vector<uint8_t>(plain.begin(), plain.end()));
  if (Error e = be_->Save(ctx, engine1::Handle{t, id.String()}, *qb)) return lib::Fail(e);
  return id;
}

Error FakeRepo::List(const Context& ctx, const FileType& t, const std::function<Error(const ID&)>& fn) {
  return be_->List(ctx, engine1::Handle{t, ""}, [&](const std::string& name) -> Error {
    auto id = engine1::ParseID(name);
    // An empty Error means success, so a name that is no ID is passed over and the listing goes
    // on.
    if (!id) return {};
    return fn(*id);
  });
}

// Unlike List, hands entries on without parsing their names.
Error FakeRepo::StatList(const Context& ctx, const FileType& t,
                         const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) {
  return be_->StatList(ctx, engine1::Handle{t, ""}, fn);
}

}  // namespace tests::support

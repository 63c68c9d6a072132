/*
 * Keeps a store's final flag, ID and superseded IDs, and enforces their order: IDs are superseded
 * while the store is open, and its own ID is set once after it is final. The two walk helpers
 * collect from a store's entries through a callback.
 */
#include "engine1/index/storemeta/storemeta.h"

namespace engine1::index::storemeta {

Error StoreMeta::AddToSupersedes(const std::vector<engine1::ID>& ids) {
  if (final) return lib::errors::New("index already finalized");
  supersedes.insert(supersedes.end(), ids.begin(), ids.end());
  return {};
}

Result<engine1::ID> StoreMeta::ID() const {
  if (!final) return lib::Fail(lib::errors::New("index not finalized"));
  return id;
}

Error StoreMeta::SetID(const engine1::ID& v) {
  if (!final) return lib::errors::New("index is not final");
  if (!id.IsNull()) return lib::errors::New("ID already set");
  id = v;
  return {};
}

bool IsFull(size_t handles, lib::clock::Duration age) {
  if (age > std::chrono::seconds(900)) return true;
  // 2001 handles at 120 seconds are enough; 2000 handles at 900 seconds are not.
  return handles > 2000 && age >= std::chrono::seconds(120);
}

Result<std::vector<PackedBlob>> ListPackOf(const WalkFunc& walk, const engine1::ID& pack) {
  std::vector<PackedBlob> out;
  Error err = walk([&](const PackedBlob& pb) -> Error {
    if (pb.PackID == pack) out.push_back(pb);
    return {};
  });
  // A failed walk discards what was collected so far.
  if (err) return lib::Fail(err);
  return out;
}

Result<std::set<engine1::ID>> PacksOf(const WalkFunc& walk) {
  std::set<engine1::ID> out;
  Error err = walk([&](const PackedBlob& pb) -> Error {
    out.insert(pb.PackID);
    return {};
  });
  if (err) return lib::Fail(err);
  return out;
}

}  // namespace engine1::index::storemeta

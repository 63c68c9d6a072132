// What both index stores keep beside their entries, and the rule for writing a store
// out early. The callers hold their own store's lock around every call.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "engine1/blob.h"
#include "engine1/id.h"
#include "lib/clock/clock.h"
#include "lib/errors/errors.h"

namespace engine1::index::storemeta {

using lib::Error;
using lib::Result;

struct StoreMeta {
  bool final = false;
  engine1::ID id;
  std::vector<engine1::ID> supersedes;

  // "index already finalized" once final; else the IDs are appended in order.
  Error AddToSupersedes(const std::vector<engine1::ID>& ids);
  // "index not finalized" while open; the null ID when never set.
  Result<engine1::ID> ID() const;
  // "index is not final" while open, "ID already set" the second time.
  Error SetID(const engine1::ID& v);
};

// Whether a store should be written out now: older than 900 seconds, or more than
// 2000 distinct blob handles and at least 120 seconds old.
bool IsFull(size_t handles, lib::clock::Duration age);

// A walk over every entry of a store (the store's lock already held as it needs).
using WalkFunc = std::function<Error(const std::function<Error(const PackedBlob&)>& fn)>;
// The entries of one pack, in walk order; empty when none.
Result<std::vector<PackedBlob>> ListPackOf(const WalkFunc& walk, const engine1::ID& pack);
// The packs that hold at least one entry.
Result<std::set<engine1::ID>> PacksOf(const WalkFunc& walk);

}  // namespace engine1::index::storemeta

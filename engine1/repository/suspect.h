// The record of suspect packs. A read that finds a pack damaged is one reading: on a
// service it may be the transport's doing, and even on a folder the pack may hold
// blobs no other pack has. So nothing is destroyed on it: the pack is named here
// first, and every later step of its heal (new copies of what still reads, an index
// without it, its removal) is one that the next run can finish from this record alone.
//
// The record is one small file per pack, "suspect/<the pack's ID>" (the folder is made
// when the first one is written): its name is all that counts; its content, sealed
// under the vault's key like every other file, is one line for a person to read, the
// pack's ID, a blank and what the read found. A record stays until the pack reads whole
// again (its blobs are indexed again) or is removed, every blob it holds having a
// checked copy in another pack. While it stays, no backup deduplicates against the pack.
#pragma once

#include <set>
#include <string_view>

#include "engine1/id.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace engine1::repository {

class Repository;

// Names pack in the record (once; a pack named already is left as it is).
lib::Error MarkSuspect(const lib::context::Context& ctx, Repository& repo, const engine1::ID& pack,
                       std::string_view why);
// Every pack the record names; none where the folder was never made.
lib::Result<std::set<engine1::ID>> SuspectPacks(const lib::context::Context& ctx, Repository& repo);
// Takes pack out of the record; one not named is no failure.
lib::Error ClearSuspect(const lib::context::Context& ctx, Repository& repo, const engine1::ID& pack);

}  // namespace engine1::repository

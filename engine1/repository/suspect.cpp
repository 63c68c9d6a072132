/*
 * Marks, lists and clears suspect packs straight on the backend and keeps no state of its own: a
 * pack's ID alone gives the handle of its record, so any later run finds the same file.
 */
#include "engine1/repository/suspect.h"

#include <string>

#include "engine1/handle.h"
#include "engine1/repository/repository.h"
#include "lib/fs/fs.h"
#include "lib/io/io.h"
#include "lib/quantumbuffer/quantumbuffer.h"

namespace engine1::repository {

namespace {

Handle RecordOf(const engine1::ID& pack) { return Handle{SuspectFile, pack.String()}; }

}  // namespace

lib::Error MarkSuspect(const lib::context::Context& ctx, Repository& repo, const engine1::ID& pack,
                       std::string_view why) {
  auto there = repo.Backend().Test(ctx, RecordOf(pack));
  if (!there) return there.error();
  // The first reason stays: a second call with another why ends here, before anything is encrypted
  // or saved.
  if (*there) return {};
  const std::string line = pack.String() + " " + std::string(why) + "\n";
  auto sealed = repo.Encrypt(lib::io::AsBytes(line), false);
  if (!sealed) return sealed.error();
  auto buf = lib::quantumbuffer::FromBytes(std::move(*sealed));
  return repo.Backend().Save(ctx, RecordOf(pack), *buf);
}

lib::Result<std::set<engine1::ID>> SuspectPacks(const lib::context::Context& ctx, Repository& repo) {
  std::set<engine1::ID> packs;
  lib::Error e = repo.List(ctx, SuspectFile, [&](const engine1::ID& pack) -> lib::Error {
    packs.insert(pack);
    return {};
  });
  // A missing folder gives the empty set; on any other error the IDs gathered so far are dropped,
  // as a partial set would pass for the whole.
  if (e && !lib::fs::IsNotExist(e)) return lib::Fail(e);
  return packs;
}

lib::Error ClearSuspect(const lib::context::Context& ctx, Repository& repo, const engine1::ID& pack) {
  lib::Error e = repo.Backend().Remove(ctx, RecordOf(pack));
  if (e && lib::fs::IsNotExist(e)) return {};
  return e;
}

}  // namespace engine1::repository

/*
 * Prints repository contents for diagnosis: cat shows one object chosen by type and ID, list shows
 * the stored files of one type or of all. Both check their arguments first, then open the
 * repository through a LockedRepo, which has to be opened before it is locked or used and stays in
 * scope until the command returns. Parsed objects go out as indented JSON, while blobs and packs
 * go out byte for byte. A failed write is an error only for cat's unparsed output.
 */
#include "engine1_cmd/tasks/dbg/dbg.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "engine1/id.h"
#include "engine1/lock.h"
#include "engine1/packindex/packindex.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/key.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "engine1_cmd/tasks/lockedrepo.h"
#include "lib/flags/flags.h"
#include "lib/fmt/sprintf.h"
#include "lib/sync/scope_guard.h"
#include "libquarn/storage/common/common.h"

namespace engine1_cmd::tasks::dbg {

using engine1::repository::Repository;

namespace {

// Whether all of it went out.
bool Write(std::string_view bytes) {
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  // The flush stands first in the condition, so it runs even after a short write, and it also
  // catches an error that shows only when the buffer is emptied.
  return std::fflush(stdout) == 0 && ok;
}

// For output that is the object itself: without the error, a cut-off copy would pass for a whole
// one.
Error WriteOrFail(std::string_view bytes) {
  if (!Write(bytes)) return lib::errors::New("write to standard output failed");
  return {};
}

template <typename T>
Error PrintIndented(const T& v) {
  auto text = lib::json::MarshalIndent(v);
  if (!text) return text.error();
  // A failed write of a listing meant for people is not reported.
  Write(*text + "\n");
  return {};
}

// A view and not a copy, so it may be used only as long as the bytes behind it live.
std::string_view AsText(std::span<const uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace

Error CmdCat::Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) {
  // masterkey and config need no ID and let further arguments pass; other types need exactly one
  // ID. An unknown type with a valid ID gets through here and is refused at the very end.
  if (args.empty() || (args[0] != "masterkey" && args[0] != "config" && args.size() != 2)) {
    return lib::errors::New("type or ID not specified");
  }
  const std::string& tpe = args[0];
  LockedRepo held;
  if (Error e = held.Open(ctx, *global)) return e;
  if (Error e = held.LockShared(ctx)) return e;
  Repository& repo = held.Repo();

  // These two have a single object per repository, so they return before args[1] is read, which
  // may not exist.
  if (tpe == "masterkey") return PrintIndented(*repo.Key());
  if (tpe == "config") return PrintIndented(repo.Config());

  auto id = engine1::ParseID(args[1]);
  if (!id) return id.error();

  if (tpe == "key") {
    // The key file is JSON as stored, so it is loaded straight from the backend, without the
    // repository's decryption.
    auto data = repo.Backend().LoadFull(ctx, engine1::Handle{engine1::KeyFile, id->String()});
    if (!data) return data.error();
    engine1::repository::Key k;
    if (Error e = lib::json::Unmarshal(AsText(*data), k)) return e;
    return PrintIndented(k);
  }
  if (tpe == "lock") {
    auto locks = held.Locks();
    if (!locks) return locks.error();
    auto lock = engine1::LoadLock(ctx, **locks, *id);
    if (!lock) return lock.error();
    return PrintIndented((*lock)->Info);
  }
  if (tpe == "index") {
    // Printed as decrypted and not parsed, so the text is what the index file holds, with a
    // newline added.
    auto plain = repo.LoadAndDecrypt(ctx, engine1::IndexFile, *id);
    if (!plain) return plain.error();
    return WriteOrFail(std::string(AsText(*plain)) + "\n");
  }
  if (tpe == "snapshot") {
    engine1::Snapshot sn;
    Error e = repo.LoadJSONUnpacked(ctx, engine1::SnapshotFile, *id,
                                    [&](std::string_view json) { return lib::json::Unmarshal(json, sn); });
    if (e) return e;
    return PrintIndented(sn);
  }
  if (tpe == "packindex") {
    engine1::packindex::PackIndex pi;
    Error e = repo.LoadJSONUnpacked(ctx, engine1::PackIndexFile, *id,
                                    [&](std::string_view json) { return lib::json::Unmarshal(json, pi); });
    if (e) return e;
    return PrintIndented(pi);
  }

  // Blobs and trees are found through the index, so it must be loaded before them. The types above
  // return earlier and so still work when the index cannot be loaded.
  if (Error e = repo.LoadIndex(ctx)) return e;
  if (tpe == "blob" || tpe == "treeblob") {
    auto blob = repo.LoadBlob(ctx, tpe == "blob" ? engine1::DataBlob : engine1::TreeBlob, *id);
    if (!blob) return blob.error();
    return WriteOrFail(AsText(*blob));
  }
  if (tpe == "tree") {
    engine1::RepositoryAccess access(repo);
    auto t = engine1::LoadTree(ctx, access, *id);
    if (!t) return t.error();
    return PrintIndented(**t);
  }
  if (tpe == "pack") {
    auto data = repo.Backend().LoadFull(ctx, engine1::Handle{engine1::DataFile, id->String()});
    if (!data) return data.error();
    // A pack is named by the hash of its content, so a different hash means that the bytes are not
    // the ones once stored. That is only a warning, and it goes to standard error, so the data on
    // standard output stays unmixed and can still be saved.
    engine1::ID got = engine1::Hash(std::span<const uint8_t>(*data));
    if (got != *id) {
      std::string warn =
          lib::fmt::Sprintf("Warning: Hash mismatch (Expected '%s' but data has '%s')\n", id->String(), got.String());
      std::fwrite(warn.data(), 1, warn.size(), stderr);
      std::fflush(stderr);
    }
    return WriteOrFail(AsText(*data));
  }
  return lib::errors::New("invalid type");
}

// The command is made before parsing because the flags write straight into its members. What is
// left after the flags goes to Execute, which wants exactly one word, the type.
lib::Result<Created> NewCmdList(config::GlobalOptions* global, const std::vector<std::string>& args) {
  auto cmd = std::make_unique<CmdList>(global);
  lib::flags::FlagSet fs("list");
  fs.BoolVar(&cmd->Stat, "stat", false, "");
  fs.BoolVar(&cmd->NoLock, "no-lock", false, "");
  if (Error e = fs.Parse(args)) return Fail(e);
  return Created{std::move(cmd), fs.Args()};
}

Error CmdList::Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) {
  if (args.size() != 1) return lib::errors::New("type not specified");
  LockedRepo held;
  if (Error e = held.Open(ctx, *global)) return e;
  // Without the lock the listing also works while another process holds the vault, but files may
  // then come and go during it.
  if (!NoLock) {
    if (Error e = held.LockShared(ctx)) return e;
  }
  Repository& repo = held.Repo();

  static const std::pair<const char*, engine1::FileType> kNames[] = {
      {"packs", engine1::DataFile},         {"index", engine1::IndexFile}, {"snapshots", engine1::SnapshotFile},
      {"keys", engine1::KeyFile},           {"locks", engine1::LockFile},  {"packindex", engine1::PackIndexFile},
      {"config", engine1::ConfigFile},
  };
  std::vector<engine1::FileType> types;
  const bool all = args[0] == "all";
  if (all) {
    // Temporary files have no name in the table above, so they are listed only with "all".
    types = {engine1::DataFile,  engine1::SnapshotFile, engine1::IndexFile,     engine1::LockFile,
             engine1::KeyFile,   engine1::ConfigFile,   engine1::PackIndexFile, engine1::TmpFile};
  } else {
    for (const auto& [name, t] : kNames) {
      if (args[0] == name) types.push_back(t);
    }
    if (types.empty()) return lib::errors::New("invalid type");
  }

  for (const engine1::FileType& t : types) {
    // With "all" each line starts with its type, so that files of different types can be told
    // apart.
    const std::string prefix = all ? t.value + "/" : "";
    Error e;
    if (Stat) {
      e = repo.StatList(ctx, t, [&](const libquarn::storage::common::StatListInfo& fi) -> Error {
        Write(lib::fmt::Sprintf("%s%s\t%d\n", prefix, fi.Name, fi.Size));
        return {};
      });
    } else {
      e = repo.Backend().List(ctx, engine1::Handle{t, ""}, [&](const std::string& name) -> Error {
        auto id = engine1::ParseID(name);
        // A name that is no valid ID does not stop the listing: the text of the parse error stands
        // where "OK" would.
        Write(lib::fmt::Sprintf("%s%s\t%s\n", prefix, name, id ? std::string("OK") : id.error().Text()));
        return {};
      });
    }
    // The first type that fails ends the command; the lines printed before it stay.
    if (e) return e;
  }
  return {};
}

}  // namespace engine1_cmd::tasks::dbg

/*
 * Builds snapshot records, turns them into JSON text and moves them to and from the repository.
 * Saving encodes the record, stores it and then notes the ID that the store returned; loading runs
 * the other way, decrypting, decoding and setting the ID from the file's name. The bulk load has
 * one task that lists files and five that load them, joined by a channel and sharing one lock and
 * one cancellable context.
 */
#include "engine1/snapshot.h"

#include <unistd.h>

#include <mutex>
#include <thread>

#include "engine1/node.h"
#include "engine1/repository/key.h"
#include "lib/fmt/sprintf.h"
#include "lib/sync/channel.h"
#include "libquarn/storage/common/common.h"
#include "lib/sync/thread_safety.h"

namespace engine1 {

std::string Snapshot::String() const {
  return lib::fmt::Sprintf("<Snapshot %s at %s>", Str(id_ ? &*id_ : nullptr), repository::LongTimeText(Time));
}

// UID and GID are not filled in here, so they stay 0 and are left out of the text.
Result<SnapshotPtr> NewSnapshot() {
  auto sn = std::make_shared<Snapshot>();
  sn->Time = lib::json::Time::Local(std::chrono::system_clock::now());
  char host[256] = {};
  // The buffer starts zeroed and its last byte is withheld from the call, so even a cut-off name
  // ends in a null byte. On failure the host name stays empty and is not written.
  if (gethostname(host, sizeof host - 1) == 0) sn->Hostname = host;
  sn->Username = LookupUsername(static_cast<uint32_t>(geteuid()));
  return sn;
}

Result<std::string> EncodeSnapshot(const Snapshot& sn) { return lib::json::Marshal(sn); }

Result<SnapshotPtr> DecodeSnapshot(std::string_view text) {
  auto sn = std::make_shared<Snapshot>();
  if (Error e = lib::json::Unmarshal(text, *sn)) return lib::Fail(e);
  return sn;
}

namespace {
// A record that passed its check but does not decode (a time past year 9999, a
// negative count, a tree that is no ID) reads so every time: it is damaged like one
// that fails its check, and readers pass over it alike rather than end on it for good.
Result<SnapshotPtr> DecodeWithID(const std::vector<uint8_t>& plain, const ID& id) {
  auto sn = DecodeSnapshot(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
  // Marked as damaged so that the IsDamaged test in LoadReadableSnapshots accepts it and the load
  // can go on.
  if (!sn) return lib::Fail(Damagedf("its record does not decode (%s)", sn.error().Text()));
  (*sn)->SetRawID(id);
  return sn;
}
}  // namespace

Result<SnapshotPtr> LoadSnapshot(const Context& ctx, RepoAccess& repo, const ID& id) {
  auto plain = repo.LoadAndDecrypt(ctx, SnapshotFile, id);
  if (!plain) return lib::Fail(plain.error());
  return DecodeWithID(*plain, id);
}

Result<SnapshotPtr> LoadSnapshot_knownLength(const Context& ctx, RepoAccess& repo, const ID& id, int64_t length) {
  auto plain = repo.LoadAndDecrypt_KnownLength(ctx, SnapshotFile, id, length);
  if (!plain) return lib::Fail(plain.error());
  return DecodeWithID(*plain, id);
}

Result<engine1::ID> SaveSnapshot(const Context& ctx, RepoAccess& repo, Snapshot& sn) {
  auto text = EncodeSnapshot(sn);
  if (!text) return lib::Fail(lib::errors::Wrap(text.error(), "json.Marshal"));
  auto id = repo.SaveUnpacked(ctx, SnapshotFile,
                              std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
  // A failed save leaves the ID as it was; a repeated save replaces it.
  if (id) sn.SetRawID(*id);
  return id;
}

Result<std::vector<SnapshotPtr>> LoadAllSnapshots(const Context& ctx, RepoAccess& repo) {
  return LoadReadableSnapshots(ctx, repo, nullptr);
}

Result<std::vector<SnapshotPtr>> LoadReadableSnapshots(const Context& ctx, RepoAccess& repo,
                                                      std::vector<UnreadableSnapshot>* unreadable) {
  using libquarn::storage::common::StatListInfo;
  auto [cctx, cancel] = lib::context::WithCancel(ctx);
  lib::sync::Channel<StatListInfo> queue(0);
  lib::sync::Mutex mu;
  std::vector<SnapshotPtr> list;
  Error loadErr, listErr;
  {
    // The jthreads are joined when this block ends, so the code after it reads the list and both
    // errors without the lock.
    std::vector<std::jthread> tasks;
    tasks.emplace_back([&] {
      listErr = repo.StatList(cctx, SnapshotFile, [&](const StatListInfo& fi) { return queue.Send(cctx, fi); });
      // Closed whether or not the listing succeeded; otherwise the loaders would go on waiting for
      // entries.
      queue.Close();
    });
    for (int i = 0; i < 5; i++) {
      tasks.emplace_back([&] {
        for (;;) {
          auto got = queue.Recv(cctx);
          if (!got || !*got) return;
          auto id = ParseID((*got)->Name);
          // A file whose name is no ID is not a snapshot and is skipped.
          if (!id) continue;
          auto sn = LoadSnapshot_knownLength(cctx, repo, *id, (*got)->Size);
          // Taken only after the load, so loads overlap and just the recording of results is
          // serialized.
          lib::sync::MutexLock l(mu);
          // Once the context is cancelled, a failure is not recorded as damage, since it may come
          // from the cancellation.
          if (!sn && unreadable && !cctx.Err() && IsDamaged(sn.error())) {
            unreadable->push_back(UnreadableSnapshot{*id, sn.error()});
            continue;
          }
          if (!sn) {
            loadErr = sn.error();
            cancel();
            return;
          }
          list.push_back(std::move(*sn));
        }
      });
    }
  }
  // Worked out before the cancel below, which would itself set cctx.Err(). A load error goes first
  // because it cancels the listing too; the last case catches a caller's cancellation that made
  // the loaders return without an error.
  Error result = loadErr ? loadErr : (listErr ? listErr : cctx.Err());
  cancel();
  if (result) return lib::Fail(result);
  return list;
}

}  // namespace engine1

void lib::json::Codec<engine1::Snapshot>::Write(lib::json::Writer& w, const engine1::Snapshot& s) {
  w.BeginObject();
  lib::json::WriteMembers(w, s);
  w.EndObject();
}

void lib::json::Codec<engine1::Snapshot>::Read(lib::json::Reader& r, engine1::Snapshot& s) {
  // These keys repeat those of JsonMembers, so both lists have to change together.
  engine1::detail::ReadFoldingCase(r, s,
                                   {"time", "parent", "tree", "comment", "hostname", "username", "uid", "gid", "s"});
}

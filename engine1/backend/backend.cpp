/*
 * Turns the repository's handle-based requests into path-based calls on the storage location held
 * in loc_. A typical request starts an Asking, maps its handle with PathOf, calls the location got
 * from Loc(), and passes the outcome through Asked, which tells vaultwatch that the vault
 * answered. Enabling caching swaps loc_ for a layer over the same location, so requests fetch it
 * through Loc() each time instead of keeping a pointer. Open builds the adapter from JSON;
 * DecryptFields has to run before it, since a local location whose password format is still an
 * encrypted one is refused.
 */
#include "engine1/backend/backend.h"

#include <optional>

#include "lib/fs/fs.h"
#include "lib/json/json.h"
#include "lib/vaultwatch/vaultwatch.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/storage/local/local.h"
#include "libquarn/storage/storage.h"
#include "libquarn/storage/tempcache/tempcache.h"
#include "quarnc/sz/sz.h"

namespace engine1::backend {

namespace common = libquarn::storage::common;

namespace {

// A request to a vault that is a service, waited for while it runs: a local or network
// folder answers as its file system does, and is left to it.
struct Asking {
  explicit Asking(Backend& be) {
    // The optional stays empty for a plain folder, so no wait is registered; otherwise the wait
    // lasts until the Asking goes out of scope at the end of the request.
    if (be.RoundTrips()) waiting.emplace();
  }
  std::optional<lib::vaultwatch::Waiting> waiting;
};

// What a request to the vault gave: an answer shows the vault is there.
Error Asked(Error e) {
  // An Error converts to true when it holds a failure, so only success counts as movement here.
  if (!e) lib::vaultwatch::Moved();
  return e;
}
template <typename T>
Result<T> Asked(Result<T> r) {
  if (r) lib::vaultwatch::Moved();
  return r;
}
common::LoadResult Asked(common::LoadResult r) {
  // Reaching the end of the file is also an answer from the vault, so both end-of-file errors
  // count as movement, in line with Load, which does not treat them as failures.
  if (!r.err || lib::errors::Is(r.err, lib::io::ErrUnexpectedEof()) || lib::errors::Is(r.err, lib::io::Eof())) {
    lib::vaultwatch::Moved();
  }
  return r;
}

}  // namespace

// Methods that take a directory hand it to the location as given; only handles go through PathOf.
Error Backend::AssertValidPrePrefix(const Context& ctx, std::string_view dir) {
  const Asking asking(*this);
  return Asked(Loc()->AssertDirExists(ctx, dir));
}

Error Backend::Close() { return Loc()->Close(); }

Error Backend::CreateFromAlreadyOpen(const Context& ctx) {
  const Asking asking(*this);
  // The callbacks report movement after each successful test or folder, so a layout of several
  // hundred calls does not stay silent until the outer Asked sees the final result.
  return Asked(CreateLayout(
      ctx, [&](const Context& c, std::string_view p) { return Asked(Loc()->Test(c, p)); },
      [&](const Context& c, std::string_view d) { return Asked(Loc()->AssertDirExists(c, d)); }));
}

Error Backend::DeleteEntireForPrePrefix(const Context& ctx, std::string_view dir) {
  const Asking asking(*this);
  return Asked(Loc()->DeleteDirRecursive(ctx, dir));
}

std::shared_ptr<lib::freespace::Information> Backend::FreeSpace() { return Loc()->FreeSpace(); }
int64_t Backend::GetDownloadedByteCount() { return Loc()->GetDownloadedByteCount(); }
int64_t Backend::GetUploadedByteCount() { return Loc()->GetUploadedByteCount(); }

Error Backend::List(const Context& ctx, const Handle& h, const std::function<Error(const std::string&)>& fn) {
  const Asking asking(*this);
  const ListPlan plan = ListPlanFor(h.Type);
  // Each reported entry counts as movement before fn runs, so a long listing shows progress while
  // it is still under way. An error from fn goes back to the location as the callback's result.
  return Asked(Loc()->List(ctx, plan.dir, plan.recursive, [&](const std::string& reported) {
    lib::vaultwatch::Moved();
    return fn(ListedName(h.Type, reported));
  }));
}

Error Backend::StatList(const Context& ctx, const Handle& h,
                        const std::function<Error(const common::StatListInfo&)>& fn) {
  const Asking asking(*this);
  const ListPlan plan = ListPlanFor(h.Type);
  return Asked(Loc()->StatList(ctx, plan.dir, plan.recursive, [&](const common::StatListInfo& info) {
    lib::vaultwatch::Moved();
    // Only the name is converted, by the same rule as in List; size and time pass through
    // unchanged.
    return fn(common::StatListInfo{ListedName(h.Type, info.Name), info.Size, info.ModTime});
  }));
}

Result<size_t> Backend::Load(const Context& ctx, const Handle& h, std::span<uint8_t> buf, int64_t off) {
  const Asking asking(*this);
  auto path = PathOf(h);
  // A handle without a valid path fails before the location is called, so it does not count as
  // movement either.
  if (!path) return lib::Fail(path.error());
  common::LoadResult r = Asked(Loc()->Load(ctx, *path, buf, off));
  // End of file is dropped and the count stands: with a 10-byte file and a 4-byte buffer, offset 8
  // gives 2 and offset 20 gives 0. Any other error discards the count.
  if (r.err && !lib::errors::Is(r.err, lib::io::ErrUnexpectedEof()) && !lib::errors::Is(r.err, lib::io::Eof())) {
    return lib::Fail(r.err);
  }
  return r.n;
}

Result<size_t> Backend::LoadSplit(const Context& ctx, const Handle& h, std::span<uint8_t> head,
                                  std::span<uint8_t> rest, int64_t off) {
  const Asking asking(*this);
  auto path = PathOf(h);
  if (!path) return lib::Fail(path.error());
  common::LoadResult r = Asked(Loc()->LoadSplit(ctx, *path, head, rest, off));
  // The same end-of-file rule as in Load.
  if (r.err && !lib::errors::Is(r.err, lib::io::ErrUnexpectedEof()) && !lib::errors::Is(r.err, lib::io::Eof())) {
    return lib::Fail(r.err);
  }
  return r.n;
}

Result<std::vector<uint8_t>> Backend::LoadFull(const Context& ctx, const Handle& h) {
  const Asking asking(*this);
  auto path = PathOf(h);
  if (!path) return lib::Fail(path.error());
  return Asked(Loc()->LoadFull(ctx, *path));
}

namespace {

// Builds one request per read, in the order given. A read of length 3 at offset 7 keeps those two
// numbers; only the handle is replaced by its path.
std::vector<common::LoadMultiParams> Requests(const std::vector<LoadMultiParams>& reads) {
  std::vector<common::LoadMultiParams> reqs;
  reqs.reserve(reads.size());
  for (const LoadMultiParams& r : reads) {
    // Ranged reads name packs the repository found in its index; their handles are
    // mapped without a check.
    reqs.push_back(common::LoadMultiParams{lib::fs::Clean(r.H.Type.Path(r.H.Name)), r.Len, r.Off});
  }
  return reqs;
}

}  // namespace

Result<std::vector<std::vector<uint8_t>>> Backend::LoadMulti(const Context& ctx,
                                                             const std::vector<LoadMultiParams>& reads) {
  const Asking asking(*this);
  // The batch is a single request here, so movement is reported once, after all of it has
  // succeeded.
  return Asked(Loc()->LoadMulti(ctx, Requests(reads)));
}

Result<std::vector<lib::bufferpool::Buffer>> Backend::LoadMultiBuffers(const Context& ctx,
                                                                       const std::vector<LoadMultiParams>& reads) {
  const Asking asking(*this);
  return Asked(Loc()->LoadMultiBuffers(ctx, Requests(reads)));
}

Result<std::unique_ptr<lib::io::ReadCloser>> Backend::LoadStream(const Context& ctx, const Handle& h, int64_t off,
                                                                 int64_t length) {
  // The wait covers obtaining the stream only; it has ended by the time the caller reads from it.
  const Asking asking(*this);
  auto path = PathOf(h);
  if (!path) return lib::Fail(path.error());
  return Asked(Loc()->LoadStream(ctx, *path, off, length));
}

// True for whatever is not a Local, the cache layer included, so the answer stays the same after
// caching is enabled.
bool Backend::RoundTrips() { return !dynamic_cast<libquarn::storage::local::Local*>(Loc().get()); }

bool Backend::MaybeEnableCaching() {
  if (!RoundTrips()) return false;
  auto cur = Loc();
  // Returning before the flag is set matters: a call after StopNewCachedWrites reports the layer
  // but does not switch new cached writes back on.
  if (dynamic_cast<libquarn::storage::tempcache::CacheBackend*>(cur.get())) return true;
  *cachingNewWrites_ = true;
  // The rule holds the flag, not the adapter, so that the layer never outlives what
  // it reads.
  auto caching = cachingNewWrites_;
  auto layer = std::make_shared<libquarn::storage::tempcache::CacheBackend>(
      cur, [caching](std::string_view path) -> Result<bool> {
        // The flag is read at each question, so clearing it takes effect without replacing the
        // layer. A path such as "data/0f/..." qualifies while the flag is set, "snapshots/s1" does
        // not.
        return caching->load() && path.find("data/") != std::string_view::npos;
      });
  // Two tasks enabling at once put one layer in place; the loser's layer is dropped.
  std::shared_ptr<StorageLocation> expected = cur;
  // The swap succeeds only while loc_ still holds cur. Without that condition a second task could
  // replace a layer that is already collecting copies.
  loc_.compare_exchange_strong(expected, std::move(layer));
  return true;
}

// The layer stays in loc_, so copies it already holds can still be read.
void Backend::StopNewCachedWrites() { *cachingNewWrites_ = false; }

void Backend::DropCopy(const Handle& h) {
  // Holding the shared pointer keeps the layer alive while the raw pointer from the cast is in
  // use.
  auto cur = Loc();
  auto* cache = dynamic_cast<libquarn::storage::tempcache::CacheBackend*>(cur.get());
  if (!cache) return;
  // With no error to return, a handle that has no path is passed over.
  if (auto path = PathOf(h)) cache->Drop(*path);
}

Error Backend::Remove(const Context& ctx, const Handle& h) {
  const Asking asking(*this);
  auto path = PathOf(h);
  if (!path) return path.error();
  return Asked(Loc()->Remove(ctx, *path));
}

Error Backend::Save(const Context& ctx, const Handle& h, lib::quantumbuffer::QuantumBuffer& buf) {
  const Asking asking(*this);
  auto path = PathOf(h);
  if (!path) return path.error();
  return Asked(Loc()->Save(ctx, *path, buf, kTempFolder));
}

Result<common::FileInfo> Backend::Stat(const Context& ctx, const Handle& h) {
  const Asking asking(*this);
  auto path = PathOf(h);
  if (!path) return lib::Fail(path.error());
  return Asked(Loc()->Stat(ctx, *path));
}

Result<int64_t> Backend::StorageSize(const Context& ctx, std::string_view dir) {
  const Asking asking(*this);
  return Asked(Loc()->StorageSize(ctx, dir));
}

Result<bool> Backend::Test(const Context& ctx, const Handle& h) {
  const Asking asking(*this);
  auto path = PathOf(h);
  if (!path) return lib::Fail(path.error());
  return Asked(Loc()->Test(ctx, *path));
}

Result<std::shared_ptr<Backend>> Open(const Context& ctx, const std::string& location_json,
                                      const common::AccessLimitations& limits) {
  libquarn::DestinationLocation loc;
  if (Error e = lib::json::Unmarshal(location_json, loc)) return lib::Fail(e);
  // Opening a service asks it already (its bucket, its account): a service that stopped
  // answering ends the verb at the silence bound from the first request on, as it would
  // any later one.
  std::optional<lib::vaultwatch::Waiting> waiting;
  // There is no Backend to ask for RoundTrips yet, so the decoded type decides whether to register
  // a wait.
  if (loc.DestinationType != libquarn::DestinationTypeLocal) waiting.emplace();
  auto opened = Asked(libquarn::storage::Open(ctx, std::move(loc), limits));
  if (!opened) return lib::Fail(opened.error());
  return std::make_shared<Backend>(std::move(*opened));
}

Error DecryptFields(libquarn::DestinationLocation& loc, std::string_view accountPassword) {
  switch (loc.DestinationType) {
    case libquarn::DestinationTypeLocal: {
      auto plain = libquarn::crypto::DecryptString(loc.LocalcopyWinSMBPassword, accountPassword,
                                                   static_cast<int>(loc.LocalcopyWinSMBPasswordFormat));
      if (!plain) return lib::errors::Wrap(plain.error(), quarnc::sz::Tr("Loading network credentials for Storage Vault"));
      // Text and format change together and only after success. A failed target keeps both as they
      // were, and a repeated call finds the plain format instead of decrypting plain text.
      loc.LocalcopyWinSMBPassword = std::move(*plain);
      loc.LocalcopyWinSMBPasswordFormat = libquarn::PasswordFormatPlain;
      return {};
    }
    case libquarn::DestinationTypeSpanned:
      if (loc.SpanTargets) {
        for (auto& t : *loc.SpanTargets) {
          // The recursion also handles a spanned target inside another. Targets ahead of the
          // failing one stay decrypted, so after an error the location may be partly converted.
          if (Error e = DecryptFields(t, accountPassword)) return e;
        }
      }
      return {};
    default:
      return {};
  }
}

}  // namespace engine1::backend

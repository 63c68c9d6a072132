/*
 * Keeps index entries in an LMDB file, one key per blob handle, whose value is the run of
 * fixed-size entries for the copies of that blob in the order stored. Writes go through WriteTxn,
 * which repeats a whole transaction after growing the map; reads copy what they need out of the
 * map before their transaction ends. The lock m_ orders both, and it also guards the final flag
 * that stops further stores. A store is opened by newBoltIndex, filled, finalized or marked as
 * decoded, and then closed, which deletes the file.
 */
#include "engine1/index/boltidx/boltidx.h"

#include <lmdb.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"

namespace engine1::index::boltidx {

namespace {

// Open settings: the file is private to the process (owner only); commits are not
// flushed, since a store never outlives its process; the database keeps no lock file, as
// the store orders its own transactions.
constexpr mdb_mode_t kFileMode = 0600;
// MDB_NOSUBDIR makes the path name the data file itself instead of a directory, so a single unlink
// removes the store.
constexpr unsigned kEnvFlags = MDB_NOSUBDIR | MDB_NOLOCK | MDB_NOSYNC | MDB_NOMETASYNC | MDB_NOTLS;
// The map starts small (a process may hold one store per index file) and doubles when
// full.
constexpr size_t kInitialMapSize = size_t{8} << 20;
const char* const kBucket = "PACKS";

// Serves both kinds of code LMDB returns, since mdb_strerror also knows the system's errno values.
Error MdbError(int rc) { return lib::errors::New(mdb_strerror(rc)); }

std::string TempDir() {
  // An empty TMPDIR counts as unset; otherwise the file would land in the root directory.
  const char* t = std::getenv("TMPDIR");
  if (t && *t) return t;
  return "/tmp";
}

// Lowest byte first, whatever the machine's own order: 0x1122 is written as 22 11 followed by six
// zero bytes.
void PutLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t GetLE64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
  return v;
}

// A read-only transaction, aborted when it goes out of scope.
struct ReadTxn {
  // Stays null when the begin fails, which leaves the destructor nothing to abort; users must
  // check rc before they use it.
  MDB_txn* txn = nullptr;
  int rc;
  explicit ReadTxn(MDB_env* env) { rc = mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn); }
  ~ReadTxn() {
    if (txn) mdb_txn_abort(txn);
  }
};

// Splits a stored value into its entries; the entry-count error when it is malformed.
Error SplitValue(const BlobHandle& h, const MDB_val& v, std::vector<PackedBlob>& out) {
  // 96 bytes are two entries and 100 are malformed. A value of zero bytes passes and adds no
  // entries.
  if (v.mv_size % kEntrySize != 0) return lib::errors::Errorf("Unexpected entry count in %s", h.String());
  const auto* p = static_cast<const uint8_t*>(v.mv_data);
  for (size_t off = 0; off < v.mv_size; off += kEntrySize) {
    indexEntry e = deserialiseIndexEntry(std::span<const uint8_t>(p + off, kEntrySize));
    // The blob's ID and type come from the key, as the value doesn't repeat them. PackedBlob takes
    // the length before the offset, the reverse of the stored order.
    out.push_back(PackedBlob{e.packID, h.ID, e.length, e.offset, h.Type});
  }
  return {};
}

}  // namespace

std::array<uint8_t, kKeySize> serialiseBlobHandle(const BlobHandle& h) {
  std::array<uint8_t, kKeySize> k{};
  std::memcpy(k.data(), h.ID.bytes.data(), 32);
  // LMDB compares keys bytewise by default, so with the type behind the ID the handles of one ID
  // lie side by side, type 0 before type 1.
  PutLE64(k.data() + 32, h.Type.value);
  return k;
}

BlobHandle deserialiseBlobHandle(std::span<const uint8_t> key) {
  BlobHandle h;
  std::memcpy(h.ID.bytes.data(), key.data(), 32);
  // The little-endian form puts a type's value in the first of its eight bytes, so byte 32 is
  // enough. The caller must pass a full key; EachLocked checks the size first.
  h.Type = BlobType{key[32]};
  return h;
}

std::array<uint8_t, kEntrySize> serialiseIndexEntry(const indexEntry& e) {
  std::array<uint8_t, kEntrySize> b{};
  std::memcpy(b.data(), e.packID.bytes.data(), 32);
  PutLE64(b.data() + 32, e.offset);
  PutLE64(b.data() + 40, e.length);
  return b;
}

indexEntry deserialiseIndexEntry(std::span<const uint8_t> b) {
  indexEntry e;
  std::memcpy(e.packID.bytes.data(), b.data(), 32);
  e.offset = GetLE64(b.data() + 32);
  e.length = GetLE64(b.data() + 40);
  return e;
}

// ---- store

namespace {

// Runs f in a write transaction, growing the map and trying again when it is full.
// The caller holds the store's lock alone.
template <typename F>
Error WriteTxn(MDB_env* env, size_t& mapSize, F&& f) {
  // Close leaves a null environment, so a later store ends here with an error.
  if (!env) return lib::errors::New("database not open");
  for (;;) {
    MDB_txn* txn = nullptr;
    int rc = mdb_txn_begin(env, nullptr, 0, &txn);
    if (rc == 0) {
      rc = f(txn);
      // Commit frees the transaction even when it fails, so abort belongs only to the branch where
      // f failed.
      if (rc == 0) {
        rc = mdb_txn_commit(txn);
      } else {
        mdb_txn_abort(txn);
      }
    }
    // Both f and the commit can run out of room. The transaction has ended by now and its changes
    // are gone, so running f again doesn't store an entry twice. LMDB allows resizing only while
    // no transaction is active, hence the need for the exclusive lock.
    if (rc == MDB_MAP_FULL) {
      // 8 MiB becomes 16, then 32. The size is the store's own field, so growth carries over to
      // later transactions.
      mapSize *= 2;
      rc = mdb_env_set_mapsize(env, mapSize);
      if (rc == 0) continue;
    }
    return rc == 0 ? Error() : MdbError(rc);
  }
}

}  // namespace

Error BoltIndex::Open() {
  int rc = mdb_env_create(&db_);
  if (rc) {
    db_ = nullptr;
    return MdbError(rc);
  }
  mapSize_ = kInitialMapSize;
  // LMDB wants the map size and the number of named databases set before the environment is
  // opened. The chain stops at the first failure and keeps its code in rc.
  if ((rc = mdb_env_set_mapsize(db_, mapSize_)) || (rc = mdb_env_set_maxdbs(db_, 1)) ||
      (rc = mdb_env_open(db_, dbfilename_.c_str(), kEnvFlags, kFileMode))) {
    // An environment must be closed even if opening it failed. Clearing db_ then tells the
    // destructor that nothing is left to release.
    mdb_env_close(db_);
    db_ = nullptr;
    ::unlink(dbfilename_.c_str());
    return lib::errors::Wrapf(MdbError(rc), "open %s", dbfilename_);
  }
  // The handle dbi_ can be used by other transactions only once the one that opened it has
  // committed, so this runs as a write transaction of its own.
  Error err = WriteTxn(db_, mapSize_, [&](MDB_txn* txn) { return mdb_dbi_open(txn, kBucket, MDB_CREATE, &dbi_); });
  if (err) {
    mdb_env_close(db_);
    db_ = nullptr;
    ::unlink(dbfilename_.c_str());
  }
  return err;
}

Result<std::shared_ptr<BoltIndex>> newBoltIndex(std::shared_ptr<lib::clock::Clock> clock) {
  std::shared_ptr<BoltIndex> idx(new BoltIndex());
  idx->dbfilename_ = TempDir() + "/engine1-indexdb-" + lib::fs::NewUUID();
  // Open has already removed the file and cleared db_ on failure, so dropping idx here doesn't
  // call Close.
  if (Error err = idx->Open()) return lib::Fail(err);
  idx->clock_ = std::move(clock);
  idx->created_ = idx->clock_->Monotonic();
  return idx;
}

BoltIndex::~BoltIndex() {
  // A store dropped without Close still releases its file.
  if (db_) Close().Ignore();
}

Error BoltIndex::Close() {
  // Waits for running readers, because the environment must not be closed under a live
  // transaction.
  std::unique_lock l(m_);
  if (db_) {
    mdb_env_close(db_);
    db_ = nullptr;
  }
  // Reached on a second Close too; the file is gone by then, so that call returns the unlink
  // error.
  if (::unlink(dbfilename_.c_str()) != 0) return lib::errors::PathError("remove", dbfilename_, errno);
  return {};
}

namespace {

// Appends one entry to its handle's value inside a write transaction.
int PutEntry(MDB_txn* txn, unsigned dbi, const PackedBlob& pb, std::vector<uint8_t>& buf) {
  auto key = serialiseBlobHandle(pb.Handle());
  auto entry = serialiseIndexEntry(indexEntry{pb.PackID, pb.Offset, pb.Length});
  MDB_val k{kKeySize, key.data()};
  MDB_val v;
  // Also sees what this same transaction has put so far, so two copies of a blob within one batch
  // both end up in the value.
  int rc = mdb_get(txn, dbi, &k, &v);
  if (rc == MDB_NOTFOUND) {
    v = MDB_val{kEntrySize, entry.data()};
    return mdb_put(txn, dbi, &k, &v, 0);
  }
  if (rc) return rc;
  // The found value lies in the map and may not be changed or relied on after a write, so it is
  // copied first. A second copy of a blob turns a 48-byte value into one of 96 bytes, with the new
  // entry last.
  buf.assign(static_cast<const uint8_t*>(v.mv_data), static_cast<const uint8_t*>(v.mv_data) + v.mv_size);
  buf.insert(buf.end(), entry.begin(), entry.end());
  MDB_val nv{buf.size(), buf.data()};
  return mdb_put(txn, dbi, &k, &nv, 0);
}

}  // namespace

Error BoltIndex::Store(const PackedBlob& pb) { return StoreMany(std::span<const PackedBlob>(&pb, 1)); }

Error BoltIndex::StoreMany(std::span<const PackedBlob> pbs) {
  std::unique_lock l(m_);
  // Checked under the same lock as the write, so no entry can slip in after Finalize has set the
  // flag.
  if (meta_.final) return lib::errors::New("store new item in finalized index");
  std::vector<uint8_t> buf;
  return WriteTxn(db_, mapSize_, [&](MDB_txn* txn) {
    for (const PackedBlob& pb : pbs) {
      // A nonzero code makes WriteTxn abort, so a batch is stored entirely or not at all.
      if (int rc = PutEntry(txn, dbi_, pb, buf)) return rc;
    }
    return 0;
  });
}

Result<std::vector<PackedBlob>> BoltIndex::LookupAll(const engine1::ID& id, BlobType t) {
  std::shared_lock l(m_);
  if (!db_) return lib::Fail(lib::errors::New("database not open"));
  // Declared after the lock, so the transaction ends before the lock is released.
  ReadTxn r(db_);
  if (r.rc) return lib::Fail(MdbError(r.rc));
  BlobHandle h{id, t};
  auto key = serialiseBlobHandle(h);
  MDB_val k{kKeySize, key.data()};
  MDB_val v;
  int rc = mdb_get(r.txn, dbi_, &k, &v);
  if (rc == MDB_NOTFOUND || (rc == 0 && v.mv_size == 0)) return lib::Fail(indexcommon::ErrItemNotFound());
  if (rc) return lib::Fail(MdbError(rc));
  std::vector<PackedBlob> out;
  if (Error err = SplitValue(h, v, out)) return lib::Fail(err);
  return out;
}

Result<PackedBlob> BoltIndex::LookupAny(const engine1::ID& id, BlobType t) {
  auto all = LookupAll(id, t);
  if (!all) return lib::Fail(all.error());
  if (all->empty()) return lib::Fail(indexcommon::ErrItemNotFound());
  // Entries are appended, so the front is the copy stored first.
  return all->front();
}

Result<std::vector<uint8_t>> BoltIndex::RawValue(const BlobHandle& h) {
  std::shared_lock l(m_);
  if (!db_) return lib::Fail(lib::errors::New("database not open"));
  ReadTxn r(db_);
  if (r.rc) return lib::Fail(MdbError(r.rc));
  auto key = serialiseBlobHandle(h);
  MDB_val k{kKeySize, key.data()};
  MDB_val v;
  int rc = mdb_get(r.txn, dbi_, &k, &v);
  if (rc == MDB_NOTFOUND) return std::vector<uint8_t>{};
  if (rc) return lib::Fail(MdbError(rc));
  const auto* p = static_cast<const uint8_t*>(v.mv_data);
  return std::vector<uint8_t>(p, p + v.mv_size);
}

// The caller holds m_ at least shared, and fn runs under that lock with the read transaction open.
// So fn must not call methods that take the lock alone, such as Store or Full.
Error BoltIndex::EachLocked(const Context& ctx, const EachFunc& fn) {
  if (!db_) return lib::errors::New("database not open");
  ReadTxn r(db_);
  if (r.rc) return MdbError(r.rc);
  MDB_cursor* cur = nullptr;
  int rc = mdb_cursor_open(r.txn, dbi_, &cur);
  if (rc) return MdbError(rc);
  // Cursors of read-only transactions aren't freed with the transaction, so each return path below
  // needs this closer.
  struct CursorCloser {
    MDB_cursor* c;
    ~CursorCloser() { mdb_cursor_close(c); }
  } closer{cur};
  MDB_val k, v;
  std::vector<PackedBlob> entries;
  for (rc = mdb_cursor_get(cur, &k, &v, MDB_FIRST); rc == 0; rc = mdb_cursor_get(cur, &k, &v, MDB_NEXT)) {
    // Cancellation is checked once per handle, so the copies of one blob are handed out together.
    if (Error err = ctx.Err()) return err;
    if (k.mv_size != kKeySize) return lib::errors::New("malformed index blob handle during iteration");
    BlobHandle h = deserialiseBlobHandle(std::span<const uint8_t>(static_cast<const uint8_t*>(k.mv_data), kKeySize));
    entries.clear();
    if (Error err = SplitValue(h, v, entries)) return err;
    for (const PackedBlob& pb : entries) {
      if (Error err = fn(ctx, pb)) return err;
    }
  }
  // Running past the last key ends the loop with MDB_NOTFOUND; other codes are real failures.
  if (rc != MDB_NOTFOUND) return MdbError(rc);
  return {};
}

Error BoltIndex::Each(const Context& ctx, const EachFunc& fn) {
  std::shared_lock l(m_);
  return EachLocked(ctx, fn);
}

Result<std::vector<PackedBlob>> BoltIndex::ListPack(const engine1::ID& pack) {
  // Entries are keyed by blob, not by pack, so this works from a walk. The background context
  // means it can't be cancelled.
  return storemeta::ListPackOf([&](const auto& fn) { return Each(Context::Background(), [&](const Context&, const PackedBlob& pb) { return fn(pb); }); }, pack);
}

Result<std::set<engine1::ID>> BoltIndex::Packs() {
  return storemeta::PacksOf([&](const auto& fn) { return Each(Context::Background(), [&](const Context&, const PackedBlob& pb) { return fn(pb); }); });
}

Result<uint64_t> BoltIndex::Length() {
  std::shared_lock l(m_);
  if (!db_) return lib::Fail(lib::errors::New("database not open"));
  ReadTxn r(db_);
  if (r.rc) return lib::Fail(MdbError(r.rc));
  MDB_cursor* cur = nullptr;
  int rc = mdb_cursor_open(r.txn, dbi_, &cur);
  if (rc) return lib::Fail(MdbError(rc));
  uint64_t n = 0;
  MDB_val k, v;
  for (rc = mdb_cursor_get(cur, &k, &v, MDB_FIRST); rc == 0; rc = mdb_cursor_get(cur, &k, &v, MDB_NEXT)) {
    // Counts copies, not handles: a 96-byte value adds 2.
    n += v.mv_size / kEntrySize;
  }
  mdb_cursor_close(cur);
  if (rc != MDB_NOTFOUND) return lib::Fail(MdbError(rc));
  return n;
}

Result<bool> BoltIndex::Full() {
  std::unique_lock l(m_);
  if (!db_) return lib::Fail(lib::errors::New("database not open"));
  ReadTxn r(db_);
  if (r.rc) return lib::Fail(MdbError(r.rc));
  MDB_stat st;
  if (int rc = mdb_stat(r.txn, dbi_, &st)) return lib::Fail(MdbError(rc));
  const auto age = clock_->Elapsed(created_);
  // ms_entries counts keys, so a blob stored in several packs counts once toward the size limit.
  return storemeta::IsFull(static_cast<size_t>(st.ms_entries), age);
}

Result<bool> BoltIndex::Final() {
  std::unique_lock l(m_);
  return meta_.final;
}


Error BoltIndex::Encode(lib::io::Writer& w) {
  std::vector<engine1::ID> supersedes;
  {
    // Copied in a scope of its own, because holding the lock across the encoding would lock m_
    // twice.
    std::shared_lock l(m_);
    supersedes = meta_.supersedes;
  }
  // The walk takes the store's lock itself.
  return indexcommon::EncodeIndex(*this, supersedes, w);
}

Error BoltIndex::Finalize(lib::io::Writer& w) {
  {
    std::unique_lock l(m_);
    // Set before writing, so the document can't miss a late entry; the store stays final even if
    // the encoding fails.
    meta_.final = true;
  }
  return Encode(w);
}

void BoltIndex::MarkDecoded(std::vector<engine1::ID> supersedes) {
  std::unique_lock l(m_);
  // Set directly, as a decoded index is final without passing through Finalize. Its ID stays null
  // until SetID.
  meta_.supersedes = std::move(supersedes);
  meta_.final = true;
}

Error BoltIndex::AddToSupersedes(const std::vector<engine1::ID>& ids) {
  std::unique_lock l(m_);
  return meta_.AddToSupersedes(ids);
}

Result<std::vector<engine1::ID>*> BoltIndex::Supersedes() { return &meta_.supersedes; }

Result<engine1::ID> BoltIndex::ID() {
  std::shared_lock l(m_);
  return meta_.ID();
}

Error BoltIndex::SetID(const engine1::ID& id) {
  std::unique_lock l(m_);
  return meta_.SetID(id);
}

// ---- factory

Result<std::shared_ptr<indexcommon::Index>> BoltIndexFactory::NewEmpty() {
  auto idx = newBoltIndex(clock_);
  if (!idx) return lib::Fail(idx.error());
  return std::shared_ptr<indexcommon::Index>(*idx);
}

Result<std::shared_ptr<indexcommon::Index>> BoltIndexFactory::NewDecode(std::unique_ptr<lib::io::ReadCloser> rd) {
  auto idx = newBoltIndex(clock_);
  if (!idx) {
    // The reader is owned here and gets closed on this path as well as after decoding.
    rd->Close().Ignore();
    return lib::Fail(idx.error());
  }
  auto sup = indexcommon::DecodeJsonIndexStreaming(*rd, [&](const engine1::ID& pack, const indexcommon::BlobJSON& b) {
    // Each decoded blob is stored in a transaction of its own, and a store error is handed back to
    // the decoder.
    return (*idx)->Store(PackedBlob{pack, b.ID, b.Length, b.Offset, b.Type});
  });
  rd->Close().Ignore();
  if (!sup) {
    // The half-filled store is not kept: its file goes at once.
    (*idx)->Close().Ignore();
    return lib::Fail(sup.error());
  }
  (*idx)->MarkDecoded(std::move(*sup));
  return std::shared_ptr<indexcommon::Index>(*idx);
}

}  // namespace engine1::index::boltidx

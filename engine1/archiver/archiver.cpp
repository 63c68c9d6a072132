#include "engine1/archiver/archiver.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <thread>

#include "engine1/chunker/chunker.h"
#include "engine1/handle.h"
#include "engine1/repoaccess.h"
#include "lib/cpus/cpus.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/backup.h"
#include "lib/fs/compressible/compressible.h"
#include "lib/protecttrace/protecttrace.h"
#include "quarnc/sz/sz.h"
#include "lib/sync/thread_safety.h"

namespace engine1::archiver {

namespace errors = lib::errors;

namespace {

std::string CurrentUserName() {
  struct passwd pw, *out = nullptr;
  std::vector<char> buf(16384);
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &out) != 0 || !out) return "";
  return out->pw_name;
}

}  // namespace

const Error& ErrUploadAbandoned() {
  static const Error e = errors::New("Upload abandoned");
  return e;
}

const Error& ErrQuotaExceeded() {
  static const Error e = errors::New("Exceeded available quota! An incomplete snapshot has been saved.");
  return e;
}

void Archiver::saveIndexes(const Context& ctx) {
  for (;;) {
    // Every 30 seconds, and at once when a store has reached its piece bound: a quick
    // backup of many files fills pieces faster than stores come of age.
    {
      auto [tick, stopTick] = lib::context::WithTimeout(ctx, std::chrono::seconds(30));
      repo_.MasterIndex().WaitForFilledStore(tick);
      stopTick();
    }
    if (ctx.Done()) return;
    Error err = repo_.SaveFullIndex(ctx);
    if (!err) continue;
    if (ctx.Done()) return;
    filter::WriteWhole(2, lib::fmt::Sprintf("Saving preliminary index: %s\n", err.Text()));
  }
}

SnapshotResult Archiver::snapshotCommon(const Context& ctx, engine1::Progress* p, const std::string& sourceRef,
                                        uint64_t quota, const snapshotImplementationFn& body) {
  engine1::Start(p);
  struct Stop {
    engine1::Progress* p;
    ~Stop() { engine1::Done(p); }
  } stop{p};
  repo_.SaveQueuedPacksUnder(ctx);
  auto [snapCtx, cancelSnap] = lib::context::WithCancel(ctx);
  if (quota != 0 && p) p->SetOverageProperties([cancel = cancelSnap] { cancel(); }, quota);
  auto sn = NewSnapshot();
  if (!sn) return {nullptr, {}, sn.error()};
  (*sn)->SourceRef = sourceRef;

  Error bodyErr;
  {
    auto [saverCtx, cancelSaver] = lib::context::WithCancel(snapCtx);
    std::jthread saver([this, c = saverCtx] { saveIndexes(c); });
    bodyErr = body(snapCtx, **sn);
    cancelSaver();
  }
  if (bodyErr) return {nullptr, {}, bodyErr};
  // The snapshot context may have ended through the quota; what was written is still
  // finished and saved under the caller's context.
  if (auto err = repo_.Flush(ctx)) return {nullptr, {}, err};
  if (auto err = repo_.SaveIndex(ctx)) return {nullptr, {}, err};
  // Chunks of other files went down with a pack that could not be stored: a snapshot
  // would name data the vault does not hold.
  if (auto err = repo_.LostBlobs()) return {nullptr, {}, errors::Wrap(err, "Couldn't save data chunk")};
  // Only what the storage shows is stored: an upload it answered and then dropped
  // would leave a job reported good that no one can restore. The packs and index files
  // are asked for before a snapshot could name them, the snapshot file after.
  if (Error err = repo_.CheckStoredThisJob(ctx)) return {nullptr, {}, err};
  if (p) (*sn)->Stats = p->GetStatistics();
  auto id = repo_.SaveJSONUnpacked(ctx, SnapshotFile, **sn);
  if (!id) return {nullptr, {}, id.error()};
  (*sn)->SetRawID(*id);
  // Without a pack index the snapshot still stands; clean-up generates it later.
  (void)repo_.GenerateAndSavePackIndex(ctx, *id);
  if (Error err = repo_.CheckStoredThisJob(ctx)) return {nullptr, {}, err};
  Error quotaErr = p && p->HasCalledOverageHandler() ? ErrQuotaExceeded() : Error();
  return {*sn, *id, quotaErr};
}

Error Archiver::finishRoot(const Context& ctx, engine1::Progress* p, const Tree& root, bool askedButNoneStored,
                           const std::string& noneStored, engine1::Snapshot& sn) {
  // A snapshot without any of the items asked for would count as a good backup of the
  // Protected Item (retention keeps it in place of one that holds data).
  if (askedButNoneStored) {
    if (Error err = ctx.Err()) return err;
    return errors::New(noneStored);
  }
  RepositoryAccess access(repo_);
  auto id = SaveTree(ctx, access, root);
  if (!id) {
    engine1::Report(p, Stat{.Errors = 1});
    return errors::Wrap(id.error(), "Error saving tree");
  }
  sn.Tree = *id;
  return {};
}

Archiver::Archiver(repository::Repository& repo, int maxConcurrency)
    : Fs(filter::NewFilterSet()), repo_(repo), blobSem_(lib::semaphore::Must(kBlobSaves)),
      largeReaders_(lib::semaphore::Must(kLargeReaders)),
      maxConcurrency_(maxConcurrency),
      bufs_(kChunkBufferSize, kChunkBytesInFlight, kIdleChunkBuffers, kIdleChunkBytes),
      workers_(SaveThreads()) {
  repository::LimitHeapRetention();
  Warn = [](const std::string& path, const lib::fs::FileInfo*, const Error& err) {
    filter::WriteWhole(2, lib::fmt::Sprintf("Warning for %s: %s\n", path, err.Text()));
  };
}

std::unique_ptr<Archiver> New(repository::Repository& repo, int maxConcurrency) {
  return std::make_unique<Archiver>(repo, maxConcurrency);
}

int SaveThreads() {
  const int cpus = lib::cpus::Allowed();
  return std::clamp(2 * cpus, 4, kBlobSaves);
}

std::vector<uint8_t> Archiver::getBuf() { return bufs_.Get(); }

void Archiver::freeBuf(std::vector<uint8_t> b) { bufs_.Put(std::move(b)); }

std::unique_ptr<chunker::Chunker> Archiver::takeChunker(lib::io::Reader& rd) {
  {
    lib::sync::MutexLock l(chunkersMu_);
    if (!chunkers_.empty()) {
      auto c = std::move(chunkers_.back());
      chunkers_.pop_back();
      c->Reset(rd, repo_.Config().ChunkerPolynomial);
      return c;
    }
  }
  return std::make_unique<chunker::Chunker>(rd, repo_.Config().ChunkerPolynomial);
}

void Archiver::putChunker(std::unique_ptr<chunker::Chunker> c) {
  lib::sync::MutexLock l(chunkersMu_);
  chunkers_.push_back(std::move(c));
}

namespace {

// The saves of one stream: results in chunk order, and how many are still running.
struct streamSaves {
  lib::sync::Mutex mu;
  std::condition_variable done;
  size_t running GUARDED_BY(mu) = 0;
  std::vector<saveResult> results GUARDED_BY(mu);

  void Finish(size_t i, saveResult r) {
    // Notified under the lock: once the reader sees the last save finished, it may
    // return and end this record.
    lib::sync::MutexLock l(mu);
    results[i] = std::move(r);
    --running;
    done.notify_all();
  }
  // Every save refers to the stream's context and progress: all must end first.
  void WaitAll() {
    lib::sync::MutexLock l(mu);
    while (!(running == 0)) l.Wait(done);
  }
};

}  // namespace

Result<std::vector<saveResult>> Archiver::SaveIOReader(const Context& ctx, engine1::Progress* p, Node&,
                                                       lib::io::Reader& rd, bool compressible) {
  std::unique_ptr<chunker::Chunker> chk = takeChunker(rd);
  struct ChunkerBack {
    Archiver* a;
    std::unique_ptr<chunker::Chunker>& c;
    ~ChunkerBack() { a->putChunker(std::move(c)); }
  } chunkerBack{this, chk};
  streamSaves saves;
  Error readErr;
  while (!chk->Ended()) {
    if (ctx.Done()) {
      readErr = ErrUploadAbandoned();
      break;
    }
    auto chunk = chk->Next(getBuf());
    if (!chunk) {
      if (!errors::Is(chunk.error(), lib::io::Eof())) readErr = chunk.error();
      break;
    }
    blobSem_->GetToken();
    const size_t reserved = chunk->Data.capacity();
    bufs_.Reserve(reserved);
    size_t index;
    {
      lib::sync::MutexLock l(saves.mu);
      index = saves.results.size();
      saves.results.emplace_back();
      ++saves.running;
    }
    auto save = [this, &ctx, p, &saves, index, reserved, compressible, data = std::move(chunk->Data)]() mutable {
      saveResult res;
      res.id = Hash(std::span<const uint8_t>(data));
      res.bytes = data.size();
      if (auto err = repo_.SaveBlob_KnownID(ctx, DataBlob, data, compressible, res.id)) {
        res.err = errors::Wrap(errors::Make<vaultWriteError>(err), "Couldn't save data chunk");
      } else {
        engine1::Stat s;
        s.Bytes = res.bytes;
        engine1::Report(p, s);
      }
      freeBuf(std::move(data));
      bufs_.Release(reserved);
      blobSem_->ReleaseToken();
      saves.Finish(index, std::move(res));
    };
    // A stream of one chunk (most files) is saved by its reader: there is nothing to
    // read meanwhile, and handing it to another thread and waiting for it costs more
    // than saving a small chunk.
    if (index == 0 && chk->Ended()) {
      save();
    } else {
      workers_.Submit(std::move(save));
    }
  }
  saves.WaitAll();
  if (readErr) return lib::Fail(readErr);
  lib::sync::MutexLock l(saves.mu);
  for (auto& r : saves.results) {
    // A save cut short by the cancellation reports the cancellation itself.
    if (r.err) return lib::Fail(ctx.Err() ? ctx.Err() : r.err);
  }
  return std::move(saves.results);
}

void maybeWarnIfSizeChanged(const Node& node, uint64_t bytesRead) {
  uint64_t expected = node.Size;
  if (bytesRead == expected) return;
  if (bytesRead > expected && (node.Path.find("log") != std::string::npos || node.Type == "winefs")) return;
  if (bytesRead > 0) {
    filter::WriteWhole(1, lib::fmt::Sprintf(quarnc::sz::Tr("Notice for '%s': size changed during backup (expected %d bytes, got %d)") + "\n",
                                   node.Path, expected, bytesRead));
  } else {
    filter::WriteWhole(2, lib::fmt::Sprintf(quarnc::sz::Tr("Error for '%s': file truncated (expected %d bytes, got %d)") + "\n",
                                   node.Path, expected, uint64_t{0}));
  }
}

void updateNodeContent(Node& node, const std::vector<saveResult>& results, bool isStream) {
  std::vector<ID> content;
  std::vector<uint64_t> offsets;
  uint64_t total = 0;
  for (const auto& r : results) {
    content.push_back(r.id);
    offsets.push_back(total);
    total += r.bytes;
  }
  node.Content = std::move(content);
  node.ContentOffsets = std::move(offsets);
  if (!isStream) maybeWarnIfSizeChanged(node, total);
  node.Size = total;
}

std::pair<NodePtr, Error> Archiver::reloadFileIfChanged(NodePtr node, lib::fs::FileForBackup& file) {
  if (lib::fs::FixPath(node->Path).starts_with("\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy"))
    return {node, {}};
  auto info = file.Stat();
  if (!info) return {node, errors::Wrap(info.error(), "Stat")};
  const auto& fi = **info;
  if (fi.ModTime() == node->ModTime.ToTimePoint() && static_cast<uint64_t>(fi.Size()) == node->Size &&
      NodeTypeFromFileInfo(fi) == node->Type)
    return {node, {}};
  auto fresh = NodeFromFileInfo(node->Path, fi);
  if (!fresh) {
    if (Warn) Warn(node->Path, &fi, fresh.error());
    return {node, {}};
  }
  // The name is the entry's, as the walk gave it; the path alone may not tell its form.
  (*fresh)->Name = node->Name;
  return {*fresh, {}};
}

Result<std::unique_ptr<lib::fs::FileForBackup>> OpenForSave(const Node& node) {
  if (node.Type == "winefs") {
    auto f = lib::fs::OpenForBackup_WinEFS(node.Path);
    if (!f) return lib::Fail(errors::Wrap(f.error(), "Open"));
    return std::move(*f);
  }
  if (node.Type == "file" && node.Size == 0) return lib::fs::OpenZeroByteFile(node.Path);
  auto f = lib::fs::OpenForBackup(node.Path);
  if (!f) return lib::Fail(errors::Wrap(f.error(), "Open"));
  return std::move(*f);
}

std::pair<NodePtr, Error> Archiver::SaveFile(const Context& ctx, engine1::Progress* p, NodePtr node,
                                             std::unique_ptr<lib::fs::FileForBackup> file) {
  if (!file) {
    auto opened = OpenForSave(*node);
    if (!opened) return {node, opened.error()};
    file = std::move(*opened);
  }
  struct Closer {
    lib::fs::FileForBackup* f;
    ~Closer() { f->Close().Ignore(); }
  } closer{file.get()};
  auto [current, err] = reloadFileIfChanged(node, *file);
  if (err) return {current, err};
  node = current;
  bool compress = lib::fs::compressible::Filename(node->Name);
  lib::semaphore::Token largeReader(*largeReaders_);
  if (node->Size > kChunkBufferSize && !largeReader.Take(ctx)) return {node, ErrUploadAbandoned()};
  auto results = SaveIOReader(ctx, p, *node, *file, compress);
  if (!results) return {node, results.error()};
  updateNodeContent(*node, *results, false);
  return {node, {}};
}

Result<NodePtr> Archiver::SaveStream(const Context& ctx, engine1::Progress* p, const std::string& name,
                                     lib::io::Reader& rd) {
  auto node = std::make_shared<Node>();
  node->Name = name;
  node->Type = "file";
  node->Mode = 0644;
  auto now = lib::json::Time::Local(std::chrono::system_clock::now());
  node->ModTime = node->AccessTime = node->ChangeTime = now;
  node->Links = 1;
  node->User = CurrentUserName();
  auto results = SaveIOReader(ctx, p, *node, rd, true);
  if (!results) return lib::Fail(results.error());
  updateNodeContent(*node, *results, true);
  return node;
}

}  // namespace engine1::archiver

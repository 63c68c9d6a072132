#include "engine1/multiloader/multiloader.h"

#include <optional>

#include "engine1/index/master_index.h"
#include "lib/fs/fs.h"
#include "lib/protecttrace/protecttrace.h"
#include "lib/retry/retry.h"
#include "lib/vaultwatch/vaultwatch.h"
#include "lib/sync/thread_safety.h"

namespace engine1::multiloader {

MultiLoader::MultiLoader(const Context& ctx, RepoAccess& r) : r_(r) {
  auto [c, cancel] = lib::context::WithCancel(ctx);
  ctx_ = c;
  cancel_ = cancel;
  for (int i = 0; i < kMaxParallel; i++) {
    workers_.emplace_back([this] { lib::protecttrace::DeferHandler([this] { Worker(); }); });
  }
}

MultiLoader::~MultiLoader() {
  cancel_();
  {
    lib::sync::MutexLock l(mu_);
    work_.notify_all();
    room_.notify_all();
  }
  workers_.clear();
}

// One batch at a time: a free worker takes whatever waits, up to four requests, so a
// lone request is loaded at once and requests that arrive while every worker is busy
// fill the next batch.
void MultiLoader::Worker() {
  auto wake = ctx_.OnCancel([this] {
    lib::sync::MutexLock l(mu_);
    work_.notify_all();
    room_.notify_all();
  });
  for (;;) {
    std::vector<Request> batch;
    {
      lib::sync::MutexLock l(mu_);
      while (!(ctx_.Done() || (!pending_.empty() && busy_ < kMaxParallel))) l.Wait(work_);
      if (ctx_.Done()) return;
      while (!pending_.empty() && batch.size() < kMaxPerRequest) {
        batch.push_back(std::move(pending_.front()));
        pending_.pop_front();
      }
      busy_++;
      room_.notify_all();  // for callers waiting to enqueue
      // Requests left over go to another free worker.
      if (!pending_.empty()) work_.notify_one();
    }
    std::vector<Reply> replies = loadBatch(ctx_, batch);
    for (size_t i = 0; i < batch.size(); i++) {
      // The slot holds one reply; a requester that stopped waiting leaves it unclaimed.
      (void)batch[i].reply->TrySend(std::move(replies[i]));
    }
    lib::sync::MutexLock l(mu_);
    busy_--;
  }
}

MultiLoader::Reply MultiLoader::loadAlone(const Context& ctx, const Request& q) {
  // A caller whose context ended stops at once, as it would stop waiting.
  if (Error e = ctx.Err()) return lib::Fail(e);
  if (!q.read) return r_.LoadBlob(ctx, q.h.Type, q.h.ID);
  if (Error e = r_.LoadBlobStreamed(ctx, q.h.Type, q.h.ID, q.read)) return lib::Fail(e);
  return lib::bufferpool::Buffer{};
}

std::vector<MultiLoader::Reply> MultiLoader::loadBatch(const Context& ctx, const std::vector<Request>& batch) {
  std::vector<BlobHandle> whole, streamed;
  std::vector<RepoAccess::StreamFunc> reads;
  for (const Request& q : batch) {
    if (!q.read) {
      whole.push_back(q.h);
      continue;
    }
    streamed.push_back(q.h);
    reads.push_back(q.read);
  }
  Result<std::vector<lib::bufferpool::Buffer>> loaded = std::vector<lib::bufferpool::Buffer>{};
  if (!whole.empty()) loaded = r_.LoadMultiBlobs(ctx, whole);
  Result<std::vector<Error>> opened = std::vector<Error>{};
  if (!streamed.empty()) opened = r_.LoadMultiBlobsStreamed(ctx, streamed, reads);
  std::vector<Reply> out;
  out.reserve(batch.size());
  size_t w = 0, s = 0;
  for (const Request& q : batch) {
    if (!q.read) {
      out.push_back(loaded && w < loaded->size() ? Reply(std::move((*loaded)[w])) : loadAlone(ctx, q));
      w++;
      continue;
    }
    // A copy that failed its check in the batch is loaded on its own, which tries the
    // others; a refusal of the reader's own stands.
    const bool inBatch = opened && s < opened->size();
    const Error e = inBatch ? (*opened)[s] : Error();
    s++;
    if (!inBatch || (e && IsDamaged(e))) {
      out.push_back(loadAlone(ctx, q));
    } else if (e) {
      out.push_back(Reply(lib::Fail(e)));
    } else {
      out.push_back(lib::bufferpool::Buffer{});
    }
  }
  return out;
}

Result<lib::bufferpool::Buffer> MultiLoader::LoadBlob(const Context& ctx, BlobType t, const ID& id) {
  return load(ctx, t, id, nullptr);
}

MultiLoader::Reply MultiLoader::load(const Context& ctx, BlobType t, const ID& id, const RepoAccess::StreamFunc& read) {
  {
    // A lone request, with a load to spare, is loaded at once on the caller's task, as
    // a worker would load it: handing it over would cost more than most loads.
    lib::sync::MutexLock l(mu_);
    if (pending_.empty() && busy_ < kMaxParallel && !ctx_.Done()) {
      busy_++;
      l.Unlock();
      Reply reply = std::move(loadBatch(ctx, {Request{BlobHandle{id, t}, read, nullptr}}).front());
      l.Lock();
      busy_--;
      if (!pending_.empty()) work_.notify_one();
      return reply;
    }
  }
  auto slot = std::make_shared<lib::sync::Channel<Reply>>(1);
  {
    lib::sync::MutexLock l(mu_);
    if (pending_.size() >= kIncoming + kMaxPerRequest) {
      // The callback takes mu_ itself: registered and dropped without holding it.
      l.Unlock();
      auto wake = ctx.OnCancel([this] {
        lib::sync::MutexLock g(mu_);
        room_.notify_all();
      });
      l.Lock();
      while (!(ctx.Done() || pending_.size() < kIncoming + kMaxPerRequest)) l.Wait(room_);
      l.Unlock();
      wake.Reset();
      l.Lock();
    }
    if (Error e = ctx.Err()) return lib::Fail(e);
    pending_.push_back(Request{BlobHandle{id, t}, read, slot});
    work_.notify_one();
  }
  auto got = slot->Recv(ctx);
  if (!got) return lib::Fail(got.error());
  if (!*got) return lib::Fail(ctx.Err() ? ctx.Err() : lib::context::Canceled());
  return std::move(**got);
}

namespace {
// What one attempt at a tree decoded. A requester that stopped waiting leaves its
// request to a worker, which may still be decoding into it: each attempt has its own,
// and the reader's refusal is read under the lock.
struct Decoded {
  lib::sync::Mutex mu;
  TreePtr tree GUARDED_BY(mu);
  Error refused GUARDED_BY(mu);
};
}  // namespace

Result<TreePtr> MultiLoader::LoadTree(const Context& ctx, const ID& id,
                                      std::shared_ptr<const EntryAllowance> allowance) {
  TreePtr tree;
  Error refused;
  // The tree is waited for from the vault through every attempt and every pause
  // between them: a vault that stopped answering (or refuses at once) ends the job by
  // the silence bound, not after the whole schedule of retries.
  std::optional<lib::vaultwatch::Waiting> waiting;
  if (r_.Backend().RoundTrips()) waiting.emplace();
  Error err = lib::retry::Call(ctx, [&](const Context& c) -> lib::retry::Outcome {
    // The tree is decoded as its blob is opened: its text is never held whole beside
    // its nodes, and one beyond the entry bound is refused before the rest is opened.
    auto d = std::make_shared<Decoded>();
    RepoAccess::StreamFunc read = [d, id, allowance](lib::io::Reader& text) -> Error {
      auto t = DecodeTreeStream(text, id, allowance.get());
      lib::sync::MutexLock l(d->mu);
      d->tree = t ? std::move(*t) : nullptr;
      d->refused = t ? nullptr : t.error();
      return d->refused;
    };
    auto b = load(c, TreeBlob, id, read);
    lib::sync::MutexLock l(d->mu);
    if (!b) {
      // What the tree's text holds is refused the same way at every attempt: it ends
      // the load as it stands, not as a failure of the vault's that was tried again.
      if (d->refused && b.error() == d->refused) {
        refused = b.error();
        return {};
      }
      bool final = dynamic_cast<const index::ErrBlobNotFoundInAnyIndex*>(b.error().Get()) != nullptr ||
                   IsMisplaced(b.error());
      // A folder on this machine or the network that lacks the pack, or holds it
      // damaged, gives the same answer later; a service that does not answer now, or
      // answered badly, may answer well.
      if (!r_.Backend().RoundTrips() && (lib::fs::IsNotExist(b.error()) || IsDamaged(b.error()))) final = true;
      return {b.error(), !final};
    }
    tree = std::move(d->tree);
    return {};
  });
  if (err) return lib::Fail(err);
  if (refused) return lib::Fail(refused);
  return tree;
}

}  // namespace engine1::multiloader

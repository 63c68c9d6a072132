#include "engine1/multiloader/multiloader.h"

#include <optional>

#include "engine1/index/master_index.h"
#include "lib/fs/fs.h"
#include "lib/protecttrace/protecttrace.h"
#include "lib/retry/retry.h"
#include "lib/vaultwatch/vaultwatch.h"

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
    std::lock_guard l(mu_);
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
    std::lock_guard l(mu_);
    work_.notify_all();
    room_.notify_all();
  });
  for (;;) {
    std::vector<Request> batch;
    {
      std::unique_lock l(mu_);
      work_.wait(l, [&] { return ctx_.Done() || (!pending_.empty() && busy_ < kMaxParallel); });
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
    std::vector<BlobHandle> handles;
    for (const auto& q : batch) handles.push_back(q.h);
    auto res = r_.LoadMultiBlobs(ctx_, handles);
    for (size_t i = 0; i < batch.size(); i++) {
      Reply reply = res ? Reply((*res)[i]) : r_.LoadBlob(ctx_, batch[i].h.Type, batch[i].h.ID);
      // The slot holds one reply; a requester that stopped waiting leaves it unclaimed.
      (void)batch[i].reply->TrySend(std::move(reply));
    }
    std::lock_guard l(mu_);
    busy_--;
  }
}

Result<lib::bufferpool::Buffer> MultiLoader::LoadBlob(const Context& ctx, BlobType t, const ID& id) {
  {
    // A lone request, with a load to spare, is loaded at once on the caller's task, as
    // a worker would load it: handing it over would cost more than most loads.
    std::unique_lock l(mu_);
    if (pending_.empty() && busy_ < kMaxParallel && !ctx_.Done()) {
      busy_++;
      l.unlock();
      Reply reply = [&]() -> Reply {
        auto res = r_.LoadMultiBlobs(ctx, {BlobHandle{id, t}});
        if (res) return std::move(res->front());
        // A caller whose context ended stops at once, as it would stop waiting.
        if (Error e = ctx.Err()) return lib::Fail(e);
        return r_.LoadBlob(ctx, t, id);
      }();
      l.lock();
      busy_--;
      if (!pending_.empty()) work_.notify_one();
      return reply;
    }
  }
  auto slot = std::make_shared<lib::sync::Channel<Reply>>(1);
  {
    std::unique_lock l(mu_);
    if (pending_.size() >= kIncoming + kMaxPerRequest) {
      // The callback takes mu_ itself: registered and dropped without holding it.
      l.unlock();
      auto wake = ctx.OnCancel([this] {
        std::lock_guard g(mu_);
        room_.notify_all();
      });
      l.lock();
      room_.wait(l, [&] { return ctx.Done() || pending_.size() < kIncoming + kMaxPerRequest; });
      l.unlock();
      wake.Reset();
      l.lock();
    }
    if (Error e = ctx.Err()) return lib::Fail(e);
    pending_.push_back(Request{BlobHandle{id, t}, slot});
    work_.notify_one();
  }
  auto got = slot->Recv(ctx);
  if (!got) return lib::Fail(got.error());
  if (!*got) return lib::Fail(ctx.Err() ? ctx.Err() : lib::context::Canceled());
  return std::move(**got);
}

Result<TreePtr> MultiLoader::LoadTree(const Context& ctx, const ID& id) {
  lib::bufferpool::Buffer bytes;
  // The tree is waited for from the vault through every attempt and every pause
  // between them: a vault that stopped answering (or refuses at once) ends the job by
  // the silence bound, not after the whole schedule of retries.
  std::optional<lib::vaultwatch::Waiting> waiting;
  if (r_.Backend().RoundTrips()) waiting.emplace();
  Error err = lib::retry::Call(ctx, [&](const Context& c) -> lib::retry::Outcome {
    auto b = LoadBlob(c, TreeBlob, id);
    if (!b) {
      bool final = dynamic_cast<const index::ErrBlobNotFoundInAnyIndex*>(b.error().Get()) != nullptr;
      // A folder on this machine or the network that lacks the pack, or holds it
      // damaged, gives the same answer later; a service that does not answer now, or
      // answered badly, may answer well.
      if (!r_.Backend().RoundTrips() && (lib::fs::IsNotExist(b.error()) || IsDamaged(b.error()))) final = true;
      return {b.error(), !final};
    }
    bytes = std::move(*b);
    return {};
  });
  if (err) return lib::Fail(err);
  return DecodeTreeBlob(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace engine1::multiloader

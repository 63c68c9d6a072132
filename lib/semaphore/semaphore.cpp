#include "lib/semaphore/semaphore.h"

#include "lib/protecttrace/protecttrace.h"
#include "lib/sync/channel.h"

namespace lib::semaphore {
namespace {

// The channel's fill is the number of tokens held: taking a token sends into it
// (blocking while it is full), releasing one receives from it.
class RealSemaphore final : public Semaphore {
 public:
  explicit RealSemaphore(size_t n) : ch_(n) {}
  void GetToken() override { ch_.Send(lib::context::Context::Background(), 0).Ignore(); }
  bool MaybeGetToken(const lib::context::Context& ctx) override { return !ch_.Send(ctx, 0); }
  // A release without a held token does nothing.
  void ReleaseToken() override { (void)ch_.TryRecv(); }

 private:
  lib::sync::Channel<char> ch_;
};

class InfiniteSemaphore final : public Semaphore {
 public:
  void GetToken() override {}
  bool MaybeGetToken(const lib::context::Context&) override { return true; }
  void ReleaseToken() override {}
};

}  // namespace

lib::Result<std::shared_ptr<Semaphore>> New(int64_t limit) {
  if (limit <= 0) return lib::Fail(lib::errors::New("Invalid limit"));
  return std::shared_ptr<Semaphore>(std::make_shared<RealSemaphore>(static_cast<size_t>(limit)));
}

std::shared_ptr<Semaphore> Must(int64_t limit) {
  auto s = New(limit);
  if (!s) lib::protecttrace::Panic(s.error());
  return *s;
}

std::shared_ptr<Semaphore> Infinite() { return std::make_shared<InfiniteSemaphore>(); }

}  // namespace lib::semaphore

// Limits how many tasks do one kind of work at the same time. A task takes a token
// before the limited work and gives it back on every way out of it.
#pragma once

#include <memory>

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace lib::semaphore {

class Semaphore {
 public:
  virtual ~Semaphore() = default;
  // Waits, without regard to cancellation, until a token is free, and takes it.
  virtual void GetToken() = 0;
  // Waits until a token is free or the context is cancelled; true when a token was
  // taken. When both are possible at once either may win: rely on the result only.
  virtual bool MaybeGetToken(const lib::context::Context& ctx) = 0;
  // Gives back one held token.
  virtual void ReleaseToken() = 0;
};

// Holds at most one token of a semaphore and gives it back when destroyed (or on
// Release), so that every way out of the limited work returns it.
class Token {
 public:
  explicit Token(Semaphore& s) : s_(&s) {}
  Token(Token&& o) noexcept : s_(o.s_), held_(o.held_) { o.held_ = false; }
  Token& operator=(Token&&) = delete;
  ~Token() { Release(); }
  // Waits for a token or the context's cancellation; true when it was taken.
  bool Take(const lib::context::Context& ctx) { return held_ = s_->MaybeGetToken(ctx); }
  void Release() {
    if (held_) s_->ReleaseToken();
    held_ = false;
  }
  bool Held() const { return held_; }

 private:
  Semaphore* s_;
  bool held_ = false;
};

// "Invalid limit" for a limit of 0 or less.
lib::Result<std::shared_ptr<Semaphore>> New(int64_t limit);
// As New; a limit of 0 or less is a programming error: an unrecovered fault.
std::shared_ptr<Semaphore> Must(int64_t limit);
// Never blocks and counts nothing.
std::shared_ptr<Semaphore> Infinite();

}  // namespace lib::semaphore

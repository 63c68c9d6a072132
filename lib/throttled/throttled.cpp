/*
 * Streams are slowed by charging their byte counts to a token bucket held jointly by the wrappers
 * made under one limit. Domain picks the current bucket under its own lock, and a wrapper keeps
 * that bucket for life. Reads and writes then reach Bucket::Take, which books the debt under the
 * bucket's mutex but sleeps after releasing it, so the waits of several streams overlap instead of
 * blocking one another.
 */
#include "lib/throttled/throttled.h"

#include <algorithm>

#include "lib/context/context.h"
#include "lib/sync/thread_safety.h"

namespace lib::throttled {

// last_ is read through the member because the parameter has been moved from by then; this relies
// on clock_ being declared before last_.
Bucket::Bucket(double rate, double capacity, std::shared_ptr<lib::clock::Clock> clock)
    : rate_(rate), capacity_(capacity), clock_(std::move(clock)), tokens_(capacity), last_(clock_->Now()) {}

void Bucket::Take(int64_t n) { Take(n, lib::context::Context::Background()).Ignore(); }

Error Bucket::Take(int64_t n, const lib::context::Context& parent) {
  // A count of zero or less returns before ctx is looked at, and a negative one cannot put tokens
  // back.
  if (n <= 0) return {};
  lib::clock::TimePoint until;
  {
    lib::sync::MutexLock l(mu_);
    auto now = clock_->Now();
    double elapsed = std::chrono::duration<double>(now - last_).count();
    // A clock that stands still or steps back adds nothing and leaves last_ alone, so no interval
    // is credited twice. The cap keeps idle time from saving up more than one full bucket.
    if (elapsed > 0) {
      tokens_ = std::min(capacity_, tokens_ + elapsed * rate_);
      last_ = now;
    }
    // At rate and capacity 1000, taking 1500 from a full bucket leaves -500, a wait of 0.5 s. A
    // second 1500 at the same instant leaves -2000 and waits 2 s, so takers queue in the order
    // they got the lock.
    tokens_ -= static_cast<double>(n);
    if (tokens_ >= 0) return {};
    // The shortfall is made up at this absolute time, whoever else takes meanwhile.
    until = now + std::chrono::duration_cast<lib::clock::TimePoint::duration>(
                      std::chrono::duration<double>(-tokens_ / rate_));
  }
  auto ctx = lib::context::WithClock(parent, clock_);
  // The clock is read again because time may have passed since the lock was held; if the deadline
  // is already behind, there is no sleep.
  auto wait = until - clock_->Now();
  if (wait > wait.zero()) return lib::context::Sleep(ctx, std::chrono::duration_cast<lib::clock::Duration>(wait));
  return {};
}

std::shared_ptr<Bucket> NewBucket(int64_t bytesPerSecond, std::shared_ptr<lib::clock::Clock> clock) {
  double r = static_cast<double>(bytesPerSecond);
  return std::make_shared<Bucket>(r, r, std::move(clock));
}

namespace {
Result<size_t> ReadThrottled(lib::io::Reader& r, Bucket& b, std::span<uint8_t> p) {
  auto got = r.Read(p);
  if (got && *got > 0) b.Take(static_cast<int64_t>(*got));
  return got;
}
Result<size_t> WriteThrottled(lib::io::Writer& w, Bucket& b, std::span<const uint8_t> p) {
  // The whole span is charged up front, even if the inner write then fails or falls short.
  b.Take(static_cast<int64_t>(p.size()));
  return w.Write(p);
}

// Reads and then waits for the bytes read; a wait that ctx ends fails with its cause.
Result<size_t> ReadUntilDone(lib::io::Reader& r, Bucket& b, const lib::context::Context& ctx, std::span<uint8_t> p) {
  // Checked before the inner read, so an ended context consumes nothing from the stream.
  if (ctx.Done()) return Fail(ctx.Cause());
  auto got = r.Read(p);
  if (got && *got > 0) {
    if (Error e = b.Take(static_cast<int64_t>(*got), ctx)) return Fail(ctx.Cause() ? ctx.Cause() : e);
  }
  return got;
}
}  // namespace

Result<size_t> ThrottledReader::Read(std::span<uint8_t> p) { return ReadUntilDone(*r_, *b_, ctx_, p); }
Result<size_t> ThrottledWriter::Write(std::span<const uint8_t> p) { return WriteThrottled(*w_, *b_, p); }

WrappedReadCloser::WrappedReadCloser(std::unique_ptr<lib::io::ReadCloser> rc, std::shared_ptr<Bucket> b,
                                     lib::context::Context ctx)
    : orig_(std::move(rc)), b_(std::move(b)), ctx_(std::move(ctx)) {}
Result<size_t> WrappedReadCloser::Read(std::span<uint8_t> p) { return ReadUntilDone(*orig_, *b_, ctx_, p); }

WrappedWriteCloser::WrappedWriteCloser(std::unique_ptr<lib::io::WriteCloser> wc, std::shared_ptr<Bucket> b)
    : orig_(std::move(wc)), b_(std::move(b)) {}
Result<size_t> WrappedWriteCloser::Write(std::span<const uint8_t> p) { return WriteThrottled(*orig_, *b_, p); }

WrappedReadSeeker::WrappedReadSeeker(std::unique_ptr<lib::io::ReadSeeker> rs, std::shared_ptr<Bucket> b)
    : orig_(std::move(rs)), b_(std::move(b)) {}
Result<size_t> WrappedReadSeeker::Read(std::span<uint8_t> p) { return ReadThrottled(*orig_, *b_, p); }

void Domain::SetLimit(int64_t bytesPerSecond) {
  lib::sync::MutexLock l(mu_);
  // Each call makes a new, full bucket, even for an unchanged rate.
  b_ = bytesPerSecond > 0 ? NewBucket(bytesPerSecond, clock_) : nullptr;
}

void Domain::SetUnlimited() {
  lib::sync::MutexLock l(mu_);
  b_.reset();
}

bool Domain::Limited() { return Current() != nullptr; }

// Returns a counted copy, so the bucket survives a limit change that comes before the caller has
// wrapped its stream.
std::shared_ptr<Bucket> Domain::Current() {
  lib::sync::MutexLock l(mu_);
  return b_;
}

std::unique_ptr<lib::io::Reader> Domain::Reader(std::unique_ptr<lib::io::Reader> r) {
  auto b = Current();
  // The same snapshot is tested and then wrapped; a second call to Current could return null in
  // between.
  if (!r || !b) return r;
  return std::make_unique<ThrottledReader>(std::move(r), std::move(b));
}

std::unique_ptr<lib::io::Reader> Domain::Reader(std::unique_ptr<lib::io::Reader> r, const lib::context::Context& ctx) {
  auto b = Current();
  if (!r || !b) return r;
  return std::make_unique<ThrottledReader>(std::move(r), std::move(b), ctx);
}

std::unique_ptr<lib::io::Writer> Domain::Writer(std::unique_ptr<lib::io::Writer> w) {
  auto b = Current();
  if (!w || !b) return w;
  return std::make_unique<ThrottledWriter>(std::move(w), std::move(b));
}

std::unique_ptr<lib::io::ReadCloser> Domain::ReadCloser(std::unique_ptr<lib::io::ReadCloser> rc) {
  return ReadCloser(std::move(rc), lib::context::Context::Background());
}

std::unique_ptr<lib::io::ReadCloser> Domain::ReadCloser(std::unique_ptr<lib::io::ReadCloser> rc,
                                                        const lib::context::Context& ctx) {
  auto b = Current();
  if (!rc || !b) return rc;
  return std::make_unique<WrappedReadCloser>(std::move(rc), std::move(b), ctx);
}

std::unique_ptr<lib::io::WriteCloser> Domain::WriteCloser(std::unique_ptr<lib::io::WriteCloser> wc) {
  auto b = Current();
  if (!wc || !b) return wc;
  // The wrapper shares ownership of the bucket and so does not depend on the domain staying alive.
  return std::make_unique<WrappedWriteCloser>(std::move(wc), std::move(b));
}

std::unique_ptr<lib::io::ReadSeeker> Domain::ReadSeeker(std::unique_ptr<lib::io::ReadSeeker> rs) {
  auto b = Current();
  if (!rs || !b) return rs;
  return std::make_unique<WrappedReadSeeker>(std::move(rs), std::move(b));
}

}  // namespace lib::throttled

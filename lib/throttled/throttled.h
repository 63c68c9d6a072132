// Bandwidth domains: one shared budget of bytes per second that every stream of one
// Storage Vault draws from, uploads and downloads together, on any task.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "lib/clock/clock.h"
#include "lib/context/context.h"
#include "lib/io/io.h"
#include "lib/sync/thread_safety.h"

namespace lib::throttled {

using lib::Error;
using lib::Result;

// A token bucket; tokens are bytes. It starts full. Take never fails: it removes n
// tokens at once, letting the count fall below zero, and the taker then sleeps on the
// bucket's clock until the refill has made up the shortfall. Refill is continuous.
class Bucket {
 public:
  Bucket(double rate, double capacity, std::shared_ptr<lib::clock::Clock> clock);
  void Take(int64_t n);
  // Take, its wait ended early by ctx: then ctx's error (the tokens stay taken).
  Error Take(int64_t n, const lib::context::Context& ctx);
  double Rate() const { return rate_; }
  double Capacity() const { return capacity_; }

 private:
  const double rate_, capacity_;
  std::shared_ptr<lib::clock::Clock> clock_;
  lib::sync::Mutex mu_;
  double tokens_ GUARDED_BY(mu_);
  lib::clock::TimePoint last_ GUARDED_BY(mu_);
};

// Fill rate and capacity are both bytesPerSecond (which must be above zero): a
// stream may burst one second's worth and then runs at the rate.
std::shared_ptr<Bucket> NewBucket(int64_t bytesPerSecond, std::shared_ptr<lib::clock::Clock> clock = lib::clock::Real());

// Wrappers, each bound to the bucket that was current when it was made. Reads take
// tokens after the inner read, by the bytes it returned; writes take them first.
// A reader bound to a context fails with its error once it ends, even mid-wait.
class ThrottledReader final : public lib::io::Reader {
 public:
  ThrottledReader(std::unique_ptr<lib::io::Reader> r, std::shared_ptr<Bucket> b,
                  lib::context::Context ctx = lib::context::Context::Background())
      : r_(std::move(r)), b_(std::move(b)), ctx_(std::move(ctx)) {}
  Result<size_t> Read(std::span<uint8_t> p) override;

 private:
  std::unique_ptr<lib::io::Reader> r_;
  std::shared_ptr<Bucket> b_;
  lib::context::Context ctx_;
};

class ThrottledWriter final : public lib::io::Writer {
 public:
  ThrottledWriter(std::unique_ptr<lib::io::Writer> w, std::shared_ptr<Bucket> b) : w_(std::move(w)), b_(std::move(b)) {}
  Result<size_t> Write(std::span<const uint8_t> p) override;

 private:
  std::unique_ptr<lib::io::Writer> w_;
  std::shared_ptr<Bucket> b_;
};

class WrappedReadCloser final : public lib::io::ReadCloser {
 public:
  WrappedReadCloser(std::unique_ptr<lib::io::ReadCloser> rc, std::shared_ptr<Bucket> b,
                    lib::context::Context ctx = lib::context::Context::Background());
  Result<size_t> Read(std::span<uint8_t> p) override;
  Error Close() override { return orig_->Close(); }

 private:
  std::unique_ptr<lib::io::ReadCloser> orig_;
  std::shared_ptr<Bucket> b_;
  lib::context::Context ctx_;
};

class WrappedWriteCloser final : public lib::io::WriteCloser {
 public:
  WrappedWriteCloser(std::unique_ptr<lib::io::WriteCloser> wc, std::shared_ptr<Bucket> b);
  Result<size_t> Write(std::span<const uint8_t> p) override;
  Error Close() override { return orig_->Close(); }

 private:
  std::unique_ptr<lib::io::WriteCloser> orig_;
  std::shared_ptr<Bucket> b_;
};

// Seeking costs no tokens.
class WrappedReadSeeker final : public lib::io::ReadSeeker {
 public:
  WrappedReadSeeker(std::unique_ptr<lib::io::ReadSeeker> rs, std::shared_ptr<Bucket> b);
  Result<size_t> Read(std::span<uint8_t> p) override;
  Result<int64_t> Seek(int64_t offset, lib::io::Whence whence) override { return orig_->Seek(offset, whence); }

 private:
  std::unique_ptr<lib::io::ReadSeeker> orig_;
  std::shared_ptr<Bucket> b_;
};

// Unlimited until SetLimit. A change affects only streams wrapped after it.
class Domain {
 public:
  explicit Domain(std::shared_ptr<lib::clock::Clock> clock = lib::clock::Real()) : clock_(std::move(clock)) {}
  // bytesPerSecond must be above zero; callers apply a limit only then. A value of
  // zero or less leaves the domain unlimited rather than making a bucket that never
  // fills.
  void SetLimit(int64_t bytesPerSecond);
  void SetUnlimited();
  // Whether a limit is in force now.
  bool Limited();

  // An absent stream gives an absent stream; while unlimited the stream itself.
  std::unique_ptr<lib::io::Reader> Reader(std::unique_ptr<lib::io::Reader> r);
  // A reader whose reads and waits end with ctx (an upload that is cancelled stops at
  // once instead of after its transfer).
  std::unique_ptr<lib::io::Reader> Reader(std::unique_ptr<lib::io::Reader> r, const lib::context::Context& ctx);
  std::unique_ptr<lib::io::Writer> Writer(std::unique_ptr<lib::io::Writer> w);
  std::unique_ptr<lib::io::ReadCloser> ReadCloser(std::unique_ptr<lib::io::ReadCloser> rc);
  // A download whose reads and waits end with ctx: at a low limit one read's wait can
  // last minutes, which a cancelled job must not sit out.
  std::unique_ptr<lib::io::ReadCloser> ReadCloser(std::unique_ptr<lib::io::ReadCloser> rc,
                                                  const lib::context::Context& ctx);
  std::unique_ptr<lib::io::WriteCloser> WriteCloser(std::unique_ptr<lib::io::WriteCloser> wc);
  std::unique_ptr<lib::io::ReadSeeker> ReadSeeker(std::unique_ptr<lib::io::ReadSeeker> rs);

 private:
  std::shared_ptr<Bucket> Current();
  std::shared_ptr<lib::clock::Clock> clock_;
  lib::sync::Mutex mu_;
  std::shared_ptr<Bucket> b_ GUARDED_BY(mu_);
};

}  // namespace lib::throttled

// Small stream adaptors that storage backends stack on the streams they hand out and
// take in: cut a stream at a length, count the bytes that pass into a shared counter,
// and run a clean-up step when a stream is closed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "lib/io/io.h"

namespace lib::iowrappers {

using lib::Error;
using lib::Result;

// A byte counter that a storage backend shares among all the streams it hands out;
// updated by atomic additions only.
using Counter = std::shared_ptr<std::atomic<int64_t>>;
inline Counter NewCounter() { return std::make_shared<std::atomic<int64_t>>(0); }

// At most limit bytes of orig, then the end of the stream; Close closes orig.
class LimitReadCloser final : public lib::io::ReadCloser {
 public:
  LimitReadCloser(std::unique_ptr<lib::io::ReadCloser> orig, int64_t limit)
      : orig_(std::move(orig)), limitreader_(*orig_, limit) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return limitreader_.Read(p); }
  Error Close() override { return orig_->Close(); }

 private:
  std::unique_ptr<lib::io::ReadCloser> orig_;
  lib::io::LimitedReader limitreader_;
};

// Adds the count of every read to target (also the bytes of a read that came back
// with an error, which with this stream interface never carries bytes).
inline Result<size_t> MeasuredRead(lib::io::Reader& r, const Counter& target, std::span<uint8_t> p) {
  auto got = r.Read(p);
  if (got && *got > 0) target->fetch_add(static_cast<int64_t>(*got));
  return got;
}

class MeasuringReadCloser final : public lib::io::ReadCloser {
 public:
  MeasuringReadCloser(std::unique_ptr<lib::io::ReadCloser> rc, Counter target)
      : rc_(std::move(rc)), target_(std::move(target)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return MeasuredRead(*rc_, target_, p); }
  Error Close() override { return rc_->Close(); }

 private:
  std::unique_ptr<lib::io::ReadCloser> rc_;
  Counter target_;
};

// Seeking is passed on and not counted; reading again after a seek counts again.
class MeasuringReadSeeker final : public lib::io::ReadSeeker {
 public:
  MeasuringReadSeeker(std::unique_ptr<lib::io::ReadSeeker> rs, Counter target)
      : rs_(std::move(rs)), target_(std::move(target)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return MeasuredRead(*rs_, target_, p); }
  Result<int64_t> Seek(int64_t offset, lib::io::Whence whence) override { return rs_->Seek(offset, whence); }

 private:
  std::unique_ptr<lib::io::ReadSeeker> rs_;
  Counter target_;
};

class MeasuringReader final : public lib::io::Reader {
 public:
  MeasuringReader(std::unique_ptr<lib::io::Reader> r, Counter target) : r_(std::move(r)), target_(std::move(target)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return MeasuredRead(*r_, target_, p); }

 private:
  std::unique_ptr<lib::io::Reader> r_;
  Counter target_;
};

// Close closes the inner stream, then always calls f (also when the inner close
// failed, and only once); the result is the inner close's.
class WrapReader final : public lib::io::ReadCloser {
 public:
  WrapReader(std::unique_ptr<lib::io::ReadCloser> inner, std::function<void()> f)
      : inner_(std::move(inner)), f_(std::move(f)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return inner_->Read(p); }
  Error Close() override {
    Error e = inner_->Close();
    if (auto f = std::exchange(f_, nullptr)) f();
    return e;
  }

 private:
  std::unique_ptr<lib::io::ReadCloser> inner_;
  std::function<void()> f_;
};

}  // namespace lib::iowrappers

// Byte streams for in-process tests: a source that shows what stays unread, and a sink
// that takes a limited number of bytes per write or stops taking them.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "sablefin/console/console.h"
#include "sablefin/platform/platform.h"
#include "lib/sync/thread_safety.h"

namespace sablefin::testing {

class Source : public platform::ByteStream {
 public:
  explicit Source(std::string data) : data_(std::move(data)) {}
  size_t Read(void* buf, size_t n) override {
    n = std::min(n, data_.size() - pos_);
    data_.copy(static_cast<char*>(buf), n, pos_);
    pos_ += n;
    return n;
  }
  size_t Write(const void*, size_t) override { return 0; }
  std::string Unread() const { return data_.substr(pos_); }

 private:
  std::string data_;
  size_t pos_ = 0;
};

class Sink : public platform::ByteStream {
 public:
  // At most chunk bytes per write; after limit bytes in all, none.
  explicit Sink(size_t chunk = SIZE_MAX, size_t limit = SIZE_MAX) : chunk_(chunk), limit_(limit) {}
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void* buf, size_t n) override {
    lib::sync::MutexLock lock(mu_);
    n = std::min({n, chunk_, limit_ - data_.size()});
    data_.append(static_cast<const char*>(buf), n);
    ++writes_;
    cv_.notify_all();
    return n;
  }
  // Whether part was written within the time: a thread that outlives a run may still
  // be writing.
  bool WaitFor(const std::string& part, std::chrono::milliseconds within = std::chrono::seconds(10)) {
    lib::sync::MutexLock lock(mu_);
    const auto until = std::chrono::steady_clock::now() + within;
    while (data_.find(part) == std::string::npos) {
      if (lock.WaitUntil(cv_, until) == std::cv_status::timeout) return data_.find(part) != std::string::npos;
    }
    return true;
  }
  std::string Data() const {
    lib::sync::MutexLock lock(mu_);
    return data_;
  }
  size_t Writes() const {
    lib::sync::MutexLock lock(mu_);
    return writes_;
  }

 private:
  mutable lib::sync::Mutex mu_;
  std::condition_variable cv_;
  size_t chunk_, limit_;
  std::string data_ GUARDED_BY(mu_);
  size_t writes_ GUARDED_BY(mu_) = 0;
};

// The UTF-16LE bytes of an ASCII-or-not text given as UTF-16.
inline std::string Utf16le(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// A console over two sinks.
struct Capture {
  std::shared_ptr<Sink> out = std::make_shared<Sink>();
  std::shared_ptr<Sink> err = std::make_shared<Sink>();
  std::shared_ptr<console::Console> console = std::make_shared<console::Console>(out, err);
};

}  // namespace sablefin::testing

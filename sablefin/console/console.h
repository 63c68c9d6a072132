// sablefin's standard output and error as texts: 8-bit until list mode switches both to
// UTF-16LE without byte-order mark, in which every line feed goes out as CR LF. The
// statement thread writes its messages through the same object, so a line is written
// whole before another begins.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "sablefin/platform/platform.h"
#include "lib/sync/thread_safety.h"

namespace sablefin::console {

class Console {
 public:
  // The console keeps the streams: the statement thread can outlive a failed run.
  Console(std::shared_ptr<platform::ByteStream> out, std::shared_ptr<platform::ByteStream> err)
      : out_(std::move(out)), err_(std::move(err)) {}
  void UseUtf16();
  void Out(std::u16string_view text);
  void Err(std::u16string_view text);
  // Standard output as bytes, for the backup stream.
  platform::ByteStream& Data() { return *out_; }

 private:
  void Put(platform::ByteStream& s, std::u16string_view text);
  std::shared_ptr<platform::ByteStream> out_;
  std::shared_ptr<platform::ByteStream> err_;
  lib::sync::Mutex mu_;
  bool utf16_ GUARDED_BY(mu_) = false;
};

// Writes all of data unless the stream stops taking it; whether all was written.
bool WriteAll(platform::ByteStream& s, const void* data, size_t n);

}  // namespace sablefin::console

#include "sablefin/console/console.h"

#include <string>

#include "lib/sync/thread_safety.h"

namespace sablefin::console {

bool WriteAll(platform::ByteStream& s, const void* data, size_t n) {
  auto p = static_cast<const char*>(data);
  while (n > 0) {
    size_t w = s.Write(p, n);
    if (w == 0) return false;
    p += w;
    n -= w;
  }
  return true;
}

void Console::UseUtf16() {
  lib::sync::MutexLock lock(mu_);
  utf16_ = true;
}

void Console::Out(std::u16string_view text) { Put(*out_, text); }
void Console::Err(std::u16string_view text) { Put(*err_, text); }

void Console::Put(platform::ByteStream& s, std::u16string_view text) {
  lib::sync::MutexLock lock(mu_);
  std::string bytes;
  if (utf16_) {
    bytes.reserve(text.size() * 2 + 8);
    auto put = [&](char16_t c) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    };
    for (char16_t c : text) {
      if (c == u'\n') put(u'\r');
      put(c);
    }
  } else {
    bytes = winsys::ToUtf8(text);
  }
  WriteAll(s, bytes.data(), bytes.size());
}

}  // namespace sablefin::console

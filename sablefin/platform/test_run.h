// One in-process run of sablefin over a scripted machine, with what it left behind.
#pragma once

#include <string>
#include <vector>

#include "sablefin/app/app.h"
#include "sablefin/platform/scripted.h"
#include "sablefin/platform/test_streams.h"

namespace sablefin::testing {

struct Outcome {
  std::uint32_t result = 0;
  std::string out, err;  // the bytes written
  std::string unread;    // of standard input
  std::vector<std::string> calls;
  std::shared_ptr<Sink> errSink;
};

// Short waits unless the script sets its own.
inline platform::Timeouts QuickTimeouts() { return {20, 5000, 5000, 5000}; }

inline Outcome RunScripted(std::vector<std::u16string> args, platform::Script script, std::string input = "",
                           std::shared_ptr<Sink> out = nullptr) {
  if (!script.timeouts) script.timeouts = QuickTimeouts();
  auto rec = std::make_shared<platform::Recorder>();
  platform::Platform p = platform::ScriptedPlatform(std::move(script), rec);
  Source in(std::move(input));
  Capture cap;
  if (out) cap.console = std::make_shared<console::Console>(out, cap.err);
  Outcome o;
  o.result = app::Run(args, p, in, cap.console);
  o.out = out ? out->Data() : cap.out->Data();
  o.err = cap.err->Data();
  o.errSink = cap.err;
  o.unread = in.Unread();
  o.calls = rec->Lines();
  return o;
}

// UTF-16LE bytes as UTF-8, checking that every line feed comes after a carriage return.
inline std::string FromUtf16le(const std::string& bytes, bool* crlf = nullptr) {
  std::u16string s;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    s.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  bool ok = bytes.size() % 2 == 0;
  std::u16string plain;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') continue;
    if (s[i] == u'\n' && (i == 0 || s[i - 1] != u'\r')) ok = false;
    plain.push_back(s[i]);
  }
  if (crlf) *crlf = ok;
  return winsys::ToUtf8(plain);
}

// The calls that begin with prefix.
inline std::vector<std::string> CallsOf(const std::vector<std::string>& calls, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  }
  return out;
}

}  // namespace sablefin::testing

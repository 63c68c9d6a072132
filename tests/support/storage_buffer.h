// A QuantumBuffer of known length over the bytes of a text, for storage tests that
// save objects, and the text of loaded bytes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/io/io.h"
#include "lib/quantumbuffer/quantumbuffer.h"

namespace tests::support {

struct Buffer {
  explicit Buffer(const std::string& s)
      : bytes(std::make_unique<lib::io::BytesReader>(std::vector<uint8_t>(s.begin(), s.end()))),
        qb(lib::quantumbuffer::FromFile_KnownLength(*bytes, static_cast<int64_t>(s.size()))) {}
  std::unique_ptr<lib::io::BytesReader> bytes;
  std::unique_ptr<lib::quantumbuffer::FileBackedQBKnownLen> qb;
};

inline std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace tests::support

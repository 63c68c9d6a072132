// The value of a call that a test needs to have succeeded. A failure throws (with the
// error's text), which GoogleTest reports as the failure of the test that asked;
// dereferencing a failed Result would instead end the whole test binary.
#pragma once

#include <stdexcept>
#include <utility>

#include "lib/errors/errors.h"

namespace tests::support {

template <typename T>
T Must(lib::Result<T> r) {
  if (!r) throw std::runtime_error("unexpected failure: " + r.error().Text());
  return std::move(*r);
}

}  // namespace tests::support

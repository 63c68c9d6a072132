// sablefin's run from its arguments to its result, over a platform layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sablefin/console/console.h"
#include "sablefin/platform/platform.h"

namespace sablefin::app {

// The program's 32-bit result: 0, 1, 2 to 6, 255, or a failing HRESULT.
std::uint32_t Run(const std::vector<std::u16string>& args, const platform::Platform& p, platform::ByteStream& in,
                  const std::shared_ptr<console::Console>& console);

// A Linux process keeps 8 bits of its exit code, so an HRESULT could read as success or
// as one of the program's own codes: every result outside those leaves as this one.
inline constexpr int kHresultExitCode = 100;
int ProcessExitCode(std::uint32_t result);

}  // namespace sablefin::app

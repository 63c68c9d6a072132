// The Windows forms both companion programs speak: HRESULT statuses, UTF-16 texts, the
// system's message table and the texts of the statuses that table does not know.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sablefin::winsys {

// An HRESULT: negative is a failure.
using Hresult = std::int32_t;

constexpr Hresult Status(std::uint32_t bits) { return static_cast<Hresult>(bits); }
constexpr bool Failed(Hresult h) { return h < 0; }
// The HRESULT of a Windows error code.
constexpr Hresult FromWin32(std::uint32_t code) {
  return code == 0 ? 0 : Status((code & 0xFFFF) | 0x80070000u);
}

inline constexpr Hresult kOk = 0;
inline constexpr Hresult kFalse = 1;
inline constexpr Hresult kFail = Status(0x80004005);
inline constexpr Hresult kNoInterface = Status(0x80004002);
inline constexpr Hresult kUnexpected = Status(0x8000FFFF);
inline constexpr Hresult kClassNotRegistered = Status(0x80040154);
inline constexpr Hresult kAccessDenied = Status(0x80070005);
inline constexpr Hresult kChangedMode = Status(0x80010106);

inline constexpr std::uint32_t kErrorNotSupported = 50;

// UTF-8 to UTF-16 and back; a malformed sequence or a lone surrogate becomes U+FFFD.
std::u16string FromUtf8(std::string_view s);
std::string ToUtf8(std::u16string_view s);

// v in hexadecimal, at least width digits (zeros before).
std::u16string Hex(std::uint32_t v, int width, bool upper);
std::u16string Decimal(std::int64_t v);

// The system's message texts, as the system gives them (with their line break).
class MessageTable {
 public:
  virtual ~MessageTable() = default;
  // The text of a status; a status of the Windows facility is the text of its error code.
  virtual std::optional<std::u16string> StatusMessage(Hresult status) const = 0;
  // The text of a Windows error code.
  virtual std::optional<std::u16string> ErrorMessage(std::uint32_t code) const = 0;
};

// The few texts this platform knows; every other status has none.
class BuiltInMessages : public MessageTable {
 public:
  std::optional<std::u16string> StatusMessage(Hresult status) const override;
  std::optional<std::u16string> ErrorMessage(std::uint32_t code) const override;
};

// The message text of a status without its one trailing line break; without a system
// text, "IDispatch error #N" for an interface-facility status past the dispatch range's
// base, else "Unknown error 0xHEX".
std::u16string StatusText(const MessageTable& messages, Hresult status);

}  // namespace sablefin::winsys

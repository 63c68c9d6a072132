// lowstep's run: a start request from the command line, carried out by the desktop
// shell's own process so that the program gets the desktop user's ordinary rights.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lowstep/shell/shell.h"

namespace lowstep::launcher {

using sablefin::winsys::Hresult;

struct Request {
  std::u16string file, parameters, directory, verb;
  std::int32_t show = 1;  // a normal window
};

// The characters of the current-directory buffer; a longer folder leaves it empty.
inline constexpr size_t kDirectoryBuffer = 2048;

// args are those after the program name (at least one); arguments past the fifth are
// ignored.
Request FromArguments(const std::vector<std::u16string>& args, const std::u16string& currentDirectory);
// A decimal integer after optional blanks and a sign; no digits give 0.
std::int32_t ParseShow(std::u16string_view s);

// "0x" and eight lower-case hexadecimal digits, ": " and the status's text.
std::u16string FormatHresult(const sablefin::winsys::MessageTable& messages, Hresult status);

// The call that failed and its status; text, when given, says what went wrong in
// place of the status's own text (a call that succeeded without its result).
struct Failure {
  const char* label;
  Hresult status;
  const char16_t* text = nullptr;
};

// The desktop's active shell view under interface iid; the caller releases it.
std::optional<Failure> FindDesktopShellView(shell::DesktopShell& sh, std::string_view iid, shell::Object& view);
std::optional<Failure> ShellExecuteViaDesktop(shell::DesktopShell& sh, const Request& r);

// The whole run; failure lines go to out. The exit code: 0, or 1 after a failed call.
int Run(const std::vector<std::u16string>& args, const std::u16string& currentDirectory, shell::DesktopShell& sh,
        const sablefin::winsys::MessageTable& messages, std::u16string& out);

}  // namespace lowstep::launcher

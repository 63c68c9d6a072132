// Export and import of files in their encrypted raw form as ordinary streams: one
// background task per open file runs the callback-driven system call, and an unbuffered
// pipe joins it to the caller.
#pragma once

#include <memory>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/winefs/raw/raw.h"

namespace lib::winefs {

// The export reader: Read gives the raw form, Eof() after the last piece. Close stops
// an unfinished export and releases everything.
Result<std::unique_ptr<io::ReadCloser>> OpenForBackup(std::string_view path,
                                                      raw::EfsApi& api = raw::PlatformEfsApi());
// The import writer: Write hands the raw form to the import; Close ends the import and
// returns its result (the only place where it is reported).
Result<std::unique_ptr<io::WriteCloser>> OpenForRestore(std::string_view path,
                                                        raw::EfsApi& api = raw::PlatformEfsApi());

}  // namespace lib::winefs

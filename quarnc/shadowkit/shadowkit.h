// torvik's only door to the native shadow-copy library "shadowkit.win64.dll": loaded
// once per process from torvik's own folder, each export turned into an operation that
// returns an error value, texts converted between UTF-8 and the library's UTF-16, the
// library's iterators collected into lists and its message tokens translated. Beside it,
// the writers of the computer as vssadmin lists them and five well-known writers.
//
// The library's calling convention: every argument and result is pointer-sized; the
// thread's last-error code is cleared before each call and a nonzero code afterwards
// means the call failed. The library keeps that code per thread and reports it through
// the two extra exports "shadowkit_getLastError" and "shadowkit_setLastError".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace quarnc::shadowkit {

using lib::Error;
using lib::Result;

inline constexpr const char* kLibraryName = "shadowkit.win64.dll";

// A GUID in its canonical 36-character lower-case form.
struct GUID {
  std::string canonical;
  // "{" + canonical + "}": how a writer is named to the library and used as a key.
  std::string CurlyBraceString() const { return "{" + canonical + "}"; }
  bool operator==(const GUID&) const = default;
};
// The canonical form with or without braces, in either case.
Result<GUID> ParseGUID(std::string_view text);

GUID ExchangeWriter();
GUID SQLServerWriter();
GUID SQLServerLegacyWriter();
GUID HyperVWriter();
GUID SystemWriter();
// The display name of a well-known writer, else "VSS Writer '{%s}'".
std::string FormatWellKnownVSSWriter(const GUID& writer);

// Every library token of the message replaced by its translated text, in one pass.
std::string TranslateErrorMessage(std::string_view message);

class ShadowkitDLL;

// One snapshot in the making. Used by one task, one call at a time.
class VSSSnapshotHandle {
 public:
  VSSSnapshotHandle(ShadowkitDLL* parent, uintptr_t ref) : parent_(parent), snapshotRef_(ref) {}

  Error AddVolumePath(std::string_view path);
  Error SetIncrementalMode(int64_t backupType);
  Error AddWriter(const GUID& writer);
  Error AddWriterDatabaseComponent(const GUID& writer, std::string_view path, std::string_view name,
                                   std::string_view fallback);
  Error AddWriterFilegroupComponent(const GUID& writer, std::string_view path, std::string_view name,
                                    std::string_view fallback);
  Error PerformA();
  Error PerformB();
  Error LoadWriterFileInfo();
  Error Free(int flag);

  // One text each; empty at the end.
  Result<std::string> GetNextMountPath();
  Result<std::string> GetNextMessage();  // translated
  Result<std::string> GetNextMessage_Untranslated();
  Result<std::string> GetNextWriterComponent();
  Result<std::string> GetNextWriterFileInfo();
  Result<std::string> GetNextWriterExcludedFileInfo();

  using TextOp = Result<std::string> (VSSSnapshotHandle::*)();
  // Calls op until it gives the empty text; one failure drops everything read.
  Result<std::vector<std::string>> GetAllMessagesFor(TextOp op);
  Result<std::vector<std::string>> GetAllWriterFileInfo() { return GetAllMessagesFor(&VSSSnapshotHandle::GetNextWriterFileInfo); }
  Result<std::vector<std::string>> GetAllWriterExcludedFileInfo() {
    return GetAllMessagesFor(&VSSSnapshotHandle::GetNextWriterExcludedFileInfo);
  }
  Result<std::vector<std::string>> GetAllWriterComponents() {
    return GetAllMessagesFor(&VSSSnapshotHandle::GetNextWriterComponent);
  }

  // The volume paths added so far, lower-cased, in the order of adding.
  const std::vector<std::string>& AddedVolumes() const { return alreadyAddedVolumes_; }
  size_t TotalAddedVolumes() const { return alreadyAddedVolumes_.size(); }

 private:
  Error addComponent(int which, const GUID& writer, std::string_view path, std::string_view name,
                     std::string_view fallback);
  Error perform(int which);
  Result<std::string> nextText(int which);

  ShadowkitDLL* parent_;
  uintptr_t snapshotRef_;
  std::vector<std::string> alreadyAddedVolumes_;
};

// The loaded library.
class ShadowkitDLL {
 public:
  ~ShadowkitDLL();
  ShadowkitDLL(const ShadowkitDLL&) = delete;
  ShadowkitDLL& operator=(const ShadowkitDLL&) = delete;

  // Loads the library file and resolves every export; the reason of a failure is the
  // loader's text.
  static Result<std::unique_ptr<ShadowkitDLL>> Load(const std::string& file);
  Error InitLibrary();
  Result<std::unique_ptr<VSSSnapshotHandle>> NewSnapshot();

  enum Export : int;
  // Calls an export under the last-error convention; the code is 0 on success.
  struct CallResult {
    uintptr_t value = 0;
    uint32_t lastError = 0;
  };
  CallResult Call(Export e, uintptr_t a = 0, uintptr_t b = 0, uintptr_t c = 0, uintptr_t d = 0, uintptr_t f = 0);

 private:
  ShadowkitDLL() = default;
  void* lib_ = nullptr;
  std::vector<void*> procs_;
  void (*setLastError_)(uintptr_t) = nullptr;
  uintptr_t (*getLastError_)() = nullptr;
};

// The "Syscall: %s" error of a nonzero last-error code.
Error SyscallError(uint32_t code);

// The process's library: the first call loads "shadowkit.win64.dll" from torvik's own
// folder and initialises it; later calls return it at once. When that fails the process
// writes "ERROR: Couldn't load component ..." on standard error and ends with code 1.
ShadowkitDLL& Handle();
// The file Handle loads: the library name in the folder of the running program.
std::string LibraryPath();

struct VSSWriter {
  std::string Name;
  GUID WriterGUID;
  GUID InstanceGUID;
  std::string StateCode;
};

struct VSSWriterList {
  std::vector<VSSWriter> Writers;
  // The first entry of the writer, or none.
  const VSSWriter* ContainsWriter(const GUID& writer) const;
};

// The writers in vssadmin's output (standard output lines joined with nothing between).
VSSWriterList ParseVSSAdminWriters(std::string_view output);
// Runs "vssadmin list writers" from PATH; a failed run or any text on standard error is
// the error.
Result<VSSWriterList> ListVSSWriters(const lib::context::Context& ctx);

}  // namespace quarnc::shadowkit

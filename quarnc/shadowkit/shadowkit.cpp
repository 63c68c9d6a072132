/*
 * Wraps a shadow-copy library loaded at run time in C++ operations, and parses the writer list
 * that vssadmin prints. Handle loads and initialises the library once per process, NewSnapshot
 * wraps the reference the library gives back, and the snapshot's methods send that reference with
 * their arguments through ShadowkitDLL::Call. A snapshot keeps a bare pointer to its ShadowkitDLL,
 * so the library object has to outlive it. Texts go out as UTF-16 through Text16 and come back
 * through nextText. GUIDs are compared as canonical strings, so text from outside has to pass
 * through ParseGUID first.
 */
#include "quarnc/shadowkit/shadowkit.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <re2/re2.h>

#include "lib/utf16le/utf16le.h"
#include "lib/winerror/winerror.h"
#include "quarnc/process/process.h"
#include "quarnc/sz/sz.h"

namespace quarnc::shadowkit {

namespace errors = lib::errors;

// ---- GUIDs ----

Result<GUID> ParseGUID(std::string_view text) {
  // Braces are dropped only as a pair around 36 characters, 38 in all. With one brace missing the
  // length is 37, nothing is stripped and the size check below refuses the text.
  std::string_view t = text;
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  auto bad = [&] { return lib::Fail(errors::Errorf("invalid GUID '%s'", std::string(text))); };
  if (t.size() != 36) return bad();
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    // Offsets of the dashes in the 8-4-4-4-12 grouping: 8, then 8+5 = 13, 13+5 = 18 and 18+5 = 23.
    // A dash at another offset fails the hex digit check below.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return bad();
      out += c;
      continue;
    }
    // Folding the case here lets operator== compare GUIDs as plain strings: "E8132975" and
    // "e8132975" are both stored as "e8132975".
    if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return bad();
    out += c;
  }
  return GUID{out};
}

namespace {

// Dereferences the parse result without a check, so the text has to be a well-formed GUID; the
// callers pass only entries of kWellKnown.
GUID Known(std::string_view text) { return *ParseGUID(text); }

struct WellKnown {
  const char* guid;
  const char* name;
};
// The accessors below pick rows by index, so moving a row means changing the index in its accessor
// as well.
constexpr WellKnown kWellKnown[] = {
    {"{76FE1AC4-15F7-4BCD-987E-8E1ACB462FB7}", "Exchange VSS Writer"},
    {"{A65FAA63-5EA8-4EBC-9DBD-A0C4DB26912A}", "SQL Server VSS Writer"},
    {"{F8544AC1-0611-4FA5-B04B-F7EE00B03277}", "SQL Server VSS Writer (legacy)"},
    {"{66841CD4-6DED-4F4B-8F17-FD23F8DDC3DE}", "Hyper-V VSS Writer"},
    {"{E8132975-6F93-4464-A53E-1050253AE220}", "System VSS Writer"},
};

}  // namespace

GUID ExchangeWriter() { return Known(kWellKnown[0].guid); }
GUID SQLServerWriter() { return Known(kWellKnown[1].guid); }
GUID SQLServerLegacyWriter() { return Known(kWellKnown[2].guid); }
GUID HyperVWriter() { return Known(kWellKnown[3].guid); }
GUID SystemWriter() { return Known(kWellKnown[4].guid); }

// Each row goes through Known before the comparison, because the table holds upper-case text and a
// GUID the lower-case form; comparing the raw strings would match nothing.
std::string FormatWellKnownVSSWriter(const GUID& writer) {
  for (const auto& w : kWellKnown)
    if (Known(w.guid) == writer) return w.name;
  return lib::fmt::Sprintf("VSS Writer '{%s}'", writer.canonical);
}

// ---- Message tokens ----

std::string TranslateErrorMessage(std::string_view message) {
  struct Token {
    const char* token;
    const char* text;
  };
  // Each token ends at its only closing brace, so none is a prefix of another and the order of the
  // rows does not decide which one matches.
  static constexpr Token kTokens[] = {
      {"{FATAL_PREFIX}", "VSS Error: "},
      {"{WARNING_PREFIX}", "VSS Warning: "},
      {"{ERR_INIT_VSS}", "Couldn't initialize VSS"},
      {"{ERR_TAKE_SNAPSHOT}", "Couldn't take snapshot"},
      {"{ERR_SNAPSHOT_REUSE}", "Preventing snapshot re-use"},
      {"{ERR_NO_VOLUMES}", "No volumes selected"},
      {"{ERR_NO_PERMISSION}", "An imminent failure indicates either bad privileges or WOW64."},
      {"{ERR_BAD_GUID}", "Couldn't parse GUID."},
      {"{ERR_FILE_SET}", "Couldn't retrieve file set from the VSS writer."},
      {"{ERR_UNCAUGHT}", "An unknown exception occurred."},
      {"{ERR_MISSING_WRITER}", "A VSS writer could not be loaded."},
      {"{ERR_NOT_READY}", "Not ready to perform the specified action."},
      {"{ERR_NO_COMPONENT}", "The specified component was not exported by the VSS writer"},
      {"{ERR_MISSING_NAME}", "Missing 'Name' field for selected VSS component"},
      {"{ERR_MISSING_PATH}", "Missing 'Path' field for selected VSS component"},
      {"{ERR_UNKNOWN_WRITER}", "The selected VSS writer was not found on the system"},
      {"{ERR_COMPONENT_VSS}", "A component in the VSS writer failed"},
      {"{ERR_COMPONENT_APP}", "The application failed to commit a component into the VSS writer"},
      {"{ERR_COMPONENT_CUST}",
       "The application reported an error while committing a component into the VSS writer"},
  };
  std::string out;
  size_t i = 0;
  // Reads the message by index and writes to a separate string. For "{FATAL_PREFIX}{ERR_BAD_GUID}
  // (0x80070057)" i jumps from 0 to 14 and then to 28, and the rest is copied one character at a
  // time.
  while (i < message.size()) {
    bool replaced = false;
    if (message[i] == '{') {
      for (const auto& t : kTokens) {
        size_t n = std::strlen(t.token);
        // substr stops at the end of the message, so a token cut off there, such as "{ERR_",
        // compares unequal instead of being read past the end.
        if (message.substr(i, n) == t.token) {
          std::string text = t.text;
          // The two prefixes are catalogued without their trailing blank.
          if (text.back() == ' ') {
            text.pop_back();
            out += sz::Tr(text) + " ";
          } else {
            out += sz::Tr(text);
          }
          i += n;
          replaced = true;
          break;
        }
      }
    }
    // A brace that starts no token costs one character, not the whole braced word, so in
    // "{{ERR_BAD_GUID}" the first brace is copied and the token after it is still translated.
    if (!replaced) out += message[i++];
  }
  return out;
}

// ---- The library ----

enum ShadowkitDLL::Export : int {
  // Each value is an index into procs_, which Load fills in the order of kExportNames. A new
  // export needs its value and its name at the same position, with kExportCount kept last.
  kInit,
  kNew,
  kAddVolumePath,
  kSetIncrementalMode,
  kAddWriter,
  kAddDatabaseComponent,
  kAddFilegroupComponent,
  kPerformA,
  kLoadWriterFileInfo,
  kNextWriterFileInfo,
  kNextWriterExcludedFileInfo,
  kNextWriterComponent,
  kPerformB,
  kNextMountPath,
  kNextMessage,
  kFree,
  kExportCount,
};

namespace {

constexpr const char* kExportNames[] = {
    "shadowkit_library_init",
    "shadowkit_snapshot_new",
    "shadowkit_snapshot_addVolumePath",
    "shadowkit_snapshot_setIncrementalMode",
    "shadowkit_snapshot_addWriter",
    "shadowkit_snapshot_addWriterDatabaseComponentFallback",
    "shadowkit_snapshot_addWriterFilegroupComponentFallback",
    "shadowkit_snapshot_perform_a",
    "shadowkit_snapshot_loadWriterFileInfo",
    "shadowkit_snapshot_getNextWriterFileInfo",
    "shadowkit_snapshot_getNextWriterExcludedFileInfo",
    "shadowkit_snapshot_getNextWriterComponent",
    "shadowkit_snapshot_perform_b",
    "shadowkit_snapshot_getNextMountPath",
    "shadowkit_snapshot_getNextMessage",
    "shadowkit_snapshot_free",
};
// Catches an entry added on one side only. Two swapped names keep the count equal and pass, so the
// order itself has to be compared by eye.
static_assert(std::size(kExportNames) == ShadowkitDLL::kExportCount);

// A text for the library: UTF-16 with a terminating zero, alive for the call.
struct Text16 {
  explicit Text16(std::string_view s) : units(lib::utf16le::ToUTF16(s)) {}
  uintptr_t ptr() const { return reinterpret_cast<uintptr_t>(units.c_str()); }
  std::u16string units;
};

}  // namespace

Error SyscallError(uint32_t code) { return errors::Errorf("Syscall: %s", lib::winerror::Errno(code).Text()); }

// After the unload procs_ and both last-error pointers point into unmapped code, so no snapshot
// made from this object may be used any more.
ShadowkitDLL::~ShadowkitDLL() {
  if (lib_) ::dlclose(lib_);
}

Result<std::unique_ptr<ShadowkitDLL>> ShadowkitDLL::Load(const std::string& file) {
  // RTLD_NOW makes an unresolved function of the library fail here, with a reason to report,
  // instead of in the middle of a later call. RTLD_LOCAL keeps its symbols out of the lookup of
  // libraries loaded afterwards.
  void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = ::dlerror();
    return lib::Fail(errors::New(why ? why : "cannot load " + file));
  }
  std::unique_ptr<ShadowkitDLL> dll(new ShadowkitDLL());
  // The object owns the handle from this point, so each early return below closes the library
  // through the destructor.
  dll->lib_ = h;
  for (const char* name : kExportNames) {
    void* p = ::dlsym(h, name);
    if (!p) return lib::Fail(errors::Errorf("%s: the export '%s' is missing", file, name));
    dll->procs_.push_back(p);
  }
  // These two stay out of kExportNames because Call wraps them around each export, and they have
  // signatures of their own.
  auto* set = ::dlsym(h, "shadowkit_setLastError");
  auto* get = ::dlsym(h, "shadowkit_getLastError");
  if (!set || !get) return lib::Fail(errors::Errorf("%s: the last-error exports are missing", file));
  dll->setLastError_ = reinterpret_cast<void (*)(uintptr_t)>(set);
  dll->getLastError_ = reinterpret_cast<uintptr_t (*)()>(get);
  return dll;
}

ShadowkitDLL::CallResult ShadowkitDLL::Call(Export e, uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d,
                                            uintptr_t f) {
  // Every export takes at most five pointer-sized arguments; the calling convention
  // passes them in registers, so the unused ones are simply not read.
  using Fn = uintptr_t (*)(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
  auto fn = reinterpret_cast<Fn>(procs_[e]);
  // Without this a code left by an earlier failed call would be taken for a failure of this one.
  setLastError_(0);
  CallResult r;
  r.value = fn(a, b, c, d, f);
  // Read on the same thread, before another library call can replace the code. Callers look at it
  // before they use r.value.
  r.lastError = static_cast<uint32_t>(getLastError_());
  return r;
}

Error ShadowkitDLL::InitLibrary() {
  auto r = Call(kInit);
  if (r.lastError) return SyscallError(r.lastError);
  return nullptr;
}

Result<std::unique_ptr<VSSSnapshotHandle>> ShadowkitDLL::NewSnapshot() {
  // The returned value is the library's reference to the new snapshot. The handle passes it as the
  // first argument of its calls and does not own the library object.
  auto r = Call(kNew);
  if (r.lastError) return lib::Fail(SyscallError(r.lastError));
  return std::make_unique<VSSSnapshotHandle>(this, r.value);
}

std::string LibraryPath() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // A bare name without a slash makes dlopen search the system's library directories instead of
  // the program's folder.
  if (ec) return kLibraryName;
  return (self.parent_path() / kLibraryName).string();
}

ShadowkitDLL& Handle() {
  static std::once_flag once;
  static std::unique_ptr<ShadowkitDLL> dll;
  // Concurrent first callers wait here until one of them has finished. The lambda returns only
  // with dll set, as each failure ends the process, so the dereference at the end needs no null
  // check.
  std::call_once(once, [] {
    std::string reason;
    auto loaded = ShadowkitDLL::Load(LibraryPath());
    if (!loaded) {
      reason = loaded.error().Text();
    } else if (auto err = (*loaded)->InitLibrary()) {
      reason = "DLLInit: " + err.Text();
    } else {
      dll = std::move(*loaded);
      return;
    }
    // Pushes out buffered standard output first, so that earlier output is written before the
    // error message.
    std::fflush(stdout);
    sz::Fatal(lib::fmt::Sprintf(sz::Tr("Couldn't load component '%s': (%s)"), std::string(kLibraryName), reason));
    std::fflush(nullptr);
    std::exit(1);
  });
  return *dll;
}

// ---- One snapshot ----

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  // Works byte by byte. The unsigned char parameter matters: std::tolower is undefined for
  // negative values, which the bytes of a UTF-8 text can be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}
}  // namespace

Error VSSSnapshotHandle::AddVolumePath(std::string_view path) {
  // The lower-case form is only the key for finding duplicates; the library gets the path as the
  // caller spelled it.
  std::string lower = Lower(path);
  if (std::find(alreadyAddedVolumes_.begin(), alreadyAddedVolumes_.end(), lower) != alreadyAddedVolumes_.end())
    return nullptr;
  Text16 p(path);
  auto r = parent_->Call(ShadowkitDLL::kAddVolumePath, snapshotRef_, p.ptr());
  if (r.lastError) return SyscallError(r.lastError);
  // Recorded only after the library accepted the path, so a failed volume can be tried again and
  // is not counted in TotalAddedVolumes.
  alreadyAddedVolumes_.push_back(lower);
  return nullptr;
}

Error VSSSnapshotHandle::SetIncrementalMode(int64_t backupType) {
  auto r = parent_->Call(ShadowkitDLL::kSetIncrementalMode, snapshotRef_, static_cast<uintptr_t>(backupType));
  return r.lastError ? SyscallError(r.lastError) : nullptr;
}

Error VSSSnapshotHandle::AddWriter(const GUID& writer) {
  Text16 w(writer.CurlyBraceString());
  auto r = parent_->Call(ShadowkitDLL::kAddWriter, snapshotRef_, w.ptr());
  return r.lastError ? SyscallError(r.lastError) : nullptr;
}

// Shared by the database and filegroup variants, whose exports take the same five arguments, the
// most Call can pass. The export travels as an int because the header declares this class before
// ShadowkitDLL and its enum.
Error VSSSnapshotHandle::addComponent(int which, const GUID& writer, std::string_view path, std::string_view name,
                                      std::string_view fallback) {
  Text16 w(writer.CurlyBraceString()), p(path), n(name), f(fallback);
  auto r = parent_->Call(static_cast<ShadowkitDLL::Export>(which), snapshotRef_, w.ptr(), p.ptr(), n.ptr(), f.ptr());
  return r.lastError ? SyscallError(r.lastError) : nullptr;
}

Error VSSSnapshotHandle::AddWriterDatabaseComponent(const GUID& writer, std::string_view path, std::string_view name,
                                                    std::string_view fallback) {
  return addComponent(ShadowkitDLL::kAddDatabaseComponent, writer, path, name, fallback);
}

Error VSSSnapshotHandle::AddWriterFilegroupComponent(const GUID& writer, std::string_view path,
                                                     std::string_view name, std::string_view fallback) {
  return addComponent(ShadowkitDLL::kAddFilegroupComponent, writer, path, name, fallback);
}

// A phase can fail in two ways: through the last-error code, or with that code at 0 and a nonzero
// result. The second gives a fixed text without a code.
Error VSSSnapshotHandle::perform(int which) {
  auto r = parent_->Call(static_cast<ShadowkitDLL::Export>(which), snapshotRef_);
  if (r.lastError) return SyscallError(r.lastError);
  if (r.value != 0) return errors::New("Failed to perform VSS snapshot.");
  return nullptr;
}

Error VSSSnapshotHandle::PerformA() { return perform(ShadowkitDLL::kPerformA); }
Error VSSSnapshotHandle::PerformB() { return perform(ShadowkitDLL::kPerformB); }

Error VSSSnapshotHandle::LoadWriterFileInfo() {
  auto r = parent_->Call(ShadowkitDLL::kLoadWriterFileInfo, snapshotRef_);
  return r.lastError ? SyscallError(r.lastError) : nullptr;
}

// The handle has no destructor that does this, so the owner has to call it; the handle must not be
// used for further calls afterwards.
Error VSSSnapshotHandle::Free(int flag) {
  auto r = parent_->Call(ShadowkitDLL::kFree, snapshotRef_, static_cast<uintptr_t>(flag));
  return r.lastError ? SyscallError(r.lastError) : nullptr;
}

Result<std::string> VSSSnapshotHandle::nextText(int which) {
  // The library writes the length of the text here through the address passed as the second
  // argument, while the result is the address of the text.
  uint64_t count = 0;
  auto r = parent_->Call(static_cast<ShadowkitDLL::Export>(which), snapshotRef_, reinterpret_cast<uintptr_t>(&count));
  if (r.lastError) return lib::Fail(SyscallError(r.lastError));
  // A null address or a zero length is the end of the iteration, not an error. GetAllMessagesFor
  // relies on getting the empty string for it.
  if (r.value == 0 || count == 0) return std::string();
  // The library keeps the text: copy it before the next call.
  std::u16string units(count, u'\0');
  // count is in UTF-16 units of two bytes, so 5 units copy 10 bytes. Taking the length from count
  // means no terminating zero is needed.
  std::memcpy(units.data(), reinterpret_cast<const void*>(r.value), count * 2);
  return lib::utf16le::FromUTF16(units);
}

Result<std::string> VSSSnapshotHandle::GetNextMountPath() { return nextText(ShadowkitDLL::kNextMountPath); }
Result<std::string> VSSSnapshotHandle::GetNextMessage_Untranslated() { return nextText(ShadowkitDLL::kNextMessage); }
Result<std::string> VSSSnapshotHandle::GetNextMessage() {
  auto m = GetNextMessage_Untranslated();
  if (!m) return m;
  return TranslateErrorMessage(*m);
}
Result<std::string> VSSSnapshotHandle::GetNextWriterComponent() { return nextText(ShadowkitDLL::kNextWriterComponent); }
Result<std::string> VSSSnapshotHandle::GetNextWriterFileInfo() { return nextText(ShadowkitDLL::kNextWriterFileInfo); }
Result<std::string> VSSSnapshotHandle::GetNextWriterExcludedFileInfo() {
  return nextText(ShadowkitDLL::kNextWriterExcludedFileInfo);
}

// Each op advances an iterator inside the library, so texts read before a failure are not
// delivered again by a second call.
Result<std::vector<std::string>> VSSSnapshotHandle::GetAllMessagesFor(TextOp op) {
  std::vector<std::string> out;
  for (;;) {
    auto t = (this->*op)();
    if (!t) return lib::Fail(t.error());
    if (t->empty()) return out;
    out.push_back(std::move(*t));
  }
}

// ---- Writers ----

const VSSWriter* VSSWriterList::ContainsWriter(const GUID& writer) const {
  // The result points into Writers and is valid only while the list lives and is not changed.
  for (const auto& w : Writers)
    if (w.WriterGUID == writer) return &w;
  return nullptr;
}

VSSWriterList ParseVSSAdminWriters(std::string_view output) {
  auto search = [&](const RE2& re) {
    VSSWriterList list;
    re2::StringPiece input(output.data(), output.size());
    std::string name, wg, ig, state;
    // Each match moves input past itself, so the loop goes from writer to writer. An entry whose
    // GUIDs do not parse is skipped without ending the search.
    while (RE2::FindAndConsume(&input, re, &name, &wg, &ig, &state)) {
      auto w = ParseGUID(wg);
      auto i = ParseGUID(ig);
      if (!w || !i) continue;
      list.Writers.push_back(VSSWriter{name, *w, *i, state});
    }
    return list;
  };
  // Anchors on quotes, braces and brackets, not on the labels, which [^:]* runs over up to the
  // next colon; labels in another language therefore still match. From ": 'A' Id: {w} Inst: {i}
  // State: [5]" it captures A, {w}, {i} and 5.
  static const RE2 single(R"re((?ms): '([^']+)'[^:]*: ({[^}]+})[^:]*: ({[^}]+})[^:]*: \[(\d+)\])re");
  static const RE2 dbl(R"re((?ms): "([^"]+)"[^:]*: ({[^}]+})[^:]*: ({[^}]+})[^:]*: \[(\d+)\])re");
  // The double-quoted form is tried only when the single-quoted one gave no valid writer, so the
  // two are not mixed in one list.
  VSSWriterList list = search(single);
  if (!list.Writers.empty()) return list;
  return search(dbl);
}

Result<VSSWriterList> ListVSSWriters(const lib::context::Context& ctx) {
  auto proc = process::NewLaunchableProcess("vssadmin", std::nullopt, {"list", "writers"});
  auto res = proc.RunWait(ctx);
  if (res.Err) return lib::Fail(res.Err);
  // Text on standard error fails the call even if the run itself reported no error, and whatever
  // was printed on standard output is dropped.
  if (!res.Stderr.empty()) return lib::Fail(errors::New(res.Stderr));
  return ParseVSSAdminWriters(res.Stdout);
}

}  // namespace quarnc::shadowkit

/*
 * Converts between system-clock times and Windows FILETIME values, derives mode words from Windows
 * attributes, and gets at the system data behind a FileInfo.
 */
#include "lib/fs/fileinfo.h"

#include <cxxabi.h>

#include <cstdlib>

#include "lib/fs/native.h"

namespace lib::fs {
namespace {
// 1601-01-01 to 1970-01-01 in 100-nanosecond intervals.
constexpr int64_t kEpochDelta = 116444736000000000LL;
}  // namespace

Filetime FiletimeFromTime(Time t) {
  int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  // Whole 100-nanosecond steps: one second after the 1970 epoch adds 10000000 to kEpochDelta.
  int64_t v = ns / 100 + kEpochDelta;
  return v < 0 ? 0 : static_cast<Filetime>(v);
}

Time TimeFromFiletime(Filetime ft) {
  int64_t ns = (static_cast<int64_t>(ft) - kEpochDelta) * 100;
  return Time(std::chrono::duration_cast<Time::duration>(std::chrono::nanoseconds(ns)));
}

FileMode ModeFromAttributes(uint32_t attributes, HandleKind kind) {
  // A read-only folder gets 0444 and then 0111, which is 0555 plus ModeDir.
  FileMode m = (attributes & kAttrReadonly) ? 0444 : 0666;
  if (attributes & kAttrReparsePoint) return m | ModeSymlink;
  if (attributes & kAttrDirectory) m |= ModeDir | 0111;
  if (kind == HandleKind::CharDevice) m |= ModeCharDevice;
  if (kind == HandleKind::Pipe) m |= ModeNamedPipe;
  return m;
}

const Win32FileAttributeData* AttributeData(const FileInfo& info) {
  return std::any_cast<Win32FileAttributeData>(&info.Sys());
}

const UnixStat* Unix(const FileInfo& info) {
  const FileInfo* p = &info;
  // Looks through one wrapper only; information of another type gives null.
  if (auto* a = dynamic_cast<const AlwaysDirFileInfo*>(p)) p = a->Wrapped().get();
  if (auto* n = dynamic_cast<const NativeFileInfo*>(p)) return &n->unix();
  return nullptr;
}

std::string TypeName(const std::any& a) {
  if (!a.has_value()) return "<nil>";
  int status = 0;
  // The demangled name is allocated with malloc, hence the free below, which accepts null after a
  // failure.
  char* d = abi::__cxa_demangle(a.type().name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : a.type().name();
  std::free(d);
  return out;
}

}  // namespace lib::fs

/*
 * Serves storage calls from two maps, files_ for bytes and times_ for write times, guarded by mu_
 * together with the call log and the byte counters. An operation that logs itself starts in Enter,
 * where the fail hook may refuse it; it then works on the maps under mu_, and a changing one asks
 * failAfter once the lock is released. Put, Get, Has and Paths go to the maps directly, so a
 * test's setup and checks leave no trace in the log and run no hook.
 */
#include "tests/support/memory_location.h"

#include "lib/bytesreadcloser/bytesreadcloser.h"
#include "lib/quantumbuffer/quantumbuffer.h"

#include "lib/quantumbuffer/quantumbuffer.h"

namespace tests::support {

namespace {
// The character after the prefix must be a slash: for dir "a", "a/b" matches while "ab/c" and "a"
// itself do not. dir is expected without a trailing slash, as "a/" would not match "a/b".
bool Under(const std::string& path, const std::string& dir) {
  if (dir.empty() || dir == ".") return true;
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}
// Needs a path for which Under holds; the + 1 drops the slash, so "a/b/c" under "a" gives "b/c".
std::string Rel(const std::string& path, const std::string& dir) {
  if (dir.empty() || dir == ".") return path;
  return path.substr(dir.size() + 1);
}
}  // namespace

const lib::Error& ErrMemoryNotFound() {
  static const lib::Error e = lib::errors::New("file does not exist");
  return e;
}

// The caller holds mu_, which is not recursive, so this must not lock it again.
void MemoryLocation::stamp(const std::string& path) {
  if (!clock) return;
  times_[path] = std::chrono::duration_cast<std::chrono::seconds>(clock->Now().time_since_epoch()).count();
}

void MemoryLocation::Put(std::string path, std::string data) {
  std::lock_guard l(mu_);
  // Must come before the next line, which moves path away.
  stamp(path);
  files_[std::move(path)] = std::move(data);
}
std::string MemoryLocation::Get(const std::string& path) const {
  std::lock_guard l(mu_);
  auto it = files_.find(path);
  return it == files_.end() ? std::string() : it->second;
}
bool MemoryLocation::Has(const std::string& path) const {
  std::lock_guard l(mu_);
  return files_.count(path) > 0;
}
std::vector<std::string> MemoryLocation::Paths() const {
  std::lock_guard l(mu_);
  std::vector<std::string> out;
  for (const auto& [k, v] : files_) out.push_back(k);
  return out;
}
std::vector<std::string> MemoryLocation::Calls() const {
  std::lock_guard l(mu_);
  return calls_;
}
void MemoryLocation::ClearCalls() {
  std::lock_guard l(mu_);
  calls_.clear();
}
// A space or the end must follow op, so "Load" does not count "LoadMulti x".
int MemoryLocation::CountCalls(std::string_view op) const {
  std::lock_guard l(mu_);
  int n = 0;
  for (const auto& c : calls_)
    if (c.compare(0, op.size(), op) == 0 && (c.size() == op.size() || c[op.size()] == ' ')) n++;
  return n;
}

// Logs before asking fail, so refused calls are counted too. The inner block frees mu_ first,
// which lets the hook call methods such as CountCalls without a deadlock.
lib::Error MemoryLocation::Enter(std::string_view op, std::string_view path) {
  {
    std::lock_guard l(mu_);
    calls_.push_back(std::string(op) + " " + std::string(path));
  }
  return fail ? fail(op, path) : lib::Error();
}

lib::Error MemoryLocation::AssertDirExists(const Context&, std::string_view dir) {
  return Enter("AssertDirExists", dir);
}
lib::Error MemoryLocation::Close() { return Enter("Close", ""); }
lib::Error MemoryLocation::DeleteDirRecursive(const Context&, std::string_view dir) {
  if (Error e = Enter("DeleteDirRecursive", dir)) return e;
  {
    std::lock_guard l(mu_);
    std::string d(dir);
    for (auto it = files_.begin(); it != files_.end();) it = Under(it->first, d) ? files_.erase(it) : std::next(it);
  }
  return failAfter ? failAfter("DeleteDirRecursive", dir) : lib::Error();
}
std::shared_ptr<lib::freespace::Information> MemoryLocation::FreeSpace() {
  // The call is logged and fail runs, but its error is dropped, as the return type has no place
  // for one.
  Enter("FreeSpace", "").Ignore();
  return nullptr;
}
int64_t MemoryLocation::GetDownloadedByteCount() {
  std::lock_guard l(mu_);
  return down_;
}
int64_t MemoryLocation::GetUploadedByteCount() {
  std::lock_guard l(mu_);
  return up_;
}
lib::Error MemoryLocation::List(const Context& ctx, std::string_view dir, bool recursive,
                                const libquarn::storage::common::ListFunc& fn) {
  // One List logs two calls, "List dir" and "StatList dir", so fail can refuse it at either step.
  if (Error e = Enter("List", dir)) return e;
  return StatList(ctx, dir, recursive, [&](const libquarn::storage::common::StatListInfo& i) { return fn(i.Name); });
}
libquarn::storage::common::LoadResult MemoryLocation::Load(const Context&, std::string_view path,
                                                           std::span<uint8_t> buf, int64_t off) {
  if (Error e = Enter("Load", path)) return {0, e};
  if (off < 0) return {0, lib::errors::New("Unexpected negative offset")};
  std::lock_guard l(mu_);
  auto it = files_.find(std::string(path));
  if (it == files_.end()) return {0, ErrMemoryNotFound()};
  std::string d = it->second;
  // answer runs with mu_ held, so it must not call a locking method of this object. It gets a
  // copy, and the stored file stays as it was.
  if (answer) {
    std::string part = static_cast<size_t>(off) < d.size() ? d.substr(static_cast<size_t>(off), buf.size()) : "";
    answer("Load", path, part);
    // The padding puts the altered part back at off, so the loop below needs no second case: at
    // offset 4, "efg" cut to "e" makes d 5 bytes long and one byte is copied.
    d = std::string(static_cast<size_t>(off), '\0') + part;
  }
  size_t n = 0;
  while (n < buf.size() && static_cast<size_t>(off) + n < d.size()) {
    buf[n] = static_cast<uint8_t>(d[static_cast<size_t>(off) + n]);
    n++;
  }
  down_ += static_cast<int64_t>(n);
  if (n < buf.size()) return {n, lib::io::ErrUnexpectedEof()};
  return {n, {}};
}
lib::Result<std::vector<uint8_t>> MemoryLocation::LoadFull(const Context& ctx, std::string_view path) {
  return libquarn::storage::common::LoadFullFallback(ctx, *this, path);
}
lib::Result<std::vector<std::vector<uint8_t>>> MemoryLocation::LoadMulti(
    const Context& ctx, const std::vector<libquarn::storage::common::LoadMultiParams>& reqs) {
  // Only the first request's path is logged, and an empty one when there are no requests.
  if (Error e = Enter("LoadMulti", reqs.empty() ? "" : reqs[0].FilePath)) return lib::Fail(e);
  return libquarn::storage::common::LoadMultiFallback(ctx, *this, reqs);
}
lib::Result<std::unique_ptr<lib::io::ReadCloser>> MemoryLocation::LoadStream(const Context&, std::string_view path,
                                                                             int64_t off, int64_t length) {
  if (Error e = Enter("LoadStream", path)) return lib::Fail(e);
  std::lock_guard l(mu_);
  auto it = files_.find(std::string(path));
  if (it == files_.end()) return lib::Fail(ErrMemoryNotFound());
  // substr clamps length: 5 bytes from offset 8 of a 10-byte file give 2, without the error Load
  // would add. An offset at or past the end gives an empty stream.
  std::string part = off < static_cast<int64_t>(it->second.size())
                         ? it->second.substr(static_cast<size_t>(off), static_cast<size_t>(length))
                         : std::string();
  if (answer) answer("LoadStream", path, part);
  // Counted in full when the stream is opened, however much of it is read later.
  down_ += static_cast<int64_t>(part.size());
  return std::unique_ptr<lib::io::ReadCloser>(std::make_unique<lib::bytesreadcloser::BytesReadCloser>(std::move(part)));
}
lib::Error MemoryLocation::Remove(const Context&, std::string_view path) {
  if (Error e = Enter("Remove", path)) return e;
  {
    std::lock_guard l(mu_);
    // Dropped with the file, so that a later write without a clock does not list the old time.
    times_.erase(std::string(path));
    if (files_.erase(std::string(path)) == 0) return ErrMemoryNotFound();
  }
  return failAfter ? failAfter("Remove", path) : lib::Error();
}
lib::Error MemoryLocation::Save(const Context&, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                                std::string_view tmpdir) {
  // fail sees "path tmpdir" as its path here, while failAfter below gets the path alone.
  if (Error e = Enter("Save", std::string(path) + " " + std::string(tmpdir))) return e;
  auto rd = buf.GetBuffered();
  if (!rd) return rd.error();
  // The buffer may have been read before; without the rewind only the rest would be stored.
  if (auto pos = (*rd)->Seek(0, lib::io::Whence::Start); !pos) return pos.error();
  auto bytes = lib::io::ReadAllString(**rd);
  if (!bytes) return bytes.error();
  {
    std::lock_guard l(mu_);
    up_ += static_cast<int64_t>(bytes->size());
    stamp(std::string(path));
    files_[std::string(path)] = std::move(*bytes);
  }
  return failAfter ? failAfter("Save", path) : lib::Error();
}
lib::Result<libquarn::storage::common::FileInfo> MemoryLocation::Stat(const Context&, std::string_view path) {
  if (Error e = Enter("Stat", path)) return lib::Fail(e);
  std::lock_guard l(mu_);
  auto it = files_.find(std::string(path));
  if (it == files_.end()) return lib::Fail(ErrMemoryNotFound());
  return libquarn::storage::common::FileInfo{static_cast<int64_t>(it->second.size())};
}
// Entries come in the map's path order, named relative to dir. Without recursive, "a/x" and
// "a/b/y" under "a" give just "x", with no entry for "b". The first error from fn ends the listing
// and is returned.
lib::Error MemoryLocation::StatList(const Context&, std::string_view dir, bool recursive,
                                    const libquarn::storage::common::StatListFunc& fn) {
  if (Error e = Enter("StatList", dir)) return e;
  std::vector<libquarn::storage::common::StatListInfo> found;
  {
    std::lock_guard l(mu_);
    std::string d(dir);
    for (const auto& [k, v] : files_) {
      if (!Under(k, d)) continue;
      std::string rel = Rel(k, d);
      if (!recursive && rel.find('/') != std::string::npos) continue;
      auto t = times_.find(k);
      int64_t when = t == times_.end() ? 0 : t->second;
      // Runs with mu_ held, unlike fn, so listTime must not call back into the location.
      if (listTime) when = listTime(k, when);
      found.push_back({rel, static_cast<int64_t>(v.size()), when});
    }
  }
  // Callbacks run outside the lock: they may call back into the location.
  for (const auto& f : found)
    if (Error e = fn(f)) return e;
  return {};
}
lib::Result<int64_t> MemoryLocation::StorageSize(const Context& ctx, std::string_view dir) {
  return libquarn::storage::common::RecursiveStorageSize(ctx, *this, dir);
}
// An absent file is a plain false here, not ErrMemoryNotFound as in Stat.
lib::Result<bool> MemoryLocation::Test(const Context&, std::string_view path) {
  if (Error e = Enter("Test", path)) return lib::Fail(e);
  std::lock_guard l(mu_);
  return files_.count(std::string(path)) > 0;
}

}  // namespace tests::support

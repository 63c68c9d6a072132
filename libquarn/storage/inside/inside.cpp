/*
 * Puts one folder of a storage location in front of callers as if it were the whole location. Each
 * path argument goes through PrefixEnforcer::Fullpath and the call is then handed to the target,
 * whose results and errors come back unchanged. The layer's own state is the shared target and the
 * cleaned prefix, neither of which changes after construction.
 */
#include "libquarn/storage/inside/inside.h"

#include "lib/fs/fs.h"

namespace libquarn::storage::inside {

// For prefix "vaults/a" and p "../../other", the rooted form is "/other" and the result
// "vaults/a/other". The order is essential: joining first and cleaning once would let the ".."
// consume the prefix itself.
std::string PrefixEnforcer::Fullpath(std::string_view p) const {
  // Cleaning from "/" removes every ".." that would climb above the start.
  std::string rooted = lib::fs::Clean("/" + std::string(p));
  // rooted begins with a slash, so plain concatenation cannot run into a sibling such as
  // "vaults/ab". For an empty p it is just "/", and this second cleaning removes the slash left at
  // the end.
  return lib::fs::Clean(Prefix + rooted);
}

std::shared_ptr<StorageLocation> Open(const lib::context::Context&, std::shared_ptr<StorageLocation> target,
                                      std::string_view prefix) {
  if (prefix.empty()) return target;
  return std::make_shared<InsideBackend>(std::move(target), std::string(prefix));
}

// The target is stored without being called, so a layer used only for its path mapping may have a
// null one.
InsideBackend::InsideBackend(std::shared_ptr<StorageLocation> target, std::string prefix)
    : target_(std::move(target)), pfx_{lib::fs::Clean(prefix)} {}

Error InsideBackend::AssertDirExists(const Context& ctx, std::string_view dir) {
  return target_->AssertDirExists(ctx, pfx_.Fullpath(dir));
}
// The target is shared, so closing one layer closes it for the other holders as well.
Error InsideBackend::Close() { return target_->Close(); }
Error InsideBackend::DeleteDirRecursive(const Context& ctx, std::string_view dir) {
  return target_->DeleteDirRecursive(ctx, pfx_.Fullpath(dir));
}
std::shared_ptr<lib::freespace::Information> InsideBackend::FreeSpace() { return target_->FreeSpace(); }
// Both counters are the target's totals and include traffic by other users of the same target, not
// just this folder's.
int64_t InsideBackend::GetDownloadedByteCount() { return target_->GetDownloadedByteCount(); }
int64_t InsideBackend::GetUploadedByteCount() { return target_->GetUploadedByteCount(); }
// Only dir is mapped. The names fn receives are relative to dir, so they hold no prefix that would
// need to be cut off. StatList relies on the same.
Error InsideBackend::List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) {
  return target_->List(ctx, pfx_.Fullpath(dir), recursive, fn);
}
common::LoadResult InsideBackend::Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf,
                                       int64_t off) {
  return target_->Load(ctx, pfx_.Fullpath(path), buf, off);
}
Result<std::vector<uint8_t>> InsideBackend::LoadFull(const Context& ctx, std::string_view path) {
  return target_->LoadFull(ctx, pfx_.Fullpath(path));
}
namespace {
// Works on a copy, as the caller's requests are const. Order and count stay the same, so result i
// still belongs to request i.
std::vector<common::LoadMultiParams> Mapped(const std::vector<common::LoadMultiParams>& reqs, const auto& pfx) {
  std::vector<common::LoadMultiParams> mapped = reqs;
  for (auto& q : mapped) q.FilePath = pfx.Fullpath(q.FilePath);
  return mapped;
}
}  // namespace
Result<std::vector<std::vector<uint8_t>>> InsideBackend::LoadMulti(const Context& ctx,
                                                                   const std::vector<common::LoadMultiParams>& reqs) {
  return target_->LoadMulti(ctx, Mapped(reqs, pfx_));
}
Result<std::vector<lib::bufferpool::Buffer>> InsideBackend::LoadMultiBuffers(
    const Context& ctx, const std::vector<common::LoadMultiParams>& reqs) {
  return target_->LoadMultiBuffers(ctx, Mapped(reqs, pfx_));
}
Result<std::unique_ptr<lib::io::ReadCloser>> InsideBackend::LoadStream(const Context& ctx, std::string_view path,
                                                                       int64_t off, int64_t length) {
  return target_->LoadStream(ctx, pfx_.Fullpath(path), off, length);
}
Error InsideBackend::Remove(const Context& ctx, std::string_view path) {
  return target_->Remove(ctx, pfx_.Fullpath(path));
}
Error InsideBackend::Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                          std::string_view tmpdir) {
  // The temporary folder is mapped as well; otherwise uploads in progress would land outside the
  // prefix, in a folder shared with others.
  return target_->Save(ctx, pfx_.Fullpath(path), buf, pfx_.Fullpath(tmpdir));
}
Result<common::FileInfo> InsideBackend::Stat(const Context& ctx, std::string_view path) {
  return target_->Stat(ctx, pfx_.Fullpath(path));
}
Error InsideBackend::StatList(const Context& ctx, std::string_view dir, bool recursive,
                              const common::StatListFunc& fn) {
  return target_->StatList(ctx, pfx_.Fullpath(dir), recursive, fn);
}
Result<int64_t> InsideBackend::StorageSize(const Context& ctx, std::string_view dir) {
  return target_->StorageSize(ctx, pfx_.Fullpath(dir));
}
Result<bool> InsideBackend::Test(const Context& ctx, std::string_view path) {
  return target_->Test(ctx, pfx_.Fullpath(path));
}

}  // namespace libquarn::storage::inside

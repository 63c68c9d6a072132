#include "engine1/backend/backend.h"

#include "lib/fs/fs.h"

namespace engine1::backend {

namespace common = libquarn::storage::common;

Error Backend::AssertValidPrePrefix(const Context& ctx, std::string_view dir) { return loc_->AssertDirExists(ctx, dir); }

Error Backend::Close() { return loc_->Close(); }

Error Backend::CreateFromAlreadyOpen(const Context& ctx) {
  return CreateLayout(
      ctx, [&](const Context& c, std::string_view p) { return loc_->Test(c, p); },
      [&](const Context& c, std::string_view d) { return loc_->AssertDirExists(c, d); });
}

Error Backend::DeleteEntireForPrePrefix(const Context& ctx, std::string_view dir) {
  return loc_->DeleteDirRecursive(ctx, dir);
}

std::shared_ptr<lib::freespace::Information> Backend::FreeSpace() { return loc_->FreeSpace(); }
int64_t Backend::GetDownloadedByteCount() { return loc_->GetDownloadedByteCount(); }
int64_t Backend::GetUploadedByteCount() { return loc_->GetUploadedByteCount(); }

Error Backend::List(const Context& ctx, const Handle& h, const std::function<Error(const std::string&)>& fn) {
  const ListPlan plan = ListPlanFor(h.Type);
  return loc_->List(ctx, plan.dir, plan.recursive,
                    [&](const std::string& reported) { return fn(ListedName(h.Type, reported)); });
}

Error Backend::StatList(const Context& ctx, const Handle& h,
                        const std::function<Error(const common::StatListInfo&)>& fn) {
  const ListPlan plan = ListPlanFor(h.Type);
  return loc_->StatList(ctx, plan.dir, plan.recursive, [&](const common::StatListInfo& info) {
    return fn(common::StatListInfo{ListedName(h.Type, info.Name), info.Size});
  });
}

Result<size_t> Backend::Load(const Context& ctx, const Handle& h, std::span<uint8_t> buf, int64_t off) {
  auto path = PathOf(h);
  if (!path) return lib::Fail(path.error());
  common::LoadResult r = loc_->Load(ctx, *path, buf, off);
  if (r.err && !lib::errors::Is(r.err, lib::io::ErrUnexpectedEof()) && !lib::errors::Is(r.err, lib::io::Eof())) {
    return lib::Fail(r.err);
  }
  return r.n;
}

Result<std::vector<uint8_t>> Backend::LoadFull(const Context& ctx, const Handle& h) {
  auto path = PathOf(h);
  if (!path) return lib::Fail(path.error());
  return loc_->LoadFull(ctx, *path);
}

Result<std::vector<std::vector<uint8_t>>> Backend::LoadMulti(const Context& ctx,
                                                             const std::vector<LoadMultiParams>& reads) {
  std::vector<common::LoadMultiParams> reqs;
  reqs.reserve(reads.size());
  for (const LoadMultiParams& r : reads) {
    // Ranged reads name packs the repository found in its index; their handles are
    // mapped without a check.
    reqs.push_back(common::LoadMultiParams{lib::fs::Clean(r.H.Type.Path(r.H.Name)), r.Len, r.Off});
  }
  return loc_->LoadMulti(ctx, reqs);
}

Result<std::unique_ptr<lib::io::ReadCloser>> Backend::LoadStream(const Context& ctx, const Handle& h, int64_t off,
                                                                 int64_t length) {
  auto path = PathOf(h);
  if (!path) return lib::Fail(path.error());
  return loc_->LoadStream(ctx, *path, off, length);
}

bool Backend::MaybeEnableCaching() { return false; }

void Backend::StopNewCachedWrites() { cachingNewWrites_ = false; }

Error Backend::Remove(const Context& ctx, const Handle& h) {
  auto path = PathOf(h);
  if (!path) return path.error();
  return loc_->Remove(ctx, *path);
}

Error Backend::Save(const Context& ctx, const Handle& h, lib::quantumbuffer::QuantumBuffer& buf) {
  auto path = PathOf(h);
  if (!path) return path.error();
  return loc_->Save(ctx, *path, buf, kTempFolder);
}

Result<common::FileInfo> Backend::Stat(const Context& ctx, const Handle& h) {
  auto path = PathOf(h);
  if (!path) return lib::Fail(path.error());
  return loc_->Stat(ctx, *path);
}

Result<int64_t> Backend::StorageSize(const Context& ctx, std::string_view dir) { return loc_->StorageSize(ctx, dir); }

Result<bool> Backend::Test(const Context& ctx, const Handle& h) {
  auto path = PathOf(h);
  if (!path) return lib::Fail(path.error());
  return loc_->Test(ctx, *path);
}

}  // namespace engine1::backend

// Confines a storage location to one folder of it, so that a vault's repository lives
// under the folder its location names and several vaults can share one bucket,
// container or account. No path given to the layer, however written, reaches
// anything outside the folder.
#pragma once

#include <memory>
#include <string>

#include "libquarn/storage/common/common.h"

namespace libquarn::storage::inside {

using common::StorageLocation;
using lib::Error;
using lib::Result;
using lib::context::Context;

struct PrefixEnforcer {
  // Cleaned as a slash-separated path; may be absolute (an SFTP home folder).
  std::string Prefix;
  // The path in the target: p cleaned as if it began at the prefix's root (".." never
  // climbs above it; "" and "." are the prefix itself), joined under the prefix.
  std::string Fullpath(std::string_view p) const;
};

// With an empty prefix the target itself; otherwise the layer over it. Never fails.
std::shared_ptr<StorageLocation> Open(const lib::context::Context& ctx, std::shared_ptr<StorageLocation> target,
                                      std::string_view prefix);

class InsideBackend final : public StorageLocation {
 public:
  InsideBackend(std::shared_ptr<StorageLocation> target, std::string prefix);
  const PrefixEnforcer& Enforcer() const { return pfx_; }

  Error AssertDirExists(const Context& ctx, std::string_view dir) override;
  Error Close() override;
  Error DeleteDirRecursive(const Context& ctx, std::string_view dir) override;
  std::shared_ptr<lib::freespace::Information> FreeSpace() override;
  int64_t GetDownloadedByteCount() override;
  int64_t GetUploadedByteCount() override;
  Error List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) override;
  common::LoadResult Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf, int64_t off) override;
  Result<std::vector<uint8_t>> LoadFull(const Context& ctx, std::string_view path) override;
  Result<std::vector<std::vector<uint8_t>>> LoadMulti(const Context& ctx,
                                                      const std::vector<common::LoadMultiParams>& reqs) override;
  Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context& ctx, std::string_view path, int64_t off,
                                                          int64_t length) override;
  Error Remove(const Context& ctx, std::string_view path) override;
  Error Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
             std::string_view tmpdir) override;
  Result<common::FileInfo> Stat(const Context& ctx, std::string_view path) override;
  Error StatList(const Context& ctx, std::string_view dir, bool recursive, const common::StatListFunc& fn) override;
  Result<int64_t> StorageSize(const Context& ctx, std::string_view dir) override;
  Result<bool> Test(const Context& ctx, std::string_view path) override;

 private:
  std::shared_ptr<StorageLocation> target_;
  PrefixEnforcer pfx_;
};

}  // namespace libquarn::storage::inside

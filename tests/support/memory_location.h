// An in-memory storage location for tests: files in a map, every call recorded as
// "Op path", and a hook that can fail any operation. Load gives the count read and
// lib::io::ErrUnexpectedEof() for a short file, as local-style backends do.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "libquarn/storage/common/common.h"

namespace tests::support {

using libquarn::storage::common::StorageLocation;

class MemoryLocation : public StorageLocation {
 public:
  using Context = lib::context::Context;
  using Error = lib::Error;
  template <typename T>
  using Result = lib::Result<T>;

  // Called first by every operation with its name and (mapped) path; an error is
  // returned by that operation.
  std::function<Error(std::string_view op, std::string_view path)> fail;

  void Put(std::string path, std::string data);
  // The file's bytes; "" when absent (Has tells).
  std::string Get(const std::string& path) const;
  bool Has(const std::string& path) const;
  std::vector<std::string> Paths() const;
  // The calls so far, "Op path" each, and clearing them.
  std::vector<std::string> Calls() const;
  void ClearCalls();
  int CountCalls(std::string_view op) const;

  Error AssertDirExists(const Context& ctx, std::string_view dir) override;
  Error Close() override;
  Error DeleteDirRecursive(const Context& ctx, std::string_view dir) override;
  std::shared_ptr<lib::freespace::Information> FreeSpace() override;
  int64_t GetDownloadedByteCount() override;
  int64_t GetUploadedByteCount() override;
  Error List(const Context& ctx, std::string_view dir, bool recursive,
             const libquarn::storage::common::ListFunc& fn) override;
  libquarn::storage::common::LoadResult Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf,
                                             int64_t off) override;
  Result<std::vector<uint8_t>> LoadFull(const Context& ctx, std::string_view path) override;
  Result<std::vector<std::vector<uint8_t>>> LoadMulti(
      const Context& ctx, const std::vector<libquarn::storage::common::LoadMultiParams>& reqs) override;
  Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context& ctx, std::string_view path, int64_t off,
                                                          int64_t length) override;
  Error Remove(const Context& ctx, std::string_view path) override;
  Error Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
             std::string_view tmpdir) override;
  Result<libquarn::storage::common::FileInfo> Stat(const Context& ctx, std::string_view path) override;
  Error StatList(const Context& ctx, std::string_view dir, bool recursive,
                 const libquarn::storage::common::StatListFunc& fn) override;
  Result<int64_t> StorageSize(const Context& ctx, std::string_view dir) override;
  Result<bool> Test(const Context& ctx, std::string_view path) override;

 private:
  Error Enter(std::string_view op, std::string_view path);
  mutable std::mutex mu_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> calls_;
  int64_t up_ = 0, down_ = 0;
};

// The error of a missing file.
const lib::Error& ErrMemoryNotFound();

}  // namespace tests::support

// A plain-text stand-in for the repository object over the in-memory Backend, for the
// tests of snapshots, walks, the multi-loader and pack indexes: blobs gather in an open
// pack until Flush writes it as one data file (named by the SHA-256 of its bytes) and
// indexes its entries; whole files are stored as they are, named by their SHA-256.
// Nothing is encrypted. Loads check lengths and hashes as the repository does.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine1/repoaccess.h"
#include "tests/support/memory_backend.h"

namespace tests::support {

class FakeRepo : public engine1::RepoAccess {
 public:
  FakeRepo() : be_(std::make_shared<MemoryBackend>()) {}
  MemoryBackend& Mem() { return *be_; }

  // Writes the open pack; its ID (the null ID when it was empty).
  engine1::ID Flush();
  // Adds another index entry for a blob (a second copy at the same place).
  void AddIndexEntry(const engine1::PackedBlob& pb);
  // Forgets a blob in the index.
  void DropFromIndex(const engine1::ID& id, engine1::BlobType t);
  // Damages the stored bytes of one blob's copy.
  void Damage(const engine1::PackedBlob& pb);
  // Total LoadMultiBlobs calls and the largest batch seen.
  int MultiCalls() const;
  size_t LargestBatch() const;

  engine1::Backend& Backend() override { return *be_; }
  Result<lib::bufferpool::Buffer> LoadBlob(const Context& ctx, engine1::BlobType t, const engine1::ID& id) override;
  Result<std::vector<lib::bufferpool::Buffer>> LoadMultiBlobs(const Context& ctx,
                                                              const std::vector<engine1::BlobHandle>& blobs) override;
  Result<engine1::ID> SaveBlob_UnknownID(const Context& ctx, engine1::BlobType t, std::span<const uint8_t> plain,
                                         bool compress) override;
  Result<engine1::PackedBlob> IndexLookupAny(const engine1::ID& id, engine1::BlobType t) override;
  Result<std::vector<uint8_t>> LoadAndDecrypt(const Context& ctx, const FileType& t, const engine1::ID& id) override;
  Result<std::vector<uint8_t>> LoadAndDecrypt_KnownLength(const Context& ctx, const FileType& t,
                                                          const engine1::ID& id, int64_t length) override;
  Result<engine1::ID> SaveUnpacked(const Context& ctx, const FileType& t, std::span<const uint8_t> plain) override;
  Error List(const Context& ctx, const FileType& t, const std::function<Error(const engine1::ID&)>& fn) override;
  Error StatList(const Context& ctx, const FileType& t,
                 const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) override;

 private:
  Result<lib::bufferpool::Buffer> LoadFrom(const Context& ctx, const engine1::PackedBlob& pb);
  std::shared_ptr<MemoryBackend> be_;
  mutable std::mutex mu_;
  std::vector<uint8_t> open_;
  std::vector<engine1::Blob> openBlobs_;
  std::map<engine1::BlobHandle, std::vector<engine1::PackedBlob>> index_;
  int multiCalls_ = 0;
  size_t largestBatch_ = 0;
};

}  // namespace tests::support

// What snapshots, tree walks, the multi-loader, the tree cache and pack indexes need of
// the repository object. The repository object satisfies it; tests give small
// in-memory stand-ins.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine1/backend.h"
#include "engine1/blob.h"
#include "engine1/crypto/crypto.h"
#include "engine1/handle.h"
#include "engine1/id.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace libquarn::storage::common {
struct StatListInfo;
}

namespace engine1 {

// Stored bytes that fail their check: short, not authentic, or not hashing to their ID.
// Read again from a folder they stay so; a service may have answered badly once.
class DamagedError final : public lib::errors::ErrorBase {
 public:
  explicit DamagedError(std::string text) : text_(std::move(text)) {}
  std::string Text() const override { return text_; }

 private:
  std::string text_;
};

template <typename... Args>
Error Damagedf(std::string_view format, const Args&... args) {
  return lib::errors::Make<DamagedError>(lib::fmt::Sprintf(format, args...));
}

inline bool IsDamaged(const Error& err) { return lib::errors::As<DamagedError>(err) != nullptr; }

// An index entry that places a blob where its pack cannot hold it: the same at every
// attempt, and no damage of the pack's.
class MisplacedError final : public lib::errors::ErrorBase {
 public:
  explicit MisplacedError(std::string text) : text_(std::move(text)) {}
  std::string Text() const override { return text_; }

 private:
  std::string text_;
};

inline bool IsMisplaced(const Error& err) { return lib::errors::As<MisplacedError>(err) != nullptr; }

class RepoAccess {
 public:
  virtual ~RepoAccess() = default;

  virtual engine1::Backend& Backend() = 0;
  // A blob's plaintext, checked against its ID; other copies are tried when one fails.
  // A pooled buffer: a caller done with it may give it back to the pool.
  virtual Result<lib::bufferpool::Buffer> LoadBlob(const Context& ctx, BlobType t, const ID& id) = 0;
  // LoadBlob, with admit told each plaintext's length before its buffer is taken (see
  // crypto::AdmitFunc). By default admit is not called.
  virtual Result<lib::bufferpool::Buffer> LoadBlobAdmitted(const Context& ctx, BlobType t, const ID& id,
                                                           const crypto::AdmitFunc& admit) {
    (void)admit;
    return LoadBlob(ctx, t, id);
  }
  // One storage round trip for all handles; one plaintext per handle, in order, or an
  // error for the whole batch.
  virtual Result<std::vector<lib::bufferpool::Buffer>> LoadMultiBlobs(const Context& ctx,
                                                                      const std::vector<BlobHandle>& blobs) = 0;
  // Reads a blob's plaintext as it is opened, for a caller that decodes it as it comes
  // rather than holding it whole besides what it decodes: the sealed blob is
  // authenticated before read gets any of it; once read returns, the rest is opened and
  // the whole checked against the ID, and read's work counts only if that holds. An
  // error of read's own before the end ends the opening at once and comes back
  // unchanged (the rest is never opened); after read has read to the end, the whole is
  // checked first (a copy that is not the blob asked for is damaged, whatever read made
  // of it). A copy that fails its check is as in LoadBlob, and read then runs again on
  // the next copy, from its start.
  using StreamFunc = std::function<Error(lib::io::Reader&)>;
  virtual Error LoadBlobStreamed(const Context& ctx, BlobType t, const ID& id, const StreamFunc& read);
  // LoadBlobStreamed of many blobs in one storage round trip: an error for the whole
  // batch, or one per handle (nullptr where its read's work holds), in order. A copy
  // that fails its check fails only its own handle; no other copy is tried.
  virtual Result<std::vector<Error>> LoadMultiBlobsStreamed(const Context& ctx, const std::vector<BlobHandle>& blobs,
                                                            const std::vector<StreamFunc>& reads);
  // Stores a blob under the SHA-256 of its plaintext unless an index knows it.
  virtual Result<ID> SaveBlob_UnknownID(const Context& ctx, BlobType t, std::span<const uint8_t> plain,
                                        bool compress) = 0;
  virtual Result<PackedBlob> IndexLookupAny(const ID& id, BlobType t) = 0;
  // A whole repository file other than a pack, checked and decrypted.
  virtual Result<std::vector<uint8_t>> LoadAndDecrypt(const Context& ctx, const FileType& t, const ID& id) = 0;
  virtual Result<std::vector<uint8_t>> LoadAndDecrypt_KnownLength(const Context& ctx, const FileType& t, const ID& id,
                                                                  int64_t length) = 0;
  // Encrypts and stores a whole file; its ID is the SHA-256 of the stored bytes.
  virtual Result<ID> SaveUnpacked(const Context& ctx, const FileType& t, std::span<const uint8_t> plain) = 0;
  // The files of a type whose names are IDs.
  virtual Error List(const Context& ctx, const FileType& t, const std::function<Error(const ID&)>& fn) = 0;
  virtual Error StatList(const Context& ctx, const FileType& t,
                         const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) = 0;
};

}  // namespace engine1

namespace engine1::repository {
class Repository;
}

namespace engine1 {

// The repository object seen through RepoAccess.
class RepositoryAccess final : public RepoAccess {
 public:
  explicit RepositoryAccess(repository::Repository& r) : r_(r) {}
  engine1::Backend& Backend() override;
  Result<lib::bufferpool::Buffer> LoadBlob(const Context& ctx, BlobType t, const ID& id) override;
  Result<lib::bufferpool::Buffer> LoadBlobAdmitted(const Context& ctx, BlobType t, const ID& id,
                                                   const crypto::AdmitFunc& admit) override;
  Result<std::vector<lib::bufferpool::Buffer>> LoadMultiBlobs(const Context& ctx,
                                                              const std::vector<BlobHandle>& blobs) override;
  Error LoadBlobStreamed(const Context& ctx, BlobType t, const ID& id, const StreamFunc& read) override;
  Result<std::vector<Error>> LoadMultiBlobsStreamed(const Context& ctx, const std::vector<BlobHandle>& blobs,
                                                    const std::vector<StreamFunc>& reads) override;
  Result<ID> SaveBlob_UnknownID(const Context& ctx, BlobType t, std::span<const uint8_t> plain,
                                bool compress) override;
  Result<PackedBlob> IndexLookupAny(const ID& id, BlobType t) override;
  Result<std::vector<uint8_t>> LoadAndDecrypt(const Context& ctx, const FileType& t, const ID& id) override;
  Result<std::vector<uint8_t>> LoadAndDecrypt_KnownLength(const Context& ctx, const FileType& t, const ID& id,
                                                          int64_t length) override;
  Result<ID> SaveUnpacked(const Context& ctx, const FileType& t, std::span<const uint8_t> plain) override;
  Error List(const Context& ctx, const FileType& t, const std::function<Error(const ID&)>& fn) override;
  Error StatList(const Context& ctx, const FileType& t,
                 const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) override;

 private:
  repository::Repository& r_;
};

}  // namespace engine1

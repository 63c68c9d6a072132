#include "engine1/repoaccess.h"

#include "engine1/repository/repository.h"

namespace engine1 {

engine1::Backend& RepositoryAccess::Backend() { return r_.Backend(); }
Result<lib::bufferpool::Buffer> RepositoryAccess::LoadBlob(const Context& ctx, BlobType t, const ID& id) {
  return r_.LoadBlob(ctx, t, id);
}
Result<lib::bufferpool::Buffer> RepositoryAccess::LoadBlobAdmitted(const Context& ctx, BlobType t, const ID& id,
                                                                   const crypto::AdmitFunc& admit) {
  return r_.LoadBlob(ctx, t, id, admit);
}
Result<std::vector<lib::bufferpool::Buffer>> RepositoryAccess::LoadMultiBlobs(const Context& ctx,
                                                                              const std::vector<BlobHandle>& blobs) {
  return r_.LoadMultiBlobs(ctx, blobs);
}
Result<ID> RepositoryAccess::SaveBlob_UnknownID(const Context& ctx, BlobType t, std::span<const uint8_t> plain,
                                                bool compress) {
  return r_.SaveBlob_UnknownID(ctx, t, plain, compress);
}
Result<PackedBlob> RepositoryAccess::IndexLookupAny(const ID& id, BlobType t) { return r_.IndexLookupAny(id, t); }
Result<std::vector<uint8_t>> RepositoryAccess::LoadAndDecrypt(const Context& ctx, const FileType& t, const ID& id) {
  return r_.LoadAndDecrypt(ctx, t, id);
}
Result<std::vector<uint8_t>> RepositoryAccess::LoadAndDecrypt_KnownLength(const Context& ctx, const FileType& t,
                                                                          const ID& id, int64_t length) {
  return r_.LoadAndDecrypt_KnownLength(ctx, t, id, length);
}
Result<ID> RepositoryAccess::SaveUnpacked(const Context& ctx, const FileType& t, std::span<const uint8_t> plain) {
  return r_.SaveUnpacked(ctx, t, plain);
}
Error RepositoryAccess::List(const Context& ctx, const FileType& t, const std::function<Error(const ID&)>& fn) {
  return r_.List(ctx, t, fn);
}
Error RepositoryAccess::StatList(const Context& ctx, const FileType& t,
                                 const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) {
  return r_.StatList(ctx, t, fn);
}

}  // namespace engine1

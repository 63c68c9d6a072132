/*
 * Supplies the streamed reads that a RepoAccess has by default, and passes the calls of
 * RepositoryAccess on to the repository object. The defaults load plaintexts whole through
 * LoadBlob or LoadMultiBlobs and show them to the callbacks through in-memory readers, so an
 * implementation need only give the whole-blob loads. RepositoryAccess overrides both, so there
 * the repository's own streaming runs instead. It holds just a reference, so the repository must
 * outlive it.
 */
#include "engine1/repoaccess.h"

#include "engine1/repository/repository.h"

namespace engine1 {

// A stand-in that holds plaintexts whole gives them whole.
Error RepoAccess::LoadBlobStreamed(const Context& ctx, BlobType t, const ID& id, const StreamFunc& read) {
  // When the load fails, read is never called.
  auto b = LoadBlob(ctx, t, id);
  if (!b) return b.error();
  lib::io::BytesReader r(*b);
  // The error is kept, not returned at once: the buffer goes back to the pool whether read
  // succeeded or not, and only after read is done with it.
  Error err = read(r);
  lib::bufferpool::Give(std::move(*b));
  return err;
}

Result<std::vector<Error>> RepoAccess::LoadMultiBlobsStreamed(const Context& ctx, const std::vector<BlobHandle>& blobs,
                                                              const std::vector<StreamFunc>& reads) {
  auto got = LoadMultiBlobs(ctx, blobs);
  if (!got) return lib::Fail(got.error());
  std::vector<Error> out;
  // Stops at the shorter of the two lists: three plaintexts with two callbacks give two results.
  for (size_t i = 0; i < got->size() && i < reads.size(); i++) {
    lib::io::BytesReader r((*got)[i]);
    // An error stays at its handle's index and does not keep the later callbacks from running.
    out.push_back(reads[i](r));
  }
  // Covers the buffers that had no callback too.
  for (lib::bufferpool::Buffer& b : *got) lib::bufferpool::Give(std::move(b));
  return out;
}

engine1::Backend& RepositoryAccess::Backend() { return r_.Backend(); }
Result<lib::bufferpool::Buffer> RepositoryAccess::LoadBlob(const Context& ctx, BlobType t, const ID& id) {
  return r_.LoadBlob(ctx, t, id);
}
Result<lib::bufferpool::Buffer> RepositoryAccess::LoadBlobAdmitted(const Context& ctx, BlobType t, const ID& id,
                                                                   const crypto::AdmitFunc& admit) {
  // Hands admit on to the repository; the default in RepoAccess would drop it.
  return r_.LoadBlob(ctx, t, id, admit);
}
Result<std::vector<lib::bufferpool::Buffer>> RepositoryAccess::LoadMultiBlobs(const Context& ctx,
                                                                              const std::vector<BlobHandle>& blobs) {
  return r_.LoadMultiBlobs(ctx, blobs);
}
Error RepositoryAccess::LoadBlobStreamed(const Context& ctx, BlobType t, const ID& id, const StreamFunc& read) {
  return r_.LoadBlobStreamed(ctx, t, id, read);
}
Result<std::vector<Error>> RepositoryAccess::LoadMultiBlobsStreamed(const Context& ctx,
                                                                    const std::vector<BlobHandle>& blobs,
                                                                    const std::vector<StreamFunc>& reads) {
  return r_.LoadMultiBlobsStreamed(ctx, blobs, reads);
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

// A Backend whose writes wait at a gate: a job that may begin its work while its lock
// is still being taken reads the storage at once, and nothing it writes reaches the
// storage before the lock is held. Lock files pass the gate, since taking the lock
// writes them.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "engine1/backend.h"
#include "lib/sync/thread_safety.h"

namespace engine1::backend {

// Shut until Open or Fail; either is final, but for Revoke.
class WriteGate {
 public:
  void Open();
  // Writers waiting and those to come get err.
  void Fail(Error err);
  // Like Fail, also once opened: the writes that come later get err (the first one
  // given stays).
  void Revoke(Error err);
  // check is asked before a snapshot file is written through the gate; its error
  // keeps the snapshot from being written.
  void CheckBeforeSnapshot(std::function<Error(const Context&)> check);
  // Waits until the gate opens (no error) or fails, or the context ends.
  Error Wait(const Context& ctx);
  // Wait, then the snapshot check.
  Error WaitForSnapshot(const Context& ctx);
  // Neither opened nor failed yet.
  bool Shut();

 private:
  lib::sync::Mutex mu_;
  std::condition_variable cv_;
  bool decided_ GUARDED_BY(mu_) = false;
  Error err_ GUARDED_BY(mu_);
  std::function<Error(const Context&)> snapshotCheck_ GUARDED_BY(mu_);
};

class HeldWritesBackend final : public engine1::Backend {
 public:
  HeldWritesBackend(std::shared_ptr<engine1::Backend> inner, std::shared_ptr<WriteGate> gate)
      : inner_(std::move(inner)), gate_(std::move(gate)) {}

  Error AssertValidPrePrefix(const Context& ctx, std::string_view dir) override;
  Error Close() override { return inner_->Close(); }
  Error CreateFromAlreadyOpen(const Context& ctx) override;
  Error DeleteEntireForPrePrefix(const Context& ctx, std::string_view dir) override;
  std::shared_ptr<lib::freespace::Information> FreeSpace() override { return inner_->FreeSpace(); }
  int64_t GetDownloadedByteCount() override { return inner_->GetDownloadedByteCount(); }
  int64_t GetUploadedByteCount() override { return inner_->GetUploadedByteCount(); }
  Error List(const Context& ctx, const Handle& h, const std::function<Error(const std::string&)>& fn) override {
    return inner_->List(ctx, h, fn);
  }
  Result<size_t> Load(const Context& ctx, const Handle& h, std::span<uint8_t> buf, int64_t off) override {
    return inner_->Load(ctx, h, buf, off);
  }
  Result<size_t> LoadSplit(const Context& ctx, const Handle& h, std::span<uint8_t> head, std::span<uint8_t> rest,
                           int64_t off) override {
    return inner_->LoadSplit(ctx, h, head, rest, off);
  }
  Result<std::vector<uint8_t>> LoadFull(const Context& ctx, const Handle& h) override {
    return inner_->LoadFull(ctx, h);
  }
  Result<std::vector<std::vector<uint8_t>>> LoadMulti(const Context& ctx,
                                                      const std::vector<LoadMultiParams>& reads) override {
    return inner_->LoadMulti(ctx, reads);
  }
  Result<std::vector<lib::bufferpool::Buffer>> LoadMultiBuffers(const Context& ctx,
                                                                 const std::vector<LoadMultiParams>& reads) override {
    return inner_->LoadMultiBuffers(ctx, reads);
  }
  Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context& ctx, const Handle& h, int64_t off,
                                                          int64_t length) override {
    return inner_->LoadStream(ctx, h, off, length);
  }
  bool MaybeEnableCaching() override { return inner_->MaybeEnableCaching(); }
  bool RoundTrips() override { return inner_->RoundTrips(); }
  void DropCopy(const Handle& h) override { inner_->DropCopy(h); }
  Error Remove(const Context& ctx, const Handle& h) override;
  Error Save(const Context& ctx, const Handle& h, lib::quantumbuffer::QuantumBuffer& buf) override;
  Result<libquarn::storage::common::FileInfo> Stat(const Context& ctx, const Handle& h) override;
  Error StatList(const Context& ctx, const Handle& h,
                 const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) override {
    return inner_->StatList(ctx, h, fn);
  }
  void StopNewCachedWrites() override { inner_->StopNewCachedWrites(); }
  Result<int64_t> StorageSize(const Context& ctx, std::string_view dir) override {
    return inner_->StorageSize(ctx, dir);
  }
  Result<bool> Test(const Context& ctx, const Handle& h) override { return inner_->Test(ctx, h); }

 private:
  std::shared_ptr<engine1::Backend> inner_;
  std::shared_ptr<WriteGate> gate_;
};

}  // namespace engine1::backend

/*
 * Makes writes wait at a shared gate while reads go straight to the inner backend. Held writes
 * call Wait, or WaitForSnapshot for snapshot files, and reach the inner backend only if no error
 * comes back. The decision, its error and the snapshot check share one mutex, and deciding wakes
 * all waiters.
 */
#include "engine1/backend/heldwrites.h"

#include "libquarn/storage/common/common.h"
#include "lib/sync/thread_safety.h"

namespace engine1::backend {

void WriteGate::Open() {
  lib::sync::MutexLock l(mu_);
  if (decided_) return;
  decided_ = true;
  cv_.notify_all();
}

void WriteGate::Fail(Error err) {
  lib::sync::MutexLock l(mu_);
  if (decided_) return;
  decided_ = true;
  err_ = std::move(err);
  cv_.notify_all();
}

void WriteGate::Revoke(Error err) {
  lib::sync::MutexLock l(mu_);
  decided_ = true;
  // An opened gate has no error yet, so this turns it into a failed one.
  if (!err_) err_ = std::move(err);
  cv_.notify_all();
}

void WriteGate::CheckBeforeSnapshot(std::function<Error(const Context&)> check) {
  lib::sync::MutexLock l(mu_);
  snapshotCheck_ = std::move(check);
}

Error WriteGate::WaitForSnapshot(const Context& ctx) {
  if (Error e = Wait(ctx)) return e;
  std::function<Error(const Context&)> check;
  {
    lib::sync::MutexLock l(mu_);
    // The check runs on a copy, outside the lock, because it may call Revoke, which takes mu_
    // itself.
    check = snapshotCheck_;
  }
  if (check) {
    if (Error e = check(ctx)) return e;
  }
  // The check may have revoked the gate.
  return Wait(ctx);
}

bool WriteGate::Shut() {
  lib::sync::MutexLock l(mu_);
  return !decided_;
}

Error WriteGate::Wait(const Context& ctx) {
  {
    lib::sync::MutexLock l(mu_);
    if (decided_) return err_;
  }
  // The context's end must wake this waiter, which the condition alone would not. The
  // callback may run at once, so it is set up before the lock is taken.
  auto h = ctx.OnCancel([this] {
    // Taking the lock keeps the wake-up from falling between a waiter's test of the context and
    // its sleep, where it would be lost.
    lib::sync::MutexLock g(mu_);
    cv_.notify_all();
  });
  lib::sync::MutexLock l(mu_);
  while (!(decided_ || ctx.Done())) l.Wait(cv_);
  // A decision takes precedence over a context that ended at the same time.
  if (decided_) return err_;
  return ctx.Err();
}

Error HeldWritesBackend::AssertValidPrePrefix(const Context& ctx, std::string_view dir) {
  if (Error e = gate_->Wait(ctx)) return e;
  return inner_->AssertValidPrePrefix(ctx, dir);
}

Error HeldWritesBackend::CreateFromAlreadyOpen(const Context& ctx) {
  if (Error e = gate_->Wait(ctx)) return e;
  return inner_->CreateFromAlreadyOpen(ctx);
}

Error HeldWritesBackend::DeleteEntireForPrePrefix(const Context& ctx, std::string_view dir) {
  if (Error e = gate_->Wait(ctx)) return e;
  return inner_->DeleteEntireForPrePrefix(ctx, dir);
}

Error HeldWritesBackend::Remove(const Context& ctx, const Handle& h) {
  // Removing a lock file must not wait for the gate either.
  if (h.Type != LockFile) {
    if (Error e = gate_->Wait(ctx)) return e;
  }
  return inner_->Remove(ctx, h);
}

Error HeldWritesBackend::Save(const Context& ctx, const Handle& h, lib::quantumbuffer::QuantumBuffer& buf) {
  if (h.Type == SnapshotFile) {
    if (Error e = gate_->WaitForSnapshot(ctx)) return e;
  } else if (h.Type != LockFile) {
    if (Error e = gate_->Wait(ctx)) return e;
  }
  return inner_->Save(ctx, h, buf);
}

Result<libquarn::storage::common::FileInfo> HeldWritesBackend::Stat(const Context& ctx, const Handle& h) {
  return inner_->Stat(ctx, h);
}

}  // namespace engine1::backend

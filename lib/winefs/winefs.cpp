/*
 * Turns callback-driven export and import calls into a reader and a writer that the caller drives
 * at its own pace. On export the task writes pieces into the pipe, and its final error becomes the
 * end of the stream; on import the task reads the pipe, and its result is kept for Close. Both
 * classes own handle, pipe and thread, and Close ends the pipe, joins the thread and only then
 * closes the handle.
 */
#include "lib/winefs/winefs.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "lib/winefs/pipe.h"
#include "lib/winerror/winerror.h"
#include "lib/sync/thread_safety.h"

namespace lib::winefs {
namespace {

class BackupReader final : public io::ReadCloser {
 public:
  explicit BackupReader(raw::EncryptedFile ef) : ef_(std::move(ef)) {
    task_ = std::thread([this] {
      Error err = ef_.ReadAll([this](std::vector<uint8_t> piece) -> uint32_t {
        auto w = pipe_.Write(piece);
        // A failed write means that the reading end is closed; the nonzero code makes the system
        // call stop the export.
        return w ? 0u : static_cast<uint32_t>(winerror::kBrokenPipe);
      });
      pipe_.CloseWrite(err);
    });
  }
  ~BackupReader() override { Close().Ignore(); }

  Result<size_t> Read(std::span<uint8_t> p) override {
    lib::sync::MutexLock lk(readerMut_);
    return pipe_.Read(p);
  }

  Error Close() override {
    // Close has its own mutex because a waiting Read holds readerMut_ and would keep Close from
    // reaching the pipe.
    lib::sync::MutexLock lk(closeMut_);
    if (closed_) return nullptr;
    closed_ = true;
    // Must come before the join: a task blocked in a pipe write is released only by this.
    pipe_.CloseRead();
    if (task_.joinable()) task_.join();
    ef_.Close();
    return nullptr;
  }

 private:
  lib::sync::Mutex readerMut_;
  lib::sync::Mutex closeMut_;
  bool closed_ GUARDED_BY(closeMut_) = false;
  raw::EncryptedFile ef_;
  Pipe pipe_;
  std::thread task_;
};

// The import's stream: the reading end of the pipe.
class PipeReadEnd final : public io::Reader {
 public:
  explicit PipeReadEnd(Pipe& p) : p_(p) {}
  Result<size_t> Read(std::span<uint8_t> b) override { return p_.Read(b); }

 private:
  Pipe& p_;
};

class BackupWriter final : public io::WriteCloser {
 public:
  explicit BackupWriter(raw::EncryptedFile ef) : ef_(std::move(ef)) {
    task_ = std::thread([this] {
      PipeReadEnd r(pipe_);
      Error err = ef_.WriteAll(r);
      {
        lib::sync::MutexLock lk(finalisedMut_);
        finalWriteDone_ = true;
        finalWriteErr_ = err;
      }
      // A write that still waits fails with the closed-pipe error.
      pipe_.CloseRead();
      finalWriteDoneCh_.notify_all();
    });
  }
  ~BackupWriter() override { Close().Ignore(); }

  Result<size_t> Write(std::span<const uint8_t> p) override {
    lib::sync::MutexLock lk(writerMut_);
    {
      // Held for the check alone. If it were held during the pipe write, the task could not record
      // its end and would never reach the CloseRead that releases that write.
      lib::sync::MutexLock fl(finalisedMut_);
      if (finalWriteDone_) return Fail(ErrClosedPipe());
    }
    return pipe_.Write(p);
  }

  Error Close() override {
    lib::sync::MutexLock lk(closeMut_);
    if (closed_) return closeErr_;
    closed_ = true;
    // Gives the import the end of its input; without it the task could wait for more data and the
    // loop below would not finish.
    pipe_.CloseWrite();
    {
      lib::sync::MutexLock fl(finalisedMut_);
      while (!finalWriteDone_) fl.Wait(finalWriteDoneCh_);
      // Kept so that a repeated Close returns the same result.
      closeErr_ = finalWriteErr_;
    }
    if (task_.joinable()) task_.join();
    ef_.Close();
    return closeErr_;
  }

 private:
  lib::sync::Mutex writerMut_;
  lib::sync::Mutex closeMut_;
  bool closed_ GUARDED_BY(closeMut_) = false;
  Error closeErr_ GUARDED_BY(closeMut_);
  raw::EncryptedFile ef_;
  Pipe pipe_;
  lib::sync::Mutex finalisedMut_;
  bool finalWriteDone_ GUARDED_BY(finalisedMut_) = false;
  std::condition_variable finalWriteDoneCh_;
  Error finalWriteErr_ GUARDED_BY(finalisedMut_);
  std::thread task_;
};

}  // namespace

Result<std::unique_ptr<io::ReadCloser>> OpenForBackup(std::string_view path, raw::EfsApi& api) {
  auto ef = raw::Open(path, raw::kOpenForExport, api);
  if (!ef) return Fail(ef.error());
  return std::unique_ptr<io::ReadCloser>(std::make_unique<BackupReader>(std::move(*ef)));
}

Result<std::unique_ptr<io::WriteCloser>> OpenForRestore(std::string_view path, raw::EfsApi& api) {
  auto ef = raw::Open(path, raw::kCreateForImport, api);
  if (!ef) return Fail(ef.error());
  return std::unique_ptr<io::WriteCloser>(std::make_unique<BackupWriter>(std::move(*ef)));
}

}  // namespace lib::winefs

// A repository Backend over a local folder, just enough for lock files, so that
// processes of a test share one repository. Header-only: used by helpers and tests.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine1/backend.h"
#include "engine1/crypto/crypto.h"
#include "lib/freespace/freespace.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "libquarn/storage/common/common.h"

namespace tests::helpers {

using lib::Error;
using lib::Result;
using lib::context::Context;

// Keeps each repository file as a plain file in a folder for its type under the root, so processes
// given the same root see each other's files; the root path is the only state held in memory. A
// handle becomes a path through Dir and Path, and each call goes straight to the file system. Save
// writes under a ".tmp" name and then renames, while both listings skip that suffix, so a file
// still being written is not reported. The operations that fail by design share the error made by
// No.
class DirBackend final : public engine1::Backend {
 public:
  explicit DirBackend(std::string root) : root_(std::move(root)) {}

  Error Save(const Context&, const engine1::Handle& h, lib::quantumbuffer::QuantumBuffer& buf) override {
    auto r = buf.GetUnbuffered();
    auto data = lib::io::ReadAllString(*r);
    // The whole content is in memory before the disk is touched, so a failed read leaves an
    // earlier file of that name as it was.
    if (!data) return data.error();
    std::filesystem::create_directories(Dir(h));
    std::string tmp = Path(h) + ".tmp";
    {
      // The inner scope closes the stream, which writes out its buffer, before the rename below
      // gives the file its final name.
      std::ofstream f(tmp, std::ios::binary);
      f << *data;
      if (!f) return lib::errors::New("save " + Path(h) + ": write failed");
    }
    // Both names are in the same folder, so the rename replaces an existing file in one step and a
    // reader finds either the old content or the new.
    std::filesystem::rename(tmp, Path(h));
    return {};
  }
  Result<std::vector<uint8_t>> LoadFull(const Context&, const engine1::Handle& h) override {
    std::ifstream f(Path(h), std::ios::binary);
    // A failed open is reported as ENOENT whatever its cause, so a file removed by another process
    // after a listing reads as missing.
    if (!f) return lib::Fail(lib::errors::PathError("open", Path(h), ENOENT));
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  Error List(const Context&, const engine1::Handle& h, const std::function<Error(const std::string&)>& fn) override {
    std::error_code ec;
    // With the error code passed in, a folder that does not exist yet gives an empty range: before
    // the first Save of a type the listing succeeds with no entries.
    for (auto& e : std::filesystem::directory_iterator(Dir(h), ec)) {
      std::string n = e.path().filename();
      if (n.ends_with(".tmp")) continue;
      // The first error from the callback ends the listing and becomes its result.
      if (auto err = fn(n)) return err;
    }
    return {};
  }
  Error Remove(const Context&, const engine1::Handle& h) override {
    // Removing a file that is already gone is an error, not a success.
    if (unlink(Path(h).c_str()) != 0) return lib::errors::PathError("remove", Path(h), errno);
    return {};
  }
  Result<bool> Test(const Context&, const engine1::Handle& h) override {
    return std::filesystem::exists(Path(h));
  }

  // Not needed by locks.
  Error AssertValidPrePrefix(const Context&, std::string_view) override { return No(); }
  Error Close() override { return {}; }
  Error CreateFromAlreadyOpen(const Context&) override { return No(); }
  Error DeleteEntireForPrePrefix(const Context&, std::string_view) override { return No(); }
  std::shared_ptr<lib::freespace::Information> FreeSpace() override { return nullptr; }
  int64_t GetDownloadedByteCount() override { return 0; }
  int64_t GetUploadedByteCount() override { return 0; }
  Result<size_t> Load(const Context&, const engine1::Handle&, std::span<uint8_t>, int64_t) override { return lib::Fail(No()); }
  Result<std::vector<std::vector<uint8_t>>> LoadMulti(const Context&, const std::vector<engine1::LoadMultiParams>&) override {
    return lib::Fail(No());
  }
  Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context&, const engine1::Handle&, int64_t, int64_t) override {
    return lib::Fail(No());
  }
  bool MaybeEnableCaching() override { return false; }
  Result<libquarn::storage::common::FileInfo> Stat(const Context&, const engine1::Handle&) override { return lib::Fail(No()); }
  // Each file with its size and mtime, as a folder lists them.
  Error StatList(const Context&, const engine1::Handle& h,
                 const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) override {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(Dir(h), ec)) {
      std::string n = e.path().filename();
      if (n.ends_with(".tmp")) continue;
      struct stat st {};
      if (::stat(e.path().c_str(), &st) != 0) continue;  // gone since the listing
      // The time is in whole seconds, so two saves within one second can show the same mtime.
      if (auto err = fn(libquarn::storage::common::StatListInfo{n, st.st_size, st.st_mtime})) return err;
    }
    return {};
  }
  void StopNewCachedWrites() override {}
  Result<int64_t> StorageSize(const Context&, std::string_view) override { return lib::Fail(No()); }

 private:
  static Error No() { return lib::errors::New("not supported by the test folder backend"); }
  std::string Dir(const engine1::Handle& h) const { return root_ + "/" + h.Type.Dirpath(); }
  // With root "/r", type folder "locks" and name "ab12" this gives "/r/locks/ab12", and Save
  // writes "/r/locks/ab12.tmp" first.
  std::string Path(const engine1::Handle& h) const { return Dir(h) + "/" + h.Name; }
  std::string root_;
};

// One master key shared by the processes of a test.
inline engine1::crypto::Key SharedTestKey() {
  engine1::crypto::Key k;
  // Fixed bytes, here 1 to 32, give every process the same key without passing it between them.
  for (size_t i = 0; i < 32; i++) k.Encrypt.bytes[i] = static_cast<uint8_t>(i + 1);
  for (size_t i = 0; i < 16; i++) {
    k.MAC.K[i] = static_cast<uint8_t>(0x40 + i);
    k.MAC.R[i] = static_cast<uint8_t>(0x80 + i);
  }
  k.MAC.Clamp();
  return k;
}

}  // namespace tests::helpers

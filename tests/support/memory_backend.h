// An in-memory repository store for tests: the engine's storage adapter over an
// in-memory storage location, with fault and latency injection and call counting at
// the level of the repository's Backend. Shared by every test binary.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine1/backend.h"
#include "engine1/backend/backend.h"
#include "tests/support/memory_location.h"
#include "lib/clock/clock.h"

namespace tests::support {

using engine1::FileType;
using engine1::Handle;
using lib::Error;
using lib::Result;
using lib::context::Context;

// The operations of the Backend, and MakeDir: each folder request that reaches the
// location (of AssertValidPrePrefix and of CreateFromAlreadyOpen).
enum class Op {
  AssertValidPrePrefix,
  Close,
  CreateFromAlreadyOpen,
  DeleteEntireForPrePrefix,
  FreeSpace,
  GetDownloadedByteCount,
  GetUploadedByteCount,
  List,
  Load,
  LoadFull,
  LoadMulti,
  LoadStream,
  MaybeEnableCaching,
  Remove,
  Save,
  Stat,
  StatList,
  StopNewCachedWrites,
  StorageSize,
  Test,
  MakeDir,
};
const char* OpName(Op op);

// One injected fault. It applies to the calls of op (on files of type, when given;
// LoadMulti uses the type of its first read), counted from 1: the calls nth to
// nth + times - 1, or every call when nth is 0. A call it hits waits delay on the
// context's clock (a cancelled context ends the wait with its error), then fails with
// err when err is set, else goes on; mutate, when set, changes the bytes that a load
// gives (to simulate damaged storage). MakeDir faults take err only (the location's
// folder request has no context to wait on).
struct Fault {
  Op op = Op::Load;
  std::optional<FileType> type{};
  int nth = 0;
  int times = 1;
  Error err{};
  lib::clock::Duration delay{};
  std::function<void(std::vector<uint8_t>&)> mutate{};
};

class MemoryBackend : public engine1::Backend {
 public:
  MemoryBackend();

  // ---- injection and counting
  void AddFault(Fault f);
  void ClearFaults();
  // Calls made so far, of an operation (on one file type).
  int Calls(Op op) const;
  int Calls(Op op, const FileType& t) const;
  void ResetCalls();
  // Whether MaybeEnableCaching answers true (a remote-like store) or false (a folder).
  void SetCachingAvailable(bool yes) { cachingAvailable_ = yes; }
  bool CachingEnabled() const { return cachingEnabled_; }
  // Whether RoundTrips answers true (a service) or false (a folder, the default).
  void SetRoundTrips(bool yes) { roundTrips_ = yes; }
  bool NewCachedWrites() const { return newCachedWrites_; }
  bool Closed() const { return closed_; }

  // ---- direct access, without counting or faults; paths as the vault lays them out
  bool Has(const std::string& path) const { return loc_->Has(path); }
  std::optional<std::vector<uint8_t>> Get(const std::string& path) const;
  void Put(const std::string& path, std::vector<uint8_t> bytes);
  std::vector<std::string> Paths() const { return loc_->Paths(); }
  // The storage location below, with its own log of calls ("Op path").
  MemoryLocation& Location() { return *loc_; }

  // ---- Backend
  Error AssertValidPrePrefix(const Context& ctx, std::string_view dir) override;
  Error Close() override;
  Error CreateFromAlreadyOpen(const Context& ctx) override;
  Error DeleteEntireForPrePrefix(const Context& ctx, std::string_view dir) override;
  std::shared_ptr<lib::freespace::Information> FreeSpace() override;
  int64_t GetDownloadedByteCount() override;
  int64_t GetUploadedByteCount() override;
  Error List(const Context& ctx, const Handle& h, const std::function<Error(const std::string&)>& fn) override;
  Result<size_t> Load(const Context& ctx, const Handle& h, std::span<uint8_t> buf, int64_t off) override;
  // One Load of the whole range (one call, its faults and changes over all of it),
  // split afterwards.
  Result<size_t> LoadSplit(const Context& ctx, const Handle& h, std::span<uint8_t> head, std::span<uint8_t> rest,
                           int64_t off) override;
  Result<std::vector<uint8_t>> LoadFull(const Context& ctx, const Handle& h) override;
  Result<std::vector<std::vector<uint8_t>>> LoadMulti(const Context& ctx,
                                                      const std::vector<engine1::LoadMultiParams>& reads) override;
  Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context& ctx, const Handle& h, int64_t off,
                                                          int64_t length) override;
  bool MaybeEnableCaching() override;
  bool RoundTrips() override { return roundTrips_; }
  void DropCopy(const Handle& h) override { adapter_.DropCopy(h); }
  Error Remove(const Context& ctx, const Handle& h) override;
  Error Save(const Context& ctx, const Handle& h, lib::quantumbuffer::QuantumBuffer& buf) override;
  Result<libquarn::storage::common::FileInfo> Stat(const Context& ctx, const Handle& h) override;
  Error StatList(const Context& ctx, const Handle& h,
                 const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) override;
  void StopNewCachedWrites() override;
  Result<int64_t> StorageSize(const Context& ctx, std::string_view dir) override;
  Result<bool> Test(const Context& ctx, const Handle& h) override;

 private:
  struct Hit {
    Error err;
    std::vector<std::function<void(std::vector<uint8_t>&)>> mutate;
  };
  // Counts the call and applies the faults that hit it.
  Hit Enter(const Context& ctx, Op op, const FileType* t);
  mutable std::mutex mu_;
  std::shared_ptr<MemoryLocation> loc_;
  engine1::backend::Backend adapter_;
  struct Armed {
    Fault f;
    int seen = 0;
  };
  std::vector<Armed> faults_;
  std::map<std::pair<Op, std::string>, int> calls_;  // (op, type) and (op, "*")
  bool cachingAvailable_ = false;
  std::atomic<bool> roundTrips_{false};
  std::atomic<bool> cachingEnabled_{false}, newCachedWrites_{false}, closed_{false};
};

}  // namespace tests::support

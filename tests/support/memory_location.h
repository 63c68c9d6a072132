// An in-memory storage location for tests: files in a map, every call recorded as
// "Op path", and a hook that can fail any operation. Load gives the count read and
// lib::io::ErrUnexpectedEof() for a short file, as local-style backends do.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/clock/clock.h"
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
  // Called by the changing operations (Save, Remove, DeleteDirRecursive) once their
  // change is made: an error is then returned as if it had failed ("apply, then fail").
  std::function<Error(std::string_view op, std::string_view path)> failAfter;
  // Called by the reads (Load, LoadStream) with the bytes they are about to give, which
  // it may change: an answer cut short or altered on its way.
  std::function<void(std::string_view op, std::string_view path, std::string& bytes)> answer;
  // The store's own clock: when set, each write stamps its file with this clock's time
  // and StatList lists it, as a service lists the time it stored an object; unset, no
  // time is listed.
  std::shared_ptr<lib::clock::Clock> clock;
  // When set, StatList lists the time it gives for a file in place of the stamped one
  // (0: no time), as a store that lists the times of some files only.
  std::function<int64_t(std::string_view path, int64_t stamped)> listTime;

  void Put(std::string path, std::string data);
  // The file's bytes; "" when absent (Has tells).
  std::string Get(const std::string& path) const;
  bool Has(const std::string& path) const;
  std::vector<std::string> Paths() const;
  // The calls so far, "Op path" each, and clearing them.
  std::vector<std::string> Calls() const;
  void ClearCalls();
  int CountCalls(std::string_view op) const;

  LIBQUARN_STORAGE_LOCATION_OVERRIDES

 private:
  Error Enter(std::string_view op, std::string_view path);
  mutable std::mutex mu_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int64_t> times_;  // by the store's clock, where it has one
  void stamp(const std::string& path);
  std::vector<std::string> calls_;
  int64_t up_ = 0, down_ = 0;
};

// The error of a missing file.
const lib::Error& ErrMemoryNotFound();

}  // namespace tests::support

// Counters of a long repository operation, their periodic reporter, and the progress
// line that engine processes print and job runners read back.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "lib/clock/clock.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/json/record.h"
#include "lib/sync/thread_safety.h"

namespace engine1 {

using lib::Error;
using lib::Result;

struct Stat {
  uint64_t Files = 0;
  uint64_t Dirs = 0;
  uint64_t Bytes = 0;
  uint64_t Trees = 0;
  uint64_t Blobs = 0;
  uint64_t Errors = 0;
  uint64_t EFSFiles = 0;  // files moved through the raw encrypted-file interface

  void Add(const Stat& o);
  // "Stat(%d files, %d dirs, %v trees, %v blobs, %d errors, %v)"; EFSFiles not shown.
  std::string String() const;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Files", &Stat::Files), Member("Dirs", &Stat::Dirs), Member("Bytes", &Stat::Bytes),
                   Member("Trees", &Stat::Trees), Member("Blobs", &Stat::Blobs), Member("Errors", &Stat::Errors),
                   Member("EFSFiles", &Stat::EFSFiles));
  }
  bool operator==(const Stat&) const = default;
};

// counters so far, time since the start, true for a periodic tick (false at the end).
using ProgressFunc = std::function<void(const Stat&, std::chrono::nanoseconds, bool)>;

// Start, Report, Reset and Done may be called through a null pointer (see the free
// functions below); they then do nothing.
class Progress {
 public:
  Progress() = default;
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  std::function<void()> OnStart;
  ProgressFunc OnUpdate;
  ProgressFunc OnDone;
  std::chrono::nanoseconds Interval{std::chrono::milliseconds(250)};
  // The clock of the ticks and of the elapsed time.
  std::shared_ptr<lib::clock::Clock> Clock = lib::clock::Real();

  void Start();
  void Report(const Stat& s);
  void Reset();
  Stat GetStatistics() const;
  // The handler runs once, under the callback lock, the first time a delivery finds
  // at least limit bytes counted.
  void SetOverageProperties(std::function<void()> handler, uint64_t limit);
  bool HasCalledOverageHandler() const;
  void Done();

 private:
  void Deliver(const Stat& s, bool ticker);
  mutable lib::sync::Mutex callbackMu_;
  // Every worker of a backup reports each item it finishes: counters of their own, not
  // one lock that all of them queue on. A reading may mix two reports' fields, which a
  // progress line can bear.
  struct Counters {
    std::atomic<uint64_t> Files{0}, Dirs{0}, Bytes{0}, Trees{0}, Blobs{0}, Errors{0}, EFSFiles{0};
    void Add(const Stat& s);
    void Clear();
    Stat Load() const;
  };
  Counters cur_;
  lib::clock::TimePoint start_{};
  lib::context::CancelFunc cancel_;
  std::jthread reporter_;
  std::function<void()> overageHandler_ GUARDED_BY(callbackMu_);
  uint64_t overageLimit_ GUARDED_BY(callbackMu_) = 0;
  std::atomic<bool> running_{false};
};

inline void Start(Progress* p) {
  if (p) p->Start();
}
inline void Report(Progress* p, const Stat& s) {
  if (p) p->Report(s);
}
inline void Reset(Progress* p) {
  if (p) p->Reset();
}
inline void Done(Progress* p) {
  if (p) p->Done();
}

// "Malformed progress line"
const Error& ErrMalformedProgressLine();

// One report as the eleven "|"-separated fields of the progress line.
struct ProgressInfoLine {
  std::chrono::nanoseconds Elapsed{0};
  std::string Bps;
  uint64_t BytesDone = 0;
  uint64_t BytesTotal = 0;
  uint64_t ItemsDone = 0;
  uint64_t ItemsTotal = 0;
  uint64_t ErrorsTotal = 0;
  int64_t Uploaded = 0;
  int64_t Downloaded = 0;
  std::string ETA;

  // The percentage of BytesDone in BytesTotal; empty when BytesTotal is 0.
  std::string Percentage() const;
  std::string String() const;
  // Numeric fields that do not read as numbers (or lie outside their type) are 0; only
  // a line without exactly 11 fields fails.
  static Result<ProgressInfoLine> Parse(std::string_view line);
  bool operator==(const ProgressInfoLine&) const = default;
};

}  // namespace engine1

namespace engine1::detail {
// Reads a record whose keys match its members exactly or, failing that, without regard
// to ASCII letter case (names: the record's member names).
template <lib::json::Record T>
void ReadFoldingCase(lib::json::Reader& r, T& v, std::initializer_list<std::string_view> names) {
  lib::json::ReadRecordMembers(r, v, [&](const std::string& key) {
    for (auto n : names) {
      if (n.size() != key.size()) continue;
      bool eq = true;
      for (size_t i = 0; i < n.size() && eq; i++) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        eq = lower(n[i]) == lower(key[i]);
      }
      if (eq) {
        if (!lib::json::ReadMember(r, v, n)) r.Skip();
        return;
      }
    }
    r.Skip();
  });
}
}  // namespace engine1::detail

// Counters are read with the letter-case fallback for keys, as snapshot texts are.
template <>
struct lib::json::Codec<engine1::Stat> {
  static void Write(lib::json::Writer& w, const engine1::Stat& s);
  static void Read(lib::json::Reader& r, engine1::Stat& s);
};

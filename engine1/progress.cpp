/*
 * Counts the work of a running operation and reports it to callbacks, and converts progress lines
 * to and from text. Between Start and Done, Report adds to atomic counters without a lock, while a
 * reporter thread wakes at each interval, loads the counters and delivers them. The callbacks run
 * under callbackMu_, so they do not overlap, and they must not call a method that takes that lock
 * again.
 */
#include "engine1/progress.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "lib/fmt/sprintf.h"
#include "lib/format/format.h"
#include "lib/sync/thread_safety.h"

namespace engine1 {

// A field added to Stat also needs its line in Counters::Add, Clear and Load, and its name in the
// list of the JSON reader.
void Stat::Add(const Stat& o) {
  Files += o.Files;
  Dirs += o.Dirs;
  Bytes += o.Bytes;
  Trees += o.Trees;
  Blobs += o.Blobs;
  Errors += o.Errors;
  EFSFiles += o.EFSFiles;
}

std::string Stat::String() const {
  return lib::fmt::Sprintf("Stat(%d files, %d dirs, %v trees, %v blobs, %d errors, %v)", Files, Dirs, Trees, Blobs,
                           Errors, lib::format::Bytes(Bytes));
}

Progress::~Progress() {
  // A progress left running is stopped without the final delivery.
  if (reporter_.joinable()) {
    // The reporter's loop watches only its context, not the stop request of std::jthread, so a
    // join without this cancel would not return.
    cancel_();
    reporter_.join();
  }
}

void Progress::Start() {
  if (running_.load()) return;
  // A reporter left from an earlier run has to end before the counters and start_, which it reads,
  // are set anew.
  if (reporter_.joinable()) reporter_.join();
  cur_.Clear();
  auto clock = Clock ? Clock : lib::clock::Real();
  start_ = clock->Now();
  auto [ctx, cancel] = lib::context::WithCancel(
      lib::context::WithClock(lib::context::Context::Background(), clock));
  cancel_ = std::move(cancel);
  running_.store(true);
  // Called before the reporter exists, so no tick can come ahead of it.
  if (OnStart) {
    lib::sync::MutexLock l(callbackMu_);
    OnStart();
  }
  auto interval = Interval;
  reporter_ = std::jthread([this, ctx = std::move(ctx), interval] {
    // Sleep returns an error once the context is cancelled, which ends the loop without another
    // tick.
    while (!lib::context::Sleep(ctx, interval)) {
      Deliver(GetStatistics(), true);
    }
  });
}

void Progress::Counters::Add(const Stat& s) {
  auto add = [](std::atomic<uint64_t>& to, uint64_t n) {
    if (n) to.fetch_add(n, std::memory_order_relaxed);
  };
  add(Files, s.Files);
  add(Dirs, s.Dirs);
  add(Bytes, s.Bytes);
  add(Trees, s.Trees);
  add(Blobs, s.Blobs);
  add(Errors, s.Errors);
  add(EFSFiles, s.EFSFiles);
}

void Progress::Counters::Clear() {
  for (auto* c : {&Files, &Dirs, &Bytes, &Trees, &Blobs, &Errors, &EFSFiles}) c->store(0, std::memory_order_relaxed);
}

// The fields are loaded one by one, so a Stat taken while workers report may mix slightly
// different moments.
Stat Progress::Counters::Load() const {
  Stat s;
  s.Files = Files.load(std::memory_order_relaxed);
  s.Dirs = Dirs.load(std::memory_order_relaxed);
  s.Bytes = Bytes.load(std::memory_order_relaxed);
  s.Trees = Trees.load(std::memory_order_relaxed);
  s.Blobs = Blobs.load(std::memory_order_relaxed);
  s.Errors = Errors.load(std::memory_order_relaxed);
  s.EFSFiles = EFSFiles.load(std::memory_order_relaxed);
  return s;
}

// Counts reported before Start or after Done are dropped.
void Progress::Report(const Stat& s) {
  if (!running_.load(std::memory_order_relaxed)) return;
  cur_.Add(s);
}

// Only the counters restart; start_ stays, so the elapsed time runs on.
void Progress::Reset() {
  if (!running_.load()) return;
  cur_.Clear();
}

Stat Progress::GetStatistics() const { return cur_.Load(); }

void Progress::SetOverageProperties(std::function<void()> handler, uint64_t limit) {
  lib::sync::MutexLock l(callbackMu_);
  overageHandler_ = std::move(handler);
  overageLimit_ = limit;
}

// Deliver empties the handler when it fires, so an empty handler with a limit set is read as
// already called.
bool Progress::HasCalledOverageHandler() const {
  lib::sync::MutexLock l(callbackMu_);
  return !overageHandler_ && overageLimit_ != 0;
}

void Progress::Deliver(const Stat& s, bool ticker) {
  if (!OnUpdate) return;
  lib::sync::MutexLock l(callbackMu_);
  auto clock = Clock ? Clock : lib::clock::Real();
  OnUpdate(s, clock->Now() - start_, ticker);
  if (overageHandler_ && s.Bytes >= overageLimit_) {
    // The handler is taken out before the call, so it fires once per SetOverageProperties: with a
    // limit of 1000, at the first delivery showing 1000 bytes or more. A moved-from std::function
    // has an unspecified value, hence the explicit nullptr.
    auto h = std::move(overageHandler_);
    overageHandler_ = nullptr;
    h();
  }
}

void Progress::Done() {
  // The exchange lets just one of several concurrent calls go on.
  if (!running_.exchange(false)) return;
  cancel_();
  // The reporter ends before the final delivery, so that no tick follows it.
  if (reporter_.joinable() && reporter_.get_id() != std::this_thread::get_id()) reporter_.join();
  Stat s = GetStatistics();
  Deliver(s, false);
  if (OnDone) {
    lib::sync::MutexLock l(callbackMu_);
    auto clock = Clock ? Clock : lib::clock::Real();
    auto elapsed = clock->Now() - start_;
    if (OnUpdate) OnUpdate(s, elapsed, false);
    OnDone(s, elapsed, false);
  }
}

const Error& ErrMalformedProgressLine() {
  static const Error e = lib::errors::New("Malformed progress line");
  return e;
}

std::string ProgressInfoLine::Percentage() const { return lib::format::Percent(BytesDone, BytesTotal); }

std::string ProgressInfoLine::String() const {
  double secs = std::chrono::duration<double>(Elapsed).count();
  return lib::fmt::Sprintf("%.2f|%s|%s|%d|%d|%d|%d|%d|%d|%d|%s", secs, Percentage(), Bps, BytesDone, BytesTotal,
                           ItemsDone, ItemsTotal, ErrorsTotal, Uploaded, Downloaded, ETA);
}

namespace {

// The whole text must be a number: "12x", an empty field, an overflow, or "-5" for an unsigned
// type all give zero.
template <typename T>
T NumberOrZero(std::string_view s) {
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return T{};
  return v;
}

}  // namespace

// Reads back what String writes. The percentage in f[1] is skipped, as it is computed from the
// byte counts, and Elapsed returns with two decimals: 1.234 s is written as "1.23" and read as
// 1230 ms.
Result<ProgressInfoLine> ProgressInfoLine::Parse(std::string_view line) {
  std::vector<std::string_view> f;
  size_t from = 0;
  for (;;) {
    size_t bar = line.find('|', from);
    if (bar == std::string_view::npos) {
      f.push_back(line.substr(from));
      break;
    }
    f.push_back(line.substr(from, bar - from));
    from = bar + 1;
  }
  // A "|" inside the rate or ETA text would change the count and have the line refused.
  if (f.size() != 11) return lib::Fail(ErrMalformedProgressLine());
  ProgressInfoLine p;
  double secs = NumberOrZero<double>(f[0]);
  double ns = secs * 1e9;
  // from_chars accepts "inf" and "nan", and converting a double beyond the int64_t range is
  // undefined; such values leave Elapsed at its default.
  if (std::isfinite(ns) && std::fabs(ns) < 9.2e18) p.Elapsed = std::chrono::nanoseconds(static_cast<int64_t>(ns));
  p.Bps = std::string(f[2]);
  p.BytesDone = NumberOrZero<uint64_t>(f[3]);
  p.BytesTotal = NumberOrZero<uint64_t>(f[4]);
  p.ItemsDone = NumberOrZero<uint64_t>(f[5]);
  p.ItemsTotal = NumberOrZero<uint64_t>(f[6]);
  p.ErrorsTotal = NumberOrZero<uint64_t>(f[7]);
  p.Uploaded = NumberOrZero<int64_t>(f[8]);
  p.Downloaded = NumberOrZero<int64_t>(f[9]);
  p.ETA = std::string(f[10]);
  return p;
}

}  // namespace engine1

void lib::json::Codec<engine1::Stat>::Write(lib::json::Writer& w, const engine1::Stat& s) {
  w.BeginObject();
  lib::json::WriteMembers(w, s);
  w.EndObject();
}

void lib::json::Codec<engine1::Stat>::Read(lib::json::Reader& r, engine1::Stat& s) {
  engine1::detail::ReadFoldingCase(r, s, {"Files", "Dirs", "Bytes", "Trees", "Blobs", "Errors", "EFSFiles"});
}

// A seeded simulation of a vault's whole life: several computers, each with its own
// device ID, source tree and engine environment, share one vault in a local folder under
// the storage fault layer. Events drawn by weight from one seed work on the trees, run
// the real torvik's jobs (alone, killed, or two at once) and put faults in (power
// losses, I/O errors and dropped writes at a chosen call, damage to a vault object). A
// model beside it knows what every snapshot held and which blobs the simulation itself
// destroyed; after every event the vault is checked against it, and at the end a heal
// must leave a silent deep verification and sound files.
//
// Every event carries all it chooses (its computer and its own number), so a log of
// events replays without the seed, and a shrink may drop events from it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tests::simulate {

struct Event {
  std::string kind;
  int computer = 0;
  uint64_t arg = 0;  // what the event picks (a file, a moment, an object), by its own number

  std::string Line() const;
  // A line of a log; none for a comment, a blank line or a kind not known.
  static std::optional<Event> Parse(const std::string& line);
  friend bool operator==(const Event&, const Event&) = default;
};

// The kinds of events, each with its weight in a draw; and those drawn as well when the
// vault is on a store across a connection (an S3 or SFTP server).
const std::vector<std::pair<std::string, int>>& EventKinds();
const std::vector<std::pair<std::string, int>>& RemoteEventKinds();
// The next event of a run.
Event Draw(std::mt19937_64& rng, int computers, const std::string& store = "local",
           const std::set<std::string>& leaveOut = {});
// The first n events of the seed.
std::vector<Event> DrawEvents(uint64_t seed, int computers, size_t n, const std::string& store = "local");

struct Options {
  uint64_t seed = 1;
  int computers = 2;
  size_t events = 30;
  // When above 0, events are drawn until this long has passed (a run on demand).
  double minutes = 0;
  std::string store = "local";
  // Kinds of events left out of the draw: a long run on demand beside a fault found and
  // not mended yet (its short log kept as a known failure) that the kind would meet.
  std::set<std::string> leaveOut;
  // The world's folder; empty: a new one under /tmp. Kept when a check fails.
  std::string folder;
  // A fault put in by hand, to see a check fail: "restore-skips-a-file",
  // "cleanup-deletes-a-pack", "backup-drops-a-blob", "job-never-ends", "unlock-keeps-a-lock",
  // "unlock-removes-a-live-lock", "unlock-removes-a-young-lock", "unlock-keeps-a-dead-lock".
  std::string sabotage;
  // The longest any job may run; one still running past it is a failed check.
  std::chrono::milliseconds bound = std::chrono::minutes(5);
  bool heal = true;
  // Called with a line after every event.
  std::function<void(const std::string&)> progress;
};

struct Failure {
  std::string check;  // the invariant
  std::string expected, seen;
  size_t event = 0;    // the event (from 1) in which it failed
  bool heal = false;   // it failed in the heal after the events
  std::string Text() const;
};

struct Outcome {
  std::vector<Event> log;
  std::optional<Failure> failure;
  std::map<std::string, int> events, faults, checks;
  std::string folder;  // the world's folder, when kept
  std::string Summary() const;
};

// Runs a world: the events of replay when given, else those the seed draws.
Outcome Run(const Options& o, const std::vector<Event>* replay = nullptr);

// The events of a log file (its comments passed over).
std::vector<Event> ReadLog(const std::string& path);
void WriteLog(const std::string& path, const std::vector<Event>& log);

// Drops events from a failing log while the same check still fails: the shortest log
// found. tries counts the runs made.
std::vector<Event> Shrink(const Options& o, std::vector<Event> log, const std::string& check, int* tries = nullptr);

}  // namespace tests::simulate

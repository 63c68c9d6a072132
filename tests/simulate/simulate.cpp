// Runs the whole-life simulation of a vault on demand (scripts/simulate.sh): a seed's
// events for a number of events or minutes, or a log's events again, with a progress
// line per event and a summary of events, faults met and checks made. A failed check
// keeps the world's folder and its event log; --shrink then drops events from the log
// while the same check still fails and writes the short log beside it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/simulate/world.h"

namespace {

int Usage() {
  std::cerr << "usage: simulation [--seed N] [--events N | --minutes M] [--computers K] [--store local|s3|sftp]\n"
               "                  [--folder DIR] [--replay LOG] [--shrink] [--bound SECONDS] [--no-heal]\n"
               "                  [--leave-out KIND,...]\n"
               "                [--sabotage restore-skips-a-file|cleanup-deletes-a-pack|backup-drops-a-blob|\n"
               "                            job-never-ends|unlock-keeps-a-lock|unlock-removes-a-live-lock|\n"
               "                            unlock-removes-a-young-lock|unlock-keeps-a-dead-lock]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tests::simulate;
  Options o;
  std::string replay;
  bool shrink = false;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::exit(Usage());
      }
      return argv[++i];
    };
    try {
      if (a == "--seed") o.seed = std::stoull(value());
      else if (a == "--events") o.events = std::stoul(value());
      else if (a == "--minutes") o.minutes = std::stod(value());
      else if (a == "--computers") o.computers = std::stoi(value());
      else if (a == "--store") o.store = value();
      else if (a == "--folder") o.folder = value();
      else if (a == "--replay") replay = value();
      else if (a == "--shrink") shrink = true;
      else if (a == "--bound") o.bound = std::chrono::seconds(std::stoi(value()));
      else if (a == "--no-heal") o.heal = false;
      else if (a == "--sabotage") o.sabotage = value();
      else if (a == "--leave-out") {
        std::istringstream kinds(value());
        for (std::string k; std::getline(kinds, k, ',');) {
          if (!Event::Parse(k + " 0 0")) return Usage();
          o.leaveOut.insert(k);
        }
      }
      else return Usage();
    } catch (const std::exception&) {
      return Usage();
    }
  }
  if (o.computers < 1 || o.computers > 16) return Usage();
  o.progress = [](const std::string& line) { std::cerr << line << std::endl; };
  std::vector<Event> log;
  if (!replay.empty()) {
    log = ReadLog(replay);
    if (log.empty()) {
      std::cerr << "no events in " << replay << "\n";
      return 2;
    }
  }
  std::cout << "seed " << o.seed << ", " << o.computers << " computer(s), store " << o.store << "\n";
  Outcome out = Run(o, replay.empty() ? nullptr : &log);
  std::cout << out.Summary();
  if (!out.failure) return 0;
  std::cout << "seed " << o.seed << "; world kept in " << out.folder << "; event log " << out.folder << "/events.log\n";
  if (shrink) {
    int tries = 0;
    std::cerr << "shrinking " << out.log.size() << " event(s) while \"" << out.failure->check << "\" fails\n";
    Options q = o;
    q.folder = out.folder + ".shrink";
    const std::vector<Event> shorter = Shrink(q, out.log, out.failure->check, &tries);
    WriteLog(out.folder + "/shrunk.log", shorter);
    std::cout << "shrunk to " << shorter.size() << " event(s) in " << tries << " run(s): " << out.folder
              << "/shrunk.log\n";
    for (const Event& e : shorter) std::cout << "  " << e.Line() << "\n";
  }
  return 1;
}

// A sweep of a writer's steps under the fault layer (lib/fs/faults.h): the writer runs
// in a child process with one rule at a time, "OP N error" or "OP N powerloss" for
// each step it takes (the whole write, the data sync, the move into place, the folder
// sync) and each N until a run that the rule no longer reaches. After each run the
// power goes (what no sync made durable is lost, as the plan's "unsynced" line says),
// and the caller looks at what is left, knowing whether the writer reported success.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "lib/fs/faults.h"

namespace tests::support {

// How the run under a fault ended.
enum class SweepEnd { Reported, Failed, PowerLost };

struct SweepRun {
  std::string rule;  // the plan line
  SweepEnd end;
};

// Runs write (true when it reports success) under each rule whose path part is part (a
// whole-path part: it begins with "/"), the layer's state in the folder state; after
// each, check(run) looks at what is left and reset() puts the old file back. unsynced
// is the plan's loss of unsynced data ("drop", "cut" or "garble"). The calls each step
// was reached, by operation.
inline std::map<std::string, int> SweepFaults(const std::string& state, const std::string& part,
                                              const std::string& unsynced, const std::function<bool()>& write,
                                              const std::function<void(const SweepRun&)>& check,
                                              const std::function<void()>& reset) {
  std::map<std::string, int> reached;
  std::filesystem::create_directories(state);
  for (const char* op : {"write", "datasync", "rename", "sync", "remove"}) {
    for (const char* action : {"error", "powerloss"}) {
      for (int n = 1; n < 50; n++) {
        const std::string rule = std::string(op) + " " + std::to_string(n) + " " + action + " " + part;
        std::ofstream(state + "/plan") << "unsynced " << unsynced << "\n" << rule << "\n";
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
          auto layer = lib::fs::FaultLayer::FromPlan(state);
          if (!layer) ::_exit(20);
          lib::fs::FaultLayer* raw = layer->get();
          lib::fs::SetFaultLayer(std::shared_ptr<lib::fs::FaultLayer>(std::move(*layer)));
          const bool ok = write();
          // 10/11: reported or failed with the rule reached; 12/13: not reached.
          ::_exit(raw->Chosen() ? (ok ? 10 : 11) : (ok ? 12 : 13));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_FALSE(lib::fs::FaultLayer::PowerLoss(state));
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (!killed && code != 10 && code != 11) {
          EXPECT_TRUE(code == 12 || code == 13) << rule << ": the writer's process ended with " << status;
          if (code == 12 || code == 13) check({rule, code == 12 ? SweepEnd::Reported : SweepEnd::Failed});
          reset();
          break;
        }
        reached[op]++;
        SCOPED_TRACE(rule);
        check({rule, killed ? SweepEnd::PowerLost : code == 10 ? SweepEnd::Reported : SweepEnd::Failed});
        reset();
      }
    }
  }
  return reached;
}

// The file's bytes ("" when it is not there).
inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tests::support

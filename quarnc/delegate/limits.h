// What one local account may cost the service that serves every account: guesses of
// the saved password, and the events its refusals write.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "lib/clock/clock.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::delegate {

// Failed password checks counted per account (peer uid). Past kFreeFailures within
// kFailureWindow the account is blocked for kFirstBlock, doubled with each further run
// of failures, up to kLongestBlock; a correct password ends the doubling. Other
// accounts are never slowed.
//
// With a state file, the counts live there (under an exclusive lock for each step), so
// that every process that checks the saved password (the delegate and the elevator)
// counts into one limit: guesses spread over them are held back as those sent to one.
// Times in it are wall-clock times, so that a block lasts as long as it says across a
// restart of the machine as well; one that a step of the clock put further off than
// the longest block ends that much from now at the latest. A file that cannot be used
// leaves the counts in this process.
//
// A guess is reserved before the password is looked at: its failure is counted at
// once, under the same lock as the look at the block, so that guesses sent side by
// side are held back as if sent one after another.
class GuessLimit {
 public:
  static constexpr int kFreeFailures = 5;
  static constexpr std::chrono::seconds kFailureWindow{60};
  static constexpr std::chrono::seconds kFirstBlock{60};
  static constexpr std::chrono::seconds kLongestBlock{3600};

  explicit GuessLimit(lib::clock::Clock& clock, std::string stateFile = {})
      : clock_(clock), file_(std::move(stateFile)) {}
  // Whether the account's password may be checked now (without reserving a guess).
  bool Allowed(uid_t account);
  struct Guess {
    bool allowed = false;  // the password may be checked
    bool blocked = false;  // counting this guess blocked the account
  };
  // One guess, counted as failed before the password is checked: refused (nothing
  // counted) while the account is blocked. A right password then calls Succeeded.
  Guess Reserve(uid_t account);
  // Counts a failed check; true when it blocked the account.
  bool Failed(uid_t account);
  void Succeeded(uid_t account);

 private:
  struct State {
    lib::clock::Duration windowStart{};
    int failures = 0;
    lib::clock::Duration blockedUntil{};
    int runs = 0;
  };
  using Accounts = std::map<uid_t, State>;
  // Runs step on the accounts' states, those of the file where there is one.
  template <class Step>
  auto withAccounts(Step&& step);
  static bool failedIn(Accounts& accounts, uid_t account, lib::clock::Duration now);
  static bool allowedIn(Accounts& accounts, uid_t account, lib::clock::Duration now);
  // Now as the state's times are kept: the wall clock.
  lib::clock::Duration now() const { return clock_.Now().time_since_epoch(); }
  lib::clock::Clock& clock_;
  const std::string file_;
  lib::sync::Mutex mu_;
  Accounts accounts_ GUARDED_BY(mu_);
};

// The file in which the delegate and the elevator count guesses of the saved password:
// beside the saved credentials, which only root reads.
std::string GuessStateFile();
// The warning event of an account that GuessLimit::Failed has just blocked.
std::string GuessesBlockedText(uid_t account);

// Refusal events per account: the first kWritten within a minute are written, the rest
// counted, and at the minute's end one line says how many more there were.
class RefusalEvents {
 public:
  static constexpr int kWritten = 5;
  static constexpr std::chrono::seconds kWindow{60};
  // write: writes one warning event.
  RefusalEvents(lib::clock::Clock& clock, std::function<void(const std::string&)> write);
  ~RefusalEvents();
  // Writes text for the account, or counts it.
  void Refused(uid_t account, const std::string& text);

 private:
  struct State {
    lib::clock::Duration windowStart{};
    int written = 0;
    int dropped = 0;
    std::shared_ptr<lib::clock::Timer> summary;
  };
  // Shared with the timers that write the summaries, which may outlive this object.
  struct Shared {
    lib::clock::Clock& clock;
    std::function<void(const std::string&)> write;
    lib::sync::Mutex mu;
    std::map<uid_t, State> accounts GUARDED_BY(mu);
    bool ending GUARDED_BY(mu) = false;
  };
  static void summarise(const std::shared_ptr<Shared>& s, uid_t account);
  std::shared_ptr<Shared> s_;
};

// Caller's text for an event: at most kEventTextBound bytes of it, quoted and escaped,
// with "..." after the quote when it was cut.
inline constexpr size_t kEventTextBound = 80;
std::string EventQuote(std::string_view text);

}  // namespace quarnc::delegate

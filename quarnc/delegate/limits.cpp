/*
 * Limits password guesses and refusal events per uid. GuessLimit runs each call as one step in
 * withAccounts, which holds the mutex and, where the state file can be used, a file lock while it
 * reads, changes and writes back the counts; allowedIn and failedIn work inside such a step.
 * RefusalEvents is separate: it counts in memory under its own mutex, and a timer turns what was
 * dropped into one summary line.
 */
#include "quarnc/delegate/limits.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "lib/configdir/configdir.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "quarnc/delegate/creds.h"

namespace quarnc::delegate {

namespace {

// One line per account: uid, window start, failures, end of the block, runs (times in
// nanoseconds since 1970 by the wall clock; stamps of the monotonic clock that an
// earlier build kept are long past by it). A line that does not read so is left out: the
// file is root's own, and a lost count only forgives a few guesses.
template <class Accounts>
Accounts ParseGuessState(std::string_view text) {
  Accounts out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(start, end - start));
    start = end + 1;
    long long uid = 0, window = 0, blocked = 0;
    int failures = 0, runs = 0, used = 0;
    // %n is not among the five conversions counted; it tells where reading stopped. "1000 5 2 0
    // 0x" converts all five but stops at 12 of 13 characters, so the line is left out.
    if (std::sscanf(line.c_str(), "%lld %lld %d %lld %d%n", &uid, &window, &failures, &blocked, &runs, &used) != 5 ||
        static_cast<size_t>(used) != line.size() || uid < 0 || uid > static_cast<long long>(UINT32_MAX)) {
      continue;
    }
    auto& st = out[static_cast<uid_t>(uid)];
    st.windowStart = lib::clock::Duration(window);
    st.failures = failures;
    st.blockedUntil = lib::clock::Duration(blocked);
    st.runs = runs;
  }
  return out;
}

template <class Accounts>
std::string FormatGuessState(const Accounts& accounts) {
  std::string out;
  // The field order must match ParseGuessState. The map goes by ascending uid, so unchanged states
  // give the same bytes and withAccounts can skip the write.
  for (const auto& [uid, st] : accounts) {
    out += lib::fmt::Sprintf("%d %d %d %d %d\n", static_cast<long long>(uid),
                             static_cast<long long>(st.windowStart.count()), st.failures,
                             static_cast<long long>(st.blockedUntil.count()), st.runs);
  }
  return out;
}

}  // namespace

template <class Step>
auto GuessLimit::withAccounts(Step&& step) {
  lib::sync::MutexLock l(mu_);
  int fd = -1;
  if (!file_.empty()) {
    fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return step(accounts_);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  Accounts accounts = ParseGuessState<Accounts>(text);
  auto result = step(accounts);
  const std::string out = FormatGuessState(accounts);
  // Written at offset 0, since the reads have moved the file position. A line the parser left out
  // also makes a difference, and so disappears here.
  if (out != text) {
    (void)!::ftruncate(fd, 0);
    (void)!::pwrite(fd, out.data(), out.size(), 0);
  }
  ::close(fd);  // and with it the lock
  return result;
}

bool GuessLimit::allowedIn(Accounts& accounts, uid_t account, lib::clock::Duration now) {
  auto it = accounts.find(account);
  if (it == accounts.end()) return true;
  // A clock set back does not make a block longer than any block is.
  State& s = it->second;
  // A block that ends 5000 s from now is cut to 3600 s. The window start needs the same: left far
  // ahead, it would keep failures counting into one window until then.
  if (s.blockedUntil - now > lib::clock::Duration(kLongestBlock)) s.blockedUntil = now + kLongestBlock;
  if (s.windowStart - now > lib::clock::Duration(kLongestBlock)) s.windowStart = s.blockedUntil;
  return now >= s.blockedUntil;
}

bool GuessLimit::Allowed(uid_t account) {
  const auto t = now();
  return withAccounts([&](Accounts& accounts) { return allowedIn(accounts, account, t); });
}

GuessLimit::Guess GuessLimit::Reserve(uid_t account) {
  const auto t = now();
  return withAccounts([&](Accounts& accounts) {
    Guess g;
    if (!allowedIn(accounts, account, t)) return g;
    g.allowed = true;
    // The guess that completes a run is itself still allowed: the fifth in a window returns both
    // flags true.
    g.blocked = failedIn(accounts, account, t);
    return g;
  });
}

bool GuessLimit::Failed(uid_t account) {
  const auto t = now();
  return withAccounts([&](Accounts& accounts) {
    allowedIn(accounts, account, t);
    return failedIn(accounts, account, t);
  });
}

bool GuessLimit::failedIn(Accounts& accounts, uid_t account, lib::clock::Duration now) {
  State& s = accounts[account];
  // The window is fixed, counted from its first failure, and does not slide. A new entry starts at
  // 0, long past by the wall clock, so its first failure opens a window.
  if (now - s.windowStart >= kFailureWindow) {
    s.windowStart = now;
    s.failures = 0;
  }
  if (++s.failures < kFreeFailures) return false;
  // Blocks last 60, 120, 240, 480, 960 and 1920 s, then 3600 s, as 60 * 64 = 3840 is over the
  // limit. The cap of 12 keeps the shift from growing with runs, which a quiet period does not
  // lower.
  auto block = lib::clock::Duration(kFirstBlock) * (1LL << std::min(s.runs, 12));
  block = std::min<lib::clock::Duration>(block, kLongestBlock);
  s.blockedUntil = now + block;
  s.runs++;
  // The next run counts from the block's end.
  s.windowStart = s.blockedUntil;
  s.failures = 0;
  return true;
}

void GuessLimit::Succeeded(uid_t account) {
  // Erasing the entry also lifts a block that this guess's own Reserve has set. The lambda returns
  // a value because withAccounts stores the step's result, which cannot be void.
  withAccounts([&](Accounts& accounts) { return accounts.erase(account); });
}

std::string GuessStateFile() {
  if (lib::configdir::UserConfigDir().empty()) return {};
  const std::string folder = lib::fs::ParentForMkdirAll(diskConfigFilePath());
  lib::fs::MkdirAll(folder, 0700).Ignore();
  return folder + "/guesses";
}

std::string GuessesBlockedText(uid_t account) {
  return lib::fmt::Sprintf(
      "Too many wrong passwords from uid %d: its requests that need the password are refused for a while",
      static_cast<int>(account));
}

RefusalEvents::RefusalEvents(lib::clock::Clock& clock, std::function<void(const std::string&)> write)
    : s_(new Shared{clock, std::move(write), {}, {}, false}) {}

RefusalEvents::~RefusalEvents() {
  std::map<uid_t, State> accounts;
  {
    lib::sync::MutexLock l(s_->mu);
    s_->ending = true;
    accounts.swap(s_->accounts);
  }
  // Stopped after the lock is released, since a summary that is just starting needs it; it then
  // sees ending and writes nothing.
  for (auto& [uid, st] : accounts) {
    if (st.summary) st.summary->Stop();
  }
}

void RefusalEvents::Refused(uid_t account, const std::string& text) {
  const auto now = s_->clock.Monotonic();
  {
    lib::sync::MutexLock l(s_->mu);
    if (s_->ending) return;
    State& st = s_->accounts[account];
    // While a summary is due the minute has not ended: its line begins the next.
    if (!st.summary && now - st.windowStart >= kWindow) st = State{now, 0, 0, nullptr};
    if (st.written >= kWritten) {
      // The first dropped refusal starts the timer, later ones only count. With a window begun at
      // 0 s and the sixth refusal at 20 s, the summary is due 40 s later.
      if (st.dropped++ == 0) {
        const auto left = std::max<lib::clock::Duration>(st.windowStart + kWindow - now, lib::clock::Duration(0));
        st.summary = s_->clock.AfterFunc(left, [w = std::weak_ptr<Shared>(s_), account] {
          if (auto s = w.lock()) summarise(s, account);
        });
      }
      return;
    }
    st.written++;
  }
  // Called outside the lock, so a slow write does not hold up other accounts.
  s_->write(text);
}

void RefusalEvents::summarise(const std::shared_ptr<Shared>& s, uid_t account) {
  int dropped;
  {
    lib::sync::MutexLock l(s->mu);
    if (s->ending) return;
    auto it = s->accounts.find(account);
    if (it == s->accounts.end()) return;
    dropped = it->second.dropped;
    // Without its entry the account starts afresh, and its next refusal is written again. Twelve
    // refusals in one minute give five lines, then a summary of 7 more.
    s->accounts.erase(it);
  }
  s->write(lib::fmt::Sprintf("Refused %d more requests of uid %d within a minute", dropped, static_cast<int>(account)));
}

std::string EventQuote(std::string_view text) {
  // The bound is on the bytes before quoting, so escapes can make the result longer than 80. A
  // text of exactly 80 bytes is kept whole.
  if (text.size() <= kEventTextBound) return lib::fmt::Quote(text);
  return lib::fmt::Quote(text.substr(0, kEventTextBound)) + "...";
}

}  // namespace quarnc::delegate

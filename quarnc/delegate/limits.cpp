#include "quarnc/delegate/limits.h"

#include <algorithm>

#include "lib/fmt/sprintf.h"

namespace quarnc::delegate {

bool GuessLimit::Allowed(uid_t account) {
  std::lock_guard l(mu_);
  auto it = accounts_.find(account);
  return it == accounts_.end() || clock_.Monotonic() >= it->second.blockedUntil;
}

bool GuessLimit::Failed(uid_t account) {
  const auto now = clock_.Monotonic();
  std::lock_guard l(mu_);
  State& s = accounts_[account];
  if (now - s.windowStart >= kFailureWindow) {
    s.windowStart = now;
    s.failures = 0;
  }
  if (++s.failures < kFreeFailures) return false;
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
  std::lock_guard l(mu_);
  accounts_.erase(account);
}

RefusalEvents::RefusalEvents(lib::clock::Clock& clock, std::function<void(const std::string&)> write)
    : s_(new Shared{clock, std::move(write), {}, {}, false}) {}

RefusalEvents::~RefusalEvents() {
  std::map<uid_t, State> accounts;
  {
    std::lock_guard l(s_->mu);
    s_->ending = true;
    accounts.swap(s_->accounts);
  }
  for (auto& [uid, st] : accounts) {
    if (st.summary) st.summary->Stop();
  }
}

void RefusalEvents::Refused(uid_t account, const std::string& text) {
  const auto now = s_->clock.Monotonic();
  {
    std::lock_guard l(s_->mu);
    if (s_->ending) return;
    State& st = s_->accounts[account];
    // While a summary is due the minute has not ended: its line begins the next.
    if (!st.summary && now - st.windowStart >= kWindow) st = State{now, 0, 0, nullptr};
    if (st.written >= kWritten) {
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
  s_->write(text);
}

void RefusalEvents::summarise(const std::shared_ptr<Shared>& s, uid_t account) {
  int dropped;
  {
    std::lock_guard l(s->mu);
    if (s->ending) return;
    auto it = s->accounts.find(account);
    if (it == s->accounts.end()) return;
    dropped = it->second.dropped;
    s->accounts.erase(it);
  }
  s->write(lib::fmt::Sprintf("Refused %d more requests of uid %d within a minute", dropped, static_cast<int>(account)));
}

std::string EventQuote(std::string_view text) {
  if (text.size() <= kEventTextBound) return lib::fmt::Quote(text);
  return lib::fmt::Quote(text.substr(0, kEventTextBound)) + "...";
}

}  // namespace quarnc::delegate

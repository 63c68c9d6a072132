#include "quarnc/terminator/terminator.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include <unistd.h>

#include "lib/diaglog/diaglog.h"
#include "lib/fmt/sprintf.h"
#include "lib/retry/retry.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::terminator {

using namespace std::chrono_literals;
namespace localsocket = lib::localsocket;

Terminator::~Terminator() { StopListening(); }

void Terminator::StopListening() {
  {
    lib::sync::MutexLock l(listenerMu_);
    stopping_ = true;
    if (listener_) listener_->Close();
  }
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

int Terminator::RegisterSignalHandler(std::function<void()> handler) {
  lib::sync::MutexLock l(mut);
  if (cancelled_) {
    handler();
    return -1;
  }
  signals.push_back(std::move(handler));
  return static_cast<int>(signals.size() - 1);
}

void Terminator::UnregisterSignalHandler(int index) {
  lib::sync::MutexLock l(mut);
  if (index >= 0 && static_cast<size_t>(index) < signals.size()) signals[index] = [] {};
}

bool Terminator::Cancelled() const {
  lib::sync::MutexLock l(mut);
  return cancelled_;
}

void Terminator::Cancel() {
  lib::sync::MutexLock l(mut);
  if (cancelled_) return;
  cancelled_ = true;
  for (auto it = signals.rbegin(); it != signals.rend(); ++it) (*it)();
}

void Terminator::Listen(std::unique_ptr<localsocket::Listener> l) {
  auto conn = l->Accept();
  bool stopped;
  {
    lib::sync::MutexLock g(listenerMu_);
    stopped = stopping_;
    // The name is released at once, so that a second request finds no pipe.
    l->Close();
    listener_ = nullptr;
  }
  if (!conn || stopped) return;
  (*conn)->Close();
  conn->reset();
  Cancel();
}

std::shared_ptr<Terminator> NewTerminatorFromEnv() {
  auto t = std::make_shared<Terminator>();
  const char* key = std::getenv(kEnvKey);
  if (!key || !*key) return t;
  t->Guid = key;
  const std::string name = std::string(kPipePrefix) + t->Guid;
  auto l = localsocket::NewServer(name);
  // A shared pipe folder is root's: a job of another account serves its cancel pipe in
  // that account's own folder, where its own terminate-other looks too.
  std::string why = l ? std::string() : l.error().Text();
  if (!l && ::geteuid() != 0 && localsocket::PipeDir() != localsocket::PrivatePipeDir()) {
    auto own = localsocket::NewServer(name, {.dir = localsocket::PrivatePipeDir()});
    if (own) {
      l = std::move(own);
    } else {
      // The account's own folder is the one it can mend (one another account made
      // first, say): its refusal is the one that tells what to do.
      why += "; " + own.error().Text();
    }
  }
  if (!l) {
    lib::diaglog::WriteStderr(lib::fmt::Sprintf("This job cannot be cancelled: %s\n", why)).Ignore();
    return t;
  }
  // A child that was killed, or ended without closing its pipe, left its socket and
  // lock file; nobody else removes them. Only pipes whose lock nobody holds go, so
  // live jobs keep theirs.
  const std::string& path = (*l)->Path();
  localsocket::RemoveUnserved(path.substr(0, path.rfind('/')), kPipePrefix).Ignore();
  {
    lib::sync::MutexLock g(t->listenerMu_);
    t->listener_ = l->get();
  }
  t->thread_ = std::thread([raw = t.get(), l = std::move(*l)]() mutable { raw->Listen(std::move(l)); });
  return t;
}

namespace {
lib::sync::Mutex gMu;
std::shared_ptr<Terminator> gTerminator GUARDED_BY(gMu);
}  // namespace

void SetProcessTerminator(std::shared_ptr<Terminator> t) {
  lib::sync::MutexLock l(gMu);
  gTerminator = std::move(t);
}

std::shared_ptr<Terminator> ProcessTerminator() {
  lib::sync::MutexLock l(gMu);
  return gTerminator;
}

bool IsWellFormedKey(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); i++) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

Error TerminateOther(std::string_view key) {
  return TerminateOther(lib::context::Context::Background(), key);
}

Error TerminateOther(const lib::context::Context& clockFrom, std::string_view key) {
  if (key.empty()) return {};
  auto ctx = lib::context::WithoutCancel(clockFrom);
  std::string name = std::string(kPipePrefix) + std::string(key);
  lib::retry::TimeBoundRetryer policy(10, 10s, 250ms);
  // This account's own jobs may serve in its own folder when the shared one is root's.
  const bool ownToo = ::geteuid() != 0 && localsocket::PipeDir() != localsocket::PrivatePipeDir();
  return policy.Perform(ctx, [&](const lib::context::Context& c) -> lib::retry::Outcome {
    auto conn = localsocket::NewClient(c, name);
    if (!conn && ownToo) {
      if (auto own = localsocket::NewClientIn(c, localsocket::PrivatePipeDir(), name)) conn = std::move(own);
    }
    // Another account's process: asking again cannot reach it either.
    if (!conn) return {conn.error(), !lib::errors::Is(conn.error(), lib::errors::FromErrno(EACCES))};
    // The connection itself is the request.
    (*conn)->Close();
    return {};
  });
}

}  // namespace quarnc::terminator

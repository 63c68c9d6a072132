/*
 * Takes, renews and releases lock files in a storage, and judges whether the holders of other
 * locks are still alive. A lock is taken by looking for conflicts, writing a file, waiting and
 * looking again; then a local socket is started to answer pings for it. Refresh replaces the file
 * with a newer one, and both Refresh and Check mark the lock lost for good when they find its file
 * gone. Staleness weighs a process lookup, a ping and the lock's age, with times from the storage
 * preferred to local clocks. The removal functions walk the same listing and delete the locks
 * their test picks.
 */
#include "engine1/lock.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "lib/lineproto/control.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/sync/channel.h"
#include "libquarn/storage/common/common.h"
#include "lib/sync/thread_safety.h"

namespace engine1 {

namespace control = lib::lineproto::control;

namespace errors = lib::errors;
using namespace std::chrono_literals;

namespace {

// The time between writing a lock file and the second look for others.
constexpr auto kPreStartWait = 800ms;
// Applies in both directions: a lock dated further than this into the future is as doubtful as an
// old one.
constexpr auto kStaleAge = 1800s;
constexpr auto kPingLimit = 1s;

// Guards the two hooks below. Their users copy the function under the mutex and call it after
// letting go, so a slow hook holds up nobody and may itself set a hook.
lib::sync::Mutex gLookupMu;
ProcessLookupFunc gLookup GUARDED_BY(gLookupMu);
std::function<std::string(std::string_view)> gTr GUARDED_BY(gLookupMu);

std::string HostName() {
  // Zeroed and passed one byte short, so that a truncated name still ends in a null byte.
  char buf[256] = {};
  if (gethostname(buf, sizeof(buf) - 1) != 0) return "";
  return buf;
}

std::string UserName() {
  passwd pw{}, *res = nullptr;
  char buf[4096];
  if (getpwuid_r(geteuid(), &pw, buf, sizeof(buf), &res) != 0 || !res) return "";
  // pw_name points into the local buffer; the returned string copies it before the buffer goes
  // away.
  return res->pw_name;
}

std::string OwnExecutableName() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return p.filename().string();
}

void WriteStderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

Handle LockHandle(const ID& id) { return Handle{LockFile, id.String()}; }

// "1h2m3s", "2m0s", "45s", "0s": the age rounded to whole seconds.
std::string AgeText(lib::clock::Duration d) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  // Rounds half away from zero: 3723600 ms becomes 3724 s, shown as 1h2m4s, and -1500 ms becomes
  // -2s. Negative ages occur when the clocks compared disagree.
  int64_t s = (ms >= 0 ? ms + 500 : ms - 500) / 1000;
  std::string sign = s < 0 ? "-" : "";
  if (s < 0) s = -s;
  if (s >= 3600) return lib::fmt::Sprintf("%s%dh%dm%ds", sign, s / 3600, s / 60 % 60, s % 60);
  if (s >= 60) return lib::fmt::Sprintf("%s%dm%ds", sign, s / 60, s % 60);
  return lib::fmt::Sprintf("%s%ds", sign, s);
}

}  // namespace

// One object for the whole process, handed out for writing without a lock. It should be filled in
// before a lock is taken, since each new lock copies it, and its Device decides which other locks
// count as being on this device.
LockInfoAboutJob& LockInfoAboutThisJob() {
  static LockInfoAboutJob info;
  return info;
}

void SetLockMessageTranslator(std::function<std::string(std::string_view)> tr) {
  lib::sync::MutexLock l(gLookupMu);
  gTr = std::move(tr);
}

void SetProcessLookup(ProcessLookupFunc f) {
  lib::sync::MutexLock l(gLookupMu);
  gLookup = std::move(f);
}

// ---- sealed JSON files

Result<ID> SealedBackendRepository::SaveJSONUnpacked(const Context& ctx, const FileType& t, std::string_view json) {
  // The file is named by the hash of its sealed bytes, not of the JSON, so a reader can check the
  // bytes before decrypting them. The hash must be taken before the bytes are moved into the
  // buffer.
  auto sealed = crypto::Encrypt(key_, {reinterpret_cast<const uint8_t*>(json.data()), json.size()}, true);
  if (!sealed) return Fail(sealed.error());
  ID id = Hash(std::span<const uint8_t>(*sealed));
  auto buf = lib::quantumbuffer::FromBytes(std::move(*sealed));
  if (auto e = be_.Save(ctx, Handle{t, id.String()}, *buf)) return Fail(e);
  return id;
}

Result<std::string> SealedBackendRepository::LoadJSONUnpacked(const Context& ctx, const FileType& t, const ID& id) {
  Handle h{t, id.String()};
  auto data = be_.LoadFull(ctx, h);
  if (!data) return Fail(data.error());
  // Bytes that do not match their name, or do not decrypt, are reported as damage, while a failed
  // load keeps its own error. CheckForOtherLocks depends on the difference: only damage lets it
  // discard a lock file.
  if (Hash(std::span<const uint8_t>(*data)) != id) return Fail(Damagedf("load %v: invalid data returned", h.String()));
  auto plain = crypto::Decrypt(key_, *data);
  if (!plain) return Fail(Damagedf("decrypt: %s", plain.error().Text()));
  return std::string(plain->begin(), plain->end());
}

Backend& RepositoryLocks::LockBackend() { return repo_.Backend(); }

Result<ID> RepositoryLocks::SaveJSONUnpacked(const Context& ctx, const FileType& t, std::string_view json) {
  return repo_.SaveUnpacked(ctx, t, lib::io::AsBytes(json));
}

Result<std::string> RepositoryLocks::LoadJSONUnpacked(const Context& ctx, const FileType& t, const ID& id) {
  auto plain = repo_.LoadAndDecrypt(ctx, t, id);
  if (!plain) return Fail(plain.error());
  return std::string(plain->begin(), plain->end());
}

// ---- staleness

std::string LockStalenessText(LockStaleness s) {
  switch (s) {
    case LockStaleness::Fresh: return "F";
    case LockStaleness::Stale: return "S";
    case LockStaleness::Expired: return "E";
  }
  return "?";
}

// Expired needs evidence from this device: no answer to the ping, and either no such process or
// one known to be another program, as when a PID was reused. Fresh without regard to age needs
// every sign to agree. Mixed signs, such as our program running under that PID but not answering,
// leave the decision to the age. An age of exactly 1800 s is still fresh, and one of -7200 s is
// stale.
LockStaleness StalenessFromFacts(const StalenessFacts& f) {
  if (f.sameDevice && f.lookupCounts) {
    if (!f.pingAnswered && (!f.running || (f.nameKnown && !f.nameIsOurs))) return LockStaleness::Expired;
    if (f.running && f.nameKnown && f.nameIsOurs && f.pingAnswered) return LockStaleness::Fresh;
  }
  return f.age <= kStaleAge && f.age >= -kStaleAge ? LockStaleness::Fresh : LockStaleness::Stale;
}

LockStaleness Lock::Staleness() const { return Staleness(*lib::clock::Real()); }

LockStaleness Lock::Staleness(lib::clock::Clock& clock) const { return StalenessFromFacts(Facts(clock)); }

// Three sources, best first: the difference of two times given by the storage, the storage's time
// against the local clock, and the writer's own time against the local clock.
lib::clock::Duration Lock::Age(lib::clock::Clock& clock) const {
  // The writer's clock may be hours off: its time is only a fallback for a storage that
  // lists no times.
  if (vaultAge_) return *vaultAge_;
  if (listed_) return clock.Now() - *listed_;
  return clock.Now() - Info.Time.ToTimePoint();
}

StalenessFacts Lock::Facts(lib::clock::Clock& clock) const {
  StalenessFacts f;
  f.age = Age(clock);
  // An empty device name matches nothing, so such a lock is judged by its age alone.
  f.sameDevice = !Info.Job.Device.empty() && Info.Job.Device == LockInfoAboutThisJob().Device;
  if (f.sameDevice) {
    ProcessLookupFunc lookup;
    {
      lib::sync::MutexLock l(gLookupMu);
      lookup = gLookup;
    }
    if (lookup) {
      auto r = lookup(Info.PID);
      // An answer about some other PID is treated as no answer, which leaves lookupCounts false
      // and keeps the lock from being called expired.
      if (r && r->PID == Info.PID) {
        f.lookupCounts = true;
        f.running = r->PIDInUse;
        f.nameKnown = !r->BinaryName.empty();
        std::string own = OwnExecutableName();
        f.nameIsOurs = !own.empty() && r->BinaryName == own;
      }
    }
    // This can hold the caller up for as long as kPingLimit, and so can Staleness and String,
    // which both come through here.
    f.pingAnswered = lockID_ && TryPingOtherLockSocket_WithTimeout(*lockID_, kPingLimit);
  }
  return f;
}

std::string Lock::String() const { return String(*lib::clock::Real()); }

std::string Lock::String(lib::clock::Clock& clock) const {
  std::string who;
  const auto& dev = Info.Job.Device;
  if (dev == LockInfoAboutThisJob().Device) {
    who = "this device";
  } else if (!dev.empty()) {
    who = lib::fmt::Sprintf("device '%s'", dev.substr(0, 8));
  } else {
    who = lib::fmt::Sprintf("device '<%s/%s>'", Info.Hostname, Info.Username);
  }
  auto c = Info.Time.ToCivil();
  std::string when = lib::fmt::Sprintf("%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  // Gathered once, so that the age shown, the verdict and the closing sentence rest on the same
  // facts and the ping is sent only once.
  const StalenessFacts f = Facts(clock);
  std::string s = lib::fmt::Sprintf("Locked by %s (PID #%d) since %s (%s ago)", who, Info.PID, when, AgeText(f.age));
  // Only a holder seen alive on this device is said to run: a lock judged by its age
  // may belong to a task that died since its last refresh.
  const bool seenAlive = f.sameDevice && f.lookupCounts && f.running && f.nameKnown && f.nameIsOurs && f.pingAnswered;
  switch (StalenessFromFacts(f)) {
    case LockStaleness::Expired:
      s += "\nHowever, the other task has stopped unexpectedly: the Storage Vault will be automatically unlocked soon.";
      break;
    case LockStaleness::Stale:
      s += "\nCouldn't determine whether the other task is still running.";
      break;
    default:
      if (seenAlive) {
        s += "\nThe other task is still actively running: must wait until it completes.";
      } else {
        s += lib::fmt::Sprintf(
            "\nThe other task renewed its lock %s ago and may still be running: must wait until it completes, or "
            "until its lock goes %s without renewal.",
            AgeText(f.age), AgeText(kStaleAge));
      }
  }
  return s;
}

std::string ErrAlreadyLocked::Text() const {
  constexpr std::string_view kText = "Cannot proceed - another task needs to finish using the Storage Vault first.";
  std::function<std::string(std::string_view)> tr;
  {
    lib::sync::MutexLock l(gLookupMu);
    tr = gTr;
  }
  // Only the fixed first sentence goes through the translator; the description of the other lock
  // is added as it is.
  return (tr ? tr(kText) : std::string(kText)) + "\n" + other_->String();
}

std::optional<Lock> GetIsAlreadyLocked(const Error& err) {
  if (auto* e = errors::As<ErrAlreadyLocked>(err)) return e->OtherLockInfo();
  return std::nullopt;
}

// ---- the lock socket

std::string LockSocketName(const ID& id) { return "quarnc.lock." + id.String(); }

// A lock's socket answers until the process ends, also after the lock is released or
// its object dropped: its accept worker keeps the listener.
LockSocket::~LockSocket() = default;

bool LockSocket::Active() {
  lib::sync::MutexLock l(mu_);
  return active_;
}

void LockSocket::Stop() {
  lib::sync::MutexLock l(mu_);
  // Makes a second Stop, or one before any Start, do nothing.
  if (!active_) return;
  listener_->Close();
  active_ = false;
}

void LockSocket::Start(const ID& id) {
  // Stop takes mu_ itself, so it has to finish before the mutex is taken here.
  Stop();
  lib::sync::MutexLock l(mu_);
  auto srv = lib::localsocket::NewServer(LockSocketName(id));
  // Failing to listen does not fail the lock. Its pings then go unanswered, and others must judge
  // it by its age unless their process lookup shows the holder gone.
  if (!srv) {
    WriteStderr(lib::fmt::Sprintf("Couldn't hold local lock: %s\n", srv.error()));
    return;
  }
  listener_ = std::shared_ptr<lib::localsocket::Listener>(std::move(*srv));
  active_ = true;
  // The worker is detached and holds its own reference to the listener, so the LockSocket may be
  // destroyed while it waits in Accept. It ends at the first Accept that fails.
  std::thread([l = listener_] {
    for (;;) {
      auto conn = l->Accept();
      if (!conn) return;
      // Each connection has its own thread, so a client that stays silent does not keep others
      // from being answered.
      std::thread([c = std::shared_ptr<lib::localsocket::Conn>(std::move(*conn))] {
        for (;;) {
          char buf[32];
          auto n = c->Read(buf);
          if (!n || *n == 0) break;
          // Other input is ignored and the connection stays open; only a failed or empty read ends
          // it.
          if (*n == 4 && std::string_view(buf, 4) == "PING") c->Write("PONG").Ignore();
        }
        c->Close();
      }).detach();
    }
  }).detach();
}

bool TryPingOtherLockSocket(const ID& id) {
  auto conn = lib::localsocket::NewClient(LockSocketName(id));
  if (!conn) return false;
  // An abandoned ping must not wait forever on a holder that never answers.
  timeval tv{10, 0};
  setsockopt((*conn)->Fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  bool ok = false;
  // Write returns an error, so the negation means that it succeeded.
  if (!(*conn)->Write("PING")) {
    char buf[4];
    auto n = (*conn)->Read(buf);
    ok = n && *n == 4 && std::string_view(buf, 4) == "PONG";
  }
  (*conn)->Close();
  return ok;
}

bool TryPingOtherLockSocket_WithTimeout(const ID& id, lib::clock::Duration limit) {
  // Shared with the worker and with room for one answer: a ping that finishes after the limit can
  // still drop its result and end, though nobody is reading any more.
  auto answer = std::make_shared<lib::sync::Channel<bool>>(1);
  std::thread([answer, id] { answer->TrySend(TryPingOtherLockSocket(id)); }).detach();
  auto [ctx, cancel] = lib::context::WithTimeout(Context::Background(), limit);
  auto r = answer->Recv(ctx);
  cancel();
  // A timeout gives false, just as a failed ping does.
  return r && *r && **r;
}

// ---- taking, refreshing and releasing

Error Lock::Commit(const Context& ctx) {
  auto json = lib::json::Marshal(Info);
  if (!json) return json.error();
  auto id = repo_->SaveJSONUnpacked(ctx, LockFile, *json);
  if (!id) return id.error();
  // Set only once the file is saved, so a failed Commit leaves the lock naming its earlier file.
  // That file is not removed here; Refresh does so.
  lockID_ = *id;
  return {};
}

// Returns the first conflict or the first lock that cannot be checked, and an empty error when the
// way is free. Staleness plays no part: a stale lock still blocks until one of the removal
// functions has taken it away.
Error Lock::CheckForOtherLocks(const Context& ctx) const {
  return EachLock(ctx, *repo_, [&](const ID& id, const std::shared_ptr<Lock>& other, const Error& err) -> Error {
    if (lockID_ && id == *lockID_) return {};
    // A file whose bytes fail their check on a second read as well holds no lock that
    // anyone could read: it is no holder, and goes as stale locks do (a 0-byte file
    // left by an upload its writer had given up on blocked every job until a hand
    // unlock). A file that cannot be read at all may be a live lock: taking a lock
    // beside it is unsafe.
    if (err && IsDamaged(err) && !ctx.Err()) {
      auto again = repo_->LoadJSONUnpacked(ctx, LockFile, id);
      if (!again && IsDamaged(again.error()) && !ctx.Err()) {
        // The file counts as no holder even when this removal fails.
        repo_->LockBackend().Remove(ctx, LockHandle(id)).Ignore();
        return {};
      }
    }
    // Released by its holder since the listing: no holder. Only a storage that says the
    // file is gone counts; one that cannot tell leaves the lock unchecked, as before.
    if (err && !ctx.Err()) {
      if (auto there = repo_->LockBackend().Test(ctx, LockHandle(id)); there && !*there) return {};
    }
    if (err) return errors::Wrapf(err, "lock file %s cannot be checked", id.Str());
    // Shared locks tolerate each other; a conflict needs at least one exclusive side.
    if (!Info.Exclusive && !other->Info.Exclusive) return {};
    // The walk before this lock's file is written has no time of the vault's own to
    // judge the other lock's age by: it is read now.
    if (other->listed_ && !other->vaultAge_) {
      // The age must be settled before the error is made, because the error's text is built from
      // this lock later.
      if (auto now = ReadVaultClock(ctx, *repo_)) other->vaultAge_ = *now - *other->listed_;
    }
    return errors::Make<ErrAlreadyLocked>(other);
  }, LockWalk{.vaultNow = std::nullopt, .own = lockID_});
}

Result<std::shared_ptr<Lock>> NewLockOfKind(const Context& ctx, LockRepository& repo, bool exclusive) {
  // Not owned: the caller keeps the repository alive.
  return NewLockOfKind(ctx, std::shared_ptr<LockRepository>(std::shared_ptr<void>(), &repo), exclusive);
}

Result<std::shared_ptr<Lock>> NewLockOfKind(const Context& ctx, repository::Repository& repo, bool exclusive) {
  // The adapter is owned by the lock, so it lasts as long as the lock needs it.
  return NewLockOfKind(ctx, std::make_shared<RepositoryLocks>(repo), exclusive);
}

Result<std::shared_ptr<Lock>> NewLock(const Context& ctx, repository::Repository& repo) {
  return NewLockOfKind(ctx, repo, false);
}

Result<std::shared_ptr<Lock>> NewExclusiveLock(const Context& ctx, repository::Repository& repo) {
  return NewLockOfKind(ctx, repo, true);
}

namespace {
constexpr const char* kWhileLockWaitsKey = "engine1.lock.while-waiting";
}  // namespace

// The function runs on the caller's thread once the lock file is written, before the second check.
// That check may still refuse the lock, so the work must be harmless without it. The value is
// looked up by its exact type, std::function<void()>.
Context WhileLockWaits(const Context& ctx, std::function<void()> fn) {
  return lib::context::WithValue(ctx, kWhileLockWaitsKey, std::move(fn));
}

Result<std::shared_ptr<Lock>> NewLockOfKind(const Context& ctx, std::shared_ptr<LockRepository> repo, bool exclusive) {
  auto lock = std::make_shared<Lock>();
  lock->repo_ = std::move(repo);
  lock->Info.Time = lib::json::Time::Local(ctx.Clock().Now());
  lock->Info.Exclusive = exclusive;
  lock->Info.Hostname = HostName();
  lock->Info.Username = UserName();
  lock->Info.PID = getpid();
  lock->Info.Job = LockInfoAboutThisJob();

  // Refuses early, before a file is written that could disturb others.
  if (auto e = lock->CheckForOtherLocks(ctx)) return Fail(e);
  if (auto e = lock->Commit(ctx)) return Fail(errors::Make<ErrLockNotWritten>(e));
  // The time spent in the callback is taken off the wait: a callback of 300 ms leaves 500 ms to
  // sleep. Cancelling the context does not shorten the wait.
  const auto committed = ctx.Clock().Monotonic();
  if (const std::any* v = ctx.Value(kWhileLockWaitsKey)) {
    if (const auto* fn = std::any_cast<std::function<void()>>(v); fn && *fn) (*fn)();
  }
  // The wait counts from the lock file's writing, whatever the call above took.
  lib::context::Sleep(lib::context::WithoutCancel(ctx), kPreStartWait - ctx.Clock().Elapsed(committed)).Ignore();
  // Two tasks starting together can both pass the first check. Each has written its file by now,
  // so after the wait they see each other here; both may give up, but they should not both go on
  // if either is exclusive.
  if (auto e = lock->CheckForOtherLocks(ctx)) {
    // Takes our own file away again, so that a refused attempt does not block others.
    lock->Unlock(ctx).Ignore();
    return Fail(e);
  }
  lock->sock_ = std::make_shared<LockSocket>();
  lock->sock_->Start(*lock->lockID_);
  if (exclusive) {
    std::fputs((control::Flag(control::kExclusiveLock) + "\n").c_str(), stdout);
    // Flushed at once so that the control line does not sit in the stdout buffer while the job
    // runs.
    std::fflush(stdout);
  }
  return lock;
}

Result<std::shared_ptr<Lock>> NewLock(const Context& ctx, LockRepository& repo) {
  return NewLockOfKind(ctx, repo, false);
}

Result<std::shared_ptr<Lock>> NewExclusiveLock(const Context& ctx, LockRepository& repo) {
  return NewLockOfKind(ctx, repo, true);
}

// The new file is written before the old one is removed, so there is no moment without a lock
// file. Refresh, Check, Unlock and WhenLost share lockID_, lost_ and whenLost_ without a mutex, so
// calls on one lock must not overlap.
Error Lock::Refresh(const Context& ctx) {
  if (lost_) return lost_;
  auto old = lockID_;
  Info.Time = lib::json::Time::Local(ctx.Clock().Now());
  if (auto e = Commit(ctx)) {
    lockID_ = old;
    return errors::Errorf("Create: %s", e);
  }
  if (!old || old->IsNull()) return {};
  auto& be = repo_->LockBackend();
  // A failed removal has three readings, told apart by Test: the state is unknown, the old file is
  // still there, or it had already gone. Only the last means the lock was lost; the first two
  // report an error while lockID_ names the new file.
  Error rm = be.Remove(ctx, LockHandle(*old));
  if (!rm) return {};
  auto exists = be.Test(ctx, LockHandle(*old));
  if (!exists) return errors::Errorf("Delete: %s (additionally: Test: %s)", rm, exists.error());
  if (*exists) return errors::Errorf("Delete: %s", rm);
  // Someone removed our lock while we held it: others may have taken the repository
  // since. The lock is gone; its holder must not go on as if it still had it.
  markLost(ctx);
  return lost_;
}

// After Refresh, lockID_ names the file just written, which must go as well or it would block
// others for a lock nobody holds. Clearing the ID then makes a later Unlock do nothing.
void Lock::markLost(const Context& ctx) {
  if (lockID_) repo_->LockBackend().Remove(ctx, LockHandle(*lockID_)).Ignore();
  lockID_.reset();
  if (sock_) sock_->Stop();
  lost_ = errors::New("The Storage Vault was unlocked while this job was still running");
  // The list is emptied before the calls, so each callback runs once, and one that calls WhenLost
  // does not change the list being walked. lost_ is already set, so such a callback runs at once.
  auto fns = std::move(whenLost_);
  whenLost_.clear();
  for (auto& fn : fns) fn(lost_);
}

Error Lock::Check(const Context& ctx) {
  if (lost_) return lost_;
  // A lock from LoadLock has no repository and passes here without being tested.
  if (!lockID_ || !repo_) return {};
  auto exists = repo_->LockBackend().Test(ctx, LockHandle(*lockID_));
  // A storage that cannot answer is no proof of loss: the error is returned but the lock is not
  // marked lost.
  if (!exists) return errors::Wrap(exists.error(), "Test");
  if (*exists) return {};
  markLost(ctx);
  return lost_;
}

void Lock::WhenLost(std::function<void(const Error&)> fn) {
  if (lost_) {
    fn(lost_);
    return;
  }
  whenLost_.push_back(std::move(fn));
}

Error Lock::Unlock(const Context& ctx) {
  if (!lockID_) return {};
  auto& be = repo_->LockBackend();
  Error rm = be.Remove(ctx, LockHandle(*lockID_));
  if (rm) {
    auto exists = be.Test(ctx, LockHandle(*lockID_));
    // If the file is gone in spite of the error, the lock counts as released. If it is still
    // there, or nobody can tell, the error is returned and the socket keeps running.
    if (!exists || *exists) return rm;
  }
  // No lock file names the socket any more: its files need not pile up in the pipe
  // folder until the process ends.
  if (sock_) sock_->Stop();
  return {};
}

Result<std::shared_ptr<Lock>> LoadLock(const Context& ctx, LockRepository& repo, const ID& id) {
  auto json = repo.LoadJSONUnpacked(ctx, LockFile, id);
  if (!json) return Fail(json.error());
  auto lock = std::make_shared<Lock>();
  if (auto e = lib::json::Unmarshal(*json, lock->Info)) return Fail(e);
  // Lets Facts ping the holder. repo_ stays unset, so the result is for reading and judging, not
  // for Refresh.
  lock->lockID_ = id;
  return lock;
}

Error EachLock(const Context& ctx, LockRepository& repo,
               const std::function<Error(const ID&, const std::shared_ptr<Lock>&, const Error&)>& fn) {
  return EachLock(ctx, repo, fn, LockWalk{});
}

Error EachLock(const Context& ctx, LockRepository& repo,
               const std::function<Error(const ID&, const std::shared_ptr<Lock>&, const Error&)>& fn,
               const LockWalk& walk) {
  struct Listed {
    ID id;
    int64_t time;
  };
  // The listing is complete before the first lock is loaded, so fn may remove files without
  // disturbing it. A file can vanish in between, and then reaches fn as a load error.
  std::vector<Listed> files;
  std::optional<lib::clock::TimePoint> vaultNow = walk.vaultNow;
  if (Error e = repo.LockBackend().StatList(ctx, Handle{LockFile, ""},
                                            [&](const libquarn::storage::common::StatListInfo& fi) -> Error {
                                              auto id = ParseID(fi.Name);
                                              if (!id) return {};  // not a lock file
                                              files.push_back({*id, fi.ModTime});
                                              return {};
                                            })) {
    return e;
  }
  // The walker's own file was written a moment ago: its listed time is the vault's now.
  if (walk.own && !vaultNow) {
    for (const auto& f : files) {
      // A listed time of 0 means that the storage gave none.
      if (f.id == *walk.own && f.time != 0) vaultNow = lib::clock::TimePoint(std::chrono::seconds(f.time));
    }
  }
  for (const auto& f : files) {
    auto lock = LoadLock(ctx, repo, f.id);
    if (!lock) {
      // The callback decides what an unreadable lock means: CheckForOtherLocks may refuse to go
      // on, while RemoveLocksIf passes over it.
      if (Error e = fn(f.id, nullptr, lock.error())) return e;
      continue;
    }
    if (f.time != 0) {
      (*lock)->listed_ = lib::clock::TimePoint(std::chrono::seconds(f.time));
      // Both times come from the storage: with its clock at 10000 s and a file listed at 9400 s,
      // the age is 600 s however wrong the local clock is.
      if (vaultNow) (*lock)->vaultAge_ = *vaultNow - *(*lock)->listed_;
    }
    if (Error e = fn(f.id, *lock, {})) return e;
  }
  return {};
}

// Learns the storage's time by saving a tiny file and reading back its listed modification time.
// The result is empty if the file cannot be saved or no time is listed for it, and callers then
// fall back on the local clock.
std::optional<lib::clock::TimePoint> ReadVaultClock(const Context& ctx, LockRepository& repo) {
  // Not a lock file's name (no ID): every walk of the locks passes over it, so one left
  // by a process that died here blocks nobody.
  std::string name = "clock-" + NewRandomID().String().substr(0, 16);
  Handle h{LockFile, name};
  auto& be = repo.LockBackend();
  auto buf = lib::quantumbuffer::FromBytes(std::vector<uint8_t>{'{', '}'});
  if (be.Save(ctx, h, *buf)) return std::nullopt;
  std::optional<lib::clock::TimePoint> now;
  be.StatList(ctx, Handle{LockFile, ""}, [&](const libquarn::storage::common::StatListInfo& fi) -> Error {
      if (fi.Name == name && fi.ModTime != 0) now = lib::clock::TimePoint(std::chrono::seconds(fi.ModTime));
      return {};
    }).Ignore();
  // Runs whether or not a time was found, so the probe file is not left behind on purpose.
  be.Remove(ctx, h).Ignore();
  return now;
}

namespace {

Error RemoveLocksIf(const Context& ctx, LockRepository& repo, const std::function<bool(const Lock&)>& pred,
                    const LockWalk& walk = {}) {
  return EachLock(
      ctx, repo,
      [&](const ID& id, const std::shared_ptr<Lock>& lock, const Error& err) -> Error {
        // What cannot be read cannot be judged, so it is left in place, even by RemoveAllLocks.
        if (err) return {};
        if (!pred(*lock)) return {};
        // A failed removal ends the walk, leaving later locks untouched.
        return repo.LockBackend().Remove(ctx, LockHandle(id));
      },
      walk);
}

}  // namespace

// Needs no storage clock, because a lock is found expired by the lookup and the ping and never by
// its age.
Error RemoveExpiredLocks(const Context& ctx, LockRepository& repo) {
  return RemoveLocksIf(ctx, repo, [&](const Lock& l) { return l.Staleness(ctx.Clock()) == LockStaleness::Expired; });
}

Error RemoveStaleLocks(const Context& ctx, LockRepository& repo) {
  // Age can decide here, so the storage's time is read before the walk.
  return RemoveLocksIf(ctx, repo, [&](const Lock& l) { return IsStale(l.Staleness(ctx.Clock())); },
                       LockWalk{.vaultNow = ReadVaultClock(ctx, repo), .own = std::nullopt});
}

Error RemoveAllLocks(const Context& ctx, LockRepository& repo) {
  // Live locks go too, this process's own included; a holder learns of it at its next Refresh or
  // Check.
  return RemoveLocksIf(ctx, repo, [](const Lock&) { return true; });
}

}  // namespace engine1

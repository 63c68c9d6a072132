#include "quarnc/job/recentsnapshots/recentsnapshots.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lib/fmt/sprintf.h"
#include "lib/fs/durable.h"
#include "quarnc/job/runningjobs/runningjobs.h"

namespace quarnc::job::recentsnapshots {

namespace {

using lib::Error;

Error Errno(const char* what, const std::string& path) {
  return lib::errors::New(lib::fmt::Sprintf("%s %s: %s", what, path, std::strerror(errno)));
}

std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  return text;
}

std::string ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text = ReadAll(fd);
  ::close(fd);
  return text;
}

// Replaces the file at path with data: a reader sees the old whole file or the new one,
// and once this returns the new one survives a power loss.
Error Replace(const std::string& path, std::string_view data) {
  return lib::fs::WriteFileDurably(path, data, 0600);
}

bool SameVault(const Entry& e, const config::Session& session, std::string_view vault) {
  return e.Server == session.ServerURL && e.Username == session.Username && e.Vault == vault;
}

}  // namespace

std::vector<Entry> Current(std::string_view text, int64_t now) {
  std::vector<Entry> all;
  if (text.empty() || lib::json::Unmarshal(text, all)) return {};
  // Only full snapshot IDs are named to the engine, which refuses anything else.
  const auto isID = [](const std::string& id) {
    return id.size() == 64 && std::ranges::all_of(id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  };
  std::erase_if(all, [&](const Entry& e) {
    return e.Written <= now - kWindowSeconds || e.Written >= now + kWindowSeconds || !isID(e.Snapshot);
  });
  return all;
}

lib::Result<std::string> FilePath() {
  auto dir = runningjobs::PrivateFolder("recent-snapshots");
  if (!dir) return lib::Fail(dir.error());
  return *dir + "/snapshots.json";
}

Error RecordIn(const std::string& path, const Entry& entry, int64_t now) {
  // Jobs of the account run in processes of their own: each change is made under one
  // lock, on a file of its own since the record itself is replaced by each change.
  const std::string lockPath = path + ".lock";
  int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) return Errno("open", lockPath);
  if (::flock(lock, LOCK_EX) != 0) {
    Error e = Errno("lock", lockPath);
    ::close(lock);
    return e;
  }
  std::vector<Entry> entries = Current(ReadFile(path), now);
  std::erase_if(entries, [&](const Entry& e) { return e.Vault == entry.Vault && e.Snapshot == entry.Snapshot &&
                                                       e.Server == entry.Server && e.Username == entry.Username; });
  entries.push_back(entry);
  Error e;
  if (auto text = lib::json::Marshal(entries)) {
    e = Replace(path, *text);
  } else {
    e = text.error();
  }
  ::close(lock);  // and with it the lock
  return e;
}

Error Record(const config::Session& session, std::string_view vault, std::string_view snapshot, int64_t now) {
  auto path = FilePath();
  if (!path) return path.error();
  return RecordIn(*path, Entry{session.ServerURL, session.Username, std::string(vault), std::string(snapshot), now}, now);
}

std::vector<std::string> RecentIn(const std::string& path, const config::Session& session, std::string_view vault,
                                  int64_t now) {
  std::vector<std::string> out;
  for (const Entry& e : Current(ReadFile(path), now)) {
    if (SameVault(e, session, vault)) out.push_back(e.Snapshot);
  }
  return out;
}

std::vector<std::string> Recent(const config::Session& session, std::string_view vault, int64_t now) {
  auto path = FilePath();
  if (!path) return {};
  return RecentIn(*path, session, vault, now);
}

}  // namespace quarnc::job::recentsnapshots

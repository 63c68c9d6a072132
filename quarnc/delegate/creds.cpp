/*
 * Keeps the saved sign-in on disk and answers questions about who is calling. A save turns the
 * configuration into JSON, seals it under the key and replaces the file; a load takes the same
 * steps backwards. Loading never makes a key, while saving makes one when none is usable. The
 * folders are looked up on each call, so nothing is cached between calls.
 */
#include "quarnc/delegate/creds.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "lib/configdir/configdir.h"
#include "lib/fs/durable.h"
#include "lib/fs/fs.h"
#include "lib/sync/thread_safety.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/crypto/primitives.h"

namespace quarnc::delegate {

namespace {

// In bytes. Both key loaders compare the file's size with this, so changing it makes keys already
// on disk count as damaged.
constexpr size_t kKeySize = 32;

// Reads errno, so it must run before any other call that could change it.
lib::Error Errno(const std::string& op, const std::string& path) {
  return lib::errors::New(op + " " + path + ": " + std::strerror(errno));
}

lib::Result<std::string> ReadSmallFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return lib::Fail(Errno("open", path));
  std::string data;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The text is built before close, which may overwrite errno.
      auto e = Errno("read", path);
      ::close(fd);
      return lib::Fail(e);
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

// The key and the saved sign-in survive a crash whole: the old file or the new one.
lib::Error ReplaceFile(const std::string& path, std::string_view data) {
  return lib::fs::WriteFileDurably(path, data, 0600);
}

std::string Folder(std::string_view base) { return std::string(base) + "/torvik"; }

// Fails on an empty base, since Folder would otherwise yield "/torvik" at the root of the file
// system.
lib::Result<std::string> KeyFolder() {
  const std::string base = lib::configdir::SystemConfigDir();
  if (base.empty()) return lib::Fail(lib::errors::New("The machine-wide configuration folder (PROGRAMDATA) is not set"));
  return Folder(base);
}

}  // namespace

std::string diskConfigFilePath() { return Folder(lib::configdir::UserConfigDir()) + "/config.dat"; }

std::string diskKeyFilePath() { return Folder(lib::configdir::SystemConfigDir()) + "/delegate.key"; }

lib::Result<std::string> LoadDiskKey() {
  auto folder = KeyFolder();
  if (!folder) return lib::Fail(folder.error());
  const std::string path = *folder + "/delegate.key";
  auto key = ReadSmallFile(path);
  if (!key) return lib::Fail(key.error());
  if (key->size() != kKeySize) return lib::Fail(lib::errors::New("The credentials key " + path + " is damaged"));
  return key;
}

// The lock is held from the stat to the write, so a second thread finds the key that the first one
// stored. It covers the threads of this process only.
lib::Result<std::string> LoadOrMakeDiskKey() {
  static lib::sync::Mutex mu;  // two saves at once must not make two keys
  lib::sync::MutexLock l(mu);
  auto folder = KeyFolder();
  if (!folder) return lib::Fail(folder.error());
  const std::string path = *folder + "/delegate.key";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    auto key = ReadSmallFile(path);
    if (!key) return lib::Fail(key.error());
    if (key->size() == kKeySize) return key;
    // A damaged key opens nothing any more; a new one lets the next save succeed.
  } else if (errno != ENOENT) {
    // Only a missing file proves that there is no key. After another failure, making one could
    // replace the key that the saved sign-in still needs.
    return lib::Fail(Errno("stat", path));
  }
  if (lib::Error e = lib::fs::MkdirAll(*folder, 0700)) return lib::Fail(e);
  // The folder may have been there already with a wider mode.
  if (::chmod(folder->c_str(), 0700) != 0) return lib::Fail(Errno("chmod", *folder));
  auto key = libquarn::crypto::RandomBytes(kKeySize);
  if (!key) return lib::Fail(key.error());
  // The key is handed out only once it is stored, so nothing is sealed under a key that was lost.
  if (lib::Error e = ReplaceFile(path, *key)) return lib::Fail(e);
  return key;
}

lib::Result<DelegateServerConfig> LoadDiskConfig() {
  auto data = ReadSmallFile(diskConfigFilePath());
  if (!data) return lib::Fail(data.error());
  auto key = LoadDiskKey();
  if (!key) return lib::Fail(key.error());
  auto text = libquarn::crypto::DecryptString(*data, *key, libquarn::crypto::kFormatMethodB);
  if (!text) return lib::Fail(text.error());
  DelegateServerConfig c;
  if (lib::Error e = lib::json::Unmarshal(*text, c)) return lib::Fail(e);
  return c;
}

// The old file is touched last: a failure to marshal, get the key or seal leaves the earlier
// sign-in as it was.
lib::Error SaveDiskConfig(const DelegateServerConfig& c) {
  auto text = lib::json::Marshal(c);
  if (!text) return text.error();
  auto key = LoadOrMakeDiskKey();
  if (!key) return key.error();
  auto sealed = libquarn::crypto::EncryptString(*text, *key, libquarn::crypto::kFormatMethodB);
  if (!sealed) return sealed.error();
  const std::string base = lib::configdir::UserConfigDir();
  if (base.empty()) return lib::errors::New("The application-data folder (APPDATA) is not set");
  lib::fs::MkdirAll(Folder(base), 0700).Ignore();
  return ReplaceFile(diskConfigFilePath(), *sealed);
}


bool IsSignedInAccount(std::string_view server, std::string_view username, std::string_view password) {
  auto c = LoadDiskConfig();
  // An empty user name means signed out. Without this test, three empty arguments would match the
  // empty credentials.
  if (!c || c->Creds.Username.empty()) return false;
  const bool same = c->Creds.Server == server && c->Creds.Username == username;
  // The password comparison stands first so that it runs even when the server or user name
  // differs; the other order would skip it.
  return libquarn::crypto::ConstantTimeEqual(c->Creds.Password, password) && same;
}

std::string AdministratorsGroup() {
  const char* name = std::getenv("QUARN_ELEVATOR_GROUP");
  // A variable that is set but empty counts as unset and gives the default.
  return name && *name ? name : kDefaultAdministratorsGroup;
}

bool IsAdministrator(const lib::localsocket::PeerCred& peer) {
  // Root is answered before the lookup, so it passes even when the group does not exist.
  if (peer.uid == 0) return true;
  const std::string name = AdministratorsGroup();
  std::vector<char> buf(16384);
  group g{};
  group* found = nullptr;
  // An unknown group returns 0 with found left null, so both are tested. A failed lookup means no.
  if (::getgrnam_r(name.c_str(), &g, buf.data(), buf.size(), &found) != 0 || !found) return false;
  return peer.gid == found->gr_gid || std::ranges::find(peer.groups, found->gr_gid) != peer.groups.end();
}

}  // namespace quarnc::delegate

#include "lib/winsmb/winsmb.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "lib/winerror/winerror.h"
#include "lib/sync/thread_safety.h"

namespace lib::winsmb {

namespace {
lib::sync::Mutex g_mu;
std::vector<Attempt> g_attempts GUARDED_BY(g_mu);

// ERROR_BAD_NET_NAME: "The network name cannot be found."
constexpr uint32_t kBadNetName = 67;
// ERROR_MORE_DATA and ERROR_NOT_CONNECTED, as the universal-name call gives them.
constexpr uint32_t kMoreData = 234;
constexpr uint32_t kNotConnected = 2250;

// UTF-16 code units of a UTF-8 text: one per lead byte, two for four-byte sequences.
size_t Utf16Units(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) == 0x80) continue;
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}
}  // namespace

std::string NormaliseUNCPath(std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '/') c = '\\';
  // ^(\\[^\\]+\\[^\\]+).*
  if (p.size() < 2 || p[0] != '\\' || p[1] != '\\') return std::string(path);
  size_t server_end = p.find('\\', 2);
  if (server_end == std::string::npos || server_end == 2) return std::string(path);
  size_t share_end = p.find('\\', server_end + 1);
  if (share_end == server_end + 1) return std::string(path);
  return p.substr(0, share_end);
}

Error NetUseTemporary(const lib::context::Context&, std::string_view path, std::string_view username,
                      std::string_view) {
  std::string remote = NormaliseUNCPath(path);
  {
    lib::sync::MutexLock l(g_mu);
    g_attempts.push_back({remote, std::string(username)});
  }
  // Only a share path can be connected to; here it is reachable when the same path
  // with slashes names a folder.
  if (remote.size() < 2 || remote[0] != '\\' || remote[1] != '\\') return winerror::Errno(kBadNetName);
  std::string local = remote;
  for (char& c : local)
    if (c == '\\') c = '/';
  struct stat st {};
  if (stat(local.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return winerror::Errno(kBadNetName);
  return {};
}

Result<std::string> UniversalNameIn(std::string_view drivesDir, std::string_view path) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto sep = [](char c) { return c == '\\' || c == '/'; };
  if (drivesDir.empty() || path.size() < 2 || !letter(path[0]) || path[1] != ':' ||
      (path.size() > 2 && !sep(path[2]))) {
    return std::unexpected(winerror::Errno(kNotConnected));
  }
  char drive = path[0];
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  std::ifstream in(std::string(drivesDir) + "/" + drive + ".unc");
  std::string remote;
  if (!in || !std::getline(in, remote)) return std::unexpected(winerror::Errno(kNotConnected));
  while (!remote.empty() && (remote.back() == '\r' || remote.back() == ' ')) remote.pop_back();
  for (char& c : remote)
    if (c == '/') c = '\\';
  while (remote.size() > 2 && remote.back() == '\\') remote.pop_back();
  // A share root has a server and a share name: \\server\share.
  const bool unc = remote.size() > 2 && remote[0] == '\\' && remote[1] == '\\';
  const size_t serverEnd = unc ? remote.find('\\', 2) : std::string::npos;
  if (serverEnd == std::string::npos || serverEnd == 2 || serverEnd + 1 >= remote.size()) {
    return std::unexpected(winerror::Errno(kNotConnected));
  }
  std::string out = remote + std::string(path.substr(2));
  for (char& c : out)
    if (c == '/') c = '\\';
  // The result buffer holds the record's pointer and the name with its terminating zero.
  if (sizeof(void*) + (Utf16Units(out) + 1) * 2 > 1024) return std::unexpected(winerror::Errno(kMoreData));
  return out;
}

Result<std::string> UniversalName(std::string_view path) {
  const char* d = std::getenv("QUARN_DRIVES_DIR");
  return UniversalNameIn(d ? d : "", path);
}

std::vector<Attempt> RecordedAttempts() {
  lib::sync::MutexLock l(g_mu);
  return g_attempts;
}
void ClearRecordedAttempts() {
  lib::sync::MutexLock l(g_mu);
  g_attempts.clear();
}

}  // namespace lib::winsmb

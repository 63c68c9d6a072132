#include "lib/winsmb/winsmb.h"

#include <sys/stat.h>

#include <mutex>

#include "lib/winerror/winerror.h"

namespace lib::winsmb {

namespace {
std::mutex g_mu;
std::vector<Attempt> g_attempts;

// ERROR_BAD_NET_NAME: "The network name cannot be found."
constexpr uint32_t kBadNetName = 67;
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
    std::lock_guard l(g_mu);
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

std::vector<Attempt> RecordedAttempts() {
  std::lock_guard l(g_mu);
  return g_attempts;
}
void ClearRecordedAttempts() {
  std::lock_guard l(g_mu);
  g_attempts.clear();
}

}  // namespace lib::winsmb

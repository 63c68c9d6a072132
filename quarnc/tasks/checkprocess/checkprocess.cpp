#include "quarnc/tasks/checkprocess/checkprocess.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>

#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "engine1/lock.h"

namespace quarnc::tasks::checkprocess {

namespace errors = lib::errors;

namespace {

// The executable's file name as the system knows it: the last element of the program
// file's path, else (for processes whose file we may not read) the kernel's name.
std::string BinaryNameOf(const std::string& procDir) {
  char buf[4096];
  ssize_t n = readlink((procDir + "/exe").c_str(), buf, sizeof(buf) - 1);
  if (n > 0) {
    std::string path(buf, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  std::ifstream comm(procDir + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// A process that has ended but is not yet waited for (a zombie) keeps its ID and its
// entry under /proc until its parent reaps it, yet runs nothing: an engine killed with
// its parent stays so under a parent that does not reap, and its vault lock must read
// as left behind.
bool Ended(const std::string& procDir) {
  std::ifstream in(procDir + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return !in.is_open();
  const char state = stat[close + 2];
  return state == 'Z' || state == 'X';
}

}  // namespace

std::string ProcessCheckResponse::ToJSON() const {
  // Nothing in the record can fail to encode.
  return lib::json::Marshal(*this).value_or(std::string());
}

Result<ProcessCheckResponse> Lookup(int64_t pid) {
  DIR* d = opendir("/proc");
  if (!d) return Fail(errors::Errorf("Error listing processes: %s", "Error retrieving process info."));
  ProcessCheckResponse r{pid, false, ""};
  // /proc lists processes (not their threads) by ID.
  while (dirent* e = readdir(d)) {
    int64_t id = 0;
    std::string_view name(e->d_name);
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (ec != std::errc() || p != name.data() + name.size() || id != pid) continue;
    std::string dir = "/proc/" + std::string(name);
    if (Ended(dir)) break;
    r.PIDInUse = true;
    r.BinaryName = BinaryNameOf(dir);
    break;
  }
  closedir(d);
  return r;
}

Result<int64_t> ParseProcessID(std::string_view text) {
  std::string_view digits = text;
  bool neg = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    neg = digits[0] == '-';
    digits.remove_prefix(1);
  }
  bool ok = !digits.empty();
  for (char c : digits) ok = ok && c >= '0' && c <= '9';
  if (!ok) return Fail(errors::Errorf("parsing %q: invalid syntax", text));
  // Parsed as a negative number so that the lowest value fits.
  int64_t v = 0;
  for (char c : digits) {
    int d = c - '0';
    if (v < (INT64_MIN + d) / 10) return Fail(errors::Errorf("parsing %q: value out of range", text));
    v = v * 10 - d;
  }
  if (!neg) {
    if (v == INT64_MIN) return Fail(errors::Errorf("parsing %q: value out of range", text));
    v = -v;
  }
  return v;
}

Error CheckProcess(const lib::context::Context&, std::string_view extraData, std::FILE* out) {
  auto pid = ParseProcessID(extraData);
  if (!pid) return pid.error();
  auto r = Lookup(*pid);
  if (!r) return r.error();
  std::string line = r->ToJSON() + "\n";
  if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fflush(out) != 0) {
    return errors::Wrap(errors::FromErrno(errno), "write");
  }
  return {};
}

}  // namespace quarnc::tasks::checkprocess

namespace quarnc::tasks::checkprocess {
void InstallAsLockProcessLookup() {
  engine1::SetProcessLookup([](int64_t pid) -> lib::Result<engine1::ProcessAnswer> {
    auto r = Lookup(pid);
    if (!r) return lib::Fail(r.error());
    return engine1::ProcessAnswer{r->PID, r->PIDInUse, r->BinaryName};
  });
}
}  // namespace quarnc::tasks::checkprocess

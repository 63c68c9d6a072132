// Path forms.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "lib/fs/fs.h"
#include "lib/winerror/winerror.h"

namespace lib::fs {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Doubles the buffer for as long as getcwd reports it too small. Any other failure gives an empty
// string, which Abs takes to mean there is no folder to join to.
std::string CurrentFolder() {
  std::vector<char> buf(4096);
  for (;;) {
    if (getcwd(buf.data(), buf.size())) return std::string(buf.data());
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
}

// Length of the Windows volume name at the start of p (0 when none): "C:", "\\?\C:",
// "\\server\share", "\\?\UNC\server\share".
size_t WindowsVolumeLen(std::string_view p) {
  if (p.size() >= 2 && IsLetter(p[0]) && p[1] == ':') return 2;
  if (p.size() >= 6 && p.substr(0, 4) == "\\\\?\\" && IsLetter(p[4]) && p[5] == ':') return 6;
  // Returns the index just past the share name, or 0 when server or share is empty. For
  // "\\server\share\x" it starts at 2, passes the separator at 8 and returns 14.
  auto unc = [&](size_t start) -> size_t {
    // server name, separator, share name
    size_t i = start;
    while (i < p.size() && !IsSep(p[i])) ++i;
    if (i == start || i >= p.size()) return 0;
    ++i;
    size_t shareStart = i;
    while (i < p.size() && !IsSep(p[i])) ++i;
    if (i == shareStart) return 0;
    return i;
  };
  if (p.size() >= 8 && p.substr(0, 8) == "\\\\?\\UNC\\") return unc(8);
  // Excluding "?" and "." keeps the "\\?\" and "\\.\" prefixes from being read as server names.
  if (p.size() >= 3 && IsSep(p[0]) && IsSep(p[1]) && !IsSep(p[2]) && p[2] != '?' && p[2] != '.') return unc(2);
  return 0;
}

// Resolves "." and ".." in the backslash-separated rest of a Windows path.
std::string CleanWindowsRest(std::string_view rest) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  // The bound includes rest.size() so that an empty tail is handled like any other empty element;
  // i then moves past the end and the loop stops.
  while (i <= rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSep(rest[j])) ++j;
    std::string_view e = rest.substr(i, j - i);
    if (e.empty() || e == ".") {
    } else if (e == "..") {
      // A ".." with nothing left to remove is dropped, so the result cannot climb above the
      // volume's root.
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(e);
    }
    i = j + 1;
  }
  // Each element brings its own leading backslash, so "\a\..\b" gives "\b" and a bare root gives
  // an empty string. Callers that need a root add the "\" themselves.
  std::string out;
  for (auto e : parts) {
    out += '\\';
    out += e;
  }
  return out;
}

}  // namespace

std::string FixPathWith(std::string_view path, std::string_view abs) {
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    if (path.size() >= 4 && path[2] == '?' && path[3] == '\\') return std::string(path);
    // Dropping one of the two leading backslashes turns "\\server\share" into
    // "\\?\UNC\server\share". abs is not used for paths that start with two backslashes.
    return "\\\\?\\UNC" + std::string(path.substr(1));
  }
  return "\\\\?\\" + std::string(abs);
}

std::string FixPath(std::string_view path) { return FixPathWith(path, Abs(path)); }

std::string Clean(std::string_view path) {
  if (path.empty()) return ".";
  // Works on the text alone and asks the file system nothing, so a ".." after a symbolic link
  // removes the link's name.
  bool rooted = path[0] == '/';
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view e = path.substr(i, j - i);
    if (e.empty() || e == ".") {
    } else if (e == "..") {
      // A relative path keeps the ".." elements it cannot resolve, so "../../a" stays as it is,
      // while "/../a" becomes "/a". The check on back() stops a second ".." from cancelling the
      // first.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(e);
      }
    } else {
      parts.push_back(e);
    }
    i = j + 1;
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '/';
    out += parts[k];
  }
  // A relative path that cancels out, such as "a/..", becomes "." and not an empty string.
  return out.empty() ? "." : out;
}

std::string Join(std::string_view a, std::string_view b) {
  // Two empty parts give an empty string, where Clean would give ".".
  if (a.empty()) return b.empty() ? std::string() : Clean(b);
  if (b.empty()) return Clean(a);
  // A leading "/" in b does not replace a: "/x" and "/y" join to "/x/y".
  return Clean(std::string(a) + "/" + std::string(b));
}

std::string Abs(std::string_view path) {
  // An absolute path comes back unchanged, with any ".." still in it; only the joined form below
  // is cleaned.
  if (!path.empty() && path[0] == '/') return std::string(path);
  std::string cwd = CurrentFolder();
  if (cwd.empty()) return std::string(path);
  return Join(cwd, path);
}

std::string WindowsAbs(std::string_view path, std::string_view cwd) {
  size_t vol = WindowsVolumeLen(path);
  std::string volume(path.substr(0, vol));
  std::string_view rest = path.substr(vol);
  // Makes "//srv/share" into "\\srv\share"; CleanWindowsRest writes the rest with backslashes
  // already.
  for (char& c : volume) {
    if (c == '/') c = '\\';
  }
  if (vol > 0 && !rest.empty() && IsSep(rest[0])) {
    // Fully qualified.
    std::string r = CleanWindowsRest(rest);
    return volume + (r.empty() ? "\\" : r);
  }
  // A share name runs to the next separator or the end, so rest is empty here and the bare volume
  // comes back without a trailing backslash.
  if (vol > 0 && volume.back() != ':') return volume + CleanWindowsRest(rest);  // a share
  size_t cwdVol = WindowsVolumeLen(cwd);
  // With cwd "D:\x", "\a" becomes "D:\a".
  if (vol == 0 && !rest.empty() && IsSep(rest[0])) {
    // Rooted on the current folder's volume.
    std::string r = CleanWindowsRest(rest);
    return std::string(cwd.substr(0, cwdVol)) + (r.empty() ? "\\" : r);
  }
  // With cwd "C:\a", "D:x" becomes "D:\x".
  if (vol > 0 && !volume.empty() && volume.back() == ':' &&
      !(cwdVol > 0 && cwd.substr(0, cwdVol) == volume)) {
    // Relative to another drive's current folder, which is its root here.
    std::string r = CleanWindowsRest(rest);
    return volume + (r.empty() ? "\\" : r);
  }
  // What remains is relative to cwd, with no volume or with cwd's own: under "C:\a", both "x" and
  // "C:x" give "C:\a\x", and "..\y" gives "C:\y".
  std::string r = CleanWindowsRest(std::string(cwd.substr(cwdVol)) + "\\" + std::string(rest));
  return std::string(cwd.substr(0, cwdVol)) + (r.empty() ? "\\" : r);
}

bool IsDriveLetter(std::string_view s) { return s.size() == 1 && IsLetter(s[0]); }

bool EqualPath(std::string_view a, std::string_view b) {
  // Both separators count as one and trailing ones are ignored, so "a\b/" equals "a/b". Letter
  // case still matters, and "." and ".." are not resolved.
  auto norm = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) {
      if (c == '\\') c = '/';
    }
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
  };
  return norm(a) == norm(b);
}

bool IsVolumeName(std::string_view path) {
  // The volume must be the whole path: "C:" passes, "C:\" does not.
  size_t n = WindowsVolumeLen(path);
  return n > 0 && n == path.size();
}

std::string ParentForMkdirAll(std::string_view path) {
  // A native path splits at "/" alone: a backslash is a byte of a name here. Only a path
  // that starts with a Windows volume name takes the Windows separators.
  auto sep = WindowsVolumeLen(path) > 0 ? IsSep : [](char c) { return c == '/'; };
  // Steps back over trailing separators, then over the last element, and cuts before the separator
  // in front of it: "a/b/c/" gives "a/b". Both "a" and "/a" give an empty string.
  size_t i = path.size();
  while (i > 0 && sep(path[i - 1])) --i;
  while (i > 0 && !sep(path[i - 1])) --i;
  if (i == 0) return {};
  return std::string(path.substr(0, i - 1));
}

// Length of the drive prefix of a drive-rooted path ("X:" or "\\?\X:"), 0 when the
// path is not drive-rooted.
static size_t DriveRootLen(std::string_view p) {
  size_t n = 0;
  if (p.size() >= 6 && p.substr(0, 4) == "\\\\?\\") n = 4;
  if (p.size() < n + 2 || !IsLetter(p[n]) || p[n + 1] != ':') return 0;
  // "C:" alone counts as rooted, but "C:x" does not, since it is relative to the drive's current
  // folder.
  if (p.size() > n + 2 && !IsSep(p[n + 2])) return 0;
  return n + 2;
}

bool IsDriveRooted(std::string_view path) { return DriveRootLen(path) > 0; }

Result<std::string> DrivePathIn(std::string_view drivesDir, std::string_view path) {
  size_t n = DriveRootLen(path);
  if (n == 0) return std::unexpected(MakePathError("drive", std::string(path), winerror::Errno(winerror::kInvalidName)));
  if (drivesDir.empty()) {
    return std::unexpected(MakePathError("drive", std::string(path), winerror::Errno(winerror::kPathNotFound)));
  }
  // The letter sits two before the end of the prefix in both forms: index 0 for "C:", index 4 for
  // "\\?\C:".
  char letter = path[n - 2];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  // Resolving ".." before the folder is prepended keeps the result below the drive's folder: with
  // drivesDir "/d", "c:\..\a" gives "/d/C/a".
  std::string rest = CleanWindowsRest(path.substr(n));
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return Clean(std::string(drivesDir) + "/" + letter + rest);
}

Result<std::string> DrivePath(std::string_view path) {
  const char* d = std::getenv("QUARN_DRIVES_DIR");
  return DrivePathIn(d ? d : "", path);
}

std::optional<std::string> AbsolutePathHere(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  if (!IsDriveRooted(path)) return std::nullopt;
  auto native = DrivePath(path);
  // DrivePath succeeds only when the variable is set and not empty, which is why d is used below
  // without a null check.
  if (!native) return std::nullopt;
  // The drive's own folder: drivesDir/X.
  const size_t n = DriveRootLen(path);
  const char* d = std::getenv("QUARN_DRIVES_DIR");
  char letter = path[n - 2];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  struct stat st {};
  // Only the drive's folder has to exist, not the path itself. stat follows links, so a link to a
  // folder is accepted.
  if (::stat((std::string(d) + "/" + letter).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return *native;
}

std::string TempDir() {
  const char* t = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one.
  if (t && *t) return t;
  return "/tmp";
}

}  // namespace lib::fs

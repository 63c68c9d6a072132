/*
 * Supplies the steps of a search for an installed program: its Linux file name, the folders to
 * look in, a number to rank them by, an existence check and a last look with FindProgram.
 * WindowsFolder and SubFolders answer failure with an empty value, so a missing drive or folder
 * simply yields no candidates, while CheckExists and OnPath report an error. Nothing found on disk
 * is remembered here between calls.
 */
#include "quarnc/process/programsearch/programsearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "lib/fs/fs.h"
#include "quarnc/process/process.h"

namespace quarnc::process::programsearch {

std::string ProgramFile(std::string_view windowsName) {
  std::string name = PlatformProgramName(windowsName);
  // A name of four characters or fewer is left alone: ".exe" would become empty, and for a shorter
  // one the subtraction would wrap around.
  if (name.size() > 4) {
    std::string ext = name.substr(name.size() - 4);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".exe") name.resize(name.size() - 4);
  }
  return name;
}

std::optional<float> VersionNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Only plain decimal forms: no blanks, signs of their own, hexadecimal or words.
  for (char c : text) {
    // strtof alone would skip leading blanks and accept 0x10, inf and nan, so the characters are
    // checked first.
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) {
      return std::nullopt;
    }
  }
  std::string s(text);
  char* end = nullptr;
  // strtof sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  float v = std::strtof(s.c_str(), &end);
  // For "8.0.1" strtof stops after 8.0 and end falls short of the text; "1e99" is beyond a float
  // and sets ERANGE.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string WindowsFolder(std::string_view windowsPath) {
  auto p = lib::fs::DrivePath(windowsPath);
  return p ? *p : std::string();
}

std::vector<std::string> SubFolders(const std::string& dir) {
  std::vector<std::string> out;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return out;
  while (dirent* e = readdir(d.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st{};
    // stat follows links, so a link to a folder counts and a dangling one is left out.
    if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) out.push_back(std::move(name));
  }
  return out;
}

lib::Error ErrNotExist() {
  static const lib::Error e =
      lib::errors::Filter(lib::errors::FromErrno(ENOENT), {{lib::errors::FromErrno(ENOENT).Text(), "file does not exist"}});
  return e;
}

lib::Error CheckExists(const std::string& path) {
  auto st = lib::fs::Stat(path);
  if (!st) return st.error();
  return nullptr;
}

lib::Result<std::string> OnPath(std::string_view windowsName) {
  // The working directory was looked at first by every search.
  auto found = FindProgram(ProgramFile(windowsName));
  if (!found) return lib::Fail(ErrNotExist());
  return found;
}

}  // namespace quarnc::process::programsearch

#include "quarnc/process/mysqlprocess/mysqlprocess.h"

#include <algorithm>
#include <string_view>

#include "quarnc/process/programsearch/programsearch.h"

namespace quarnc::process::mysqlprocess {

namespace ps = programsearch;

namespace {

// The name with every character of cutset removed from both ends.
std::string_view TrimSet(std::string_view s, std::string_view cutset) {
  while (!s.empty() && cutset.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && cutset.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<match> serverFolders(const std::string& root) {
  std::vector<match> out;
  if (root.empty()) return out;
  for (const auto& name : ps::SubFolders(root)) {
    std::string_view prefix;
    if (name.starts_with("MariaDB ")) prefix = "MariaDB ";
    else if (name.starts_with("MySQL Server ")) prefix = "MySQL Server ";
    auto v = ps::VersionNumber(TrimSet(name, prefix));
    if (!v) continue;
    out.push_back({root + "/" + name, static_cast<double>(*v)});
  }
  return out;
}

lib::Result<std::string> GetMysqldumpBinary() {
  const std::string dump = ps::ProgramFile("mysqldump.exe");
  if (!ps::CheckExists(dump)) return dump;

  std::vector<match> matches = serverFolders(ps::WindowsFolder("C:\\Program Files"));
  auto more = serverFolders(ps::WindowsFolder("C:\\Program Files\\MySQL"));
  matches.insert(matches.end(), more.begin(), more.end());
  std::stable_sort(matches.begin(), matches.end(), [](const match& a, const match& b) { return a.version > b.version; });
  for (const auto& m : matches) {
    std::string f = m.dirName + "/bin/" + dump;
    if (!ps::CheckExists(f)) return f;
  }
  // The copy shipped in the installation folder. A fixed folder at the root of the
  // system drive is not looked at: any local account can create one there.
  std::string shipped = "vendor/mysql/" + dump;
  if (!ps::CheckExists(shipped)) return shipped;
  return ps::OnPath("mysqldump.exe");
}

}  // namespace quarnc::process::mysqlprocess

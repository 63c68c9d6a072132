/*
 * Locates MongoDB programs by trying places in order and returning the first path that exists. The
 * two public getters pass one candidate and the server root to getMongoDBBinaryPath, which asks
 * getMongoParentPath for a version folder; a failure there only skips that step, and PATH is still
 * searched.
 */
#include "quarnc/process/mongodbprocess/mongodbprocess.h"

#include <optional>

#include "lib/fmt/sprintf.h"
#include "quarnc/process/programsearch/programsearch.h"

namespace quarnc::process::mongodbprocess {

namespace ps = programsearch;

namespace {

constexpr const char* kServerRoot = "C:\\Program Files\\MongoDB\\Server";

}  // namespace

lib::Result<std::string> getMongoParentPath(const std::string& root) {
  std::optional<float> best;
  for (const auto& name : ps::SubFolders(root)) {
    if (name.find('.') == std::string::npos) continue;
    auto v = ps::VersionNumber(name);
    if (v && (!best || *v > *best)) best = v;
  }
  if (!best || root.empty()) return lib::Fail(ps::ErrNotExist());
  // Rounding to one digit hides the float's inexactness: 4.2, held as about 4.1999998, prints as
  // "4.2".
  return root + "/" + lib::fmt::Sprintf("%.1f", static_cast<double>(*best));
}

lib::Result<std::string> getMongoDBBinaryPath(const std::vector<std::string>& candidates, const std::string& root) {
  for (const auto& c : candidates) {
    std::string name = ps::ProgramFile(c);
    // CheckExists hands back an error, so a false result means the file is there.
    if (!ps::CheckExists(name)) return name;
  }
  if (auto parent = getMongoParentPath(root)) {
    for (const auto& c : candidates) {
      std::string f = *parent + "/bin/" + ps::ProgramFile(c);
      if (!ps::CheckExists(f)) return f;
    }
  }
  for (const auto& c : candidates) {
    if (auto f = ps::OnPath(c)) return f;
  }
  return lib::Fail(ps::ErrNotExist());
}

lib::Result<std::string> GetMongodbdumpBinary() {
  return getMongoDBBinaryPath({"mongodump.exe"}, ps::WindowsFolder(kServerRoot));
}

lib::Result<std::string> GetMongodbBinary() {
  return getMongoDBBinaryPath({"mongo.exe"}, ps::WindowsFolder(kServerRoot));
}

}  // namespace quarnc::process::mongodbprocess

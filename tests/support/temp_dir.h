// A new folder under the system's temporary folder for one test, removed with
// everything in it when the object goes.
#pragma once

#include <string>

namespace tests::support {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "quarntest");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The folder's path (empty when it could not be made).
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace tests::support

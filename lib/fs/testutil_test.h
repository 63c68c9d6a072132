// A temporary folder for the tests of this package, removed with its contents.
#pragma once

#include <cstdlib>
#include <string>

#include "lib/fs/fs.h"

namespace lib::fs::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = TempDir() + "/fs-test-XXXXXX";
    char* p = mkdtemp(tmpl.data());
    if (p) path_ = p;
  }
  ~TempFolder() { RemoveAll(path_).Ignore(); }
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, std::string_view data) {
  auto f = Create(path);
  if (!f) std::abort();
  if (!(*f)->Write(io::AsBytes(data))) std::abort();
  (*f)->Close().Ignore();
}

}  // namespace lib::fs::testing

/*
 * Makes the folder with mkdtemp, which writes the chosen name into its own buffer; on failure the
 * path stays empty and nothing is removed later.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <vector>

#include "lib/fs/fs.h"

namespace tests::support {

TempDir::TempDir(const std::string& prefix) {
  std::string tmpl = lib::fs::TempDir() + "/" + prefix + "XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
}

TempDir::~TempDir() {
  if (!path_.empty()) lib::fs::RemoveAll(path_).Ignore();
}

}  // namespace tests::support

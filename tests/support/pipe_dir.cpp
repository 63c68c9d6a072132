#include "tests/support/pipe_dir.h"

#include <stdlib.h>

#include <filesystem>

namespace tests::support {

void PipeDirTest::SetUp() {
  // Socket paths are short-lived and limited to about 100 bytes: stay near the root.
  char tmpl[] = "/tmp/qpipe.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  setenv("QUARN_PIPE_DIR", dir_.c_str(), 1);
}

void PipeDirTest::TearDown() {
  unsetenv("QUARN_PIPE_DIR");
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace tests::support

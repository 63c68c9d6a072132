// Every file the client must keep is written one way (lib/fs/durable.h): a temporary
// file, its data synced, moved into place, its folder synced. A move of a file's name
// anywhere else is a writer of its own, with guarantees of its own, and is refused here
// when it is made: only the durability layer moves names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "quarnc/sz/source_dir.h"

namespace {

namespace fsys = std::filesystem;

// Where a move of a name may stand, and why.
const std::map<std::string, std::string> kExempt = {
    {"lib/fs/", "the durability layer itself, and the fault layer beneath it"},
    {"tests/", "test fixtures stage damage and stand-in servers store as they like"},
};

bool Exempt(const std::string& rel) {
  for (const auto& [prefix, why] : kExempt)
    if (rel.starts_with(prefix)) return true;
  // A test moves names to stage what it tests.
  return rel.find("_test.") != std::string::npos;
}

// Every call that moves a name outside the exempt places, as "file:line: text".
std::vector<std::string> Moves(const fsys::path& root) {
  static const std::regex call(R"re((\brename(at2?)?\s*\(|SYS_renameat))re");
  std::vector<std::string> out;
  for (const auto& e : fsys::recursive_directory_iterator(root)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
    const std::string rel = fsys::relative(e.path(), root).string();
    if (rel.starts_with("build") || rel.starts_with(".") || Exempt(rel)) continue;
    std::ifstream in(e.path());
    std::string line;
    for (int n = 1; std::getline(in, line); n++) {
      const size_t comment = line.find("//");
      const std::string code = comment == std::string::npos ? line : line.substr(0, comment);
      if (std::regex_search(code, call)) out.push_back(rel + ":" + std::to_string(n) + ": " + line);
    }
  }
  return out;
}

// The scan itself, on a small tree: every form of the call is named with its file and
// line; the exempt places and comments pass.
TEST(DurableWrites, TheScanNamesEveryMoveOfANameOutsideTheLayer) {
  const fsys::path root = fsys::temp_directory_path() / ("durable-writes-" + std::to_string(::getpid()));
  fsys::remove_all(root);
  auto put = [&](const std::string& rel, const std::string& text) {
    fsys::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  };
  put("quarnc/a/a.cpp", "int x;\n  if (::rename(a, b) != 0) {}\n// rename(a, b) in a comment\n");
  put("pellory/b.cpp", "std::filesystem::rename(a, b);\nrenameat (1, a, 2, b);\n");
  put("lib/c/c.cpp", "syscall(SYS_renameat2, 0);\nRenamed(x);\nint prename(1);\n");
  put("lib/fs/durable.cpp", "::rename(a, b);\n");
  put("tests/support/s.cpp", "fs::rename(a, b);\n");
  put("quarnc/a/a_test.cpp", "::rename(a, b);\n");
  std::vector<std::string> got = Moves(root);
  fsys::remove_all(root);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"lib/c/c.cpp:1: syscall(SYS_renameat2, 0);",
                                           "pellory/b.cpp:1: std::filesystem::rename(a, b);",
                                           "pellory/b.cpp:2: renameat (1, a, 2, b);",
                                           "quarnc/a/a.cpp:2:   if (::rename(a, b) != 0) {}"}));
}

TEST(DurableWrites, NoNameIsMovedOutsideTheDurabilityLayer) {
  const fsys::path root = QUARN_SOURCE_DIR;
  ASSERT_TRUE(fsys::exists(root / "lib/fs/durable.h")) << root;
  std::string found;
  for (const std::string& m : Moves(root)) found += "\n  " + m;
  EXPECT_TRUE(found.empty()) << "names moved outside lib/fs/durable.h (write the file with WriteFileDurably):" << found;
}

}  // namespace

// The top folders are layers, and the few includes that cross them upwards are known:
// every include of a project header between two top folders must go downwards or be
// one of the exceptions below, so that a new edge (and the link cycle it brings) is
// seen when it is made, not when the linker trips on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "quarnc/sz/source_dir.h"

namespace {

namespace fsys = std::filesystem;

// A folder may include any folder of a lower layer. sablefin and lowstep are programs
// on the standard library alone and have no layer.
const std::map<std::string, int> kLayer = {
    {"lib", 0},     {"libquarn", 1},    {"quarnd", 2}, {"machineid", 2}, {"engine1", 2},
    {"engine1_cmd", 3}, {"quarnc", 4}, {"torvik", 5},  {"pellory", 5},
};
const std::set<std::string> kStandalone = {"sablefin", "lowstep"};

// The includes that cross upwards (or out of a standalone program), each by the
// package included: the packages under quarnc that every subsystem uses (messages,
// children, standard streams, the terminator), the crash report's encryption and the
// SSH connection of lib, and what libquarn takes from quarnd.
const std::set<std::pair<std::string, std::string>> kUpward = {
    {"lib", "libquarn/crypto"},          {"lib", "libquarn/sshclient"},
    {"lib", "libquarn/sshconnection.h"}, {"lib", "quarnc/sz"},
    {"libquarn", "quarnc/sz"},           {"libquarn", "quarnc/process"},
    {"libquarn", "quarnc/checktimezone"}, {"libquarn", "quarnd/search"},
    {"libquarn", "quarnd/comms"},        {"engine1", "quarnc/sz"},
    {"engine1", "quarnc/process"},       {"engine1_cmd", "quarnc/sz"},
    {"engine1_cmd", "quarnc/stdio"},     {"engine1_cmd", "quarnc/terminator"},
    {"lowstep", "sablefin/fixture"},     {"lowstep", "sablefin/winsys"},
    // The annotated locks (lib/sync/thread_safety.h, a header on the standard library
    // alone; nothing of lib is linked), so the lock analysis checks these programs too.
    {"sablefin", "lib/sync"}, {"lowstep", "lib/sync"},
};

bool IsTestCode(const fsys::path& rel) {
  const std::string name = rel.filename().string();
  if (name.find("_test.") != std::string::npos) return true;
  for (const auto& part : rel) {
    if (part == "testing" || part == "testdata") return true;
  }
  return false;
}

// Every edge found that the rules do not allow, as "from -> package (file)".
std::vector<std::string> UnknownEdges(const fsys::path& root) {
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"/]+)/([^"/]+)[^"]*")re");
  std::vector<std::string> out;
  std::set<std::string> tops;
  for (const auto& [t, _] : kLayer) tops.insert(t);
  tops.insert(kStandalone.begin(), kStandalone.end());
  for (const std::string& from : tops) {
    if (!fsys::exists(root / from)) continue;
    for (const auto& e : fsys::recursive_directory_iterator(root / from)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const fsys::path rel = fsys::relative(e.path(), root);
      std::ifstream in(e.path());
      std::string line;
      std::smatch m;
      while (std::getline(in, line)) {
        if (!std::regex_search(line, m, include)) continue;
        const std::string to = m[1].str(), package = to + "/" + m[2].str();
        bool ok = true;
        if (to == "tests") {
          ok = IsTestCode(rel);
        } else if (to == from || !tops.count(to)) {
          ok = true;
        } else if (kUpward.count({from, package})) {
          ok = true;
        } else {
          ok = !kStandalone.count(from) && !kStandalone.count(to) && kLayer.at(to) < kLayer.at(from);
        }
        if (!ok) out.push_back(from + " -> " + package + " (" + rel.string() + ")");
      }
    }
  }
  return out;
}

// The scan itself, on a small tree: what goes down or is a known exception passes,
// anything else is named with its file.
TEST(IncludeLayers, TheScanNamesEveryEdgeAgainstTheLayers) {
  const fsys::path root = fsys::temp_directory_path() / ("include-layers-" + std::to_string(::getpid()));
  fsys::remove_all(root);
  auto put = [&](const std::string& rel, const std::string& text) {
    fsys::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  };
  put("lib/a/a.h", "#include \"lib/b/b.h\"\n#include \"quarnc/sz/sz.h\"\n#include <vector>\n");
  put("lib/a/a.cpp", "  #  include \"engine1/repository/repository.h\"\n");
  put("engine1/c/c.cpp", "#include \"lib/a/a.h\"\n#include \"libquarn/crypto/x.h\"\n");
  put("engine1/c/c_test.cpp", "#include \"tests/support/must.h\"\n");
  put("engine1/c/d.cpp", "#include \"tests/support/must.h\"\n");
  put("sablefin/s.cpp", "#include \"lib/errors/errors.h\"\n");
  std::vector<std::string> got = UnknownEdges(root);
  fsys::remove_all(root);
  EXPECT_EQ(got, (std::vector<std::string>{"engine1 -> tests/support (engine1/c/d.cpp)",
                                           "lib -> engine1/repository (lib/a/a.cpp)",
                                           "sablefin -> lib/errors (sablefin/s.cpp)"}));
}

TEST(IncludeLayers, NoIncludeBetweenTopFoldersOutsideTheKnownEdges) {
  const fsys::path root = QUARN_SOURCE_DIR;
  ASSERT_TRUE(fsys::exists(root / "lib/errors/errors.h")) << root;
  std::string found;
  for (const std::string& e : UnknownEdges(root)) found += "\n  " + e;
  EXPECT_TRUE(found.empty()) << "includes against the layers:" << found;
}

}  // namespace

// Forms the project does not write, each found by a plain scan of the source tree: what
// the compiler cannot refuse by itself is refused here, with the reason beside the ban
// and every exemption named with its own reason. A ban that needs an exemption gets it
// here, in words, never by a quiet change of its pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "quarnc/sz/source_dir.h"

namespace {

namespace fsys = std::filesystem;

// Code is test code if its path contains "_test." or if one of its folders has one of the names
// below. "lib/x/x_test.cpp" qualifies by the first rule and "tests/support/s.cpp" by the second.
// Several bans skip test code, while the sleep ban reads nothing else, so a change here moves
// files between them.
bool IsTestCode(const std::string& rel) {
  if (rel.find("_test.") != std::string::npos) return true;
  // Iterating over a path gives its parts one by one, so a name must match a whole part:
  // "contests/a.cpp" is not in "tests".
  for (const auto& part : fsys::path(rel)) {
    if (part == "testing" || part == "testdata" || part == "tests" || part == "fuzz" || part == "bench") return true;
  }
  return false;
}

// The added slash keeps a folder from matching a longer name: "lib/fsx/a.h" is not under "lib/fs".
// The folder's own path is not under itself either.
bool Under(const std::string& rel, const std::string& folder) { return rel.starts_with(folder + "/"); }

// Whether the code of a line, before any line comment, has re.
bool CodeHas(const std::string& line, const std::regex& re) {
  const auto comment = line.find("//");
  // For "lib::sync::Mutex ok_;  // not a std::mutex" only the part before the slashes is searched,
  // so words in a comment break no ban.
  return std::regex_search(comment == std::string::npos ? line : line.substr(0, comment), re);
}

// The Qt headers a unit of the GUI's core may include: those of Qt Core and Qt Network,
// by module folder or by class name. The compiler's include root holds every module, so
// it cannot refuse <QtWidgets/QMessageBox>; this scan and the core-alone program (a link
// of the core with Qt Core and Network only) do.
struct QtHeaders {
  fsys::path root;
  // Takes the text between the angle brackets in one of three forms. "QtCore/QTimer" is judged by
  // its module, "QtCore" alone is a whole module, and a bare class such as "QString" is looked up
  // on disk.
  bool Allowed(const std::string& header) const {
    const auto slash = header.find('/');
    if (slash != std::string::npos) {
      const std::string module = header.substr(0, slash);
      return module == "QtCore" || module == "QtNetwork";
    }
    if (header == "QtCore" || header == "QtNetwork") return true;
    // A class belongs to the module whose folder holds its header: "QMessageBox" is in neither
    // folder and is refused. With a wrong root every bare class name would be refused, which is
    // why the test of the whole tree first checks that QtCore/QString is there.
    return fsys::exists(root / "QtCore" / header) || fsys::exists(root / "QtNetwork" / header);
  }
};

// One rule as data. Breaches asks applies once for each file, drops the ban if exempt has exactly
// that path, and then calls breaks on every line of the file.
struct Ban {
  // Printed with each breach, and part of the exact texts the first test expects, so a change of
  // wording has to be made there too.
  std::string name;
  // Shown when the scan of the tree fails, so that whoever broke the ban learns why it exists.
  std::string reason;
  // Which files it reads (paths relative to the top of the tree).
  std::function<bool(const std::string& rel)> applies;
  // Whether a line breaks it; before is the line above it.
  std::function<bool(const std::string& line, const std::string& before)> breaks;
  // Files it leaves alone, each with why.
  std::map<std::string, std::string> exempt;
};

// The returned functions outlive this call, so they hold copies of qt and lockChecked, and the
// regexes they use without capturing are static. The Qt ban must stay first: the first test adds
// an exemption to it as bans[0].
std::vector<Ban> Bans(const QtHeaders& qt, const std::set<std::string>& lockChecked) {
  // Captures the header's name from an angle-bracket include that starts with Q, allowing spaces
  // around the hash: "  #  include <QtWidgets>" gives "QtWidgets".
  static const std::regex qtInclude(R"re(^\s*#\s*include\s*<(Q[A-Za-z0-9_/]*)>)re");
  // The type may be written with const, with a leading "::" and with or without its namespace. The
  // closing word boundary keeps longer type names out.
  static const std::regex invocationCast(R"(const_cast\s*<\s*(const\s+)?(::)?(quarnc::config::)?CommandLineArguments\b)");
  // Any mention of the type counts, not just a declaration: std::lock_guard<std::mutex> matches as
  // well.
  static const std::regex plainMutex(R"(\bstd::(recursive_|shared_|timed_|recursive_timed_|shared_timed_)?mutex\b)");
  std::vector<Ban> bans;
  bans.push_back(Ban{
      "a Qt header other than Qt Core's and Qt Network's in the GUI's core",
      "the core is the part of the GUI that runs without a display (the command worker, the profile manager, the "
      "output readers); a widget or a Gui class in it ties all of it to the windows",
      [](const std::string& rel) { return Under(rel, "pellory/core") && !IsTestCode(rel); },
      [qt](const std::string& line, const std::string&) {
        // m[1] is the header's name without its brackets, the form Allowed expects.
        std::smatch m;
        return std::regex_search(line, m, qtInclude) && !qt.Allowed(m[1].str());
      },
      {}});
  bans.push_back(Ban{
      "a const_cast of the invocation",
      "the invocation is read only once checked: every step takes it const, and what a step needs beyond it is its "
      "own parameter; writing through a cast changes what later steps and children are given",
      [](const std::string&) { return true; },
      [](const std::string& line, const std::string&) { return std::regex_search(line, invocationCast); },
      {{"tests/style_bans_test.cpp", "names the pattern"}}});
  // Whether the lock analysis reads rel.
  auto checked = [lockChecked](const std::string& rel) {
    // An entry is a folder or a single unit. A folder covers everything beneath it; a unit such as
    // "a/b.cpp" covers itself and, with its last four characters replaced by ".h", "a/b.h".
    for (const std::string& d : lockChecked) {
      if (rel == d || Under(rel, d)) return true;
      // A single unit brings its header.
      if (d.ends_with(".cpp") && rel == d.substr(0, d.size() - 4) + ".h") return true;
    }
    return false;
  };
  // Shared by the two mutex bans that follow. One takes the files that are not checked and the
  // other those that are, so a mutex outside test code falls under exactly one of them and gets
  // the advice that fits its folder.
  auto holdsPlainMutex = [](const std::string& line, const std::string&) { return CodeHas(line, plainMutex); };
  bans.push_back(Ban{
      "a plain standard mutex outside the folders the lock analysis checks",
      "every folder whose units hold shared state is compiled by clang's thread-safety analysis "
      "(QUARN_LOCK_CHECKED_DIRS in tests/CMakeLists.txt); a lock in a folder outside that list is a lock nobody "
      "checks: the folder joins the list and its locks become lib/sync's, annotated with what they guard",
      [checked](const std::string& rel) { return !IsTestCode(rel) && !checked(rel); },
      holdsPlainMutex,
      {{"lib/protecttrace/protecttrace.cpp",
        "it reads the compiler's own backtrace.h, which clang cannot find; its one lock is taken by the first "
        "fault and never let go, since the process ends with the report"},
       {"engine1/index/master_index.h", "the index's locks change with its look-ups and are annotated with them"},
       {"engine1/index/memoryidx/memoryidx.h", "the index's locks change with its look-ups and are annotated with them"},
       {"engine1/index/boltidx/boltidx.h", "the index's locks change with its look-ups and are annotated with them"}}});
  bans.push_back(Ban{
      "a plain standard mutex in a folder whose locks the analysis checks",
      "clang's thread-safety analysis sees only lib/sync's Mutex and SharedMutex; state guarded by a standard "
      "mutex in a checked folder is state nobody checks",
      [checked](const std::string& rel) { return !IsTestCode(rel) && checked(rel); },
      holdsPlainMutex,
      {{"lib/sync/thread_safety.h", "wraps the standard mutexes as the capabilities the analysis knows"},
       {"lib/sync/channel.h",
        "the channel's waits unlock and lock again around a cancel callback and its select waits on another "
        "channel's waker, steps the analysis cannot follow; its tests race every path"},
       {"lib/sync/task_count.h",
        "its state lives behind a pointer that each detached task keeps, outliving the count, where a guard on a "
        "member of the pointed-to state cannot be named"}}});
  bans.push_back(Ban{
      "a move of a file's name outside the durability layer",
      "every file the client must keep is written one way (lib/fs/durable.h: a temporary file, its data synced, "
      "moved into place, its folder synced); a move anywhere else is a writer of its own with guarantees of its "
      "own. lib/fs itself (the layer and the fault layer beneath it) and test code (fixtures stage damage, "
      "stand-in servers store as they like) may move names",
      [](const std::string& rel) { return !IsTestCode(rel) && !Under(rel, "lib/fs"); },
      [](const std::string& line, const std::string&) {
        // Covers rename, renameat and renameat2, also with a space before the parenthesis, and the
        // raw system call numbers: SYS_renameat is matched as a prefix, so SYS_renameat2 is found
        // too. The word boundary leaves out a name such as prename.
        static const std::regex call(R"re((\brename(at2?)?\s*\(|SYS_renameat))re");
        return CodeHas(line, call);
      },
      {}});
  bans.push_back(Ban{
      "a sleep in test code that is not marked \"// not a wait: <why>\" on its line or the one above",
      "a test waits on the event it means (Eventually, WaitFor, a condition, the fake clock) with the one bound for "
      "such waits (kWaitLimit), never on time alone: a sleep, or a poll bounded by a count of sleeps, fails on a "
      "loaded machine; a sleep that is no wait (a stand-in's pace, a window widened for a race, the poll inside a "
      "bounded wait) says why",
      [](const std::string& rel) { return IsTestCode(rel) && !Under(rel, "bench") && !Under(rel, "fuzz"); },
      [](const std::string& line, const std::string& before) {
        // The word boundary keeps a function such as WaitOthersAsleep from counting as a sleep.
        static const std::regex sleep(R"(\b(sleep_for|sleep_until|usleep|nanosleep|sleep)\s*\()");
        const std::string marker = "// not a wait:";
        // The whole line is searched here, not just its code, because the marker itself stands in
        // a comment.
        return std::regex_search(line, sleep) && line.find(marker) == std::string::npos &&
               before.find(marker) == std::string::npos;
      },
      {{"tests/style_bans_test.cpp", "names the pattern"}}});
  return bans;
}

// The folders and files of the lock analysis, as tests/CMakeLists.txt lists them.
std::set<std::string> LockChecked(const fsys::path& root) {
  // A file that cannot be opened gives an empty text and so an empty set. That would make every
  // folder count as unchecked, so the test of the tree asserts that lib/sync is in the result.
  std::ifstream in(root / "tests/CMakeLists.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Takes everything up to the first closing parenthesis, line ends included, so the list may run
  // over several lines. It is split at white space below.
  static const std::regex list(R"(set\(QUARN_LOCK_CHECKED_DIRS([^)]*)\))");
  std::smatch m;
  std::set<std::string> out;
  if (!std::regex_search(text, m, list)) return out;
  std::istringstream words(m[1].str());
  for (std::string w; words >> w;) out.insert(w);
  return out;
}

// Every line that breaks a ban, as "file:line: ban: text".
std::vector<std::string> Breaches(const fsys::path& root, const std::vector<Ban>& bans) {
  std::vector<std::string> out;
  for (const char* top : {"lib", "libquarn", "quarnd", "machineid", "engine1", "engine1_cmd", "quarnc", "torvik",
                          "pellory", "sablefin", "lowstep", "tests", "fuzz", "bench"}) {
    // A folder that is not there is skipped, which lets the first test scan a small tree. It also
    // means that a wrong root would find no breaches at all, so the test of the tree checks its
    // root first.
    if (!fsys::exists(root / top)) continue;
    for (const auto& e : fsys::recursive_directory_iterator(root / top)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      // The bans and their exemptions are written with paths relative to the top of the tree, so
      // the path has to be made relative before they are asked.
      const std::string rel = fsys::relative(e.path(), root).string();
      // The bans for a file are picked once, before it is opened; a file that none of them reads
      // is never opened.
      std::vector<const Ban*> here;
      for (const Ban& b : bans) {
        if (b.applies(rel) && !b.exempt.contains(rel)) here.push_back(&b);
      }
      if (here.empty()) continue;
      std::ifstream in(e.path());
      std::string line, before;
      // Counted from 1, as editors number lines.
      for (int n = 1; std::getline(in, line); n++) {
        for (const Ban* b : here) {
          // A line is reported once for each ban it breaks, however often the form occurs on it.
          if (b->breaks(line, before)) out.push_back(rel + ":" + std::to_string(n) + ": " + b->name + ": " + line);
        }
        // Updated only after all bans have seen the line, so each of them gets the same line
        // above. On a file's first line it is empty.
        before = line;
      }
    }
  }
  return out;
}

fsys::path QtRoot() { return QUARN_QT_INCLUDE_ROOT; }

// Each ban fires on its form, in the files it reads and not in the others, and an
// exemption is by file.
TEST(StyleBans, EachBanFindsItsFormAndOnlyThere) {
  // The process number keeps runs at the same time apart, and the removal that follows clears what
  // an earlier process with the same number may have left.
  const fsys::path root = fsys::temp_directory_path() / ("style-bans-" + std::to_string(::getpid()));
  fsys::remove_all(root);
  auto put = [&](const std::string& rel, const std::string& text) {
    fsys::create_directories((root / rel).parent_path());
    // The stream is a temporary, closed at the end of the statement, so each file is complete
    // before the scan reads it.
    std::ofstream(root / rel) << text;
  };
  put("pellory/core/a.cpp",
      "#include <QString>\n#include <QtCore/QTimer>\n#include <QtNetwork/QTcpSocket>\n#include <QSslSocket>\n"
      "#include <QMessageBox>\n#include <QtWidgets/QMessageBox>\n#include <QtGui/QImage>\n  #  include <QtWidgets>\n"
      "#include <QPixmap>\n");
  // The same kind of include passes in test code, and in the next file because it is outside the
  // core.
  put("pellory/core/a_test.cpp", "#include <QtWidgets/QMessageBox>\n");
  put("pellory/mainwindow/w.cpp", "#include <QMessageBox>\n");
  put("quarnc/x/x.cpp",
      "void f(const quarnc::config::CommandLineArguments& a) {\n"
      "  auto& w = const_cast<quarnc::config::CommandLineArguments&>(a);\n"
      "  auto& v = const_cast< CommandLineArguments &>(a);\n"
      "  auto* s = const_cast<char*>(\"x\");\n}\n");
  put("engine1/checked/c.cpp", "std::mutex mu_;\nstd::shared_mutex rw_;\nlib::sync::Mutex ok_;  // not a std::mutex\n");
  put("engine1/checked/c_test.cpp", "std::mutex mu;\n");
  // Outside the checked folder the mutex falls under the other ban. The usleep is no breach, since
  // the sleep ban reads test code only.
  put("engine1/other/o.cpp", "std::mutex mu_;\nvoid f() { usleep(10); }\n");
  put("engine1/other/o_test.cpp", "std::mutex mu;\n");
  put("quarnc/r/r.cpp", "int x;\n  if (::rename(a, b) != 0) {}\n// rename(a, b) in a comment\n"
      "std::filesystem::rename(a, b);\nrenameat (1, a, 2, b);\nsyscall(SYS_renameat2, 0);\nRenamed(x);\nint prename(1);\n");
  // The same call is allowed in lib/fs and, in the next file, in test code.
  put("lib/fs/durable.cpp", "::rename(a, b);\n");
  put("tests/support/s.cpp", "fs::rename(a, b);\n");
  put("lib/x/x_test.cpp",
      "for (int i = 0; i < 500 && !ready; i++) std::this_thread::sleep_for(10ms);\n"
      "::usleep(1000);  // not a wait: the stand-in answers at its own pace\n"
      "// not a wait: widens the race this test is for\n"
      "std::this_thread::sleep_for(5ms);\n"
      "WaitOthersAsleep();\n"
      "sleep(3600);\n");
  std::vector<Ban> bans = Bans(QtHeaders{QtRoot()}, {"engine1/checked"});
  std::vector<std::string> got = Breaches(root, bans);
  bans[0].exempt["pellory/core/a.cpp"] = "a test of the exemption";
  // The second scan reads the files again, so it has to run before the tree is removed.
  const std::vector<std::string> exempted = Breaches(root, bans);
  fsys::remove_all(root);
  // A directory is walked in no set order, so the breaches are sorted to match the list below,
  // which is written in sorted order.
  std::sort(got.begin(), got.end());
  const std::string qtBan = ": a Qt header other than Qt Core's and Qt Network's in the GUI's core: ";
  const std::string castBan = ": a const_cast of the invocation: ";
  const std::string mutexBan = ": a plain standard mutex in a folder whose locks the analysis checks: ";
  const std::string uncheckedBan = ": a plain standard mutex outside the folders the lock analysis checks: ";
  const std::string renameBan = ": a move of a file's name outside the durability layer: ";
  const std::string sleepBan =
      ": a sleep in test code that is not marked \"// not a wait: <why>\" on its line or the one above: ";
  std::vector<std::string> want = {
      "engine1/checked/c.cpp:1" + mutexBan + "std::mutex mu_;",
      "engine1/checked/c.cpp:2" + mutexBan + "std::shared_mutex rw_;",
      "engine1/other/o.cpp:1" + uncheckedBan + "std::mutex mu_;",
      "lib/x/x_test.cpp:1" + sleepBan + "for (int i = 0; i < 500 && !ready; i++) std::this_thread::sleep_for(10ms);",
      "lib/x/x_test.cpp:6" + sleepBan + "sleep(3600);",
      "pellory/core/a.cpp:5" + qtBan + "#include <QMessageBox>",
      "pellory/core/a.cpp:6" + qtBan + "#include <QtWidgets/QMessageBox>",
      "pellory/core/a.cpp:7" + qtBan + "#include <QtGui/QImage>",
      "pellory/core/a.cpp:8" + qtBan + "  #  include <QtWidgets>",
      "pellory/core/a.cpp:9" + qtBan + "#include <QPixmap>",
      "quarnc/r/r.cpp:2" + renameBan + "  if (::rename(a, b) != 0) {}",
      "quarnc/r/r.cpp:4" + renameBan + "std::filesystem::rename(a, b);",
      "quarnc/r/r.cpp:5" + renameBan + "renameat (1, a, 2, b);",
      "quarnc/r/r.cpp:6" + renameBan + "syscall(SYS_renameat2, 0);",
      "quarnc/x/x.cpp:2" + castBan + "  auto& w = const_cast<quarnc::config::CommandLineArguments&>(a);",
      "quarnc/x/x.cpp:3" + castBan + "  auto& v = const_cast< CommandLineArguments &>(a);",
  };
  // The whole list is compared, so a ban that fires on a line it should pass fails the test just
  // as one that misses its form.
  EXPECT_EQ(got, want);
  for (const std::string& g : exempted) EXPECT_FALSE(g.starts_with("pellory/core/a.cpp")) << g;
  // The exemption takes away the five Qt breaches of a.cpp and nothing else: 16 become 11.
  EXPECT_EQ(exempted.size(), want.size() - 5);
}

TEST(StyleBans, TheTreeKeepsEveryBan) {
  const fsys::path root = QUARN_SOURCE_DIR;
  // Shows that the root is the real source tree; without this, a scan of nothing would pass.
  ASSERT_TRUE(fsys::exists(root / "lib/errors/errors.h")) << root;
  ASSERT_TRUE(fsys::exists(QtRoot() / "QtCore/QString")) << QtRoot();
  const std::set<std::string> checked = LockChecked(root);
  ASSERT_TRUE(checked.contains("lib/sync")) << "the lock analysis's list was not found in tests/CMakeLists.txt";
  const std::vector<Ban> bans = Bans(QtHeaders{QtRoot()}, checked);
  // An exemption names a file that is there: one that went away leaves a hole for the
  // next file of that name.
  for (const Ban& b : bans) {
    for (const auto& [file, why] : b.exempt) EXPECT_TRUE(fsys::exists(root / file)) << b.name << ": " << file;
  }
  std::string found;
  // Breaches are gathered first and asserted once, so one run shows them all, followed by the
  // reasons of the bans.
  for (const std::string& e : Breaches(root, bans)) found += "\n  " + e;
  std::string reasons;
  for (const Ban& b : bans) reasons += "\n  " + b.name + ": " + b.reason;
  EXPECT_TRUE(found.empty()) << "forms the project does not write:" << found << "\nwhy:" << reasons;
}

}  // namespace

// The stand-in shadow-copy library, installed beside torvik as "shadowkit.win64.dll".
// It has the same C exports as the native library; a snapshot of a volume is that
// volume itself (the mount path is the volume path) and no writer exists.
//
// A scenario file named by QUARN_SHADOWKIT_SCENARIO changes that, one directive a line
// ("#" lines and empty lines are skipped; fields are separated by one tab or blank, the
// last field takes the rest of the line):
//   log PATH                       every call is appended to PATH, one line each
//   fail EXPORT ATTEMPT CODE       the call sets the last-error code CODE
//   result EXPORT ATTEMPT VALUE    a perform call returns VALUE
//   message EXPORT ATTEMPT TEXT    the call queues TEXT as a message of its snapshot
//   mountlimit ATTEMPT N           at most N mount paths are reported
//   component WRITER LINE          a line of the writer's component listing
//   file WRITER PATH               a file the writer's components need backed up
//   exclude WRITER PATTERN         a file the writer excludes from a backup
//   mount VOLUME PATH              the shadow copy of VOLUME is read at PATH
// EXPORT is an export's name with or without its "shadowkit_snapshot_" or "shadowkit_"
// prefix; ATTEMPT is the number of the snapshot (1 for the first shadowkit_snapshot_new
// of the process) or "*" for every one; WRITER is the writer GUID, braces and case free.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "lib/sync/thread_safety.h"

namespace {

thread_local uintptr_t t_lastError = 0;
thread_local std::u16string t_text;

struct Rule {
  std::string exportName;
  long attempt = 0;  // 0: every attempt
  std::string value;
};

struct Scenario {
  std::string logPath;
  std::vector<Rule> fails, results, messages, mountLimits;
  std::map<std::string, std::vector<std::string>> components, files, excludes;
  std::vector<std::pair<std::string, std::string>> mounts;
};

struct Snapshot {
  long number = 0;
  std::vector<std::string> volumes;
  std::vector<std::string> writers;
  std::vector<std::string> messages;  // queued, oldest first
  std::vector<std::string> componentLines, fileInfo, excludedInfo, mountPaths;
  size_t componentPos = 0, filePos = 0, excludedPos = 0, mountPos = 0, messagePos = 0;
  bool performedB = false;
};

lib::sync::Mutex g_mu;
std::unique_ptr<Scenario> g_scenario GUARDED_BY(g_mu);
long g_snapshots GUARDED_BY(g_mu) = 0;
std::map<uintptr_t, std::unique_ptr<Snapshot>> g_live GUARDED_BY(g_mu);

std::string Short(std::string name) {
  for (const char* p : {"shadowkit_snapshot_", "shadowkit_"})
    if (name.rfind(p, 0) == 0) return name.substr(std::string(p).size());
  return name;
}

std::string WriterKey(std::string w) {
  if (w.size() >= 2 && w.front() == '{' && w.back() == '}') w = w.substr(1, w.size() - 2);
  for (auto& c : w) c = char(std::tolower(static_cast<unsigned char>(c)));
  return w;
}

std::string VolumeKey(std::string v) {
  while (v.size() > 1 && (v.back() == '/' || v.back() == '\\')) v.pop_back();
  return v;
}

// Splits off the next field; the rest stays in line.
std::string Field(std::string& line) {
  size_t i = line.find_first_of(" \t");
  std::string f = line.substr(0, i);
  line = i == std::string::npos ? "" : line.substr(i + 1);
  return f;
}

Scenario& Load() REQUIRES(g_mu) {
  if (g_scenario) return *g_scenario;
  g_scenario = std::make_unique<Scenario>();
  const char* file = std::getenv("QUARN_SHADOWKIT_SCENARIO");
  if (!file || !*file) return *g_scenario;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string kind = Field(line);
    auto& s = *g_scenario;
    if (kind == "log") {
      s.logPath = line;
    } else if (kind == "fail" || kind == "result" || kind == "message") {
      Rule r;
      r.exportName = Short(Field(line));
      std::string a = Field(line);
      r.attempt = a == "*" ? 0 : std::atol(a.c_str());
      r.value = line;
      (kind == "fail" ? s.fails : kind == "result" ? s.results : s.messages).push_back(r);
    } else if (kind == "mountlimit") {
      Rule r;
      std::string a = Field(line);
      r.attempt = a == "*" ? 0 : std::atol(a.c_str());
      r.value = line;
      s.mountLimits.push_back(r);
    } else if (kind == "component" || kind == "file" || kind == "exclude") {
      std::string w = WriterKey(Field(line));
      (kind == "component" ? s.components : kind == "file" ? s.files : s.excludes)[w].push_back(line);
    } else if (kind == "mount") {
      std::string v = Field(line);
      s.mounts.emplace_back(VolumeKey(v), line);
    }
  }
  return *g_scenario;
}

void Log(const std::string& line) REQUIRES(g_mu) {
  auto& s = Load();
  if (s.logPath.empty()) return;
  if (FILE* f = std::fopen(s.logPath.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string FromText(uintptr_t p) {
  std::string out;
  auto* u = reinterpret_cast<const char16_t*>(p);
  if (!u) return out;
  for (; *u; ++u) {
    uint32_t c = *u;
    if (c >= 0xD800 && c <= 0xDBFF && u[1] >= 0xDC00 && u[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(u[1]) - 0xDC00);
      ++u;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string ToText(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = s[i];
    uint32_t c = b;
    int n = 0;
    if (b >= 0xF0) c = b & 0x07, n = 3;
    else if (b >= 0xE0) c = b & 0x0F, n = 2;
    else if (b >= 0xC0) c = b & 0x1F, n = 1;
    ++i;
    for (int k = 0; k < n && i < s.size(); ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

const Rule* Find(const std::vector<Rule>& rules, const std::string& name, long attempt) {
  for (const auto& r : rules)
    if ((r.exportName == name) && (r.attempt == 0 || r.attempt == attempt)) return &r;
  return nullptr;
}

// The common part of every call: logs it, queues scripted messages and sets a scripted
// failure. True when the call is to fail.
bool Enter(const char* fullName, long attempt, Snapshot* snap, const std::string& args) REQUIRES(g_mu) {
  std::string name = Short(fullName);
  Log(std::string(fullName) + args);
  auto& s = Load();
  if (snap)
    for (const auto& r : s.messages)
      if (r.exportName == name && (r.attempt == 0 || r.attempt == attempt)) snap->messages.push_back(r.value);
  if (const Rule* f = Find(s.fails, name, attempt)) {
    t_lastError = std::strtoul(f->value.c_str(), nullptr, 0);
    return true;
  }
  return false;
}

Snapshot* Get(uintptr_t ref) REQUIRES(g_mu) {
  auto it = g_live.find(ref);
  return it == g_live.end() ? nullptr : it->second.get();
}

constexpr uintptr_t kErrorInvalidHandle = 6;

uintptr_t Text(const std::vector<std::string>& list, size_t& pos, uintptr_t countAddr) {
  auto* count = reinterpret_cast<uint64_t*>(countAddr);
  if (pos >= list.size()) {
    if (count) *count = 0;
    return 0;
  }
  t_text = ToText(list[pos++]);
  if (count) *count = t_text.size();
  return reinterpret_cast<uintptr_t>(t_text.c_str());
}

std::string Arg(const char* key, const std::string& v) { return std::string("\t") + key + "=" + v; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) uintptr_t shadowkit_getLastError() { return t_lastError; }
__attribute__((visibility("default"))) void shadowkit_setLastError(uintptr_t code) { t_lastError = code; }

__attribute__((visibility("default"))) uintptr_t shadowkit_library_init() {
  lib::sync::MutexLock lock(g_mu);
  // A fresh start: the scenario is read again and snapshots are numbered from 1.
  g_scenario.reset();
  g_snapshots = 0;
  g_live.clear();
  Enter("shadowkit_library_init", 1, nullptr, "");
  return 0;
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_new() {
  lib::sync::MutexLock lock(g_mu);
  long number = g_snapshots + 1;
  auto snap = std::make_unique<Snapshot>();
  snap->number = number;
  if (Enter("shadowkit_snapshot_new", number, snap.get(), "")) return 0;
  g_snapshots = number;
  uintptr_t ref = static_cast<uintptr_t>(number);
  g_live[ref] = std::move(snap);
  return ref;
}

#define SNAPSHOT_CALL(NAME, ARGS)                                    \
  lib::sync::MutexLock lock(g_mu);                                        \
  Snapshot* snap = Get(ref);                                         \
  if (!snap) {                                                       \
    Log(std::string(NAME) + Arg("ref", std::to_string(ref)) + ARGS); \
    t_lastError = kErrorInvalidHandle;                               \
    return 0;                                                        \
  }                                                                  \
  if (Enter(NAME, snap->number, snap, Arg("ref", std::to_string(ref)) + ARGS)) return 0;

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_addVolumePath(uintptr_t ref, uintptr_t path) {
  std::string p = FromText(path);
  SNAPSHOT_CALL("shadowkit_snapshot_addVolumePath", Arg("path", p));
  snap->volumes.push_back(p);
  return 0;
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_setIncrementalMode(uintptr_t ref,
                                                                                       uintptr_t mode) {
  SNAPSHOT_CALL("shadowkit_snapshot_setIncrementalMode", Arg("mode", std::to_string(mode)));
  return 0;
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_addWriter(uintptr_t ref, uintptr_t writer) {
  std::string w = FromText(writer);
  SNAPSHOT_CALL("shadowkit_snapshot_addWriter", Arg("writer", w));
  snap->writers.push_back(WriterKey(w));
  return 0;
}

static uintptr_t AddComponent(const char* name, uintptr_t ref, uintptr_t writer, uintptr_t path, uintptr_t cname,
                              uintptr_t fallback) {
  std::string args = Arg("writer", FromText(writer)) + Arg("path", FromText(path)) + Arg("name", FromText(cname)) +
                     Arg("fallback", FromText(fallback));
  SNAPSHOT_CALL(name, args);
  return 0;
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_addWriterDatabaseComponentFallback(
    uintptr_t ref, uintptr_t writer, uintptr_t path, uintptr_t name, uintptr_t fallback) {
  return AddComponent("shadowkit_snapshot_addWriterDatabaseComponentFallback", ref, writer, path, name, fallback);
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_addWriterFilegroupComponentFallback(
    uintptr_t ref, uintptr_t writer, uintptr_t path, uintptr_t name, uintptr_t fallback) {
  return AddComponent("shadowkit_snapshot_addWriterFilegroupComponentFallback", ref, writer, path, name, fallback);
}

static uintptr_t Perform(const char* name, uintptr_t ref, bool b) {
  SNAPSHOT_CALL(name, "");
  auto& s = Load();
  if (const Rule* r = Find(s.results, Short(name), snap->number)) {
    uintptr_t v = std::strtoul(r->value.c_str(), nullptr, 0);
    if (v != 0) return v;
  }
  if (!b) {
    // The writers' metadata is known after the first phase.
    snap->componentLines.clear();
    for (const auto& w : snap->writers) {
      auto it = s.components.find(w);
      if (it != s.components.end())
        snap->componentLines.insert(snap->componentLines.end(), it->second.begin(), it->second.end());
    }
    return 0;
  }
  snap->performedB = true;
  snap->mountPaths.clear();
  long limit = -1;
  if (const Rule* r = Find(s.mountLimits, "", snap->number)) limit = std::atol(r->value.c_str());
  for (const auto& v : snap->volumes) {
    if (limit >= 0 && long(snap->mountPaths.size()) >= limit) break;
    std::string mount = v;
    for (const auto& m : s.mounts)
      if (m.first == VolumeKey(v)) mount = m.second;
    snap->mountPaths.push_back(mount);
  }
  return 0;
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_perform_a(uintptr_t ref) {
  return Perform("shadowkit_snapshot_perform_a", ref, false);
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_perform_b(uintptr_t ref) {
  return Perform("shadowkit_snapshot_perform_b", ref, true);
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_loadWriterFileInfo(uintptr_t ref) {
  SNAPSHOT_CALL("shadowkit_snapshot_loadWriterFileInfo", "");
  auto& s = Load();
  snap->fileInfo.clear();
  snap->excludedInfo.clear();
  snap->filePos = snap->excludedPos = 0;
  for (const auto& w : snap->writers) {
    if (auto it = s.files.find(w); it != s.files.end())
      snap->fileInfo.insert(snap->fileInfo.end(), it->second.begin(), it->second.end());
    if (auto it = s.excludes.find(w); it != s.excludes.end())
      snap->excludedInfo.insert(snap->excludedInfo.end(), it->second.begin(), it->second.end());
  }
  return 0;
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_getNextWriterFileInfo(uintptr_t ref,
                                                                                          uintptr_t count) {
  SNAPSHOT_CALL("shadowkit_snapshot_getNextWriterFileInfo", "");
  return Text(snap->fileInfo, snap->filePos, count);
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_getNextWriterExcludedFileInfo(uintptr_t ref,
                                                                                                  uintptr_t count) {
  SNAPSHOT_CALL("shadowkit_snapshot_getNextWriterExcludedFileInfo", "");
  return Text(snap->excludedInfo, snap->excludedPos, count);
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_getNextWriterComponent(uintptr_t ref,
                                                                                           uintptr_t count) {
  SNAPSHOT_CALL("shadowkit_snapshot_getNextWriterComponent", "");
  return Text(snap->componentLines, snap->componentPos, count);
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_getNextMountPath(uintptr_t ref,
                                                                                     uintptr_t count) {
  SNAPSHOT_CALL("shadowkit_snapshot_getNextMountPath", "");
  return Text(snap->mountPaths, snap->mountPos, count);
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_getNextMessage(uintptr_t ref, uintptr_t count) {
  SNAPSHOT_CALL("shadowkit_snapshot_getNextMessage", "");
  return Text(snap->messages, snap->messagePos, count);
}

__attribute__((visibility("default"))) uintptr_t shadowkit_snapshot_free(uintptr_t ref, uintptr_t flag) {
  SNAPSHOT_CALL("shadowkit_snapshot_free", Arg("flag", std::to_string(flag)));
  // The reference stays readable for the messages of the release.
  snap->volumes.clear();
  snap->mountPaths.clear();
  return 0;
}

}  // extern "C"

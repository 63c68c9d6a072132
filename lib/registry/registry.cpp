/*
 * Keeps registry keys and values in JSON files and answers them together with values read from the
 * running system. A root, path and view become one full path, which decides the file to load; a
 * document of system values is laid beside it. A key is only a path with access bits, so each
 * query sees the file as it is now. Changes go through Update, which loads, edits and writes back
 * under g_mu and a file lock. SystemDoc and FullPath may take g_mu themselves, so they must run
 * before Update and not in its callback.
 */
#include "lib/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "lib/encoding/base64/base64.h"
#include "lib/fs/durable.h"
#include "lib/json/json.h"
#include "lib/winerror/winerror.h"
#include "lib/sync/thread_safety.h"

namespace lib::registry {
namespace {

using lib::json::Value;

// Only the member that matches type carries data; the others stay empty or zero.
struct StoredValue {
  std::string name;
  uint32_t type = kNone;
  std::string str;                // kSz, kExpandSz
  uint64_t num = 0;               // kDword, kQword
  std::vector<std::string> strs;  // kMultiSz
  std::vector<uint8_t> bin;       // kBinary
};

// The path is full, root name included, in the case it was created with. Keys form a flat list, so
// a parent may exist only as the front part of a longer path.
struct StoredKey {
  std::string path;
  std::vector<StoredValue> values;
};

using Doc = std::vector<StoredKey>;

// Folds ASCII letters only; other bytes must match exactly.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Whether path lies under parent ("A\B\C" under "A\B"); the rest after the separator.
bool Under(std::string_view path, std::string_view parent, std::string_view* rest) {
  // At least one character must follow the separator: "A\B\" is not under "A\B", and neither is
  // "A\BC".
  if (path.size() <= parent.size() + 1 || path[parent.size()] != '\\') return false;
  if (!EqualFold(path.substr(0, parent.size()), parent)) return false;
  *rest = path.substr(parent.size() + 1);
  return true;
}

const char* RootName(Root r) {
  switch (r) {
    case Root::kClassesRoot: return "HKEY_CLASSES_ROOT";
    case Root::kCurrentUser: return "HKEY_CURRENT_USER";
    case Root::kLocalMachine: return "HKEY_LOCAL_MACHINE";
    case Root::kUsers: return "HKEY_USERS";
    case Root::kCurrentConfig: return "HKEY_CURRENT_CONFIG";
  }
  // Reached only by a value outside the enumeration.
  return "HKEY_LOCAL_MACHINE";
}

lib::sync::Mutex g_mu;  // guards the two below and serialises this process's file updates
uint32_t g_defaultView GUARDED_BY(g_mu) = kWow64_64Key;
std::optional<System> g_systemOverride GUARDED_BY(g_mu);

// Empty parts are dropped, so leading, trailing and doubled separators do not matter: "\A\\B\"
// gives "A" and "B".
std::vector<std::string> Split(std::string_view path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('\\', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) parts.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// Builds the one form of a path that files and comparisons use. View flags in access win over the
// default view. In the 32-bit view, "SOFTWARE\X" under the local machine becomes
// "HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\X"; a path that already names WOW6432Node there is left
// alone, so the node is not inserted twice. With both flags set, no redirection takes place.
std::string FullPath(Root root, std::string_view path, uint32_t access) {
  uint32_t view = access & (kWow64_32Key | kWow64_64Key);
  if (view == 0) {
    lib::sync::MutexLock l(g_mu);
    view = g_defaultView;
  }
  auto parts = Split(path);
  if (root == Root::kLocalMachine && view == kWow64_32Key && !parts.empty() && EqualFold(parts[0], "SOFTWARE") &&
      !(parts.size() > 1 && EqualFold(parts[1], "WOW6432Node")))
    parts.insert(parts.begin() + 1, "WOW6432Node");
  std::string out = RootName(root);
  for (auto& p : parts) out += "\\" + p;
  return out;
}

Error NotExist() { return lib::winerror::Errno(lib::winerror::kFileNotFound); }
Error Denied() { return lib::winerror::Errno(lib::winerror::kAccessDenied); }

// --- the system values -------------------------------------------------------------

std::string ReadText(const char* path) {
  std::ifstream f(path);
  if (!f) return {};
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') i++;
  return s.substr(i);
}

// Returns a copy, which callers may change. An override set for a test is looked up on each call
// and wins over the real values, which are read once per process.
System CachedSystem() {
  {
    lib::sync::MutexLock l(g_mu);
    if (g_systemOverride) return *g_systemOverride;
  }
  // Outside the lock, so that g_mu is not held while the system's files are read.
  static const System real = ReadSystem();
  return real;
}

std::string KeptHardwareConfig(const std::string& read);

// Builds the read-only values as a document of the same shape as the file's, so that lookups treat
// both alike. It takes g_mu through CachedSystem and may write the machine-wide file through
// KeptHardwareConfig.
Doc SystemDoc() {
  System s = CachedSystem();
  s.lastConfig = KeptHardwareConfig(s.lastConfig);
  Doc d;
  auto add = [&](std::string path, std::string name, const std::string& v) {
    // An empty text adds nothing, not even its key, so a system without any of the values for a
    // key does not make that key exist.
    if (v.empty()) return;
    auto it = std::find_if(d.begin(), d.end(), [&](const StoredKey& k) { return k.path == path; });
    if (it == d.end()) it = d.insert(d.end(), StoredKey{path, {}});
    it->values.push_back(StoredValue{std::move(name), kSz, v, 0, {}, {}});
  };
  // The same values appear under both views, because FullPath sends a 32-bit caller to the
  // WOW6432Node branch.
  for (const char* sw : {"HKEY_LOCAL_MACHINE\\SOFTWARE", "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node"}) {
    std::string cv = std::string(sw) + "\\Microsoft\\Windows NT\\CurrentVersion";
    add(cv, "ProductName", s.productName);
    add(cv, "ReleaseId", s.releaseId);
    add(cv, "CurrentBuild", s.currentBuild);
    add(std::string(sw) + "\\Microsoft\\Cryptography", "MachineGuid", s.machineGuid);
  }
  add("HKEY_LOCAL_MACHINE\\SYSTEM\\HardwareConfig", "LastConfig", s.lastConfig);
  return d;
}

// --- the file ----------------------------------------------------------------------

// Whether a full key path lies in the part of the registry that every account shares.
bool MachineWide(std::string_view fullPath) {
  std::string_view rest;
  // The user root itself counts as the account's own, as does everything beneath it; each other
  // root is shared.
  return !(EqualFold(fullPath, "HKEY_CURRENT_USER") || Under(fullPath, "HKEY_CURRENT_USER", &rest));
}

}  // namespace

// When the variable is set, UserFilePath returns the same path: one file then holds both kinds of
// keys, and there is nothing to carry over between them.
std::string MachineFilePath() {
  if (const char* p = std::getenv("QUARN_REGISTRY_FILE"); p && *p) return p;
  return kMachineRegistryFile;
}

std::string UserFilePath() {
  if (const char* p = std::getenv("QUARN_REGISTRY_FILE"); p && *p) return p;
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.config";
  else base = "/tmp";
  return base + "/quarn/registry.json";
}

namespace {


const std::pair<uint32_t, const char*> kTypeNames[] = {
    {kSz, "REG_SZ"},       {kExpandSz, "REG_EXPAND_SZ"}, {kBinary, "REG_BINARY"},
    {kDword, "REG_DWORD"}, {kMultiSz, "REG_MULTI_SZ"},   {kQword, "REG_QWORD"},
};

// Turns one {"type", "data"} object into a value. A wrong form is an error and not a skipped
// value: Load then fails as a whole, so Update cannot write the file back without the entry it did
// not understand.
Result<StoredValue> DecodeValue(const std::string& name, const Value& v) {
  auto bad = [&] { return Fail(lib::errors::Errorf("value %q: bad stored form", name)); };
  const Value* t = v.Find("type");
  const Value* data = v.Find("data");
  if (!t || !t->IsString() || !data) return bad();
  StoredValue out;
  out.name = name;
  // A type name that is not in the table leaves kNone, which the switch rejects.
  for (auto& [code, text] : kTypeNames)
    if (t->Text() == text) out.type = code;
  switch (out.type) {
    case kSz:
    case kExpandSz:
      if (!data->IsString()) return bad();
      out.str = data->Text();
      break;
    case kDword:
    case kQword: {
      auto n = data->AsUint64();
      // A REG_DWORD holds 32 bits: 4294967295 passes and 4294967296 is refused.
      if (!n || (out.type == kDword && *n > 0xFFFFFFFFu)) return bad();
      out.num = *n;
      break;
    }
    case kMultiSz:
      if (!data->IsArray()) return bad();
      for (auto& s : data->AsArray()) {
        if (!s.IsString()) return bad();
        out.strs.push_back(s.Text());
      }
      break;
    case kBinary: {
      if (!data->IsString()) return bad();
      auto b = lib::encoding::base64::DecodeString(data->Text());
      if (!b) return bad();
      out.bin.assign(b->begin(), b->end());
      break;
    }
    default: return bad();
  }
  return out;
}

Result<Doc> Load(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    // No file is an empty registry; one that cannot be read is not.
    std::error_code ec;
    // A check that itself fails, as in a folder that may not be searched, sets ec and goes on to
    // the error below, so it is not mistaken for an empty registry.
    if (!std::filesystem::exists(path, ec) && !ec) return Doc{};
    int e = errno;
    if (::access(path.c_str(), R_OK) != 0) e = errno;
    // EACCES is the fallback when errno gives no cause.
    return Fail(lib::errors::PathError("open", path, e ? e : EACCES));
  }
  std::stringstream ss;
  ss << f.rdbuf();
  std::string text = ss.str();
  // A file of no bytes counts as an empty registry too, and is not passed to the parser as bad
  // JSON.
  if (text.empty()) return Doc{};
  auto wrap = [&](const Error& e) { return Fail(lib::errors::Wrapf(e, "registry file %s", path)); };
  auto root = Value::Parse(text);
  if (!root) return wrap(root.error());
  if (!root->IsObject()) return wrap(lib::errors::New("not an object"));
  Doc d;
  for (auto& [kp, kv] : root->AsObject()) {
    if (!kv.IsObject()) return wrap(lib::errors::Errorf("key %q: not an object", kp));
    StoredKey k{kp, {}};
    for (auto& [vn, vv] : kv.AsObject()) {
      auto sv = DecodeValue(vn, vv);
      if (!sv) return wrap(sv.error());
      k.values.push_back(std::move(*sv));
    }
    d.push_back(std::move(k));
  }
  return d;
}

// The inverse of Load: the same type names and data forms, with keys and values in document order.
// A key without values is written as an empty object and so survives the round trip.
std::string Encode(const Doc& d) {
  Value root = Value::MakeObject();
  for (auto& k : d) {
    Value kv = Value::MakeObject();
    for (auto& v : k.values) {
      Value entry = Value::MakeObject();
      for (auto& [code, text] : kTypeNames)
        if (code == v.type) entry.Set("type", Value::String(text));
      switch (v.type) {
        case kSz:
        case kExpandSz: entry.Set("data", Value::String(v.str)); break;
        case kDword:
        case kQword: entry.Set("data", Value::Uint(v.num)); break;
        case kMultiSz: {
          Value a = Value::MakeArray();
          for (auto& s : v.strs) a.Append(Value::String(s));
          entry.Set("data", std::move(a));
          break;
        }
        case kBinary:
          entry.Set("data", Value::String(lib::encoding::base64::EncodeToString(
                                std::string_view(reinterpret_cast<const char*>(v.bin.data()), v.bin.size()))));
          break;
      }
      kv.AsObject().emplace_back(v.name, std::move(entry));
    }
    root.AsObject().emplace_back(k.path, std::move(kv));
  }
  return root.Encode() + "\n";
}

// Runs fn on the file's contents under the process lock and the file lock, and
// writes the result back when fn succeeds and changed something.
Error Update(const std::string& path, const std::function<Result<bool>(Doc&)>& fn) {
  // Held for the whole of load, fn and write, so fn must not call anything that takes g_mu.
  lib::sync::MutexLock l(g_mu);
  // The machine-wide file is written by administrators and read by every account; an
  // account's own file is its alone.
  const bool shared = path == MachineFilePath();
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (!ec && shared) {
      // Sets the mode outright, since the umask may have narrowed it and other accounts must be
      // able to reach the file. Only the last folder is changed, and a failure here does not stop
      // the update.
      std::filesystem::permissions(folder, std::filesystem::perms(0755), ec);
      ec.clear();
    }
  }
  // The lock is taken on a file of its own beside the data. If the folder could not be made above,
  // this open is what fails and reports it.
  int lk = ::open((path + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (lk < 0) return lib::errors::PathError("open", path + ".lock", errno);
  struct Unlock {
    int fd;
    // Closing the descriptor gives up the lock, on each way out of the function.
    ~Unlock() { ::close(fd); }
  } unlock{lk};
  while (::flock(lk, LOCK_EX) != 0)
    if (errno != EINTR) return lib::errors::PathError("lock", path + ".lock", errno);
  // Loaded only once the lock is held, so fn works on what the last writer left and no other
  // update is lost.
  auto d = Load(path);
  if (!d) return d.error();
  auto changed = fn(*d);
  if (!changed) return changed.error();
  // An unchanged document is not written, so creating a key that exists leaves the file as it was.
  if (!*changed) return {};
  return lib::fs::WriteFileDurably(path, Encode(*d), shared ? 0644u : 0600u);
}

// Before the machine-wide file existed, an administrator's machine-wide values (a
// device ID override, the hardware UUID's entropy keys) lived in that account's own
// file. The first administrator's process to find no machine-wide file carries them
// over, so the device keeps its ID across the change.
void AdoptEarlierMachineKeys() {
  static std::once_flag once;
  // Tried once per process, before the first use of the machine-wide file through FileFor. A
  // process without administrator rights does nothing here.
  std::call_once(once, [] {
    if (::geteuid() != 0) return;
    const std::string machine = MachineFilePath(), user = UserFilePath();
    std::error_code ec;
    // Equal paths mean that QUARN_REGISTRY_FILE is set. A machine-wide file that already exists is
    // not added to.
    if (machine == user || std::filesystem::exists(machine, ec)) return;
    // A failed carry-over changes nothing: the values stay in the account's own file,
    // and the next process tries again.
    if (AdoptMachineKeys(user, machine)) return;
  });
}

// Must be called before Update, not in its callback: the carry-over runs an Update of its own.
std::string FileFor(std::string_view fullPath) {
  if (!MachineWide(fullPath)) return UserFilePath();
  AdoptEarlierMachineKeys();
  return MachineFilePath();
}

Result<Doc> Read(std::string_view fullPath) { return Load(FileFor(fullPath)); }

// The pointer goes into d and is good only until d gains or loses keys.
StoredKey* FindKey(Doc& d, std::string_view path) {
  for (auto& k : d)
    if (EqualFold(k.path, path)) return &k;
  return nullptr;
}

constexpr const char* kHardwareConfigKey = "HKEY_LOCAL_MACHINE\\SYSTEM\\HardwareConfig";
constexpr const char* kLastConfig = "LastConfig";

// Only administrators may read the hardware UUID, yet the device ID built from it must
// be the same for every account: what an administrator's process read is kept in the
// machine-wide file, and accounts that cannot read it take the kept one.
std::string KeptHardwareConfig(const std::string& read) {
  const std::string path = MachineFilePath();
  // A file that cannot be loaded gives the same empty text as a missing value, so the caller sees
  // no error.
  auto stored = [&]() -> std::string {
    auto d = Load(path);
    if (!d) return {};
    if (StoredKey* k = FindKey(*d, kHardwareConfigKey))
      for (auto& v : k->values)
        if (EqualFold(v.name, kLastConfig) && (v.type == kSz || v.type == kExpandSz)) return v.str;
    return {};
  };
  if (read.empty()) return stored();
  {
    // One write per file and value in a process; every later look finds it kept.
    static lib::sync::Mutex mu;
    static std::set<std::pair<std::string, std::string>> kept GUARDED_BY(mu);
    lib::sync::MutexLock l(mu);
    // The pair is marked before the write is tried, so a process that may not write the file tries
    // once and not on every lookup. A new path, as in a test, or a new value is a new pair.
    if (!kept.insert({path, read}).second) return read;
  }
  // Usually the value is already there, and the write with its file lock is avoided.
  if (stored() == read) return read;
  Update(path, [&](Doc& d) -> Result<bool> {
    StoredKey* k = FindKey(d, kHardwareConfigKey);
    if (!k) k = &d.emplace_back(StoredKey{kHardwareConfigKey, {}});
    for (auto& v : k->values)
      if (EqualFold(v.name, kLastConfig)) {
        v.type = kSz;
        v.str = read;
        return true;
      }
    k->values.push_back(StoredValue{kLastConfig, kSz, read, 0, {}, {}});
    return true;
  }).Ignore();  // an account that may not write the file reads the value itself
  return read;
}

// A key exists when it is stored or when a longer path runs through it: storing only
// "HKEY_USERS\A\B" makes "HKEY_USERS\A" exist as well. Callers pass the system document in because
// it cannot be built under Update's lock.
bool KeyExists(const Doc& file, const Doc& sys, std::string_view path) {
  if (Split(path).size() <= 1) return true;  // a root
  std::string_view rest;
  for (const Doc* d : {&file, &sys})
    for (auto& k : *d)
      if (EqualFold(k.path, path) || Under(k.path, path, &rest)) return true;
  return false;
}

}  // namespace

const Error& ErrUnexpectedType() {
  static const Error e = lib::errors::New("unexpected key value type");
  return e;
}

// Compares with the error that lookups here return for a missing key or value alike.
bool IsNotExist(const Error& e) { return lib::errors::Is(e, NotExist()); }

void SetDefaultView(uint32_t viewFlag) {
  lib::sync::MutexLock l(g_mu);
  // Anything but the 32-bit flag, zero included, selects the 64-bit view.
  g_defaultView = viewFlag == kWow64_32Key ? kWow64_32Key : kWow64_64Key;
}

struct Key::Stored {
  StoredValue v;
};

// Checks that the key exists but keeps nothing open. If the key is deleted later, the methods of
// the returned Key report it as not existing.
Result<Key> Key::Open(Root root, std::string_view path, uint32_t access) {
  std::string full = FullPath(root, path, access);
  auto file = Read(full);
  if (!file) return Fail(file.error());
  if (!KeyExists(*file, SystemDoc(), full)) return Fail(NotExist());
  return Key(std::move(full), access);
}

// Stores an entry for the key itself, with no values and without entries for its parents, which
// exist through its path. A key that exists already is a success, told apart by existed, which may
// be null.
Result<Key> Key::Create(Root root, std::string_view path, uint32_t access, bool* existed) {
  std::string full = FullPath(root, path, access);
  // Built before Update, since it takes g_mu and the callback runs with g_mu held.
  Doc sys = SystemDoc();
  bool was = false;
  Error e = Update(FileFor(full), [&](Doc& d) -> Result<bool> {
    was = KeyExists(d, sys, full);
    if (was) return false;
    d.push_back(StoredKey{full, {}});
    return true;
  });
  if (e) return Fail(e);
  if (existed) *existed = was;
  return Key(std::move(full), access);
}

// The lookup behind the typed getters. It loads the file afresh, so changes by other processes
// show. A missing key and a missing value give the same error.
Result<Key::Stored> Key::Find(std::string_view name) const {
  if (!(access_ & kQueryValue)) return Fail(Denied());
  auto file = Read(path_);
  if (!file) return Fail(file.error());
  Doc sys = SystemDoc();
  // The file comes first, so where both documents hold a name the file's value is returned.
  for (Doc* d : {&*file, &sys}) {
    if (StoredKey* k = FindKey(*d, path_))
      for (auto& v : k->values)
        if (EqualFold(v.name, name)) return Stored{v};
  }
  return Fail(NotExist());
}

Result<std::string> Key::GetStringValue(std::string_view name) const {
  auto s = Find(name);
  if (!s) return Fail(s.error());
  // An expandable string is returned as stored, with its variables not replaced.
  if (s->v.type != kSz && s->v.type != kExpandSz) return Fail(ErrUnexpectedType());
  return s->v.str;
}

Result<uint64_t> Key::GetIntegerValue(std::string_view name) const {
  auto s = Find(name);
  if (!s) return Fail(s.error());
  // Both widths are accepted, so a caller cannot tell from the number which one was stored.
  if (s->v.type != kDword && s->v.type != kQword) return Fail(ErrUnexpectedType());
  return s->v.num;
}

Result<std::vector<uint8_t>> Key::GetBinaryValue(std::string_view name) const {
  auto s = Find(name);
  if (!s) return Fail(s.error());
  if (s->v.type != kBinary) return Fail(ErrUnexpectedType());
  return s->v.bin;
}

Result<std::vector<std::string>> Key::GetStringsValue(std::string_view name) const {
  auto s = Find(name);
  if (!s) return Fail(s.error());
  if (s->v.type != kMultiSz) return Fail(ErrUnexpectedType());
  return s->v.strs;
}

Result<ValueType> Key::GetValueType(std::string_view name) const {
  auto s = Find(name);
  if (!s) return Fail(s.error());
  return static_cast<ValueType>(s->v.type);
}

Result<std::vector<std::string>> Key::ReadValueNames() const {
  if (!(access_ & kQueryValue)) return Fail(Denied());
  auto file = Read(path_);
  if (!file) return Fail(file.error());
  Doc sys = SystemDoc();
  if (!KeyExists(*file, sys, path_)) return Fail(NotExist());
  std::vector<std::string> names;
  // System names come first. A name that the file holds too is listed once, in the system's
  // spelling.
  for (Doc* d : {&sys, &*file}) {
    if (StoredKey* k = FindKey(*d, path_))
      for (auto& v : k->values)
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return EqualFold(n, v.name); }))
          names.push_back(v.name);
  }
  return names;
}

Result<std::vector<std::string>> Key::ReadSubKeyNames() const {
  if (!(access_ & kEnumerateSubKeys)) return Fail(Denied());
  auto file = Read(path_);
  if (!file) return Fail(file.error());
  Doc sys = SystemDoc();
  if (!KeyExists(*file, sys, path_)) return Fail(NotExist());
  std::vector<std::string> names;
  std::string_view rest;
  // Looks at paths below this one and keeps their next part, so "A\B\C" and "A\B\D" both give "B"
  // under "A", listed once. Subkeys that exist only through deeper paths are therefore found as
  // well.
  for (Doc* d : {&*file, &sys})
    for (auto& k : *d)
      if (Under(k.path, path_, &rest)) {
        std::string first(rest.substr(0, rest.find('\\')));
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return EqualFold(n, first); }))
          names.push_back(first);
      }
  // Sorted without regard to case, so the order does not depend on the order of keys in the file.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
  });
  return names;
}

// data must point to the type that the case for type casts to, and for both integer types that is
// a uint64_t. The copy is made here, so the caller's object need only last for the call.
Error Key::Set(std::string_view name, uint32_t type, const void* data) const {
  if (!(access_ & kSetValue)) return Denied();
  StoredValue nv;
  nv.name = std::string(name);
  nv.type = type;
  switch (type) {
    case kSz:
    case kExpandSz: nv.str = *static_cast<const std::string*>(data); break;
    case kDword:
    case kQword: nv.num = *static_cast<const uint64_t*>(data); break;
    case kMultiSz: nv.strs = *static_cast<const std::vector<std::string>*>(data); break;
    case kBinary: nv.bin = *static_cast<const std::vector<uint8_t>*>(data); break;
  }
  Doc sys = SystemDoc();
  if (StoredKey* k = FindKey(sys, path_))
    for (auto& v : k->values)
      if (EqualFold(v.name, name)) return Denied();  // system values are read-only
  return Update(FileFor(path_), [&](Doc& d) -> Result<bool> {
    // The key may have been deleted since it was opened; setting a value does not bring it back.
    if (!KeyExists(d, sys, path_)) return Fail(NotExist());
    StoredKey* k = FindKey(d, path_);
    // A key that exists only through a subkey or a system value has no entry in the file yet.
    if (!k) k = &d.emplace_back(StoredKey{path_, {}});
    for (auto& v : k->values)
      if (EqualFold(v.name, name)) {
        // nv is moved from on either path, which is sound because Update runs the callback at most
        // once.
        nv.name = v.name;  // keeps the case it was first written with
        v = std::move(nv);
        return true;
      }
    k->values.push_back(std::move(nv));
    return true;
  });
}

Error Key::SetStringValue(std::string_view name, std::string_view value) const {
  std::string s(value);
  return Set(name, kSz, &s);
}
Error Key::SetExpandStringValue(std::string_view name, std::string_view value) const {
  std::string s(value);
  return Set(name, kExpandSz, &s);
}
Error Key::SetDWordValue(std::string_view name, uint32_t value) const {
  // Widened first: Set reads eight bytes through the pointer, more than a uint32_t has.
  uint64_t v = value;
  return Set(name, kDword, &v);
}
Error Key::SetQWordValue(std::string_view name, uint64_t value) const { return Set(name, kQword, &value); }
Error Key::SetBinaryValue(std::string_view name, std::span<const uint8_t> value) const {
  std::vector<uint8_t> v(value.begin(), value.end());
  return Set(name, kBinary, &v);
}
Error Key::SetStringsValue(std::string_view name, const std::vector<std::string>& value) const {
  return Set(name, kMultiSz, &value);
}

// System values are refused as in Set. Removing the last value leaves the key in place without
// values.
Error Key::DeleteValue(std::string_view name) const {
  if (!(access_ & kSetValue)) return Denied();
  Doc sys = SystemDoc();
  if (StoredKey* k = FindKey(sys, path_))
    for (auto& v : k->values)
      if (EqualFold(v.name, name)) return Denied();
  return Update(FileFor(path_), [&](Doc& d) -> Result<bool> {
    StoredKey* k = FindKey(d, path_);
    // A key that exists only through its subkeys has no entry, so it has no value to delete
    // either.
    if (!k) return Fail(NotExist());
    auto it = std::find_if(k->values.begin(), k->values.end(), [&](const StoredValue& v) { return EqualFold(v.name, name); });
    if (it == k->values.end()) return Fail(NotExist());
    k->values.erase(it);
    return true;
  });
}

// Deletes a key with its values, but only when nothing lies below it. Parents without an entry of
// their own go with it: if "A\B\C" is the only stored path, deleting it makes "A\B" vanish too.
Error DeleteKey(Root root, std::string_view path, uint32_t viewFlags) {
  std::string full = FullPath(root, path, viewFlags);
  Doc sys = SystemDoc();
  std::string_view rest;
  // A key that holds a system value, or lies above one, cannot go: with a product name known,
  // deleting "SOFTWARE\Microsoft" is denied.
  for (auto& k : sys)
    if (EqualFold(k.path, full) || Under(k.path, full, &rest)) return Denied();
  return Update(FileFor(full), [&](Doc& d) -> Result<bool> {
    for (auto& k : d)
      if (Under(k.path, full, &rest)) return Fail(Denied());  // has subkeys
    auto it = std::find_if(d.begin(), d.end(), [&](const StoredKey& k) { return EqualFold(k.path, full); });
    if (it == d.end()) return Fail(NotExist());
    d.erase(it);
    return true;
  });
}

// Finds KEY=value in text of the os-release form, by lines; an absent key and an empty value both
// give an empty text.
std::string OsReleaseField(std::string_view text, std::string_view key) {
  size_t i = 0;
  std::string found;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view line = text.substr(i, j - i);
    i = j + 1;
    // The equals sign must follow the key at once, so "VERSION" does not match a "VERSION_ID="
    // line. The size test comes first and keeps the index in range.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
      std::string_view v = line.substr(key.size() + 1);
      std::string out;
      if (!v.empty() && (v[0] == '"' || v[0] == '\'')) {
        char q = v[0];
        // Stops at the matching quote and ignores what follows it. In double quotes a backslash
        // yields the next character itself, so "a\"b" gives a"b; in single quotes it is an
        // ordinary character.
        for (size_t k = 1; k < v.size() && v[k] != q; k++) {
          if (q == '"' && v[k] == '\\' && k + 1 < v.size()) k++;
          out += v[k];
        }
      } else {
        out = Trim(std::string(v));
      }
      found = out;  // a later line wins
    }
  }
  return found;
}

System ReadSystem() {
  System s;
  std::string osr = ReadText("/etc/os-release");
  // The second path is tried when the first is missing, unreadable or empty.
  if (osr.empty()) osr = ReadText("/usr/lib/os-release");
  s.productName = OsReleaseField(osr, "NAME");
  s.releaseId = OsReleaseField(osr, "VERSION_ID");
  struct utsname u {};
  if (::uname(&u) == 0) s.currentBuild = u.release;
  std::string id = Trim(ReadText("/etc/machine-id"));
  // Only 32 hexadecimal digits are accepted. They are cut at 8, 12, 16 and 20 into the 8-4-4-4-12
  // form: "0123456789abcdef0123456789abcdef" becomes "01234567-89ab-cdef-0123-456789abcdef".
  if (id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    s.machineGuid = id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" + id.substr(16, 4) + "-" + id.substr(20);
  std::string uuid = Trim(ReadText("/sys/class/dmi/id/product_uuid"));
  // An account that may not read the file gets an empty text and no braces, so that
  // KeptHardwareConfig looks up the kept value instead.
  if (!uuid.empty()) s.lastConfig = "{" + uuid + "}";
  return s;
}

// std::nullopt brings back the real values, which the override does not touch.
void SetSystemForTest(std::optional<System> s) {
  lib::sync::MutexLock l(g_mu);
  g_systemOverride = std::move(s);
}

// Copies the shared keys of one file into another and leaves the source as it is. A missing
// source, or one with only user keys, is a success that writes nothing.
Error AdoptMachineKeys(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!std::filesystem::exists(from, ec)) return {};
  auto old = Load(from);
  if (!old) return old.error();
  Doc carried;
  for (auto& k : *old)
    if (MachineWide(k.path)) carried.push_back(k);
  if (carried.empty()) return {};
  return Update(to, [&](Doc& d) -> Result<bool> {
    bool changed = false;
    for (auto& k : carried) {
      bool present = false;
      // Keys are carried whole: one that the target already has keeps its own values, and none are
      // merged in. This is decided under Update's lock, so a key written meanwhile by another
      // process is not overwritten.
      for (auto& e : d) present = present || EqualFold(e.path, k.path);
      if (!present) {
        d.push_back(k);
        changed = true;
      }
    }
    return changed;
  });
}

}  // namespace lib::registry

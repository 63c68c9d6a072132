/*
 * Builds the tree through which a backup sees its source folders, and reads the disk through it. A
 * root path is made well-formed, turned into a path inside the tree and mounted there by AddChild;
 * virtual directories exist only in memory, while a real node holds a disk path and has no
 * children of its own. newVfs_CollectWarnings then shortens the tree, so that a lone root does not
 * sit under a chain of parents. Lookups go through search, which descends as far as the nodes
 * match and leaves the rest of the path to be joined to the real node's disk path.
 */
#include <fcntl.h>
#include <re2/re2.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "engine1/pipe/pipe.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/sync/thread_safety.h"

namespace engine1::pipe {

using lib::Error;
namespace errors = lib::errors;

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }

// Lexical cleaning of a Windows path: "/" becomes "\", "." and ".." and redundant
// separators go; a drive, share or device prefix is kept as it stands.
std::string CleanWindows(std::string_view in) {
  std::string s(in);
  std::replace(s.begin(), s.end(), '/', '\\');
  size_t vol = 0;
  // Tested before the share form, which also begins with two backslashes: otherwise "\\?\C:\a"
  // would be read as a share on a server named "?".
  if (s.size() >= 4 && s[0] == '\\' && s[1] == '\\' && (s[2] == '?' || s[2] == '.') && s[3] == '\\') {
    vol = 4;
  } else if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    // The prefix covers server and share. For "\\srv\share\a\..\b" it ends at 11, the rest
    // "\a\..\b" is cleaned to "\b", and the result is "\\srv\share\b".
    size_t i = 2;
    while (i < s.size() && s[i] != '\\') ++i;
    if (i < s.size()) ++i;
    while (i < s.size() && s[i] != '\\') ++i;
    vol = i;
  } else if (s.size() >= 2 && s[1] == ':') {
    vol = 2;
  }
  std::string rest = s.substr(vol);
  std::string out = s.substr(0, vol);
  if (!rest.empty()) {
    std::replace(rest.begin(), rest.end(), '\\', '/');
    std::string cleaned = lib::fs::Clean(rest);
    std::replace(cleaned.begin(), cleaned.end(), '/', '\\');
    // A rest that cleans to "." adds nothing after a prefix, so "C:." gives "C:"; without a prefix
    // the "." is itself the answer.
    if (cleaned != "." || out.empty()) out += cleaned;
  }
  if (out.empty()) return std::string(".");
  return out;
}

// The views point into p, which must outlive them. "a" and "a/" both give an empty second part, so
// a caller that must tell them apart has to look for the separator itself.
std::pair<std::string_view, std::string_view> SplitFirst(std::string_view p, char sep) {
  size_t i = p.find(sep);
  if (i == std::string_view::npos) return {p, {}};
  return {p.substr(0, i), p.substr(i + 1)};
}

// The separator is added only when a does not end in one: "/" and "etc" give "/etc", not "//etc".
std::string JoinWith(std::string_view a, std::string_view b, char sep) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  if (out.back() != sep) out += sep;
  out += b;
  return out;
}

// Guards the reader returned by Reader(), which listing threads and SetDirReaderForTest may reach
// at once.
lib::sync::Mutex readerMu;
DirReader& Reader() {
  static DirReader r;
  return r;
}

}  // namespace

// A root loses its slash too: "/" becomes empty and "C:\" becomes "C:". makeWellFormedDiskPath
// puts it back, while makeVfsPath relies on its absence.
std::string stripTrailingDirectorySlashes(std::string_view p, PathStyle style) {
  while (!p.empty() && (style.windows ? IsSep(p.back()) : p.back() == style.sep)) p.remove_suffix(1);
  return std::string(p);
}

std::string driveLettersUppercase(std::string_view p) {
  std::string s(p);
  if (s.size() >= 2 && s[1] == ':' && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 32);
  return s;
}

std::string filterSpecialPathCharacters(std::string_view p) {
  std::string out;
  for (char c : p) {
    switch (c) {
      case ':': case '*': case '?': case '"': case '<': case '>': case '|': out += "__"; break;
      default: out += c;
    }
  }
  return out;
}

// On the "/" style, a path of nothing but slashes is stripped to empty and comes back as "/".
std::string makeWellFormedDiskPath(std::string_view p, PathStyle style) {
  if (p == "/") return std::string(p);
  std::string s = stripTrailingDirectorySlashes(p, style);
  if (!style.windows) return s.empty() ? "/" : lib::fs::Clean(s);
  static const re2::RE2 bareDrive(R"(^[a-zA-Z]:$)");
  static const re2::RE2 shareRoot(R"(^\\\\[^\\]+\\[^\\]+$)");
  static const re2::RE2 shadowRoot(R"(^\\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy\d+$)");
  if (!re2::RE2::FullMatch(s, bareDrive)) s = CleanWindows(s);
  // "C:" alone means the current directory of that drive, so the backslash stripped above has to
  // return for a root. The share pattern also matches "\\?\C:", which becomes "\\?\C:\".
  if (re2::RE2::FullMatch(s, shareRoot) || re2::RE2::FullMatch(s, bareDrive) || re2::RE2::FullMatch(s, shadowRoot))
    s += '\\';
  return s;
}

std::string makeVfsPath(std::string_view diskPath, const filter::rewrite::RewriteRootPathSet& rewrites,
                        PathStyle style) {
  std::string v = stripTrailingDirectorySlashes(rewrites.Apply(diskPath), style);
  if (!style.windows) return v;
  // The drive letter is raised first, because it is recognized by the colon that the filter then
  // replaces: "c:\a" becomes "C:\a", then "C__\a".
  return filterSpecialPathCharacters(driveLettersUppercase(v));
}

std::string VfsVirtualDirInfo::Name() const {
  size_t i = fullVfsPath_.rfind(sep_);
  return i == std::string::npos ? fullVfsPath_ : fullVfsPath_.substr(i + 1);
}

// An engaged children map, even an empty one, is what marks a node as virtual; Real leaves it
// unset. The lookups tell the two kinds apart by this alone.
std::unique_ptr<Vfs> Vfs::Virtual(PathStyle style) {
  auto v = std::make_unique<Vfs>();
  v->children.emplace();
  v->style = style;
  return v;
}

std::unique_ptr<Vfs> Vfs::Real(std::string realpath, PathStyle style) {
  auto v = std::make_unique<Vfs>();
  v->realpath = std::move(realpath);
  v->style = style;
  return v;
}

// Mounts node at vfsPath, making virtual parents on the way. Once a parent is newly made nothing
// below it can conflict, so a refused mount leaves no empty parents behind.
Error Vfs::AddChild(std::string_view vfsPath, std::unique_ptr<Vfs> node) {
  const char sep = style.sep;
  Vfs* cur = this;
  std::string_view rest = vfsPath;
  while (true) {
    auto [comp, after] = SplitFirst(rest, sep);
    // Asked of rest itself, since an empty "after" would also come from a trailing separator.
    bool last = rest.find(sep) == std::string_view::npos;
    std::string name(comp);
    if (!last) {
      if (!cur->children) return errors::New("A parent directory is already selected");
      auto& slot = (*cur->children)[name];
      if (!slot) slot = Vfs::Virtual(style);
      cur = slot.get();
      rest = after;
      continue;
    }
    if (!cur->children) {
      return errors::Errorf("Mount path conflict: Can't mount path '%s' inside real directory '%s'!", vfsPath,
                            cur->realpath);
    }
    auto it = cur->children->find(name);
    if (it == cur->children->end()) {
      cur->children->emplace(name, std::move(node));
      return {};
    }
    Vfs& existing = *it->second;
    if (!node->realpath.empty() && existing.children) {
      std::string inside;
      for (const auto& [child, _] : *existing.children) {
        if (!inside.empty()) inside += ", ";
        inside += JoinWith(vfsPath, child, sep);
      }
      std::string real = node->realpath;
      // The new real directory takes the place of the virtual one and drops the mounts below it,
      // so here the tree has changed although an error is returned. It happens when a parent comes
      // after its child, as "/b/../a" sorts after "/a/b" but is cleaned to "/a".
      it->second = std::move(node);
      return errors::Errorf("Mount path conflict: Can't mount path '%s' inside real directory '%s'!", inside, real);
    }
    return errors::New("Selected multiple times");
  }
}

// The leading "/" of a path gives an empty first component. An empty name that is an only child is
// merged into its parent; beside siblings, as with a share next to "C__", it is renamed to the
// first free "__BLANK__DIR__" number, starting at 00000001.
void flattenEmptyComponents(Vfs& node) {
  if (!node.children) return;
  auto it = node.children->find("");
  if (it == node.children->end()) return;
  if (node.children->size() == 1) {
    // The child is taken out before the reset, which destroys the map that owned it.
    std::unique_ptr<Vfs> child = std::move(it->second);
    node.children.reset();
    node.realpath = std::move(child->realpath);
    node.children = std::move(child->children);
  } else {
    std::unique_ptr<Vfs> child = std::move(it->second);
    node.children->erase(it);
    for (int n = 1;; ++n) {
      std::string name = lib::fmt::Sprintf("__BLANK__DIR__%08d", n);
      if (!node.children->contains(name)) {
        node.children->emplace(name, std::move(child));
        break;
      }
    }
  }
  if (!node.children) return;
  for (auto& [_, child] : *node.children) flattenEmptyComponents(*child);
}

std::pair<std::vector<std::string>, std::unique_ptr<Vfs>> newVfs_CollectWarnings(
    std::vector<std::string> roots, const filter::rewrite::RewriteRootPathSet& rewrites, PathStyle style) {
  // Puts a parent written plainly before its children: "/a" is mounted first, and "/a/b" is then
  // refused with a warning.
  std::sort(roots.begin(), roots.end());
  std::vector<std::string> warnings;
  auto top = Vfs::Virtual(style);
  for (const auto& root : roots) {
    std::string disk = makeWellFormedDiskPath(root, style);
    std::string vfsPath = makeVfsPath(disk, rewrites, style);
    if (auto err = top->AddChild(vfsPath, Vfs::Real(disk, style)))
      warnings.push_back(lib::fmt::Sprintf("Invalid path '%s': %s", disk, err.Text()));
  }
  flattenEmptyComponents(*top);
  std::string name = "ROOT";
  // Lifts only children until the tree branches or becomes real. "/home/u/docs" ends as a real
  // top, wrapped below under "docs"; "/a/x" and "/a/y" leave a top holding x and y; "/" is already
  // real after flattening and is wrapped as "ROOT".
  while (top->children && top->children->size() == 1) {
    auto it = top->children->begin();
    std::string childName = it->first;
    std::unique_ptr<Vfs> child = std::move(it->second);
    if (!child->children) name = childName;
    top->children.reset();
    top->realpath = std::move(child->realpath);
    top->children = std::move(child->children);
  }
  // The top handed out is a virtual directory in every case, so a real one gets a parent to carry
  // its name.
  if (!top->children) {
    auto wrapper = Vfs::Virtual(style);
    wrapper->children->emplace(name, std::move(top));
    top = std::move(wrapper);
  }
  return {std::move(warnings), std::move(top)};
}

std::unique_ptr<Vfs> NewVfs(std::vector<std::string> roots, const filter::rewrite::RewriteRootPathSet& rewrites,
                            PathStyle style) {
  auto [warnings, vfs] = newVfs_CollectWarnings(std::move(roots), rewrites, style);
  for (const auto& w : warnings) filter::WriteWhole(2, w + "\n");
  // A structured binding is not moved from implicitly, and a unique_ptr cannot be copied.
  return std::move(vfs);
}

// With a real node at "docs", "docs/a/b" yields that node, "docs" consumed and "a/b" as the rest.
// A component that is not found stays in the rest, and the node is then the last virtual one
// reached.
Vfs::SearchResult Vfs::search(std::string_view vfsPath) const {
  const Vfs* cur = this;
  std::string consumed;
  std::string_view rest = vfsPath;
  while (cur->children && !rest.empty()) {
    auto [comp, after] = SplitFirst(rest, style.sep);
    auto it = cur->children->find(std::string(comp));
    if (it == cur->children->end()) break;
    consumed = JoinWith(consumed, comp, style.sep);
    cur = it->second.get();
    rest = after;
  }
  return {cur, std::move(consumed), std::string(rest)};
}

// Empty for a virtual directory, which has no place on disk.
std::string Vfs::Diskpath(std::string_view vfsPath) const {
  auto r = search(vfsPath);
  if (r.node->children) return "";
  return JoinWith(r.node->realpath, r.rest, style.sep);
}

lib::Result<Vfs::StatResult> Vfs::LStat(std::string_view vfsPath) const {
  auto r = search(vfsPath);
  if (r.node->children) {
    return StatResult{std::make_shared<VfsVirtualDirInfo>(std::string(vfsPath), "", style.sep), ""};
  }
  std::string disk = r.rest.empty() ? r.node->realpath : JoinWith(r.node->realpath, r.rest, style.sep);
  auto info = lib::fs::Lstat(disk);
  if (!info) return lib::Fail(info.error());
  return StatResult{std::move(*info), std::move(disk)};
}

// Gives one result per name, in the order of names: callers pair the two lists by index, so a name
// that is no child gets an error instead of being skipped.
std::vector<lib::Result<Vfs::StatResult>> Vfs::LStatChildren(std::string_view vfsPath,
                                                             const std::vector<std::string>& names) const {
  std::vector<lib::Result<StatResult>> out;
  out.reserve(names.size());
  auto r = search(vfsPath);
  int dirfd = -1;
  std::string folder;
  if (!r.node->children) {
    folder = r.rest.empty() ? r.node->realpath : JoinWith(r.node->realpath, r.rest, style.sep);
    // O_PATH needs no read permission on the folder. If the open fails, or on the Windows style,
    // dirfd stays negative and each child goes through LStat by its full path.
    if (style.sep == '/') dirfd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  for (const auto& name : names) {
    std::string child = vfsPath.empty() ? name : std::string(vfsPath);
    if (!vfsPath.empty() && !name.empty()) child += style.sep + name;
    if (child == vfsPath) {
      out.push_back(lib::Fail(errors::New("not a child")));
      continue;
    }
    if (dirfd < 0) {
      out.push_back(LStat(child));
      continue;
    }
    auto info = lib::fs::LstatIn(dirfd, folder, name);
    if (!info) {
      out.push_back(lib::Fail(info.error()));
      continue;
    }
    out.push_back(StatResult{std::move(*info), JoinWith(folder, name, style.sep)});
  }
  // A return added between the open and this line would leak the descriptor.
  if (dirfd >= 0) ::close(dirfd);
  return out;
}

lib::Result<std::vector<std::string>> Vfs::Subdirs(std::string_view vfsPath, const lib::context::Context& ctx) const {
  auto r = search(vfsPath);
  if (r.node->children) {
    std::vector<std::string> names;
    for (const auto& [name, _] : *r.node->children) names.push_back(name);
    return names;  // a map's order is byte order
  }
  return readRealDirNames(ctx, JoinWith(r.node->realpath, r.rest, style.sep));
}

lib::Result<std::vector<std::string>> readRealDirNames_once(std::string_view path) {
  {
    // An installed reader runs under the lock, so its calls are serialized, and its names are
    // returned in the order it gives them. Reads from disk happen after the lock is released and
    // may run in parallel.
    lib::sync::MutexLock l(readerMu);
    if (Reader()) return Reader()(path);
  }
  auto dir = lib::fs::Open(path);
  if (!dir) return lib::Fail(errors::Wrap(dir.error(), "Open"));
  auto names = (*dir)->Readdirnames(0);
  (*dir)->Close().Ignore();
  if (!names) return lib::Fail(errors::Wrap(names.error(), "Readdirnames"));
  std::sort(names->begin(), names->end());
  return std::move(*names);
}

// Tries again once, after 50 ms, when the error text says the resource is busy. The second read is
// made even if the sleep fails, and its outcome is final.
lib::Result<std::vector<std::string>> readRealDirNames(const lib::context::Context& ctx, std::string_view path) {
  auto r = readRealDirNames_once(path);
  if (!r && r.error().Text().find("resource busy") != std::string::npos) {
    lib::context::Sleep(ctx, std::chrono::milliseconds(50)).Ignore();
    return readRealDirNames_once(path);
  }
  return r;
}

// An empty reader brings back reading from disk.
void SetDirReaderForTest(DirReader r) {
  lib::sync::MutexLock l(readerMu);
  Reader() = std::move(r);
}

}  // namespace engine1::pipe

#include "engine1_cmd/tasks/search/search.h"

#include <unicode/uchar.h>

#include <cstdio>
#include <map>
#include <memory>
#include <re2/re2.h>

#include "engine1/repository/key.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "engine1/walk/walk.h"
#include "engine1_cmd/config/repo.h"
#include "lib/flags/flags.h"
#include "lib/flagstringslice/flagstringslice.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/utf8.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::tasks::search {

using quarnc::sz::Tr;

namespace {

// Every character mapped to its Unicode lower case.
std::string Lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    auto [r, n] = lib::json::DecodeRune(s);
    lib::json::AppendRune(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(r))));
    s.remove_prefix(n == 0 ? 1 : n);
  }
  return out;
}

// Text of a time that a result carries; the zero time for one a node lacks.
std::string TimeText(const lib::json::Time& t) { return engine1::repository::LongTimeText(t); }

}  // namespace

lib::Result<applyfilterFn> ChooseMatcher(const std::string& filename, bool byregex, bool exactmatch,
                                         bool caseignore) {
  if (byregex) {
    re2::RE2::Options opts;
    opts.set_log_errors(false);
    auto re = std::make_shared<const re2::RE2>(filename, opts);
    if (!re->ok()) return Fail(lib::errors::Errorf("error parsing regexp: %s", re->error()));
    return applyfilterFn([re](std::string_view name) { return re2::RE2::PartialMatch(name, *re); });
  }
  if (exactmatch && caseignore) {
    std::string want = Lower(filename);
    return applyfilterFn([want](std::string_view name) { return Lower(name) == want; });
  }
  if (exactmatch) return applyfilterFn([filename](std::string_view name) { return name == filename; });
  if (caseignore) {
    std::string want = Lower(filename);
    return applyfilterFn([want](std::string_view name) { return Lower(name).find(want) != std::string::npos; });
  }
  return applyfilterFn([filename](std::string_view name) { return name.find(filename) != std::string_view::npos; });
}

namespace {

// The search below one tree; path holds the folders down to it, and is shared by the
// whole search (a copy per level grew with the square of the depth).
lib::Result<std::vector<NodePath>> SearchBelow(const lib::context::Context& ctx, engine1::RepoAccess& repo,
                                               const engine1::ID& tree, const applyfilterFn& match,
                                               std::vector<std::string>& path, size_t depth, const WarnFn& warn) {
  auto say = [&](const std::string& line) {
    if (warn) warn(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
  };
  auto t = engine1::LoadTree(ctx, repo, tree);
  if (!t) return Fail(lib::errors::Errorf(Tr("Couldn't read tree data: %s"), t.error().Text()));
  std::vector<NodePath> found;
  found.reserve(64);
  if (!(*t)->Nodes) return found;
  for (const engine1::NodePtr& n : *(*t)->Nodes) {
    if (!n) continue;
    if (match(n->Name)) found.push_back(NodePath{path, *n});
    if (n->Type != "dir" || !n->Subtree) continue;
    if (depth > engine1::walk::kMaxDepth) {
      say(lib::fmt::Sprintf(Tr("Folder '%s' lies deeper than %d levels"), n->Name,
                            static_cast<int>(engine1::walk::kMaxDepth)));
      continue;
    }
    path.push_back(n->Name);
    auto sub = SearchBelow(ctx, repo, *n->Subtree, match, path, depth + 1, warn);
    path.pop_back();
    if (!sub) {
      // The search goes on without that folder, but says so: a silent gap would look
      // like "not there".
      say(lib::fmt::Sprintf(Tr("Couldn't load <%s/%s> for subdirectory '%s': %s"), "tree", n->Subtree->Str(),
                            n->Name, sub.error().Text()));
      continue;
    }
    for (NodePath& p : *sub) found.push_back(std::move(p));
  }
  return found;
}

}  // namespace

lib::Result<std::vector<NodePath>> SearchForFile(const lib::context::Context& ctx, engine1::RepoAccess& repo,
                                                 const engine1::ID& tree, const applyfilterFn& match,
                                                 const std::vector<std::string>& parentPath, const WarnFn& warn) {
  std::vector<std::string> path = parentPath;
  return SearchBelow(ctx, repo, tree, match, path, path.size() + 1, warn);
}

SearchResult ToSearchResult(const NodePath& p) {
  const engine1::Node& n = p.leafPath;
  SearchResult r;
  std::string path;
  for (const std::string& d : p.parentPath) path += d + "/";
  r.Path = path + n.Name;
  r.Name = n.Name;
  r.Type = n.Type;
  r.Mode = engine1::ModeString(n.Mode);
  r.ModTime = TimeText(n.ModTime);
  r.AccessTime = TimeText(n.AccessTime);
  r.ChangeTime = TimeText(n.ChangeTime);
  if (n.Type == "dir") r.Size = n.DirRecursiveCountKnown ? n.DirRecursiveBytes : 0;
  else r.Size = n.Size;
  return r;
}

lib::Result<Created> NewCmdSearch(config::GlobalOptions* global, const std::vector<std::string>& args) {
  auto cmd = std::make_unique<CmdSearch>(global);
  lib::flags::FlagSet fs("search", lib::flags::ErrorHandling::ExitOnError);
  lib::flagstringslice::FlagStringSlice ids;
  fs.Var(&ids, "snapshotId", "");
  fs.StringVar(&cmd->filename, "filename", "null", "filename to search");
  fs.BoolVar(&cmd->byregex, "byregex", false, "regular expression to match");
  fs.BoolVar(&cmd->caseignore, "caseignore", false, "ignore case");
  fs.BoolVar(&cmd->exactmatch, "exactmatch", false, "match filename exactly.");
  if (Error e = fs.Parse(args)) return Fail(e);
  cmd->snapshotId = ids.items;
  if (cmd->filename == "null") {
    return Fail(lib::errors::Errorf("filename to search missing. got these arguments %s",
                                    lib::flagstringslice::FormatList(args)));
  }
  return Created{std::move(cmd), fs.Args()};
}

Error CmdSearch::Execute(const lib::context::Context& ctx, const std::vector<std::string>&) {
  auto opened = config::OpenRepository(ctx, *global);
  if (!opened) return lib::errors::Errorf(Tr("Couldn't connect to Storage Vault: %s"), opened.error().Text());
  std::shared_ptr<engine1::repository::Repository> repo = *opened;
  struct Closer {
    engine1::repository::Repository& r;
    ~Closer() { r.Close().Ignore(); }
  } closer{*repo};
  if (Error e = repo->LoadIndex(ctx)) return e;

  auto match = ChooseMatcher(filename, byregex, exactmatch, caseignore);
  if (!match) return match.error();
  if (snapshotId.empty()) return lib::errors::New("No snapshot supplied");
  std::vector<engine1::ID> ids;
  for (const std::string& s : snapshotId) {
    auto id = config::ParseSelectedSnapshot(s);
    if (!id) return id.error();
    ids.push_back(*id);
  }
  config::MaybeBuildCache(ctx, *global, *repo, ids, [] {}).Ignore();

  engine1::RepositoryAccess access(*repo);
  libquarn::Engine1SearchList results;
  std::map<engine1::ID, std::string> searched;  // root tree -> snapshot filed under
  for (const engine1::ID& id : ids) {
    auto sn = config::LoadSelectedSnapshot(ctx, access, id);
    if (!sn) return sn.error();
    if (!(*sn)->Tree) return lib::errors::Errorf("Snapshot %s has no tree", id.Str());
    const engine1::ID root = *(*sn)->Tree;
    if (auto it = searched.find(root); it != searched.end()) {
      results[id.String()] = results[it->second];
      continue;
    }
    auto found = SearchForFile(ctx, access, root, *match, {}, warn);
    if (!found) return found.error();
    std::vector<SearchResult>& list = results[id.String()];
    list.clear();
    for (const NodePath& p : *found) list.push_back(ToSearchResult(p));
    searched[root] = id.String();
  }
  auto text = lib::json::Marshal(results);
  if (!text) return text.error();
  std::string line = *text + "\n";
  if (out) {
    out(line);
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
  return nullptr;
}

}  // namespace engine1_cmd::tasks::search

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
Error SearchBelow(const lib::context::Context& ctx, engine1::RepoAccess& repo, const engine1::ID& tree,
                  const applyfilterFn& match, std::vector<std::string>& path, size_t depth, const HitFn& hit,
                  const WarnFn& warn) {
  auto say = [&](const std::string& line) {
    if (warn) warn(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
  };
  auto t = engine1::LoadTree(ctx, repo, tree);
  if (!t) return lib::errors::Errorf(Tr("Couldn't read tree data: %s"), t.error().Text());
  if (!(*t)->Nodes) return nullptr;
  for (const engine1::NodePtr& n : *(*t)->Nodes) {
    if (!n) continue;
    if (match(n->Name)) hit(path, *n);
    if (n->Type != "dir" || !n->Subtree) continue;
    if (depth > engine1::walk::kMaxDepth) {
      say(lib::fmt::Sprintf(Tr("Folder '%s' lies deeper than %d levels"), n->Name,
                            static_cast<int>(engine1::walk::kMaxDepth)));
      continue;
    }
    path.push_back(n->Name);
    Error sub = SearchBelow(ctx, repo, *n->Subtree, match, path, depth + 1, hit, warn);
    path.pop_back();
    if (sub) {
      // The search goes on without that folder, but says so: a silent gap would look
      // like "not there". The matches it handed over before it failed stay.
      if (ctx.Err()) return ctx.Err();
      say(lib::fmt::Sprintf(Tr("Couldn't load <%s/%s> for subdirectory '%s': %s"), "tree", n->Subtree->Str(),
                            n->Name, sub.Text()));
    }
  }
  return nullptr;
}

}  // namespace

Error SearchForFile(const lib::context::Context& ctx, engine1::RepoAccess& repo, const engine1::ID& tree,
                    const applyfilterFn& match, const std::vector<std::string>& parentPath, const HitFn& hit,
                    const WarnFn& warn) {
  std::vector<std::string> path = parentPath;
  return SearchBelow(ctx, repo, tree, match, path, path.size() + 1, hit, warn);
}

SearchResult ToSearchResult(const std::vector<std::string>& parentPath, const engine1::Node& n) {
  SearchResult r;
  std::string path;
  for (const std::string& d : parentPath) path += d + "/";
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
  // Every snapshot is loaded before anything is printed, in the order given, so that
  // one that cannot be loaded ends the verb as before. The result is then written as it
  // is found, snapshot by snapshot in the order of their IDs (the order of the result's
  // keys): a search of a whole vault for a common name would otherwise hold every hit.
  std::map<std::string, engine1::ID> roots;  // snapshot ID -> its root tree
  for (const engine1::ID& id : ids) {
    auto sn = config::LoadSelectedSnapshot(ctx, access, id);
    if (!sn) return sn.error();
    if (!(*sn)->Tree) return lib::errors::Errorf("Snapshot %s has no tree", id.Str());
    roots[id.String()] = *(*sn)->Tree;
  }
  // Snapshots of one root tree share one list: its text is kept while a later snapshot
  // of that tree is still to be written, and no longer.
  std::map<engine1::ID, size_t> left;
  for (const auto& [snapshot, root] : roots) left[root]++;
  std::map<engine1::ID, std::string> kept;

  std::string pending;
  auto write = [&](std::string_view text) {
    if (out) {
      out(text);
      return;
    }
    pending.append(text);
    // Written in pieces of some size: a line per hit would be a system call per hit.
    if (pending.size() >= 64 * 1024) {
      std::fwrite(pending.data(), 1, pending.size(), stdout);
      pending.clear();
    }
  };
  auto written = [&] {
    if (!out) std::fwrite(pending.data(), 1, pending.size(), stdout);
    pending.clear();
    if (!out) std::fflush(stdout);
  };

  write("{");
  bool firstSnapshot = true;
  for (const auto& [snapshot, root] : roots) {
    auto key = lib::json::Marshal(snapshot);
    if (!key) return key.error();
    write((firstSnapshot ? "" : ",") + *key + ":");
    firstSnapshot = false;
    const bool shared = --left[root] > 0;
    if (auto it = kept.find(root); it != kept.end()) {
      write(it->second);
      if (!shared) kept.erase(it);
      continue;
    }
    std::string list = "[";
    bool firstHit = true;
    Error failed;
    Error e = SearchForFile(
        ctx, access, root, *match, {},
        [&](const std::vector<std::string>& parents, const engine1::Node& node) {
          if (failed) return;
          auto text = lib::json::Marshal(ToSearchResult(parents, node));
          if (!text) {
            failed = text.error();
            return;
          }
          if (!firstHit) list.push_back(',');
          firstHit = false;
          list.append(*text);
          // Only a list that a later snapshot shares is held whole.
          if (!shared && list.size() >= 64 * 1024) {
            write(list);
            list.clear();
          }
        },
        warn);
    if (!e) e = failed;
    if (e) {
      written();
      return e;
    }
    list.push_back(']');
    write(list);
    if (shared) kept.emplace(root, std::move(list));
  }
  write("}\n");
  written();
  return nullptr;
}

}  // namespace engine1_cmd::tasks::search

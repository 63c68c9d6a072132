// Writes one snapshot into a local-folder vault, as a vault's own writer could: a root
// holding the folder "wide" of the given number of file entries, its tree stored as a
// blob through the repository (so beyond the backup's bound too); or, with FOLDERS, that
// many such folders ("wide-00", …), each of other names, whose nodes (as any writer may
// leave them) do not say how many entries they hold. Prints the snapshot's ID.
// bench/wide_tree.sh measures the readers of such trees.
//
// Usage: wide_tree_writer VAULT-FOLDER ENTRIES [FOLDERS]   (the vault's key in QUARN_ENGINE1_PASSWORD)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "engine1/node.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/config/repo.h"
#include "lib/fmt/sprintf.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s VAULT-FOLDER ENTRIES [FOLDERS]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const long entries = std::strtol(argv[2], nullptr, 10);
  const long folders = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
  const char* key = std::getenv("QUARN_ENGINE1_PASSWORD");
  if (entries <= 0 || folders < 0 || !key) {
    std::fprintf(stderr, "ENTRIES and FOLDERS must be positive numbers and QUARN_ENGINE1_PASSWORD set\n");
    return 2;
  }
  const auto when = lib::json::Time::FromUnix(1767323045);
  auto node = [&](const std::string& name, const std::string& type) {
    auto n = std::make_shared<engine1::Node>();
    n->Name = name;
    n->Type = type;
    n->Mode = type == "dir" ? 0x80000000u | 0755 : 0644;
    n->ModTime = n->AccessTime = n->ChangeTime = when;
    n->UID = n->GID = 1000;
    n->User = n->Group = "bench";
    n->Inode = 4000000 + static_cast<uint64_t>(entries);
    n->Links = 1;
    n->Content.emplace();
    return n;
  };

  engine1_cmd::config::EngineEnvironment e;
  e.Repository = R"({"DestinationType":1002,"LocalcopyPath":")" + folder + R"("})";
  e.Password = key;
  engine1_cmd::config::GlobalOptions g = engine1_cmd::config::FromEnvironment(e);
  lib::context::Context ctx;
  auto repo = engine1_cmd::config::OpenRepository(ctx, g);
  if (!repo) {
    std::fprintf(stderr, "%s\n", repo.error().Text().c_str());
    return 1;
  }
  engine1::RepositoryAccess access(**repo);
  // One folder's tree, its stored text node by node: the same bytes as EncodeTreeBlob of
  // the whole tree, without holding its decoded nodes. Stored as its blob, past the
  // backup's own refusal of a folder beyond the bound: the readers meet what any writer
  // may have stored.
  auto wide = [&](const std::string& prefix) -> lib::Result<engine1::ID> {
    std::string blob = "{\"nodes\":[";
    for (long i = 0; i < entries; i++) {
      auto n = node(lib::fmt::Sprintf("%s%08d.dat", prefix, i), "file");
      n->Inode += static_cast<uint64_t>(i);
      auto text = n->MarshalJSON();
      if (!text) return lib::Fail(text.error());
      if (i > 0) blob.push_back(',');
      blob += *text;
    }
    blob += "]}\n";
    return access.SaveBlob_UnknownID(
        ctx, engine1::TreeBlob, std::span(reinterpret_cast<const uint8_t*>(blob.data()), blob.size()), true);
  };
  // Numbers of one width, so that the folders' names sort as the tree lists them.
  const int width = folders > 100 ? static_cast<int>(std::to_string(folders - 1).size()) : 2;
  engine1::Tree root;
  root.Nodes.emplace();
  for (long f = 0; f < std::max(folders, 1L); f++) {
    std::string number = std::to_string(f);
    number.insert(0, static_cast<size_t>(std::max(0, width - static_cast<int>(number.size()))), '0');
    auto id = wide(folders ? "file-" + number + "-" : std::string("file-"));
    if (!id) {
      std::fprintf(stderr, "%s\n", id.error().Text().c_str());
      return 1;
    }
    auto dir = node(folders ? "wide-" + number : std::string("wide"), "dir");
    dir->Content.reset();
    dir->Subtree = *id;
    root.Nodes->push_back(dir);
  }
  auto rootID = engine1::SaveTree(ctx, access, root);
  if (!rootID) {
    std::fprintf(stderr, "%s\n", rootID.error().Text().c_str());
    return 1;
  }
  if (lib::Error err = (*repo)->Flush(ctx)) {
    std::fprintf(stderr, "%s\n", err.Text().c_str());
    return 1;
  }
  if (lib::Error err = (*repo)->SaveIndex(ctx)) {
    std::fprintf(stderr, "%s\n", err.Text().c_str());
    return 1;
  }
  engine1::Snapshot sn;
  sn.Time = when;
  sn.Tree = *rootID;
  sn.SourceRef = "wide-tree";
  sn.Hostname = "bench";
  sn.Username = "bench";
  auto sid = engine1::SaveSnapshot(ctx, access, sn);
  if (!sid) {
    std::fprintf(stderr, "%s\n", sid.error().Text().c_str());
    return 1;
  }
  if (lib::Error err = (*repo)->Close()) {
    std::fprintf(stderr, "%s\n", err.Text().c_str());
    return 1;
  }
  std::printf("%s\n", sid->String().c_str());
  return 0;
}

// Writes one snapshot into a local-folder vault, as a vault's own writer could: a root
// holding the folder "wide" of the given number of file entries, its tree stored as a
// blob through the repository (so beyond the backup's bound too). Prints the snapshot's ID. bench/wide_tree.sh measures the
// readers of such a tree.
//
// Usage: wide_tree_writer VAULT-FOLDER ENTRIES   (the vault's key in QUARN_ENGINE1_PASSWORD)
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s VAULT-FOLDER ENTRIES\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const long entries = std::strtol(argv[2], nullptr, 10);
  const char* key = std::getenv("QUARN_ENGINE1_PASSWORD");
  if (entries <= 0 || !key) {
    std::fprintf(stderr, "ENTRIES must be a positive number and QUARN_ENGINE1_PASSWORD set\n");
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
  engine1::ID wideID;
  {
    // The tree's stored text, node by node: the same bytes as EncodeTreeBlob of the
    // whole tree, without holding its decoded nodes. Stored as its blob, past the
    // backup's own refusal of a folder beyond the bound: the readers meet what any
    // writer may have stored.
    std::string blob = "{\"nodes\":[";
    for (long i = 0; i < entries; i++) {
      auto n = node(lib::fmt::Sprintf("file-%08d.dat", i), "file");
      n->Inode += static_cast<uint64_t>(i);
      auto text = n->MarshalJSON();
      if (!text) {
        std::fprintf(stderr, "%s\n", text.error().Text().c_str());
        return 1;
      }
      if (i > 0) blob.push_back(',');
      blob += *text;
    }
    blob += "]}\n";
    auto id = access.SaveBlob_UnknownID(
        ctx, engine1::TreeBlob, std::span(reinterpret_cast<const uint8_t*>(blob.data()), blob.size()), true);
    if (!id) {
      std::fprintf(stderr, "%s\n", id.error().Text().c_str());
      return 1;
    }
    wideID = *id;
  }
  engine1::Tree root;
  auto dir = node("wide", "dir");
  dir->Content.reset();
  dir->Subtree = wideID;
  root.Nodes = std::vector<engine1::NodePtr>{dir};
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

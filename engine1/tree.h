// The stored listing of one folder: its nodes in name order. A tree's ID is the
// SHA-256 of its exact JSON text, so the same folder content always gives the same
// bytes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine1/id.h"
#include "engine1/node.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/json/record.h"

namespace engine1 {

using lib::context::Context;

// "node already present"
const Error& ErrNodeAlreadyPresent();
// "named node not found"
const Error& ErrNamedNodeNotFound();

// The most entries one tree may hold. A backup stores no folder with more (it names
// the folder and goes on without it), and every reader refuses a stored tree with more
// as soon as its decoding passes the bound: decoded, a node takes several times its
// stored text, and a vault's writer can make a tree of ten million entries whose blob
// compresses to a few megabytes. Folders of a few hundred thousand files, which real
// file systems do hold, fit several times over; what a tree at the bound costs its
// readers is in docs/benchmarks.md.
inline constexpr size_t kMaxTreeEntries = 2'000'000;
// kMaxTreeEntries; in test builds the number in QUARN_TEST_TREE_ENTRIES when it is set,
// so that tests show the bound with small folders.
size_t MaxTreeEntries();

// The refusal of a stored tree with more than MaxTreeEntries() entries, naming it.
Error TreeTooLarge(const ID& id);
// The refusal to store a folder of that many entries (more than MaxTreeEntries()).
Error FolderTooLarge(size_t entries);

// The "nodes" member: the stored form of the list, read with the bound above.
struct TreeNodesCodec {
  static void Write(lib::json::Writer& w, const std::optional<std::vector<NodePtr>>& nodes);
  static void Read(lib::json::Reader& r, std::optional<std::vector<NodePtr>>& nodes);
};

struct Tree {
  // Absent (written null) and present-but-empty (written []) differ, and so do their
  // IDs. Entries are in ascending byte order of their names; a decoded list may hold
  // null entries, which every operation passes over.
  std::optional<std::vector<NodePtr>> Nodes;

  Error Insert(NodePtr node);
  struct SearchResult {
    size_t index = 0;
    NodePtr node;
    Error err;
  };
  SearchResult BinarySearch(std::string_view name) const;
  Result<NodePtr> Find(std::string_view name) const;
  bool Equals(const Tree& other) const;
  std::vector<ID> Subtrees() const;
  // "Tree<%d nodes>"
  std::string String() const;

  Result<std::string> MarshalJSON() const;
  Error UnmarshalJSON(std::string_view data);

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(MemberWith<TreeNodesCodec>("nodes", &Tree::Nodes));
  }
};

using TreePtr = std::shared_ptr<Tree>;

// The stored text of a tree: its JSON text and one line feed. The tree's ID is the
// SHA-256 of exactly these bytes.
Result<std::string> EncodeTreeBlob(const Tree& t);
// The ID that storing the tree would give.
Result<ID> TreeID(const Tree& t);
// Decodes a loaded tree blob (one well-formed JSON value, white space around it
// allowed) into a new tree; a tree beyond the bound is refused (TreeTooLarge).
Result<TreePtr> DecodeTreeBlob(std::string_view blob);

// Decodes a tree from its blob's text as the text comes: a tree beyond the bound is
// refused (TreeTooLarge, naming id) as its decoding passes the bound, before the rest
// of the text is read, and no tree's text is held whole besides its nodes. A text
// refused for any other reason is read to its end (and let go) before the refusal. The same
// text is taken and refused as by DecodeTreeBlob (the reasons may differ for a text
// that breaks more than one rule).
//
// With an allowance, the decoding asks it for room as it goes: called with the count of
// entries held each time that count reaches what was allowed so far (first at the
// first entry), it returns the new allowance, and one no larger than the count refuses
// the tree there with ErrBeyondAllowance, its text not read on. The allowance is called
// on the decoding's own task.
using EntryAllowance = std::function<size_t(size_t held)>;
Result<TreePtr> DecodeTreeStream(lib::io::Reader& text, const ID& id, const EntryAllowance* allowance = nullptr);
// The refusal of a decoding that passed its allowance: no fault of the tree's, which a
// reader without the allowance may still take.
const Error& ErrBeyondAllowance();

class RepoAccess;

// Stores the tree as a compressed tree blob; its ID is the SHA-256 of the stored text.
// A tree beyond the bound is refused before anything is stored: no reader would take it.
Result<ID> SaveTree(const Context& ctx, RepoAccess& repo, const Tree& t);
// Loads a tree blob and decodes it as it is opened (DecodeTreeStream); either error is
// returned unchanged.
Result<TreePtr> LoadTree(const Context& ctx, RepoAccess& repo, const ID& id);

}  // namespace engine1

/*
 * Keeps folder listings sorted by name, encodes them into blobs whose hash is the tree's ID, and
 * decodes them under a limit on entries. Lookup and insertion share one binary search, which
 * relies on the sorted order. Decoding from a string or from a stream ends in
 * TreeNodesCodec::Read, which counts entries as they arrive. A stream's optional allowance reaches
 * that codec through a thread-local pointer, because the codec's signature has no room for it.
 */
#include "engine1/tree.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine1/repoaccess.h"
#include "lib/fmt/sprintf.h"
#include "quarn_testhooks.h"
#include "quarnc/sz/sz.h"

namespace engine1 {

const Error& ErrNodeAlreadyPresent() {
  static const Error e = lib::errors::New("node already present");
  return e;
}

const Error& ErrNamedNodeNotFound() {
  static const Error e = lib::errors::New("named node not found");
  return e;
}

size_t MaxTreeEntries() {
#if QUARN_TEST_HOOKS
  // Read once, at the first call; later changes to the environment have no effect in this process.
  static const size_t bound = [] {
    const char* v = std::getenv("QUARN_TEST_TREE_ENTRIES");
    if (!v || !*v) return kMaxTreeEntries;
    char* end = nullptr;
    unsigned long long n = std::strtoull(v, &end, 10);
    // The whole value must be a number above zero: "12" gives 12, while "12x" and "0" fall back to
    // kMaxTreeEntries.
    return *end == '\0' && n > 0 ? static_cast<size_t>(n) : kMaxTreeEntries;
  }();
  return bound;
#else
  return kMaxTreeEntries;
#endif
}

Error TreeTooLarge(const ID& id) {
  return lib::errors::New(lib::fmt::Sprintf(
      quarnc::sz::Tr("<tree/%s> holds more than %d entries, more than a backup stores in one folder"), id.Str(),
      MaxTreeEntries()));
}

Error FolderTooLarge(size_t entries) {
  return lib::errors::New(lib::fmt::Sprintf(
      quarnc::sz::Tr("The folder holds %d entries, more than the %d a backup stores in one folder"), entries,
      MaxTreeEntries()));
}

namespace {
// Marks the decoder's refusal, which DecodeTreeBlob names with the tree's ID.
const Error& ErrTooManyEntries() {
  static const Error e = lib::errors::New("the tree holds too many entries");
  return e;
}

// The allowance of the decoding that runs on this task (DecodeTreeStream), if any.
thread_local const EntryAllowance* decodingAllowance = nullptr;
}  // namespace

const Error& ErrBeyondAllowance() {
  static const Error e = lib::errors::New("the tree holds more entries than its reader allowed for");
  return e;
}

// No bound is applied on writing; SaveTree checks the count before it encodes.
void TreeNodesCodec::Write(lib::json::Writer& w, const std::optional<std::vector<NodePtr>>& nodes) {
  lib::json::Write(w, nodes);
}

void TreeNodesCodec::Read(lib::json::Reader& r, std::optional<std::vector<NodePtr>>& nodes) {
  // A null leaves the target untouched, so in a new tree the list stays absent, unlike the empty
  // list that [] gives.
  if (r.IsNull()) {
    r.Null();
    return;
  }
  r.Delim('[');
  if (!r.Ok()) return;
  const size_t most = MaxTreeEntries();
  const EntryAllowance* allowance = decodingAllowance;
  // With an allowance this starts at 0, so the first entry already asks for room. Without one it
  // equals the bound, whose check comes first, so the null allowance is never called.
  size_t allowed = allowance ? 0 : most;
  std::vector<NodePtr> read;
  while (r.Ok() && !r.IsDelim(']')) {
    // Refused at the first entry beyond the bound, before it or any later one is held.
    if (read.size() == most) {
      r.AddError(ErrTooManyEntries());
      return;
    }
    if (read.size() == allowed) {
      // If this returns 100 at count 0, the next call comes when 100 entries are held and another
      // follows. An answer above the bound does not lift the bound.
      allowed = (*allowance)(read.size());
      if (allowed <= read.size()) {
        r.AddError(ErrBeyondAllowance());
        return;
      }
    }
    NodePtr n;
    lib::json::Read(r, n);
    if (!r.Ok()) return;
    read.push_back(std::move(n));
  }
  r.Delim(']');
  // Assigned only after the closing bracket was read, so a failed decoding leaves no partial list
  // behind.
  if (r.Ok()) nodes = std::move(read);
}

namespace {
// Unsigned byte order; a prefix sorts first. A null entry sorts as the empty name.
int CompareNames(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; i++) {
    // Plain char may be signed, which would sort a byte such as 0xC3 before the ASCII letters.
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
std::string_view NameOf(const NodePtr& n) { return n ? std::string_view(n->Name) : std::string_view(); }
}  // namespace

// Finds the first entry whose name is not below the one sought, so on a miss the index is where
// that name belongs. In a, c, e a search for d moves lo to 2 past c, then hi to 2 at e, and
// reports index 2 with an error.
Tree::SearchResult Tree::BinarySearch(std::string_view name) const {
  SearchResult r;
  if (!Nodes) {
    r.err = ErrNamedNodeNotFound();
    return r;
  }
  const auto& v = *Nodes;
  size_t lo = 0, hi = v.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (CompareNames(NameOf(v[mid]), name) < 0) lo = mid + 1;
    else hi = mid;
  }
  r.index = lo;
  // A null entry compares as the empty name, so a search for "" can land on one and must still
  // report a miss.
  if (lo < v.size() && v[lo] && v[lo]->Name == name) r.node = v[lo];
  else r.err = ErrNamedNodeNotFound();
  return r;
}

Result<NodePtr> Tree::Find(std::string_view name) const {
  auto r = BinarySearch(name);
  if (r.err) return lib::Fail(r.err);
  return r.node;
}

// The node must not be null, as its name is read at once. Inserting at the index of the failed
// search keeps the list sorted.
Error Tree::Insert(NodePtr node) {
  auto r = BinarySearch(node->Name);
  if (!r.err) return ErrNodeAlreadyPresent();
  // An absent list was searched with index 0, which is also the only position in the new empty
  // one.
  if (!Nodes) Nodes.emplace();
  Nodes->insert(Nodes->begin() + static_cast<std::ptrdiff_t>(r.index), std::move(node));
  return {};
}

// An absent list equals an empty one here, although their stored texts and IDs differ. Entries are
// compared by position, and null matches only null.
bool Tree::Equals(const Tree& o) const {
  size_t n = Nodes ? Nodes->size() : 0, m = o.Nodes ? o.Nodes->size() : 0;
  if (n != m) return false;
  for (size_t i = 0; i < n; i++) {
    const auto& a = (*Nodes)[i];
    const auto& b = (*o.Nodes)[i];
    if (!a || !b) {
      if (a || b) return false;
      continue;
    }
    if (!a->Equals(*b)) return false;
  }
  return true;
}

// The IDs come in entry order, and one that two folders share appears twice.
std::vector<ID> Tree::Subtrees() const {
  std::vector<ID> out;
  if (!Nodes) return out;
  for (const auto& n : *Nodes) {
    if (n && n->Type == "dir" && n->Subtree) out.push_back(*n->Subtree);
  }
  return out;
}

std::string Tree::String() const { return lib::fmt::Sprintf("Tree<%d nodes>", Nodes ? Nodes->size() : 0); }

Result<std::string> Tree::MarshalJSON() const { return lib::json::Marshal(*this); }

Error Tree::UnmarshalJSON(std::string_view data) { return lib::json::Unmarshal(data, *this); }

Result<std::string> EncodeTreeBlob(const Tree& t) {
  auto s = t.MarshalJSON();
  if (!s) return s;
  // The line feed is part of the hashed bytes, so dropping it would change the ID of every tree.
  s->push_back('\n');
  return s;
}

Result<ID> TreeID(const Tree& t) {
  auto s = EncodeTreeBlob(t);
  if (!s) return lib::Fail(s.error());
  return Hash(*s);
}

Result<TreePtr> DecodeTreeBlob(std::string_view blob) {
  auto t = std::make_shared<Tree>();
  if (Error e = t->UnmarshalJSON(blob)) {
    // The tree's ID is the hash of its blob, so the refusal can name it wherever the
    // blob was loaded from.
    if (e == ErrTooManyEntries()) return lib::Fail(TreeTooLarge(Hash(blob)));
    return lib::Fail(e);
  }
  return t;
}

Result<TreePtr> DecodeTreeStream(lib::io::Reader& text, const ID& id, const EntryAllowance* allowance) {
  // The earlier pointer is put back on every return, so a nested decoding does not disturb the
  // outer one and no pointer to a caller's finished allowance remains. Passing null also shields a
  // nested decoding from the outer allowance.
  const EntryAllowance* outer = std::exchange(decodingAllowance, allowance);
  struct Restore {
    const EntryAllowance* outer;
    ~Restore() { decodingAllowance = outer; }
  } restore{outer};
  lib::json::Reader r([&text](std::span<char> piece) -> Result<size_t> {
    auto n = text.Read(std::span<uint8_t>(reinterpret_cast<uint8_t*>(piece.data()), piece.size()));
    if (!n) {
      // The end of the stream is handed to the JSON reader as a count of 0, not as an error.
      if (n.error() == lib::io::Eof()) return 0;
      return lib::Fail(n.error());
    }
    return *n;
  });
  auto t = std::make_shared<Tree>();
  lib::json::Read(r, *t);
  // Checks that nothing but white space, such as the blob's final line feed, follows the value.
  r.Consumed();
  if (!r.Ok()) {
    if (r.Err() == ErrTooManyEntries()) return lib::Fail(TreeTooLarge(id));
    if (r.Err() == ErrBeyondAllowance()) return lib::Fail(r.Err());
    // Any other refusal reads the text to its end, in pieces as before: a loader then
    // checks it against the tree's ID, and a copy that holds some other blob is told
    // from a malformed tree (the text of a tree beyond the bound is never read on).
    std::vector<uint8_t> rest(64 * 1024);
    // The bytes are thrown away; the loop stops at the first failed read, the end of the text
    // included.
    while (text.Read(rest)) {
    }
    return lib::Fail(r.Err());
  }
  return t;
}

Result<ID> SaveTree(const Context& ctx, RepoAccess& repo, const Tree& t) {
  if (t.Nodes && t.Nodes->size() > MaxTreeEntries()) return lib::Fail(FolderTooLarge(t.Nodes->size()));
  auto blob = EncodeTreeBlob(t);
  if (!blob) return lib::Fail(blob.error());
  return repo.SaveBlob_UnknownID(ctx, TreeBlob,
                                 std::span(reinterpret_cast<const uint8_t*>(blob->data()), blob->size()), true);
}

Result<TreePtr> LoadTree(const Context& ctx, RepoAccess& repo, const ID& id) {
  TreePtr tree;
  Error err = repo.LoadBlobStreamed(ctx, TreeBlob, id, [&](lib::io::Reader& text) -> Error {
    // Clears what an earlier run of this callback may have left, so a failed run cannot pass off
    // an older tree as its result.
    tree = nullptr;
    auto t = DecodeTreeStream(text, id);
    if (!t) return t.error();
    tree = std::move(*t);
    return nullptr;
  });
  if (err) return lib::Fail(err);
  return tree;
}

}  // namespace engine1

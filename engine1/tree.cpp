#include "engine1/tree.h"

#include <algorithm>

#include "engine1/repoaccess.h"
#include "lib/fmt/sprintf.h"

namespace engine1 {

const Error& ErrNodeAlreadyPresent() {
  static const Error e = lib::errors::New("node already present");
  return e;
}

const Error& ErrNamedNodeNotFound() {
  static const Error e = lib::errors::New("named node not found");
  return e;
}

namespace {
// Unsigned byte order; a prefix sorts first. A null entry sorts as the empty name.
int CompareNames(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; i++) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
std::string_view NameOf(const NodePtr& n) { return n ? std::string_view(n->Name) : std::string_view(); }
}  // namespace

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
  if (lo < v.size() && v[lo] && v[lo]->Name == name) r.node = v[lo];
  else r.err = ErrNamedNodeNotFound();
  return r;
}

Result<NodePtr> Tree::Find(std::string_view name) const {
  auto r = BinarySearch(name);
  if (r.err) return lib::Fail(r.err);
  return r.node;
}

Error Tree::Insert(NodePtr node) {
  auto r = BinarySearch(node->Name);
  if (!r.err) return ErrNodeAlreadyPresent();
  if (!Nodes) Nodes.emplace();
  Nodes->insert(Nodes->begin() + static_cast<std::ptrdiff_t>(r.index), std::move(node));
  return {};
}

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
  if (Error e = t->UnmarshalJSON(blob)) return lib::Fail(e);
  return t;
}

Result<ID> SaveTree(const Context& ctx, RepoAccess& repo, const Tree& t) {
  auto blob = EncodeTreeBlob(t);
  if (!blob) return lib::Fail(blob.error());
  return repo.SaveBlob_UnknownID(ctx, TreeBlob,
                                 std::span(reinterpret_cast<const uint8_t*>(blob->data()), blob->size()), true);
}

Result<TreePtr> LoadTree(const Context& ctx, RepoAccess& repo, const ID& id) {
  auto b = repo.LoadBlob(ctx, TreeBlob, id);
  if (!b) return lib::Fail(b.error());
  return DecodeTreeBlob(std::string_view(reinterpret_cast<const char*>(b->data()), b->size()));
}

}  // namespace engine1

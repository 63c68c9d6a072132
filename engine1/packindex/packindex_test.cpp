/*
 * Runs pack-index generation, storage, clean-up and JSON encoding, and then the tree cache,
 * against a repository that lives in a memory backend. The fixture writes one small snapshot from
 * the bottom up, and the tests compare results with packs looked up in the live index instead of
 * fixed pack IDs. Several tests are one sequence: calls, logs and started carry over from step to
 * step, so moving a step changes what later expectations mean. Failure cases use IDs made by
 * filling all bytes with one value, which were never saved.
 */
#include "engine1/packindex/packindex.h"

#include <gtest/gtest.h>

#include <set>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/repository/repository.h"
#include "engine1/tree.h"
#include "engine1/treecache/treecache.h"
#include "tests/support/memory_backend.h"

namespace engine1::packindex {
namespace {

using lib::context::Context;
using tests::support::MemoryBackend;

Context Bg() { return Context::Background(); }
// Views the text's bytes without copying them, so the text must outlive the span; here it does
// until the save call returns.
std::span<const uint8_t> B(std::string_view s) { return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// A small snapshot written through the repository: root {a (file "aaa"), sub/ {b (file
// "bbb" + "ccc")}}; data and trees go to different packs.
class SnapshotFixture : public ::testing::Test {
 protected:
  // Contents come first, then sub, then the root, because each tree holds the IDs of what lies
  // below it. The flush comes after the last blob and before the snapshot, so the index can name a
  // pack for everything the snapshot reaches.
  void SetUp() override {
    be = std::make_shared<MemoryBackend>();
    repo = std::make_unique<repository::Repository>(be, std::make_shared<index::memoryidx::MemoryIndexFactory>());
    ASSERT_FALSE(repo->Init(Bg(), "pw"));
    access = std::make_unique<RepositoryAccess>(*repo);
    a = Data("aaa");
    b1 = Data("bbb");
    b2 = Data("ccc");
    engine1::Tree sub;
    ASSERT_FALSE(sub.Insert(FileNode("b", {b1, b2})));
    subID = SaveTree(sub);
    engine1::Tree root;
    ASSERT_FALSE(root.Insert(FileNode("a", {a})));
    auto d = std::make_shared<Node>();
    d->Name = "sub";
    d->Type = "dir";
    d->Subtree = subID;
    ASSERT_FALSE(root.Insert(d));
    rootID = SaveTree(root);
    ASSERT_FALSE(repo->Flush(Bg()));
    sn = std::make_shared<Snapshot>();
    sn->Tree = rootID;
    sn->SourceRef = "item";
    auto id = SaveSnapshot(Bg(), *access, *sn);
    ASSERT_TRUE(id) << id.error().Text();
  }
  ID Data(std::string_view s) { return *repo->SaveBlob_UnknownID(Bg(), DataBlob, B(s), false); }
  NodePtr FileNode(std::string name, std::vector<ID> content) {
    auto n = std::make_shared<Node>();
    n->Name = std::move(name);
    n->Type = "file";
    n->Content = std::move(content);
    return n;
  }
  ID SaveTree(const engine1::Tree& t) { return *engine1::SaveTree(Bg(), *access, t); }
  // Asks the index for the pack of a blob that is already there, so it is for use after SetUp's
  // flush. The type belongs to the look-up: tree IDs need TreeBlob, file contents DataBlob.
  std::string PackOf(const ID& id, BlobType t) { return repo->IndexLookupAny(id, t)->PackID.String(); }

  // Members are destroyed in reverse order, so access goes before the repository it refers to.
  std::shared_ptr<MemoryBackend> be;
  std::unique_ptr<repository::Repository> repo;
  std::unique_ptr<RepositoryAccess> access;
  ID a, b1, b2, subID, rootID;
  SnapshotPtr sn;
};

TEST_F(SnapshotFixture, GenerateAndRegenerate) {
  auto pi = GeneratePackIndexForSnapshot(Bg(), *access, *sn);
  ASSERT_TRUE(pi) << pi.error().Text();
  std::set<std::string> want{PackOf(a, DataBlob), PackOf(b1, DataBlob), PackOf(b2, DataBlob),
                             PackOf(subID, TreeBlob), PackOf(rootID, TreeBlob)};
  // Five look-ups shrink to two entries because the set holds each pack once: a, b1 and b2 share
  // one, subID and rootID the other.
  EXPECT_EQ(want.size(), 2u);  // one data pack, one tree pack
  EXPECT_EQ(*pi->ReferencedPacks, want);
  EXPECT_EQ(pi->ThisSnapshot, *sn->ID());
  // The stored trees load back through the repository as they were written.
  auto loaded = engine1::LoadTree(Bg(), *access, rootID);
  ASSERT_TRUE(loaded) << loaded.error().Text();
  EXPECT_EQ(*TreeID(**loaded), rootID);
  auto again = GeneratePackIndexForSnapshot(Bg(), *access, *sn);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again->ReferencedPacks, want);

  // Stored and read back by WithAllPackIndexes without generating again.
  auto file = pi->Save(Bg(), *access);
  ASSERT_TRUE(file);
  std::vector<std::string> logs;
  int calls = 0;
  ASSERT_FALSE(WithAllPackIndexes(Bg(), [&](const std::string& l) { logs.push_back(l); }, *access, {sn},
                                  [&](const ID& f, const PackIndex& p) {
                                    calls++;
                                    EXPECT_EQ(f, *file);
                                    EXPECT_EQ(*p.ReferencedPacks, want);
                                    return Error{};
                                  }));
  // One call with an empty log shows that the stored list was used: a generation would have logged
  // a line, as the end of this test shows.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(logs.empty());
  // A snapshot not among those given whose file is there (a listing that does not show
  // it yet): its pack index stays, and is visited when the caller asks for such ones.
  std::set<ID> notYetListed;
  VisitOptions visitThem;
  visitThem.notYetListed = &notYetListed;
  ASSERT_FALSE(WithAllPackIndexes(
      Bg(), nullptr, *access, {},
      [&](const ID& f, const PackIndex& p) {
        calls++;
        EXPECT_EQ(f, *file);
        EXPECT_EQ(*p.ReferencedPacks, want);
        return Error{};
      },
      visitThem));
  // The count went from 1 to 2 although no snapshot was given, so this visit came from the
  // snapshot file still being in the store.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(notYetListed, std::set<ID>{*sn->ID()});
  // Once no snapshot is left, every pack index file is deleted.
  ASSERT_FALSE(repo->Backend().Remove(Bg(), Handle{SnapshotFile, sn->ID()->String()}));
  // The snapshot file had to be removed first: while it exists, the pack index of a snapshot that
  // was not given is kept.
  ASSERT_FALSE(WithAllPackIndexes(Bg(), nullptr, *access, {}, [&](const ID&, const PackIndex&) {
    calls++;
    return Error{};
  }));
  EXPECT_EQ(calls, 2);
  int left = 0;
  // Counts the files in the repository itself, since a callback that was not called cannot tell a
  // deleted pack index from one merely passed over.
  ASSERT_FALSE(repo->List(Bg(), PackIndexFile, [&](const ID&) {
    left++;
    return Error{};
  }));
  EXPECT_EQ(left, 0);
  // Missing: generated, stored and handed over, with the log line.
  ASSERT_FALSE(WithAllPackIndexes(Bg(), [&](const std::string& l) { logs.push_back(l); }, *access, {sn},
                                  [&](const ID&, const PackIndex& p) {
                                    EXPECT_EQ(*p.ReferencedPacks, want);
                                    return Error{};
                                  }));
  // The log was empty until now, as the two visits between passed no log function, so exactly one
  // line is expected. Generation works although the snapshot file is gone, because it starts from
  // the tree ID in sn.
  EXPECT_EQ(logs, std::vector<std::string>{"Optimising snapshot '" + sn->ID()->Str() + "', please wait..."});
}

TEST_F(SnapshotFixture, MissingBlobOrTreeFailsTheGeneration) {
  // A content blob that no index knows: reported, and no pack index is made.
  auto extra = std::make_shared<Snapshot>();
  engine1::Tree root;
  ID ghost;
  // No blob was saved under this ID, so the index has no entry for it, neither as data nor,
  // further down, as a tree.
  ghost.bytes.fill(0x42);
  ASSERT_FALSE(root.Insert(FileNode("g", {a, ghost})));
  // Saving a tree does not check that its contents exist, which is what lets the test build a
  // broken snapshot.
  extra->Tree = SaveTree(root);
  ASSERT_FALSE(repo->Flush(Bg()));
  testing::internal::CaptureStderr();
  auto pi = GeneratePackIndexForSnapshot(Bg(), *access, *extra);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(pi);
  // The whole output is compared, so the indexed blob a, listed in the same file, must not be
  // reported.
  EXPECT_EQ(err, "A referenced data chunk was not found!\nMissing content: \"" + ghost.String() + "\"\n");

  // An unreadable tree fails it too.
  auto broken = std::make_shared<Snapshot>();
  engine1::Tree top;
  auto d = std::make_shared<Node>();
  d->Name = "x";
  d->Type = "dir";
  // The same unknown ID now stands for a folder's tree: the top tree loads, but the walk cannot go
  // below it.
  d->Subtree = ghost;
  ASSERT_FALSE(top.Insert(d));
  broken->Tree = SaveTree(top);
  ASSERT_FALSE(repo->Flush(Bg()));
  // Captured only to keep the report out of the test's output; the text is fetched below to end
  // the capture and is not compared.
  testing::internal::CaptureStderr();
  auto bad = GeneratePackIndexForSnapshot(Bg(), *access, *broken);
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(bad);

  // The same snapshot generates without error in the test above, so the context ended beforehand
  // is what makes this call fail.
  auto [ctx, cancel] = lib::context::WithCancel(Bg());
  cancel();
  EXPECT_FALSE(GeneratePackIndexForSnapshot(ctx, *access, *sn));
}

TEST(PackIndexJSON, Forms) {
  ID s, p1, p2;
  s.bytes.fill(1);
  p1.bytes.fill(0xab);
  p2.bytes.fill(0xcd);
  // p1 is both new and reused but becomes one key. The set sorts the hex texts, so "abab..." is
  // written before "cdcd..." whatever the order of the arguments.
  auto pi = CreateFromJob(s, {p1}, {p2, p1});
  EXPECT_EQ(*Encode(pi), R"({"t":")" + s.String() + R"(","rp":{")" + p1.String() + R"(":{},")" + p2.String() +
                             R"(":{}}})");
  auto back = Decode(*Encode(pi));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back->ReferencedPacks, *pi.ReferencedPacks);
  // An absent set is written as null, which differs from the empty object of a set that is present
  // but has no packs.
  EXPECT_EQ(*Encode(PackIndex{}), R"({"t":"0000000000000000000000000000000000000000000000000000000000000000","rp":null})");

  // The unknown member x is skipped with its nested value, a null t leaves the null ID, and an
  // empty rp gives a set that is present and empty.
  auto z = Decode(R"({"x":[1],"rp":{},"t":null})");
  ASSERT_TRUE(z);
  EXPECT_TRUE(z->ThisSnapshot.IsNull());
  ASSERT_TRUE(z->ReferencedPacks);
  EXPECT_TRUE(z->ReferencedPacks->empty());
  // A key's value may be null as well as an empty object, and the pack still counts; any other
  // value, such as true below, fails the decoding.
  auto n = Decode(R"({"rp":{")" + p1.String() + R"(":null}})");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->ReferencedPacks->size(), 1u);
  EXPECT_FALSE(Decode(R"({"rp":{")" + p1.String() + R"(":true}})"));
  // Keys are texts: a foreign one is kept beside the others.
  auto foreign = Decode(R"({"rp":{"nothex":{},")" + p1.String() + R"(":{}}})");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(*foreign->ReferencedPacks, (std::set<std::string>{"nothex", p1.String()}));
  // Unlike the pack keys, t must parse as an ID, so a text that is not hex is refused. The next
  // line is a document cut off after the colon.
  EXPECT_FALSE(Decode(R"({"t":"zz"})"));
  EXPECT_FALSE(Decode(R"({"t":)"));
}

TEST_F(SnapshotFixture, TreeCache) {
  int started = 0;
  auto start = [&] { started++; };
  // With no snapshots the call succeeds without asking the backend for caching, even though
  // caching is unavailable at this point.
  ASSERT_FALSE(treecache::Cache(Bg(), *access, {}, start));
  EXPECT_EQ(be->Calls(tests::support::Op::MaybeEnableCaching), 0);
  Error e = treecache::Cache(Bg(), *access, {*sn->ID()}, start);
  EXPECT_TRUE(lib::errors::Is(e, repository::ErrCacheUnavailable()));
  // Covers both calls so far: start is not called when there is nothing to do, nor when caching is
  // refused.
  EXPECT_EQ(started, 0);

  // The counters are cleared so that the LoadMulti count below belongs to the next run alone.
  be->SetCachingAvailable(true);
  be->ResetCalls();
  // The same snapshot is given twice, yet start runs once: it marks the run, not each snapshot.
  ASSERT_FALSE(treecache::Cache(Bg(), *access, {*sn->ID(), *sn->ID()}, start));
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(be->NewCachedWrites());
  EXPECT_GE(be->Calls(tests::support::Op::LoadMulti), 2);

  auto noTree = std::make_shared<Snapshot>();
  auto id = SaveSnapshot(Bg(), *access, *noTree);
  ASSERT_TRUE(id);
  // A good snapshot stands before the one without a tree, so a single bad one is enough to fail
  // the whole call.
  e = treecache::Cache(Bg(), *access, {*sn->ID(), *id}, start);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "Missing tree in snapshot");
  ID unknown;
  unknown.bytes.fill(5);
  e = treecache::Cache(Bg(), *access, {unknown}, start);
  ASSERT_TRUE(e);
  // With position 0, rfind can match only at the start, so this tests the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(e.Text().rfind("Snapshot: ", 0), 0u);
  // Checked after the failed runs as well as after the good one: neither leaves the backend
  // caching new writes.
  EXPECT_FALSE(be->NewCachedWrites());

  auto [ctx, cancel] = lib::context::WithCancel(Bg());
  cancel();
  e = treecache::Cache(ctx, *access, {*sn->ID()}, start);
  EXPECT_TRUE(e);
}

}  // namespace
}  // namespace engine1::packindex

#include "engine1/walk/walk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "quarnc/sz/sz.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_repo.h"

namespace engine1::walk {
namespace {

using lib::context::Context;
using tests::support::FakeRepo;

NodePtr File(std::string name) {
  auto n = std::make_shared<Node>();
  n->Name = std::move(name);
  n->Type = "file";
  n->Content.emplace();
  return n;
}
NodePtr Dir(std::string name, const ID& sub) {
  auto n = std::make_shared<Node>();
  n->Name = std::move(name);
  n->Type = "dir";
  n->Subtree = sub;
  return n;
}
ID Save(FakeRepo& repo, const engine1::Tree& t) {
  auto blob = EncodeTreeBlob(t);
  return *repo.SaveBlob_UnknownID(Context::Background(), TreeBlob,
                                  std::span(reinterpret_cast<const uint8_t*>(blob->data()), blob->size()), true);
}

std::vector<TreeJob> Collect(FakeRepo& repo, const ID& root) {
  lib::sync::Channel<TreeJob> jobs(0);
  std::vector<TreeJob> out;
  std::jthread consumer([&] {
    for (;;) {
      auto j = jobs.Recv(Context::Background());
      if (!j || !*j) return;
      out.push_back(std::move(**j));
    }
  });
  Tree(Context::Background(), repo, root, false, jobs);
  consumer.join();
  return out;
}

// root: a (file), b/ {c (file), e/ {}}, d/ (tree missing from the index), f (file)
TEST(Walk, OrderPathsAndMissingSubtree) {
  FakeRepo repo;
  engine1::Tree e;
  e.Nodes.emplace();
  ID eID = Save(repo, e);
  engine1::Tree b;
  ASSERT_FALSE(b.Insert(File("c")));
  ASSERT_FALSE(b.Insert(Dir("e", eID)));
  ID bID = Save(repo, b);
  engine1::Tree d;
  ASSERT_FALSE(d.Insert(File("lost")));
  ID dID = Save(repo, d);
  engine1::Tree root;
  for (auto n : {File("a"), Dir("b", bID), Dir("d", dID), File("f")}) ASSERT_FALSE(root.Insert(n));
  ID rootID = Save(repo, root);
  repo.Flush();
  repo.DropFromIndex(dID, TreeBlob);

  testing::internal::CaptureStderr();
  auto jobs = Collect(repo, rootID);
  std::string err = testing::internal::GetCapturedStderr();
  std::vector<std::string> paths;
  for (auto& j : jobs) paths.push_back(j.Path);
  EXPECT_EQ(paths, (std::vector<std::string>{"a", "b/c", "b/e", "b", "d", "f", ""}));
  EXPECT_FALSE(jobs.back().Node);
  ASSERT_TRUE(jobs.back().Tree);
  EXPECT_EQ(jobs.back().Tree->Nodes->size(), 4u);
  EXPECT_TRUE(jobs[3].Tree);  // b carries its own tree
  EXPECT_EQ(jobs[3].Node->Name, "b");
  ASSERT_TRUE(jobs[4].Error);
  EXPECT_TRUE(jobs[4].Node);
  EXPECT_FALSE(jobs[4].Tree);
  EXPECT_EQ(err, "Couldn't load <tree/" + dID.Str() + "> for subdirectory 'd': " + jobs[4].Error.Text() + "\n");
  // The line speaks the process's language.
  quarnc::sz::GettextSetLanguage("de_DE");
  testing::internal::CaptureStderr();
  auto again = Collect(repo, rootID);
  std::string de = testing::internal::GetCapturedStderr();
  quarnc::sz::GettextSetLanguage("en_US");
  EXPECT_EQ(de.rfind("Konnte <tree/" + dID.Str() + "> für das Unterverzeichnis 'd' nicht laden: ", 0), 0u) << de;
  for (size_t i = 0; i < jobs.size(); i++) {
    if (i != 4) {
      EXPECT_FALSE(jobs[i].Error) << jobs[i].Path;
    }
  }
}

// Folders that share one tree (identical contents) are each walked in full, in order,
// however far ahead their trees were loaded.
TEST(Walk, SharedSubtreesWalkedOnceForEachFolder) {
  FakeRepo repo;
  engine1::Tree leaf;
  ASSERT_FALSE(leaf.Insert(File("x")));
  ID leafID = Save(repo, leaf);
  engine1::Tree mid;
  ASSERT_FALSE(mid.Insert(Dir("in", leafID)));
  ASSERT_FALSE(mid.Insert(File("y")));
  ID midID = Save(repo, mid);
  engine1::Tree root;
  std::vector<std::string> want;
  for (int i = 0; i < 40; i++) {
    std::string name = "d" + std::to_string(100 + i);
    ASSERT_FALSE(root.Insert(Dir(name, midID)));
    for (const char* p : {"/in/x", "/in", "/y", ""}) want.push_back(name + p);
  }
  want.push_back("");
  ID rootID = Save(repo, root);
  repo.Flush();

  auto jobs = Collect(repo, rootID);
  std::vector<std::string> paths;
  for (auto& j : jobs) {
    EXPECT_FALSE(j.Error) << j.Path;
    paths.push_back(j.Path);
  }
  EXPECT_EQ(paths, want);
}

// Counts the trees the walk has decoded, and what their decodings hold: the entries of
// the trees decoded and not yet let go by the test (the folders of known) and, while a
// decoding runs, the share of its tree's entries that it has read the text of.
class CountingRepo : public FakeRepo {
 public:
  Error LoadBlobStreamed(const Context& ctx, BlobType t, const ID& id, const StreamFunc& read) override {
    return FakeRepo::LoadBlobStreamed(ctx, t, id, Counted(id, read));
  }
  Result<std::vector<Error>> LoadMultiBlobsStreamed(const Context& ctx, const std::vector<BlobHandle>& blobs,
                                                    const std::vector<StreamFunc>& reads) override {
    std::vector<StreamFunc> counted;
    for (size_t i = 0; i < reads.size() && i < blobs.size(); i++) counted.push_back(Counted(blobs[i].ID, reads[i]));
    return FakeRepo::LoadMultiBlobsStreamed(ctx, blobs, counted);
  }

  // A folder's tree: its entries, and the size of its text.
  void Know(const ID& id, size_t entries, size_t bytes) {
    std::lock_guard l(mu_);
    known_[id] = {entries, bytes};
  }
  // The walk has given the folder's job: its tree is let go.
  void Reached(const ID& id) {
    std::lock_guard l(mu_);
    auto it = known_.find(id);
    if (it != known_.end()) held_ -= double(it->second.first);
  }
  double Peak() {
    std::lock_guard l(mu_);
    return peak_;
  }
  int Running() {
    std::lock_guard l(mu_);
    return running_;
  }
  int Started() {
    std::lock_guard l(mu_);
    return started_;
  }
  std::atomic<int> trees = 0;

 private:
  class Reader final : public lib::io::Reader {
   public:
    Reader(lib::io::Reader& in, std::function<void(size_t)> got) : in_(in), got_(std::move(got)) {}
    Result<size_t> Read(std::span<uint8_t> p) override {
      auto n = in_.Read(p);
      if (n && *n) got_(*n);
      return n;
    }

   private:
    lib::io::Reader& in_;
    std::function<void(size_t)> got_;
  };
  StreamFunc Counted(const ID& id, const StreamFunc& read) {
    return [this, id, read](lib::io::Reader& text) -> Error {
      double perByte = 0, partial = 0;
      {
        std::lock_guard l(mu_);
        started_++;
        running_++;
        auto it = known_.find(id);
        if (it != known_.end()) perByte = double(it->second.first) / double(it->second.second);
      }
      Reader counted(text, [&](size_t n) {
        std::lock_guard l(mu_);
        partial += double(n) * perByte;
        held_ += double(n) * perByte;
        peak_ = std::max(peak_, held_);
      });
      Error e = read(counted);
      std::lock_guard l(mu_);
      running_--;
      held_ -= partial;
      if (!e) {
        trees++;
        auto it = known_.find(id);
        if (it != known_.end()) held_ += double(it->second.first);
        peak_ = std::max(peak_, held_);
      }
      return e;
    };
  }
  std::mutex mu_;
  std::map<ID, std::pair<size_t, size_t>> known_;
  double held_ = 0, peak_ = 0;
  int running_ = 0, started_ = 0;
};

// A root of many folders of many files: the trees loaded ahead and not yet reached are
// bounded by their nodes, not by how many folders the root has, so a wide snapshot is
// never held whole while the walk is in its first folder. Also when the root is
// smaller than its folders (400 folders of 1,000 files): loads asked for before any
// folder has arrived were counted at the root's size, and many times the window's
// worth of folders were loaded at once, more or fewer from run to run.
TEST(Walk, TreesLoadedAheadStayWithinTheWindow) {
  constexpr size_t kWindow = 1000;
  struct Case {
    int folders, files;
    bool counted;  // the folders' nodes carry their recursive counts, as this system writes them
    int over;      // loads beyond the window's room that may be on the way at once
  } cases[] = {
      {200, 100, false, 0},  // room for about ten of these folders
      {30, 300, true, 0},    // room for about three
      // Without the counts, a folder's size is known once one has arrived: before,
      // each loader may be loading one.
      {30, 300, false, kTreeLoaders},
  };
  // How far the loads run ahead at the start depends on how the loaders are scheduled:
  // a few rounds of each.
  for (int round = 0; round < 4; round++) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.folders << " folders of " << c.files << (c.counted ? ", counted" : "")
                                    << ", round " << round);
    CountingRepo repo;
    engine1::Tree root;
    for (int i = 0; i < c.folders; i++) {
      engine1::Tree sub;
      for (int j = 0; j < c.files; j++) ASSERT_FALSE(sub.Insert(File("f" + std::to_string(i) + "-" + std::to_string(j))));
      auto d = Dir("d" + std::to_string(1000 + i), Save(repo, sub));
      if (c.counted) {
        d->DirRecursiveCountKnown = true;
        d->DirRecursiveFiles = uint64_t(c.files);
      }
      ASSERT_FALSE(root.Insert(d));
    }
    ID rootID = Save(repo, root);
    repo.Flush();

    const int room = int(kWindow / size_t(c.files + 1));
    lib::sync::Channel<TreeJob> jobs(0);
    std::jthread walker([&] { Tree(Context::Background(), repo, rootID, false, jobs, kWindow); });
    int done = 0, most = 0;
    size_t seen = 0;
    for (;;) {
      auto j = jobs.Recv(Context::Background());
      if (!j || !*j) break;
      seen++;
      if ((*j)->Node && (*j)->Tree) {
        done++;
        if (done == 1) {
          // Give the loaders time to run ahead as far as the window lets them.
          for (int k = 0; k < 10000 && repo.trees < 1 + done + room - 3; k++) {
            // not a wait: the walk goes on whether or not they got that far in time
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }
      }
      // Loaded, less the root and the folders done: the folder being walked, the trees
      // loaded ahead, and a folder whose job is still on its way here.
      most = std::max(most, repo.trees - 1 - done);
    }
    EXPECT_EQ(seen, size_t(c.folders) * size_t(c.files + 1) + 1);
    EXPECT_EQ(repo.trees, c.folders + 1);
    // Which loads are admitted before the first folder's size is known depends on how
    // the loaders are scheduled: under load one fewer may get in (seen at 6 of room 9).
    EXPECT_GE(most, room - 3);
    EXPECT_LE(most, room + c.over + 6);
  }
  }
}

// Folders far wider than the window whose size their nodes do not say (a vault's
// writer can leave the counts out, and a folder at the entry bound takes some 1.6 GB
// decoded): the loads asked for ahead as the root arrives are each admitted at a guess,
// and before, each of them decoded its whole tree at once beside the others. Now what
// the loads ahead decode stays within the window (a lone one within eight windows)
// however wide their trees turn out, one that does not fit is given up, and the walk
// loads that tree itself when it comes to it: at most the folder being walked and the
// loads ahead are held. Every entry is still walked once, in order.
TEST(Walk, TreesWiderThanTheWindowAreNotHeldAheadAtOnce) {
  constexpr size_t kWindow = 4000;
  constexpr int kFolders = 5, kFiles = 40000;
  CountingRepo repo;
  engine1::Tree root;
  std::map<std::string, ID> folders;
  for (int i = 0; i < kFolders; i++) {
    engine1::Tree sub;
    sub.Nodes.emplace();
    for (int j = 0; j < kFiles; j++) sub.Nodes->push_back(File(lib::fmt::Sprintf("f%d-%05d", i, j)));
    const ID id = Save(repo, sub);
    repo.Know(id, size_t(kFiles), EncodeTreeBlob(sub)->size());
    const std::string name = "d" + std::to_string(i);
    folders[name] = id;
    ASSERT_FALSE(root.Insert(Dir(name, id)));
  }
  ID rootID = Save(repo, root);
  repo.Flush();

  lib::sync::Channel<TreeJob> jobs(0);
  std::jthread walker([&] { Tree(Context::Background(), repo, rootID, false, jobs, kWindow); });
  size_t seen = 0;
  std::vector<std::string> done;
  for (;;) {
    auto j = jobs.Recv(Context::Background());
    if (!j || !*j) break;
    if (++seen == 1) {
      // The walk is in the first folder and waits for this reader: the loads asked for
      // ahead go as far as they are let, and end.
      EXPECT_TRUE(tests::support::Eventually([&] { return repo.Started() >= 1 + kFolders && repo.Running() == 0; }));
    }
    if ((*j)->Node && (*j)->Tree) {
      done.push_back((*j)->Path);
      repo.Reached(folders[(*j)->Path]);
    }
  }
  EXPECT_EQ(seen, size_t(kFolders) * size_t(kFiles + 1) + 1);
  EXPECT_EQ(done, (std::vector<std::string>{"d0", "d1", "d2", "d3", "d4"}));
  // The folder walked, a lone load ahead, and what the running decodings have read
  // past their entries (one piece of text each).
  EXPECT_LE(repo.Peak(), double(kFiles + 8 * kWindow + 3 * kWindow));
  EXPECT_GE(repo.Peak(), double(kFiles));
}

// Every tree of a vault loaded side by side, as a check of it loads them, from roots of
// folders far wider than the window: before, each loader decoded its whole tree at once
// beside the others (three trees at the entry bound took some 3 GB). Now the loads held
// to the window give up a tree that does not fit, and it is loaded again beside them,
// one such at a time: at most one wide tree and the window are held. Every tree is still
// visited once, with its tree, never with the window's refusal.
TEST(Walk, EveryTreeHoldsOneWideTreeBesidesTheWindow) {
  constexpr size_t kWindow = 4000;
  constexpr int kRoots = 2, kFolders = 4, kFiles = 40000;
  CountingRepo repo;
  std::vector<ID> roots;
  std::set<ID> want;
  for (int r = 0; r < kRoots; r++) {
    engine1::Tree root;
    for (int i = 0; i < kFolders; i++) {
      engine1::Tree sub;
      sub.Nodes.emplace();
      for (int j = 0; j < kFiles; j++) sub.Nodes->push_back(File(lib::fmt::Sprintf("f%d-%d-%05d", r, i, j)));
      const ID id = Save(repo, sub);
      repo.Know(id, size_t(kFiles), EncodeTreeBlob(sub)->size());
      want.insert(id);
      ASSERT_FALSE(root.Insert(Dir("d" + std::to_string(i), id)));
    }
    roots.push_back(Save(repo, root));
    want.insert(roots.back());
  }
  repo.Flush();

  std::mutex mu;
  std::map<ID, int> visits;
  std::vector<std::string> refusals;
  EveryTree(
      Context::Background(), repo, roots,
      [&](const ID& id, const Result<TreePtr>& t) {
        std::lock_guard l(mu);
        visits[id]++;
        if (!t || !*t) {
          refusals.push_back(t ? "empty" : t.error().Text());
          return std::vector<ID>{};
        }
        // The tree is let go as the visit returns.
        repo.Reached(id);
        return (*t)->Subtrees();
      },
      16, kWindow);
  EXPECT_TRUE(refusals.empty()) << refusals.front();
  std::set<ID> got;
  for (const auto& [id, n] : visits) {
    EXPECT_EQ(n, 1);
    got.insert(id);
  }
  EXPECT_EQ(got, want);
  // One wide tree, the window (eight of it for a load alone in it), and what the
  // running decodings have read past their entries.
  EXPECT_LE(repo.Peak(), double(kFiles + 10 * kWindow));
  EXPECT_GE(repo.Peak(), double(kFiles));
}

// A chain of folders far deeper than any file system nests: the walk goes down to the
// deepest level it takes and gives the folder below as a job with its error, on the
// thread's own stack and without loading what lies beyond.
TEST(Walk, FoldersBeyondTheDeepestLevelAreErrors) {
  FakeRepo repo;
  engine1::Tree inner;
  ASSERT_FALSE(inner.Insert(File("f")));
  ID below = Save(repo, inner);
  constexpr size_t kChain = 20000;
  for (size_t i = 0; i < kChain; i++) {
    engine1::Tree t;
    ASSERT_FALSE(t.Insert(Dir("d", below)));
    below = Save(repo, t);
  }
  repo.Flush();

  testing::internal::CaptureStderr();
  auto jobs = Collect(repo, below);
  std::string err = testing::internal::GetCapturedStderr();
  // 4,096 levels are taken: the root, the 4,096 folders down to the deepest level, and
  // the one below it, refused.
  ASSERT_EQ(jobs.size(), 4098u);
  // Deepest first: the refused folder, then each folder above it, then the root.
  const TreeJob& refused = jobs.front();
  EXPECT_EQ(refused.Path.size(), 2u * 4097u - 1u);
  ASSERT_TRUE(refused.Error);
  EXPECT_EQ(refused.Error.Text(), "Folder 'd' lies deeper than 4096 levels");
  EXPECT_TRUE(refused.Node);
  EXPECT_FALSE(refused.Tree);
  EXPECT_EQ(err, refused.Error.Text() + "\n");
  for (size_t i = 1; i < jobs.size(); i++) {
    EXPECT_FALSE(jobs[i].Error) << i;
    EXPECT_TRUE(jobs[i].Tree) << i;
  }
  EXPECT_EQ(jobs.back().Path, "");
}

// Deep folders with long names (a vault of 4,000 levels of 4,000-byte names): the walk
// holds one path, gives every job a path within the bound, and the entry whose path
// would pass it is a job with an error that names the bound and the path's beginning;
// nothing beneath it is loaded.
TEST(Walk, PathsLongerThanTheBoundAreErrors) {
  FakeRepo repo;
  constexpr size_t kLevels = 4000, kName = 4000;
  engine1::Tree inner;
  ASSERT_FALSE(inner.Insert(File("f")));
  ID below = Save(repo, inner);
  for (size_t i = 0; i < kLevels; i++) {
    engine1::Tree t;
    ASSERT_FALSE(t.Insert(Dir(std::string(kName, static_cast<char>('a' + i % 26)), below)));
    below = Save(repo, t);
  }
  repo.Flush();

  testing::internal::CaptureStderr();
  auto jobs = Collect(repo, below);
  std::string err = testing::internal::GetCapturedStderr();
  // Level k lies at k names and k - 1 separators: 32 levels fit in 131,072 bytes.
  constexpr size_t kFit = 32;
  ASSERT_EQ(jobs.size(), kFit + 2);
  const TreeJob& refused = jobs.front();
  ASSERT_TRUE(refused.Error);
  // Named by its first kilobyte: the name at the top.
  EXPECT_EQ(refused.Error.Text(),
            "The path '" + std::string(1024, 'a' + (kLevels - 1) % 26) + "...' is longer than 131072 bytes");
  EXPECT_LT(refused.Path.size(), 2048u);
  EXPECT_FALSE(refused.Tree);
  EXPECT_EQ(err, refused.Error.Text() + "\n");
  for (size_t i = 1; i < jobs.size(); i++) {
    EXPECT_FALSE(jobs[i].Error) << i;
    EXPECT_LE(jobs[i].Path.size(), kMaxPathBytes) << i;
  }
  EXPECT_EQ(jobs[1].Path.size(), kFit * kName + kFit - 1);
}

// Names that a vault writer may give (empty, ".", "..", with a "/"): each entry's path
// is what joining the names one by one gives.
TEST(Walk, PathsAreTheNamesJoined) {
  FakeRepo repo;
  const std::vector<std::string> names = {"..", "x", ".", "y/../z", "", "w", "../../..", "v"};
  engine1::Tree inner;
  ASSERT_FALSE(inner.Insert(File("f")));
  ID below = Save(repo, inner);
  for (size_t i = names.size(); i-- > 0;) {
    engine1::Tree t;
    ASSERT_FALSE(t.Insert(Dir(names[i], below)));
    below = Save(repo, t);
  }
  repo.Flush();
  auto jobs = Collect(repo, below);
  std::set<std::string> want{""};
  std::string joined;
  for (const auto& n : names) {
    joined = lib::fs::Join(joined, n);
    want.insert(joined);
  }
  want.insert(lib::fs::Join(joined, "f"));
  std::set<std::string> got;
  for (const auto& j : jobs) got.insert(j.Path);
  EXPECT_EQ(got, want);
}

TEST(Walk, UnloadableRootGivesOneJob) {
  FakeRepo repo;
  ID missing;
  missing.bytes.fill(7);
  auto jobs = Collect(repo, missing);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].Path, "");
  EXPECT_TRUE(jobs[0].Error);
  EXPECT_FALSE(jobs[0].Node);
}

TEST(Walk, CancelWhileTheConsumerIsSlow) {
  FakeRepo repo;
  engine1::Tree root;
  for (int i = 0; i < 50; i++) ASSERT_FALSE(root.Insert(File("f" + std::to_string(i))));
  ID rootID = Save(repo, root);
  repo.Flush();
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  lib::sync::Channel<TreeJob> jobs(0);
  std::jthread walker([&] { Tree(ctx, repo, rootID, true, jobs); });
  auto first = jobs.Recv(Context::Background());
  ASSERT_TRUE(first && *first);
  cancel();
  walker.join();  // returns without anyone reading further
  size_t rest = 0;
  while (auto j = jobs.TryRecv()) rest++;
  EXPECT_LT(rest, 2u);
  EXPECT_TRUE(jobs.Closed());
}

}  // namespace
}  // namespace engine1::walk

/*
 * Restores nodes into temporary folders and compares what appears on disk with what was stored.
 * Two round trips share MakeFolder, Snap and CheckRestored: one serves the blobs from a map, the
 * other stores blobs and trees in a repository and restores through the read-ahead. The remaining
 * tests build nodes by hand to reach failed content, types without content, and the winefs import.
 * Access times are part of the comparison, so nodes are taken and times checked before a file's
 * content is read.
 */
#include "engine1/restore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <map>
#include <mutex>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1/tree.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/winefs/marker.h"
#include "lib/winefs/winefs.h"
#include "tests/support/fake_repo.h"
#include "tests/support/memory_backend.h"
#include "tests/support/temp_dir.h"

namespace engine1 {
namespace {

namespace fs = lib::fs;

// Blobs kept in memory by ID, as a repository would serve them.
class MemBlobs : public BlobLoader {
 public:
  // Cuts content into blobSize pieces, the last one shorter, and returns their IDs in order: 12
  // bytes at 3 give four IDs. Equal pieces share one entry in blobs_ but keep their own places in
  // the list; empty content gives an empty list.
  std::vector<ID> Add(std::span<const uint8_t> content, size_t blobSize = 5000) {
    std::vector<ID> ids;
    for (size_t off = 0; off < content.size(); off += blobSize) {
      auto piece = content.subspan(off, std::min(blobSize, content.size() - off));
      ID id = Hash(piece);
      std::lock_guard l(mu_);
      blobs_[id] = lib::bufferpool::ToBuffer(piece);
      ids.push_back(id);
    }
    return ids;
  }
  Result<lib::bufferpool::Buffer> LoadBlob(const Context&, BlobType t, const ID& id) override {
    if (t != DataBlob) return lib::Fail(lib::errors::New("not a data blob"));
    std::lock_guard l(mu_);
    auto it = blobs_.find(id);
    // An unknown ID is an error and not an empty buffer;
    // FailedContentLeavesNoFileAndKeepsTheOldOne depends on this to break a restore midway.
    if (it == blobs_.end()) return lib::Fail(lib::errors::Errorf("blob %s not found", id.Str()));
    return it->second;
  }

 private:
  std::mutex mu_;
  std::map<ID, lib::bufferpool::Buffer> blobs_;
};

// An error comes back as text in angle brackets, so a failed read shows its cause in the EXPECT_EQ
// that compares the content.
std::string ReadText(const std::string& path) {
  auto f = fs::Open(path);
  if (!f) return "<" + f.error().Text() + ">";
  auto s = lib::io::ReadAllString(**f);
  return s ? *s : "<" + s.error().Text() + ">";
}

// Sorted, because a directory is read in no promised order. The names are not filtered, so a
// temporary file left behind by a restore would make the comparisons fail.
std::vector<std::string> Names(const std::string& dir) {
  auto f = fs::Open(dir);
  if (!f) return {};
  auto n = (*f)->Readdirnames(0);
  if (!n) return {};
  std::sort(n->begin(), n->end());
  return *n;
}

// Lstat, not Stat, so that a link is described itself and not the file it points to.
NodePtr NodeOf(const std::string& path) {
  auto info = fs::Lstat(path);
  EXPECT_TRUE(info) << info.error().Text();
  if (!info) return nullptr;
  auto n = NodeFromFileInfo(path, **info);
  EXPECT_TRUE(n) << n.error().Text();
  return n ? *n : nullptr;
}

// A snapshot of a folder kept as nodes, content stored as blobs.
struct Entry {
  NodePtr node;
  // In the sorted order of Names, which ExpectSame relies on when it compares the lists.
  std::vector<Entry> children;
};

using AddBlobs = std::function<std::vector<ID>(std::span<const uint8_t>)>;

// Takes the node before it reads the file or lists the folder, since reading may move the access
// time that the restore is later compared with. Folders recurse; a link keeps only its node, with
// neither content nor children.
Entry Snap(const std::string& path, const AddBlobs& add) {
  Entry e{NodeOf(path), {}};
  if (e.node->Type == "file") {
    auto f = fs::Open(path);
    EXPECT_TRUE(f);
    auto bytes = lib::io::ReadAll(**f);
    EXPECT_TRUE(bytes);
    e.node->Content = add(*bytes);
    e.node->Size = bytes->size();
  } else if (e.node->Type == "dir") {
    for (const auto& name : Names(path)) e.children.push_back(Snap(path + "/" + name, add));
  }
  return e;
}

// As the restore commands do: entries first, a folder's times after its children.
Error Restore(const Entry& e, const std::string& path, BlobLoader& loader, Progress* progress) {
  if (Error err = CreateAt(Context::Background(), *e.node, path, loader, progress)) return err;
  for (const auto& c : e.children) {
    if (Error err = Restore(c, path + "/" + c.node->Name, loader, progress)) return err;
  }
  // Every entry made in a folder moves the folder's modification time, so times set before the
  // loop would be lost.
  if (e.node->Type == "dir") return RestoreTimestamps(*e.node, path);
  return nullptr;
}

// Reads a fresh node from the restored path, copies over the fields that cannot match, and
// compares the rest with the stored node; then does the same for the children.
void ExpectSame(const Entry& want, const std::string& path) {
  SCOPED_TRACE(path);
  NodePtr got = NodeOf(path);
  ASSERT_TRUE(got);
  // What the restore does not set: the creation time and, for links, the times.
  got->ChangeTime = want.node->ChangeTime;
  if (want.node->Type == "symlink") {
    got->ModTime = want.node->ModTime;
    got->AccessTime = want.node->AccessTime;
  }
  // Content and Subtree come from storing, not from the file on disk, so they are taken from want;
  // the bytes themselves are compared in CheckRestored.
  got->Content = want.node->Content;
  got->Subtree = want.node->Subtree;
  // The root is stored as "src" but restored as "dst". For folders below it nothing is lost, as
  // their names are checked in the parent's list.
  if (want.node->Type == "dir") got->Name = want.node->Name;
  EXPECT_TRUE(got->Equals(*want.node)) << "got " << got->MarshalJSON().value_or("?") << "\nwant "
                                       << want.node->MarshalJSON().value_or("?");
  std::vector<std::string> names;
  for (const auto& c : want.children) {
    names.push_back(c.node->Name);
    ExpectSame(c, path + "/" + c.node->Name);
  }
  if (want.node->Type == "dir") {
    // Compares the whole list, so an extra entry fails as well as a missing one.
    EXPECT_EQ(Names(path), names);
  }
}

void SetTimes(const std::string& path, int64_t sec, long nsec) {
  // The access time is set 100 seconds before the modification time, so a restore that swapped the
  // two would be noticed.
  struct timespec ts[2] = {{sec - 100, nsec}, {sec, nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A small folder with every kind of entry that a restore makes.
std::string MakeFolder(const tests::support::TempDir& tmp, std::string& big) {
  std::string src = tmp / "src";
  EXPECT_EQ(::mkdir(src.c_str(), 0755), 0);
  EXPECT_EQ(::mkdir((src + "/empty").c_str(), 0755), 0);
  EXPECT_EQ(::mkdir((src + "/sub").c_str(), 0755), 0);
  big.assign(40000, '\0');
  // The bytes vary with their position, so blobs swapped or written at a wrong offset change the
  // content, which a file of one repeated byte would hide.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 13);
  {
    auto f = fs::Create(src + "/sub/big.bin");
    EXPECT_FALSE(lib::io::WriteString(**f, big));
    auto g = fs::Create(src + "/a.txt");
    EXPECT_FALSE(lib::io::WriteString(**g, "hello"));
    EXPECT_TRUE(fs::Create(src + "/zero"));
    int fd = ::open((src + "/sparse").c_str(), O_WRONLY | O_CREAT, 0644);
    EXPECT_EQ(::pwrite(fd, "head", 4, 0), 4);
    // Leaves a hole from byte 4 to 200000; the ftruncate below adds another after the tail, up to
    // 300000.
    EXPECT_EQ(::pwrite(fd, "tail", 4, 200000), 4);
    EXPECT_EQ(::ftruncate(fd, 300000), 0);
    ::close(fd);
  }
  // A read-only file: its restore has to write the content before it sets the final mode.
  EXPECT_EQ(::chmod((src + "/a.txt").c_str(), 0444), 0);
  EXPECT_EQ(::symlink("sub/big.bin", (src + "/link").c_str()), 0);
  // Times come after all writing, and a folder's after the entries made in it, because both would
  // move them again.
  SetTimes(src + "/a.txt", 1600000000, 123456700);
  SetTimes(src + "/sub/big.bin", 1500000000, 999999900);
  SetTimes(src + "/sparse", 1400000000, 100);
  SetTimes(src + "/zero", 1300000000, 0);
  SetTimes(src + "/empty", 1200000000, 500000000);
  SetTimes(src + "/sub", 1100000000, 1);
  return src;
}

void CheckRestored(const tests::support::TempDir& tmp, const Entry& snap, const std::string& big) {
  std::string src = tmp / "src", dst = tmp / "dst";
  // Goes before the reads below, which may move the access times it compares.
  ExpectSame(snap, dst);
  EXPECT_EQ(ReadText(dst + "/a.txt"), "hello");
  EXPECT_EQ(ReadText(dst + "/sub/big.bin"), big);
  EXPECT_EQ(ReadText(dst + "/sparse"), ReadText(src + "/sparse"));
  EXPECT_EQ(ReadText(dst + "/zero"), "");
  auto target = fs::Readlink(dst + "/link");
  ASSERT_TRUE(target);
  EXPECT_EQ(*target, "sub/big.bin");
  struct stat sp {};
  ASSERT_EQ(::stat((dst + "/sparse").c_str(), &sp), 0);
  EXPECT_EQ(sp.st_size, 300000);
  // st_blocks counts units of 512 bytes. The content arrives as 300000 stored bytes, zeros
  // included, so a smaller allocation shows that the holes were not filled with written zeros.
  EXPECT_LT(sp.st_blocks * 512, 300000);
}

TEST(CreateAt, SnapshotOfAFolderRestoresEqual) {
  tests::support::TempDir tmp;
  std::string big;
  std::string src = MakeFolder(tmp, big);
  MemBlobs blobs;
  Entry snap = Snap(src, [&](std::span<const uint8_t> b) { return blobs.Add(b); });
  // a.txt, empty, link, sparse, sub and zero.
  ASSERT_EQ(snap.children.size(), 6u);

  Progress progress;
  progress.Start();
  ASSERT_FALSE(Restore(snap, tmp / "dst", blobs, &progress));
  Stat st = progress.GetStatistics();
  progress.Done();
  EXPECT_EQ(st.Bytes, 5 + big.size() + 300000);
  // With 5000-byte blobs a.txt takes 1, big.bin 40000 / 5000 = 8 and sparse 300000 / 5000 = 60.
  // The zero blobs of sparse share one ID, yet each use of it is reported. Eight and 60 blobs
  // reach the limit for writing at offsets; the single one of a.txt is written in sequence.
  EXPECT_EQ(st.Blobs, 1 + 8 + 60);
  CheckRestored(tmp, snap, big);
}

// The same folder stored in a repository (blobs sealed into packs over an in-memory
// store) and restored from it.
TEST(CreateAt, SnapshotInARepositoryRestoresEqual) {
  tests::support::TempDir tmp;
  std::string big;
  std::string src = MakeFolder(tmp, big);
  repository::Repository repo(std::make_shared<tests::support::MemoryBackend>(),
                              std::make_shared<index::memoryidx::MemoryIndexFactory>());
  ASSERT_FALSE(repo.Init(Context::Background(), "secret"));
  Error saveErr;
  Entry snap = Snap(src, [&](std::span<const uint8_t> b) {
    std::vector<ID> ids;
    for (size_t off = 0; off < b.size(); off += 4096) {
      auto id = repo.SaveBlob_UnknownID(Context::Background(), DataBlob, b.subspan(off, std::min<size_t>(4096, b.size() - off)),
                                        true);
      if (!id) {
        // The callback can return only IDs, so the error is kept outside and checked once Snap is
        // done; until then the node merely has a short list.
        saveErr = id.error();
        break;
      }
      ids.push_back(*id);
    }
    return ids;
  });
  ASSERT_FALSE(saveErr) << saveErr.Text();
  RepositoryAccess access(repo);
  // Each folder's children go into its tree, the root folder into a top tree.
  std::function<void(Entry&)> store = [&](Entry& e) {
    if (e.node->Type != "dir") return;
    Tree t;
    // Made even without children, so that the folder "empty" is stored with an empty list, which
    // the restore below dereferences.
    t.Nodes.emplace();
    for (auto& c : e.children) {
      // Children first: a subfolder's node must carry its Subtree ID before the parent's tree is
      // saved with it.
      store(c);
      ASSERT_FALSE(t.Insert(c.node));
    }
    auto id = SaveTree(Context::Background(), access, t);
    ASSERT_TRUE(id) << id.error().Text();
    e.node->Subtree = *id;
  };
  store(snap);
  Tree top;
  ASSERT_FALSE(top.Insert(snap.node));
  auto topID = SaveTree(Context::Background(), access, top);
  ASSERT_TRUE(topID);
  ASSERT_FALSE(repo.Flush(Context::Background()));

  // The restore works from the stored trees alone, each file's content through the
  // read-ahead.
  RepoBlobLoader direct(access);
  // Bytes is set below the sizes of big.bin (40000) and sparse (300000), so contents larger than
  // the limit pass through the read-ahead too.
  ContentReadAhead ahead(Context::Background(), direct, ReadAheadLimits{.Workers = 3, .Bytes = 10000});
  std::function<Error(const Node&, const std::string&)> restore = [&](const Node& n, const std::string& path) {
    std::unique_ptr<ContentReadAhead::Item> item;
    // HasRestoreContent guards the dereference of Content. Other nodes get the direct loader, as
    // CreateAt needs one in any case; item has to outlive the CreateAt call, which reads through
    // it.
    if (HasRestoreContent(n)) item = ahead.Queue(*n.Content, n.Size);
    BlobLoader& loader = item ? static_cast<BlobLoader&>(*item) : direct;
    if (Error err = CreateAt(Context::Background(), n, path, loader, nullptr)) return err;
    item.reset();
    if (n.Type != "dir") return Error();
    auto t = LoadTree(Context::Background(), access, *n.Subtree);
    if (!t) return t.error();
    for (const auto& c : *(*t)->Nodes) {
      if (Error err = restore(*c, path + "/" + c->Name)) return err;
    }
    return RestoreTimestamps(n, path);
  };
  auto t = LoadTree(Context::Background(), access, *topID);
  ASSERT_TRUE(t);
  ASSERT_EQ((*t)->Nodes->size(), 1u);
  ASSERT_FALSE(restore(*(*t)->Nodes->front(), tmp / "dst"));
  CheckRestored(tmp, snap, big);
}

Node FileNode(std::vector<ID> content, uint64_t size) {
  Node n;
  n.Name = "f";
  n.Type = "file";
  n.Mode = 0666;
  n.ModTime = Time::FromUnix(1234567890, 123456789, 3600);
  n.AccessTime = Time::FromUnix(1234567000, 987654321, 0);
  n.Content = std::move(content);
  n.Size = size;
  return n;
}

TEST(CreateAt, FileTimesToTheNanosecondAndEmptyContents) {
  tests::support::TempDir tmp;
  MemBlobs blobs;
  std::string text = "some content";
  // Four blobs of 3 bytes, just enough for the content to be written at its blobs' offsets.
  Node n = FileNode(blobs.Add(lib::io::AsBytes(text), 3), text.size());
  ASSERT_FALSE(CreateAt(Context::Background(), n, tmp / "f", blobs, nullptr));
  // Times first: reading the file may move its access time.
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(st.st_atim.tv_sec, 1234567000);
  EXPECT_EQ(st.st_atim.tv_nsec, 987654321);
  EXPECT_EQ(ReadText(tmp / "f"), text);

  // Size 0, and a size with no content, both give an empty file.
  for (auto [name, node] : {std::pair{"z1", FileNode({}, 0)}, std::pair{"z2", FileNode({}, 10)}}) {
    // z1 has an empty list and size 0; z2 has no list at all while its size still says 10.
    if (std::string(name) == "z2") node.Content.reset();
    ASSERT_FALSE(CreateAt(Context::Background(), node, tmp / name, blobs, nullptr));
    EXPECT_EQ(ReadText(tmp / name), "");
  }
  // An existing file is replaced.
  Node again = FileNode(blobs.Add(lib::io::AsBytes(std::string("xy"))), 2);
  ASSERT_FALSE(CreateAt(Context::Background(), again, tmp / "f", blobs, nullptr));
  EXPECT_EQ(ReadText(tmp / "f"), "xy");
}

TEST(CreateAt, FailedContentLeavesNoFileAndKeepsTheOldOne) {
  tests::support::TempDir tmp;
  MemBlobs blobs;
  std::string text(20000, 'q');
  auto ids = blobs.Add(lib::io::AsBytes(text));
  // The lost blob is third of five, after two that load, so the failure can strike a file already
  // begun. The 12 added to the size below is the length of "never stored".
  ids.insert(ids.begin() + 2, Hash(std::string_view("never stored")));
  Node n = FileNode(ids, text.size() + 12);
  Error err = CreateAt(Context::Background(), n, tmp / "f", blobs, nullptr);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("Write: blob ", 0), 0u) << err.Text();
  // An empty folder means that the temporary file is gone too.
  EXPECT_TRUE(Names(tmp.Path()).empty());

  {
    auto f = fs::Create(tmp / "keep");
    ASSERT_FALSE(lib::io::WriteString(**f, "previous"));
  }
  ASSERT_TRUE(CreateAt(Context::Background(), n, tmp / "keep", blobs, nullptr));
  EXPECT_EQ(ReadText(tmp / "keep"), "previous");
  EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"keep"});

  // A folder that cannot take the file fails to open it.
  err = CreateAt(Context::Background(), n, tmp / "missing/f", blobs, nullptr);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("OpenFile: ", 0), 0u) << err.Text();
}

TEST(CreateAt, TypesThatAreNotFiles) {
  tests::support::TempDir tmp;
  MemBlobs blobs;
  auto make = [](std::string type) {
    Node n;
    n.Name = "x";
    n.Type = std::move(type);
    n.Mode = 0x80000000 | 0777;
    n.ModTime = Time::FromUnix(1000000000, 5);
    return n;
  };
  // A folder that already exists is fine, and its permissions are still set.
  ASSERT_EQ(::mkdir((tmp / "d").c_str(), 0500), 0);
  ASSERT_FALSE(CreateAt(Context::Background(), make("dir"), tmp / "d", blobs, nullptr));
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "d").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  // A folder over a file is a failure.
  ASSERT_TRUE(fs::Create(tmp / "file"));
  Error err = CreateAt(Context::Background(), make("dir"), tmp / "file", blobs, nullptr);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("Mkdir: ", 0), 0u) << err.Text();

  Node link = make("symlink");
  link.Mode = 0x08000000 | 0777;
  link.LinkTarget = "../elsewhere";
  ASSERT_FALSE(CreateAt(Context::Background(), link, tmp / "l", blobs, nullptr));
  EXPECT_EQ(fs::Readlink(tmp / "l").value_or(""), "../elsewhere");
  // Unlike a file, which is renamed over the old one, a link does not replace what is already at
  // its path.
  err = CreateAt(Context::Background(), link, tmp / "l", blobs, nullptr);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("Symlink: ", 0), 0u) << err.Text();

  ASSERT_FALSE(CreateAt(Context::Background(), make("socket"), tmp / "s", blobs, nullptr));
  for (const char* t : {"fifo", "dev", "chardev"}) {
    err = CreateAt(Context::Background(), make(t), tmp / t, blobs, nullptr);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Text(), "device nodes and FIFOs are not restored");
  }
  for (const char* t : {"", "weird\"one"}) {
    err = CreateAt(Context::Background(), make(t), tmp / "w", blobs, nullptr);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Text(), "filetype " + lib::fmt::Quote(t) + " not implemented!\n");
    lib::io::BufferWriter sink;
    err = StreamRestoreContentTo(Context::Background(), make(t), sink, blobs, nullptr);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Text(), "filetype " + lib::fmt::Quote(t) + " not implemented!\n");
  }
  // Neither "s" nor "w" nor a device name is listed: a socket succeeds without making anything,
  // and the refused types leave nothing behind.
  std::vector<std::string> want = {"d", "file", "l"};
  EXPECT_EQ(Names(tmp.Path()), want);
}

TEST(StreamRestoreContentTo, ContentOnlyForFiles) {
  MemBlobs blobs;
  std::string text = "streamed content of a file";
  // 26 bytes in pieces of 4 make seven blobs, the last of 2 bytes, which must reach the sink in
  // order.
  Node n = FileNode(blobs.Add(lib::io::AsBytes(text), 4), text.size());
  for (const char* t : {"file", "winefs"}) {
    n.Type = t;
    lib::io::BufferWriter sink;
    ASSERT_FALSE(StreamRestoreContentTo(Context::Background(), n, sink, blobs, nullptr));
    EXPECT_EQ(sink.String(), text);
  }
  for (const char* t : {"dev", "dir", "fifo", "socket", "chardev", "symlink"}) {
    // The node keeps its content and size, so the empty sink is due to the type alone.
    n.Type = t;
    lib::io::BufferWriter sink;
    ASSERT_FALSE(StreamRestoreContentTo(Context::Background(), n, sink, blobs, nullptr));
    EXPECT_EQ(sink.String(), "");
  }
}

// The raw form of an encrypted file goes back through the import, under a temporary
// name until the import has succeeded.
TEST(CreateAt, EncryptedFileFromItsRawForm) {
  tests::support::TempDir tmp;
  std::string src = tmp / "secret";
  {
    auto f = fs::Create(src);
    ASSERT_FALSE(lib::io::WriteString(**f, "classified"));
  }
  if (::setxattr(src.c_str(), lib::winefs::kMarkerAttribute, "1", 1, 0) != 0) GTEST_SKIP() << "no user xattrs";
  auto r = lib::winefs::OpenForBackup(src);
  ASSERT_TRUE(r) << r.error().Text();
  auto raw = lib::io::ReadAll(**r);
  ASSERT_TRUE(raw) << raw.error().Text();
  ASSERT_FALSE((*r)->Close());

  MemBlobs blobs;
  // Pieces of 7 bytes cut the raw form without regard to its structure, so the import has to
  // accept it in arbitrary parts.
  Node n = FileNode(blobs.Add(*raw, 7), raw->size());
  n.Type = "winefs";
  ASSERT_EQ(::mkdir((tmp / "out").c_str(), 0755), 0);
  ASSERT_FALSE(CreateAt(Context::Background(), n, tmp / "out/secret", blobs, nullptr));
  EXPECT_EQ(ReadText(tmp / "out/secret"), "classified");
  EXPECT_EQ(Names(tmp / "out"), std::vector<std::string>{"secret"});

  // A raw form cut short fails the import and leaves nothing.
  Node cut = FileNode(blobs.Add(std::span(*raw).first(raw->size() / 2), 7), raw->size() / 2);
  cut.Type = "winefs";
  Error err = CreateAt(Context::Background(), cut, tmp / "out/cut", blobs, nullptr);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("Restore: ", 0), 0u) << err.Text();
  EXPECT_EQ(Names(tmp / "out"), std::vector<std::string>{"secret"});
}

}  // namespace
}  // namespace engine1

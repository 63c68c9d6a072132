// The tar stream of a restore: whatever names, kinds, contents and size claims the
// vault's nodes hold, what the stream holds reads back, through libarchive, as exactly
// the entries the writer accepted, in order, one per path, names and link targets as
// their bytes, each file's bytes exactly; nothing beneath a link written before it; and
// a node whose content cannot give what it claims is in the stream not at all.
// The input is a list of items: a kind byte (file, folder, link, fifo; its high bit a
// size claim that is off by the next byte), the tree path up to a NUL, then for a file
// its content's length (two bytes) and content in up to three blobs, for a link its
// target up to a NUL.
#include <archive.h>
#include <archive_entry.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine1/id.h"
#include "engine1/node.h"
#include "engine1/restorecontent.h"
#include "engine1/walk/walk.h"
#include "engine1_cmd/tasks/restore/tarball.h"
#include "fuzz/fuzz.h"
#include "lib/context/context.h"
#include "lib/fmt/sprintf.h"
#include "lib/io/io.h"

namespace {

struct Item {
  std::string path;
  std::string type;
  std::string content;  // a file's bytes; a link's target
  int64_t claimed = 0;  // a file's size claim
};

// The blobs of the items' contents, by ID.
class Blobs final : public engine1::BlobLoader {
 public:
  lib::Result<lib::bufferpool::Buffer> LoadBlob(const lib::context::Context&, engine1::BlobType, const engine1::ID& id) override {
    auto it = blobs_.find(id);
    if (it == blobs_.end()) return lib::Fail(lib::errors::New("no such blob"));
    return lib::bufferpool::ToBuffer(std::span(reinterpret_cast<const uint8_t*>(it->second.data()), it->second.size()));
  }
  engine1::ID Add(std::string bytes) {
    engine1::ID id = engine1::Hash(std::string_view(bytes));
    blobs_.emplace(id, std::move(bytes));
    return id;
  }

 private:
  std::map<engine1::ID, std::string> blobs_;
};

class Collected final : public lib::io::Writer {
 public:
  lib::Result<size_t> Write(std::span<const uint8_t> p) override {
    bytes.append(reinterpret_cast<const char*>(p.data()), p.size());
    return p.size();
  }
  std::string bytes;
};

std::string Name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct ReadEntry {
  std::string path, type, content;
};

// Every entry of the stream until its end or its first fault; whether it ended cleanly.
bool ReadBack(const std::string& stream, std::vector<ReadEntry>& out) {
  std::unique_ptr<archive, int (*)(archive*)> a(archive_read_new(), archive_read_free);
  archive_read_support_format_tar(a.get());
  if (archive_read_open_memory(a.get(), stream.data(), stream.size()) != ARCHIVE_OK) return false;
  for (;;) {
    archive_entry* e = nullptr;
    int rc = archive_read_next_header(a.get(), &e);
    if (rc == ARCHIVE_EOF) return true;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return false;
    ReadEntry r;
    const char* p = archive_entry_pathname(e);
    r.path = p ? p : "";
    switch (archive_entry_filetype(e)) {
      case AE_IFREG: r.type = "file"; break;
      case AE_IFDIR: r.type = "dir"; break;
      case AE_IFLNK: r.type = "symlink"; break;
      case AE_IFIFO: r.type = "fifo"; break;
      default: r.type = "?"; break;
    }
    if (r.type == "symlink") {
      const char* t = archive_entry_symlink(e);
      r.content = t ? t : "";
    }
    char buf[8192];
    for (;;) {
      la_ssize_t n = archive_read_data(a.get(), buf, sizeof buf);
      if (n < 0) return false;
      if (n == 0) break;
      if (r.type == "file") r.content.append(buf, static_cast<size_t>(n));
    }
    out.push_back(std::move(r));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  std::vector<Item> items;
  while (!in.Empty() && items.size() < 64) {
    const uint8_t kind = in.Byte();
    Item it;
    it.path = std::string(in.Part());
    static const char* const kTypes[] = {"file", "dir", "symlink", "fifo"};
    it.type = kTypes[kind & 3];
    if (it.type == "file") {
      it.content = std::string(in.Take(in.U16()));
      it.claimed = static_cast<int64_t>(it.content.size());
      if (kind & 0x80) it.claimed += static_cast<int8_t>(in.Byte());
    } else if (it.type == "symlink") {
      it.content = std::string(in.Part());
    }
    items.push_back(std::move(it));
  }

  Blobs blobs;
  Collected out;
  std::vector<Item> accepted;
  {
    engine1_cmd::tasks::restore::tarballRestore tar;
    if (lib::Error e = tar.Open(out)) fuzz::Broken(__FILE__, __LINE__, "open", e.Text());
    const lib::context::Context ctx = lib::context::Context::Background();
    for (const Item& it : items) {
      auto node = std::make_shared<engine1::Node>();
      node->Name = Name(it.path);
      node->Type = it.type;
      node->Mode = it.type == "dir" ? 0755 : 0644;
      node->LinkTarget = it.type == "symlink" ? it.content : "";
      if (it.type == "file") {
        node->Size = static_cast<uint64_t>(it.claimed);
        // Up to three blobs, as the content came.
        std::vector<engine1::ID> ids;
        const size_t third = it.content.size() / 3 + 1;
        for (size_t at = 0; at < it.content.size(); at += third) ids.push_back(blobs.Add(it.content.substr(at, third)));
        node->Content = ids;
      }
      engine1::walk::TreeJob job;
      job.Path = it.path;
      job.Node = node;
      if (!tar.restore(ctx, job, blobs, nullptr)) accepted.push_back(it);
    }
    if (lib::Error e = tar.Done()) fuzz::Broken(__FILE__, __LINE__, "a stream without a cut ends cleanly", e.Text());
  }

  std::vector<ReadEntry> read;
  FUZZ_CHECK(ReadBack(out.bytes, read), lib::fmt::Sprintf("the stream reads to its end (%d entries read)", read.size()));
  FUZZ_CHECK(read.size() == accepted.size(),
             lib::fmt::Sprintf("%d entries accepted, %d read back", accepted.size(), read.size()));
  std::set<std::string> paths, links;
  for (size_t i = 0; i < read.size(); i++) {
    const Item& want = accepted[i];
    const ReadEntry& got = read[i];
    std::string path = got.path;
    // A folder's name may carry the slash that marks it.
    if (got.type == "dir" && path.size() > want.path.size() && path.ends_with('/')) path.pop_back();
    const std::string what = lib::fmt::Sprintf("entry %d: %q (%s) read back as %q (%s)", i, want.path, want.type,
                                               got.path, got.type);
    FUZZ_CHECK(path == want.path && got.type == want.type, what);
    if (want.type == "file") {
      FUZZ_CHECK(static_cast<int64_t>(want.content.size()) == want.claimed, what + ": a size claim that was off");
      FUZZ_CHECK(got.content == want.content, what + ": other bytes");
    }
    if (want.type == "symlink") FUZZ_CHECK(got.content == want.content, what + ": another link target");
    FUZZ_CHECK(paths.insert(path).second, what + ": a second entry for the path");
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      FUZZ_CHECK(!links.contains(path.substr(0, slash)), what + ": beneath a link");
    }
    if (want.type == "symlink") links.insert(path);
  }
  return 0;
}

#include "engine1_cmd/tasks/browse/browse.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "engine1/handle.h"
#include "engine1/id.h"
#include "engine1/node.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "engine1/walk/walk.h"
#include "engine1_cmd/config/locks.h"
#include "engine1_cmd/config/repo.h"
#include "lib/encoding/base64/base64.h"
#include "lib/flags/flags.h"
#include "lib/fmt/sprintf.h"
#include "lib/sync/channel.h"
#include "lib/sync/scope_guard.h"
#include "libquarn/engine1records.h"
#include "libquarn/storedobject.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::tasks::browse {

using engine1::repository::Repository;
using quarnc::sz::Tr;

namespace {

// The information server's requests, byte by byte. Its client (the GUI) keeps the
// stream open between requests, so a plain blocking read would never see a stop
// (SIGTERM cancels ctx): a stream with a descriptor is read only once it is readable or
// ctx has ended, which then reads as the requests' end.
class RequestReader {
 public:
  RequestReader(const lib::context::Context& ctx, std::FILE* in) : ctx_(ctx), in_(in), fd_(::fileno(in)) {
    if (fd_ < 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    cancelHook_ = ctx_.OnCancel([w = wake_[1]] {
      char c = 1;
      [[maybe_unused]] ssize_t n = ::write(w, &c, 1);
    });
  }
  ~RequestReader() {
    cancelHook_.Reset();
    for (int f : wake_) {
      if (f >= 0) ::close(f);
    }
  }
  RequestReader(const RequestReader&) = delete;
  RequestReader& operator=(const RequestReader&) = delete;

  int Get() {
    if (wake_[0] < 0) return std::fgetc(in_);
    if (pos_ == len_ && !fill()) return EOF;
    return static_cast<unsigned char>(buf_[pos_++]);
  }

 private:
  bool fill() {
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
      if (ctx_.Done()) return false;
      const int r = ::poll(p, 2, -1);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 || (p[1].revents & POLLIN)) return false;
      if (p[0].revents == 0) continue;
      const ssize_t n = ::read(fd_, buf_, sizeof buf_);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return false;
      pos_ = 0;
      len_ = static_cast<size_t>(n);
      return true;
    }
  }

  const lib::context::Context& ctx_;
  std::FILE* in_;
  int fd_;
  int wake_[2] = {-1, -1};
  lib::context::CallbackHandle cancelHook_;
  char buf_[4096];
  size_t pos_ = 0, len_ = 0;
};

// Listings are flushed once at their end; the information server's replies one by
// one, as its client waits for each.
void Print(const Output& out, std::string_view text, bool flush = true) {
  if (out) {
    out(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (flush) std::fflush(stdout);
}

// The repository of the options' vault, closed when the holder goes.
struct OpenRepo {
  std::shared_ptr<Repository> repo;
  std::unique_ptr<engine1::RepositoryAccess> access;
  OpenRepo() = default;
  OpenRepo(OpenRepo&&) = default;
  explicit OpenRepo(std::shared_ptr<Repository> r) : repo(std::move(r)) {}
  ~OpenRepo() {
    if (repo) repo->Close().Ignore();
  }
};

// The vault's repository with its index loaded; either error unchanged.
lib::Result<OpenRepo> OpenWithIndex(const lib::context::Context& ctx, const config::GlobalOptions& global) {
  auto opened = config::OpenRepository(ctx, global);
  if (!opened) return Fail(opened.error());
  OpenRepo o(*opened);
  if (Error e = o.repo->LoadIndex(ctx)) return Fail(e);
  o.access = std::make_unique<engine1::RepositoryAccess>(*o.repo);
  return o;
}

// One reply line of the information server, written as it is made: its JSON text goes
// out Base64-encoded in pieces, so a folder of millions of entries is never held as
// text (nor as its Base64) beside its nodes. The line is the encoding of the whole text
// and one line feed, the same bytes as when it was encoded at once.
class ReplyLine {
 public:
  explicit ReplyLine(const Output& out) : out_(out) {}
  void Add(std::string_view json) {
    raw_.append(json);
    if (raw_.size() >= kPiece) emit(false);
  }
  // The rest of the text, its line feed and the line's own; flushed, as the client
  // waits for it.
  void End() {
    raw_ += '\n';
    emit(true);
    Print(out_, "\n");
  }

 private:
  // Base64 of whole groups of three bytes joins up with what follows; only the last
  // piece is padded.
  static constexpr size_t kPiece = 48 * 1024;
  void emit(bool last) {
    const size_t n = last ? raw_.size() : raw_.size() - raw_.size() % 3;
    Print(out_, lib::encoding::base64::StdEncoding().EncodeToString(std::string_view(raw_).substr(0, n)), false);
    raw_.erase(0, n);
  }
  const Output& out_;
  std::string raw_;
};

// The reply to "T" for a loaded tree: {"Request":…,"Response":[the entries]}.
Error WriteTreeReply(const Output& out, const std::string& request, const engine1::Tree& t) {
  auto req = lib::json::Marshal(request);
  if (!req) return req.error();
  ReplyLine line(out);
  line.Add("{\"Request\":" + *req + ",\"Response\":[");
  bool first = true;
  if (t.Nodes) {
    for (const engine1::NodePtr& n : *t.Nodes) {
      if (!n) continue;
      auto text = lib::json::Marshal(libquarn::ExactStoredObject{n->ToLibquarnStoredObject()});
      if (!text) return text.error();
      if (!first) line.Add(",");
      first = false;
      line.Add(*text);
    }
  }
  line.Add("]}");
  line.End();
  return nullptr;
}

}  // namespace

lib::Result<Created> NewCmdSnapshots(config::GlobalOptions* global, const std::vector<std::string>& args) {
  auto cmd = std::make_unique<CmdSnapshots>(global);
  lib::flags::FlagSet fs("snapshots");
  fs.BoolVar(&cmd->NoLock, "nolock", false, "");
  if (Error e = fs.Parse(args)) return Fail(e);
  return Created{std::move(cmd), fs.Args()};
}

Error CmdSnapshots::Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) {
  if (!args.empty()) return lib::errors::New("wrong number of arguments");
  auto opened = config::OpenRepository(ctx, *global);
  if (!opened) return lib::errors::Errorf(Tr("Couldn't connect to Storage Vault: %s"), opened.error().Text());
  OpenRepo holder(*opened);
  Repository& repo = **opened;

  config::LockViewPtr view;
  config::EngineLock lock;
  if (!NoLock) {
    auto v = config::LockView(repo);
    if (!v) return v.error();
    view = std::move(*v);
    auto l = config::LockRepo(ctx, view);
    if (!l) return l.error();
    lock = *l;
  }
  lib::sync::ScopeGuard unlock([&] {
    if (lock) config::UnlockRepo(ctx, lock).Ignore();
  });

  engine1::RepositoryAccess access(repo);
  std::vector<engine1::UnreadableSnapshot> unreadable;
  auto all = engine1::LoadReadableSnapshots(ctx, access, &unreadable);
  if (!all) return lib::errors::Wrapf(all.error(), "Loading snapshot");
  for (const auto& u : unreadable) {
    const std::string line =
        lib::fmt::Sprintf(Tr("Snapshot %s cannot be read and is not listed: %s. Deleting it by its ID ends this "
                             "warning."),
                          u.id.String(), u.err.Text()) +
        "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  std::map<std::string, engine1::SnapshotPtr> byID;
  for (const engine1::SnapshotPtr& sn : *all) {
    if (sn && sn->ID()) byID[sn->ID()->String()] = sn;
  }
  auto text = lib::json::Marshal(byID);
  if (!text) return lib::errors::Wrapf(text.error(), "Loading snapshot");
  Print(out, *text + "\n");
  return nullptr;
}

Error CmdLs::Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) {
  if (args.size() != 1) return lib::errors::New("wrong number of arguments");
  auto opened = OpenWithIndex(ctx, *global);
  if (!opened) return opened.error();
  engine1::RepoAccess& access = *opened->access;

  auto id = engine1::ParseID(args[0]);
  if (!id) return id.error();
  auto sn = engine1::LoadSnapshot(ctx, access, *id);
  if (!sn) return sn.error();
  if (!(*sn)->Tree) return lib::errors::Errorf("Snapshot %s has no tree", id->Str());

  first = true;
  lib::sync::Channel<engine1::walk::TreeJob> jobs(engine1::walk::kJobQueue);
  Error failed;
  std::thread printer([&] {
    while (true) {
      auto job = jobs.Recv(lib::context::Context());
      if (!job || !*job) return;
      const engine1::walk::TreeJob& j = **job;
      if (failed) continue;  // only where exit returns (tests): the walk is drained
      if (j.Error) {
        std::string line = lib::fmt::Sprintf("Error browsing files: %s\n", j.Error.Text());
        std::fwrite(line.data(), 1, line.size(), stderr);
        failed = j.Error;
        exit(1);
        continue;
      }
      if (!j.Node) continue;
      libquarn::Engine1FileList entry{j.Path, j.Node->Type, j.Node->Size, j.Node->ModTime.Unix()};
      auto text = lib::json::Marshal(entry);
      std::string piece = first ? "[" : ",";
      first = false;
      if (text) piece += *text;
      Print(out, piece, false);
    }
  });
  engine1::walk::Tree(ctx, access, *(*sn)->Tree, false, jobs);
  printer.join();
  if (failed) return failed;
  Print(out, first ? "[]\n" : "]\n");
  return nullptr;
}

Error CmdBrowseOneShot::Execute(const lib::context::Context& ctx, const std::vector<std::string>&) {
  auto opened = OpenWithIndex(ctx, *global);
  if (!opened) return opened.error();
  engine1::RepoAccess& access = *opened->access;

  std::string treeText = tree;
  if (treeText.empty()) {
    auto id = engine1::ParseID(snapshotID);
    if (!id) return id.error();
    auto sn = engine1::LoadSnapshot(ctx, access, *id);
    if (!sn) return sn.error();
    if (!(*sn)->Tree) return lib::errors::Errorf("Snapshot %s has no tree", id->Str());
    treeText = (*sn)->Tree->String();
  }
  auto treeID = engine1::ParseID(treeText);
  if (!treeID) return treeID.error();
  auto t = engine1::LoadTree(ctx, access, *treeID);
  if (!t) return t.error();

  Print(out, "[", false);
  bool firstNode = true;
  if ((*t)->Nodes) {
    for (const engine1::NodePtr& n : *(*t)->Nodes) {
      if (!n) continue;
      auto text = lib::json::Marshal(n->ToLibquarnStoredObject());
      if (!text) {
        std::fflush(stdout);
        return text.error();
      }
      Print(out, firstNode ? *text : "," + *text, false);
      firstNode = false;
    }
  }
  Print(out, "]");
  return nullptr;
}

Error CmdInfoServer::Execute(const lib::context::Context& ctx, const std::vector<std::string>&) {
  auto opened = OpenWithIndex(ctx, *global);
  if (!opened) return opened.error();
  engine1::RepoAccess& access = *opened->access;
  const auto& b64 = lib::encoding::base64::StdEncoding();

  RequestReader requests(ctx, in);
  std::string line;
  while (true) {
    // One line, at most kMaxRequestLine bytes with its line feed.
    line.clear();
    bool ended = false, eof = false;
    while (line.size() < kMaxRequestLine) {
      int c = requests.Get();
      if (c == EOF) {
        eof = true;
        break;
      }
      if (c == '\n') {
        ended = true;
        break;
      }
      line.push_back(static_cast<char>(c));
    }
    if (!ended && !eof) return nullptr;  // longer than the limit
    if (eof && line.empty()) return nullptr;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      if (eof) return nullptr;
      continue;
    }

    infoServerResponse reply{line, {}};
    if (line.size() >= 2 && line.compare(0, 2, "T ") == 0) {
      auto id = engine1::ParseID(std::string_view(line).substr(2));
      if (!id) return id.error();
      auto t = engine1::LoadTree(ctx, access, *id);
      if (!t) return lib::errors::Wrapf(t.error(), "Loading <tree/%s>", id->Str());
      if (Error e = WriteTreeReply(out, line, **t)) return e;
      if (eof) return nullptr;
      continue;
    } else if (line.size() >= 2 && line.compare(0, 2, "S ") == 0) {
      auto id = engine1::ParseID(std::string_view(line).substr(2));
      if (!id) return id.error();
      auto sn = engine1::LoadSnapshot(ctx, access, *id);
      if (!sn) return lib::errors::Wrapf(sn.error(), "Loading <snapshot/%s>", id->Str());
      auto text = lib::json::Marshal(**sn);
      if (!text) return text.error();
      reply.Response.text = *text;
    } else {
      return lib::errors::Errorf("Invalid request '%s'", b64.EncodeToString(line));
    }
    auto json = lib::json::Marshal(reply);
    if (!json) return json.error();
    Print(out, b64.EncodeToString(*json + "\n") + "\n");
    if (eof) return nullptr;
  }
}

}  // namespace engine1_cmd::tasks::browse

#include "libquarn/storage/sftp/client.h"

#include <cerrno>
#include <algorithm>

#include "lib/io/io.h"
#include "lib/vaultwatch/vaultwatch.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::sftp {

namespace errors = lib::errors;

namespace {

// Packet types.
enum : uint8_t {
  FXP_INIT = 1,
  FXP_VERSION = 2,
  FXP_OPEN = 3,
  FXP_CLOSE = 4,
  FXP_READ = 5,
  FXP_WRITE = 6,
  FXP_LSTAT = 7,
  FXP_SETSTAT = 9,
  FXP_OPENDIR = 11,
  FXP_READDIR = 12,
  FXP_REMOVE = 13,
  FXP_MKDIR = 14,
  FXP_REALPATH = 16,
  FXP_STAT = 17,
  FXP_RENAME = 18,
  FXP_STATUS = 101,
  FXP_HANDLE = 102,
  FXP_DATA = 103,
  FXP_NAME = 104,
  FXP_ATTRS = 105,
  FXP_EXTENDED = 200,
  FXP_EXTENDED_REPLY = 201,
};

enum : uint32_t {
  ATTR_SIZE = 0x1,
  ATTR_UIDGID = 0x2,
  ATTR_PERMISSIONS = 0x4,
  ATTR_ACMODTIME = 0x8,
  ATTR_EXTENDED = 0x80000000,
};

constexpr uint32_t kVersion = 3;
// Far above any reply of this protocol (OpenSSH sends at most 256 KiB): a length
// beyond it means the stream is not speaking SFTP.
constexpr uint32_t kMaxPacket = 4 * 1024 * 1024;
// Far above any real folder (a vault's data folders hold some tens of thousands).
constexpr size_t kMaxDirEntries = size_t{1} << 24;

class Writer {
 public:
  void U8(uint8_t v) { b.push_back(v); }
  void U32(uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
  }
  void U64(uint64_t v) {
    for (int s = 56; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
  }
  void Str(std::string_view s) {
    U32(static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
  void Bytes(std::span<const uint8_t> s) {
    U32(static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
  void Attrs(const Attributes& a) {
    uint32_t flags = 0;
    if (a.Size) flags |= ATTR_SIZE;
    if (a.Uid && a.Gid) flags |= ATTR_UIDGID;
    if (a.Permissions) flags |= ATTR_PERMISSIONS;
    if (a.Atime && a.Mtime) flags |= ATTR_ACMODTIME;
    U32(flags);
    if (flags & ATTR_SIZE) U64(*a.Size);
    if (flags & ATTR_UIDGID) {
      U32(*a.Uid);
      U32(*a.Gid);
    }
    if (flags & ATTR_PERMISSIONS) U32(*a.Permissions);
    if (flags & ATTR_ACMODTIME) {
      U32(*a.Atime);
      U32(*a.Mtime);
    }
  }
  std::vector<uint8_t> b;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> d) : d_(d) {}
  bool U8(uint8_t& v) {
    if (d_.size() < 1) return false;
    v = d_[0];
    d_ = d_.subspan(1);
    return true;
  }
  bool U32(uint32_t& v) {
    if (d_.size() < 4) return false;
    v = (uint32_t(d_[0]) << 24) | (uint32_t(d_[1]) << 16) | (uint32_t(d_[2]) << 8) | uint32_t(d_[3]);
    d_ = d_.subspan(4);
    return true;
  }
  bool U64(uint64_t& v) {
    uint32_t hi, lo;
    if (!U32(hi) || !U32(lo)) return false;
    v = (uint64_t(hi) << 32) | lo;
    return true;
  }
  bool Str(std::string& s) {
    uint32_t n;
    if (!U32(n) || d_.size() < n) return false;
    s.assign(reinterpret_cast<const char*>(d_.data()), n);
    d_ = d_.subspan(n);
    return true;
  }
  bool Data(std::span<const uint8_t>& s) {
    uint32_t n;
    if (!U32(n) || d_.size() < n) return false;
    s = d_.subspan(0, n);
    d_ = d_.subspan(n);
    return true;
  }
  bool Attrs(Attributes& a) {
    uint32_t flags;
    if (!U32(flags)) return false;
    if (flags & ATTR_SIZE) {
      uint64_t v;
      if (!U64(v)) return false;
      a.Size = v;
    }
    if (flags & ATTR_UIDGID) {
      uint32_t u, g;
      if (!U32(u) || !U32(g)) return false;
      a.Uid = u;
      a.Gid = g;
    }
    if (flags & ATTR_PERMISSIONS) {
      uint32_t p;
      if (!U32(p)) return false;
      a.Permissions = p;
    }
    if (flags & ATTR_ACMODTIME) {
      uint32_t at, mt;
      if (!U32(at) || !U32(mt)) return false;
      a.Atime = at;
      a.Mtime = mt;
    }
    if (flags & ATTR_EXTENDED) {
      uint32_t n;
      if (!U32(n)) return false;
      for (uint32_t i = 0; i < n; i++) {
        std::string k, v;
        if (!Str(k) || !Str(v)) return false;
      }
    }
    return true;
  }
  bool Empty() const { return d_.empty(); }

 private:
  std::span<const uint8_t> d_;
};

Error ErrBadPacket(std::string_view what) { return errors::Errorf("sftp: malformed %s packet", what); }

const char* StatusName(uint32_t code) {
  switch (code) {
    case kOK: return "SSH_FX_OK";
    case kEOF: return "SSH_FX_EOF";
    case kNoSuchFile: return "SSH_FX_NO_SUCH_FILE";
    case kPermissionDenied: return "SSH_FX_PERMISSION_DENIED";
    case kFailure: return "SSH_FX_FAILURE";
    case kBadMessage: return "SSH_FX_BAD_MESSAGE";
    case kNoConnection: return "SSH_FX_NO_CONNECTION";
    case kConnectionLost: return "SSH_FX_CONNECTION_LOST";
    case kOpUnsupported: return "SSH_FX_OP_UNSUPPORTED";
    default: return "unknown status";
  }
}

// The status of a reply that must be one: null for OK.
Error StatusOf(const Client::Reply& r, std::string_view what) {
  if (r.type != FXP_STATUS) return errors::Errorf("sftp: unexpected reply %d to %s", r.type, what);
  Reader rd(r.body);
  uint32_t code;
  std::string msg, lang;
  if (!rd.U32(code)) return ErrBadPacket("status");
  rd.Str(msg);  // version 3 servers may leave out the message
  if (code == kOK) return nullptr;
  return errors::Make<StatusError>(code, msg);
}

Error ErrConnectionLost() { return errors::New("sftp: connection lost"); }

}  // namespace

std::string StatusError::Text() const {
  if (message_.empty()) return lib::fmt::Sprintf("sftp: %s", StatusName(code_));
  return lib::fmt::Sprintf("sftp: %q (%s)", message_, StatusName(code_));
}

bool StatusError::IsHook(const Error& target) const {
  if (code_ != kNoSuchFile) return false;
  const auto* e = dynamic_cast<const errors::ErrnoError*>(target.Get());
  return e && e->Code() == ENOENT;
}

bool IsStatus(const Error& e, uint32_t code) {
  const auto* s = errors::As<StatusError>(e);
  return s && s->Code() == code;
}

// ---- Pending ----

Result<Client::Reply> Client::Pending::Wait() {
  lib::sync::MutexLock l(mu_);
  while (!r_.has_value()) l.Wait(cv_);
  return *r_;
}

void Client::Pending::Set(Result<Reply> r) {
  {
    lib::sync::MutexLock l(mu_);
    if (r_) return;
    r_ = std::move(r);
  }
  cv_.notify_all();
}

// ---- Client ----

Result<std::shared_ptr<Client>> Client::Start(std::unique_ptr<Transport> t) {
  std::shared_ptr<Client> c(new Client(std::move(t)));
  if (Error e = c->handshake()) {
    c->t_->Close();
    return Fail(e);
  }
  c->reader_ = std::thread([c = c.get()] { c->readLoop(); });
  c->learnLimits();
  return c;
}

// OpenSSH states the lengths it takes; larger requests mean fewer packets, replies and
// wake-ups for the same bytes. A server that states nothing gets what any server takes.
void Client::learnLimits() {
  if (!HasExtension("limits@openssh.com", "1")) return;
  Writer w;
  w.Str("limits@openssh.com");
  auto r = roundTrip(FXP_EXTENDED, w.b);
  if (!r || r->type != FXP_EXTENDED_REPLY) return;
  Reader rd(r->body);
  uint64_t packet = 0, read = 0, write = 0, handles = 0;
  if (!rd.U64(packet) || !rd.U64(read) || !rd.U64(write) || !rd.U64(handles)) return;
  // A write request carries the handle and its fields besides the data.
  constexpr uint64_t kRequestOverhead = 1024;
  // A length of zero states no limit: then what every server takes. A stated limit is
  // kept to, also below that, except for a length too small to move data at all.
  constexpr uint64_t kLeast = 512;
  auto pick = [&](uint64_t stated) {
    uint64_t n = stated ? stated : kChunk;
    if (packet > kRequestOverhead) n = std::min(n, packet - kRequestOverhead);
    return static_cast<size_t>(std::clamp<uint64_t>(n, kLeast, kMaxChunk));
  };
  readChunk_ = pick(read);
  writeChunk_ = pick(write);
}

size_t Client::InFlight(size_t chunk) const {
  return std::clamp(kInFlightBytes / std::max<size_t>(chunk, 1), kMinInFlight, kMaxInFlight);
}

Client::~Client() {
  Close();
  if (reader_.joinable()) reader_.join();
}

namespace {

// The stream read in large pieces, so that a burst of replies costs few reads of the
// transport; a packet's large body goes from the transport straight into its buffer.
class PacketReader {
 public:
  explicit PacketReader(Transport& t) : t_(t), buf_(kBuffer) {}

  // The next packet: its type, the id of a reply (when withId) and the rest, into
  // body (whose memory is reused).
  Error Next(bool withId, uint8_t& type, uint32_t* id, std::vector<uint8_t>& body) {
    const size_t head = withId ? 9 : 5;
    if (Error e = fill(4, true)) return e;
    uint32_t len = Get32(&buf_[pos_]);
    if (len == 0 || len > kMaxPacket) return errors::Errorf("sftp: packet of %d bytes", len);
    if (len + 4 < head) return ErrBadPacket("reply");
    if (Error e = fill(head, false)) return e;
    type = buf_[pos_ + 4];
    if (withId) *id = Get32(&buf_[pos_ + 5]);
    pos_ += head;
    body.resize(len + 4 - head);
    size_t take = std::min(body.size(), end_ - pos_);
    std::copy_n(buf_.begin() + static_cast<ptrdiff_t>(pos_), take, body.begin());
    pos_ += take;
    for (size_t got = take; got < body.size();) {
      auto n = t_.Read(std::span<uint8_t>(body).subspan(got));
      if (!n) return n.error() == lib::io::Eof() ? lib::io::ErrUnexpectedEof() : n.error();
      got += *n;
    }
    return nullptr;
  }

 private:
  static constexpr size_t kBuffer = 256 * 1024;
  static uint32_t Get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  }
  // At least need bytes buffered; the end of the stream before the first of them is
  // Eof() only where a packet may end (atStart).
  Error fill(size_t need, bool atStart) {
    if (end_ - pos_ >= need) return nullptr;
    if (pos_ > 0) {
      std::copy(buf_.begin() + static_cast<ptrdiff_t>(pos_), buf_.begin() + static_cast<ptrdiff_t>(end_), buf_.begin());
      end_ -= pos_;
      pos_ = 0;
    }
    while (end_ < need) {
      auto n = t_.Read(std::span<uint8_t>(buf_).subspan(end_));
      if (!n) {
        if (n.error() == lib::io::Eof() && (end_ > 0 || !atStart)) return lib::io::ErrUnexpectedEof();
        return n.error();
      }
      end_ += *n;
    }
    return nullptr;
  }

  Transport& t_;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0, end_ = 0;
};

}  // namespace

Error Client::handshake() {
  Writer w;
  w.U32(5);
  w.U8(FXP_INIT);
  w.U32(kVersion);
  if (Error e = t_->Write(w.b)) return e;
  PacketReader in(*t_);
  uint8_t type = 0;
  std::vector<uint8_t> body;
  if (Error e = in.Next(false, type, nullptr, body))
    return e == lib::io::Eof() ? errors::New("sftp: the server closed the stream") : e;
  if (type != FXP_VERSION) return errors::Errorf("sftp: expected a version packet, got type %d", type);
  Reader rd(body);
  uint32_t version;
  if (!rd.U32(version)) return ErrBadPacket("version");
  if (version != kVersion) return errors::Errorf("sftp: the server speaks version %d, not 3", version);
  while (!rd.Empty()) {
    std::string name, data;
    if (!rd.Str(name) || !rd.Str(data)) return ErrBadPacket("version");
    extensions_.emplace_back(std::move(name), std::move(data));
  }
  return nullptr;
}

bool Client::HasExtension(std::string_view name, std::string_view version) const {
  for (const auto& [n, v] : extensions_)
    if (n == name && v == version) return true;
  return false;
}

void Client::readLoop() {
  Error why;
  PacketReader in(*t_);
  Result<Reply> reply = Reply{};
  for (;;) {
    uint32_t id = 0;
    if (!reply) reply = Reply{};
    if (Error e = in.Next(true, reply->type, &id, reply->body)) {
      if (e != lib::io::Eof()) why = e;
      break;
    }
    lib::vaultwatch::Moved();
    ReplyFunc w;
    {
      lib::sync::MutexLock l(mu_);
      auto it = pending_.find(id);
      if (it != pending_.end()) {
        w = std::move(it->second);
        pending_.erase(it);
      }
    }
    if (!w) continue;  // a reply to a request whose caller gave up on it
    w(reply);
  }
  endAll(why);
}

void Client::endAll(Error why) {
  std::map<uint32_t, ReplyFunc> left;
  {
    lib::sync::MutexLock l(mu_);
    if (!ended_) {
      ended_ = true;
      endReason_ = why;
    }
    left.swap(pending_);
  }
  t_->Close();
  Error lost = why ? errors::Wrap(why, "sftp: connection lost") : ErrConnectionLost();
  for (auto& [id, w] : left) {
    Result<Reply> r = Fail(lost);
    w(r);
  }
  ended_cv_.notify_all();
}

void Client::Close() {
  {
    lib::sync::MutexLock l(mu_);
    if (ended_) return;
  }
  // The reader sees the stream end and fails whatever still waits.
  t_->Close();
}

Error Client::Wait() {
  lib::sync::MutexLock l(mu_);
  while (!ended_) l.Wait(ended_cv_);
  return endReason_;
}

bool Client::Ended() {
  lib::sync::MutexLock l(mu_);
  return ended_;
}

Result<std::shared_ptr<Client::Pending>> Client::Send(uint8_t type, const std::vector<uint8_t>& body) {
  auto w = std::make_shared<Pending>();
  std::vector<Outgoing> one(1);
  one[0].type = type;
  one[0].body = body;
  one[0].done = [w](Result<Reply>& r) { w->Set(std::move(r)); };
  if (Error e = SendAll(one)) return Fail(e);
  return w;
}

Error Client::SendAll(std::vector<Outgoing>& reqs) {
  if (reqs.empty()) return nullptr;
  // Small requests go out together in one write; a large framed one is written from
  // the caller's memory, after what was gathered before it.
  constexpr size_t kCopied = 16 * 1024;
  std::vector<uint8_t> gathered;
  std::vector<std::span<const uint8_t>> pieces;
  auto put32 = [](uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; i++) at[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  size_t small = 0;
  for (const auto& q : reqs)
    if (!q.framed || q.framed->size() <= kCopied) small += (q.framed ? q.framed->size() : q.body.size() + kHeader);
  gathered.reserve(small);
  Error gone;
  {
    lib::sync::MutexLock l(mu_);
    if (ended_) {
      gone = endReason_ ? errors::Wrap(endReason_, "sftp: connection lost") : ErrConnectionLost();
    } else {
      size_t from = 0;  // of gathered, not yet in pieces
      for (auto& q : reqs) {
        uint32_t id = nextId_++;
        if (q.framed) {
          std::vector<uint8_t>& f = *q.framed;
          put32(f.data(), static_cast<uint32_t>(f.size() - 4));
          f[4] = q.type;
          put32(f.data() + 5, id);
          if (f.size() > kCopied) {
            if (gathered.size() > from) pieces.emplace_back(gathered.data() + from, gathered.size() - from);
            from = gathered.size();
            pieces.emplace_back(f.data(), f.size());
          } else {
            gathered.insert(gathered.end(), f.begin(), f.end());
          }
        } else {
          uint8_t h[kHeader];
          put32(h, static_cast<uint32_t>(q.body.size() + 5));
          h[4] = q.type;
          put32(h + 5, id);
          gathered.insert(gathered.end(), h, h + kHeader);
          gathered.insert(gathered.end(), q.body.begin(), q.body.end());
        }
        pending_[id] = std::move(q.done);
      }
      if (gathered.size() > from) pieces.emplace_back(gathered.data() + from, gathered.size() - from);
    }
  }
  if (gone) {
    for (auto& q : reqs) {
      Result<Reply> r = Fail(gone);
      q.done(r);
    }
    return gone;
  }
  Error e;
  {
    lib::sync::MutexLock l(writeMu_);
    for (const auto& piece : pieces) {
      if ((e = t_->Write(piece))) break;
    }
  }
  if (e) {
    // The stream is broken: the session ends now, not when the reader notices, and
    // every request still waiting hears of it.
    endAll(e);
    return errors::Wrap(e, "sftp: connection lost");
  }
  return nullptr;
}

Result<Client::Reply> Client::roundTrip(uint8_t type, const std::vector<uint8_t>& body) {
  auto p = Send(type, body);
  if (!p) return Fail(p.error());
  return (*p)->Wait();
}

Error Client::statusOnly(uint8_t type, const std::vector<uint8_t>& body) {
  auto r = roundTrip(type, body);
  if (!r) return r.error();
  return StatusOf(*r, "request");
}

Result<std::string> Client::handleReply(uint8_t type, const std::vector<uint8_t>& body) {
  auto r = roundTrip(type, body);
  if (!r) return Fail(r.error());
  if (r->type != FXP_HANDLE) {
    Error e = StatusOf(*r, "open");
    return Fail(e ? e : errors::New("sftp: no handle in the reply"));
  }
  Reader rd(r->body);
  std::string h;
  if (!rd.Str(h)) return Fail(ErrBadPacket("handle"));
  return h;
}

Error Client::closeHandle(const std::string& handle) {
  Writer w;
  w.Str(handle);
  return statusOnly(FXP_CLOSE, w.b);
}

Result<std::string> Client::RealPath(const std::string& path) {
  Writer w;
  w.Str(path);
  auto r = roundTrip(FXP_REALPATH, w.b);
  if (!r) return Fail(r.error());
  if (r->type != FXP_NAME) {
    Error e = StatusOf(*r, "realpath");
    return Fail(e ? e : errors::New("sftp: no name in the reply"));
  }
  Reader rd(r->body);
  uint32_t n;
  std::string name;
  if (!rd.U32(n) || n < 1 || !rd.Str(name)) return Fail(ErrBadPacket("name"));
  return name;
}

Result<Attributes> Client::stat(uint8_t type, const std::string& path) {
  Writer w;
  w.Str(path);
  auto r = roundTrip(type, w.b);
  if (!r) return Fail(r.error());
  if (r->type != FXP_ATTRS) {
    Error e = StatusOf(*r, "stat");
    return Fail(e ? e : errors::New("sftp: no attributes in the reply"));
  }
  Reader rd(r->body);
  Attributes a;
  if (!rd.Attrs(a)) return Fail(ErrBadPacket("attributes"));
  return a;
}

Result<Attributes> Client::Stat(const std::string& path) { return stat(FXP_STAT, path); }
Result<Attributes> Client::Lstat(const std::string& path) { return stat(FXP_LSTAT, path); }

Error Client::Setstat(const std::string& path, const Attributes& a) {
  Writer w;
  w.Str(path);
  w.Attrs(a);
  return statusOnly(FXP_SETSTAT, w.b);
}

Error Client::Chmod(const std::string& path, uint32_t mode) {
  Attributes a;
  a.Permissions = mode;
  return Setstat(path, a);
}

Error Client::Mkdir(const std::string& path, const Attributes& a) {
  Writer w;
  w.Str(path);
  w.Attrs(a);
  return statusOnly(FXP_MKDIR, w.b);
}

Error Client::MkdirAll(const std::string& path) {
  // The folder itself first: its parent usually exists. Then the missing parents,
  // upwards; a folder another task made meanwhile counts as made.
  Error e = Mkdir(path);
  if (!e) return nullptr;
  auto st = Stat(path);
  if (st) return st->IsDir() ? Error() : errors::Errorf("%s is not a directory", path);
  size_t slash = path.find_last_of('/');
  while (slash != std::string::npos && slash > 0 && path[slash - 1] == '/') slash--;
  if (slash == std::string::npos || slash == 0) return e;
  std::string parent = path.substr(0, slash);
  // A parent that is there now may have been made by another task since our first try,
  // so the folder is tried again either way; a failure of its own then repeats.
  if (auto pst = Stat(parent); !pst) {
    if (Error pe = MkdirAll(parent)) return pe;
  }
  e = Mkdir(path);
  if (!e) return nullptr;
  st = Stat(path);
  if (st && st->IsDir()) return nullptr;
  return e;
}

Error Client::Remove(const std::string& path) {
  Writer w;
  w.Str(path);
  return statusOnly(FXP_REMOVE, w.b);
}

Error Client::Rename(const std::string& from, const std::string& to) {
  Writer w;
  w.Str(from);
  w.Str(to);
  return statusOnly(FXP_RENAME, w.b);
}

Result<std::vector<DirEntry>> Client::ReadDir(const std::string& path) {
  Writer w;
  w.Str(path);
  auto h = handleReply(FXP_OPENDIR, w.b);
  if (!h) return Fail(h.error());
  std::vector<DirEntry> out;
  std::vector<uint8_t> previous;
  Error err;
  for (;;) {
    Writer rq;
    rq.Str(*h);
    auto r = roundTrip(FXP_READDIR, rq.b);
    if (!r) {
      err = r.error();
      break;
    }
    if (r->type == FXP_STATUS) {
      Error e = StatusOf(*r, "readdir");
      if (!IsStatus(e, kEOF)) err = e ? e : errors::New("sftp: readdir answered OK without names");
      break;
    }
    if (r->type != FXP_NAME) {
      err = errors::Errorf("sftp: unexpected reply %d to readdir", r->type);
      break;
    }
    // A folder's names come once each: a batch that repeats the one before, or more
    // names than any folder holds, is a server that would never send the end.
    if (r->body == previous) {
      err = errors::New("sftp: readdir: the server repeats the same names");
      break;
    }
    Reader rd(r->body);
    uint32_t n;
    if (!rd.U32(n)) {
      err = ErrBadPacket("name");
      break;
    }
    if (n > kMaxDirEntries - std::min(out.size(), kMaxDirEntries)) {
      err = errors::Errorf("sftp: readdir: more than %d names in one folder", kMaxDirEntries);
      break;
    }

    for (uint32_t i = 0; i < n && !err; i++) {
      DirEntry d;
      std::string longname;
      if (!rd.Str(d.Name) || !rd.Str(longname) || !rd.Attrs(d.Attrs)) err = ErrBadPacket("name");
      else if (d.Name != "." && d.Name != "..") out.push_back(std::move(d));
    }
    if (err) break;
    previous = std::move(r->body);
  }
  Error ce = closeHandle(*h);
  if (err) return Fail(err);
  if (ce) return Fail(ce);
  return out;
}

Result<StatVFS> Client::StatVFSOf(const std::string& path) {
  if (!HasExtension("statvfs@openssh.com", "2"))
    return Fail(errors::New("sftp: the server does not offer statvfs@openssh.com"));
  Writer w;
  w.Str("statvfs@openssh.com");
  w.Str(path);
  auto r = roundTrip(FXP_EXTENDED, w.b);
  if (!r) return Fail(r.error());
  if (r->type != FXP_EXTENDED_REPLY) {
    Error e = StatusOf(*r, "statvfs");
    return Fail(e ? e : errors::New("sftp: no statistics in the reply"));
  }
  Reader rd(r->body);
  StatVFS s;
  for (uint64_t* f : {&s.Bsize, &s.Frsize, &s.Blocks, &s.Bfree, &s.Bavail, &s.Files, &s.Ffree, &s.Favail, &s.Fsid,
                      &s.Flag, &s.Namemax})
    if (!rd.U64(*f)) return Fail(ErrBadPacket("statvfs"));
  return s;
}

Result<std::unique_ptr<Client::File>> Client::Open(const std::string& path, uint32_t flags, const Attributes& a) {
  Writer w;
  w.Str(path);
  w.U32(flags);
  w.Attrs(a);
  auto h = handleReply(FXP_OPEN, w.b);
  if (!h) return Fail(h.error());
  return std::make_unique<File>(shared_from_this(), std::move(*h));
}

// ---- File ----

Client::File::~File() { Close().Ignore(); }

Error Client::File::Close() {
  if (closed_) return nullptr;
  closed_ = true;
  return c_->closeHandle(handle_);
}

namespace {

// The state of one transfer's requests, shared with their reply functions on the
// reader's task. The caller is woken when half the window has come back, not for each
// reply, so that a burst of replies costs it one wake-up.
struct Window {
  lib::sync::Mutex mu;
  std::condition_variable cv;
  explicit Window(size_t low) : lowWater(low) {}
  size_t outstanding GUARDED_BY(mu) = 0;
  size_t lowWater GUARDED_BY(mu) = 0;
  Error err GUARDED_BY(mu);
  bool callerWaits GUARDED_BY(mu) = false;
  bool more GUARDED_BY(mu) = false;  // work for the caller: a short read to ask again

  // Takes one reply in; the caller's lock is not held.
  void Done(Error e, bool again = false) {
    lib::sync::MutexLock l(mu);
    outstanding--;
    if (e && !err) err = e;
    if (again) more = true;
    if (callerWaits && (outstanding <= lowWater || err || more)) cv.notify_one();
  }
  // pred holds the caller's name for mu, which the analysis cannot match to this one.
  template <typename P>
  void WaitUntil(lib::sync::MutexLock& l, P pred) REQUIRES(mu) NO_THREAD_SAFETY_ANALYSIS {
    callerWaits = true;
    while (!pred()) l.Wait(cv);
    callerWaits = false;
  }
  bool HasRoom() const REQUIRES(mu) { return outstanding <= lowWater || err || more; }
};

}  // namespace

Result<size_t> Client::File::ReadAt(std::span<uint8_t> p, uint64_t off) {
  auto n = ReadRanges({Range{off, p}});
  if (!n) return Fail(n.error());
  return n->front();
}

Result<std::vector<size_t>> Client::File::ReadRanges(const std::vector<Range>& ranges) {
  struct Piece {
    size_t range;
    size_t pos;  // within the range
    size_t len;
  };
  struct State : Window {
    State(size_t low, size_t ranges) : Window(low), end(ranges, UINT64_MAX) {}
    std::vector<Piece> again GUARDED_BY(mu);  // short replies: the rest to ask for
    std::vector<uint64_t> end GUARDED_BY(mu);  // per range: the lowest offset answered as the file's end
  };
  const size_t chunk = c_->ReadChunk();
  const size_t window = c_->InFlight(chunk);
  auto st = std::make_shared<State>(window / 2, ranges.size());
  size_t nextRange = 0, nextPos = 0;

  auto request = [&](const Piece& pc) {
    const Range& rg = ranges[pc.range];
    const uint64_t at = rg.off + pc.pos;
    Writer w;
    w.Str(handle_);
    w.U64(at);
    w.U32(static_cast<uint32_t>(pc.len));
    uint8_t* dst = rg.dst.data() + pc.pos;
    // Each reply lands in its own part of the caller's buffer, in whatever order the
    // replies come; the caller returns only when all of them are in.
    auto done = [st, pc, at, dst](Result<Reply>& r) {
      if (!r) return st->Done(r.error());
      if (r->type == FXP_STATUS) {
        Error e = StatusOf(*r, "read");
        if (IsStatus(e, kEOF)) {
          lib::sync::MutexLock l(st->mu);
          st->end[pc.range] = std::min(st->end[pc.range], at);
          e = nullptr;
        } else if (!e) {
          e = errors::New("sftp: read answered OK without data");
        }
        return st->Done(e);
      }
      if (r->type != FXP_DATA) return st->Done(errors::Errorf("sftp: unexpected reply %d to read", r->type));
      Reader rd(r->body);
      std::span<const uint8_t> data;
      if (!rd.Data(data) || data.size() > pc.len) return st->Done(ErrBadPacket("data"));
      // Asking again after a reply that moved nothing would ask forever.
      if (data.empty()) return st->Done(errors::Errorf("sftp: short read: no data at offset %d", at));
      std::copy(data.begin(), data.end(), dst);
      if (data.size() == pc.len) return st->Done(nullptr);
      // A short reply need not be the end: the rest is asked for again.
      {
        lib::sync::MutexLock l(st->mu);
        st->again.push_back(Piece{pc.range, pc.pos + data.size(), pc.len - data.size()});
      }
      st->Done(nullptr, true);
    };
    return Outgoing{FXP_READ, std::move(w.b), std::move(done)};
  };

  lib::sync::MutexLock l(st->mu);
  for (;;) {
    std::vector<Piece> batch;
    bool work = false;
    while (!st->err) {
      while (nextRange < ranges.size() && nextPos >= ranges[nextRange].dst.size()) nextRange++, nextPos = 0;
      work = !st->again.empty() || nextRange < ranges.size();
      if (!work || st->outstanding + batch.size() >= window) break;
      if (!st->again.empty()) {
        batch.push_back(st->again.back());
        st->again.pop_back();
        continue;
      }
      size_t len = std::min(chunk, ranges[nextRange].dst.size() - nextPos);
      batch.push_back(Piece{nextRange, nextPos, len});
      nextPos += len;
    }
    st->more = false;
    if (batch.empty()) {
      if (st->outstanding == 0) break;
      if (work && !st->err) st->WaitUntil(l, [&]() REQUIRES(st->mu) { return st->HasRoom(); });
      else st->WaitUntil(l, [&]() REQUIRES(st->mu) { return st->outstanding == 0 || (!st->err && !st->again.empty()); });
      continue;
    }
    st->outstanding += batch.size();
    l.Unlock();
    std::vector<Outgoing> out;
    out.reserve(batch.size());
    for (const Piece& pc : batch) out.push_back(request(pc));
    // A failed send has failed every request in it, and so set the error.
    c_->SendAll(out).Ignore();
    l.Lock();
    st->WaitUntil(l, [&]() REQUIRES(st->mu) { return st->HasRoom(); });
  }
  if (st->err) return Fail(st->err);
  std::vector<size_t> got(ranges.size());
  for (size_t i = 0; i < ranges.size(); i++) {
    const uint64_t size = ranges[i].dst.size(), end = st->end[i];
    got[i] = end == UINT64_MAX ? size : static_cast<size_t>(std::min(size, end - std::min(end, ranges[i].off)));
  }
  return got;
}

Error Client::File::WriteAt(std::span<const uint8_t> p, uint64_t off) {
  lib::io::BytesReader src(p);
  auto n = WriteFrom(src, off);
  return n ? Error() : n.error();
}

Result<uint64_t> Client::File::WriteFrom(lib::io::Reader& src, uint64_t off) {
  const size_t chunk = c_->WriteChunk();
  const size_t window = c_->InFlight(chunk);
  auto st = std::make_shared<Window>(window / 2);
  // Each packet is made around its data as it is read: header, handle, offset, length,
  // data. The packets of one write of the stream are used again for the next: the
  // stream has taken their bytes when SendAll returns.
  const size_t head = kHeader + 4 + handle_.size() + 8 + 4;
  const size_t perSend = std::max<size_t>(window / 2, 1);
  std::vector<std::vector<uint8_t>> packets(perSend);
  uint64_t written = 0;
  bool atEnd = false;
  Error readErr;
  lib::sync::MutexLock l(st->mu);
  while (!atEnd && !st->err) {
    // Half a window a write: the first requests go out while the next are made.
    const size_t room = std::min(window - st->outstanding, perSend);
    l.Unlock();
    std::vector<Outgoing> out;
    while (out.size() < room && !atEnd) {
      std::vector<uint8_t>& pk = packets[out.size()];
      if (pk.size() != head + chunk) {
        Writer w;
        w.b.assign(kHeader, 0);
        w.Str(handle_);
        w.U64(0);
        w.U32(0);
        w.b.resize(head + chunk);
        pk = std::move(w.b);
      }
      size_t got = 0;
      while (got < chunk) {
        auto n = src.Read(std::span<uint8_t>(pk).subspan(head + got));
        if (!n) {
          if (n.error() != lib::io::Eof()) readErr = n.error();
          atEnd = true;
          break;
        }
        got += *n;
      }
      if (got == 0) break;
      const uint64_t at = off + written;
      for (int i = 0; i < 8; i++) pk[head - 12 + static_cast<size_t>(i)] = static_cast<uint8_t>(at >> (56 - 8 * i));
      for (int i = 0; i < 4; i++) pk[head - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(got >> (24 - 8 * i));
      // A short last packet is cut to its data, and made anew if another follows.
      if (got < chunk) pk.resize(head + got);
      written += got;
      Outgoing q;
      q.type = FXP_WRITE;
      q.framed = &pk;
      q.done = [st](Result<Reply>& r) { st->Done(r ? StatusOf(*r, "write") : r.error()); };
      out.push_back(std::move(q));
    }
    l.Lock();
    if (out.empty()) break;
    st->outstanding += out.size();
    l.Unlock();
    c_->SendAll(out).Ignore();
    l.Lock();
    if (!atEnd) st->WaitUntil(l, [&]() REQUIRES(st->mu) { return st->outstanding < window || st->err; });
  }
  st->WaitUntil(l, [&]() REQUIRES(st->mu) { return st->outstanding == 0; });
  if (st->err) return Fail(st->err);
  if (readErr) return Fail(readErr);
  return written;
}

}  // namespace libquarn::storage::sftp

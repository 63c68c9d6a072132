/*
 * Serves a vault's files from an FTP or FTPS server. Open resolves the address, connects, learns
 * the login folder and makes the custom base folder if one is used; after that, the backend's
 * calls run over that one client. Reads into memory go through a retry policy, while Save uploads
 * once, shows the target to be absent and then renames. Folders found or made so far are kept in a
 * set that tasks share under a reader/writer lock, which spares later saves the MKD round trips.
 */
#include "libquarn/storage/ftp/ftp.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "lib/freespace/freespace.h"
#include "lib/fs/fs.h"
#include "lib/io/io.h"
#include "lib/iowrappers/iowrappers.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/retry/retry.h"
#include "lib/throttled/throttled.h"
#include "libquarn/ferrant/net.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::ftp {

namespace errors = lib::errors;

namespace {

// Five attempts leave four waits between them; growing by 10 s each time they come to 10 + 20 + 30
// + 40 = 100 s, the figure Retryable weighs.
constexpr int64_t kRetryAttempts = 5;
constexpr auto kRetryDelay = std::chrono::seconds(10);

// The sink of a ranged read: takes what still fits in the caller's buffer and then
// reports short writes, which ends the transfer.
class fixedSizeBufferWriter final : public lib::io::Writer {
 public:
  explicit fixedSizeBufferWriter(std::span<uint8_t> buff) : buff_(buff) {}
  Result<size_t> Write(std::span<const uint8_t> p) override {
    // With a 10-byte buffer and two chunks of 8 bytes, the first call takes 8 and the second 2.
    // The count below p.size() is the only sign given that the buffer is full; no error is
    // returned.
    size_t take = std::min(p.size(), buff_.size() - pos_);
    std::copy_n(p.begin(), take, buff_.begin() + static_cast<ptrdiff_t>(pos_));
    pos_ += take;
    return take;
  }
  size_t pos() const { return pos_; }

 private:
  std::span<uint8_t> buff_;
  size_t pos_ = 0;
};

// Takes a whole file of unknown length. It accepts each chunk in full, so it never ends a transfer
// early.
class growingWriter final : public lib::io::Writer {
 public:
  Result<size_t> Write(std::span<const uint8_t> p) override {
    data.insert(data.end(), p.begin(), p.end());
    return p.size();
  }
  std::vector<uint8_t> data;
};

// 0 means the error did not come as a server reply, for example a broken connection. Callers
// compare with 550, so such errors are retried and never taken for a missing file.
int ReplyCode(const Error& e) {
  const auto* fe = errors::As<ferrant::Error>(e);
  return fe ? fe->Code() : 0;
}

// Expects a cleaned path. "a/b" gives "a", "a" gives ".", "/a" gives "/". Both "." and "/" are
// their own parent, which is what ends the upward walks in requireDirectories and Open.
std::string Parent(const std::string& p) {
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string Base(const std::string& p) {
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// A file the server says is unavailable (550) stays so: waiting 100 s for it would only
// delay the caller, who may be looking for the file on several targets.
bool Retryable(const Error& e) { return ReplyCode(e) != 550; }

lib::retry::IncreasingDelayRetryer RetryPolicy() { return {kRetryAttempts, kRetryDelay}; }

}  // namespace

// A single colon, or "]:", marks a port inside server. A bare IPv6 address has several colons and
// no bracket, so it is taken whole as the host. "host:2121" gives port 2121 whatever the settings
// say, and "host" with mode 1 and port 0 gives 990.
Result<std::pair<std::string, int>> HostPort(std::string_view server, int64_t mode, int64_t port) {
  const int def = DefaultPort(mode);
  if (def == 0) return Fail(errors::Errorf("Unknown FTP security type '%d'", mode));
  size_t colons = std::count(server.begin(), server.end(), ':');
  if (colons == 1 || server.find("]:") != std::string_view::npos) {
    std::string host, p;
    if (!ferrant::net::SplitHostPort(server, host, p))
      return Fail(errors::Errorf("address %s: missing port in address", server));
    if (!p.empty()) {
      int v = 0;
      auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
      // The end check refuses trailing characters: "21x" parses as 21 but stops before the x.
      if (ec != std::errc() || end != p.data() + p.size() || v < 0 || v > 65535)
        return Fail(errors::Errorf("strconv.Atoi: parsing \"%s\": invalid syntax", p));
      return std::pair<std::string, int>{host, v};
    }
    // The port after the colon was empty, as in "host:". The colon is dropped, and the settings'
    // port or the mode's default applies below.
    if (server.find("]:") == std::string_view::npos) server = server.substr(0, server.size() - 1);
    else server = host;
  }
  return std::pair<std::string, int>{std::string(server), port != 0 ? static_cast<int>(port) : def};
}

FTPBackend::FTPBackend(std::unique_ptr<ferrant::Client> c, std::shared_ptr<lib::throttled::Domain> td)
    : uploadBytes_(lib::iowrappers::NewCounter()),
      downloadBytes_(lib::iowrappers::NewCounter()), c_(std::move(c)), td_(std::move(td)) {
  // Parent gives "." for a name without a slash, so this entry stops the recursion for relative
  // paths before it asks the server to create ".".
  knownDirectories_.insert(".");
}

FTPBackend::~FTPBackend() { c_->Close().Ignore(); }

// Takes the lock for this one lookup only. The answer can be outdated by the time the caller acts,
// which costs no more than a second Mkdir.
bool FTPBackend::known(const std::string& dir) {
  lib::sync::ReaderLock l(knownDirectoriesMtx_);
  return knownDirectories_.count(dir) != 0;
}

// Creates missing folders from the top down, because MKD makes one level only. For "a/b/c" with
// "a" known, it recurses to "a/b", makes that, then makes "a/b/c". The lock is not held during the
// server calls, so a slow server does not block tasks that only look up a folder.
Error FTPBackend::requireDirectories(const std::string& dir) {
  if (known(dir)) return {};
  std::string parent = Parent(dir);
  if (parent != dir && !dir.empty() && dir != ".") {
    if (Error e = requireDirectories(parent)) return e;
  }
  auto made = c_->Mkdir(dir);
  // 550 is also the answer for a folder that exists, which two tasks may both create.
  if (!made && ReplyCode(made.error()) != 550) return made.error();
  lib::sync::WriterLock l(knownDirectoriesMtx_);
  knownDirectories_.insert(dir);
  return {};
}

Error FTPBackend::AssertDirExists(const Context&, std::string_view dir) {
  return requireDirectories(lib::fs::Clean(dir));
}

Error FTPBackend::Close() { return c_->Close(); }

Error FTPBackend::DeleteDirRecursive(const Context& ctx, std::string_view dir) {
  return common::DeleteAllDataFallback(ctx, *this, dir);
}

std::shared_ptr<lib::freespace::Information> FTPBackend::FreeSpace() {
  // The base FTP commands include no query for free space, so no limit is reported.
  return std::make_shared<lib::freespace::Unlimited>();
}

int64_t FTPBackend::GetDownloadedByteCount() { return downloadBytes_->load(); }
int64_t FTPBackend::GetUploadedByteCount() { return uploadBytes_->load(); }

// dir is the path on the server, and rel the same folder relative to where the listing began,
// empty at the top. Listing "v" with a file "v/a/f" recurses with dir "v/a" and rel "a", and
// reports "a/f". An error from fn ends the whole walk and is returned.
Error FTPBackend::recursiveList(const Context& ctx, const std::string& dir, const std::string& rel, bool recursive,
                                const common::StatListFunc& fn) {
  auto entries = c_->ReadDir(dir);
  if (!entries) {
    // A folder that was never made holds nothing.
    if (rel.empty() && ReplyCode(entries.error()) == 550) return {};
    return errors::Wrapf(entries.error(), "FTP::Enumerate(\"%s\")", dir);
  }
  if (Error e = ctx.Err()) return e;
  for (const auto& f : *entries) {
    const std::string& name = f.Name();
    // Some servers list the folder itself and its parent. Following "." or ".." would recurse
    // without end or climb out of the folder.
    if (name.empty() || name == "." || name == ".." || name == "/") continue;
    std::string relName = rel.empty() ? name : rel + "/" + name;
    if (f.IsDir()) {
      if (!recursive) continue;
      if (Error e = recursiveList(ctx, lib::fs::Join(dir, name), relName, true, fn)) return e;
      continue;
    }
    // A set type bit means something other than a regular file, such as a symbolic link, and is
    // not reported.
    if (f.Mode() & ferrant::ftpFile::ModeType) continue;
    // Only a "modify" fact's time is given: a LIST line's is read in a zone assumed
    // for the server, and hours off would free a pack a cleanup must keep.
    int64_t mtime = 0;
    if (f.ModTimeIsExact()) {
      mtime = std::chrono::duration_cast<std::chrono::seconds>(f.ModTime().time_since_epoch()).count();
    }
    // 0 stands for an unknown time. A time before 1970 would be negative and is reported as
    // unknown too.
    if (Error e = fn({relName, f.Size(), mtime > 0 ? mtime : 0})) return e;
  }
  return {};
}

Error FTPBackend::StatList(const Context& ctx, std::string_view dir, bool recursive, const common::StatListFunc& fn) {
  return recursiveList(ctx, lib::fs::Clean(dir), "", recursive, fn);
}

Error FTPBackend::List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) {
  return StatList(ctx, dir, recursive, [&](const common::StatListInfo& i) { return fn(i.Name); });
}

// Fills buf from offset off. With a 100-byte buffer and 50 bytes left in the file, the result is
// 50 bytes and ErrUnexpectedEof; with none left it is 0 bytes and Eof. An empty buffer gets
// neither, as nothing is lacking.
common::LoadResult FTPBackend::Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf, int64_t off) {
  if (off < 0) return {0, errors::New("Unexpected negative offset")};
  std::string p(path);
  size_t got = 0;
  Error err = RetryPolicy().Perform(ctx, [&](const Context&) -> lib::retry::Outcome {
    // A new writer for each attempt starts again at the front of buf, matching the transfer's
    // restart at off. got is therefore the last attempt's count, not a sum.
    fixedSizeBufferWriter w(buf);
    Error e = c_->Retrieve(p, w, off);
    got = w.pos();
    return {e, Retryable(e)};
  });
  downloadBytes_->fetch_add(static_cast<int64_t>(got));
  // The data connection closing before the buffer is full means the file is shorter.
  if (!err && got < buf.size()) err = got == 0 && !buf.empty() ? lib::io::Eof() : lib::io::ErrUnexpectedEof();
  return {got, err};
}

Result<std::vector<uint8_t>> FTPBackend::LoadFull(const Context& ctx, std::string_view path) {
  std::string p(path);
  std::vector<uint8_t> out;
  Error err = RetryPolicy().Perform(ctx, [&](const Context&) -> lib::retry::Outcome {
    growingWriter w;
    Error e = c_->Retrieve(p, w, 0);
    // Each attempt's bytes are counted, failed ones included, as they did cross the network.
    downloadBytes_->fetch_add(static_cast<int64_t>(w.data.size()));
    // Only a complete transfer reaches out, so the remains of a broken attempt never mix with the
    // next one's data.
    if (!e) out = std::move(w.data);
    return {e, Retryable(e)};
  });
  if (err) return Fail(err);
  return out;
}

Result<std::vector<std::vector<uint8_t>>> FTPBackend::LoadMulti(const Context& ctx,
                                                                const std::vector<common::LoadMultiParams>& reqs) {
  return common::LoadMultiFallback(ctx, *this, reqs);
}

Result<std::vector<lib::bufferpool::Buffer>> FTPBackend::LoadMultiBuffers(const Context& ctx,
                                                                 const std::vector<common::LoadMultiParams>& reqs) {
  return common::LoadMultiFallbackBuffers(ctx, *this, reqs);
}

Result<std::unique_ptr<lib::io::ReadCloser>> FTPBackend::LoadStream(const Context& ctx, std::string_view path,
                                                                    int64_t off, int64_t length) {
  return common::DefaultLoadStreamImplementation(ctx, *this, path, off, length);
}

Error FTPBackend::Remove(const Context&, std::string_view path) { return c_->Delete(std::string(path)); }

// Three outcomes that callers must keep apart: an error when the question itself failed, no value
// when the server cannot tell (a negative size from the client), and otherwise the size, where 0
// is a real empty file.
Result<std::optional<int64_t>> FTPBackend::size(const std::string& path) {
  auto n = c_->Size(path);
  if (!n) return Fail(n.error());
  if (*n < 0) return std::optional<int64_t>();
  return std::optional<int64_t>(*n);
}

// Each exit after the upload starts either has renamed the temporary file or tries to delete it.
// The target is tested after the upload rather than before, which keeps the gap between test and
// rename short however long the upload takes.
Error FTPBackend::Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                       std::string_view tmpdir) {
  std::string dst = lib::fs::Clean(path);
  std::string tmp = lib::fs::Clean(tmpdir);
  if (Error e = requireDirectories(Parent(dst))) return e;
  if (Error e = requireDirectories(tmp)) return e;
  // A fresh name for each call keeps parallel saves that share tmpdir from writing to the same
  // file.
  std::string tmpName = lib::fs::Join(tmp, lib::fs::NewUUID());

  std::unique_ptr<lib::io::Reader> src = std::make_unique<lib::io::SharedReader>(buf.GetUnbuffered());
  // Without a throttling domain the upload runs unlimited. The counter wraps the throttled reader,
  // so it grows at the pace the bytes are let through.
  if (td_) src = td_->Reader(std::move(src));
  auto measured = std::make_unique<lib::iowrappers::MeasuringReader>(std::move(src), uploadBytes_);
  auto removeTmp = [&] { c_->Delete(tmpName).Ignore(); };
  if (Error e = c_->Store(tmpName, *measured)) {
    removeTmp();
    return e;
  }
  auto len = buf.Len();
  auto exists = [&] { return errors::Errorf("File '%s' already exists", dst); };
  // Many servers replace the target of a rename; a stored file must never be. So the
  // target's absence must be shown, as Test shows it, and a doubt is a failure.
  auto before = Test(ctx, dst);
  // before holds either an error or an answer: a failed test returns its own error, and a target
  // that is present returns the "already exists" one.
  if (!before || *before) {
    removeTmp();
    return before ? exists() : before.error();
  }
  if (Error e = c_->Rename(tmpName, dst)) {
    // A rename whose reply was lost may still have happened: the target then has
    // exactly the bytes saved and the temporary file is gone.
    auto after = size(dst);
    auto tmpLeft = size(tmpName);
    // The target must have the saved length and the temporary name must no longer have a size. A
    // server without SIZE gives no value for the target, so there the rename's error stands.
    if (after && *after && len.known && **after == len.n && tmpLeft && !*tmpLeft) return {};
    removeTmp();
    return e;
  }
  return {};
}

Result<common::FileInfo> FTPBackend::Stat(const Context&, std::string_view path) {
  auto n = size(lib::fs::Clean(path));
  if (!n) return Fail(n.error());
  if (!*n) return Fail(errors::New("Error checking file size"));
  return common::FileInfo{**n};
}

// A size settles the question in one exchange. Otherwise "a/b" is looked up as "b" in the listing
// of "a", where a folder of that name does not count. If "a" itself is answered with 550, the file
// is absent; other listing errors are returned.
Result<bool> FTPBackend::Test(const Context&, std::string_view path) {
  std::string p = lib::fs::Clean(path);
  auto n = size(p);
  if (!n) return Fail(n.error());
  if (*n) return true;
  // SIZE gives no answer for a missing file and for servers without SIZE alike: the
  // folder's listing tells them apart, so a failure never passes for an absence.
  auto entries = c_->ReadDir(Parent(p));
  if (!entries) {
    if (ReplyCode(entries.error()) == 550) return false;
    return Fail(errors::Wrapf(entries.error(), "FTP::Enumerate(\"%s\")", Parent(p)));
  }
  std::string base = Base(p);
  for (const auto& f : *entries)
    if (f.Name() == base && !f.IsDir()) return true;
  return false;
}

Result<int64_t> FTPBackend::StorageSize(const Context& ctx, std::string_view dir) {
  return common::RecursiveStorageSize(ctx, *this, dir);
}

ferrant::Config ClientConfig(const Settings& s, const std::string& host) {
  ferrant::Config cfg;
  cfg.User = s.FTPUsername;
  cfg.Password = s.FTPPassword;
  cfg.ConnectionsPerHost = s.FTPMaxConnections > 0 ? static_cast<int>(s.FTPMaxConnections) : kDefaultMaxConnections;
  cfg.Timeout = std::chrono::seconds(10);
  // Mode 0 leaves TLSConfig unset. Below, every mode but 1 becomes explicit TLS; Open has already
  // had HostPort refuse modes other than 0, 1 and 2.
  if (s.FTPSMode != 0) {
    ferrant::TLSConfig tls;
    // The name without the port, as certificates are issued for host names.
    tls.ServerName = host;
    tls.InsecureSkipVerify = s.FTPAcceptInvalidSSL;
    tls.CAFile = s.CAFile;
    cfg.TLSConfig = tls;
    cfg.TLSMode = s.FTPSMode == 1 ? ferrant::TLSMode::Implicit : ferrant::TLSMode::Explicit;
  }
  return cfg;
}

// The order matters: the address check rejects an unknown mode before any connection, and the
// login folder must be known before requireDirectories can tell which folders need no MKD.
Result<std::shared_ptr<FTPBackend>> Open(const Context&, const Settings& s, std::shared_ptr<lib::throttled::Domain> td) {
  auto hp = HostPort(s.FTPServer, s.FTPSMode, s.FTPPort);
  if (!hp) return Fail(hp.error());
  const auto& [host, port] = *hp;
  auto c = ferrant::DialConfig(ClientConfig(s, host), {ferrant::net::JoinHostPort(host, std::to_string(port))});
  if (!c) {
    std::printf("%s\n", c.error().Text().c_str());
    std::fflush(stdout);
    return Fail(c.error());
  }
  auto b = std::make_shared<FTPBackend>(std::move(*c), std::move(td));
  auto wd = b->c_->Getwd();
  if (!wd) return Fail(errors::Wrap(wd.error(), "Finding base directory"));
  b->initialHomeDirectory_ = *wd;
  {
    lib::sync::WriterLock l(b->knownDirectoriesMtx_);
    b->knownDirectories_.insert(*wd);
    b->knownDirectories_.insert("");
    // The login folder exists, so its ancestors do as well. For "/home/u" this records "/home/u",
    // "/home" and "/", and no MKD is sent for folders the account may have no right to create.
    for (std::string d = lib::fs::Clean(*wd);; d = Parent(d)) {
      b->knownDirectories_.insert(d);
      if (Parent(d) == d) break;
    }
  }
  if (!s.FTPBaseUseHomeDirectory) {
    // requireDirectories takes the same lock itself, so the block above must have released it by
    // now.
    if (Error e = b->requireDirectories(lib::fs::Clean(s.FTPCustomBaseDirectory)))
      return Fail(errors::Wrap(e, "Asserting base directory"));
  }
  return b;
}

}  // namespace libquarn::storage::ftp

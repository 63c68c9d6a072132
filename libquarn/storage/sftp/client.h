// A client of the SFTP protocol, version 3, with OpenSSH's "statvfs@openssh.com"
// extension, over any byte stream: an SSH channel of the "sftp" subsystem, or the
// standard streams of an ssh program. One task reads the replies and hands each to the
// request that waits for it, so many requests may be in flight from many tasks at once.
#pragma once

#include <condition_variable>
#include <functional>
#include <cstdint>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::sftp {

using lib::Error;
using lib::Result;

// The byte stream under the protocol. Read is called by one task only (the reply
// reader); Write may be called from several tasks, each call a whole packet. Close
// makes a blocked Read return.
class Transport {
 public:
  virtual ~Transport() = default;
  // At least one byte, or an error; the end of the stream is lib::io::Eof().
  virtual Result<size_t> Read(std::span<uint8_t> p) = 0;
  virtual Error Write(std::span<const uint8_t> p) = 0;
  virtual void Close() = 0;
};

// Status codes of SSH_FXP_STATUS.
enum StatusCode : uint32_t {
  kOK = 0,
  kEOF = 1,
  kNoSuchFile = 2,
  kPermissionDenied = 3,
  kFailure = 4,
  kBadMessage = 5,
  kNoConnection = 6,
  kConnectionLost = 7,
  kOpUnsupported = 8,
};

// A status reply other than OK. A missing file reads as ENOENT for lib::fs::IsNotExist.
class StatusError final : public lib::errors::ErrorBase {
 public:
  StatusError(uint32_t code, std::string message) : code_(code), message_(std::move(message)) {}
  std::string Text() const override;
  bool IsHook(const Error& target) const override;
  uint32_t Code() const { return code_; }

 private:
  uint32_t code_;
  std::string message_;
};
bool IsStatus(const Error& e, uint32_t code);

// File attributes; absent fields are not sent or were not reported.
struct Attributes {
  std::optional<uint64_t> Size;
  std::optional<uint32_t> Uid, Gid;
  std::optional<uint32_t> Permissions;  // with the file-type bits (S_IFDIR …) as reported
  std::optional<uint32_t> Atime, Mtime;

  bool IsDir() const { return Permissions && (*Permissions & 0170000) == 0040000; }
  bool IsRegular() const { return Permissions && (*Permissions & 0170000) == 0100000; }
};

struct DirEntry {
  std::string Name;
  Attributes Attrs;
};

// statvfs@openssh.com.
struct StatVFS {
  uint64_t Bsize = 0, Frsize = 0, Blocks = 0, Bfree = 0, Bavail = 0, Files = 0, Ffree = 0, Favail = 0;
  uint64_t Fsid = 0, Flag = 0, Namemax = 0;
};

// Open flags (SSH_FXF_…).
enum OpenFlags : uint32_t {
  kRead = 0x1,
  kWrite = 0x2,
  kAppend = 0x4,
  kCreate = 0x8,
  kTruncate = 0x10,
  kExclusive = 0x20,
};

class Client : public std::enable_shared_from_this<Client> {
 public:
  // Sends the initialisation and reads the server's version; then starts the reader.
  static Result<std::shared_ptr<Client>> Start(std::unique_ptr<Transport> t);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Whether the server offers the extension (name and version as announced).
  bool HasExtension(std::string_view name, std::string_view version) const;

  Result<std::string> RealPath(const std::string& path);
  Result<Attributes> Stat(const std::string& path);
  Result<Attributes> Lstat(const std::string& path);
  Error Setstat(const std::string& path, const Attributes& a);
  Error Chmod(const std::string& path, uint32_t mode);
  Error Mkdir(const std::string& path, const Attributes& a = {});
  // Creates the folder and every missing parent; an existing folder is success.
  Error MkdirAll(const std::string& path);
  Error Remove(const std::string& path);
  Error Rename(const std::string& from, const std::string& to);
  Result<std::vector<DirEntry>> ReadDir(const std::string& path);
  Result<StatVFS> StatVFSOf(const std::string& path);

  class File;
  Result<std::unique_ptr<File>> Open(const std::string& path, uint32_t flags, const Attributes& a = {});

  // Ends the session: the stream is closed, waiting requests fail, the reader ends.
  void Close();
  // Blocks until the reader has ended; the reason (null for a clean end of the stream
  // or for Close).
  Error Wait();
  bool Ended();

  // The data length of one READ or WRITE request that every server takes; a server
  // that states larger limits (limits@openssh.com) gets requests up to kMaxChunk.
  static constexpr size_t kChunk = 32 * 1024;
  static constexpr size_t kMaxChunk = 255 * 1024;
  // Bytes of one transfer kept in flight, and the bounds on its number of requests.
  static constexpr size_t kInFlightBytes = 4 * 1024 * 1024;
  static constexpr size_t kMinInFlight = 16;
  static constexpr size_t kMaxInFlight = 64;
  // The data lengths of one READ and one WRITE request used on this session.
  size_t ReadChunk() const { return readChunk_; }
  size_t WriteChunk() const { return writeChunk_; }
  // Requests of one transfer kept in flight on this session.
  size_t InFlight(size_t chunk) const;

  struct Reply;
  class Pending;
  // Called once with a request's reply, on the reader's task; with the failure on
  // whichever task saw the session end.
  // The reply's body may be moved out; the reader reuses it otherwise.
  using ReplyFunc = std::function<void(Result<Reply>&)>;
  // The room before a request's body in a framed packet: length, type and id.
  static constexpr size_t kHeader = 9;
  struct Outgoing {
    uint8_t type = 0;
    std::vector<uint8_t> body;  // after the id
    ReplyFunc done;
    // Instead of body: a whole packet, kHeader bytes of room and then the body, that
    // stays the caller's (it may be used again once SendAll returns). A large one
    // goes to the stream as it is, not copied.
    std::vector<uint8_t>* framed = nullptr;
  };
  // Sends one request (type, then the id, then body) and returns its pending reply.
  Result<std::shared_ptr<Pending>> Send(uint8_t type, const std::vector<uint8_t>& body);
  // Sends the requests in as few writes of the stream as their sizes allow. Each one's
  // function is called exactly once, also when the send fails (then with the failure,
  // which is returned as well).
  Error SendAll(std::vector<Outgoing>& reqs);

 private:
  explicit Client(std::unique_ptr<Transport> t) : t_(std::move(t)) {}
  Error handshake();
  void readLoop();
  void endAll(Error why);
  Result<Reply> roundTrip(uint8_t type, const std::vector<uint8_t>& body);
  Error statusOnly(uint8_t type, const std::vector<uint8_t>& body);
  Result<std::string> handleReply(uint8_t type, const std::vector<uint8_t>& body);
  Error closeHandle(const std::string& handle);
  Result<Attributes> stat(uint8_t type, const std::string& path);
  void learnLimits();

  std::unique_ptr<Transport> t_;
  lib::sync::Mutex writeMu_;
  lib::sync::Mutex mu_;
  std::condition_variable ended_cv_;
  uint32_t nextId_ GUARDED_BY(mu_) = 1;
  std::map<uint32_t, ReplyFunc> pending_ GUARDED_BY(mu_);
  // Learnt once the session is up, while transfers may already read them.
  std::atomic<size_t> readChunk_{kChunk};
  std::atomic<size_t> writeChunk_{kChunk};
  bool ended_ GUARDED_BY(mu_) = false;
  Error endReason_ GUARDED_BY(mu_);
  std::vector<std::pair<std::string, std::string>> extensions_;
  std::thread reader_;
};

struct Client::Reply {
  uint8_t type = 0;
  std::vector<uint8_t> body;  // after the id
};

class Client::Pending {
 public:
  Result<Reply> Wait();
  void Set(Result<Reply> r);

 private:
  lib::sync::Mutex mu_;
  std::condition_variable cv_;
  std::optional<Result<Reply>> r_ GUARDED_BY(mu_);
};

// An open file. Reads and writes at explicit offsets, with many requests in flight:
// their replies may come in any order and a read's reply may be short.
class Client::File {
 public:
  File(std::shared_ptr<Client> c, std::string handle) : c_(std::move(c)), handle_(std::move(handle)) {}
  ~File();
  // Fills p from off; returns fewer bytes only where the file ends (0 at or past it).
  Result<size_t> ReadAt(std::span<uint8_t> p, uint64_t off);
  struct Range {
    uint64_t off = 0;
    std::span<uint8_t> dst;
  };
  // Fills every range at once (the requests of all of them share the window); each
  // one's count is short only where the file ends.
  Result<std::vector<size_t>> ReadRanges(const std::vector<Range>& ranges);
  Error WriteAt(std::span<const uint8_t> p, uint64_t off);
  // Writes what src gives until its end, from off on; the bytes written. src is read
  // in whole requests' worth, so that every request but the last is full.
  Result<uint64_t> WriteFrom(lib::io::Reader& src, uint64_t off);
  Error Close();

 private:
  std::shared_ptr<Client> c_;
  std::string handle_;
  bool closed_ = false;
};

}  // namespace libquarn::storage::sftp

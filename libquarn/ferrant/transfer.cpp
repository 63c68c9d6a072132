// Downloads, uploads and size queries, with resumption after a broken connection.
#include <vector>

#include "libquarn/ferrant/conn.h"
#include "libquarn/ferrant/parse.h"

namespace libquarn::ferrant {

using lib::Fail;
using lib::Result;
namespace errors = lib::errors;
using Err = lib::Error;

namespace {
// Upper bound for one read, and so for the block handed to one write.
constexpr size_t kCopyBuffer = 256 * 1024;
}

// One attempt at a transfer. A sink selects a download and source is then unused; without a sink,
// source must not be null. The count is meaningful beside an error too: Retrieve and Store use it
// to decide whether and where to go on.
std::pair<int64_t, Err> Client::transferFromOffset(const std::string& path, lib::io::Writer* sink,
                                                   lib::io::Reader* source, int64_t offset) {
  auto c = getIdleConn();
  if (!c) return {0, c.error()};
  Lease l{*this, *c};
  if (auto e = l->setType("I")) return {0, e};
  auto getter = l->prepareDataConn();
  if (!getter) {
    l->debugf("error preparing data connection: %s", getter.error());
    return {0, getter.error()};
  }
  // An FTP restart marker applies to the transfer command that follows it, so REST comes after the
  // data connection is prepared and directly before RETR or STOR. At offset 0 it is left out, so
  // plain transfers don't depend on it.
  if (offset > 0) {
    if (auto e = l->sendCommandExpected(350, lib::fmt::Sprintf("REST %d", offset))) return {0, e};
  }
  const char* verb = sink ? "RETR" : "STOR";
  if (auto e = l->sendCommandExpected(1, lib::fmt::Sprintf("%s %s", verb, path))) return {0, e};
  auto dcr = (*getter)();
  if (!dcr) {
    l->debugf("error getting data connection: %s", dcr.error());
    return {0, dcr.error()};
  }
  auto& dc = **dcr;
  // Closes the data connection when the copy loop ends early. Being declared after the lease, it
  // is destroyed first, so the data connection is closed before the lease ends.
  struct CloseGuard {
    dataConn& d;
    bool done = false;
    ~CloseGuard() {
      if (!done) d.Close().Ignore();
    }
  } guard{dc};

  std::vector<uint8_t> buf(kCopyBuffer);
  int64_t moved = 0;
  Err copyErr;
  bool full = false;
  for (;;) {
    if (sink) {
      auto n = dc.Read(buf);
      if (!n) {
        // End of file is the normal way out and leaves copyErr empty.
        if (!errors::Is(n.error(), lib::io::Eof())) copyErr = wrapErr(n.error(), true);
        break;
      }
      auto w = sink->Write(std::span<const uint8_t>(buf.data(), *n));
      if (!w) {
        // A short write means the sink wants no more, which ends the download without an error.
        if (errors::Is(w.error(), lib::io::ErrShortWrite())) {
          full = true;
        } else {
          copyErr = w.error();
        }
        break;
      }
      // Bounded by the bytes offered, in case a sink reports more than it was given.
      moved += static_cast<int64_t>(std::min(*w, *n));
      if (*w < *n) {
        full = true;
        break;
      }
    } else {
      auto n = source->Read(buf);
      if (!n) {
        if (!errors::Is(n.error(), lib::io::Eof())) copyErr = n.error();
        break;
      }
      auto w = dc.Write(std::span<const uint8_t>(buf.data(), *n));
      if (!w) {
        copyErr = wrapErr(w.error(), true);
        break;
      }
      moved += static_cast<int64_t>(*n);
    }
  }
  if (full || copyErr) {
    // The transfer's final reply is never read, so the connection cannot serve again.
    l->broken = true;
    return {moved, full ? Err{} : copyErr};
  }
  // Set before the explicit close so the guard does not close a second time.
  guard.done = true;
  // Closing comes before reading the reply: in stream mode it is what tells the server an upload
  // has ended. A close error is only logged, as the final reply decides the outcome.
  if (auto e = dc.Close()) l->debugf("error closing data connection: %s", e);
  auto r = l->readResponse();
  if (!r) {
    l->debugf("error reading response after %s: %s", verb, r.error());
    return {moved, r.error()};
  }
  if (r->code / 100 != 2) {
    l->debugf("unexpected response after %s: %d (%s)", verb, r->code, r->msg);
    return {moved, replyErr(*r)};
  }
  return {moved, {}};
}

// Uses a lease of its own, which ends before the transfer takes one. Without a connection the
// answer is simply no.
bool Client::canResume() {
  auto c = getIdleConn();
  if (!c) return false;
  Lease l{*this, *c};
  return l->hasFeatureWithArg("REST", "STREAM");
}

// Repeats the download from where it broke off: starting at 100 and failing after 50 bytes, the
// next attempt sends REST 150.
Err Client::Retrieve(const std::string& path, lib::io::Writer& sink, int64_t offset) {
  const bool resume = canResume();
  for (;;) {
    auto [n, err] = transferFromOffset(path, &sink, nullptr, offset);
    if (!err) return {};
    // An attempt without progress ends the loop; otherwise a dead server would be retried forever.
    if (n == 0) return err;
    offset += n;
    if (!resume) return textErr(lib::fmt::Sprintf("%s (can't resume)", err), true);
  }
}

Err Client::Store(const std::string& path, lib::io::Reader& source) {
  auto* seeker = dynamic_cast<lib::io::Seeker*>(&source);
  // With several hosts, the size asked for later might come from a server other than the one
  // holding the partial file. Resuming also needs a source that can seek.
  const bool resume = hosts_.size() == 1 && canResume() && seeker != nullptr;
  int64_t sent = 0;
  Err last;
  for (;;) {
    // True only after a failed attempt. The server's size replaces the local count, because bytes
    // sent may not have been stored: with 1000 sent and 900 stored, the source goes back to 900
    // and sending resumes there.
    if (sent > 0) {
      auto sz = size(path);
      if (!sz) return wrapErr(sz.error(), true);
      if (*sz == -1) return textErr(lib::fmt::Sprintf("%s (resume failed)", last), true);
      auto pos = seeker->Seek(*sz, lib::io::Whence::Start);
      if (!pos || *pos != *sz) {
        debugf("failed seeking to %d while resuming upload to %s: %s", *sz, path, last);
        return textErr(lib::fmt::Sprintf("%s (resume failed)", last), true);
      }
      sent = *sz;
    }
    auto [n, err] = transferFromOffset(path, nullptr, &source, sent);
    sent += n;
    if (!err) {
      auto sz = size(path);
      if (!sz) return sz.error();
      // A size of -1 means the server could not tell, so the upload is accepted unchecked.
      if (*sz == -1 || *sz == sent) return {};
      return textErr(lib::fmt::Sprintf("sent %d bytes, but size is %d", sent, *sz), true);
    }
    if (n == 0) return wrapErr(err, true);
    if (!resume) return textErr(lib::fmt::Sprintf("%s (can't resume)", err), true);
    last = err;
  }
}

Result<int64_t> Client::Size(const std::string& path) { return size(path); }

// Errors are kept for failed exchanges; a server that lacks SIZE, refuses it or answers unreadably
// gives -1, which Store treats as unknown.
Result<int64_t> Client::size(const std::string& path) {
  auto c = getIdleConn();
  if (!c) return Fail(c.error());
  Lease l{*this, *c};
  if (!l->features.contains("SIZE")) {
    l->debugf("server doesn't support SIZE");
    return -1;
  }
  // Binary type first, since in text mode a server may count converted line endings.
  if (auto e = l->setType("I")) return Fail(e);
  auto r = l->sendCommand("SIZE " + path);
  if (!r) return Fail(r.error());
  if (r->code != 213) {
    l->debugf("unexpected SIZE response: %d (%s)", r->code, r->msg);
    return -1;
  }
  int64_t v = 0;
  if (!parseInt64(r->msg, v)) {
    l->debugf("failed parsing SIZE response \"%s\": %s", r->msg, "invalid syntax");
    return -1;
  }
  return v;
}

}  // namespace libquarn::ferrant

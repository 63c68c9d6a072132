// Folder and name operations, and the two listing helpers.
#include "libquarn/ferrant/conn.h"
#include "libquarn/ferrant/parse.h"

namespace libquarn::ferrant {

using lib::Fail;
using lib::Result;
namespace errors = lib::errors;
using Err = lib::Error;

namespace {

// MLSD and MLST give way to LIST only where the server does not know them.
bool commandNotSupported(const Err& e) {
  auto* f = errors::As<Error>(e);
  // Other codes, such as 550, mean that the command was understood, so falling back would hide the
  // real error. Errors of another type give false too.
  return f && (f->Code() == 500 || f->Code() == 502);
}

// Used in error texts: lines "a" and "b" become "[a b]", and no lines become "[]".
std::string ListText(const std::vector<std::string>& lines) {
  std::string s = "[";
  for (size_t i = 0; i < lines.size(); i++) s += (i ? " " : "") + lines[i];
  return s + "]";
}

}  // namespace

Err Client::Delete(const std::string& path) {
  auto c = getIdleConn();
  if (!c) return c.error();
  Lease l{*this, *c};
  return l->sendCommandExpected(250, "DELE " + path);
}

Err Client::Rename(const std::string& from, const std::string& to) {
  auto c = getIdleConn();
  if (!c) return c.error();
  // Both commands must go over one connection, because RNTO refers to the RNFR sent just before
  // it.
  Lease l{*this, *c};
  // 350 means the server waits for the new name; on any other reply RNTO is not sent.
  if (auto e = l->sendCommandExpected(350, "RNFR " + from)) return e;
  return l->sendCommandExpected(250, "RNTO " + to);
}

Err Client::Rmdir(const std::string& path) {
  auto c = getIdleConn();
  if (!c) return c.error();
  Lease l{*this, *c};
  return l->sendCommandExpected(250, "RMD " + path);
}

namespace {
// MKD and PWD both answer 257 with the folder name in quotes, so Mkdir returns the server's own
// wording of the name, not the path it was given.
Result<std::string> QuotedName(persistentConn& c, const std::string& command) {
  auto r = c.sendCommand(command);
  if (!r) return Fail(r.error());
  if (r->code != 257) return Fail(replyErr(*r));
  return Parsers::extractDirName(r->msg);
}
}  // namespace

Result<std::string> Client::Mkdir(const std::string& path) {
  auto c = getIdleConn();
  if (!c) return Fail(c.error());
  Lease l{*this, *c};
  return QuotedName(*l.conn, "MKD " + path);
}

Result<std::string> Client::Getwd() {
  auto c = getIdleConn();
  if (!c) return Fail(c.error());
  Lease l{*this, *c};
  return QuotedName(*l.conn, "PWD");
}

Result<std::vector<std::string>> Client::controlStringList(const std::string& command) {
  auto c = getIdleConn();
  if (!c) return Fail(c.error());
  Lease l{*this, *c};
  auto r = l->sendCommand(command);
  if (!r) return Fail(r.error());
  if (r->code / 100 != 2) {
    l->debugf("unexpected response to %s: %d-%s", command, r->code, r->msg);
    return Fail(replyErr(*r));
  }
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = r->msg.find('\n', start);
    // Without a further newline the rest is taken, so even an empty message gives one line, and
    // "a\nb" gives two.
    lines.push_back(r->msg.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

Result<std::vector<std::string>> Client::dataStringList(const std::string& command) {
  auto c = getIdleConn();
  if (!c) return Fail(c.error());
  Lease l{*this, *c};
  // The data connection is prepared before the command is sent, because the server needs to know
  // where the data will go; the getter delivers it after the preliminary reply.
  auto getter = l->prepareDataConn();
  if (!getter) return Fail(getter.error());
  if (auto e = l->sendCommandExpected(1, command)) return Fail(e);
  auto dc = (*getter)();
  if (!dc) return Fail(dc.error());
  std::vector<std::string> lines;
  Err readErr;
  {
    LineReader reader([d = dc->get()](std::span<uint8_t> p) { return d->Read(p); }, 65536);
    for (;;) {
      auto line = reader.ReadLine();
      if (line) {
        lines.push_back(std::move(*line));
        continue;
      }
      // The end of the data is the normal way out of the loop and is not an error.
      if (errors::Is(line.error(), lib::io::Eof())) break;
      l->debugf("error reading %s data: %s", command, line.error());
      // The error is kept rather than returned, because the server's final reply is still to be
      // read; left unread, it would be taken for the answer to the next command.
      readErr = wrapErr(errors::Errorf("error reading %s data: %s", command, line.error()), true);
      break;
    }
  }
  // Closed before waiting for the final reply, so a server still sending after a read error is not
  // left blocked. A failed close is logged and does not fail the listing.
  if (auto e = (*dc)->Close()) l->debugf("error closing data connection: %s", e);
  auto r = l->readResponse();
  if (!r) return Fail(r.error());
  if (r->code / 100 != 2) {
    l->debugf("unexpected result: %d-%s", r->code, r->msg);
    return Fail(replyErr(*r));
  }
  // Comes after the reply check, so a refusal by the server takes precedence over the local read
  // error.
  if (readErr) return Fail(readErr);
  return lines;
}

Result<std::vector<ftpFile>> Client::ReadDir(const std::string& path) {
  bool mlsd = true;
  auto lines = dataStringList("MLSD " + path);
  if (!lines && commandNotSupported(lines.error())) {
    mlsd = false;
    lines = dataStringList("LIST " + path);
  }
  if (!lines) return Fail(lines.error());
  // Read once, so all LIST lines are dated against the same moment.
  auto now = config_.Clock->Now();
  std::vector<ftpFile> out;
  out.reserve(lines->size());
  for (const auto& line : *lines) {
    auto entry = mlsd ? Parsers::parseMLST(line, true) : Parsers::parseLIST(line, config_.ServerLocation, now, true);
    if (!entry) {
      debugf("error in ReadDir: %s", entry.error());
      return Fail(entry.error());
    }
    // An empty result stands for a line that names no entry, such as "total 3", and is left out.
    if (*entry) out.push_back(std::move(**entry));
  }
  return out;
}

Result<std::optional<ftpFile>> Client::Stat(const std::string& path) {
  auto lines = controlStringList("MLST " + path);
  if (lines) {
    // A valid MLST reply has an opening line, the entry and a closing line; the entry is the
    // middle one.
    if (lines->size() != 3) {
      return Fail(textErr(lib::fmt::Sprintf("unexpected MLST response: %s", ListText(*lines))));
    }
    std::string_view entry = (*lines)[1];
    // The entry is normally indented by a space. If the line is all blanks the search gives npos,
    // and min cuts that to the line's length, as removing more would be undefined.
    entry.remove_prefix(std::min(entry.size(), entry.find_first_not_of(' ')));
    return Parsers::parseMLST(entry, false);
  }
  if (!commandNotSupported(lines.error())) return Fail(lines.error());
  lines = dataStringList("LIST " + path);
  if (!lines) return Fail(lines.error());
  // LIST on a folder returns its contents, so anything but a single line cannot describe the path
  // itself.
  if (lines->size() != 1) return Fail(textErr(lib::fmt::Sprintf("unexpected LIST response: %s", ListText(*lines))));
  return Parsers::parseLIST((*lines)[0], config_.ServerLocation, config_.Clock->Now(), false);
}

}  // namespace libquarn::ferrant

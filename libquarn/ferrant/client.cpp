// The client, its connection pool and the control connection's command exchange.
#include <re2/re2.h>

#include <algorithm>
#include <cctype>

#include "lib/context/context.h"
#include "libquarn/ferrant/conn.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::ferrant {

using lib::Fail;
using lib::Result;
namespace errors = lib::errors;
using Err = lib::Error;

// ---- errors ----

int ftpError::Code() const {
  // A wrapped Error answers with its own code, so wrapping a 550 reply still gives 550; otherwise
  // code_ is used.
  if (auto* e = dynamic_cast<const Error*>(err_.Get())) return e->Code();
  return code_;
}

std::string ftpError::Text() const {
  // A wrapped error's text is passed on unchanged. Without one the reply is shown, as in
  // "unexpected response: 550-No such file".
  if (err_) return err_.Text();
  return lib::fmt::Sprintf("unexpected response: %d-%s", code_, msg_);
}

std::string ftpError::Message() const {
  if (auto* e = dynamic_cast<const Error*>(err_.Get())) return e->Message();
  return msg_;
}

// FTP replies in the 400s are temporary: 450 / 100 is 4, while 550 / 100 is 5. The flag covers
// failures without a reply code, such as a failed write.
bool ftpError::Temporary() const { return temporary_ || Code() / 100 == 4; }

// Code 0 says that this layer has no reply of its own; Code() then depends on the inner error.
Err wrapErr(Err inner, bool temporary) { return errors::Make<ftpError>(std::move(inner), 0, "", false, temporary); }
Err textErr(std::string text, bool temporary) { return wrapErr(errors::New(std::move(text)), temporary); }
// The flag is false here, yet a 421 still counts as temporary, because Temporary() also looks at
// the code.
Err replyErr(const Reply& r) { return errors::Make<ftpError>(Err{}, r.code, r.msg, false, false); }

namespace {
// A network failure inside an ftpError, temporary as the network layer classes it.
Err netErr(Err inner) {
  bool temp = net::IsTemporary(inner);
  return wrapErr(std::move(inner), temp);
}
}  // namespace

// ---- debug log ----

double Client::LogSink::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Client::LogSink::Line(const std::string& text) {
  if (!writer) return;
  // The client and its connections share one sink, so the lock keeps their lines from mixing. A
  // failed write to the log is dropped and does not fail the FTP operation.
  lib::sync::MutexLock l(mu);
  auto written = writer->Write(lib::io::AsBytes(text));
  (void)written;
}

void Client::debug(const std::string& line) const {
  // Tested before formatting, so that a client without a logger does not build the text.
  if (!log_->writer) return;
  log_->Line(lib::fmt::Sprintf("ferrant: %.3f %s\n", log_->Elapsed(), line));
}

void persistentConn::debug(const std::string& line) const {
  if (!log->writer) return;
  // The number is the connection's idx, giving lines like "ferrant: 0.012 #3 closing"; raw
  // connections show negative numbers.
  log->Line(lib::fmt::Sprintf("ferrant: %.3f #%d %s\n", log->Elapsed(), idx, line));
}

// ---- line reader ----

Result<std::string> LineReader::ReadLine() {
  // Each turn looks for a complete line in the buffer first and reads only when there is none.
  // Bytes after the line stay in buf_ for the next call.
  for (;;) {
    size_t nl = buf_.find('\n', pos_);
    if (nl != std::string::npos) {
      // The bound holds however the bytes arrived: a line found whole in one read is
      // held to it as well as one still waiting for its end.
      if (nl + 1 - pos_ > max_) return Fail(errors::New("line too long"));
      std::string line = buf_.substr(pos_, nl - pos_);
      pos_ = nl + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    // With max_ bytes pending and no line end, the line would break the bound even if the next
    // byte ended it.
    if (buf_.size() - pos_ >= max_) return Fail(errors::New("line too long"));
    if (eof_) {
      // An unterminated last line is still delivered; the call after it reports Eof.
      if (pos_ == buf_.size()) return Fail(lib::io::Eof());
      std::string line = buf_.substr(pos_);
      pos_ = buf_.size();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    // Used bytes are dropped only before a read, so several short lines from one read do not each
    // shift the buffer.
    if (pos_ > 0) {
      buf_.erase(0, pos_);
      pos_ = 0;
    }
    size_t old = buf_.size();
    // The buffer grows by a full read and is then cut to the bytes that came. Without the cut,
    // also on failure, the filler zeros would pass for input.
    buf_.resize(old + 65536);
    auto n = read_(std::span<uint8_t>(reinterpret_cast<uint8_t*>(buf_.data()) + old, 65536));
    if (!n) {
      buf_.resize(old);
      if (errors::Is(n.error(), lib::io::Eof())) {
        eof_ = true;
        continue;
      }
      return Fail(n.error());
    }
    buf_.resize(old + *n);
  }
}

// ---- dialling ----

Result<std::unique_ptr<Client>> DialConfig(Config config, const std::vector<std::string>& hostTexts) {
  // No FTP connection is opened here: hosts are resolved, defaults filled in and the client built.
  // One invalid host or failed lookup fails the whole call.
  if (hostTexts.empty()) return Fail(errors::New("must specify at least one host"));
  static const RE2 withPort(R"(^[^:]+:\d+$|\]:\d+$)");
  std::vector<std::string> main, v6;
  std::string firstHost;
  for (const auto& given : hostTexts) {
    std::string text = given;
    // "host:2121" stays as it is and "host" becomes "[host]:21". A bare IPv6 address matches
    // neither alternative, because [^:]+ cannot cross its colons, so it also gets brackets and
    // port 21.
    if (!RE2::PartialMatch(text, withPort)) text = lib::fmt::Sprintf("[%s]:21", text);
    std::string host, port;
    if (!net::SplitHostPort(text, host, port)) return Fail(errors::Errorf("invalid host \"%s\"", given));
    if (firstHost.empty()) firstHost = host;
    // A literal address needs no lookup and goes into the main list even when it is IPv6, whatever
    // IPv6Lookup says.
    if (net::ParseIP(host)) {
      main.push_back(text);
      continue;
    }
    auto addrs = net::LookupHost(host);
    if (!addrs) return Fail(errors::Errorf("error resolving host \"%s\": %s", host, addrs.error()));
    for (const auto& a : *addrs) {
      bool v4 = false;
      net::ParseIP(a, &v4);
      std::string t = lib::fmt::Sprintf("[%s]:%s", a, port);
      if (v4 || config.IPv6Lookup) {
        main.push_back(t);
      } else {
        v6.push_back(t);
      }
    }
  }
  // Looked-up IPv6 addresses are a fallback: a single entry in main, from any host, leaves them
  // all out.
  if (main.empty()) main = v6;

  if (config.User.empty()) config.User = "anonymous";
  if (config.Password.empty()) config.Password = "anonymous";
  if (config.ConnectionsPerHost < 1) config.ConnectionsPerHost = 5;
  if (config.Timeout <= std::chrono::nanoseconds::zero()) config.Timeout = std::chrono::seconds(5);
  if (config.ActiveListenAddr.empty()) config.ActiveListenAddr = ":0";
  if (!config.Clock) config.Clock = lib::clock::Real();
  std::shared_ptr<net::TLSContext> tls;
  if (config.TLSConfig) {
    // One TLS context serves all the hosts, so without a configured name the first host's name is
    // used for each of them.
    if (config.TLSConfig->ServerName.empty()) config.TLSConfig->ServerName = firstHost;
    net::TLSOptions o{config.TLSConfig->ServerName, config.TLSConfig->InsecureSkipVerify, config.TLSConfig->CAFile};
    auto ctx = net::TLSContext::Make(o);
    if (!ctx) return Fail(ctx.error());
    tls = *ctx;
  }
  return std::unique_ptr<Client>(new Client(std::move(config), std::move(main), std::move(tls)));
}

// The free channel has one slot for each connection the pool may open: 2 hosts at 5 each give 10.
// The size is taken from the members because the parameters are already moved from, so config_ and
// hosts_ must be declared before freeConnCh_.
Client::Client(Config config, std::vector<std::string> hosts, std::shared_ptr<net::TLSContext> tls)
    : config_(std::move(config)),
      hosts_(std::move(hosts)),
      tls_(std::move(tls)),
      log_(std::make_shared<LogSink>()),
      freeConnCh_(hosts_.size() * static_cast<size_t>(config_.ConnectionsPerHost)) {
  log_->writer = config_.Logger;
  log_->t0 = std::chrono::steady_clock::now();
}

Client::~Client() { Close().Ignore(); }

Err Client::Close() {
  std::map<int64_t, std::shared_ptr<persistentConn>> all;
  {
    lib::sync::MutexLock l(mu_);
    if (closed_) return textErr("already closed");
    closed_ = true;
    // Copying the map lets the closing run without mu_, while the shared pointers keep the
    // connections alive. Raw connections are not in the map; their owner closes them.
    all = allCons_;
  }
  for (auto& [i, c] : all) c->close().Ignore();
  return {};
}

Result<std::unique_ptr<RawConn>> Client::OpenRawConn() {
  int64_t idx;
  std::string host;
  {
    lib::sync::MutexLock l(mu_);
    // Raw connections take the hosts in turn and do not count towards the pool's limits.
    host = hosts_[static_cast<size_t>(rawConnIdx_) % hosts_.size()];
    // The complement turns 0 into -1 and 1 into -2, so raw numbers never meet the pool's, and
    // openConn knows by the sign not to register them.
    idx = ~rawConnIdx_;
    rawConnIdx_++;
  }
  auto c = openConn(idx, host);
  if (!c) return Fail(c.error());
  // The caller owns it now: the connection record leaves the shared pointer's hands.
  struct Owned final : RawConn {
    std::shared_ptr<persistentConn> c;
    Err Close() override { return c->close(); }
    Result<DataConnGetter> PrepareDataConn() override { return c->prepareDataConn(); }
    Result<Reply> ReadResponse() override { return c->readResponse(); }
    Result<Reply> SendCommand(const std::string& command) override { return c->sendCommand(command); }
  };
  auto o = std::make_unique<Owned>();
  o->c = std::move(*c);
  return std::unique_ptr<RawConn>(std::move(o));
}

// ---- the pool ----

void Client::removeConn(const std::shared_ptr<persistentConn>& c) {
  {
    // Takes mu_ itself, so callers must have released it. The close comes after the lock, so that
    // it does not hold up other users of the pool.
    lib::sync::MutexLock l(mu_);
    allCons_.erase(c->idx);
  }
  c->close().Ignore();
}

// Takes an idle connection if there is one, else opens a new one while there is room, else waits
// for one to be returned. Broken connections met on the way are closed and their places given up.
Result<std::shared_ptr<persistentConn>> Client::getIdleConn() {
  auto discard = [this](const std::shared_ptr<persistentConn>& c) {
    {
      lib::sync::MutexLock l(mu_);
      numConnsPerHost_[c->host]--;
    }
    removeConn(c);
  };
  while (auto c = freeConnCh_.TryRecv()) {
    if ((*c)->broken) {
      debugf("#%d was ready (broken)", (*c)->idx);
      discard(*c);
      continue;
    }
    debugf("#%d was ready", (*c)->idx);
    return *c;
  }
  const size_t limit = hosts_.size() * static_cast<size_t>(config_.ConnectionsPerHost);
  for (;;) {
    lib::sync::MutexLock l(mu_);
    if (closed_) return Fail(textErr("client closed"));
    size_t total = 0;
    // The counts include connections still being opened and those in use, not just the idle ones.
    for (auto& [h, n] : numConnsPerHost_) total += static_cast<size_t>(n);
    std::string host;
    int64_t idx = 0;
    if (total < limit) {
      idx = ++connIdx_;
      // Spreads new connections by number and moves on when a host is full: with 3 hosts, number 4
      // tries hosts 1, 2 and 0.
      size_t start = static_cast<size_t>(idx) % hosts_.size();
      for (size_t i = 0; i < hosts_.size(); i++) {
        const auto& h = hosts_[(start + i) % hosts_.size()];
        if (numConnsPerHost_[h] < config_.ConnectionsPerHost) {
          host = h;
          break;
        }
      }
    }
    if (!host.empty()) {
      // The place is reserved before dialling, so other threads cannot exceed the limit meanwhile.
      // The lock must then go, because openConn takes mu_ itself. A failed dial gives the place
      // back.
      numConnsPerHost_[host]++;
      l.Unlock();
      auto c = openConn(idx, host);
      if (!c) {
        {
          lib::sync::MutexLock g(mu_);
          numConnsPerHost_[host]--;
        }
        debugf("#%d error connecting: %s", idx, c.error());
        return Fail(c.error());
      }
      return *c;
    }
    // No room (a repeated address can leave the total below the limit with every host
    // full): wait for a connection to come back.
    l.Unlock();
    auto got = freeConnCh_.Recv(lib::context::Context::Background());
    if (!got || !*got) return Fail(textErr("client closed"));
    auto& c = **got;
    if (c->broken) {
      debugf("waited and got #%d (broken)", c->idx);
      // This frees a place, so the next turn may open a new connection instead of waiting again.
      discard(c);
      continue;
    }
    debugf("waited and got #%d", c->idx);
    return c;
  }
}

// Broken connections are to be returned too: getIdleConn lowers the host's count when it takes
// them out. A returned connection also wakes a caller waiting there.
void Client::returnConn(std::shared_ptr<persistentConn> c) {
  if (!c) return;
  freeConnCh_.TrySend(std::move(c));
}

Result<std::shared_ptr<persistentConn>> Client::openConn(int64_t idx, const std::string& host) {
  auto c = std::make_shared<persistentConn>(idx, config_, log_, tls_, host);
  if (auto e = c->open()) {
    c->close().Ignore();
    return Fail(e);
  }
  lib::sync::MutexLock l(mu_);
  // Close may have run during the dialling, and its copy of the map does not hold this connection,
  // so it has to be closed here.
  if (closed_) {
    c->close().Ignore();
    return Fail(textErr("client closed"));
  }
  if (idx >= 0) allCons_[idx] = c;
  return c;
}

// ---- the control connection ----

persistentConn::persistentConn(int64_t i, const Config& cfg, std::shared_ptr<Client::LogSink> l,
                               std::shared_ptr<net::TLSContext> t, std::string h)
    : config(cfg), log(std::move(l)), tls(std::move(t)), idx(i), epsvNotSupported(cfg.DisableEPSV), host(std::move(h)) {}

persistentConn::~persistentConn() = default;

// The order depends on the TLS mode. Implicit TLS shakes hands before the greeting; explicit TLS
// reads the greeting in clear, then upgrades and logs in inside upgradeTLS, so the password is
// sent encrypted. The features are read last in every mode.
Err persistentConn::open() {
  const bool implicit = config.TLSConfig && config.TLSMode == TLSMode::Implicit;
  debugf(implicit ? "opening TLS control connection to %s" : "opening control connection to %s", host);
  auto tcp = net::Dial(host, config.Timeout);
  if (!tcp) return netErr(tcp.error());
  if (implicit) {
    auto t = net::TLSConn::Client(std::move(*tcp), *tls, nullptr, std::chrono::steady_clock::now() + config.Timeout);
    if (!t) return netErr(t.error());
    controlConn = std::move(*t);
  } else {
    controlConn = std::move(*tcp);
  }
  // The reader holds a bare pointer to the connection, so it must be rebuilt whenever controlConn
  // is replaced.
  reader = std::make_unique<LineReader>([c = controlConn.get()](std::span<uint8_t> p) { return c->Read(p); }, 65536);
  auto greeting = readResponse();
  if (!greeting) return greeting.error();
  // Only 220 means ready now; a 120, which announces a delay, fails the opening as well.
  if (greeting->code != 220) return replyErr(*greeting);
  if (config.TLSConfig && config.TLSMode == TLSMode::Explicit) {
    if (auto e = upgradeTLS()) return e;
  } else {
    if (auto e = login()) return e;
    if (implicit) {
      if (auto e = protect()) return e;
    }
  }
  return readFeatures();
}

Err persistentConn::login() {
  auto r = sendCommandf("USER %s", config.User);
  if (!r) {
    broken = true;
    return r.error();
  }
  // 331 asks for the password. A server that answers USER with 230 wants none, so PASS is skipped;
  // anything else outside the 200s, such as 332, is an error.
  if (r->code == 331) {
    r = sendCommandf("PASS %s", config.Password);
    if (!r) return r.error();
  }
  if (r->code / 100 != 2) return replyErr(*r);
  return {};
}

Err persistentConn::protect() {
  // The FTP TLS standard requires PBSZ before PROT; with TLS its size is 0. PROT P then asks for
  // encrypted data connections.
  if (auto e = sendCommandExpected(2, "PBSZ 0")) return e;
  return sendCommandExpected(2, "PROT P");
}

Err persistentConn::upgradeTLS() {
  if (auto e = sendCommandExpected(234, "AUTH TLS")) return e;
  auto* tcp = dynamic_cast<net::TCPConn*>(controlConn.get());
  // Ownership passes from controlConn to plain; without the release below, both would delete the
  // same object.
  std::unique_ptr<net::TCPConn> plain(tcp);
  controlConn.release();
  // The old reader points at the plain connection and must not be used beyond this point.
  reader.reset();
  auto t = net::TLSConn::Client(std::move(plain), *tls, nullptr, std::chrono::steady_clock::now() + config.Timeout);
  if (!t) {
    // controlConn is empty after a failed handshake, which is why close() tests it.
    broken = true;
    return netErr(t.error());
  }
  controlConn = std::move(*t);
  reader = std::make_unique<LineReader>([c = controlConn.get()](std::span<uint8_t> p) { return c->Read(p); }, 65536);
  if (auto e = login()) return e;
  if (auto e = protect()) return e;
  debugf("successfully upgraded to TLS");
  return {};
}

Err persistentConn::readFeatures() {
  auto r = sendCommand("FEAT");
  if (!r) return r.error();
  // FEAT is optional, so a refusal leaves the feature table empty and the connection usable.
  if (r->code / 100 != 2) {
    debugf("server doesn't support FEAT: %d-%s", r->code, r->msg);
    return {};
  }
  size_t start = 0;
  const std::string& m = r->msg;
  while (start <= m.size()) {
    size_t nl = m.find('\n', start);
    std::string line = m.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? m.size() + 1 : nl + 1;
    // Feature lines start with a space, unlike the first and last lines of the reply. From
    // "211-Features:", " rest STREAM" and "211 End" only the middle one is kept, as
    // features["REST"] = "STREAM".
    if (line.empty() || line[0] != ' ') continue;
    auto isSpace = [](unsigned char ch) { return std::isspace(ch) != 0; };
    size_t b = 0, e = line.size();
    while (b < e && isSpace(line[b])) b++;
    while (e > b && isSpace(line[e - 1])) e--;
    line = line.substr(b, e - b);
    size_t sp = line.find(' ');
    std::string name = line.substr(0, sp);
    std::string arg = sp == std::string::npos ? "" : line.substr(sp + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
    features[name] = arg;
  }
  return {};
}

// The name must be given in upper case, as the table's keys are; the argument is raised here.
bool persistentConn::hasFeatureWithArg(const std::string& name, const std::string& arg) const {
  auto it = features.find(name);
  if (it == features.end()) return false;
  std::string up = arg;
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char ch) { return std::toupper(ch); });
  return it->second == up;
}

Result<Reply> persistentConn::sendCommand(const std::string& command) {
  // A line break inside a file name would reach the server as a second command. Nothing has been
  // written yet, so the connection is not marked broken.
  if (command.find_first_of("\r\n") != std::string::npos) {
    return Fail(textErr("command holds a line break; not sent"));
  }
  std::string logged = command;
  // Keeps the password out of the log, in any letter case: "pass x" is logged as "PASS ******".
  if (command.size() >= 4) {
    std::string head = command.substr(0, 4);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return std::toupper(ch); });
    if (head == "PASS") logged = "PASS ******";
  }
  debugf("sending command %s", logged);
  controlConn->SetWriteDeadline(std::chrono::steady_clock::now() + config.Timeout);
  std::string line = command + "\r\n";
  auto w = controlConn->Write(lib::io::AsBytes(line));
  if (!w) {
    // Part of the command may have gone out, so the connection cannot be used again; getIdleConn
    // discards it by this flag.
    broken = true;
    debugf("error sending command \"%s\": %s", logged, w.error());
    return Fail(wrapErr(errors::Errorf("error writing command: %s", w.error()), true));
  }
  auto r = readResponse();
  if (!r) return r;
  // Any well-formed reply is a success here, even a 550; judging the code is left to the caller.
  debugf("got %d-%s", r->code, r->msg);
  return r;
}

Err persistentConn::sendCommandExpected(int expected, const std::string& command) {
  auto r = sendCommand(command);
  if (!r) return r.error();
  // 1 and 2 stand for a whole class, so 2 accepts 200 and 226, while 234 accepts only 234.
  bool ok = (expected == 1 || expected == 2) ? r->code / 100 == expected : r->code == expected;
  if (!ok) return replyErr(*r);
  return {};
}

namespace {
// A code line: three digits making a code of at least 100, then a space or a hyphen.
bool CodeLine(const std::string& line, int& code) {
  // The length test comes first so that line[3] exists; a bare "220" is therefore no code line.
  if (line.size() < 4 || (line[3] != ' ' && line[3] != '-')) return false;
  int v = 0;
  for (int i = 0; i < 3; i++) {
    if (line[i] < '0' || line[i] > '9') return false;
    v = v * 10 + (line[i] - '0');
  }
  if (v < 100) return false;
  code = v;
  return true;
}
}  // namespace

Result<Reply> persistentConn::readResponse() {
  // One deadline covers the whole reply, however many lines it has.
  controlConn->SetReadDeadline(std::chrono::steady_clock::now() + config.Timeout);
  auto fail = [this](Err cause) -> Result<Reply> {
    // The rest of a reply could still arrive and be taken for the answer to the next command, so
    // any failure here ends the use of the connection.
    broken = true;
    debugf("error reading response: %s", cause);
    return Fail(wrapErr(errors::Errorf("error reading response: %s", cause), true));
  };
  auto first = reader->ReadLine();
  if (!first) return fail(first.error());
  Reply r;
  if (!CodeLine(*first, r.code)) return fail(errors::Errorf("malformed reply line %q", *first));
  r.msg = first->substr(4);
  if ((*first)[3] == '-') {
    // Replies are bounded, so a server cannot fill the memory with one endless reply.
    constexpr size_t kMaxReply = 1 << 20;
    for (;;) {
      auto line = reader->ReadLine();
      if (!line) return fail(line.error());
      int code = 0;
      // Only the same code followed by a space ends the reply. "211-Features", " UTF8" and "211
      // End" give the message "Features\n UTF8\nEnd"; a line with another code is kept whole as
      // text.
      if (CodeLine(*line, code) && code == r.code) {
        r.msg += "\n" + line->substr(4);
        if ((*line)[3] == ' ') break;
      } else {
        r.msg += "\n" + *line;
      }
      if (r.msg.size() > kMaxReply) return fail(errors::New("reply too long"));
    }
  }
  return r;
}

Err persistentConn::setType(const std::string& type) {
  // The type lasts for the session, so repeating it would only cost a round trip. currentType
  // changes after the server's 200, so a refused type is asked for again.
  if (currentType == type) {
    debugf("type already set to %s", type);
    return {};
  }
  if (auto e = sendCommandExpected(200, "TYPE " + type)) return e;
  currentType = type;
  return {};
}

Err persistentConn::close() {
  debugf("closing");
  std::shared_ptr<ferrant::dataConn> d;
  {
    lib::sync::MutexLock l(closeMu_);
    // The copy keeps the data connection alive while it is closed without holding closeMu_.
    d = dataConn_;
  }
  if (d) d->Close().Ignore();
  // There is no control connection when dialling or a TLS handshake failed, and openConn calls
  // close() in those cases too.
  if (!controlConn) return {};
  return controlConn->Close();
}

}  // namespace libquarn::ferrant

#include "sablefin/platform/scripted.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>

#include "lib/sync/thread_safety.h"

namespace sablefin::platform {

namespace {

using winsys::ToUtf8;

// A broken client must fail a test, not hang it.
constexpr auto kSafetyWait = std::chrono::seconds(30);

// What the server side knows of the one backup in flight.
struct Server {
  lib::sync::Mutex mu;
  std::condition_variable cv;
  std::u16string setName GUARDED_BY(mu);
  bool configurationAsked GUARDED_BY(mu) = false;
  bool statementReached GUARDED_BY(mu) = false;
  bool closedByServer GUARDED_BY(mu) = false;
  bool aborted GUARDED_BY(mu) = false;
  bool clientClosed GUARDED_BY(mu) = false;
  bool clientGone GUARDED_BY(mu) = false;

  // pred holds the caller's name for mu, which the analysis cannot match to this one.
  template <typename Pred>
  bool Wait(lib::sync::MutexLock& lock, Pred pred) REQUIRES(mu) NO_THREAD_SAFETY_ANALYSIS {
    const auto until = std::chrono::steady_clock::now() + kSafetyWait;
    while (!pred()) {
      if (lock.WaitUntil(cv, until) == std::cv_status::timeout) return pred();
    }
    return true;
  }
  void Set(bool Server::*flag) {
    lib::sync::MutexLock lock(mu);
    this->*flag = true;
    cv.notify_all();
  }
};

struct Shared {
  Script script;
  std::shared_ptr<Recorder> rec;
  std::shared_ptr<Server> server = std::make_shared<Server>();
};

class Rows : public Recordset {
 public:
  Rows(std::vector<std::u16string> names, std::optional<size_t> failAfter, ComError failure)
      : names_(std::move(names)), failAfter_(failAfter), failure_(std::move(failure)) {}
  ComError MoveFirst() override {
    pos_ = 0;
    return {};
  }
  ComError MoveNext() override {
    if (failAfter_ && pos_ + 1 >= *failAfter_) return failure_;
    ++pos_;
    return {};
  }
  bool Eof() override { return pos_ >= names_.size(); }
  ComError Field(std::u16string_view column, std::u16string& value) override {
    if (column != u"name" || Eof()) return {winsys::Status(0x800A0CC1), u"Item cannot be found in the collection."};
    value = names_[pos_];
    return {};
  }

 private:
  std::vector<std::u16string> names_;
  std::optional<size_t> failAfter_;
  ComError failure_;
  size_t pos_ = 0;
};

class ScriptedConnection : public Connection {
 public:
  explicit ScriptedConnection(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
  ComError SetConnectionString(const std::u16string& str) override {
    string_ = str;
    return {};
  }
  ComError SetConnectionTimeout(long seconds) override {
    connectTimeout_ = seconds;
    return {};
  }
  ComError SetCommandTimeout(long seconds) override {
    commandTimeout_ = seconds;
    return {};
  }
  ComError Open(const std::u16string& str, const std::u16string& user, const std::u16string& password,
                long options) override {
    std::u16string provider;
    if (string_.starts_with(u"Provider=")) provider = string_.substr(9, string_.find(u';') - 9);
    s_->rec->Add("open " + ToUtf8(provider) + " timeout=" + std::to_string(connectTimeout_) + " options=" +
                 std::to_string(options) + (str.empty() && user.empty() && password.empty() ? "" : " with-arguments") +
                 " string=" + ToUtf8(string_));
    for (const auto& [name, answer] : s_->script.providers) {
      if (name != provider) continue;
      if (answer.kind == ProviderAnswer::kOpen) {
        open_ = true;
        return {};
      }
      if (answer.kind == ProviderAnswer::kError) return answer.error;
    }
    return {kProviderNotFound, u"Provider cannot be found. It may not be properly installed."};
  }
  ComError Execute(const std::u16string& command, long options, std::unique_ptr<Recordset>& rows) override {
    s_->rec->Add("execute timeout=" + std::to_string(commandTimeout_) + " options=" + std::to_string(options) + " " +
                 ToUtf8(command));
    if (!open_) return {winsys::Status(0x800A0E78), u"Operation is not allowed when the object is closed."};
    const Script& sc = s_->script;
    if (command == u"select name from sys.databases WHERE name NOT IN ('tempdb');") {
      if (sc.listingFails && !sc.listingFailsAfter) return *sc.listingFails;
      std::vector<std::u16string> names;
      for (const auto& d : sc.databases) {
        if (d != u"tempdb") names.push_back(d);
      }
      rows = std::make_unique<Rows>(std::move(names), sc.listingFailsAfter, sc.listingFails.value_or(ComError{}));
      return {};
    }
    if (!command.starts_with(u"BACKUP ")) return {winsys::Status(0x80040E14), u"Incorrect syntax."};
    return Backup(command);
  }
  ComError Close() override {
    s_->rec->Add("close connection");
    open_ = false;
    return {};
  }

 private:
  ComError Backup(const std::u16string& command) {
    const Script& sc = s_->script;
    Server& srv = *s_->server;
    if (sc.statement == Script::Statement::kFails) return sc.statementError;
    lib::sync::MutexLock lock(srv.mu);
    if (srv.setName.empty() || command.find(u"VIRTUAL_DEVICE = '" + srv.setName + u"'") == std::u16string::npos) {
      return {winsys::Status(0x80040E14), u"The virtual device set is not known to the server."};
    }
    if (sc.statement == Script::Statement::kFailsLate) {
      srv.Wait(lock, [&]() REQUIRES(srv.mu) { return srv.configurationAsked || srv.clientGone; });
      return sc.statementError;
    }
    srv.statementReached = true;
    srv.cv.notify_all();
    srv.Wait(lock, [&]() REQUIRES(srv.mu) { return srv.closedByServer || srv.aborted || srv.clientGone; });
    if (!srv.closedByServer) return sc.statementError;
    if (sc.statement == Script::Statement::kFailsAfterClose) return sc.statementError;
    if (sc.statement == Script::Statement::kHang) srv.Wait(lock, [&]() REQUIRES(srv.mu) { return srv.clientGone; });
    return {};
  }

  std::shared_ptr<Shared> s_;
  std::u16string string_;
  long connectTimeout_ = 0, commandTimeout_ = 0;
  bool open_ = false;
};

class ScriptedDevice : public VirtualDevice {
 public:
  explicit ScriptedDevice(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
  Hresult GetCommand(std::uint32_t timeoutMs, VdcCommand*& command) override {
    s_->rec->Add("getcommand timeout=" + std::to_string(timeoutMs));
    const Script& sc = s_->script;
    if (next_ < sc.commands.size()) {
      const ScriptedCommand& c = sc.commands[next_++];
      block_.assign(c.code == kVdcWrite ? c.data : std::string(c.size, '\0'));
      cmd_ = VdcCommand{c.code, static_cast<std::uint32_t>(block_.size()), 0,
                        reinterpret_cast<std::uint8_t*>(block_.data())};
      command = &cmd_;
      return 0;
    }
    if (sc.abort) {
      s_->server->Set(&Server::aborted);
      return *sc.abort;
    }
    s_->server->Set(&Server::closedByServer);
    return kVdClosed;
  }
  Hresult CompleteCommand(VdcCommand* command, std::uint32_t completionCode, std::uint32_t bytes,
                          std::uint64_t position) override {
    ++completed_;
    std::string line = "complete code=" + std::to_string(command->commandCode) + " status=" +
                       std::to_string(completionCode) + " bytes=" + std::to_string(bytes) +
                       " position=" + std::to_string(position);
    if (command->commandCode == kVdcRead) line += " data=" + block_.substr(0, bytes);
    s_->rec->Add(line);
    if (completed_ == s_->script.completeFailsAt) return s_->script.completeFailure;
    return 0;
  }

 private:
  std::shared_ptr<Shared> s_;
  size_t next_ = 0, completed_ = 0;
  std::string block_;
  VdcCommand cmd_;
};

class ScriptedSet : public VirtualDeviceSet {
 public:
  explicit ScriptedSet(std::shared_ptr<Shared> s) : s_(std::move(s)), device_(s_) {}
  ~ScriptedSet() override { s_->server->Set(&Server::clientGone); }
  Hresult CreateEx(const std::u16string& instance, const std::u16string& setName, const VDConfig& c) override {
    s_->rec->Add("createex instance=" + ToUtf8(instance) + " name=" + ToUtf8(setName) +
                 " devices=" + std::to_string(c.deviceCount) + " other=" +
                 std::to_string(c.features | c.blockSize | c.maxTransferSize | c.bufferAreaSize));
    if (winsys::Failed(s_->script.createEx)) return s_->script.createEx;
    lib::sync::MutexLock lock(s_->server->mu);
    s_->server->setName = setName;
    return 0;
  }
  Hresult GetConfiguration(std::uint32_t timeoutMs, VDConfig& c) override {
    s_->rec->Add("getconfiguration timeout=" + std::to_string(timeoutMs));
    Server& srv = *s_->server;
    lib::sync::MutexLock lock(srv.mu);
    srv.configurationAsked = true;
    srv.cv.notify_all();
    if (winsys::Failed(s_->script.configuration)) return s_->script.configuration;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!srv.statementReached) {
      if (lock.WaitUntil(srv.cv, until) == std::cv_status::timeout && !srv.statementReached) return kVdTimedOut;
    }
    c.blockSize = 65536;
    c.maxTransferSize = 1 << 20;
    c.bufferAreaSize = 4 << 20;
    return 0;
  }
  Hresult OpenDevice(const std::u16string& setName, VirtualDevice*& device) override {
    s_->rec->Add("opendevice " + ToUtf8(setName));
    if (winsys::Failed(s_->script.openDevice)) return s_->script.openDevice;
    {
      lib::sync::MutexLock lock(s_->server->mu);
      if (setName != s_->server->setName) return winsys::Status(0x80070057);
    }
    device = &device_;
    return 0;
  }
  Hresult Close() override {
    s_->rec->Add("close set");
    s_->server->Set(&Server::clientClosed);
    return 0;
  }

 private:
  std::shared_ptr<Shared> s_;
  ScriptedDevice device_;
};

class ScriptedCom : public Com {
 public:
  explicit ScriptedCom(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
  Hresult InitializeMultithreaded() override {
    s_->rec->Add("coinitialize multithreaded");
    return s_->script.coInitialize;
  }
  Hresult CreateConnection(std::unique_ptr<Connection>& c) override {
    if (winsys::Failed(s_->script.createConnection)) return s_->script.createConnection;
    c = std::make_unique<ScriptedConnection>(s_);
    return 0;
  }
  Hresult CreateDeviceSet(std::unique_ptr<VirtualDeviceSet>& set) override {
    if (winsys::Failed(s_->script.createDeviceSet)) return s_->script.createDeviceSet;
    set = std::make_unique<ScriptedSet>(s_);
    return 0;
  }
  Hresult NewGuid(Guid& g) override { return LinuxPlatform().com->NewGuid(g); }

 private:
  std::shared_ptr<Shared> s_;
};

class ScriptedLogon : public Logon {
 public:
  explicit ScriptedLogon(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
  std::uint32_t LogonUser(const std::u16string& user, const std::u16string&, Token& token) override {
    s_->rec->Add("logon " + ToUtf8(user));
    token = 42;
    return s_->script.logon;
  }
  std::uint32_t Impersonate(Token token) override {
    s_->rec->Add("impersonate " + std::to_string(token));
    return s_->script.impersonate;
  }

 private:
  std::shared_ptr<Shared> s_;
};

// "\n", "\r", "\t", "\\" and "\xNN" in a write's text.
std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i >= s.size()) return std::nullopt;
    switch (s[i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        if (i + 2 >= s.size()) return std::nullopt;
        std::string hex(s.substr(i + 1, 2));
        char* end = nullptr;
        long v = std::strtol(hex.c_str(), &end, 16);
        if (hex.size() != 2 || *end) return std::nullopt;
        out += static_cast<char>(v);
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

std::optional<std::uint32_t> Number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 0);
  if (*end || v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

}  // namespace

std::optional<Script> ParseScript(std::string_view text, std::string& why) {
  Script sc;
  for (const fixture::Line& l : fixture::Lines(text)) {
    const std::string& key = l.key;
    const std::vector<std::string>& w = l.words;
    auto rest = [&](size_t k) { return l.Rest(k); };
    auto bad = [&](const std::string& what) {
      why = l.Bad(what);
      return std::nullopt;
    };
    auto status = [&](size_t i) -> std::optional<Hresult> {
      if (i >= w.size()) return std::nullopt;
      auto v = Number(w[i]);
      if (!v) return std::nullopt;
      return winsys::Status(*v);
    };
    auto error = [&](size_t i) -> std::optional<ComError> {
      auto s = status(i);
      if (!s) return std::nullopt;
      return ComError{*s, winsys::FromUtf8(rest(i + 1))};
    };
    Hresult* simple = key == "coinitialize" ? &sc.coInitialize
                      : key == "adodb"      ? &sc.createConnection
                      : key == "devices"    ? &sc.createDeviceSet
                      : key == "createex"   ? &sc.createEx
                      : key == "configuration" ? &sc.configuration
                      : key == "opendevice" ? &sc.openDevice
                                            : nullptr;
    if (simple) {
      auto s = status(0);
      if (!s) return bad("a status is expected");
      *simple = *s;
    } else if (key == "record") {
      sc.recordPath = rest(0);
    } else if (key == "logon" || key == "impersonate") {
      auto v = w.empty() ? std::nullopt : Number(w[0]);
      if (!v) return bad("an error code is expected");
      (key == "logon" ? sc.logon : sc.impersonate) = *v;
    } else if (key == "timeouts") {
      std::optional<std::uint32_t> v[4];
      for (size_t i = 0; i < 4; ++i) v[i] = i < w.size() ? Number(w[i]) : std::nullopt;
      if (!v[0] || !v[1] || !v[2] || !v[3]) return bad("four time-outs in milliseconds are expected");
      sc.timeouts = Timeouts{*v[0], *v[1], *v[2], *v[3]};
    } else if (key == "provider") {
      if (w.size() < 2) return bad("a provider and its answer are expected");
      ProviderAnswer a;
      if (w[1] == "missing") {
        a.kind = ProviderAnswer::kMissing;
      } else if (w[1] == "open") {
        a.kind = ProviderAnswer::kOpen;
      } else if (w[1] == "error") {
        auto e = error(2);
        if (!e) return bad("a status and a description are expected");
        a.kind = ProviderAnswer::kError;
        a.error = *e;
      } else {
        return bad("missing, open or error is expected");
      }
      sc.providers.emplace_back(winsys::FromUtf8(w[0]), a);
    } else if (key == "database") {
      sc.databases.push_back(winsys::FromUtf8(rest(0)));
    } else if (key == "listing-fails") {
      sc.listingFails = error(0);
      if (!sc.listingFails) return bad("a status and a description are expected");
    } else if (key == "listing-fails-after") {
      sc.listingFails = error(1);
      if (w.empty() || !sc.listingFails) return bad("a row count, a status and a description are expected");
      sc.listingFailsAfter = Number(w[0]);
      if (!sc.listingFailsAfter) return bad("a row count is expected");
    } else if (key == "statement") {
      static const std::pair<const char*, Script::Statement> kinds[] = {
          {"ok", Script::Statement::kOk},
          {"hang", Script::Statement::kHang},
          {"fails", Script::Statement::kFails},
          {"fails-late", Script::Statement::kFailsLate},
          {"fails-after-close", Script::Statement::kFailsAfterClose}};
      bool found = false;
      for (const auto& [name, kind] : kinds) {
        if (!w.empty() && w[0] == name) {
          sc.statement = kind;
          found = true;
        }
      }
      if (!found) return bad("ok, hang, fails, fails-late or fails-after-close is expected");
      if (w.size() > 1) {
        auto e = error(1);
        if (!e) return bad("a status and a description are expected");
        sc.statementError = *e;
      }
    } else if (key == "write") {
      auto data = Unescape(rest(0));
      if (!data) return bad("a bad escape");
      sc.commands.push_back({kVdcWrite, *data, 0});
    } else if (key == "fill") {
      auto size = w.size() == 2 ? Number(w[0]) : std::nullopt;
      auto byte = w.size() == 2 ? Number(w[1]) : std::nullopt;
      if (!size || !byte || *byte > 255) return bad("a size and a byte value are expected");
      sc.commands.push_back({kVdcWrite, std::string(*size, static_cast<char>(*byte)), 0});
    } else if (key == "read") {
      auto size = w.empty() ? std::nullopt : Number(w[0]);
      if (!size) return bad("a size is expected");
      sc.commands.push_back({kVdcRead, "", *size});
    } else if (key == "command") {
      auto code = w.empty() ? std::nullopt : Number(w[0]);
      if (!code) return bad("a command code is expected");
      sc.commands.push_back({*code, "", 0});
    } else if (key == "abort") {
      sc.abort = status(0);
      if (!sc.abort) return bad("a status is expected");
    } else if (key == "complete-fails") {
      auto k = w.empty() ? std::nullopt : Number(w[0]);
      auto s = status(1);
      if (!k || !s) return bad("a command number and a status are expected");
      sc.completeFailsAt = *k;
      sc.completeFailure = *s;
    } else {
      return bad("unknown line");
    }
  }
  return sc;
}

Platform ScriptedPlatform(Script s, std::shared_ptr<Recorder> recorder) {
  auto shared = std::make_shared<Shared>();
  shared->script = std::move(s);
  shared->rec = std::move(recorder);
  Platform p{std::make_shared<ScriptedCom>(shared), std::make_shared<ScriptedLogon>(shared),
             std::make_shared<winsys::BuiltInMessages>(), shared->script.timeouts.value_or(Timeouts{})};
  return p;
}

std::optional<Platform> FromEnvironment(std::string& why) {
  auto text = fixture::ReadNamedFile("QUARN_SQLSERVER_FILE", why);
  if (!text) {
    if (why.empty()) return LinuxPlatform();
    return std::nullopt;
  }
  std::string err;
  auto sc = ParseScript(*text, err);
  if (!sc) {
    why = "QUARN_SQLSERVER_FILE: " + err;
    return std::nullopt;
  }
  auto rec = std::make_shared<Recorder>(sc->recordPath);
  return ScriptedPlatform(std::move(*sc), std::move(rec));
}

}  // namespace sablefin::platform

// The relay's socket as a local account's process meets it: the login (the access key,
// in one write) and then the dispatcher's lines the relay copies to its listeners and
// reads the running jobs' cancel keys from. The input is the bytes sent on the socket,
// up to the first NUL, then the dispatcher's lines, one per part. A connection becomes a
// listener exactly when its first bytes are the key; whatever it sends, the relay
// answers or closes, and a listener that went away is dropped; a cancel key is running
// exactly from its job's announcement to its end.
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "fuzz/fuzz.h"
#include "quarnc/delegate/relay.h"

namespace {

using namespace quarnc::delegate;
using namespace std::chrono_literals;

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef0123";
constexpr std::string_view kTermKey = "DCONTROL JOBTERMKEY ", kEnd = "DCONTROL JOBEND ";
constexpr size_t kRef = 36;
const std::string kName = "quarn.dispatch-server.v3.fuzz.";

// A relay of its own for each input, stopped at its end: what one input leaves in a
// relay (a key announced twice, a job that never ended) says nothing of the next.
std::shared_ptr<DispatchProxyServer> NewRelay(const std::string& name) {
  static const std::string dir = [] {
    char t[] = "/tmp/quarn-fuzz-relay-XXXXXX";
    if (!mkdtemp(t)) std::abort();
    setenv("QUARN_PIPE_DIR", t, 1);
    return std::string(t);
  }();
  RelayHooks h;
  h.RunChild = [](const lib::context::Context& ctx, const quarnc::process::LaunchableProcess&,
                  const quarnc::process::LineFunc&) {
    ctx.Wait();
    return lib::errors::New("cancelled");
  };
  h.Event = [](std::string_view, std::string_view) {};
  auto r = DispatchProxyServer::NewDispatchProxyServer(name, std::string(kKey),
                                                       UplevelCreds{"user01", "secret", "http://x/", false}, h);
  if (!r) std::abort();
  (*r)->Start(lib::context::Context::Background());
  return *r;
}

std::string Shown(std::string_view s) {
  std::string o;
  for (unsigned char ch : s) {
    if (ch >= 0x20 && ch < 0x7f && ch != '\\') {
      o += static_cast<char>(ch);
    } else {
      char b[5];
      std::snprintf(b, sizeof b, "\\x%02x", ch);
      o += b;
    }
  }
  return "'" + o + "'";
}

// The first line the relay sends on c, or nothing once it closed c.
std::string FirstLine(lib::localsocket::Conn& c) {
  std::string got;
  char buf[512];
  while (got.find('\n') == std::string::npos) {
    auto n = c.Read(buf);
    if (!n || *n == 0) break;
    got.append(buf, *n);
  }
  return got.substr(0, got.find('\n'));
}

// Lines until the relay has dropped every listener; c's peer has gone.
void Drained(DispatchProxyServer& relay) {
  for (int i = 0; relay.Listeners() != 0; i++) {
    FUZZ_CHECK(i < 20000, "a listener that went away is kept");
    relay.GotLine("DCONTROL PING");
    std::this_thread::sleep_for(1ms);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  static int runs = 0;
  const std::string name = kName + std::to_string(runs++);
  auto own = NewRelay(name);
  struct Stopped {
    DispatchProxyServer& r;
    ~Stopped() { r.Stop(); }
  } stopped{*own};
  DispatchProxyServer& relay = *own;
  // More than a socket's buffer would hold a writer whose peer reads no further.
  std::string_view login = in.Part().substr(0, 4096);
  {
    auto c = lib::localsocket::NewClient(name);
    FUZZ_CHECK(c, c ? "" : c.error().Text());
    if (!login.empty()) FUZZ_CHECK(!(*c)->Write(login), "the login could not be sent");
    shutdown((*c)->Fd(), SHUT_WR);
    const bool key = login.substr(0, kKey.size()) == kKey;
    const std::string first = FirstLine(**c);
    FUZZ_CHECK((first == "DCONTROL YOU_ARE_LISTENING") == key, Shown(login) + " -> " + Shown(first));
    (*c)->Close();
  }
  Drained(relay);

  // The dispatcher's lines, with what the relay should make of the cancel keys.
  std::map<std::string, std::string> running;
  while (!in.Empty()) {
    std::string line(in.Part());
    relay.GotLine(line);
    std::string_view l = line;
    if (l.starts_with(kTermKey) && l.size() > kTermKey.size() + kRef + 1 && l[kTermKey.size() + kRef] == ' ') {
      running[std::string(l.substr(kTermKey.size(), kRef))] = std::string(l.substr(kTermKey.size() + kRef + 1));
    } else if (l.starts_with(kEnd) && l.size() >= kEnd.size() + kRef) {
      running.erase(std::string(l.substr(kEnd.size(), kRef)));
    }
  }
  for (const auto& [ref, k] : running) FUZZ_CHECK(relay.IsRunningJobKey(k), "announced key not running: " + k);
  FUZZ_CHECK(!relay.IsRunningJobKey(""), "an empty cancel key is running");
  // Every job ends, so that no key carries over into the next input.
  std::vector<std::string> keys;
  for (const auto& [ref, k] : running) {
    relay.GotLine(std::string(kEnd) + ref);
    keys.push_back(k);
  }
  for (const auto& k : keys) FUZZ_CHECK(!relay.IsRunningJobKey(k), "ended key still running: " + k);
  return 0;
}

#include "quarnc/delegate/client.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>

#include "lib/fmt/sprintf.h"
#include "lib/localsocket/localsocket.h"
#include "lib/retry/retry.h"
#include "quarnc/delegate/http.h"
#include "quarnc/delegate/server.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/tasks/profile/profile.h"

namespace quarnc::delegate {

namespace {

constexpr const char* kServiceName = "{ordwyn.delegate Background Service}";

// A stop of the process (SIGTERM, Ctrl-C) ends the connection, and with it the wait
// for a delegate that may never say another word.
lib::context::CallbackHandle EndOnCancel(const Context& ctx, lib::localsocket::Conn& c) {
  return ctx.OnCancel([&c] { c.Close(); });
}

// Copies the connection to standard output until it ends.
Error CopyToStdout(lib::localsocket::Conn& c) {
  std::array<char, 4096> buf;
  for (;;) {
    auto n = c.Read(buf);
    if (!n) return filter(n.error());
    if (*n == 0) return {};
    if (!stdio::WriteStdout(std::string_view(buf.data(), *n))) return lib::errors::New("Writing standard output failed");
  }
}

// A route of the API with no reply body the caller needs; the password of the
// signed-in account goes along when the invocation has one.
lib::Result<HttpReply> PostRoute(const std::string& path, const std::string& password = "") {
  std::string body;
  if (!password.empty()) {
    struct P {
      std::string Password;
      static constexpr auto JsonMembers() {
        using namespace lib::json;
        return Members(Member("Password", &P::Password));
      }
    };
    auto j = lib::json::Marshal(P{password});
    if (!j) return lib::Fail(j.error());
    body = *j;
  }
  auto r = PostLocal(kAuthPipe, path, body);
  if (!r) return r;
  if (r->Status == 429) return lib::Fail(lib::errors::New("Unexpected HTTP 429: " + r->Body));
  if (r->Status != 200) return lib::Fail(lib::errors::New(lib::fmt::Sprintf("Unexpected HTTP %d", r->Status)));
  return r;
}

Error dispatchProxyClient_LoginOnly_Common(const Context& ctx, const config::CommandLineArguments& args) {
  auto p = job::GetProfile_noCache(args);
  if (!p && p.error().Text().find("ERR_UNKNOWN_DEVICE") != std::string::npos) {
    // The device is registered under this computer's name: the registration's own
    // input, the invocation's other values unchanged.
    config::CommandLineArguments registration = args;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) registration.FriendlyName = host;
    if (Error e = tasks::profile::TaskRegisterDevice(ctx, registration)) return e;
  }
  return lib::retry::Call(ctx, lib::retry::AnyErrorIsRetryable([&args](const Context&) -> Error {
    auto r = dpcGetDownlevelCreds(args);
    return r ? Error() : r.error();
  }));
}

}  // namespace

std::string filterString(std::string_view text) {
  const std::pair<std::string, std::string> table[] = {
      {std::string("http://") + kPlaceholderHost, ""},
      {kAuthPipe, kServiceName},
      {kRelayPipePrefix, kServiceName},
      {kFencePipe, kServiceName},
  };
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool hit = false;
    for (const auto& [from, to] : table) {
      if (text.substr(i).starts_with(from)) {
        out += to;
        i += from.size();
        hit = true;
        break;
      }
    }
    if (!hit) out += text[i++];
  }
  return out;
}

Error filter(const Error& e) { return e ? lib::errors::New(filterString(e.Text())) : e; }

lib::Result<DownlevelCreds> dpcGetDownlevelCreds(const config::CommandLineArguments& args) {
  auto body = lib::json::Marshal(UplevelCreds{args.Username, args.Password, args.ServerURL, false});
  if (!body) return lib::Fail(body.error());
  auto r = PostLocal(kAuthPipe, "/auth", *body);
  if (!r) return lib::Fail(filter(r.error()));
  if (r->Status != 200) return lib::Fail(lib::errors::New("Couldn't log in: " + r->Body));
  DownlevelCreds dc;
  if (Error e = lib::json::Unmarshal(r->Body, dc)) {
    return lib::Fail(lib::errors::New("Malformed response from delegate service: " + e.Text()));
  }
  return dc;
}

Error DispatchProxyClient(const Context& ctx, const config::CommandLineArguments& args) {
  auto dc = dpcGetDownlevelCreds(args);
  if (!dc) return dc.error();
  auto c = lib::localsocket::NewClient(dc->SocketName);
  if (!c) return lib::errors::New("Logged in, but local dispatcher is not running: " + filterString(c.error().Text()));
  auto stop = EndOnCancel(ctx, **c);
  if (Error e = (*c)->Write(dc->AccessKey)) {
    if (ctx.Done()) return {};
    return lib::errors::New("Logged in, but local dispatcher is not responding: " + filterString(e.Text()));
  }
  Error e = CopyToStdout(**c);
  return ctx.Done() ? Error() : e;
}

Error DispatchProxyClient_LoginOnly_NSIS(const Context& ctx, const config::CommandLineArguments& args) {
  const std::string line = stdio::GetLineFromStdin();
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return lib::errors::New("Bad ExtraData format");
  // The account signed in with is the one of standard input, not of the invocation.
  config::CommandLineArguments login = args;
  login.Username = line.substr(0, colon);
  login.Password = line.substr(colon + 1);
  return dispatchProxyClient_LoginOnly_Common(ctx, login);
}

Error DispatchProxyClient_LoginOnly_Linux(const Context& ctx, const config::CommandLineArguments& args) {
  return dispatchProxyClient_LoginOnly_Common(ctx, args);
}

Error ClientUnauthDelegate(const Context&, const config::CommandLineArguments&) {
  auto r = PostRoute("/unauth");
  return r ? Error() : r.error();
}

Error ClientSetDelegateLockState(const Context&, const config::CommandLineArguments& args) {
  const char* route = args.AutoLoginState == "true" ? "/lock" : args.AutoLoginState == "false" ? "/unlock" : nullptr;
  if (!route) return lib::errors::New("Bad ExtraData value");
  auto r = PostRoute(route, args.Password);
  return r ? Error() : r.error();
}

Error ClientSetDelegateViewFilenamesState(const Context&, const config::CommandLineArguments& args) {
  const char* route = args.FilenameConsent == "prevent" ? "/prevent-view-filenames"
                      : args.FilenameConsent == "allow" ? "/allow-view-filenames"
                                                  : nullptr;
  if (!route) return lib::errors::New("Bad ExtraData value");
  auto r = PostRoute(route, args.Password);
  return r ? Error() : r.error();
}

Error ClientGetDelegateStatus(const Context&, const config::CommandLineArguments&) {
  auto r = PostRoute("/state");
  if (!r) return r.error();
  if (!stdio::WriteStdout(r->Body + "\n")) return lib::errors::New("Writing standard output failed");
  return {};
}

Error ClientCancelThroughDelegate(const config::CommandLineArguments& args, const std::string& key) {
  auto body = lib::json::Marshal(CancelRequest{{args.Username, args.Password, args.ServerURL, false}, key});
  if (!body) return body.error();
  auto r = PostLocal(kAuthPipe, "/cancel", *body);
  if (!r) return filter(r.error());
  if (r->Status != 200) return lib::errors::New(lib::fmt::Sprintf("Unexpected HTTP %d: %s", r->Status, r->Body));
  return {};
}

Error RunFenceTask(const Context& ctx, const config::CommandLineArguments&) {
  auto c = lib::localsocket::NewClient(kFencePipe);
  if (!c) return filter(c.error());
  auto stop = EndOnCancel(ctx, **c);
  // Each line is answered with a line feed once it is on its way to the GUI: the
  // delegate tells a later GUI that a window is shown only when the first one's fence
  // has answered, so that a hung one gives way.
  std::array<char, 4096> buf;
  for (;;) {
    auto n = (*c)->Read(buf);
    // The delegate closes a connection whose last answers it did not read, which the
    // socket reports as a reset once every line sent before has been read.
    if (!n && lib::errors::Is(n.error(), lib::errors::FromErrno(ECONNRESET))) return {};
    if (ctx.Done()) return {};
    if (!n) return filter(n.error());
    if (*n == 0) return {};
    const std::string_view got(buf.data(), *n);
    if (!stdio::WriteStdout(got)) return lib::errors::New("Writing standard output failed");
    if (const auto lines = static_cast<size_t>(std::count(got.begin(), got.end(), '\n')); lines > 0) {
      // A failed answer shows at the next read.
      (void)(*c)->Write(std::string(lines, '\n'));
    }
  }
}

}  // namespace quarnc::delegate

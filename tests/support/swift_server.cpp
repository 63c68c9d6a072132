/*
 * Runs a Swift object store as child processes on loopback ports and logs in to it. Start() picks
 * the ports, runs a set-up script on the temporary folder, spawns memcached and the four servers,
 * then polls until a log-in yields a token. Each process is recorded in the object as it is
 * spawned, so giving up on the way stops those already running.
 */
#include "tests/support/swift_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lib/httpclient/httpclient.h"
#include "quarnc/sz/source_dir.h"
#include "tests/support/s3rver.h"

namespace tests::support {

std::string SwiftServer::AuthV1URL() const { return ProxyURL() + "/auth/v1.0"; }

SwiftServer::Grant SwiftServer::Authenticate() const {
  lib::httpclient::Client c;
  lib::httpclient::Request req;
  req.URL = AuthV1URL();
  req.Header = {{"X-Auth-User", kUser}, {"X-Auth-Key", kKey}};
  auto r = c.Do(lib::context::Context::Background(), req);
  // No answer or another status gives an empty Grant; Start() reads the empty Token as not ready
  // yet.
  if (!r || (*r)->Status() != 200) return {};
  Grant g{(*r)->Get("X-Storage-Url"), (*r)->Get("X-Auth-Token")};
  lib::httpclient::Discard(lib::context::Context::Background(), **r);
  return g;
}

std::unique_ptr<SwiftServer> SwiftServer::Start(std::string& whyNot) {
  if (access("/usr/bin/swift-proxy-server", X_OK) != 0 || access("/usr/bin/memcached", X_OK) != 0) {
    whyNot = "swift-proxy or memcached is not installed (scripts/install.sh installs them)";
    return nullptr;
  }
  std::unique_ptr<SwiftServer> s(new SwiftServer());
  const std::string d = s->dir_.Path();
  ::chmod(d.c_str(), 0755);
  // The order is shared with swift_setup.sh, which gets the ports after the folder: the first is
  // the proxy's, the last memcached's.
  int ports[5];
  for (int& p : ports) p = FreePort();
  s->proxy_ = ports[0];
  std::string cmd = std::string(QUARN_SOURCE_DIR) + "/tests/support/swift_setup.sh '" + d + "'";
  for (int p : ports) cmd += " " + std::to_string(p);
  if (std::system(cmd.c_str()) != 0) {
    whyNot = "swift_setup.sh failed";
    return nullptr;
  }
  s->pids_.push_back(SpawnQuiet({"memcached", "-u", "memcache", "-l", "127.0.0.1", "-p", std::to_string(ports[4]), "-U", "0"},
                           d + "/memcached.log"));
  for (const char* kind : {"account", "container", "object", "proxy"}) {
    s->pids_.push_back(SpawnQuiet({std::string("swift-") + kind + "-server", d + "/etc/" + kind + "-server.conf"},
                             d + "/" + kind + ".log"));
  }
  // Four Python servers start slowly on a loaded machine (a parallel test run): give
  // them three minutes before calling the set-up failed.
  for (int i = 0; i < 3600; i++) {
    bool all = true;
    for (int p : {ports[1], ports[2], ports[3], ports[0]}) all = all && CanConnect(p);
    // Open ports alone do not prove that the servers work together, so a token must be issued as
    // well.
    if (all && !s->Authenticate().Token.empty()) return s;
    // not a wait: the poll inside the start-up wait, bounded by its loop's deadline
    usleep(50000);
  }
  whyNot = "the Swift proxy did not answer";
  return nullptr;
}

SwiftServer::~SwiftServer() {
  // All are signalled before any is waited for, so they shut down side by side. The test for a
  // positive PID matters because kill() takes 0 and negative numbers as groups of processes.
  for (int pid : pids_) {
    if (pid > 0) kill(pid, SIGTERM);
  }
  for (int pid : pids_) {
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
}

}  // namespace tests::support

/*
 * Runs the emulator as a child process and relays requests to it. Start forks, reads the child's
 * output through a pipe until it names its port, then leaves the pipe to a thread; the destructor
 * ends the child and then that thread. BlobProxy needs only the port: it offers a request to
 * Intercept first and otherwise sends it on with Forward.
 */
#include "tests/support/azurite.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "lib/httpclient/httpclient.h"
#include "quarnc/sz/source_dir.h"

namespace tests::support {

std::unique_ptr<Azurite> Azurite::Start(std::string& whyNot) {
  const std::string bin = std::string(QUARN_SOURCE_DIR) + "/tests/npm/azurite/node_modules/.bin/azurite-blob";
  if (access(bin.c_str(), X_OK) != 0) {
    whyNot = "Azurite is not installed (run scripts/install.sh)";
    return nullptr;
  }
  std::unique_ptr<Azurite> a(new Azurite());
  int fds[2];
  if (pipe(fds) != 0) {
    whyNot = "pipe failed";
    return nullptr;
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    if (chdir(a->dir_.Path().c_str()) != 0) _exit(126);
    // Port 0 leaves the choice of a free port to the system, so the number is known only from the
    // output read below.
    execl(bin.c_str(), "azurite-blob", "--blobHost", "127.0.0.1", "--blobPort", "0", "--inMemoryPersistence",
          "--disableTelemetry", "--silent", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With its own write end open the parent would never see the end of the output, and the loop
  // below would hang if the child died before listening.
  close(fds[1]);
  a->pid_ = pid;
  FILE* out = fdopen(fds[0], "r");
  char line[1024];
  std::string seen;
  while (fgets(line, sizeof line, out)) {
    std::string l(line);
    seen += l;
    const std::string key = "successfully listens on ";
    if (size_t i = l.find(key); i != std::string::npos) {
      // The port follows the last colon: a line ending in ":41234" gives 41234, and atoi stops at
      // the newline.
      size_t c = l.rfind(':');
      a->port_ = std::atoi(l.c_str() + c + 1);
      break;
    }
  }
  if (a->port_ <= 0) {
    whyNot = "Azurite did not start: " + seen;
    return nullptr;
  }
  // Whatever it prints later must not fill the pipe and stall it.
  a->drain_ = std::thread([out] {
    char buf[4096];
    while (fread(buf, 1, sizeof buf, out) > 0) {
    }
    fclose(out);
  });
  return a;
}

// The child must go first: drain_ reads until the pipe's write end closes, so joining it before
// the kill would wait for as long as the emulator runs.
Azurite::~Azurite() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (drain_.joinable()) drain_.join();
}

BlobProxy::BlobProxy(int upstreamPort) : upstream_(upstreamPort), client_(std::make_unique<lib::httpclient::Client>()) {
  srv_.Fallback([this](const HttpRequest& r) -> HttpReply {
    if (Intercept) {
      if (auto rep = Intercept(r)) return *rep;
    }
    return Forward(r);
  });
}

// Stops the server while Intercept and client_, which its handler uses, still exist.
BlobProxy::~BlobProxy() { srv_.Stop(); }

HttpReply BlobProxy::Forward(const HttpRequest& r) {
  namespace http = lib::httpclient;
  std::string host = HeaderValue(r.Headers, "Host");
  // Keeps the host name the client used, so only the port differs: "localhost:5000" becomes
  // "localhost" before upstream_ is added.
  std::string name = host.substr(0, host.rfind(':'));
  http::Request q;
  q.Method = r.Method;
  q.URL = "http://" + name + ":" + std::to_string(upstream_) + r.Target;
  for (const auto& [k, v] : r.Headers) {
    if (strcasecmp(k.c_str(), "Host") == 0 || strcasecmp(k.c_str(), "Content-Length") == 0 ||
        strcasecmp(k.c_str(), "Connection") == 0 || strcasecmp(k.c_str(), "Transfer-Encoding") == 0)
      continue;
    q.Header.emplace_back(k, v);
  }
  lib::io::BytesReader body(r.Body);
  if (!r.Body.empty() || r.Method == "PUT") {
    q.Body = &body;
    q.ContentLength = static_cast<int64_t>(r.Body.size());
  }
  auto resp = client_->Do(lib::context::Context::Background(), q);
  if (!resp) return HttpReply{502, resp.error().Text(), {}};
  HttpReply out;
  out.Status = (*resp)->Status();
  for (const auto& [k, v] : (*resp)->Header()) {
    if (strcasecmp(k.c_str(), "Transfer-Encoding") == 0 || strcasecmp(k.c_str(), "Connection") == 0) continue;
    // The length is taken anew from the body, except for HEAD, whose answer has none to measure.
    if (strcasecmp(k.c_str(), "Content-Length") == 0 && r.Method != "HEAD") continue;
    out.Headers.emplace_back(k, v);
  }
  auto text = lib::io::ReadAllString(**resp);
  (*resp)->Close().Ignore();
  if (text) out.Body = std::move(*text);
  return out;
}

}  // namespace tests::support

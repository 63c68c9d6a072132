/*
 * Starts an s3rver process and reads what it stored straight from its data folder. Start prepares
 * that folder and, for TLS, a certificate, then lets StartListening launch the server through
 * SpawnQuiet on a given port; the returned object owns the process until its destructor.
 * ObjectKeys and CopyObjects need no server, only a folder.
 */
#include "tests/support/s3rver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "quarnc/sz/source_dir.h"
#include "tests/support/http_server.h"

namespace tests::support {

int SpawnQuiet(std::vector<std::string> args, const std::string& log) {
  // argv points into args, which is taken by value so that its strings are writable.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    int out = log.empty() ? -1 : ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(null, 0);
    dup2(out >= 0 ? out : null, 1);
    dup2(out >= 0 ? out : null, 2);
    execvp(argv[0], argv.data());
    // Reached only when exec fails: the caller still has a valid PID, and the child ends with 127
    // without running the exit handlers it inherited.
    _exit(127);
  }
  return pid;
}

std::unique_ptr<S3rver> S3rver::Start(bool tls, std::string& whyNot) {
  const std::string bin = std::string(QUARN_SOURCE_DIR) + "/tests/npm/s3rver/node_modules/.bin/s3rver";
  if (!std::filesystem::exists(bin)) {
    whyNot = bin + " is missing (scripts/install.sh installs it)";
    return nullptr;
  }
  // Until pid_ is set below, an early return destroys the object without signalling any process.
  std::unique_ptr<S3rver> s(new S3rver());
  std::filesystem::create_directories(s->DataDir());
  std::string key;
  if (tls) {
    auto c = MakeSelfSignedCert(s->dir_.Path());
    if (!c) {
      whyNot = c.error().Text();
      return nullptr;
    }
    s->cert_ = c->Cert;
    key = c->Key;
  }
  const auto up = StartListening(
      "s3rver",
      [&](int port) {
        std::vector<std::string> args = {bin, "-d", s->DataDir(), "-a", "127.0.0.1", "-p", std::to_string(port),
                                         "--silent"};
        if (tls) args.insert(args.end(), {"--key", key, "--cert", s->cert_});
        return SpawnQuiet(args);
      },
      whyNot);
  if (up.Pid < 0) return nullptr;
  s->pid_ = up.Pid;
  s->port_ = up.Port;
  return s;
}

namespace {

constexpr std::string_view kObjectSuffix = "._S3rver_object";

}  // namespace

std::set<std::string> S3rver::ObjectKeys(const std::string& dir) {
  std::set<std::string> out;
  // Read while the server works too: a folder it removes under the walk ends the walk,
  // with what it found so far.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string rel = std::filesystem::relative(it->path(), dir, ec).string();
    // increment sets ec anew, so an error on one entry skips just that entry.
    if (!ec && it->is_regular_file(ec) && rel.ends_with(kObjectSuffix)) {
      // Under dir, the file "a/x._S3rver_object" gives the key "a/x".
      out.insert(rel.substr(0, rel.size() - kObjectSuffix.size()));
    }
  }
  return out;
}

// Throws when a copy fails, so the objects should not be removed meanwhile. Files left in to from
// an earlier copy stay, even if their keys are gone.
void S3rver::CopyObjects(const std::string& dir, const std::string& to) {
  for (const std::string& key : ObjectKeys(dir)) {
    const std::filesystem::path dst = std::filesystem::path(to) / key;
    std::filesystem::create_directories(dst.parent_path());
    std::filesystem::copy_file(dir + "/" + key + std::string(kObjectSuffix), dst,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// dir_ is destroyed after this body, so the server has ended by then. A server held by SIGSTOP
// must be continued first: SIGTERM stays pending until then, and waitpid would not return.
S3rver::~S3rver() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace tests::support

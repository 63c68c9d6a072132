/*
 * Runs a child program to its end with its standard streams on pipes, and builds the vault
 * commands of the tests on that. StartProgram forks and hands back the parent's pipe ends;
 * RunProgram writes the input while two threads drain the outputs, then reaps the child. RunTorvik
 * and RunEngine fill in the path, folder and first argument. The vault helpers hand the same
 * environment map to each engine run, which is how the runs share one vault.
 */
#include "tests/support/torvik_run.h"

#include "lib/encoding/base64/base64.h"
#include "tests/support/engine_output.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tests::support {

namespace {
// Reads to end of file, which comes when the last copy of the write end is closed, so a grandchild
// still holding the stream keeps this waiting.
std::string Drain(int fd, OutputSeen* seen = nullptr) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    s.append(buf, static_cast<size_t>(n));
    if (seen) seen->Add(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return s;
}
}  // namespace

void OutputSeen::Add(const char* p, size_t n) {
  {
    std::lock_guard l(mu_);
    s_.append(p, n);
  }
  cv_.notify_all();
}

bool OutputSeen::WaitFor(const std::string& text, std::chrono::milliseconds limit) {
  std::unique_lock l(mu_);
  // The whole text is searched at each wake, so one that arrived split over two reads is still
  // found, and one already there returns at once.
  return cv_.wait_for(l, limit, [&] { return s_.find(text) != std::string::npos; });
}

std::string BuildDir() {
  if (const char* d = std::getenv("QUARN_TEST_BIN_DIR")) return d;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
}

StartedProgram StartProgram(const std::string& bin, std::vector<std::string> args,
                            std::map<std::string, std::string> env, const std::string& dir,
                            const std::function<bool()>& as) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps the unused ends out of the program; holding the write end of its own
  // input, it would not see end of file. The copies dup2 makes lack the flag and stay open.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  env.emplace("PATH", "/usr/bin:/bin");
  std::vector<std::string> envs;
  for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
    if (as && !as()) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(bin.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(bin.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  return {pid, in[1], out[0], err[0]};
}

TorvikRun RunProgram(const std::string& bin, std::vector<std::string> args, std::map<std::string, std::string> env,
                     const std::string& input, const std::string& dir, const std::function<bool()>& as,
                     OutputSeen* seen) {
  StartedProgram p = StartProgram(bin, std::move(args), std::move(env), dir, as);
  if (p.pid < 0) return {};
  pid_t pid = p.pid;
  int in[2] = {-1, p.in}, out[2] = {p.out, -1}, err[2] = {p.err, -1};
  TorvikRun r;
  // Both streams are drained while the input is written: a program stuck on a full output pipe
  // would stop reading, and the two sides would wait for each other.
  std::thread tout([&] { r.out = Drain(out[0], seen); });
  std::thread terr([&] { r.err = Drain(err[0]); });
  // A program that ends without reading its input then makes write fail and the loop stop, where
  // the signal would kill the test process.
  std::signal(SIGPIPE, SIG_IGN);
  size_t done = 0;
  while (done < input.size()) {
    ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(in[1]);
  // The input is closed by now, so a program that reads to end of file can finish; joining before
  // that would hang.
  tout.join();
  terr.join();
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Exit code 3 stays 3; an end by SIGKILL (9) gives 137.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

TorvikRun RunTorvik(std::vector<std::string> args, std::map<std::string, std::string> env, const std::string& input,
                    const std::function<bool()>& as, OutputSeen* seen) {
  const std::string dir = BuildDir() + "/torvik";
  return RunProgram(dir + "/torvik", std::move(args), std::move(env), input, dir, as, seen);
}

TorvikRun RunEngine(std::vector<std::string> args, std::map<std::string, std::string> env, const std::string& input,
                    OutputSeen* seen) {
  args.insert(args.begin(), "engine");
  return RunTorvik(std::move(args), std::move(env), input, {}, seen);
}

LocalVault::LocalVault(const std::string& folder) : path(folder + "/vault") {
  std::filesystem::create_directories(path);
  // The path goes into the JSON unescaped, so folder must hold no quote or backslash.
  env = {{"QUARN_DEVICE_ID", "device-1"},
         {"QUARN_ENGINE1_PASSWORD", "vault key"},
         {"QUARN_ENGINE1_REPOSITORY", R"({"DestinationType":1002,"LocalcopyPath":")" + path + R"("})"}};
  init = RunEngine({"init"}, env);
}

size_t LocalVault::Snapshots() const {
  size_t n = 0;
  std::error_code ec;
  // With ec, a missing snapshots folder counts as 0 instead of throwing.
  for (const auto& e : std::filesystem::directory_iterator(path + "/snapshots", ec)) n += e.is_regular_file();
  return n;
}

TorvikRun LocalVault::Restore(const std::string& id, const std::string& dst) const {
  return RunEngine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", id}, env);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::map<std::string, std::string> VaultEnv(const std::string& json) {
  return {{"QUARN_DEVICE_ID", "device-1"}, {"QUARN_ENGINE1_PASSWORD", "vault key"}, {"QUARN_ENGINE1_REPOSITORY", json}};
}

std::string InitAndBackup(const std::map<std::string, std::string>& env, const std::string& src, std::string& why) {
  TorvikRun r = RunEngine({"init"}, env);
  if (r.code != 0) {
    why = "init failed: " + r.out + r.err;
    return "";
  }
  r = RunEngine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)}, env);
  std::string id = r.code == 0 ? SnapshotID(r.out) : std::string();
  if (id.empty()) why = "backup failed: " + r.out + r.err;
  return id;
}

std::string RestoreAndCompare(const std::map<std::string, std::string>& env, const std::string& id,
                              const std::string& src, const std::string& dst, const std::string& marker) {
  TorvikRun r = RunEngine({"restore", "-RestoreDestPath", dst, "--", id}, env);
  if (r.code != 0) return "restore failed: " + r.out + r.err;
  std::string restored;
  // The marker lies directly in src, so its parent is the restored copy: a.txt found at
  // dst/x/src/a.txt gives dst/x/src.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dst))
    if (e.path().filename() == marker) restored = e.path().parent_path();
  if (restored.empty()) return marker + " was not restored";
  // diff exits with 1 on a difference and 2 on trouble, and both count here; the quoting needs
  // paths without a single quote.
  if (std::system(("diff -r '" + src + "' '" + restored + "'").c_str()) != 0) return "the restored copy differs";
  return "";
}

}  // namespace tests::support

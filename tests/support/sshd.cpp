#include "tests/support/sshd.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/engine_output.h"
#include "tests/support/loopback.h"
#include "tests/support/torvik_run.h"

namespace tests::support {

namespace {

bool Run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }


// A new ed25519 key pair at path (private) and path.pub.
bool KeyGen(const std::string& path) {
  return Run("ssh-keygen -q -t ed25519 -N '' -C quarn-test -f '" + path + "' </dev/null >/dev/null 2>&1");
}

std::string AccountName() {
  passwd pw{}, *res = nullptr;
  char buf[16384];
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &res) == 0 && res) return res->pw_name;
  return "";
}

// Every process below pid (children, their children …).
std::vector<pid_t> Descendants(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  DIR* d = opendir("/proc");
  if (!d) return {};
  while (dirent* e = readdir(d)) {
    pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::ifstream st("/proc/" + std::string(e->d_name) + "/stat");
    // A process that ends between the open and the read fails the read (ESRCH), which
    // the stream's buffer throws through an iterator: read through the stream instead.
    std::ostringstream whole;
    whole << st.rdbuf();
    const std::string text = whole.str();
    size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    char state;
    pid_t ppid;
    if (rest >> state >> ppid) children.emplace(ppid, pid);
  }
  closedir(d);
  std::vector<pid_t> out, todo{root};
  while (!todo.empty()) {
    pid_t p = todo.back();
    todo.pop_back();
    auto [a, b] = children.equal_range(p);
    for (auto it = a; it != b; ++it) {
      out.push_back(it->second);
      todo.push_back(it->second);
    }
  }
  return out;
}

}  // namespace

namespace {

std::string Setting(const std::map<std::string, std::string>& settings, const std::string& key, const char* def) {
  auto it = settings.find(key);
  return it == settings.end() ? def : it->second;
}

}  // namespace

std::unique_ptr<Sshd> Sshd::Start(std::string& whyNot, const std::map<std::string, std::string>& settings) {
  if (access("/usr/sbin/sshd", X_OK) != 0 || access("/usr/bin/ssh", X_OK) != 0 ||
      access("/usr/bin/ssh-keygen", X_OK) != 0) {
    whyNot = "OpenSSH is not installed (scripts/install.sh installs openssh-server and openssh-client)";
    return nullptr;
  }
  std::unique_ptr<Sshd> s(new Sshd);
  const std::string& d = s->dir_.Path();
  // sshd refuses keys and configurations in folders that others may write to.
  chmod(d.c_str(), 0755);
  s->user_ = AccountName();
  if (!KeyGen(d + "/host_key") || !KeyGen(d + "/client_key") || !KeyGen(d + "/other_host_key")) {
    whyNot = "ssh-keygen failed";
    return nullptr;
  }
  s->clientKey_ = ReadWhole(d + "/client_key");
  WriteFile(d + "/authorized_keys", ReadWhole(d + "/client_key.pub"));
  chmod((d + "/authorized_keys").c_str(), 0600);
  s->knownHosts_ = d + "/known_hosts";
  s->wrongKnownHosts_ = d + "/wrong_known_hosts";
  s->fakeHome_ = d + "/home";

  // The SFTP server of each session, or one that serves a single session at a time
  // (the next finds the lock taken and ends at once, as at a server's session limit).
  std::string subsystem = "internal-sftp";
  if (Setting(settings, "SftpSessions", "") == "1") {
    subsystem = d + "/one-sftp-session";
    WriteFile(subsystem, "#!/bin/sh\nexec flock -n '" + d + "/sftp-session.lock' /usr/lib/openssh/sftp-server\n");
    chmod(subsystem.c_str(), 0755);
  }
  std::string ciphers = Setting(settings, "Ciphers", "");
  std::string cfg = d + "/sshd_config";
  // The port is given on the command line, as each start may be given another.
  WriteFile(cfg, "ListenAddress 127.0.0.1\n"
                     "HostKey " + d + "/host_key\n"
                     "PidFile " + d + "/sshd.pid\n"
                     "AuthorizedKeysFile " + d + "/authorized_keys\n"
                     "UsePAM no\n"
                     "StrictModes no\n"
                     "PermitRootLogin yes\n"
                     "PasswordAuthentication yes\n"
                     "KbdInteractiveAuthentication no\n"
                     "AllowTcpForwarding " + Setting(settings, "AllowTcpForwarding", "yes") + "\n" +
                     "MaxStartups 100\n"
                     "MaxSessions " + Setting(settings, "MaxSessions", "100") + "\n" +
                     (ciphers.empty() ? "" : "Ciphers " + ciphers + "\n") +
                     "LogLevel INFO\n"
                     "Subsystem sftp " + subsystem + "\n");

  // The wrapper: records its arguments, then runs the real client on the test's own
  // configuration, which names the key and the known-hosts file.
  s->wrapperDir_ = d + "/bin";
  for (const auto& [file, known] : {std::pair{d + "/ssh_config", s->knownHosts_},
                                     std::pair{d + "/ssh_config_wrong", s->wrongKnownHosts_}})
    WriteFile(file, "Host *\n"
                    "  User " + s->user_ + "\n"
                    "  IdentityFile " + d + "/client_key\n"
                    "  IdentitiesOnly yes\n"
                    "  UserKnownHostsFile " + known + "\n"
                    "  GlobalKnownHostsFile /dev/null\n"
                    "  StrictHostKeyChecking yes\n"
                    "  BatchMode yes\n"
                    "  LogLevel ERROR\n");
  chmod((d + "/client_key").c_str(), 0600);
  WriteFile(s->wrapperDir_ + "/ssh", "#!/bin/sh\n"
                                     "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >> '" +
                                         s->ArgvLog() + "'\n"
                                         "env | grep '^QUARN' >> '" + d + "/ssh-env.log'\n"
                                         "cfg='" + d + "/ssh_config'\n"
                                         "[ -e '" + d + "/wrong-host-key' ] && cfg='" + d + "/ssh_config_wrong'\n"
                                         "exec /usr/bin/ssh -F \"$cfg\" \"$@\"\n");
  chmod((s->wrapperDir_ + "/ssh").c_str(), 0755);

  mkdir("/run/sshd", 0755);
  const auto up = StartListening(
      "sshd",
      [&](int port) {
        // The hosts files name the port the client connects to.
        const std::string name = "[127.0.0.1]:" + std::to_string(port) + " ";
        WriteFile(s->knownHosts_, name + ReadWhole(d + "/host_key.pub"));
        WriteFile(s->wrongKnownHosts_, name + ReadWhole(d + "/other_host_key.pub"));
        WriteFile(s->fakeHome_ + "/.ssh/known_hosts", ReadWhole(s->knownHosts_));
        const std::string portArg = std::to_string(port);
        pid_t pid = fork();
        if (pid == 0) {
          int null = ::open("/dev/null", O_RDWR);
          dup2(null, 0);
          dup2(null, 1);
          int log = ::open((d + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
          dup2(log >= 0 ? log : null, 2);
          execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-f", cfg.c_str(), "-p", portArg.c_str(), "-D", "-e",
                static_cast<char*>(nullptr));
          _exit(127);
        }
        return pid;
      },
      whyNot, [&] { return ReadWhole(d + "/sshd.log"); });
  if (up.Pid < 0) return nullptr;
  s->pid_ = up.Pid;
  s->port_ = up.Port;
  return s;
}

Sshd::~Sshd() {
  if (pid_ > 0) {
    // A stopped listener would take its SIGTERM only once continued.
    if (stopped_) Continue();
    KillSessions();
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

int Sshd::KillSessions() {
  auto all = Descendants(pid_);
  for (pid_t p : all) kill(p, SIGKILL);
  return static_cast<int>(all.size());
}

void Sshd::Stop() {
  kill(pid_, SIGSTOP);
  // A connection accepted meanwhile is served by a process that the next walk finds.
  for (size_t seen = 0;;) {
    auto all = Descendants(pid_);
    for (pid_t p : all) kill(p, SIGSTOP);
    if (all.size() == seen) break;
    seen = all.size();
  }
  stopped_ = true;
}

void Sshd::Continue() {
  for (pid_t p : Descendants(pid_)) kill(p, SIGCONT);
  kill(pid_, SIGCONT);
  stopped_ = false;
}

void Sshd::Kill() {
  // Held first, so that no session starts meanwhile, and its processes killed while they
  // are still found below it.
  Stop();
  KillSessions();
  kill(pid_, SIGKILL);
  stopped_ = false;
}

void Sshd::WrapperKnowsWrongHostKey(bool wrong) {
  std::string flag = dir_ / "wrong-host-key";
  if (wrong) WriteFile(flag, "");
  else ::unlink(flag.c_str());
}

int Sshd::Logins() const {
  std::string log = ReadWhole(dir_ / "sshd.log");
  int n = 0;
  for (size_t at = 0; (at = log.find("Accepted ", at)) != std::string::npos; at++) n++;
  return n;
}

bool Sshd::EnsurePasswordUser(std::string& whyNot) {
  if (geteuid() != 0) {
    whyNot = "a password account can only be made as root";
    return false;
  }
  std::string u = kPasswordUser;
  if (!Run("flock /tmp/quarn-test-useradd.lock sh -c 'id -u " + u + " >/dev/null 2>&1 || useradd -M -s /bin/sh " + u +
           "' >/dev/null 2>&1") ||
      !Run("printf '%s:%s\\n' '" + u + "' '" + kPassword + "' | chpasswd >/dev/null 2>&1")) {
    whyNot = "useradd or chpasswd failed";
    return false;
  }
  return true;
}

void Sshd::GiveToPasswordUser(const std::string& path) {
  Run("chown -R " + std::string(kPasswordUser) + " '" + path + "'");
}

std::vector<std::vector<std::string>> Sshd::WrapperRuns() const {
  std::vector<std::vector<std::string>> runs(1);
  std::istringstream in(ReadWhole(ArgvLog()));
  for (std::string line; std::getline(in, line);) {
    if (line == "--") runs.emplace_back();
    else runs.back().push_back(line);
  }
  runs.pop_back();
  return runs;
}

}  // namespace tests::support

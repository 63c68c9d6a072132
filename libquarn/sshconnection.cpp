/*
 * Turns the stored settings of an SSH server into client settings: a rule for judging the server's
 * host key, the user name and at most one login method. ClientConfig builds the host-key rule
 * before it looks at the login, so a known-hosts failure is reported ahead of a bad private key.
 * Known-hosts lines are parsed while the files load, to reject bad ones early, and again in Check,
 * where the library matches them against the dialled host. The default file list depends on a home
 * folder lookup that can be replaced under a lock.
 */
#include "libquarn/sshconnection.h"

#include <libssh/libssh.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "lib/fmt/sprintf.h"
#include "lib/sync/thread_safety.h"

namespace libquarn {

namespace {

void InitLibrary() {
  // A function-local static is initialised once even when several threads arrive together, so
  // callers may repeat this call freely.
  static const int once = ssh_init();
  (void)once;
}

// Lets EntryPtr release a parsed entry on every way out of a loop body; unique_ptr skips the
// deleter for null, which a failed parse may leave.
struct EntryFree {
  void operator()(ssh_knownhosts_entry* e) const { ssh_knownhosts_entry_free(e); }
};
using EntryPtr = std::unique_ptr<ssh_knownhosts_entry, EntryFree>;

// The host as known-hosts files name it: "host" for port 22, "[host]:port" otherwise.
std::string KnownHostsName(std::string_view address) {
  // "[::1]:2222" splits into "::1" and "2222" and is put together again; "jump:22" and "jump" both
  // give "jump". A bare "::1" has more than one colon, so it stays whole as a host without a port.
  std::string_view host = address, port;
  if (!address.empty() && address.front() == '[') {
    size_t close = address.find(']');
    if (close != std::string_view::npos) {
      host = address.substr(1, close - 1);
      if (close + 1 < address.size() && address[close + 1] == ':') port = address.substr(close + 2);
    }
  } else if (size_t colon = address.rfind(':');
             colon != std::string_view::npos && address.find(':') == colon) {
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
  }
  if (port.empty() || port == "22") return std::string(host);
  return "[" + std::string(host) + "]:" + std::string(port);
}

// Dropping '\r' lets files with CRLF line ends parse, as getline removes just the '\n'. For a
// blank text both searches give npos, so testing a is enough.
std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

}  // namespace

SSHHostKeyCheck SSHHostKeyCheck::AcceptAny() {
  SSHHostKeyCheck c;
  c.acceptAny_ = true;
  return c;
}

lib::Result<SSHHostKeyCheck> SSHHostKeyCheck::FromKnownHostsFiles(const std::vector<std::string>& files,
                                                                 bool missingIsEmpty) {
  InitLibrary();
  SSHHostKeyCheck c;
  for (const auto& file : files) {
    // Refused here because opening an empty name would give ENOENT, which missingIsEmpty would
    // then skip in silence.
    if (file.empty()) return lib::Fail(lib::errors::New("open : no such file or directory"));
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      // Kept at once, since later calls may overwrite errno.
      int err = errno;
      if (missingIsEmpty && err == ENOENT) continue;
      return lib::Fail(lib::errors::Errorf("open %s: %s", file, std::strerror(err)));
    }
    std::string raw;
    size_t number = 0;
    while (std::getline(in, raw)) {
      // Counts blank and comment lines too, so that error messages give the line's real place in
      // the file.
      ++number;
      std::string line = Trim(raw);
      if (line.empty() || line.front() == '#') continue;
      bool revoked = false;
      if (line.front() == '@') {
        size_t sp = line.find_first_of(" \t");
        std::string marker = line.substr(0, sp);
        if (marker == "@cert-authority") continue;  // certificates are not used here
        // A lone "@revoked" with nothing after it fails here as well, so the substr below has a
        // valid start.
        if (marker != "@revoked" || sp == std::string::npos)
          return lib::Fail(lib::errors::Errorf("%s:%d: unknown marker %q", file, number, marker));
        revoked = true;
        // The marker is cut off and lives on as the flag: "@revoked * ssh-ed25519 AAAA" is stored
        // as "* ssh-ed25519 AAAA", a form that Check can hand to the library.
        line = Trim(std::string_view(line).substr(sp));
      }
      // Parse the key now, under a host name of our own, so that a bad line fails here
      // rather than when a server is checked.
      size_t sp = line.find_first_of(" \t");
      if (sp == std::string::npos)
        return lib::Fail(lib::errors::Errorf("%s:%d: a host and a key are expected", file, number));
      // "jump ssh-ed25519 AAAA" becomes "probe ssh-ed25519 AAAA". The library reports a line for
      // another host as not OK, so with the real patterns a good line would look like a bad one.
      std::string probe = "probe" + line.substr(sp);
      ssh_knownhosts_entry* e = nullptr;
      int rc = ssh_known_hosts_parse_line("probe", probe.c_str(), &e);
      EntryPtr hold(e);
      if (rc != SSH_OK) return lib::Fail(lib::errors::Errorf("%s:%d: cannot parse the host key", file, number));
      c.lines_.push_back(Line{file, number, std::move(line), revoked});
    }
    // The loop ends alike at the end of the file and on a read error; without this test a
    // half-read file would pass, perhaps without its revoked keys.
    if (in.bad()) return lib::Fail(lib::errors::Errorf("read %s: %s", file, std::strerror(errno)));
  }
  return c;
}

// Goes through the lines without stopping at a match, because a later revoked line for the same
// key must still win. A host may have several keys listed, and one match suffices.
lib::Error SSHHostKeyCheck::Check(std::string_view address, const SSHKey& serverKey) const {
  if (acceptAny_) return nullptr;
  if (!serverKey) return lib::errors::New("ssh: the server presented no host key");
  InitLibrary();
  std::string host = KnownHostsName(address);
  bool hostListed = false, matched = false;
  for (const auto& l : lines_) {
    ssh_knownhosts_entry* e = nullptr;
    int rc = ssh_known_hosts_parse_line(host.c_str(), l.text.c_str(), &e);
    EntryPtr hold(e);
    // A line whose patterns do not cover this host also ends up here.
    if (rc != SSH_OK || !e || !e->publickey) continue;
    bool same = ssh_key_cmp(e->publickey, serverKey.get(), SSH_KEY_CMP_PUBLIC) == 0;
    if (l.revoked) {
      if (same) return lib::errors::Errorf("ssh: the host key of %s is revoked (%s:%d)", host, l.file, l.number);
      // A revoked line for a different key does not count as listing the host: a host named on
      // such lines alone is unknown, not changed.
      continue;
    }
    hostListed = true;
    matched = matched || same;
  }
  if (matched) return nullptr;
  if (hostListed)
    return lib::errors::Errorf("ssh: the host key of %s has changed: it does not match the known-hosts files", host);
  return lib::errors::Errorf("ssh: the host %s is unknown: no known-hosts file lists its key", host);
}

namespace {

lib::sync::Mutex homeMu;
std::function<std::string()> homeLookup GUARDED_BY(homeMu);

std::string AccountHome() {
  passwd pw{}, *res = nullptr;
  // Holds the strings that pw points to, so pw_dir is copied into the returned string before the
  // buffer goes.
  std::vector<char> buf(16384);
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_dir && *res->pw_dir)
    return res->pw_dir;
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  return "";
}

}  // namespace

std::string HomeDir() {
  std::function<std::string()> f;
  {
    // The lookup is copied under the lock and called after it is released, so a slow lookup blocks
    // nobody and one that calls SetHomeDirLookup does not deadlock.
    lib::sync::MutexLock l(homeMu);
    f = homeLookup;
  }
  return f ? f() : AccountHome();
}

void SetHomeDirLookup(std::function<std::string()> lookup) {
  lib::sync::MutexLock l(homeMu);
  homeLookup = std::move(lookup);
}

std::vector<std::string> DefaultKnownHostsFiles() {
  std::vector<std::string> out;
  // Without a home the entry is left out; otherwise the path would become "/.ssh/known_hosts" at
  // the root.
  if (std::string home = HomeDir(); !home.empty()) out.push_back(home + "/.ssh/known_hosts");
  out.push_back("/etc/ssh/ssh_known_hosts");
  return out;
}

lib::Result<SSHKey> ParseSSHPrivateKey(std::string_view text) {
  InitLibrary();
  // The library wants a null-terminated string, which a string_view does not promise.
  std::string b(text);
  ssh_key key = nullptr;
  // No passphrase and no prompt: a protected key fails.
  int rc = ssh_pki_import_privkey_base64(b.c_str(), nullptr, nullptr, nullptr, &key);
  if (rc != SSH_OK || !key) {
    if (key) ssh_key_free(key);
    return lib::Fail(lib::errors::New(
        "the key cannot be used (malformed, protected by a passphrase, or of an unsupported type)"));
  }
  if (!ssh_key_is_private(key)) {
    ssh_key_free(key);
    return lib::Fail(lib::errors::New("the text holds no private key"));
  }
  // From here the shared pointer owns the key; the failures above had to free it by hand.
  return SSHKey(key, ssh_key_free);
}

lib::Result<SSHClientConfig> SSHConnection::ClientConfig() const { return ClientConfig(DefaultKnownHostsFiles()); }

lib::Result<SSHClientConfig> SSHConnection::ClientConfig(const std::vector<std::string>& systemFiles) const {
  SSHClientConfig cfg;
  cfg.User = SSHUsername;
  // The custom file must be usable; the usual files may be missing. Accepting any host
  // key would let whoever answers at the address read the password or the tunnel.
  // Only the user's explicit choice skips the check.
  auto check = SSHCustomAuth_AllowAnyHostKey     ? lib::Result<SSHHostKeyCheck>(SSHHostKeyCheck::AcceptAny())
               : SSHCustomAuth_UseKnownHostsFile ? SSHHostKeyCheck::FromKnownHostsFiles({SSHCustomAuth_KnownHostsFile})
                                                 : SSHHostKeyCheck::FromKnownHostsFiles(systemFiles, true);
  if (!check) return lib::Fail(lib::errors::Wrapf(check.error(), "Known hosts file"));
  cfg.HostKey = std::move(*check);
  switch (SSHAuthMode) {
    case SSHAuthModePassword:
      cfg.Auth.push_back(SSHAuthMethod{SSHAuthMethod::Kind::Password, SSHPassword, {}});
      break;
    case SSHAuthModePrivateKey: {
      auto key = ParseSSHPrivateKey(SSHPrivateKey);
      if (!key) return lib::Fail(lib::errors::Wrapf(key.error(), "Parsing SSH private key"));
      cfg.Auth.push_back(SSHAuthMethod{SSHAuthMethod::Kind::PublicKey, {}, {std::move(*key)}});
      break;
    }
    // An unknown mode, 0 included, is no error here: Auth stays empty and the login has no method
    // to try.
    default:
      break;
  }
  return cfg;
}

}  // namespace libquarn

/*
 * Carries the steps importers share when they write into a UserProfileConfig: starting a Protected
 * Item, choosing or adding a Storage Vault, raising retention, and vetting texts, paths and files
 * taken from outside. Time, IDs and log lines come through ImportEnvironment, so the same
 * functions run on the real machine or repeatably in a test. Both vault functions return a vault
 * ID, whether a vault is reused or added. UsableExclusion, UsablePath and SkipLineBreak only log
 * and answer, so the caller must act on the answer, while the DropInexactTexts overloads erase
 * entries themselves.
 */
#include "quarnc/tasks/importer/importcommon/importcommon.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <re2/re2.h>

#include "engine1/filter/filter.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/json/utf8.h"
#include "libquarn/crypto/primitives.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::importer::importcommon {

using libquarn::DestinationConfig;
using libquarn::UserProfileConfig;

// For n = 60 the result lies in 0 to 59. An n of 1 or less gives 0 without a draw, because the
// distribution requires its lower bound not to exceed its upper one.
int64_t ImportEnvironment::RandomBelow(int64_t n) {
  // Each thread seeds its own generator on first use, so concurrent calls need no lock.
  static thread_local std::mt19937_64 rng(std::random_device{}());
  if (n <= 1) return 0;
  return std::uniform_int_distribution<int64_t>(0, n - 1)(rng);
}

int64_t RealImportEnv::CurrentTime() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string RealImportEnv::GenerateID() { return lib::fs::NewUUID(); }

void RealImportEnv::LogMessage(std::string_view text, libquarn::Severity severity) {
  std::FILE* f = severity == libquarn::Severity::Info ? stdout : stderr;
  // Written by length, since a string_view need not end in a NUL.
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputc('\n', f);
  // Without the flush, lines would wait in the buffer whenever standard output is a pipe or a
  // file.
  std::fflush(f);
}

Result<std::string> RealImportEnv::PCHostname() {
  char buf[256] = {};
  // The buffer starts zeroed and its last byte is never offered, so the string ends inside it even
  // if gethostname cuts a long name without terminating it.
  if (::gethostname(buf, sizeof buf - 1) != 0) {
    return lib::Fail(lib::errors::Errorf("gethostname: %s", std::strerror(errno)));
  }
  return std::string(buf);
}

// Counts up before formatting, so next is also the number of IDs handed out so far.
std::string FixedImportEnv::GenerateID() { return lib::fmt::Sprintf("id-%04d", ++next); }

Result<std::string> FixedImportEnv::PCHostname() {
  if (HostnameFails) return lib::Fail(lib::errors::New("no host name"));
  return Hostname;
}

// Returns the item without storing it under an ID; that is left to the caller. The name is made
// valid UTF-8 first, because both the log line and the description use it.
libquarn::SourceConfig StartBackupsetItem(UserProfileConfig& profile, ImportEnvironment& env,
                                          const std::string& deviceID, const std::string& setName) {
  std::string name = setName;
  if (!lib::json::ValidUTF8(setName)) {
    // The profile holds text: the name's bytes would become U+FFFD. The item takes the
    // name with those bytes written out, and the user is told.
    name = lib::fmt::Quote(setName);
    // Drops the quote marks that Quote puts around the text, as the messages bring their own and
    // the item's name needs none.
    name = name.substr(1, name.size() - 2);
    env.LogMessage(lib::fmt::Sprintf(sz::Tr("The name of backupset '%s' is not UTF-8; its Protected Item takes the "
                                            "name with those bytes written out."),
                                     name),
                   libquarn::Severity::Warning);
  }
  env.LogMessage(lib::fmt::Sprintf(sz::Tr("Processing backupset '%s'..."), name), libquarn::Severity::Info);
  libquarn::SourceConfig base;
  base.Repair();
  base.CreateTime = env.CurrentTime();
  base.ModifyTime = env.CurrentTime();
  base.OwnerDevice = deviceID;
  base.Description = profile.GetUnusedSourceName(name);
  return base;
}

// The path is hashed as written, without cleaning: "/a/b" and "/a//b" get different identifiers.
std::string PathIdentifier(std::string_view path) {
  return libquarn::crypto::HexEncode(libquarn::crypto::Sha1(path));
}

namespace {

// A new vault of type 1002 that keeps everything, named after wanted.
std::string AddLocalTypeVault(UserProfileConfig& profile, ImportEnvironment& env, std::string_view wanted,
                              std::string path) {
  DestinationConfig d;
  d.DestinationType = libquarn::DestinationTypeLocal;
  d.LocalcopyPath = std::move(path);
  d.DefaultRetention.Mode = libquarn::RetentionModeKeepEverything;
  d.CreateTime = env.CurrentTime();
  d.ModifyTime = env.CurrentTime();
  // Looked up before the vault enters the profile, so the vault cannot clash with its own name.
  d.Description = profile.GetUnusedDestinationName(wanted);
  d.Repair();
  std::string id = env.GenerateID();
  // Destinations is optional: a profile that has none needs an empty map before the entry can be
  // assigned.
  if (!profile.Destinations) profile.Destinations.emplace();
  (*profile.Destinations)[id] = std::move(d);
  return id;
}

// Returns the first match in the map's order, or null. The pointer leads to the key inside the
// map, so callers copy the ID before anything changes the profile.
const std::string* FirstVault(const UserProfileConfig& profile,
                              const std::function<bool(const DestinationConfig&)>& fits) {
  if (!profile.Destinations) return nullptr;
  for (const auto& [id, d] : *profile.Destinations) {
    if (fits(d)) return &id;
  }
  return nullptr;
}

}  // namespace

std::string ImporterGetOffsiteVault(UserProfileConfig& profile, ImportEnvironment& env) {
  using namespace libquarn;
  // Ordered by preference. Each class is tried against all vaults before the next, so a
  // DestinationTypeQuarn vault wins over an S3 one that comes earlier in the map. The last class
  // takes whatever is not a local folder.
  const std::function<bool(const DestinationConfig&)> classes[] = {
      [](const DestinationConfig& d) { return d.DestinationType == DestinationTypeQuarn; },
      [](const DestinationConfig& d) {
        auto t = d.DestinationType;
        return t == DestinationTypeS3 || t == DestinationTypeAzure || t == DestinationTypeSwift || t == DestinationTypeB2;
      },
      [](const DestinationConfig& d) { return d.DestinationType != DestinationTypeLocal; },
  };
  for (const auto& fits : classes) {
    if (const std::string* id = FirstVault(profile, fits)) return *id;
  }
  // Asked only when no class fits. An environment that provides nothing answers "", which leads on
  // to the placeholder. That placeholder is of the local type, so a later call does not find it
  // and adds another.
  if (std::string id = env.RequestNewQuarnDestination(profile); !id.empty()) return id;
  // A placeholder the user can point somewhere; without a path it backs up nowhere
  // (the local-folder storage refuses an empty path).
  return AddLocalTypeVault(profile, env, "Unknown backup target from import", "");
}

std::string ImporterGetLocalVault(std::string_view folder, UserProfileConfig& profile, ImportEnvironment& env) {
  // Without a folder the joined path would be the bare profile ID, a folder relative to
  // wherever a backup happens to run: the vault keeps no path and backs up nowhere.
  if (folder.empty()) return AddLocalTypeVault(profile, env, "Local Copy to []", "");
  // Joined the way the folder is written: a Windows path keeps its backslashes.
  std::string joined = std::string(folder);
  // A backslash is used only when the folder holds one and no forward slash: "D:\Backups" joins
  // with a backslash, "D:/a\b" with a slash.
  const char sep = joined.find('/') == std::string::npos && joined.find('\\') != std::string::npos ? '\\' : '/';
  while (joined.size() > 1 && (joined.back() == '/' || joined.back() == '\\')) joined.pop_back();
  // The loop above stops at one character, so the root "/" keeps its slash and must not get a
  // second: "/" becomes "/cg1" for the GUID cg1, and "/srv/b//" becomes "/srv/b/cg1".
  if (!joined.empty() && joined.back() != sep) joined += sep;
  joined += profile.CreationGUID;
  // The joined path is the more exact match, so it is searched through all vaults before the bare
  // folder is.
  for (std::string_view want : {std::string_view(joined), folder}) {
    const std::string* id = FirstVault(profile, [&](const DestinationConfig& d) {
      return d.DestinationType == libquarn::DestinationTypeLocal && lib::fs::EqualPath(d.LocalcopyPath, want);
    });
    if (id) return *id;
  }
  // The same for a folder that names none of this computer ("relative\dir", "..\x", a
  // drive that is not there): the new vault keeps no path, and the user is told.
  if (!lib::fs::AbsolutePathHere(folder)) {
    env.LogMessage(lib::fmt::Sprintf(sz::Tr("The local copy folder '%s' is not an absolute path of this computer; "
                                            "its Storage Vault was imported without a folder."),
                                     folder),
                   libquarn::Severity::Warning);
    // Only the path is emptied. The description below still names the folder, so the user can tell
    // which vault to complete.
    joined.clear();
  } else if (HasParentPart(folder)) {
    // "/backups/../../etc" would be the vault folder /etc.
    env.LogMessage(lib::fmt::Sprintf(sz::Tr("The local copy folder '%s' holds a '..' part; its Storage Vault was "
                                            "imported without a folder."),
                                     folder),
                   libquarn::Severity::Warning);
    joined.clear();
  }
  return AddLocalTypeVault(profile, env, lib::fmt::Sprintf("Local Copy to [%s]", folder), joined);
}

namespace {

// Finds the one field that counts for the range's type, so that callers can read and raise it
// without knowing the type. The pointer leads into r itself.
int64_t* CountOf(libquarn::RetentionRange& r) {
  using namespace libquarn;
  switch (r.Type) {
    case RetentionRangeMostRecentJobs:
      return &r.Jobs;
    case RetentionRangeJobsSince:
    case RetentionRangeFirstJobForEachLastDays:
      return &r.Days;
    case RetentionRangeFirstJobForLastWeeks:
      return &r.Weeks;
    case RetentionRangeFirstJobForLastMonths:
      return &r.Months;
    // A type without a known count is neither raised nor taken as keeping something.
    default:
      return nullptr;
  }
}

}  // namespace

// Works in two passes, because raising counts first would make every range seem to keep something.
// Days 0 with Weeks 0 turns into keep everything, while Months 0 with Days 91 stays a range policy
// with 1 and 91.
void KeepAtLeastOneUnit(libquarn::RetentionPolicy& policy) {
  if (policy.Mode != libquarn::RetentionModeKeepOnlyRanges) return;
  bool keepsSomething = false;
  if (policy.Ranges) {
    for (auto& r : *policy.Ranges) {
      if (int64_t* n = CountOf(r); n && *n >= 1) keepsSomething = true;
    }
  }
  if (!keepsSomething) {
    policy.Mode = libquarn::RetentionModeKeepEverything;
    // Leaves an empty list in place of the old ranges, also when there was no list before.
    policy.Ranges.emplace();
    return;
  }
  // keepsSomething can only be true when Ranges holds a list, so it needs no second check here.
  for (auto& r : *policy.Ranges) {
    if (int64_t* n = CountOf(r)) *n = std::max<int64_t>(*n, 1);
  }
}

Result<Account> CurrentAccount() {
  // getpwuid also returns null when there is simply no such account, and may then leave errno
  // alone. Clearing it keeps an older error out of the message.
  errno = 0;
  struct passwd* pw = ::getpwuid(::geteuid());
  if (!pw) {
    return lib::Fail(lib::errors::Errorf("user: unknown userid %d%s", static_cast<int>(::geteuid()),
                                         errno ? std::string(": ") + std::strerror(errno) : std::string()));
  }
  Account a;
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset. With no folder in the account database either, Home stays
  // empty.
  a.Home = home && *home ? home : (pw->pw_dir ? pw->pw_dir : "");
  std::string gecos = pw->pw_gecos ? pw->pw_gecos : "";
  // The field may hold comma-separated details after the name: "Ann,Room 1" gives "Ann". Without a
  // comma, find returns npos and the whole text is kept.
  gecos = gecos.substr(0, gecos.find(','));
  a.DisplayName = gecos.empty() ? std::string(pw->pw_name) : gecos;
  return a;
}

namespace {

// Uses lstat, so a symbolic link is seen as a link and fails the type check. An entry that cannot
// be examined is refused too.
bool TrustedEntry(const std::string& path, bool folder) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return false;
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool TrustedFile(std::string_view root, std::string_view file) {
  std::string r = lib::fs::Clean(root), f = lib::fs::Clean(file);
  // The prefix must end at a separator: root "/a/b" does not cover "/a/bc/x". The root "/" already
  // ends in one and is exempt. The walk below relies on this check to reach root.
  if (f.size() <= r.size() || f.compare(0, r.size(), r) != 0 || (r != "/" && f[r.size()] != '/')) return false;
  if (!TrustedEntry(f, false)) return false;
  // Every folder from the file's own up to root, root included.
  for (std::string dir = f.substr(0, f.rfind('/'));; dir = dir.substr(0, dir.rfind('/'))) {
    // Cutting "/c" at its last slash leaves "", which stands for the root folder.
    if (dir.empty()) dir = "/";
    if (!TrustedEntry(dir, true)) return false;
    if (dir.size() <= r.size()) return true;
  }
}

}  // namespace quarnc::tasks::importer::importcommon

namespace quarnc::tasks::importer::importcommon {

std::optional<std::string> RegexProblem(std::string_view expression) {
  re2::RE2::Options opts;
  // RE2 would otherwise also write the error to its own log; here the caller receives it as text.
  opts.set_log_errors(false);
  re2::RE2 re(re2::StringPiece(expression.data(), expression.size()), opts);
  if (re.ok()) return std::nullopt;
  return re.error();
}

bool UsableExclusion(std::string_view pattern, ImportEnvironment& env) {
  auto problem = engine1::filter::ExclusionPatternProblem(pattern);
  if (!problem) return true;
  env.LogMessage(lib::fmt::Sprintf(sz::Tr("Failed to import exclusion '%s' (%s), skipping"), pattern, *problem),
                 libquarn::Severity::Warning);
  return false;
}

std::optional<size_t> NulCharacterAt(std::string_view xml) {
  for (size_t i = 0; i < xml.size(); i++) {
    if (xml[i] == '\0') return i;
    // A reference needs at least one character after "&#", which also keeps xml[j] below in range.
    if (xml[i] != '&' || i + 2 >= xml.size() || xml[i + 1] != '#') continue;
    size_t j = i + 2;
    const bool hex = xml[j] == 'x' || xml[j] == 'X';
    if (hex) j++;
    const size_t digits = j;
    while (j < xml.size() && xml[j] == '0') j++;
    // At least one zero and then the semicolon: "&#x00;" is reported at its ampersand, while
    // "&#10;" stops at the 1 and "&#;" has no digit.
    if (j > digits && j < xml.size() && xml[j] == ';') return i;
  }
  return std::nullopt;
}

bool HasParentPart(std::string_view path) {
  size_t from = 0;
  for (;;) {
    const size_t end = path.find_first_of("/\\", from);
    // Compares whole parts, so "a..b" and "..." pass. After a trailing separator, from equals the
    // length and substr yields an empty part.
    if (path.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from) == "..") return true;
    if (end == std::string_view::npos) return false;
    from = end + 1;
  }
}

bool UsablePath(std::string_view path, ImportEnvironment& env) {
  // Checked before the ".." test, so "../x" is reported as not being a full path.
  const bool full = path.starts_with('/') || lib::fs::IsDriveRooted(path) || path.starts_with("\\\\");
  std::string problem;
  if (!full) {
    problem = lib::fmt::Sprintf(sz::Tr("The path '%s' is not a full path; it was not imported."), path);
  } else if (HasParentPart(path)) {
    problem = lib::fmt::Sprintf(sz::Tr("The path '%s' holds a '..' part; it was not imported."), path);
  } else {
    return true;
  }
  env.LogMessage(problem, libquarn::Severity::Warning);
  return false;
}

namespace {
void LogInexact(std::string_view entry, std::string_view text, std::string_view file, ImportEnvironment& env) {
  env.LogMessage(lib::fmt::Sprintf(sz::Tr("Skipping %s %s of '%s': its text is not UTF-8"), entry,
                                   lib::fmt::Quote(text), file),
                 libquarn::Severity::Warning);
}
}  // namespace

// True means the caller must skip the text, the opposite sense of UsablePath.
bool SkipLineBreak(std::string_view what, std::string_view text, std::string_view file, ImportEnvironment& env) {
  if (text.find_first_of("\r\n") == std::string_view::npos) return false;
  env.LogMessage(lib::fmt::Sprintf(sz::Tr("Skipping %s %s of '%s': it holds a line break"), what,
                                   lib::fmt::Quote(text), file),
                 libquarn::Severity::Warning);
  return true;
}

void DropInexactTexts(std::map<std::string, std::string>& entries, std::string_view file, ImportEnvironment& env) {
  for (auto it = entries.begin(); it != entries.end();) {
    if (lib::json::ValidUTF8(it->second)) {
      ++it;
      continue;
    }
    // Logged before the erase, which destroys the key and text the message uses.
    LogInexact(it->first, it->second, file, env);
    it = entries.erase(it);
  }
}

void DropInexactTexts(std::vector<std::string>& entries, std::string_view what, std::string_view file,
                      ImportEnvironment& env) {
  // The predicate runs once for each element, giving one warning per dropped text, and the rest
  // keep their order.
  std::erase_if(entries, [&](const std::string& text) {
    if (lib::json::ValidUTF8(text)) return false;
    LogInexact(what, text, file, env);
    return true;
  });
}

std::string QuoteMeta(std::string_view text) {
  std::string out;
  for (char c : text) {
    // strchr also finds the terminating NUL of its list, so a NUL in the text has to be excluded
    // or it would gain a backslash.
    if (std::strchr("\\.+*?()|[]{}^$", c) && c != 0) out += '\\';
    out += c;
  }
  return out;
}

// The padding makes keys with one prefix sort as text in number order up to 9999: 7 becomes
// "-0007", and 12345 is not cut.
std::string NumberedKey(std::string_view prefix, int64_t n) { return lib::fmt::Sprintf("%s-%04d", prefix, n); }

}  // namespace quarnc::tasks::importer::importcommon

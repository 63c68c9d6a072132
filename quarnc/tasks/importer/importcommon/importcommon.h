// What every importer of another backup product's settings shares: the importer and
// configuration interfaces, the surroundings an import may ask of (a real one and a
// deterministic one for tests), the identifier of a settings file, the Storage Vault
// lookup of imported backup sets, and the checks that decide whether a settings file
// found on disk may be trusted at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "libquarn/jobs.h"
#include "libquarn/retention.h"
#include "libquarn/userprofile.h"

namespace quarnc::tasks::importer::importcommon {

using lib::Error;
using lib::Result;

class ImportEnvironment {
 public:
  virtual ~ImportEnvironment() = default;
  virtual int64_t CurrentTime() = 0;  // Unix seconds
  virtual std::string GenerateID() = 0;
  virtual void LogMessage(std::string_view text, libquarn::Severity severity) = 0;
  virtual Result<std::string> PCHostname() = 0;
  // A new vault provided for the profile: its ID, or "" when none is provided.
  virtual std::string RequestNewQuarnDestination(libquarn::UserProfileConfig& profile) = 0;
  // A whole number from 0 to n - 1 (n > 0), for the spread of imported periodic schedules.
  virtual int64_t RandomBelow(int64_t n);
};

class ImportSource {
 public:
  virtual ~ImportSource() = default;
  virtual Error Apply(const std::string& deviceID, libquarn::UserProfileConfig& profile, ImportEnvironment& env) = 0;
  virtual std::string ConsistentIdentifier() const = 0;
  virtual std::string Name() const = 0;
};

using SourcePtr = std::shared_ptr<ImportSource>;

class ImportSourceFinder {
 public:
  virtual ~ImportSourceFinder() = default;
  virtual Result<std::vector<SourcePtr>> ScanNow() = 0;
};

// The import of a real "import-apply-inner": the system clock, random UUIDs, information
// on standard output and everything else on standard error, the host name.
class RealImportEnv : public ImportEnvironment {
 public:
  int64_t CurrentTime() override;
  std::string GenerateID() override;
  void LogMessage(std::string_view text, libquarn::Severity severity) override;
  Result<std::string> PCHostname() override;
  std::string RequestNewQuarnDestination(libquarn::UserProfileConfig&) override { return ""; }
};

// The same import made repeatable: IDs "id-0001", "id-0002", ... in the order they are
// asked for, a fixed time and host name, the offset 0, and every log line kept.
class FixedImportEnv : public ImportEnvironment {
 public:
  int64_t Time = 1700000000;
  std::string Hostname = "PC01";
  bool HostnameFails = false;
  struct Line {
    std::string Text;
    libquarn::Severity Severity;
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> Lines;
  int next = 0;

  int64_t CurrentTime() override { return Time; }
  std::string GenerateID() override;
  void LogMessage(std::string_view text, libquarn::Severity severity) override {
    Lines.push_back({std::string(text), severity});
  }
  Result<std::string> PCHostname() override;
  std::string RequestNewQuarnDestination(libquarn::UserProfileConfig&) override { return ""; }
  int64_t RandomBelow(int64_t) override { return 0; }
};

// Logs "Processing backupset '%s'..." and starts the set's Protected Item: repaired,
// created and changed now, owned by the device, named after the set without clashing.
libquarn::SourceConfig StartBackupsetItem(libquarn::UserProfileConfig& profile, ImportEnvironment& env,
                                          const std::string& deviceID, const std::string& setName);

// Lower-case hexadecimal SHA-1 of the path's bytes: the same file gives the same
// identifier from one scan to the next.
std::string PathIdentifier(std::string_view path);

// The vault an imported backup set's off-site copy goes to (possibly added to profile).
std::string ImporterGetOffsiteVault(libquarn::UserProfileConfig& profile, ImportEnvironment& env);
// A local-folder vault for a local copy under folder (possibly added to profile).
std::string ImporterGetLocalVault(std::string_view folder, libquarn::UserProfileConfig& profile,
                                  ImportEnvironment& env);

// The imported policy made safe to run: a range that keeps less than one unit (a day,
// week, month or job) keeps one, and a policy whose ranges would all keep nothing keeps
// everything. Another product's "keep 0" never means "delete every backup".
void KeepAtLeastOneUnit(libquarn::RetentionPolicy& policy);

// The account that runs the process: its home folder ($HOME when set, else the
// account database's) and its display name (the account database's full-name field,
// else the login name).
struct Account {
  std::string Home;
  std::string DisplayName;
};
Result<Account> CurrentAccount();

// A settings file another product's client reads is trusted only when the file and
// every folder from root down to it belong to this account or the administrator and
// nobody else may write them: the commands and paths it holds become this client's.
// root must be a prefix folder of file.
bool TrustedFile(std::string_view root, std::string_view file);

}  // namespace quarnc::tasks::importer::importcommon

namespace quarnc::tasks::importer::importcommon {

// The compiler's complaint about a regular expression of the file engine's exclusion
// syntax, or none when it compiles.
std::optional<std::string> RegexProblem(std::string_view expression);
// Whether the pattern may be stored under an "EXCLUDE-" key. One the file engine cannot
// use would fail every backup of the item: "Failed to import exclusion '%s' (%s),
// skipping" is logged as a warning instead, and the answer is false.
bool UsableExclusion(std::string_view pattern, ImportEnvironment& env);
// Whether a path of the file may be stored as an include or an excluded folder: a full
// path ("/…", "X:\…", "\\server\share…") without ".." parts. Any other would be taken
// from wherever a backup runs (this program's installation folder), or leave the
// folder it seems to name. Otherwise a warning names it, and the answer is false.
bool UsablePath(std::string_view path, ImportEnvironment& env);
// The offset of the first NUL the XML document holds, as a byte or as a character
// reference ("&#0;", "&#x0;"): the parser would cut the value short there, and a path
// would name its parent. No XML may hold one.
std::optional<size_t> NulCharacterAt(std::string_view xml);
// Whether the path has a ".." part (either separator).
bool HasParentPart(std::string_view path);
// Drops every entry whose text is not UTF-8: the file holds bytes of another encoding
// that it does not declare, and stored here they would become U+FFFD, another path or
// pattern than the one meant. Each dropped entry is logged as a warning that names it
// and the file.
void DropInexactTexts(std::map<std::string, std::string>& entries, std::string_view file, ImportEnvironment& env);
// True, with a warning naming the entry and the file, when text holds a line feed or a
// carriage return: for texts that become one command line.
bool SkipLineBreak(std::string_view what, std::string_view text, std::string_view file, ImportEnvironment& env);
void DropInexactTexts(std::vector<std::string>& entries, std::string_view what, std::string_view file,
                      ImportEnvironment& env);
// The text with every regular-expression metacharacter (\.+*?()|[]{}^$) escaped.
std::string QuoteMeta(std::string_view text);
// A numbered EngineProps key: prefix, "-", the number in four or more digits.
std::string NumberedKey(std::string_view prefix, int64_t n);

}  // namespace quarnc::tasks::importer::importcommon

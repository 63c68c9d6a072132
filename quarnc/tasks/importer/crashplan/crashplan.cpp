/*
 * Finds the CrashPlan settings files of the current user and of the whole machine, and turns their
 * backup sets into file items and rules of a profile. ScanNow reads the files and passes them to
 * ParseServiceConfig, which walks the XML with a Reader that remembers the first bad value. A file
 * that parses becomes a Source holding both the parsed config and the raw bytes. Apply works from
 * that config later: importState adds an item for each set, while GetSchedule and
 * GetRetentionPolicy translate its run window and version intervals.
 */
#include "quarnc/tasks/importer/crashplan/crashplan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include <pugixml.hpp>

#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "libquarn/crypto/gzip.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::importer::crashplan {

using importcommon::NumberedKey;
using libquarn::RetentionPolicy;
using libquarn::RetentionRange;
using libquarn::ScheduleConfig;
using libquarn::Severity;

namespace {

// Reads the kinds of the file; the first malformed value is kept and fails the file.
struct Reader {
  // The methods return 0, false or unchanged days after a failure and reading goes on, so err must
  // be tested before the results are used.
  Error err;

  void fail(Error e) {
    if (!err) err = std::move(e);
  }
  // A missing or empty attribute is false. Any spelling other than "true" and "false", such as
  // "1", fails the file.
  bool Bool(pugi::xml_node n, const char* name) {
    pugi::xml_attribute a = n.attribute(name);
    std::string_view v = a ? a.value() : "";
    if (v.empty() || v == "false") return false;
    if (v == "true") return true;
    fail(lib::errors::Errorf("unexpected value '%s' for field '%s' (expected true/false)", v, name));
    return false;
  }
  // Empty text is 0. By itself strtoll skips leading spaces and stops at the first odd character,
  // hence the check of the characters and the test that the whole text was used: " 5", "5x" and a
  // lone "-" all fail.
  int64_t IntText(std::string_view v, std::string_view name) {
    if (v.empty()) return 0;
    std::string s(v);
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an ERANGE left from earlier would
    // fail a good number.
    errno = 0;
    long long x = std::strtoll(s.c_str(), &end, 10);
    const bool digits = s.find_first_not_of("+-0123456789") == std::string::npos;
    if (!digits || errno == ERANGE || end != s.c_str() + s.size()) {
      fail(lib::errors::Errorf("strconv.ParseInt: parsing %q for field '%s': invalid syntax", v, name));
      return 0;
    }
    return x;
  }
  int64_t IntAttr(pugi::xml_node n, const char* name) { return IntText(n.attribute(name).value(), name); }
  int64_t IntElem(pugi::xml_node n, const char* name) { return IntText(n.child(name).text().get(), name); }
  // Unlike Bool this never fails the file: pugixml judges the text by its first character, and
  // missing text gives false.
  bool BoolElem(pugi::xml_node n, const char* name) { return n.child(name).text().as_bool(false); }
  void WeekDays(pugi::xml_node n, const char* name, bool (&days)[7]) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return;
    std::string_view v = a.value();
    if (v.size() != 7) {
      fail(lib::errors::Errorf("unexpected value '%s' for field '%s' (expected 7 characters)", v, name));
      return;
    }
    // An underscore turns a day off and any other character turns it on, so "_M_W___" sets
    // positions 1 and 3. Without the attribute, days keeps the values it came with.
    for (int i = 0; i < 7; i++) days[i] = v[i] != '_';
  }
  // Gives seconds since midnight: "09:30" is 34200. A missing attribute is 0, but an empty one or
  // "9:30" fails the file.
  uint64_t Time(pugi::xml_node n, const char* name) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return 0;
    std::string_view v = a.value();
    auto digit = [&](size_t i) { return v[i] >= '0' && v[i] <= '9'; };
    // The length must be tested first, as digit indexes the text without a check of its own.
    const bool form = v.size() == 5 && digit(0) && digit(1) && v[2] == ':' && digit(3) && digit(4);
    const int h = form ? (v[0] - '0') * 10 + (v[1] - '0') : 0, m = form ? (v[3] - '0') * 10 + (v[4] - '0') : 0;
    // "24:00" is the end of the day.
    if (!form || m > 59 || h > 24 || (h == 24 && m != 0)) {
      fail(lib::errors::Errorf("unexpected value '%s' for field '%s' (expected hh:mm)", v, name));
      return 0;
    }
    return uint64_t(h) * 3600 + uint64_t(m) * 60;
  }
  std::vector<Pattern> Patterns(pugi::xml_node list) {
    std::vector<Pattern> out;
    for (pugi::xml_node p : list.children("pattern")) out.push_back({p.attribute("regex").value()});
    return out;
  }
  // Only direct children are taken, so a pattern inside the windows element goes into the first
  // list and not into both.
  PatternList Lists(pugi::xml_node owner) {
    pugi::xml_node pl = owner.child("patternList");
    return {Patterns(pl.child("windows")), Patterns(pl)};
  }
};

}  // namespace

// A missing element is no error: pugixml gives an empty node whose children and text are empty
// too, so the fields read as 0, false or an empty list. What fails is broken XML, a root other
// than config, or a value the Reader refuses.
Result<ServiceConfig> ParseServiceConfig(std::string_view xml) {
  if (auto at = importcommon::NulCharacterAt(xml))
    return lib::Fail(lib::errors::Errorf("XML syntax error at offset %d: the document holds a NUL character", *at));
  pugi::xml_document doc;
  pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
  if (!res) return lib::Fail(lib::errors::Errorf("XML syntax error at offset %d: %s", res.offset, res.description()));
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "config") {
    return lib::Fail(lib::errors::Errorf("expected element type <config> but have <%s>", root.name()));
  }
  Reader r;
  ServiceConfig c;
  pugi::xml_node bc = root.child("serviceBackupConfig").child("backupConfig");
  r.BoolElem(bc, "softDeleteOfFiles");
  // The number is not kept, but reading it means that a malformed one still fails the file.
  r.IntElem(bc, "idleThrottleRate");
  r.IntElem(bc, "activeThrottleRate");
  c.ExcludeSystem = r.Lists(bc.child("excludeSystem"));
  for (pugi::xml_node set : bc.child("backupSets").children("backupSet")) {
    BackupSet s;
    s.ID = r.IntAttr(set, "id");
    s.Name = set.child("name").text().get();
    pugi::xml_node bp = set.child("backupPaths");
    for (pugi::xml_node p : bp.child("pathset").child("paths").children("path")) {
      s.Paths.push_back({p.attribute("include").value(), p.attribute("exclude").value()});
    }
    s.ExcludeUser = r.Lists(bp.child("excludeUser"));
    for (pugi::xml_node d : set.child("destinations").children("destination")) s.Destinations.push_back(r.IntAttr(d, "id"));
    pugi::xml_node w = set.child("backupRunWindow").child("runWindow");
    s.Window.Always = r.Bool(w, "always");
    r.WeekDays(w, "days", s.Window.Days);
    s.Window.Start = r.Time(w, "startTimeOfDay");
    s.Window.End = r.Time(w, "endTimeOfDay");
    s.BackupOpenFiles = r.BoolElem(set, "backupOpenFiles");
    pugi::xml_node rp = set.child("retentionPolicy");
    s.Retention.BackupFrequency = r.IntElem(rp, "backupFrequency");
    r.BoolElem(rp, "keepDeleted");
    r.IntElem(rp, "keepDeletedMinutes");
    s.Retention.LastWeek = r.IntElem(rp, "versionLastWeekInterval");
    s.Retention.LastNinetyDays = r.IntElem(rp, "versionLastNinetyDaysInterval");
    s.Retention.LastYear = r.IntElem(rp, "versionLastYearInterval");
    s.Retention.PrevYears = r.IntElem(rp, "versionPrevYearsInterval");
    c.BackupSets.push_back(std::move(s));
  }
  for (pugi::xml_node cc : root.child("socialNetworkConfig").child("computerConfigs").children("computerConfig")) {
    ComputerConfig k;
    k.ID = r.IntAttr(cc, "id");
    r.IntElem(cc, "guid");
    pugi::xml_node mp = cc.child("manifestPath");
    k.ManifestNil = r.Bool(mp, "nil");
    k.ManifestPath = mp.text().get();
    r.BoolElem(cc, "manifestPathDefault");
    r.IntElem(cc, "allocatedCapacity");
    c.Computers.push_back(std::move(k));
  }
  // One bad value anywhere refuses the whole config, including the sets that were read without
  // trouble.
  if (r.err) return lib::Fail(r.err);
  return c;
}

// Writes each run within the window as a schedule of its own, from start up to but not including
// end. A window from 09:00 to 17:00 on all days with a frequency of 3600000 ms gives eight daily
// entries, from 32400 to 57600.
std::vector<ScheduleConfig> GetSchedule(const RunWindow& w, int64_t backupFrequencyMs) {
  bool all = true;
  for (bool d : w.Days) all = all && d;
  uint64_t start = w.Start, end = w.End;
  std::vector<int> days;
  libquarn::ScheduleFrequencyType freq = libquarn::FrequencyTypeDaily;
  if (w.Always) {
    start = 0;
    end = 86400;
    // A daily schedule needs one pass only, and day 0 adds nothing to its times.
    days = {0};
  } else if (all) {
    days = {0};
  } else {
    freq = libquarn::FrequencyTypeWeekly;
    for (int d = 0; d < 7; d++) {
      if (w.Days[d]) days.push_back(d);
    }
  }
  const int64_t seconds = backupFrequencyMs / 1000;
  // A negative step leaves the window after its first run.
  const bool once = seconds < 0;
  // Runs lie at least half an hour apart: 900000 ms is 900 seconds and becomes 1800, so a window
  // that is always open gives 48 entries. The floor also covers a frequency of 0, with which the
  // loop below would never end.
  const uint64_t step = seconds > 1800 ? uint64_t(seconds) : 1800;
  std::vector<ScheduleConfig> out;
  for (int d : days) {
    for (uint64_t t = start; t < end; t += step) {
      ScheduleConfig s;
      s.FrequencyType = freq;
      // For a weekly schedule this counts from the start of the week: day 2 at 09:00 is 2 * 86400
      // + 32400 = 205200.
      s.SecondsPast = uint64_t(d) * 86400 + t;
      out.push_back(s);
      if (once) break;
    }
  }
  return out;
}

namespace {

// One row of the table: the range's type by its interval t, with the row's count for
// that type.
RetentionRange RangeFor(double t, int64_t days, int64_t weeks, int64_t months) {
  RetentionRange r;
  // The limits are in seconds: 423360 is 4.9 days and 1814400 is 21 days. An interval of one day
  // therefore keeps by day, one of seven days by week and one of thirty days by month.
  if (t < 1800) {
    r.Type = libquarn::RetentionRangeJobsSince;
    r.Days = days;
  } else if (t < 423360) {
    r.Type = libquarn::RetentionRangeFirstJobForEachLastDays;
    r.Days = days;
  } else if (t < 1814400) {
    r.Type = libquarn::RetentionRangeFirstJobForLastWeeks;
    r.Weeks = weeks;
  } else {
    // A month's kept backup is its first day's: there is no day 0, and a range taken on
    // it would keep no month at all.
    r.Type = libquarn::RetentionRangeFirstJobForLastMonths;
    r.Months = months;
    r.MonthOffset = 1;
  }
  return r;
}

// An interval of the file in minutes, in seconds. The file may give any 64-bit count;
// one past what seconds can hold is longer than every row of the table, and keeps its
// place there when held at the limit.
int64_t Seconds(int64_t minutes) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 60;
  // The clamp must come before the multiplication, since signed overflow is undefined.
  return std::clamp(minutes, -kMax, kMax) * 60;
}

}  // namespace

// Compares the spacing of the versions to keep with the spacing of the backups. If no interval is
// the longer one, there is nothing to thin out and everything is kept. Otherwise, a 15-minute
// frequency with intervals of 1440, 10080, 43200 and 43200 minutes gives ranges of 7 days, 13
// weeks, 12 months and 71582788 months.
RetentionPolicy GetRetentionPolicy(const RetentionSettings& in) {
  RetentionPolicy p;
  p.Mode = libquarn::RetentionModeKeepEverything;
  p.Repair();
  int64_t h = in.BackupFrequency / 1000;
  // The same half-hour floor as in GetSchedule, so that the spacing compared here is the one the
  // runs are given.
  if (h < 1800) h = 1800;
  const int64_t w = Seconds(in.LastWeek), n = Seconds(in.LastNinetyDays), y = Seconds(in.LastYear),
                o = Seconds(in.PrevYears);
  if (w <= h && n <= h && y <= h && o <= h) return p;
  p.Mode = libquarn::RetentionModeKeepOnlyRanges;
  std::vector<RetentionRange> ranges;
  // RangeFor turns such an interval into one backup a day, so this extra range keeps all jobs of
  // the last two days beside it.
  if (w > h && w < 86400) {
    RetentionRange r;
    r.Type = libquarn::RetentionRangeJobsSince;
    r.Days = 2;
    ranges.push_back(r);
  }
  // Added even for an interval of 0, which then keeps all jobs of the last 7 days. The rows after
  // it are left out when their interval is 0 or less.
  ranges.push_back(RangeFor(double(w), 7, 1, 0));
  if (n > 0) ranges.push_back(RangeFor(double(n), 91, 13, 3));
  if (y > 0) ranges.push_back(RangeFor(double(y), 365, 52, 12));
  // In each row the weeks and months are the days divided by 7 and by 30, rounded down, as 365
  // gives 52 and 12. This row starts from the largest signed 32-bit number, so in practice it has
  // no end.
  if (o > 0) ranges.push_back(RangeFor(double(o), 2147483647, 306783378, 71582788));
  p.Ranges = std::move(ranges);
  importcommon::KeepAtLeastOneUnit(p);
  return p;
}

namespace {

struct importState {
  libquarn::UserProfileConfig& userpc;
  ImportEnvironment& env;
  const ServiceConfig& cfg;
  std::string_view file;

  // Builds the file engine's settings from the set's paths and the patterns. One counter runs
  // through all of them: the two user lists share the prefix REXCLUDE, and separate counts would
  // let the second overwrite the keys of the first.
  std::map<std::string, std::string> getSources(const BackupSet& set) {
    std::map<std::string, std::string> props;
    int64_t counter = 0;
    for (const auto& p : set.Paths) {
      ++counter;
      if (!p.Include.empty()) {
        if (importcommon::UsablePath(p.Include, env)) props[NumberedKey("INCLUDE", counter)] = p.Include;
      } else if (!p.Exclude.empty() && importcommon::UsablePath(p.Exclude, env) &&
                 importcommon::UsableExclusion(p.Exclude, env)) {
        props[NumberedKey("EXCLUDE", counter)] = p.Exclude;
      }
    }
    // The system lists belong to the config as a whole, so each set's item gets them in addition
    // to its own.
    const std::pair<const std::vector<Pattern>*, const char*> lists[] = {
        {&set.ExcludeUser.Windows, "REXCLUDE"},
        {&cfg.ExcludeSystem.Windows, "REXCLUDE-SYSTEM"},
        {&set.ExcludeUser.Patterns, "REXCLUDE"},
        {&cfg.ExcludeSystem.Patterns, "REXCLUDE-SYSTEM"},
    };
    for (const auto& [list, prefix] : lists) {
      for (const auto& pat : *list) {
        if (auto problem = importcommon::RegexProblem(pat.Regex)) {
          env.LogMessage(lib::fmt::Sprintf(sz::Tr("Failed to import regex '%s' (%s), skipping"), pat.Regex, *problem),
                         Severity::Warning);
          continue;
        }
        props[NumberedKey(prefix, ++counter)] = pat.Regex;
      }
    }
    if (set.BackupOpenFiles) props["USE_WIN_VSS"] = "1";
    importcommon::DropInexactTexts(props, file, env);
    return props;
  }

  // Adds one item and, for each vault that its destinations lead to, one rule. A set without such
  // a vault still gets its item, but no rule to run it.
  void applyBackupset(const std::string& deviceID, const BackupSet& set) {
    libquarn::SourceConfig base = importcommon::StartBackupsetItem(userpc, env, deviceID, set.Name);
    base.EngineProps = getSources(set);
    base.Engine = std::string(libquarn::EngineFile);

    std::vector<std::string> vaults;
    bool offsite = false;
    // A destination is only an ID, and the computer list tells its kind: a nil manifest path is
    // off-site, a filled one is a local folder. An ID that isn't listed, or a path that is empty
    // without being nil, adds no vault.
    for (int64_t dest : set.Destinations) {
      for (const auto& cc : cfg.Computers) {
        if (cc.ID != dest) continue;
        if (cc.ManifestNil) {
          // Several off-site destinations are one vault here: asking again could add
          // a second placeholder vault.
          if (!offsite) vaults.push_back(importcommon::ImporterGetOffsiteVault(userpc, env));
          offsite = true;
        } else if (!cc.ManifestPath.empty()) {
          vaults.push_back(importcommon::ImporterGetLocalVault(cc.ManifestPath, userpc, env));
        }
      }
    }
    RetentionPolicy policy = GetRetentionPolicy(set.Retention);
    // Taken before the rules are made, since each names the item as its Source. The item itself is
    // stored last, because the loop still adds retention to it and the move gives up its contents.
    const std::string itemID = env.GenerateID();
    libquarn::SourceConfig item = base.GetCopy();

    libquarn::BackupRuleConfig rule;
    rule.Description = sz::Tr("Imported");
    rule.CreateTime = env.CurrentTime();
    rule.ModifyTime = env.CurrentTime();
    rule.PreExec.emplace();
    rule.PostExec.emplace();
    rule.SkipAlreadyRunning = true;
    rule.Schedules = GetSchedule(set.Window, set.Retention.BackupFrequency);
    for (const auto& vault : vaults) {
      if (!item.OverrideDestinationRetention) item.OverrideDestinationRetention.emplace();
      (*item.OverrideDestinationRetention)[vault] = policy;
      libquarn::BackupRuleConfig r = rule;
      r.Source = itemID;
      r.Destination = vault;
      if (!userpc.BackupRules) userpc.BackupRules.emplace();
      (*userpc.BackupRules)[env.GenerateID()] = std::move(r);
    }
    if (!userpc.Sources) userpc.Sources.emplace();
    (*userpc.Sources)[itemID] = std::move(item);
  }
};

}  // namespace

Error Source::Apply(const std::string& deviceID, libquarn::UserProfileConfig& profile, ImportEnvironment& env) {
  // The settings file goes into the log packed with gzip and then as base64, since the packed
  // bytes are not text. If packing fails, both messages are left out and the import goes on.
  if (auto gz = libquarn::crypto::GzipCompress(bytes_, 9)) {
    env.LogMessage(sz::Tr("Diagnostic information:"), Severity::Info);
    env.LogMessage(lib::encoding::base64::EncodeToString(*gz), Severity::Info);
  }
  importState st{profile, env, config_, filePath_};
  for (const auto& set : config_.BackupSets) st.applyBackupset(deviceID, set);
  // Runs after the last set, so that it covers everything the loop has added.
  profile.Repair();
  return {};
}

namespace {

// Gives nothing for a missing, unreadable or non-regular file, and ScanNow passes over those
// without an error. An empty file is different: it gives empty text, which then fails to parse.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  struct stat st {};
  // On some systems a directory opens as a stream without an error, so the kind of file is checked
  // first.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

// The machine-wide settings under the system drive: a drive letter maps through the
// drives folder, anything else is taken as the folder itself.
std::optional<std::string> AllUsersFile() {
  const char* sd = std::getenv("SYSTEMDRIVE");
  std::string drive = sd ? sd : "";
  if (drive.size() == 2 && drive[1] == ':' && lib::fs::IsDriveLetter(drive.substr(0, 1))) {
    auto p = lib::fs::DrivePath(drive + "\\ProgramData\\CrashPlan\\conf\\my.service.xml");
    if (!p) return std::nullopt;
    return *p;
  }
  // With SYSTEMDRIVE unset the path starts at "/"; a value such as "/mnt/c" gives
  // "/mnt/c/ProgramData/CrashPlan/conf/my.service.xml".
  return lib::fs::Join(drive.empty() ? "/" : drive, "ProgramData/CrashPlan/conf/my.service.xml");
}

}  // namespace

// Offers the user's own file first and the machine-wide one second, each labelled with its scope.
// If neither exists the result is an empty list and not an error, but one file that doesn't parse
// fails the whole scan.
Result<std::vector<importcommon::SourcePtr>> Finder::ScanNow() {
  auto account = importcommon::CurrentAccount();
  if (!account) return lib::Fail(account.error());
  std::vector<std::pair<std::string, std::string>> candidates;
  candidates.emplace_back(lib::fs::Join(account->Home, "AppData/Local/CrashPlan/conf/my.service.xml"),
                          "Local user \"" + account->DisplayName + "\"");
  if (auto all = AllUsersFile()) candidates.emplace_back(*all, "All users");
  std::vector<importcommon::SourcePtr> out;
  for (auto& [path, scope] : candidates) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) continue;
    // Has to happen before bytes is moved into the Source, which keeps the raw text for the
    // diagnostic messages of Apply.
    auto cfg = ParseServiceConfig(*bytes);
    // The file is named: passed over, it would leave the user with no word of why
    // nothing is offered.
    if (!cfg) return lib::Fail(lib::errors::Errorf("Reading '%s': %s", path, cfg.error().Text()));
    out.push_back(std::make_shared<Source>(path, scope, std::move(*cfg), std::move(*bytes)));
  }
  return out;
}

}  // namespace quarnc::tasks::importer::crashplan

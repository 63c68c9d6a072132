// The applying half of the importer: backup sets of this computer into the profile.
#include <ctime>
#include <initializer_list>
#include <tuple>
#include <map>

#include "lib/fmt/sprintf.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/importer/ahsay6/ahsay6.h"
#include "quarnc/tasks/mssqlbrowse/mssqlbrowse.h"

namespace quarnc::tasks::importer::ahsay6 {

namespace {

using importcommon::NumberedKey;
using libquarn::BackupRuleConfig;
using libquarn::ScheduleConfig;
using libquarn::Severity;
using lib::fmt::Sprintf;
using sz::Tr;

using Props = std::map<std::string, std::string>;

// One Protected Item in the making: the engine it runs under and that engine's settings. A set
// gives one of these for each type but SQL Server, where mssqlSources gives one for each instance.
struct quarnSource {
  std::string engine;
  Props engineProps;
};

// The rules for one backup type, with schedType still holding the type's text from the set.
// applyBackupset makes separate items for each of these, because the SQL Server backup kind is set
// on the item and not on the rule.
struct importedSchedule {
  std::string schedType;
  std::vector<BackupRuleConfig> brconfs;
};

// Hands out 1, 2, 3 and so on. getSources makes a fresh one for each set and passes it down, so
// numbered keys with the same prefix never meet under one number.
struct counter {
  int64_t n = 0;
  int64_t next() { return ++n; }
};

// Sorted back into their backup types in the order the types first appear.
struct ScheduleBuckets {
  // A vector of pairs keeps that order, where a map would sort the types by name.
  std::vector<std::pair<std::string, std::vector<ScheduleConfig>>> byType;
  void add(const std::string& type, libquarn::ScheduleFrequencyType f, int64_t secondsPast, int64_t offset = 0) {
    auto it = std::find_if(byType.begin(), byType.end(), [&](const auto& p) { return p.first == type; });
    if (it == byType.end()) it = byType.insert(byType.end(), {type, {}});
    ScheduleConfig s;
    s.FrequencyType = f;
    // The field is unsigned: a negative time, such as a one-off date before 1970, is held at 0
    // instead of wrapping round to a huge number.
    s.SecondsPast = static_cast<uint64_t>(std::max<int64_t>(secondsPast, 0));
    s.Offset = offset;
    it->second.push_back(s);
  }
};

std::string WithoutPrefix(const std::string& path, std::string_view prefix) {
  return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

// Keeps empty pieces and gives at least one piece even for empty text. "a\b\c" gives three pieces,
// and "a\b\" also gives three, the last one empty.
std::vector<std::string> SplitBackslash(std::string_view s) {
  std::vector<std::string> out;
  size_t pos = 0;
  for (;;) {
    size_t b = s.find('\\', pos);
    out.emplace_back(s.substr(pos, b == std::string_view::npos ? std::string_view::npos : b - pos));
    if (b == std::string_view::npos) return out;
    pos = b + 1;
  }
}

// Gives empty text when from is at or past the end. With from at 3 it restores a database name
// that holds backslashes itself: the pieces root, server, instance, a, b give "a\b".
std::string JoinFrom(const std::vector<std::string>& parts, size_t from, std::string_view sep) {
  std::string out;
  for (size_t i = from; i < parts.size(); i++) {
    if (i > from) out += sep;
    out += parts[i];
  }
  return out;
}

// The default instance is "(local)" in the set's paths but an empty name in the item.
std::string InstanceName(const std::string& part) { return part == "(local)" ? "" : part; }

// Borrows everything through references and a view, so it must not outlive the ApplyProfile call
// that builds it.
struct importState {
  libquarn::UserProfileConfig& userpc;
  ImportEnvironment& env;
  const InstanceLister& instances;
  std::string_view file;

  void log(const std::string& text, Severity s) { env.LogMessage(text, s); }

  // Turns the patterns of the filters into numbered exclusion keys, going on with the counter that
  // numbered the set's paths. Sharing it matters: CONTAIN filters write EXCLUDE keys too, and a
  // fresh count would overwrite the deselected paths.
  void fileFilters(const Backupset& set, counter& c, Props& props) {
    int unsupported = 0;
    for (const auto& f : set.Filters) {
      if (!f.ApplyDir && !f.ApplyFile) {
        log(Sprintf("Skipping filter for backupset '%s' that applies to neither files nor directories", set.Name),
            Severity::Info);
        continue;
      }
      // Filters with neither flag are only counted here, and reported in a single warning after
      // the loop.
      if (!f.Include && !f.Only) {
        unsupported++;
        continue;
      }
      if (f.Patterns.empty()) {
        log(Sprintf("Skipping filter for backupset '%s' that contains no patterns", set.Name), Severity::Info);
      }
      for (const auto& pat : f.Patterns) {
        std::string key, value;
        // Custom patterns are regular expressions already and pass through as they are. The text
        // of END_WITH and START_WITH is quoted, so that a dot in it matches only a dot.
        if (f.Type == "CUSTOM") {
          key = "REXCLUDE";
          value = pat;
        } else if (f.Type == "CONTAIN") {
          key = "EXCLUDE";
          value = pat;
        } else if (f.Type == "END_WITH") {
          key = "REXCLUDE";
          // The match must end a path component: ".tmp" matches "a/b.tmp" and what lies below a
          // folder "b.tmp/", but not "b.tmpx".
          value = importcommon::QuoteMeta(pat) + "(?:$|/)";
        } else if (f.Type == "START_WITH") {
          key = "REXCLUDE";
          // The match must begin a path component: "tmp" matches "a/tmp1" but not "a/xtmp".
          value = "(?:^|/)" + importcommon::QuoteMeta(pat);
        } else {
          log(Sprintf("Unknown pattern type '%s' for backupset '%s'", f.Type, set.Name), Severity::Warning);
          continue;
        }
        // An expression the file engine cannot compile would fail every backup of the
        // item: it is left out, and leaves no gap in the numbers.
        if (key == "REXCLUDE") {
          if (auto problem = importcommon::RegexProblem(value)) {
            log(Sprintf(Tr("Failed to import regex '%s' (%s), skipping"), value, *problem), Severity::Warning);
            continue;
          }
        } else if (!importcommon::UsableExclusion(value, env)) {
          continue;
        }
        props[NumberedKey(key, c.next())] = value;
      }
    }
    if (unsupported > 0) {
      log(Sprintf("Skipping %d unsupported filter(s) for backupset '%s'", unsupported, set.Name), Severity::Warning);
    }
  }

  // Groups the selected paths by instance, then builds one source for each instance, all with the
  // same login. The depth of a path tells what it selects: under three pieces the whole PC, three
  // an instance, more a database. So "root\server\(local)\sales" becomes a DATABASE key with the
  // value "sales" on the default instance.
  std::vector<quarnSource> mssqlSources(const Backupset& set, counter& c) {
    // Keyed by instance name, so paths that name the same instance meet in one entry, and
    // selecting an instance twice just sets ALL_DATABASES again.
    std::map<std::string, Props> inst;
    for (std::string path : set.SelSource) {
      while (!path.empty() && path.back() == '\\') path.pop_back();
      // Trailing backslashes must be gone by now: an instance path ending in one would split into
      // four pieces and pass for a database with an empty name.
      auto parts = SplitBackslash(path);
      if (parts.size() < 3) {
        std::vector<std::string> all;
        // The caller may bring its own lister; without one the instances are looked up through
        // mssqlbrowse.
        auto listed = instances ? instances() : mssqlbrowse::Instances();
        if (!listed) {
          log(Sprintf("Need to back up all MS SQL instances on this PC, but failed to list instances because: %s. "
                      "Assuming default instance only",
                      listed.error().Text()),
              Severity::Warning);
          // The empty name is the default instance, so the set still gives an item when the
          // listing fails.
          all = {""};
        } else {
          all = *listed;
          log(Sprintf("Need to back up all MS SQL instances on this PC - discovered instances: [%s]",
                      JoinFrom(all, 0, ", ")),
              Severity::Info);
        }
        for (const auto& i : all) inst[i]["ALL_DATABASES"] = "1";
      } else if (parts.size() == 3) {
        inst[InstanceName(parts[2])]["ALL_DATABASES"] = "1";
      } else {
        inst[InstanceName(parts[2])][NumberedKey("DATABASE", c.next())] = JoinFrom(parts, 3, "\\");
      }
    }
    for (const auto& path : set.DeSource) {
      auto parts = SplitBackslash(path);
      if (parts.size() < 3) {
        log(Sprintf("Unrecognized format '%s' for MS SQL database", path), Severity::Warning);
        continue;
      }
      inst[InstanceName(parts[2])][NumberedKey("EXCEPT-DATABASE", c.next())] = JoinFrom(parts, 3, "\\");
    }
    Props login;
    // The Windows login is used only if the LAN user name and password are both filled in and the
    // admin login is empty or just "sa" without a password. Give "sa" a password and the SQL login
    // wins, whatever the LAN fields hold.
    const bool sqlLogin = (!set.AdminUsername.empty() && !(set.AdminUsername == "sa" && set.AdminPassword.empty())) ||
                          set.LanUsername.empty() || set.LanPassword.empty();
    if (sqlLogin) {
      login["USERNAME"] = set.AdminUsername;
      login["PASSWORD"] = set.AdminPassword;
    } else {
      login["USERNAME"] = set.LanDomain.empty() ? set.LanUsername : set.LanDomain + "\\" + set.LanUsername;
      login["PASSWORD"] = set.LanPassword;
      login["AUTHMODE"] = "windows";
    }
    std::vector<quarnSource> out;
    for (auto& [name, keys] : inst) {
      // Starts from a copy of the shared login, so the keys of one instance don't reach the next.
      quarnSource s{"engine1/mssql", login};
      s.engineProps["INSTANCE"] = name;
      for (auto& [k, v] : keys) s.engineProps[k] = v;
      out.push_back(std::move(s));
    }
    return out;
  }

  // Chooses the engine by the set's type and translates the set's fields into that engine's keys.
  // A type that matches no branch is an error, and applyBackupset then gives up on the set before
  // it stores any item.
  Result<std::vector<quarnSource>> getSources(const Backupset& set) {
    counter c;
    if (set.Type == "FILE") {
      quarnSource s{std::string(libquarn::EngineFile), {}};
      for (const auto& p : set.SelSource) {
        // The counter moves only for a path that is used, so a refused one leaves no gap.
        if (importcommon::UsablePath(p, env)) s.engineProps[NumberedKey("INCLUDE", c.next())] = p;
      }
      for (const auto& p : set.DeSource) {
        // A deselected path has to pass both as a path and as an exclusion, since it lands in the
        // same EXCLUDE keys as the CONTAIN patterns.
        if (importcommon::UsablePath(p, env) && importcommon::UsableExclusion(p, env))
          s.engineProps[NumberedKey("EXCLUDE", c.next())] = p;
      }
      if (set.EnabledShadowCopy) s.engineProps["USE_WIN_VSS"] = "1";
      fileFilters(set, c, s.engineProps);
      return std::vector<quarnSource>{s};
    }
    if (set.Type == "MySQL") {
      // Fields of the set change their meaning with its type: host and port come from OracleHost
      // and TnsPort here, and MYSQLDUMP below from NotesIni.
      quarnSource s{"engine1/mysql",
                    {{"HOST", set.OracleHost}, {"PORT", set.TnsPort}, {"USERNAME", set.AdminUsername},
                     {"PASSWORD", set.AdminPassword}}};
      for (const auto& p : set.SelSource) {
        // The bare root selects the whole server. Anything below it is one database, so
        // "MySQL\shop" gives the value "shop".
        if (p == "MySQL") {
          s.engineProps["ALL_DATABASES"] = "1";
        } else {
          s.engineProps[NumberedKey("DATABASE", c.next())] = WithoutPrefix(p, "MySQL\\");
        }
      }
      for (const auto& p : set.DeSource) {
        s.engineProps[NumberedKey("EXCEPT-DATABASE", c.next())] = WithoutPrefix(p, "MySQL\\");
      }
      if (!set.NotesIni.empty()) s.engineProps["MYSQLDUMP"] = set.NotesIni;
      return std::vector<quarnSource>{s};
    }
    if (set.Type == "System State") {
      return std::vector<quarnSource>{{"engine1/systemstate", {{"TEMPVOLUME", set.WorkingDir}}}};
    }
    if (set.Type == "Microsoft Windows System Backup") {
      quarnSource s{"engine1/windowssystem", {{"TEMPVOLUME", set.WorkingDir}}};
      for (const auto& p : set.SelSource) {
        if (p == "[-allCritical]") {
          s.engineProps["ALL_CRITICAL"] = "1";
        } else {
          s.engineProps[NumberedKey("VOLUME", c.next())] = p;
        }
      }
      return std::vector<quarnSource>{s};
    }
    if (set.Type == "Microsoft SQL Server") return mssqlSources(set, c);
    return lib::Fail(lib::errors::New(Sprintf(Tr("Unsupported backupset type '%s'"), set.Type)));
  }

  // Starts from keeping everything and narrows that only for a unit it knows. Only the first entry
  // of the list is read: DAYS with a Period of 30 gives one JobsSince range of 30 days. An empty
  // list or another unit leaves all backups kept.
  libquarn::RetentionPolicy getRetentionPolicy(const Backupset& set) {
    libquarn::RetentionPolicy p;
    p.Mode = libquarn::RetentionModeKeepEverything;
    p.Repair();
    if (set.Retention.empty()) return p;
    const auto& r = set.Retention.front();
    libquarn::RetentionRange range;
    if (r.Unit == "DAYS") {
      range.Type = libquarn::RetentionRangeJobsSince;
      range.Days = r.Period;
    } else if (r.Unit == "JOBS") {
      range.Type = libquarn::RetentionRangeMostRecentJobs;
      range.Jobs = r.Period;
    } else {
      log(Tr("Importing advanced retention policies is not yet supported; keeping all backups forever"),
          Severity::Warning);
      return p;
    }
    // Changed only once there is a range to go with it, so that the early returns above still hand
    // back the policy that keeps everything.
    p.Mode = libquarn::RetentionModeKeepOnlyRanges;
    p.Ranges = std::vector<libquarn::RetentionRange>{range};
    importcommon::KeepAtLeastOneUnit(p);
    return p;
  }

  // One value of a schedule and the range it must lie in.
  struct Bounded {
    const char* field;
    int64_t value, min, max;
  };
  // Whether every value lies in its range: the arithmetic of a time beyond them
  // overflows or gives a schedule that never runs. The first value outside its range
  // skips the schedule with a warning.
  bool inRanges(const std::string& name, std::initializer_list<Bounded> values) {
    for (const Bounded& v : values) {
      if (v.value >= v.min && v.value <= v.max) continue;
      log(Sprintf(Tr("Skipping schedule '%s': %s is %d, outside %d to %d"), name, v.field, v.value, v.min, v.max),
          Severity::Warning);
      return false;
    }
    return true;
  }
  // 525600 minutes, the longest interval accepted. It holds the multiplication by 60 in
  // getSchedules to 31536000 seconds at most.
  static constexpr int64_t kMinutesPerYear = 365 * 24 * 60;

  // Collects the times of the four schedule lists by backup type, then builds one rule for each
  // type. A schedule that fails its checks is skipped, and its name stays out of the description.
  // An empty result makes applyBackupset create items without rules.
  std::vector<importedSchedule> getSchedules(const Backupset& set) {
    ScheduleBuckets b;
    std::vector<std::string> names;
    for (const auto& d : set.Daily) {
      // An interval below 1 means a run at a fixed time, any other a repeat every so many minutes.
      // Only the fields about to be used are checked, so an odd hour doesn't cost a periodic
      // schedule its import.
      if (d.Interval < 1 ? !inRanges(d.Name, {{"HOUR", d.Hour, 0, 23}, {"MINUTE", d.Minute, 0, 59}})
                         : !inRanges(d.Name, {{"BACKUP_INTERVAL", d.Interval, 1, kMinutesPerYear}})) {
        continue;
      }
      names.push_back(d.Name);
      if (d.Interval < 1) {
        b.add(d.BackupType, libquarn::FrequencyTypeDaily, d.Hour * 3600 + d.Minute * 60);
      } else {
        // An interval of 60 gives a period of 3600 seconds, shifted by a random number of whole
        // minutes below 60. The range check above has made sure that the interval is at least 1.
        b.add(d.BackupType, libquarn::FrequencyTypePeriodic, d.Interval * 60, env.RandomBelow(d.Interval) * 60);
      }
    }
    for (const auto& w : set.Weekly) {
      if (!inRanges(w.Name, {{"HOUR", w.Hour, 0, 23}, {"MINUTE", w.Minute, 0, 59}})) continue;
      names.push_back(w.Name);
      const int64_t t = w.Hour * 3600 + w.Minute * 60;
      // All seven days amount to a daily schedule, so one entry takes the place of seven.
      if (std::all_of(std::begin(w.Days), std::end(w.Days), [](bool d) { return d; })) {
        b.add(w.BackupType, libquarn::FrequencyTypeDaily, t);
        continue;
      }
      for (int d = 0; d < 7; d++) {
        // Counted from the start of the week: day index 2 at 01:30 gives 2 * 86400 + 5400 =
        // 178200.
        if (w.Days[d]) b.add(w.BackupType, libquarn::FrequencyTypeWeekly, d * 86400 + t);
      }
    }
    for (const auto& m : set.Monthly) {
      // Has to come before the range check, which would also refuse 0 but log it as a DATE out of
      // range instead of giving the real reason.
      if (m.Date == 0) {
        log(Tr("Importing monthly schedules without a specific date is not yet supported, skipping schedule"),
            Severity::Warning);
        continue;
      }
      if (!inRanges(m.Name, {{"DATE", m.Date, 1, 31}, {"HOUR", m.Hour, 0, 23}, {"MINUTE", m.Minute, 0, 59}})) continue;
      names.push_back(m.Name);
      // The first of the month counts as day 0: the 15th at 02:00 gives 14 * 86400 + 7200 =
      // 1216800.
      b.add(m.BackupType, libquarn::FrequencyTypeMonthly, (m.Date - 1) * 86400 + m.Hour * 3600 + m.Minute * 60);
    }
    for (const auto& cs : set.Custom) {
      auto midnight = LocalMidnight(cs.Date);
      if (!midnight) {
        log(Sprintf(Tr("Found a custom schedule with unexpected date format '%s', skipping"), cs.Date),
            Severity::Warning);
        continue;
      }
      if (!inRanges(cs.Name, {{"HOUR", cs.Hour, 0, 23}, {"MINUTE", cs.Minute, 0, 59}})) continue;
      names.push_back(cs.Name);
      // The one kind with an absolute time, in seconds since 1970. The fixed times above count
      // from the start of their day, week or month.
      b.add(cs.BackupType, libquarn::FrequencyTypeOnce, *midnight + cs.Hour * 3600 + cs.Minute * 60);
    }
    // All rules of the set share this text, even if a rule holds the times of only some of the
    // schedules named. Two schedules a and b give "Imported (a, b)".
    std::string description = "Imported";
    if (names.size() == 1) {
      description = names[0];
    } else if (names.size() > 1) {
      description = "Imported (" + JoinFrom(names, 0, ", ") + ")";
    }
    std::vector<importedSchedule> out;
    for (auto& [type, schedules] : b.byType) {
      BackupRuleConfig rule;
      rule.Description = description;
      rule.CreateTime = env.CurrentTime();
      rule.ModifyTime = env.CurrentTime();
      rule.PreExec.emplace();
      rule.PostExec.emplace();
      rule.Schedules = schedules;
      out.push_back({type, {rule}});
    }
    return out;
  }

  // Takes only the form yyyy-mm-dd and gives the start of that day in the machine's own time zone.
  // The length must stay the first test, as it keeps the indexes after it in bounds; the digit
  // tests in turn keep stoi from throwing.
  static std::optional<int64_t> LocalMidnight(const std::string& date) {
    auto digits = [&](size_t from, size_t n) {
      for (size_t i = from; i < from + n; i++) {
        if (date[i] < '0' || date[i] > '9') return false;
      }
      return true;
    };
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !digits(0, 4) || !digits(5, 2) || !digits(8, 2)) {
      return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(date.substr(8, 2));
    // Lets mktime find out whether summer time held on that day. With 0, a summer date would come
    // out shifted in zones that change their clocks.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(t);
  }

  // Folds the working directory into the command text: the directory "C:\jobs" and the path
  // "run.bat" give cd "C:\jobs" && run.bat. Because of the && the command runs only if the change
  // of directory worked.
  static std::string normaliseCommand(const Command& c) {
    if (c.WorkingDir.empty()) return c.Path;
    std::string dir;
    for (char ch : c.WorkingDir) {
      if (ch == '"') dir += '\\';
      dir += ch;
    }
    return "cd \"" + dir + "\" && " + c.Path;
  }

  // Takes one set all the way into the profile: one item for each pair of schedule type and
  // source, and one rule for each vault of such an item. Two types, three instances and two vaults
  // give 6 items and 12 rules.
  Error applyBackupset(const std::string& deviceID, const Backupset& set) {
    libquarn::SourceConfig base = importcommon::StartBackupsetItem(userpc, env, deviceID, set.Name);
    auto sources = getSources(set);
    if (!sources) return sources.error();
    if (sources->empty()) return lib::errors::New("No Protected Item generated");
    for (auto& s : *sources) importcommon::DropInexactTexts(s.engineProps, file, env);
    base.Engine = sources->front().engine;
    // Both lists must exist before the loop below, which takes their addresses.
    base.PreExec.emplace();
    base.PostExec.emplace();
    // A line break would make the command two, and the line after it would run whether
    // or not the "cd" worked.
    for (const auto& [cmds, out, what] : {std::tuple{&set.PreCmd, &*base.PreExec, "PRE_CMD"},
                                          std::tuple{&set.PostCmd, &*base.PostExec, "POST_CMD"}}) {
      for (const auto& c : *cmds) {
        if (importcommon::SkipLineBreak(what, c.Path, file, env) ||
            importcommon::SkipLineBreak(what, c.WorkingDir, file, env))
          continue;
        out->push_back(normaliseCommand(c));
      }
    }
    importcommon::DropInexactTexts(*base.PreExec, "PRE_CMD", file, env);
    importcommon::DropInexactTexts(*base.PostExec, "POST_CMD", file, env);

    const bool local = !set.ExtraLocal.empty() && set.ExtraLocal.front().Enabled;
    // SkipOffsite counts only while the local copy is enabled; otherwise the set would end up with
    // no vault at all.
    const bool skipOffsite = local && set.ExtraLocal.front().SkipOffsite;
    std::vector<std::string> vaults;
    if (!skipOffsite) vaults.push_back(importcommon::ImporterGetOffsiteVault(userpc, env));
    if (local) vaults.push_back(importcommon::ImporterGetLocalVault(set.ExtraLocal.front().BackupTo, userpc, env));

    const auto policy = getRetentionPolicy(set);
    if (!base.OverrideDestinationRetention) base.OverrideDestinationRetention.emplace();
    // Set on base, so that every copy made from it below carries the policy for each vault.
    for (const auto& v : vaults) (*base.OverrideDestinationRetention)[v] = policy;

    auto schedules = getSchedules(set);
    if (!userpc.Sources) userpc.Sources.emplace();
    if (schedules.empty()) {
      for (const auto& s : *sources) {
        libquarn::SourceConfig item = base.GetCopy();
        item.Engine = s.engine;
        item.EngineProps = s.engineProps;
        (*userpc.Sources)[env.GenerateID()] = std::move(item);
      }
      return {};
    }
    if (!userpc.BackupRules) userpc.BackupRules.emplace();
    for (const auto& sched : schedules) {
      for (const auto& s : *sources) {
        // Each item needs its own copy, as the settings and flags differ from one to the next. The
        // engine can stay as base has it: the sources of one set all share the engine of the
        // first.
        libquarn::SourceConfig item = base.GetCopy();
        item.EngineProps = s.engineProps;
        // These backup kinds belong to SQL Server alone; any other item refuses to
        // back up with a key it does not know.
        if (s.engine == "engine1/mssql") {
          // Set on the item's own settings and not on s, which the next schedule type starts from
          // again. Otherwise LOGTRUNC from a LOG pass would turn up in the DATABASE item as well.
          if (sched.schedType == "LOG") (*item.EngineProps)["LOGTRUNC"] = "1";
          if (sched.schedType == "DATABASE") (*item.EngineProps)["DIFFBASE"] = "1";
          if (sched.schedType == "DIFFERENTIAL") (*item.EngineProps)["DIFFERENTIAL"] = "1";
        }
        // Kept in a variable because the rules below refer to the item by this ID.
        const std::string itemID = env.GenerateID();
        (*userpc.Sources)[itemID] = std::move(item);
        for (const auto& rule : sched.brconfs) {
          for (const auto& v : vaults) {
            BackupRuleConfig r = rule;
            r.Source = itemID;
            r.Destination = v;
            (*userpc.BackupRules)[env.GenerateID()] = std::move(r);
          }
        }
      }
    }
    return {};
  }
};

}  // namespace

// Imports the sets meant for this computer; a set that names no host is taken on any machine. An
// error in one set is logged and the loop goes on with the next. If the host name can't be found,
// host stays empty, which turns the filter off.
void ApplyProfile(const ProfileRoot& root, const std::string& deviceID, libquarn::UserProfileConfig& profile,
                  ImportEnvironment& env, const InstanceLister& instances, std::string_view file) {
  importState st{profile, env, instances, file};
  std::string host;
  if (auto h = env.PCHostname()) {
    host = *h;
  } else {
    env.LogMessage(Sprintf(Tr("Couldn't determine hostname for this device (%s), importing all backupsets without "
                              "per-computer filter."),
                           h.error().Text()),
                   Severity::Warning);
  }
  for (const auto& set : root.Backupsets) {
    if (!host.empty() && !set.ScheduleHost.empty() && set.ScheduleHost != host) {
      env.LogMessage(Sprintf(Tr("Skipping backupset '%s' for other machine '%s'"), set.Name, set.ScheduleHost),
                     Severity::Info);
      continue;
    }
    if (Error e = st.applyBackupset(deviceID, set)) {
      env.LogMessage(Sprintf(Tr("Error importing backupset '%s': %s"), set.Name, e.Text()), Severity::Warning);
    }
  }
}

}  // namespace quarnc::tasks::importer::ahsay6

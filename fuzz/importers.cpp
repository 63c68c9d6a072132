// The settings files of the other products the importers read. The first byte picks
// the file: 2 modulo 4 is an Ahsay installation's "home.txt", the rest the file; other
// even values are an Ahsay "Profile.sys", its key the next two bytes (start, step)
// and the rest the scrambled file; odd is a CrashPlan "my.service.xml", the rest the
// file. The de-scrambling undoes itself, what a parsed CrashPlan file's backup sets
// turn into stays within the window they describe, a parsed Ahsay file imports into
// schedules whose times lie within their period (the sanitizers of the fuzzing build
// catch the arithmetic that overflows on the way), every include either import stores
// (and every folder CrashPlan excludes) is a full path without ".." parts, and
// "home.txt" names folders without blanks around them, line feeds or NULs.
#include <string>

#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"
#include "quarnc/tasks/importer/ahsay6/ahsay6.h"
#include "quarnc/tasks/importer/crashplan/crashplan.h"
#include "quarnc/tasks/importer/importcommon/importcommon.h"

namespace {

namespace ahsay6 = quarnc::tasks::importer::ahsay6;
namespace crashplan = quarnc::tasks::importer::crashplan;

// The import of a parsed file: every schedule it makes lies within its period.
// Every include an import stored (and every exclusion, where the file's exclusions are
// folders, not patterns), and every local vault's folder.
void CheckStoredPaths(const libquarn::UserProfileConfig& profile, bool excludedFolders) {
  namespace importcommon = quarnc::tasks::importer::importcommon;
  if (profile.Sources) {
    for (const auto& [id, item] : *profile.Sources) {
      if (!item.EngineProps || item.Engine != "engine1/file") continue;
      for (const auto& [key, value] : *item.EngineProps) {
        if (!key.starts_with("INCLUDE") && !(excludedFolders && key.starts_with("EXCLUDE"))) continue;
        importcommon::FixedImportEnv quiet;
        FUZZ_CHECK(importcommon::UsablePath(value, quiet), key + " " + value);
      }
    }
  }
  if (profile.Destinations) {
    for (const auto& [id, d] : *profile.Destinations)
      FUZZ_CHECK(!importcommon::HasParentPart(d.LocalcopyPath), d.LocalcopyPath);
  }
}

void AhsayMapping(const ahsay6::ProfileRoot& root) {
  libquarn::UserProfileConfig profile;
  profile.CreationGUID = "cg1";
  quarnc::tasks::importer::importcommon::FixedImportEnv env;
  const ahsay6::InstanceLister instances = [] {
    return lib::Result<std::vector<std::string>>(std::vector<std::string>{""});
  };
  ahsay6::ApplyProfile(root, "dev1", profile, env, instances, "Profile.sys");
  CheckStoredPaths(profile, false);
  if (!profile.BackupRules) return;
  constexpr int64_t kDay = 86400;
  for (const auto& [id, rule] : *profile.BackupRules) {
    if (!rule.Schedules) continue;
    for (const auto& s : *rule.Schedules) {
      // As the arithmetic that made it would have it, wrapped or not.
      const auto past = static_cast<int64_t>(s.SecondsPast);
      const auto at = [&] {
        return lib::fmt::Sprintf("schedule of kind %d at %d (offset %d)", s.FrequencyType, past, s.Offset);
      };
      switch (s.FrequencyType) {
        case libquarn::FrequencyTypeDaily:
          FUZZ_CHECK(past >= 0 && past < kDay, at());
          break;
        case libquarn::FrequencyTypeWeekly:
          FUZZ_CHECK(past >= 0 && past < 7 * kDay, at());
          break;
        case libquarn::FrequencyTypeMonthly:
          FUZZ_CHECK(past >= 0 && past < 31 * kDay, at());
          break;
        case libquarn::FrequencyTypePeriodic:
          FUZZ_CHECK(past >= 60 && past <= 366 * kDay && s.Offset >= 0 && s.Offset < past, at());
          break;
        default:
          break;
      }
    }
  }
}

void Ahsay(fuzz::Input& in) {
  ahsay6::ScrambleKey key;
  key.Start = in.Byte();
  key.Step = in.Byte();
  const std::string scrambled(in.Rest());
  std::string bytes = scrambled;
  ahsay6::decryptProfileSysFormat(bytes, key);
  std::string again = bytes;
  ahsay6::decryptProfileSysFormat(again, key);
  FUZZ_CHECK(again == scrambled, lib::fmt::Sprintf("key %d step %d is not its own inverse", key.Start, key.Step));
  auto p = ahsay6::ParseProfile(bytes);
  auto q = ahsay6::ParseProfile(bytes);
  FUZZ_CHECK(p.has_value() == q.has_value(), "two parses of one file disagree");
  if (!p) return;
  FUZZ_CHECK(p->LoginName == q->LoginName && p->Backupsets.size() == q->Backupsets.size(),
             "two parses of one file give other profiles");
  AhsayMapping(*p);
}

void CrashPlan(fuzz::Input& in) {
  auto c = crashplan::ParseServiceConfig(in.Rest());
  if (!c) return;
  for (const auto& set : c->BackupSets) {
    const auto& w = set.Window;
    auto schedules = crashplan::GetSchedule(w, set.Retention.BackupFrequency);
    const uint64_t start = w.Always ? 0 : w.Start;
    const uint64_t end = w.Always ? 86400 : w.End;
    // Runs are at least half an hour apart, on at most seven days.
    const uint64_t perDay = end > start ? (end - start + 1799) / 1800 : 0;
    FUZZ_CHECK(schedules.size() <= 7 * perDay,
               lib::fmt::Sprintf("%d runs for a window of %d to %d", schedules.size(), start, end));
    for (const auto& s : schedules) {
      FUZZ_CHECK(s.SecondsPast >= start && s.SecondsPast < 6 * 86400 + end,
                 lib::fmt::Sprintf("a run at %d for a window of %d to %d", s.SecondsPast, start, end));
    }
    crashplan::GetRetentionPolicy(set.Retention);
  }
  libquarn::UserProfileConfig profile;
  profile.CreationGUID = "cg1";
  quarnc::tasks::importer::importcommon::FixedImportEnv env;
  crashplan::Source src("my.service.xml", "All users", *c, "");
  FUZZ_CHECK(!src.Apply("dev1", profile, env), "the import failed");
  CheckStoredPaths(profile, true);
}

void HomeTxt(fuzz::Input& in) {
  for (const auto& f : ahsay6::HomeListFolders(in.Rest())) {
    FUZZ_CHECK(!f.empty() && f.find_first_of(std::string("\n\0", 2)) == std::string::npos, f);
    FUZZ_CHECK(std::string_view(" \t\r").find(f.front()) == std::string_view::npos &&
                   std::string_view(" \t\r").find(f.back()) == std::string_view::npos,
               f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t which = in.Byte();
  if (which % 4 == 2) {
    HomeTxt(in);
  } else if (which % 2 == 0) {
    Ahsay(in);
  } else {
    CrashPlan(in);
  }
  return 0;
}

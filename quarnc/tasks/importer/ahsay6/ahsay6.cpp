#include "quarnc/tasks/importer/ahsay6/ahsay6.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <pugixml.hpp>

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/registry/registry.h"
#include "lib/sebackup/sebackup.h"

namespace quarnc::tasks::importer::ahsay6 {

Result<std::optional<ScrambleKey>> KeyFromSettings() {
  const char* start = std::getenv(kKeyStartEnv);
  const char* step = std::getenv(kKeyStepEnv);
  if (!start || !*start || !step || !*step) return std::optional<ScrambleKey>();
  auto byte = [](const char* name, const char* text) -> Result<uint8_t> {
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text, &end, 0);
    if (errno || *end || v > 255 || text[0] == '-') {
      return lib::Fail(lib::errors::Errorf("The setting %s must be a number from 0 to 255, not '%s'", name, text));
    }
    return static_cast<uint8_t>(v);
  };
  auto a = byte(kKeyStartEnv, start);
  if (!a) return lib::Fail(a.error());
  auto b = byte(kKeyStepEnv, step);
  if (!b) return lib::Fail(b.error());
  return std::optional<ScrambleKey>(ScrambleKey{*a, *b});
}

void decryptProfileSysFormat(std::string& bytes, ScrambleKey key) {
  uint8_t k = key.Start;
  for (char& c : bytes) {
    c = static_cast<char>(static_cast<uint8_t>(c) ^ k);
    k = static_cast<uint8_t>(k + key.Step);
  }
}

namespace {

// The attributes of each element that have a kind other than text.
struct Kinds {
  std::vector<const char*> YN, Int, Dec;
};

const Kinds kCommonSchedule{{"ENABLED_SKIP_BACKUP"}, {"HOUR", "MINUTE", "DURATION", "BACKUP_INTERVAL"}, {}};

const std::map<std::string, Kinds, std::less<>>& SetChildKinds() {
  static const std::map<std::string, Kinds, std::less<>> m = [] {
    std::map<std::string, Kinds, std::less<>> k;
    k["DAILY_SCHEDULE"] = kCommonSchedule;
    Kinds weekly = kCommonSchedule;
    for (const char* d : {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}) weekly.YN.push_back(d);
    k["WEEKLY_SCHEDULE"] = weekly;
    Kinds monthly = kCommonSchedule;
    monthly.Int.push_back("DATE");
    k["MONTH_SCHEDULE"] = monthly;
    k["CUSTOM_SCHEDULE"] = kCommonSchedule;
    k["FILTER"] = {{"INCLUDE", "ONLY", "APPLY_DIR", "APPLY_FILE"}, {}, {}};
    k["RETENTION_POLICY"] = {{}, {"PERIOD"}, {}};
    k["EXTRA_LOCAL_BACKUP"] = {{"ENABLED", "ZIP", "SKIP_OFFSITE_BACKUP", "SET_LOCAL_COPY_PERMISSION", "ENABLE_RETENTION"},
                               {"PERIOD"},
                               {}};
    k["RUN_BACKUP"] = {{"RUN"}, {}, {}};
    k["FAST_BACKUP"] = {{"ENABLED"}, {}, {}};
    k["ARCHIVE"] = {{"WEEKLY", "MONTHLY", "QUARTERLY", "YEARLY"}, {}, {}};
    k["INTEGRITY_CHECK"] = {{"ENABLED"}, {"START_HOUR", "START_MINUTE"}, {}};
    k["CDP"] = {{"ENABLED_CDP", "EXCLUDE_SYSTEM_FILES", "IDLEBKP_IS_CONSIDER_CPU", "IDLEBKP_IS_CONSIDER_NWK",
                 "IDLEBKP_IS_CONSIDER_IPT"},
                {"CDP_TIME_MARK_INTERVAL", "CDP_MIN_UPDATE_INTERVAL"},
                {"IDLEBKP_CPU_TSH", "IDLEBKP_NWK_TSH", "IDLEBKP_IPT_OBSERVE_FOR_SECOND"}};
    k["ENCRYPTING_KEY"] = {{}, {"LENGTH"}, {}};
    return k;
  }();
  return m;
}

const Kinds kUser{{"ENABLED_MSSQL", "ENABLED_MSEXCHANGE", "ENABLED_ORACLE", "ENABLED_LOTUS_DOMINO", "ENABLED_LOTUS_NOTES",
                   "ENABLED_MYSQL", "ENABLED_DELTA_BLOCK", "ENABLED_DELTA_MERGE", "ENABLED_SHADOW_COPY",
                   "ENABLED_OFFLINE_BACKUP", "ENABLED_LOGOUT_BACKUP", "ENABLED_EXCHANGE_MAILBOX", "ENABLED_NAS_CLIENT",
                   "ENABLED_CDP", "ENABLED_WIN_SERVER_2008_BARE_METAL", "ENABLED_SHADOWPROTECT_BARE_METAL",
                   "ENABLED_MS_VM", "ENABLED_VMWARE"},
                  {},
                  {}};
const Kinds kBackupset{{"ENABLED_SHADOW_COPY", "WIN_FOLLOW_LINK", "VMWARE_AUTO_ENABLE_CBT", "BACKUP_SYSTEM_STATE",
                        "ENABLE_DELTA_BLOCK", "ENABLED_DELTA_MERGE", "DELETE_TEMP_FILE", "BSET_UPLOAD_PERMISSION",
                        "ENABLED_LOGOUT_BACKUP", "ENABLED_OFFLINE_BACKUP", "OFFLINE_SHOW_REMINDER"},
                       {},
                       {}};
const Kinds kRetentionSetting{{"OVER_LAP_SENSITIVE"}, {}, {}};
const Kinds kPeriodSetting{{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"},
                           {"NUMBERS_TO_KEEP", "DAY", "WEEK", "MONTH", "YEAR"},
                           {}};

struct Reader {
  Error err;

  void fail(Error e) {
    if (!err) err = std::move(e);
  }
  bool YN(pugi::xml_node n, const char* name) {
    std::string_view v = n.attribute(name).value();
    if (v.empty() || v == "N") return false;
    if (v == "Y") return true;
    fail(lib::errors::Errorf("Unexpected value '%s' for field '%s' (expected Y/N)", v, name));
    return false;
  }
  int64_t Int(pugi::xml_node n, const char* name) {
    std::string v = n.attribute(name).value();
    if (v.empty()) return 0;
    size_t i = (v[0] == '-' || v[0] == '+') ? 1 : 0;
    char* end = nullptr;
    errno = 0;
    long long x = std::strtoll(v.c_str(), &end, 10);
    if (i == v.size() || v.find_first_not_of("0123456789", i) != std::string::npos || errno == ERANGE) {
      fail(lib::errors::Errorf("Unexpected value '%s' for field '%s' (expected integer)", v, name));
      return 0;
    }
    return x;
  }
  void Dec(pugi::xml_node n, const char* name) {
    std::string v = n.attribute(name).value();
    if (v.empty()) return;
    char* end = nullptr;
    std::strtod(v.c_str(), &end);
    const bool plain = v.find_first_not_of("+-.0123456789eE") == std::string::npos;
    if (!plain || end != v.c_str() + v.size()) {
      fail(lib::errors::Errorf("Unexpected value '%s' for field '%s' (expected decimal)", v, name));
    }
  }
  void Check(pugi::xml_node n, const Kinds& k) {
    for (const char* a : k.YN) YN(n, a);
    for (const char* a : k.Int) Int(n, a);
    for (const char* a : k.Dec) Dec(n, a);
  }
};

std::string Attr(pugi::xml_node n, const char* name) { return n.attribute(name).value(); }

void ReadCommon(Reader& r, pugi::xml_node n, ScheduleCommon& s) {
  s.Name = Attr(n, "NAME");
  s.BackupType = Attr(n, "BACKUP_TYPE");
  s.Hour = r.Int(n, "HOUR");
  s.Minute = r.Int(n, "MINUTE");
  s.Interval = r.Int(n, "BACKUP_INTERVAL");
}

}  // namespace

std::vector<std::string> HomeListFolders(std::string_view text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    const char* ws = "\r\n\t ";
    size_t a = line.find_first_not_of(ws);
    if (a == std::string_view::npos || line.find('\0') != std::string_view::npos) continue;
    out.emplace_back(line.substr(a, line.find_last_not_of(ws) - a + 1));
  }
  return out;
}

Result<ProfileRoot> ParseProfile(std::string_view xml) {
  if (auto at = importcommon::NulCharacterAt(xml))
    return lib::Fail(lib::errors::Errorf("XML syntax error at offset %d: the document holds a NUL character", *at));
  pugi::xml_document doc;
  pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
  if (!res) return lib::Fail(lib::errors::Errorf("XML syntax error at offset %d: %s", res.offset, res.description()));
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "ROOT") {
    return lib::Fail(lib::errors::Errorf("expected element type <ROOT> but have <%s>", root.name()));
  }
  Reader r;
  ProfileRoot p;
  pugi::xml_node user = root.child("USER");
  r.Check(user, kUser);
  p.LoginName = Attr(user, "LOGIN_NAME");
  p.Alias = Attr(user, "ALIAS");
  for (pugi::xml_node bs : root.children("BACKUP_SET")) {
    r.Check(bs, kBackupset);
    Backupset s;
    s.Name = Attr(bs, "NAME");
    s.Type = Attr(bs, "TYPE");
    s.AdminUsername = Attr(bs, "ADMIN_USERNAME");
    s.AdminPassword = Attr(bs, "ADMIN_PASSWORD");
    s.WorkingDir = Attr(bs, "WORKING_DIR");
    s.TnsPort = Attr(bs, "TNS_PORT");
    s.OracleHost = Attr(bs, "ORACLE_HOST");
    s.NotesIni = Attr(bs, "NOTES_INI");
    s.LanDomain = Attr(bs, "LAN_DOMAIN");
    s.LanUsername = Attr(bs, "LAN_USERNAME");
    s.LanPassword = Attr(bs, "LAN_PASSWORD");
    s.ScheduleHost = Attr(bs, "SCHEDULE_HOST");
    s.EnabledShadowCopy = r.YN(bs, "ENABLED_SHADOW_COPY");
    for (pugi::xml_node c : bs.children()) {
      std::string_view name = c.name();
      if (auto k = SetChildKinds().find(name); k != SetChildKinds().end()) r.Check(c, k->second);
      if (name == "SEL-SOURCE") {
        s.SelSource.push_back(c.child_value());
      } else if (name == "DE-SOURCE") {
        s.DeSource.push_back(c.child_value());
      } else if (name == "DAILY_SCHEDULE") {
        ReadCommon(r, c, s.Daily.emplace_back());
      } else if (name == "WEEKLY_SCHEDULE") {
        WeeklySchedule& w = s.Weekly.emplace_back();
        ReadCommon(r, c, w);
        const char* days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
        for (int d = 0; d < 7; d++) w.Days[d] = r.YN(c, days[d]);
      } else if (name == "MONTH_SCHEDULE") {
        MonthlySchedule& m = s.Monthly.emplace_back();
        ReadCommon(r, c, m);
        m.Date = r.Int(c, "DATE");
      } else if (name == "CUSTOM_SCHEDULE") {
        CustomSchedule& cs = s.Custom.emplace_back();
        ReadCommon(r, c, cs);
        cs.Date = Attr(c, "DATE");
      } else if (name == "FILTER") {
        Filter& f = s.Filters.emplace_back();
        f.Type = Attr(c, "TYPE");
        f.Include = r.YN(c, "INCLUDE");
        f.Only = r.YN(c, "ONLY");
        f.ApplyDir = r.YN(c, "APPLY_DIR");
        f.ApplyFile = r.YN(c, "APPLY_FILE");
        for (pugi::xml_node pat : c.children("PATTERN")) f.Patterns.push_back(pat.child_value());
      } else if (name == "RETENTION_POLICY") {
        s.Retention.push_back({Attr(c, "UNIT"), r.Int(c, "PERIOD")});
        for (pugi::xml_node rs : c.children("RETENTION_SETTING")) {
          r.Check(rs, kRetentionSetting);
          for (pugi::xml_node st : rs.children("SETTING")) r.Check(st, kPeriodSetting);
        }
      } else if (name == "PRE_CMD" || name == "POST_CMD") {
        (name == "PRE_CMD" ? s.PreCmd : s.PostCmd).push_back({Attr(c, "PATH"), Attr(c, "WORKING_DIR")});
      } else if (name == "EXTRA_LOCAL_BACKUP") {
        s.ExtraLocal.push_back({r.YN(c, "ENABLED"), r.YN(c, "SKIP_OFFSITE_BACKUP"), Attr(c, "BACKUP_TO")});
      }
    }
    p.Backupsets.push_back(std::move(s));
  }
  if (r.err) return lib::Fail(r.err);
  return p;
}

std::string Source::Name() const {
  std::string who = profile_.Alias;
  if (profile_.Alias != profile_.LoginName) who += " [" + profile_.LoginName + "]";
  return "\"" + who + "\" (Ahsay" + (isOBM_ ? "OBM" : "ACB") + " 6.x or compatible)";
}

Error Source::Apply(const std::string& deviceID, libquarn::UserProfileConfig& profile, ImportEnvironment& env) {
  ApplyProfile(profile_, deviceID, profile, env, {}, filepath_);
  return {};
}

namespace {

constexpr std::string_view kSchedulerSuffix = "bin\\Scheduler.exe";

// A Windows-rooted path of the other product maps through the drives folder.
std::string LocalPath(const std::string& path) {
  if (lib::fs::IsDriveRooted(path)) {
    if (auto p = lib::fs::DrivePath(path)) return *p;
  }
  return path;
}

std::optional<std::string> ReadTrusted(const std::string& root, const std::string& file) {
  if (!importcommon::TrustedFile(root, file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

Result<std::string> Finder::appInstallDir() {
  auto key = lib::registry::Key::Open(lib::registry::Root::kLocalMachine,
                                      "SYSTEM\\CurrentControlSet\\Services\\OBScheduler", lib::registry::kQueryValue);
  if (!key) return lib::Fail(key.error());
  auto v = key->GetStringValue("ImagePath");
  if (!v) return lib::Fail(v.error());
  if (!v->ends_with(kSchedulerSuffix)) {
    return lib::Fail(lib::errors::New("expected OBScheduler service to end in " + std::string(kSchedulerSuffix)));
  }
  return v->substr(0, v->size() - kSchedulerSuffix.size());
}

Result<std::vector<std::string>> Finder::potentialLocations() const {
  std::set<std::string> out = {"/root/.obm", "/root/.acb"};
  auto addUnder = [&](const char* env) {
    const char* v = std::getenv(env);
    if (!v || !*v) return;
    out.insert(lib::fs::Join(v, ".obm"));
    out.insert(lib::fs::Join(v, ".acb"));
  };
  addUnder("PROGRAMDATA");
  addUnder("APPDATA");
  auto account = importcommon::CurrentAccount();
  if (!account) return lib::Fail(account.error());
  out.insert(lib::fs::Join(account->Home, ".obm"));
  out.insert(lib::fs::Join(account->Home, ".acb"));
  if (auto dir = appInstallDir()) {
    std::string folder = LocalPath(*dir);
    if (auto text = ReadTrusted(folder, lib::fs::Join(folder, "home.txt"))) {
      for (auto& f : HomeListFolders(*text)) out.insert(std::move(f));
    }
  }
  return std::vector<std::string>(out.begin(), out.end());
}

Result<std::vector<importcommon::SourcePtr>> Finder::ScanNow() {
  auto key = KeyFromSettings();
  if (!key) return lib::Fail(key.error());
  auto folders = potentialLocations();
  if (!folders) return lib::Fail(folders.error());
  std::vector<importcommon::SourcePtr> out;
  // Without the format's key no file can be read: the importer offers nothing.
  if (!*key) return out;
  for (const auto& folder : *folders) {
    const std::string root = LocalPath(folder);
    const std::string file = lib::fs::Join(root, "config/Profile.sys");
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) continue;
    // A file that others could have planted or changed is passed over like one that
    // cannot be opened: its commands would run as this client's service account.
    if (!importcommon::TrustedFile(root, file)) continue;
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return lib::Fail(lib::errors::Errorf("Reading '%s': %s", file, std::strerror(errno)));
    decryptProfileSysFormat(bytes, **key);
    auto parsed = ParseProfile(bytes);
    // The file is named: it blocks every import until it is mended or removed.
    if (!parsed) return lib::Fail(lib::errors::Errorf("Reading '%s': %s", file, parsed.error().Text()));
    out.push_back(std::make_shared<Source>(file, folder.find(".obm") != std::string::npos, std::move(*parsed)));
  }
  return out;
}

std::shared_ptr<Finder> NewAhsay6ImportSourceFinder() {
  lib::sebackup::EnableSEBackupPrivilege().Ignore();
  return std::make_shared<Finder>();
}

}  // namespace quarnc::tasks::importer::ahsay6

/*
 * Writes shell scripts that take the place of database programs, and reads back what those scripts
 * recorded. The constructors put the scripts into a folder that must already exist; code under
 * test then runs them as ordinary executables. Script and C++ side share nothing but files in that
 * folder: "names" and "fail" steer a run, while the ".args" and ".passwords" files grow with each
 * run and are parsed on request.
 */
#include "tests/support/db_standins.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace tests::support {

namespace {

// The body relies on D, which WriteScript sets in the lines before it. The password is recorded
// before the "fail" check, so a run that fails to log in still leaves its password line; tr drops
// the CR of a CRLF line end.
constexpr const char* kScript = R"(
mode=backup; user=""; auth=""; db=""; bm=""; userGiven=""
[ $# -gt 0 ] || { echo "Missing auth mode" >&2; exit 255; }
while [ $# -gt 0 ]; do
  case "$1" in
    --instance) shift; inst="$1";;
    --database) shift; db="$1";;
    --username) shift; user="$1"; userGiven=1;;
    --authmode) shift; auth="$1";
      case "$auth" in windows|native) ;; *) printf "Unknown authentication method '%s'\n" "$auth" >&2; exit 255;; esac;;
    --list) mode=list;;
    --backup) mode=backup;;
    --full|--base|--differential|--log-trunc|--log-notrunc) bm="$1";;
    *) printf "Unknown argument '%s'\n" "$1" >&2; exit 255;;
  esac
  shift
done
[ -n "$auth" ] || { echo "Missing auth mode" >&2; exit 255; }
if [ -n "$userGiven" ]; then
  IFS= read -r pw || true
  printf '%s\n' "$pw" | tr -d '\r' >> "$D/dunmire.passwords"
fi
if [ -e "$D/fail" ]; then
  printf 'Error: Login failed for user.\r\n' | iconv -f UTF-8 -t UTF-16LE >&2
  exit 1
fi
if [ "$mode" = list ]; then
  sed 's/$/\r/' "$D/names" | iconv -f UTF-8 -t UTF-16LE
  exit 0
fi
[ -n "$db" ] || { echo "Database name not supplied" >&2; exit 255; }
i=0; while [ $i -lt 50 ]; do printf 'backup of %s %s\n' "$db" "$bm"; i=$((i+1)); done
)";

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream f(path);
  for (std::string line; std::getline(f, line);) out.push_back(line);
  return out;
}

// The arguments are recorded before the body runs, because a body may shift them away or exit
// early. The folder is pasted between single quotes, so dir must not contain one.
void WriteScript(const std::string& path, const std::string& dir, const std::string& name, const std::string& body) {
  std::ofstream f(path);
  f << "#!/bin/sh\nD='" << dir << "'\n"
    << "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >> \"$D/" << name << ".args\"\n"
    << body << "\n";
  // Closed before anyone can run it: Linux refuses to execute a file that is still open for
  // writing.
  f.close();
  chmod(path.c_str(), 0755);
}

}  // namespace

DunmireStandIn::DunmireStandIn(const std::string& d, const std::vector<std::string>& names) : dir(d) {
  std::ofstream n(dir + "/names");
  for (const auto& name : names) n << name << "\n";
  n.close();
  WriteScript(dir + "/dunmire", dir, "dunmire", kScript);
}

void DunmireStandIn::Fail(bool fail) const {
  if (fail) std::ofstream(dir + "/fail") << "";
  else unlink((dir + "/fail").c_str());
}

std::vector<std::vector<std::string>> RecordedRuns(const std::string& argsFile) {
  // Starts with one open run, and each "--" opens the next. The lines a, b, --, c, -- give {a, b},
  // {c} and an empty run, which is dropped at the end; a missing file therefore gives no runs. An
  // argument that is itself "--" would split its run in two.
  std::vector<std::vector<std::string>> runs(1);
  for (const auto& line : Lines(argsFile)) {
    if (line == "--") runs.emplace_back();
    else runs.back().push_back(line);
  }
  runs.pop_back();
  return runs;
}

std::vector<std::vector<std::string>> DunmireStandIn::Runs() const { return RecordedRuns(dir + "/dunmire.args"); }

MongoStandIns::MongoStandIns(const std::string& d) : dir(d) {
  // Wrong arguments exit with 2 and a failed login with 1, so a test can tell them apart. The
  // marker line is printed before the "fail" check and so precedes the error too.
  WriteScript(dir + "/mongo", dir, "mongo", R"(last=""; prev=""; for a in "$@"; do prev="$last"; last="$a"; done
[ "$1" = --quiet ] && [ "$prev" = --eval ] &&
[ "$last" = 'print("5DB43415-9AFD-4FF6-B26A-19E47E16A408"); db.getMongo().getDBNames()' ] ||
  { echo "stand-in mongo: unexpected arguments" >&2; exit 2; }
echo 5DB43415-9AFD-4FF6-B26A-19E47E16A408
if [ -e "$D/fail" ]; then
  echo "2020-01-02T03:04:05.678+0000 E  QUERY    [js] Error: Authentication failed."; exit 1
fi
printf '[\n\t"admin",\n\t"local"\n]\n')");
  WriteScript(dir + "/mongodump", dir, "mongodump",
              R"(last=""; prev=""; seen=""; for a in "$@"; do [ "$a" = --archive ] && seen=1; prev="$last"; last="$a"; done
[ "$1" = --quiet ] && [ -n "$seen" ] && [ "$prev" = --db ] || { echo "stand-in mongodump: unexpected arguments" >&2; exit 2; }
i=0; while [ $i -lt 100 ]; do printf 'archive of %s\n' "$last"; i=$((i+1)); done)");
}

std::vector<std::string> DunmireStandIn::Passwords() const { return Lines(dir + "/dunmire.passwords"); }

}  // namespace tests::support

/*
 * Writes shell scripts that act on a JSON file of services, and reads back what their runs left
 * behind. The scripts take the fixture's path from QUARN_SERVICES_FILE and not from the
 * constructor, so that variable must name the same file for Names() and FailDelete() to concern
 * the services the scripts work on.
 */
#include "tests/support/service_standins.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "lib/json/record.h"
#include "lib/services/services.h"

namespace tests::support {

namespace {

void Script(const std::string& path, const std::string& body) {
  // The stream is a temporary that closes at the end of this statement, so the script is complete
  // on disk before it is made executable.
  std::ofstream(path) << "#!/bin/sh\n"
                      << "echo \"$*\" >> \"$(dirname \"$0\")/$(basename \"$0\").runs\"\n"
                      << "f=\"$QUARN_SERVICES_FILE\"\n"
                      << body;
  ::chmod(path.c_str(), 0755);
}

}  // namespace

ServiceStandIns::ServiceStandIns(const std::string& d, const std::string& f, const std::string& servicesJson)
    : dir(d), fixture(f) {
  std::filesystem::create_directories(dir);
  std::ofstream(fixture) << servicesJson;
  // With -e, jq exits non-zero when select yields nothing; that is how an unknown name reaches the
  // exit with 1.
  Script(dir + "/corvane.exe",
         "[ \"$1\" = get ] && [ \"$3\" = AppParameters ] || { echo \"usage: corvane get NAME AppParameters\" >&2; exit 2; }\n"
         "jq -e --arg n \"$2\" '.Services[] | select(.Name == $n)' \"$f\" >/dev/null || "
         "{ echo \"The specified service does not exist.\" >&2; exit 1; }\n"
         "jq -r --arg n \"$2\" '.Services[] | select(.Name == $n) | .AppParameters' \"$f\"\n");
  // The shell would empty the fixture before jq read it if the output went straight there, so the
  // result goes to a second file that replaces the fixture only when jq succeeds.
  Script(dir + "/net.exe",
         "jq --arg n \"$2\" '.Services |= map(if .Name == $n then .State = \"stopped\" else . end)' \"$f\" > \"$f.new\" "
         "&& mv \"$f.new\" \"$f\"\n");
  // The refusal comes before the edit, so a failed delete leaves the service listed.
  Script(dir + "/sc.exe",
         "if [ -e \"$f.scfail\" ]; then echo \"[SC] DeleteService FAILED 5: Access is denied.\"; exit 5; fi\n"
         "jq --arg n \"$2\" '.Services |= map(select(.Name != $n))' \"$f\" > \"$f.new\" && mv \"$f.new\" \"$f\"\n");
}

std::vector<std::string> ServiceStandIns::Names() const {
  std::ifstream in(fixture);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  lib::services::ServiceList l;
  std::vector<std::string> out;
  if (lib::json::Unmarshal(text, l)) return out;
  for (const auto& s : l.Services) out.push_back(s.Name);
  return out;
}

void ServiceStandIns::FailDelete(bool fail) const {
  if (fail) {
    std::ofstream(fixture + ".scfail") << "";
  } else {
    std::filesystem::remove(fixture + ".scfail");
  }
}

// Takes the script's full file name: "sc.exe" reads sc.exe.runs. A program that has not run has no
// such file and gives an empty list.
std::vector<std::string> ServiceStandIns::Runs(const std::string& program) const {
  std::vector<std::string> out;
  std::ifstream in(dir + "/" + program + ".runs");
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace tests::support

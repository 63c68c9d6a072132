/*
 * Turns an account's stored profile into the environment the engine needs for a vault, and
 * restores a snapshot with such an environment. Both functions check with EXPECT, so a failed
 * check is recorded and the function goes on.
 */
#include "tests/support/profile_vault.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/fmt/sprintf.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"
#include "tests/support/torvik_run.h"

namespace tests::support {

std::map<std::string, std::string> ProfileVaultEnv(const BackupServer& srv, const std::string& user,
                                                   const std::string& password, const std::string& destID,
                                                   const std::string& folder) {
  libquarn::UserProfileConfig p;
  EXPECT_FALSE(p.InitFromJSON(srv.Profile(user)->JSON));
  const auto& v = p.Destinations->at(destID);
  auto e = VaultEnv(lib::fmt::Sprintf(R"({"DestinationType":1002,"LocalcopyPath":"%s"})", folder));
  // The profile keeps this key encrypted with the account password, beside the number of the
  // method used. Set after VaultEnv, it replaces any value given there.
  e["QUARN_ENGINE1_PASSWORD"] =
      libquarn::crypto::DecryptString(v.EncryptedEncryptionKey, password, int(v.EncryptionKeyEncryptionMethod)).value();
  return e;
}

std::map<std::string, std::string> RestoreFilesByName(const std::map<std::string, std::string>& env,
                                                      const std::string& snapshot, const std::string& dst) {
  TorvikRun r = RunEngine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", snapshot}, env);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  std::map<std::string, std::string> out;
  // recursive_directory_iterator would throw on a missing folder.
  if (!std::filesystem::exists(dst)) return out;
  // Keyed by file name alone: of a/x.txt and b/x.txt only one content is kept.
  for (const auto& f : std::filesystem::recursive_directory_iterator(dst))
    if (f.is_regular_file()) out[f.path().filename()] = ReadWhole(f.path());
  return out;
}

}  // namespace tests::support

// The account actions and the job and storage-provider queries of "torvik cmd", run as
// a child against the test backup server, with the credentials as the GUI passes them:
// "-Username", "-Server" and the password as the first line of standard input.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/value.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"
#include "tests/support/backup_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::BackupServer;
using tests::support::Fault;
using tests::support::TorvikRun;

constexpr const char* kUser = "tester01";
constexpr const char* kPassword = "pw123456";
constexpr const char* kVaultKey = "the-vault-key-0123456789";
constexpr const char* kPlaceholder = "QUARN_SET_ENABLE_PASSWORD_RECOVERY";

class TorvikAccount : public testing::Test {
 protected:
  void SetUp() override {
    sealedKey_ = libquarn::crypto::EncryptString(kVaultKey, kPassword, libquarn::crypto::kFormatMethodARecoverable)
                     .value();
    srv_.AddAccount(kUser, kPassword, Profile("en_US"));
    ASSERT_FALSE(srv_.Start());
    // As the issue's command line gives it: without the final "/".
    server_ = srv_.URL().substr(0, srv_.URL().size() - 1);
  }
  std::string Profile(const std::string& language) const {
    return lib::fmt::Sprintf(
        R"({"Username":"%s","LanguageCode":"%s","Destinations":{"vault-1":{"Description":"Vault one",)"
        R"("EncryptionKeyEncryptionMethod":2002,"EncryptedEncryptionKey":"%s"}},"PasswordFormat":0})",
        kUser, language, sealedKey_);
  }
  // "cmd" with the action, the credentials and the given flags; the password line
  // comes first on standard input, the action's own input after it.
  TorvikRun Cmd(const std::string& action, std::vector<std::string> flags = {}, const std::string& input = "",
                const std::string& password = kPassword) {
    std::vector<std::string> args{"cmd", "-Action=" + action, "-Username=" + std::string(kUser),
                                  "-Server=" + server_, "-PasswordOnStdin"};
    args.insert(args.end(), flags.begin(), flags.end());
    return tests::support::RunTorvik(args, Env(), password + "\n" + input);
  }
  std::map<std::string, std::string> Env() const {
    return {{"QUARN_REGISTRY_FILE", tmp_ / "registry.json"}, {"QUARN_PIPE_DIR", tmp_.Path()}};
  }
  libquarn::UserProfileConfig Stored() {
    libquarn::UserProfileConfig p;
    EXPECT_FALSE(p.InitFromJSON(srv_.Profile(kUser)->JSON));
    return p;
  }

  tests::support::TempDir tmp_{"tacct"};
  BackupServer srv_;
  std::string server_, sealedKey_;
};

TEST_F(TorvikAccount, CheckAuth) {
  TorvikRun r = Cmd("check-auth");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Authentication OK\n");
  EXPECT_EQ(r.err, "WARNING: The server address uses http://: the login key and job data travel unencrypted\n");
  // The front end's fetch is the only request, and it names this device.
  auto calls = srv_.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Path, "api/v1/user/get-profile-and-hash");
  EXPECT_EQ(calls[0].Field("DeviceID").size(), 40u);

  r = Cmd("check-auth", {}, "", "wrong-password");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("\nBad login\n"), std::string::npos) << r.err;

  // Without the front end's fetch the action's own failure text shows.
  r = Cmd("check-auth", {"-EnsureConnectionForValidation=false"}, "", "wrong-password");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\nAuthentication error\n"), std::string::npos) << r.err;
}

TEST_F(TorvikAccount, TheStreamLineAndThePasswordLine) {
  // A parent writes the stream line, then the password line, into one input.
  const std::string line = lib::encoding::base64::EncodeToString(
      R"(["cmd","-Action=check-auth","-Username=tester01","-Server=)" + server_ + R"(","-PasswordOnStdin"])");
  TorvikRun r = tests::support::RunTorvik({"stream"}, Env(), line + "\r\n" + kPassword + "\r\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Authentication OK\n");
}

TEST_F(TorvikAccount, GetProfilePrintsTheRepairedProfileIndented) {
  TorvikRun r = Cmd("get-profile");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\n  \"Username\": \"tester01\",\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n  \"Destinations\": {\n    \"vault-1\": {\n      \"Description\": \"Vault one\",\n"),
            std::string::npos)
      << r.out;
  // Filled in by the repair after the fetch.
  EXPECT_NE(r.out.find("\n  \"LocalTimezone\": \"UTC\",\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - 3), "\n}\n");
  // The printed text is the profile itself, once indentation is taken away.
  libquarn::UserProfileConfig printed;
  EXPECT_FALSE(printed.InitFromJSON(r.out));
  EXPECT_EQ(printed.Destinations->at("vault-1").EncryptedEncryptionKey, sealedKey_);
  // The handler used the profile that the front end fetched.
  EXPECT_EQ(srv_.Calls("api/v1/user/get-profile-and-hash").size(), 1u);
}

TEST_F(TorvikAccount, SetProfileStoresOnTheFetchedHash) {
  const std::string before = srv_.Profile(kUser)->Hash;
  TorvikRun r = Cmd("set-profile", {},
                    R"({"Username":"tester01","AccountName":"Renamed","PasswordRecovery":")" +
                        std::string(kPlaceholder) + R"("})");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  auto sets = srv_.Calls("api/v1/user/set-profile-hash");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].Field("ProfileHash"), before);
  libquarn::UserProfileConfig stored = Stored();
  EXPECT_EQ(stored.AccountName, "Renamed");
  // The placeholder asks for the recovery key of this invocation's password.
  EXPECT_EQ(stored.PasswordRecovery, libquarn::crypto::PassToRKEY(kPassword).value());

  // Only the exact placeholder does. (With a vault whose key the text does not open,
  // so that the recovery key is not valid and no upgrade renews it.)
  for (std::string text : {std::string("quarn_set_enable_password_recovery"), std::string(kPlaceholder) + "X"}) {
    std::string profile = Profile("en_US");
    profile.insert(profile.size() - 1, R"(,"PasswordRecovery":")" + text + R"(")");
    r = Cmd("set-profile", {}, profile);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Stored().PasswordRecovery, text);
  }
}

TEST_F(TorvikAccount, SetProfileRefusals) {
  const auto before = srv_.Profile(kUser);
  TorvikRun r = Cmd("set-profile", {}, "");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\nInvalid profile supplied ("), std::string::npos) << r.err;
  r = Cmd("set-profile", {}, R"({"Username": 5})");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\nInvalid profile supplied ("), std::string::npos) << r.err;
  EXPECT_TRUE(srv_.Calls("api/v1/user/set-profile-hash").empty());

  // The profile changed on the server after this process fetched it: the fetch saw
  // a hash the server no longer has.
  srv_.Script("api/v1/user/get-profile-and-hash",
              BackupServer::RawBody(R"({"Status":200,"ProfileHash":"hash-before-the-change","Profile":)" +
                                    before->JSON + "}"));
  r = Cmd("set-profile", {}, R"({"Username":"tester01","AccountName":"Mine"})");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("\nCouldn't save profile to server (The profile was changed in the meantime)\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(srv_.Profile(kUser)->JSON, before->JSON);
  EXPECT_EQ(srv_.Profile(kUser)->Hash, before->Hash);
}

// A member nested far deeper than any profile, from the server or from the caller: the
// reading ends with its error, and nothing is stored.
TEST_F(TorvikAccount, DeeplyNestedProfileMembersAreRefused) {
  const std::string deep = std::string(30000, '[') + std::string(30000, ']');
  std::string hostile = Profile("en_US");
  hostile.insert(hostile.size() - 1, R"(,"Extra":)" + deep);
  srv_.SetProfile(kUser, hostile);
  TorvikRun r = Cmd("get-profile", {"-ExtraData", "hash"});
  EXPECT_EQ(r.code, 1) << r.err.substr(0, 300);
  EXPECT_NE(r.err.find("nested deeper than 1000 levels"), std::string::npos) << r.err.substr(0, 300);

  srv_.SetProfile(kUser, Profile("en_US"));
  const auto before = srv_.Profile(kUser);
  r = Cmd("set-profile", {"-ExtraData", before->Hash}, R"({"Username":"tester01","Extra":)" + deep + "}");
  EXPECT_EQ(r.code, 1) << r.err.substr(0, 300);
  EXPECT_NE(r.err.find("nested deeper than 1000 levels"), std::string::npos) << r.err.substr(0, 300);
  EXPECT_TRUE(srv_.Calls("api/v1/user/set-profile-hash").empty());
  EXPECT_EQ(srv_.Profile(kUser)->JSON, before->JSON);
}

// With "-ExtraData" the two actions carry the hash a caller's copy is based on, and the
// members of the profile that this program's model lacks travel through both unchanged.
TEST_F(TorvikAccount, ProfileWithItsHash) {
  std::string withUnknown = Profile("en_US");
  withUnknown.insert(withUnknown.size() - 1, R"(,"Extra":{"kept":[1,2]})");
  withUnknown.replace(withUnknown.find(R"("Description":"Vault one")"), 25,
                      R"("Description":"Vault one","VaultExtra":"x")");
  srv_.SetProfile(kUser, withUnknown);
  const std::string hash = srv_.Profile(kUser)->Hash;

  TorvikRun r = Cmd("get-profile", {"-ExtraData", "hash"});
  ASSERT_EQ(r.code, 0) << r.err;
  const size_t line = r.out.rfind("\n}\nProfileHash ");
  ASSERT_NE(line, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(line + 3), "ProfileHash " + hash + "\n");
  auto printed = lib::json::Value::Parse(r.out.substr(0, line + 2)).value();
  EXPECT_EQ(printed.Find("Extra")->Encode(), R"({"kept":[1,2]})");
  EXPECT_EQ(printed.Find("Destinations")->Find("vault-1")->Find("VaultExtra")->Text(), "x");
  // Still the repaired profile.
  EXPECT_EQ(printed.Find("LocalTimezone")->Text(), "UTC");

  // Stored over the hash given, not the one this process fetched; the new hash printed.
  std::string edited = r.out.substr(0, line + 2);
  edited.replace(edited.find("\"Vault one\""), 11, "\"Renamed\"");
  r = Cmd("set-profile", {"-ExtraData", hash}, edited);
  ASSERT_EQ(r.code, 0) << r.err;
  auto sets = srv_.Calls("api/v1/user/set-profile-hash");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].Field("ProfileHash"), hash);
  const auto stored = srv_.Profile(kUser);
  EXPECT_EQ(r.out, "ProfileHash " + stored->Hash + "\n");
  auto storedJSON = lib::json::Value::Parse(stored->JSON).value();
  EXPECT_EQ(storedJSON.Find("Extra")->Encode(), R"({"kept":[1,2]})");
  const lib::json::Value* vault = storedJSON.Find("Destinations")->Find("vault-1");
  EXPECT_EQ(vault->Find("Description")->Text(), "Renamed");
  EXPECT_EQ(vault->Find("VaultExtra")->Text(), "x");

  // A copy based on a hash the server no longer has is refused, and nothing changes.
  r = Cmd("set-profile", {"-ExtraData", hash}, edited);
  EXPECT_EQ(r.code, 1);
  // The server's hash, which tells the caller that its copy is stale.
  EXPECT_EQ(r.out, "ProfileHash " + stored->Hash + "\n");
  EXPECT_NE(r.err.find("\nCouldn't save profile to server (The profile was changed in the meantime)\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(srv_.Profile(kUser)->JSON, stored->JSON);
  EXPECT_EQ(srv_.Profile(kUser)->Hash, stored->Hash);
}

// A profile of 100,000 Storage Vaults, each with a member the model lacks: printed with
// its hash, every one kept, in one pass over the profile's members (a lookup by a pass
// over all of them for each took hours for this many).
TEST_F(TorvikAccount, ProfileWithItsHashOfManyVaults) {
  constexpr int kVaults = 100000;
  std::string vaults;
  for (int i = 0; i < kVaults; ++i) {
    if (i) vaults += ',';
    vaults += lib::fmt::Sprintf(R"("vault-%d":{"Description":"Vault %d","VaultExtra":"x%d"})", i, i, i);
  }
  std::string many = Profile("en_US");
  const std::string one = R"("vault-1":{"Description":"Vault one",)";
  const size_t at = many.find(one);
  ASSERT_NE(at, std::string::npos);
  many.insert(at, vaults + ",");
  many.replace(many.find(one), one.size(), R"("vault-one":{"Description":"Vault one",)");
  srv_.SetProfile(kUser, many);
  TorvikRun r = Cmd("get-profile", {"-ExtraData", "hash"});
  ASSERT_EQ(r.code, 0) << r.err.substr(0, 300);
  const size_t line = r.out.rfind("\n}\nProfileHash ");
  ASSERT_NE(line, std::string::npos);
  auto printed = lib::json::Value::Parse(r.out.substr(0, line + 2)).value();
  const lib::json::Value* dests = printed.Find("Destinations");
  ASSERT_NE(dests, nullptr);
  EXPECT_EQ(dests->AsObject().size(), size_t{kVaults} + 1);
  for (int i : {0, kVaults / 2, kVaults - 1}) {
    const lib::json::Value* v = dests->Find("vault-" + std::to_string(i));
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(v->Find("VaultExtra")->Text(), "x" + std::to_string(i));
  }
}

TEST_F(TorvikAccount, ChangePassword) {
  const auto before = srv_.Profile(kUser);
  TorvikRun r = Cmd("change-password", {}, "short\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\nThe account password should be at least 8 characters.\n"), std::string::npos) << r.err;
  r = Cmd("change-password", {}, "seven77\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(srv_.Calls("api/v1/user/set-profile-hash").empty());
  EXPECT_EQ(srv_.Profile(kUser)->JSON, before->JSON);

  // The new password's line ends in a carriage return and a line feed: neither is
  // part of it.
  const size_t fetches = srv_.Calls("api/v1/user/get-profile-and-hash").size();
  r = Cmd("change-password", {}, "newpass9\r\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The edit was based on a fetch of its own, after the front end's.
  EXPECT_EQ(srv_.Calls("api/v1/user/get-profile-and-hash").size(), fetches + 2);
  EXPECT_EQ(srv_.Calls("api/v1/user/set-profile-hash").size(), 1u);
  libquarn::UserProfileConfig stored = Stored();
  EXPECT_EQ(stored.PasswordFormat, 102);
  EXPECT_TRUE(stored.CheckPass_Password("newpass9"));
  EXPECT_FALSE(stored.CheckPass_Password(kPassword));
  const auto& vault = stored.Destinations->at("vault-1");
  EXPECT_EQ(vault.EncryptionKeyEncryptionMethod, 2002u);
  EXPECT_EQ(libquarn::crypto::DecryptString(vault.EncryptedEncryptionKey, "newpass9", 2002).value(), kVaultKey);
  // The format has no password check, so the old password may by chance decrypt to
  // other bytes; it never yields the key.
  auto withOld = libquarn::crypto::DecryptString(vault.EncryptedEncryptionKey, kPassword, 2002);
  EXPECT_TRUE(!withOld || *withOld != kVaultKey);
  EXPECT_EQ(vault.Description, "Vault one");

  // Once the server logs in with the new password, the next change reads a new
  // password whose line ends without a line feed.
  srv_.AddAccount(kUser, "newpass9", srv_.Profile(kUser)->JSON);
  r = Cmd("change-password", {}, "third-one-99", "newpass9");
  ASSERT_EQ(r.code, 0) << r.err;
  stored = Stored();
  EXPECT_TRUE(stored.CheckPass_Password("third-one-99"));
  EXPECT_EQ(libquarn::crypto::DecryptString(stored.Destinations->at("vault-1").EncryptedEncryptionKey, "third-one-99",
                                            2002)
                .value(),
            kVaultKey);
}

TEST_F(TorvikAccount, ProfileLanguageForTheRestOfTheRun) {
  srv_.SetProfile(kUser, Profile("fr_FR"));
  TorvikRun r = Cmd("no-such-action");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\nLe paramètre d'action n'est pas valide (essayez --help)\n"), std::string::npos) << r.err;

  srv_.SetProfile(kUser, Profile("fr"));
  r = Cmd("no-such-action", {}, "", kPassword);
  EXPECT_NE(r.err.find("\nThe action parameter was invalid (try --help)\n"), std::string::npos) << r.err;

  // No fetch at all: the language of the environment stays.
  srv_.SetProfile(kUser, Profile("fr_FR"));
  size_t before = srv_.Calls().size();
  auto env = Env();
  r = tests::support::RunTorvik({"cmd", "-Action=no-such-action", "-Username=tester01", "-Server=" + server_,
                                 "-EnsureConnectionForValidation=false"},
                                env, "");
  EXPECT_NE(r.err.find("The action parameter was invalid (try --help)\n"), std::string::npos) << r.err;
  EXPECT_EQ(srv_.Calls().size(), before);
}

TEST_F(TorvikAccount, DeviceRegisterAndNews) {
  TorvikRun r = Cmd("device-register", {"-FriendlyName=Office PC", "-EnsureConnectionForValidation=false"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Device registered\n");
  auto devices = srv_.Devices(kUser);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].FriendlyName, "Office PC");
  EXPECT_EQ(devices[0].ID.size(), 40u);
  EXPECT_TRUE(srv_.Calls("api/v1/user/get-profile-and-hash").empty());

  // A refusal is the server's message alone.
  r = Cmd("device-register", {"-EnsureConnectionForValidation=false"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("\nA device name is required\n"), std::string::npos) << r.err;
  srv_.Script("api/v1/user/device/add", BackupServer::Envelope(200, ""));
  r = Cmd("device-register", {"-FriendlyName=x"});
  EXPECT_EQ(r.out, "\n");

  const std::string news = "[\n  {\"Title\": \"One\"},\n  {\"Title\": \"Two\"}\n]";
  srv_.SetNews(news);
  r = Cmd("get-news");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, news + "\n");
}

TEST_F(TorvikAccount, JobQueriesPrintTheRepliesAsTheyCame) {
  libquarn::BackupJobDetail d;
  d.SourceGUID = "S1";
  const std::string id = srv_.AddJob(kUser, d, BackupServer::ParseJobLog("100|I|ok\n200|W|a|b\n"));

  TorvikRun r = Cmd("list-jobs");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(id), std::string::npos);
  EXPECT_EQ(r.out.back(), '\n');
  EXPECT_TRUE(srv_.Calls("api/v1/user/get-jobs-for-custom-search").empty());

  r = Cmd("list-jobs", {"-Source=S1"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto searches = srv_.Calls("api/v1/user/get-jobs-for-custom-search");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].Field("Query"),
            R"({"ClauseType":"","RuleField":"BackupJobDetail.SourceGUID","RuleOperator":"str_eq","RuleValue":"S1"})");
  EXPECT_EQ(srv_.Calls("api/v1/user/get-jobs").size(), 1u);

  r = Cmd("job-properties", {"-Job=" + id});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{", 0), 0u);
  EXPECT_NE(r.out.find(id), std::string::npos);
  // The log comes as the server keeps it: one "unix|letter|message" line per entry.
  r = Cmd("job-detail", {"-Job=" + id});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "100|I|ok\n200|W|a|b\n\n");

  // A body that is not JSON is still printed byte for byte.
  srv_.Script("api/v1/user/get-job-properties", BackupServer::RawBody("line one\r\nline two\n"));
  r = Cmd("job-properties");
  EXPECT_EQ(r.out, "line one\r\nline two\n\n");
  EXPECT_EQ(srv_.Calls("api/v1/user/get-job-properties").back().Field("JobID"), "");

  struct Case {
    std::string action, path, text;
  };
  const Case failures[] = {
      {"list-jobs", "api/v1/user/get-jobs", "Error retrieving job information (HTTP 500)"},
      {"job-detail", "api/v1/user/get-job-log", "Error retrieving log information (HTTP 500)"},
      {"job-properties", "api/v1/user/get-job-properties", "HTTP 500"},
      {"list-storage-providers", "api/v1/user/request-bucket-options", "Error retrieving provider list: HTTP 500"},
  };
  for (const auto& c : failures) {
    srv_.Script(c.path, Fault::WithStatus(500, "oops"));
    r = Cmd(c.action);
    EXPECT_EQ(r.code, 1) << c.action;
    EXPECT_EQ(r.out, "") << c.action;
    EXPECT_NE(r.err.find("\n" + c.text + "\n"), std::string::npos) << c.action << ": " << r.err;
  }
}

TEST_F(TorvikAccount, StorageProviders) {
  srv_.SetProviders(R"([{"ID":"p1","Name":"Provider One"}])");
  TorvikRun r = Cmd("list-storage-providers");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "[{\"ID\":\"p1\",\"Name\":\"Provider One\"}]\n");

  r = Cmd("request-storage", {"-StorageProvider=p1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.size(), 37u);  // the new vault's ID and a line feed
  auto calls = srv_.Calls("api/v1/user/request-bucket");
  ASSERT_EQ(calls.size(), 1u);
  // The address as the front end completed it.
  EXPECT_EQ(calls[0].Field("SelfAddress"), server_ + "/");
  EXPECT_EQ(srv_.RequestedStorage(kUser), std::vector<std::string>{"p1"});

  srv_.Script("api/v1/user/request-bucket", BackupServer::Envelope(403, "Not allowed for this account"));
  r = Cmd("request-storage", {"-StorageProvider=p1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  // The error's own text ends in a line feed; the program adds its own.
  EXPECT_NE(r.err.find("\n403: Not allowed for this account\n\n"), std::string::npos) << r.err;

  srv_.Script("api/v1/user/request-bucket", Fault::WithStatus(502));
  r = Cmd("request-storage", {"-StorageProvider=p1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\nError requesting provider: HTTP 502\n"), std::string::npos) << r.err;
}

}  // namespace

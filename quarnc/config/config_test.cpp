/*
 * Checks the record of an invocation: which user names and server addresses pass, what goes to a
 * child process and to the server, where the extra text of an action lands, and how the websocket
 * address is formed. Tables of cases are walked by loops, with a fresh record for each case where
 * a value left over could hide a mistake. The exit test alone lets a process end, and googletest
 * runs that statement in a child process.
 */
#include "quarnc/config/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libquarn/crypto/crypto.h"

namespace quarnc::config {
namespace {

TEST(CommandLineArguments, ValidateTable) {
  struct Case {
    const char* user;
    const char* url;
    const char* error;      // "" when valid
    const char* completed;  // the address afterwards
  } cases[] = {
      {"alice1", "https://host:8060/", "", "https://host:8060/"},
      {"alice1", "http://host", "", "http://host/"},
      {"alice1", "HTTPS://HOST/", "", "HTTPS://HOST/"},
      {"alice1", "http://host/path/", "Malformed server address", nullptr},
      {"alice1", "http://host/path", "Malformed server address", nullptr},
      {"alice1", "ftp://host/", "Malformed server address", nullptr},
      {"alice1", "", "Malformed server address", nullptr},
      {"alice1", "https://", "Malformed server address", nullptr},
      {"alice", "https://h/", "Invalid username: Usernames must be at least 6 characters", nullptr},
      {"ali ce1", "https://h/", "Invalid username: Disallowed character in username", nullptr},
      {"a_b@c.d-9Z", "https://h/", "", "https://h/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.url);
    CommandLineArguments a;
    a.Username = c.user;
    a.ServerURL = c.url;
    lib::Error e = a.CheckValid();
    // An empty Error is false, so a valid case compares as "". The whole text is compared: the
    // reason has to match, not just the failure.
    EXPECT_EQ(e ? e.Text() : "", c.error);
    // The failing cases carry null here, and their address is not compared.
    if (c.completed) {
      EXPECT_EQ(a.ServerURL, c.completed);
    }
  }
}

TEST(CommandLineArguments, ValidateExitsOnABadAddress) {
  CommandLineArguments a;
  a.Username = "alice1";
  a.ServerURL = "ftp://h/";
  // The last argument is a pattern searched for in the child's standard error, so it need not be
  // the whole output.
  EXPECT_EXIT(a.Validate(), testing::ExitedWithCode(1), "ERROR: Malformed server address");
}

TEST(CommandLineArguments, CredentialsForAChildAndTheServer) {
  CommandLineArguments a;
  a.Password = "pw";
  // The user name and the address are still empty, so their options are left out altogether
  // instead of being passed with empty values.
  EXPECT_EQ(a.MakeCredentialArgs(), std::vector<std::string>{"-PasswordOnStdin"});
  a.Username = "alice1";
  a.ServerURL = "https://h/";
  EXPECT_EQ(a.MakeCredentialArgs(),
            (std::vector<std::string>{"-Username", "alice1", "-Server", "https://h/", "-PasswordOnStdin"}));
  // printf %s '$$alice1$$pw$$https://h/$$' | sha1sum
  EXPECT_EQ(a.GetHashIdentifier(), "9aae074cdcf4b1fce1b13d8cdbbec54af8ae13a8");

  // The hash above needs the password, so it is cleared only now.
  a.Password.clear();
  a.CurrentDeviceID = "dev";
  URLValues want = {{"Username", "alice1"},
                    {"AuthType", "LKey"},
                    {"LKey", libquarn::crypto::PassToLKEY("").value()},
                    {"DeviceID", "dev"}};
  EXPECT_EQ(a.GetURLValues(), want);
  // GetURLValues falls back to an empty key when the derivation fails. That the expected key is
  // not empty shows that the comparison above cannot be met by that fallback.
  EXPECT_FALSE(want[2].second.empty());
}

// "-ExtraData" lands in the one field of its action; an action that takes none leaves
// every field empty.
TEST(CommandLineArguments, ExtraDataIsReadIntoTheFieldOfItsAction) {
  using Field = std::string CommandLineArguments::*;
  // Lists the fields ReadExtraData can set, so that text landing in a wrong one is noticed too. A
  // field added there belongs in this list as well, or the test cannot see it.
  const std::vector<Field> all = {&CommandLineArguments::ProfileHash,        &CommandLineArguments::ParamsForm,
                                  &CommandLineArguments::ProcessQuery,       &CommandLineArguments::AuthenticationMode,
                                  &CommandLineArguments::CancelKey,          &CommandLineArguments::ServiceName,
                                  &CommandLineArguments::AutoLoginState,     &CommandLineArguments::FilenameConsent,
                                  &CommandLineArguments::ForwardedExtraData};
  struct Case {
    const char* action;
    Field field;  // null: none
  } cases[] = {
      {"get-profile", &CommandLineArguments::ProfileHash},
      {"set-profile", &CommandLineArguments::ProfileHash},
      {"diagnostic-params", &CommandLineArguments::ParamsForm},
      {"check-process", &CommandLineArguments::ProcessQuery},
      {"mssqlbrowse", &CommandLineArguments::AuthenticationMode},
      {"terminate-other", &CommandLineArguments::CancelKey},
      {"uninstall-pls", &CommandLineArguments::ServiceName},
      {"delegate-set-autologin", &CommandLineArguments::AutoLoginState},
      {"delegate-set-viewfilenames", &CommandLineArguments::FilenameConsent},
      {"run-backup", &CommandLineArguments::ForwardedExtraData},
      {"run-backup-internal", nullptr},
      {"restore", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    CommandLineArguments a;
    a.ReadExtraData(c.action, "given text");
    // A null member pointer equals none of the listed ones, so for "restore" all nine fields are
    // expected empty; for "run-backup" only ForwardedExtraData holds the text.
    for (Field f : all) EXPECT_EQ(a.*f, f == c.field ? "given text" : "") << c.action;
  }
}

TEST(CommandLineArguments, WebsocketBase) {
  CommandLineArguments a;
  for (auto [in, out] : {std::pair{"http://h:80/", "ws://h:80/"}, {"https://h/", "wss://h/"}, {"ht", "ws"}}) {
    a.ServerURL = in;
    EXPECT_EQ(a.GetWebsocketBaseURL(), out);
  }
}

}  // namespace
}  // namespace quarnc::config

/*
 * Tests how connection settings become tool arguments and how the shell's output becomes names or
 * an error. Most cases are table rows fed to one function, with the row's name in the trace. None
 * of them needs a MongoDB server: the parser gets made-up output, the tunnel test sends nothing
 * through the tunnel, and the listing test stops at a shell path that does not exist.
 */
#include "quarnc/tasks/mongodbbrowse/mongodbbrowse.h"

#include <gtest/gtest.h>

namespace quarnc::tasks::mongodbbrowse {
namespace {

using Args = std::vector<std::string>;

// Decodes through the same path as the action, so the defaults are applied too. It uses EXPECT
// because ASSERT can't be used in a function that returns a value; after a failure the test goes
// on with default settings.
libquarn::MongoDBConnection Conn(std::string_view json) {
  auto c = DecodeConnection(json);
  EXPECT_TRUE(c) << c.error().Text();
  return c.value_or(libquarn::MongoDBConnection{});
}

// Compares whole argument lists, so order counts as well as content: login, then host, then TLS
// options. The row with a replica set and UseSSH shows that the replica set is chosen and no
// tunnel is demanded.
TEST(MongoToolArguments, ConnectionTable) {
  struct Case {
    const char* name;
    const char* json;
    Args want;
  } cases[] = {
      {"port 0 is the default", R"({"Server":"db","Port":0})", {"--quiet", "--host", "db", "--port", "27017"}},
      {"port absent", R"({"Server":"db"})", {"--quiet", "--host", "db", "--port", "27017"}},
      {"login", R"({"Server":"db","Port":1,"Username":"u","Password":"p w","AuthenticationDB":"admin"})",
       {"--quiet", "--username", "u", "--password", "p w", "--authenticationDatabase", "admin", "--host", "db", "--port",
        "1"}},
      {"replica set", R"({"Server":"db","UseReplica":true,"ReplicaName":"rs0","ReplicaMembers":["a:1","b:2"]})",
       {"--quiet", "--host", "rs0/a:1,b:2"}},
      {"replica wins over SSH", R"({"UseReplica":true,"ReplicaName":"rs0","UseSSH":true})", {"--quiet", "--host", "rs0/"}},
      {"TLS flags need UseSSL", R"({"Server":"db","AllowInvalidCertificate":true,"ServerSSLPEMPath":"/ca"})",
       {"--quiet", "--host", "db", "--port", "27017"}},
      {"TLS",
       R"({"Server":"db","UseSSL":true,"AllowInvalidCertificate":true,"AllowInvalidHostname":true,)"
       R"("ServerSSLPEMPath":"/ca.pem","ClientSSLPEMPath":"/me.pem","SSLClientKeyPassword":"k"})",
       {"--quiet", "--host", "db", "--port", "27017", "--ssl", "--sslAllowInvalidCertificates",
        "--sslAllowInvalidHostnames", "--sslCAFile", "/ca.pem", "--sslPEMKeyFile", "/me.pem", "--sslPEMKeyPassword", "k"}},
      {"TLS without files", R"({"Server":"db","UseSSL":true})", {"--quiet", "--host", "db", "--port", "27017", "--ssl"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = MongoToolArguments(Conn(c.json));
    ASSERT_TRUE(a) << a.error().Text();
    EXPECT_EQ(*a, c.want);
  }
  // Kept out of the table because this case expects an error: UseSSH without a replica set and
  // without a call to OpenTunnel.
  auto ssh = MongoToolArguments(Conn(R"({"Server":"db","UseSSH":true})"));
  ASSERT_FALSE(ssh);
  EXPECT_EQ(ssh.error().Text(), "SSH tunnel not yet opened");
}

// Starts with both SSH and a replica set switched on. Afterwards the arguments must name the local
// end alone, with neither "rs0" nor "db.internal" left in them.
TEST(MongoToolArguments, TunnelTakesThePlaceOfServerAndReplicaSet) {
  auto c = Conn(R"({"Server":"db.internal","Port":27018,"UseReplica":true,"ReplicaName":"rs0","UseSSH":true,)"
                R"("SSHConnection":{"SSHServer":"127.0.0.1:1","SSHUsername":"u","SSHAuthMode":1,"SSHPassword":"x"}})");
  auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  // An Error converts to true when it holds a failure, so ASSERT_FALSE means that opening
  // succeeded.
  ASSERT_FALSE(OpenTunnel(ctx, c));
  EXPECT_FALSE(c.UseSSH);
  EXPECT_FALSE(c.UseReplica);
  EXPECT_EQ(c.Server, "127.0.0.1");
  // The local port is chosen at run time, so the test checks only that there is one and reads the
  // expected argument from c.
  EXPECT_GT(c.Port, 0);
  auto a = MongoToolArguments(c);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, (Args{"--quiet", "--host", "127.0.0.1", "--port", std::to_string(c.Port)}));
  // Ends the context that the detached forwarding thread was started with.
  cancel();
}

// Each row gives the shell's output, its standard error and the run's error, then the expected
// names or error text. In "error after the marker" the message replaces "exit status 1"; in
// "failed run with a list" the empty list is discarded and "boom" comes ahead of the exit status.
TEST(MongoListing, ShellOutputTable) {
  const std::string m(kListMarker);
  struct Case {
    const char* name;
    std::string out, err;
    lib::Error runErr;
    Args names;
    std::string error;
  } cases[] = {
      {"names", m + "[\t\"admin\",\t\"config\",\t\"local\"]", "", nullptr, {"admin", "config", "local"}, ""},
      {"none", m + "[ ]", "", nullptr, {}, ""},
      {"up to the next marker", m + "[\"a\"]" + m + "junk", "", nullptr, {"a"}, ""},
      {"error after the marker", m + "2020-01-02T03:04:05.678+0000 E  QUERY    [js] Error: auth failed", "",
       lib::errors::New("exit status 1"), {}, "  QUERY    [js] Error: auth failed"},
      {"failed run with a list", m + "[]", "boom", lib::errors::New("exit status 1"), {}, "boom\nexit status 1"},
      {"failed run, no stderr", m + "[]", "", lib::errors::New("exit status 1"), {}, "exit status 1"},
      {"no marker", "connecting...", "", lib::errors::New("exit status 1"), {}, "Malformed output"},
      {"no marker with stderr", "", "refused", nullptr, {}, "refused\nMalformed output"},
      {"not a list of texts", m + "[1]", "", nullptr, {}, "*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = ParseListOutput(c.out, c.err, c.runErr);
    // An empty error text marks a row that must succeed, which is why "none" passes with an empty
    // list of names.
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().Text();
      EXPECT_EQ(*r, c.names);
    } else {
      ASSERT_FALSE(r);
      // "*" accepts whatever text the JSON decoder gives and requires only that the row fails.
      if (c.error != "*") {
        EXPECT_EQ(r.error().Text(), c.error);
      }
    }
  }
}

// Two prefixes in one text, with offsets +0000 and +0100, must both go while the blanks after E
// and F stay. The line with severity W comes back unchanged.
TEST(MongoListing, CleanRemovesEveryTimestampAndSeverity) {
  EXPECT_EQ(cleanMongoError("2020-01-02T03:04:05.678+0000 E QUERY x\n2021-11-12T13:14:15.000+0100 F  y"),
            " QUERY x\n  y");
  EXPECT_EQ(cleanMongoError("2020-01-02T03:04:05.678+0000 W keep"), "2020-01-02T03:04:05.678+0000 W keep");
}

// The given path is used instead of a search for the binary, and the check on the file ends the
// listing before a process is started.
TEST(MongoListing, MissingShellIsNamed) {
  auto r = MONGODB_ListDatabases(lib::context::Context::Background(),
                                 Conn(R"({"Server":"db","MongoShellPath":"/nonexistent/mongo"})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "Couldn't find mongo shell binary (stat /nonexistent/mongo: No such file or directory)");
}

}  // namespace
}  // namespace quarnc::tasks::mongodbbrowse

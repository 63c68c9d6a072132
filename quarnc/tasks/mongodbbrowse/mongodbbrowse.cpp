/*
 * Lists the databases of a MongoDB server by running the MongoDB shell and cutting the names out
 * of its output. The settings arrive as JSON, a tunnel is opened if they ask for SSH, and the
 * result becomes the shell's arguments. OpenTunnel has to run before MongoToolArguments, because
 * it rewrites the settings to the tunnel's local end and the arguments are refused while SSH is
 * still pending without a replica set. The context given to the listing also bounds the tunnel's
 * life.
 */
#include "quarnc/tasks/mongodbbrowse/mongodbbrowse.h"

#include <re2/re2.h>
#include <unistd.h>

#include <thread>

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/json/record.h"
#include "lib/sshtunnel/sshtunnel.h"
#include "quarnc/process/mongodbprocess/mongodbprocess.h"
#include "quarnc/process/process.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/dbbrowse/dbbrowse.h"

namespace quarnc::tasks::mongodbbrowse {

Result<libquarn::MongoDBConnection> DecodeConnection(std::string_view json) {
  libquarn::MongoDBConnection c;
  if (Error e = lib::json::Unmarshal(json, c)) return lib::Fail(e);
  // Fills in defaults after decoding; a port that is 0 or absent becomes 27017, for example.
  c.Repair();
  return c;
}

Result<std::vector<std::string>> MongoToolArguments(const libquarn::MongoDBConnection& c) {
  std::vector<std::string> a{"--quiet"};
  if (!c.Username.empty()) {
    a.insert(a.end(), {"--username", c.Username, "--password", c.Password, "--authenticationDatabase",
                       c.AuthenticationDB});
  }
  // Tested ahead of SSH, so replica settings never reach the tunnel error, and Server and Port are
  // not used. Name "rs0" with members "a:1" and "b:2" gives "rs0/a:1,b:2"; with no members it ends
  // at the slash, "rs0/".
  if (c.UseReplica) {
    std::string members;
    for (const auto& m : c.ReplicaMembers.value_or(std::vector<std::string>{})) {
      if (!members.empty()) members += ",";
      members += m;
    }
    a.insert(a.end(), {"--host", c.ReplicaName + "/" + members});
  } else if (c.UseSSH) {
    return lib::Fail(lib::errors::New("SSH tunnel not yet opened"));
  } else {
    a.insert(a.end(), {"--host", c.Server, "--port", std::to_string(c.Port)});
  }
  // The certificate options count only together with UseSSL; without it they are left out even
  // when set.
  if (c.UseSSL) {
    a.push_back("--ssl");
    if (c.AllowInvalidCertificate) a.push_back("--sslAllowInvalidCertificates");
    if (c.AllowInvalidHostname) a.push_back("--sslAllowInvalidHostnames");
    if (!c.ServerSSLPEMPath.empty()) a.insert(a.end(), {"--sslCAFile", c.ServerSSLPEMPath});
    if (!c.ClientSSLPEMPath.empty()) a.insert(a.end(), {"--sslPEMKeyFile", c.ClientSSLPEMPath});
    if (!c.SSLClientKeyPassword.empty()) a.insert(a.end(), {"--sslPEMKeyPassword", c.SSLClientKeyPassword});
  }
  return a;
}

std::string cleanMongoError(std::string_view text) {
  // Static, so the pattern is compiled once. It needs a "+" offset and severity E or F, so a line
  // with severity W keeps its timestamp. The blanks after the severity letter are not part of the
  // match and stay in the text.
  static const re2::RE2 re(R"((\d{4})\-(\d\d)\-(\d\d)T(\d\d)\:(\d\d)\:(\d\d)\.(\d{3})\+(\d{4})\s(E|F))");
  std::string s(text);
  re2::RE2::GlobalReplace(&s, re, "");
  return s;
}

// Changes c in place on success and leaves it alone when SSH is off or the forwarding can't be set
// up. A missing SSHConnection is handed on as a null pointer.
Error OpenTunnel(const Context& ctx, libquarn::MongoDBConnection& c) {
  if (!c.UseSSH) return nullptr;
  auto tunnel = lib::sshtunnel::ForwardPort(c.SSHConnection ? &*c.SSHConnection : nullptr, c.Server,
                                            static_cast<int>(c.Port));
  if (!tunnel) return tunnel.error();
  // The forwarding outlives this call: it serves the shell and the dumps until the
  // context ends, and closes the listener then.
  std::thread([t = *tunnel, ctx] { t->Start(ctx); }).detach();
  c.Server = (*tunnel)->LocalBindAddr.IP;
  c.Port = (*tunnel)->LocalBindAddr.Port;
  c.UseSSH = false;
  // MongoToolArguments looks at the replica set first; left set, it would name the members and
  // pass the tunnel by.
  c.UseReplica = false;
  return nullptr;
}

Result<std::vector<std::string>> ParseListOutput(const std::string& out, const std::string& err, const Error& runErr) {
  auto first = out.find(kListMarker);
  if (first == std::string::npos) {
    std::string text = "Malformed output";
    if (!err.empty()) text = err + "\n" + text;
    return lib::Fail(lib::errors::New(text));
  }
  size_t start = first + kListMarker.size();
  // A second marker ends the list, so output after it is not decoded; with a single marker the
  // list runs to the end.
  auto next = out.find(kListMarker, start);
  std::string list = out.substr(start, next == std::string::npos ? std::string::npos : next - start);
  if (!list.starts_with("[")) return lib::Fail(lib::errors::New(cleanMongoError(list)));
  // A list alone is not enough: "[]" from a run that ended with an error still fails, with the
  // standard-error text, if there is some, ahead of the run's error.
  if (runErr) {
    if (!err.empty()) return lib::Fail(lib::errors::New(lib::fmt::Sprintf("%s\n%s", err, runErr.Text())));
    return lib::Fail(runErr);
  }
  std::vector<std::string> names;
  // Fails on a list whose elements are not texts, such as "[1]".
  if (Error e = lib::json::Unmarshal(list, names)) return lib::Fail(e);
  return names;
}

// Takes the settings by value because OpenTunnel rewrites them; the caller's own settings keep the
// real server.
Result<std::vector<std::string>> MONGODB_ListDatabases(const Context& ctx, libquarn::MongoDBConnection c) {
  if (Error e = OpenTunnel(ctx, c)) return lib::Fail(e);
  auto args = MongoToolArguments(c);
  if (!args) return lib::Fail(args.error());
  // The marker is printed before the names, so ParseListOutput can skip whatever the shell writes
  // first.
  args->insert(args->end(), {"--eval", "print(\"" + std::string(kListMarker) + "\"); db.getMongo().getDBNames()"});
  std::string shell = c.MongoShellPath;
  if (shell.empty()) {
    auto found = process::mongodbprocess::GetMongodbBinary();
    if (!found) {
      return lib::Fail(
          lib::errors::New(lib::fmt::Sprintf(sz::Tr("Couldn't find mongo shell binary (%s)"), found.error().Text())));
    }
    shell = *found;
  }
  // Only a missing file ends the listing here, with a message naming the shell; another Stat error
  // is left for the launch to run into.
  if (auto st = lib::fs::Stat(shell); !st && lib::fs::IsNotExist(st.error())) {
    return lib::Fail(
        lib::errors::New(lib::fmt::Sprintf(sz::Tr("Couldn't find mongo shell binary (%s)"), st.error().Text())));
  }
  auto proc = process::NewLaunchableProcess(shell, std::nullopt, std::move(*args));
  auto r = proc.RunWait(ctx);
  return ParseListOutput(r.Stdout, r.Stderr, r.Err);
}

// Only the descriptor behind in is used, so bytes that were already drawn into the FILE's own
// buffer would be missing from the settings.
Error PrintMONGODBBrowseWith(const Context& ctx, std::FILE* in, std::FILE* out) {
  // The front end has read its own lines one byte at a time; the rest is ours.
  auto text = stdio::ReadAllFromFd(fileno(in));
  if (!text) return text.error();
  auto conn = DecodeConnection(*text);
  if (!conn) return conn.error();
  auto names = MONGODB_ListDatabases(ctx, std::move(*conn));
  // Errors from reading or decoding the settings are returned as they are; a failed listing goes
  // through FatalError first.
  if (!names) return dbbrowse::FatalError(names.error());
  return dbbrowse::PrintNames(*names, out);
}

Error PrintMONGODBBrowse(const Context& ctx, const config::CommandLineArguments&) {
  return PrintMONGODBBrowseWith(ctx, stdin, stdout);
}

}  // namespace quarnc::tasks::mongodbbrowse

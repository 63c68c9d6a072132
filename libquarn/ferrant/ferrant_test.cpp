/*
 * Drives the FTP client against a scripted server and checks both what the caller gets back and
 * which commands the server recorded. Most scenarios are rows of one table: RunCase lets a row
 * adjust the server options and the client config, starts the server, dials it, and passes server,
 * client and captured log to the row's checks. A row's hook sees a command first; returning true
 * means it has answered, returning false leaves the command to the server's normal handling. The
 * tests after the table set up their own objects, because they need several clients or hosts,
 * threads, a raw connection, or no server at all.
 */
#include "libquarn/ferrant/ferrant.h"
#include "libquarn/ferrant/conn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "tests/support/ftp_servers.h"

namespace libquarn::ferrant {
namespace {

using tests::support::FtpDouble;
using tests::support::LimitedSink;

// Gives -1 when the error is not this library's Error, which keeps that case apart from 0, the
// code of an Error made without a server reply.
int CodeOf(const lib::Error& e) {
  auto* f = lib::errors::As<Error>(e);
  return f ? f->Code() : -1;
}
// False covers both a permanent Error and an error of another type, so a row that cares about the
// type checks the code or text as well.
bool TemporaryOf(const lib::Error& e) {
  auto* f = lib::errors::As<Error>(e);
  return f && f->Temporary();
}
// Matches the start of the line, so "REST" counts every offset and "TYPE" every argument.
int CountPrefix(const std::vector<std::string>& cmds, const std::string& prefix) {
  return static_cast<int>(std::count_if(cmds.begin(), cmds.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
}
// Compares the whole line: "REST 100" is not satisfied by "REST 100000".
bool Has(const std::vector<std::string>& cmds, const std::string& line) {
  return std::find(cmds.begin(), cmds.end(), line) != cmds.end();
}

// Two calls with the same size must give the same bytes, since many checks compare a file with a
// second call's result.
std::string Content(size_t n) { return tests::support::PatternBytes(n); }


// Holds references to objects that live in RunCase, so it must not be kept after the row's run
// function returns.
struct Env {
  FtpDouble& server;
  Client& client;
  lib::io::BufferWriter& log;
};

// A row may leave setup or hook empty, but run is called without a check and must be set.
struct DoubleCase {
  std::string name;
  std::function<void(FtpDouble::Options&, Config&)> setup;
  FtpDouble::Hook hook;
  std::function<void(Env&)> run;
};

// One scripted server and one client per case.
void RunCase(const DoubleCase& c) {
  // All rows share one TEST, so this name is what tells which row a failure belongs to.
  SCOPED_TRACE(c.name);
  FtpDouble::Options o;
  Config cfg;
  // These defaults come before setup so that a row can override them, as the timeout row does with
  // 300 ms.
  cfg.User = "tester";
  cfg.Password = "secret";
  cfg.Timeout = std::chrono::seconds(5);
  if (c.setup) c.setup(o, cfg);
  // The server takes the options in its constructor, so setup has to be finished by now. It is
  // also declared before the client and therefore outlives it.
  FtpDouble server(o, c.hook);
  // The path to the server's certificate can be asked for only once the server exists, which is
  // why setup cannot fill it in. Rows without TLS have no TLSConfig and skip this.
  if (cfg.TLSConfig) cfg.TLSConfig->CAFile = server.CAFile();
  auto log = std::make_shared<lib::io::BufferWriter>();
  cfg.Logger = log;
  auto client = DialConfig(cfg, {server.HostPort()});
  // Dialing succeeds even for a server that will refuse the log-in; such errors surface at the
  // first operation. A failed ASSERT returns from this function alone, so later rows still run.
  ASSERT_TRUE(client.has_value()) << client.error().Text();
  Env env{server, **client, *log};
  c.run(env);
}

TEST(FerrantDouble, ScriptedServers) {
  const std::vector<DoubleCase> cases = {
      {"greeting 120 fails", [](auto& o, auto&) { o.greeting = "120 try later"; }, {},
       [](Env& e) {
         auto r = e.client.Getwd();
         ASSERT_FALSE(r.has_value());
         // The greeting's code becomes the error's code. The text joins code and message with a
         // dash, so "120 try later" reads "120-try later".
         EXPECT_EQ(CodeOf(r.error()), 120);
         EXPECT_EQ(r.error().Text(), "unexpected response: 120-try later");
       }},
      {"USER answered 230 logs in without PASS", {},
       [](FtpDouble::Session& s, const std::string& verb, const std::string&) {
         // Returning false hands the other commands to the server's own handling, so the row
         // changes just the answer to USER.
         if (verb != "USER") return false;
         s.Reply("230 welcome");
         return true;
       },
       [](Env& e) {
         auto r = e.client.Getwd();
         ASSERT_TRUE(r.has_value()) << r.error().Text();
         EXPECT_EQ(*r, "/");
         // Getwd succeeding shows that 230 completed the log-in, and the count shows that no
         // password was sent after it.
         EXPECT_EQ(CountPrefix(e.server.Commands(), "PASS"), 0);
       }},
      {"USER answered 332 fails", {},
       [](FtpDouble::Session& s, const std::string& verb, const std::string&) {
         if (verb != "USER") return false;
         s.Reply("332 need account");
         return true;
       },
       [](Env& e) {
         auto r = e.client.Getwd();
         ASSERT_FALSE(r.has_value());
         // 332 asks for an account instead of a password, so the log-in stops there and its code
         // reaches the caller.
         EXPECT_EQ(CodeOf(r.error()), 332);
         EXPECT_FALSE(TemporaryOf(r.error()));
       }},
      {"FEAT refused: no features", [](auto& o, auto&) { o.featRefused = true; }, {},
       [](Env& e) {
         e.server.PutFile("f", "abc");
         auto sz = e.client.Size("f");
         ASSERT_TRUE(sz.has_value());
         // An unsupported SIZE is a successful result of -1, not an error, and the next check
         // shows that the command was not even sent.
         EXPECT_EQ(*sz, -1);
         EXPECT_EQ(CountPrefix(e.server.Commands(), "SIZE"), 0);
         // The refusal of FEAT does not fail the log-in; the log is where it can be seen.
         EXPECT_NE(e.log.String().find("server doesn't support FEAT: 500-what"), std::string::npos);
       }},
      {"a malformed 229 falls back to PASV once", {},
       [](FtpDouble::Session& s, const std::string& verb, const std::string&) {
         // The count already includes the command being handled, so only the first EPSV gets the
         // bad reply.
         if (verb != "EPSV" || s.Count("EPSV") != 1) return false;
         // The code is right, but the text lacks the (|||port|) form that carries the port.
         s.Reply("229 Entering Extended Passive Mode (port 4000)");
         return true;
       },
       [](Env& e) {
         ASSERT_TRUE(e.client.ReadDir("/").has_value());
         ASSERT_TRUE(e.client.ReadDir("/").has_value());
         auto cmds = e.server.Commands();
         // The first listing sends EPSV and then PASV, the second EPSV alone. One unparsable reply
         // therefore does not turn EPSV off.
         EXPECT_EQ(CountPrefix(cmds, "EPSV"), 2);
         EXPECT_EQ(CountPrefix(cmds, "PASV"), 1);
         EXPECT_NE(e.log.String().find("failed parsing EPSV response"), std::string::npos);
       }},
      {"a refused EPSV is not sent again", {},
       [](FtpDouble::Session& s, const std::string& verb, const std::string&) {
         if (verb != "EPSV") return false;
         s.Reply("500 no EPSV here");
         return true;
       },
       [](Env& e) {
         ASSERT_TRUE(e.client.ReadDir("/").has_value());
         ASSERT_TRUE(e.client.ReadDir("/").has_value());
         auto cmds = e.server.Commands();
         // Unlike a malformed reply, a refusal is remembered: the first listing sends EPSV and
         // PASV, the second goes straight to PASV.
         EXPECT_EQ(CountPrefix(cmds, "EPSV"), 1);
         EXPECT_EQ(CountPrefix(cmds, "PASV"), 2);
       }},
      {"a PASV reply naming another host connects to the peer",
       [](auto& o, auto& cfg) {
         // The address is written with commas because it goes into the PASV reply in that form.
         o.pasvIP = "10,9,8,7";
         cfg.DisableEPSV = true;
       },
       {},
       [](Env& e) {
         e.server.PutFile("f", "hello");
         lib::io::BufferWriter sink;
         // An Error converts to true when it holds a failure, so ASSERT_FALSE means the download
         // succeeded.
         ASSERT_FALSE(e.client.Retrieve("f", sink, 0)) ;
         EXPECT_EQ(sink.String(), "hello");
         EXPECT_EQ(CountPrefix(e.server.Commands(), "EPSV"), 0);
         // The client took the port from the reply but the address from its control connection;
         // otherwise it would have dialed 10.9.8.7.
         EXPECT_NE(e.log.String().find("opening data connection to 127.0.0.1:"), std::string::npos);
       }},
      {"PASV numbers beyond 255 are refused", [](auto& o, auto& cfg) {
         o.pasvIP = "127,0,0,1";
         cfg.DisableEPSV = true;
       },
       [](FtpDouble::Session& s, const std::string& verb, const std::string&) {
         if (verb != "PASV") return false;
         // The port is made of two bytes, high times 256 plus low. Here that would be 300 * 256 +
         // 1 = 76801, which is beyond 65535.
         s.Reply("227 Entering Passive Mode (127,0,0,1,300,1)");
         return true;
       },
       [](Env& e) {
         auto r = e.client.ReadDir("/");
         ASSERT_FALSE(r.has_value());
         // The error quotes the reply's message without its code 227.
         EXPECT_EQ(r.error().Text(), "error parsing PASV response (Entering Passive Mode (127,0,0,1,300,1))");
         EXPECT_FALSE(TemporaryOf(r.error()));
       }},
      {"a cut download resumes at start plus the bytes received",
       [](auto& o, auto&) { o.cutFirstRetrAfter = 3000; }, {},
       [](Env& e) {
         std::string content = Content(10000);
         e.server.PutFile("big", content);
         lib::io::BufferWriter sink;
         auto err = e.client.Retrieve("big", sink, 100);
         ASSERT_FALSE(err) << err.Text();
         EXPECT_EQ(sink.String(), content.substr(100));
         auto cmds = e.server.Commands();
         EXPECT_TRUE(Has(cmds, "REST 100"));
         // The second offset is the start plus what had arrived: 100 + 3000 = 3100. Restarting at
         // 3000 would repeat 100 bytes in the sink, and the content check above would fail.
         EXPECT_TRUE(Has(cmds, "REST 3100"));
       }},
      {"a cut download without REST STREAM fails, temporary",
       [](auto& o, auto&) {
         o.cutFirstRetrAfter = 10;
         // Leaving out REST STREAM tells the client that it cannot restart at an offset, so it
         // must give up after the cut.
         o.features = {"SIZE", "MLSD"};
       },
       {},
       [](Env& e) {
         e.server.PutFile("big", Content(100));
         lib::io::BufferWriter sink;
         auto err = e.client.Retrieve("big", sink, 0);
         ASSERT_TRUE(err);
         EXPECT_TRUE(err.Text().ends_with("(can't resume)")) << err.Text();
         // The failure is marked temporary although this attempt could not go on, because the
         // connection was lost and nothing was refused.
         EXPECT_TRUE(TemporaryOf(err));
         EXPECT_EQ(CountPrefix(e.server.Commands(), "REST"), 0);
       }},
      {"an upload whose size differs fails", [](auto& o, auto&) { o.sizeDelta = 1; }, {},
       [](Env& e) {
         lib::io::BytesReader src(std::string("12345"));
         auto err = e.client.Store("up", src);
         ASSERT_TRUE(err);
         // The server reports the stored size plus sizeDelta, 5 + 1 = 6, and the client compares
         // that with the bytes it sent.
         EXPECT_EQ(err.Text(), "sent 5 bytes, but size is 6");
         EXPECT_TRUE(TemporaryOf(err));
       }},
      {"without SIZE an upload ends without a size comparison",
       [](auto& o, auto&) {
         o.sizeDelta = 1;
         // With SIZE missing from the features the client does not ask, so the wrong size set
         // above goes unnoticed and the upload succeeds.
         o.features = {"REST STREAM", "MLSD"};
       },
       {},
       [](Env& e) {
         lib::io::BytesReader src(std::string("12345"));
         auto err = e.client.Store("up", src);
         ASSERT_FALSE(err) << err.Text();
         EXPECT_EQ(CountPrefix(e.server.Commands(), "SIZE"), 0);
       }},
      {"4xx refusals are temporary, 5xx ones are not", {},
       [](FtpDouble::Session& s, const std::string& verb, const std::string& arg) {
         if (verb != "DELE") return false;
         // The path doubles as the reply code: deleting "421" is answered with "421 refused".
         s.Reply(arg + " refused");
         return true;
       },
       [](Env& e) {
         for (int code : {421, 450, 500, 550}) {
           auto err = e.client.Delete(std::to_string(code));
           ASSERT_TRUE(err);
           EXPECT_EQ(CodeOf(err), code);
           // Integer division gives the reply class, so 421 and 450 yield 4 and are temporary,
           // while 500 and 550 yield 5.
           EXPECT_EQ(TemporaryOf(err), code / 100 == 4) << code;
           EXPECT_EQ(lib::errors::As<Error>(err)->Message(), "refused");
         }
       }},
      {"a command with a line break is refused and nothing sent", {}, {},
       [](Env& e) {
         // CR LF, a lone LF and a lone CR are all refused. Sent as they are, the first path would
         // reach the server as two commands, the second of them a DELE of another file.
         for (std::string path : {"a\r\nDELE b", "a\nDELE b", "a\rb"}) {
           auto err = e.client.Delete(path);
           ASSERT_TRUE(err);
           // Code 0 marks an Error raised by the client itself, with no server reply behind it.
           EXPECT_EQ(CodeOf(err), 0);
           EXPECT_FALSE(TemporaryOf(err));
         }
         EXPECT_EQ(CountPrefix(e.server.Commands(), "DELE"), 0);
         // The connection is still usable.
         ASSERT_TRUE(e.client.Getwd().has_value());
         // A single session shows that the refused commands did not cost the connection.
         EXPECT_EQ(e.server.Sessions(), 1);
       }},
      {"the log hides the password", {}, {},
       [](Env& e) {
         ASSERT_TRUE(e.client.Getwd().has_value());
         const std::string& log = e.log.String();
         // The number after # tells pooled connections apart in the log; raw ones are logged with
         // #-1.
         EXPECT_NE(log.find("#1 sending command PASS ******\n"), std::string::npos);
         EXPECT_EQ(log.find("secret"), std::string::npos);
         EXPECT_TRUE(log.starts_with("ferrant: 0.")) << log;
       }},
      {"implicit TLS logs in and transfers",
       [](auto& o, auto& cfg) {
         o.implicitTLS = true;
         cfg.TLSConfig = TLSConfig{};
         // In implicit mode TLS starts before the greeting, so there is no AUTH command, as the
         // count below confirms.
         cfg.TLSMode = TLSMode::Implicit;
       },
       {},
       [](Env& e) {
         // 70000 bytes do not fit in one TLS record, which holds at most 16384 bytes of data, so
         // both directions have to handle several records.
         lib::io::BytesReader src(Content(70000));
         ASSERT_FALSE(e.client.Store("t", src));
         EXPECT_EQ(e.server.File("t"), Content(70000));
         lib::io::BufferWriter sink;
         ASSERT_FALSE(e.client.Retrieve("t", sink, 0));
         EXPECT_EQ(sink.String(), Content(70000));
         auto cmds = e.server.Commands();
         EXPECT_EQ(CountPrefix(cmds, "AUTH"), 0);
         // Encrypting the control connection does not cover the data connections; PBSZ and PROT P
         // are needed for those in implicit mode too.
         EXPECT_TRUE(Has(cmds, "PBSZ 0"));
         EXPECT_TRUE(Has(cmds, "PROT P"));
       }},
      {"implicit TLS: a refused log-in ends before PBSZ",
       [](auto& o, auto& cfg) {
         o.implicitTLS = true;
         // The client sends "secret", so expecting "other" makes the server refuse the log-in with
         // 530.
         o.password = "other";
         cfg.TLSConfig = TLSConfig{};
         cfg.TLSMode = TLSMode::Implicit;
       },
       {},
       [](Env& e) {
         auto r = e.client.Getwd();
         ASSERT_FALSE(r.has_value());
         EXPECT_EQ(CodeOf(r.error()), 530);
         EXPECT_EQ(CountPrefix(e.server.Commands(), "PBSZ"), 0);
       }},
      {"a server demanding TLS session reuse on data connections is served",
       [](auto& o, auto& cfg) {
         o.tls = true;
         // The server now insists that a data connection resumes a TLS session instead of
         // negotiating a new one.
         o.requireSessionReuse = true;
         cfg.TLSConfig = TLSConfig{};
       },
       {},
       [](Env& e) {
         lib::io::BytesReader src(std::string("reused"));
         auto err = e.client.Store("s", src);
         ASSERT_FALSE(err) << err.Text();
         lib::io::BufferWriter sink;
         ASSERT_FALSE(e.client.Retrieve("s", sink, 0));
         EXPECT_EQ(sink.String(), "reused");
         ASSERT_TRUE(e.client.ReadDir("/").has_value());
         // The upload, the download and the listing each open a data connection. Zero fresh
         // sessions means that all three resumed, including the first.
         EXPECT_EQ(e.server.FreshDataSessions(), 0);
       }},
      {"a certificate from another authority is refused",
       [](auto& o, auto& cfg) {
         o.tls = true;
         cfg.TLSConfig = TLSConfig{};
       },
       {},
       [](Env& e) {
         // The client trusts the double's own certificate; another client with no
         // trusted authority for it must fail the handshake.
         tests::support::TempDir dir;
         // Starts from the first client's settings, so the trusted authority is the one difference
         // between the two clients.
         Config cfg = e.client.config();
         cfg.TLSConfig->CAFile = tests::support::MakeTestCert(dir.Path(), "other").cert;
         auto other = DialConfig(cfg, {e.server.HostPort()});
         // Creating the client makes no connection yet; the handshake fails in Getwd below.
         ASSERT_TRUE(other.has_value()) << other.error().Text();
         auto r = (*other)->Getwd();
         ASSERT_FALSE(r.has_value());
         EXPECT_NE(r.error().Text().find("certificate verify failed"), std::string::npos) << r.error().Text();
         EXPECT_FALSE(TemporaryOf(r.error()));
         // The wrong authority file stays in place, so success now shows that the certificate
         // check alone was in the way.
         cfg.TLSConfig->InsecureSkipVerify = true;
         other = DialConfig(cfg, {e.server.HostPort()});
         ASSERT_TRUE(other.has_value());
         EXPECT_TRUE((*other)->Getwd().has_value());
       }},
      {"LIST-only server with Unix and DOS lines",
       [](auto& o, auto&) {
         o.mlsd = false;
         // Four lines give two entries: the "total" line and the "." folder produce none and are
         // skipped without an error.
         o.listing = {"total 3", "drwxr-xr-x 2 u g 4096 Jan 5 2020 .",
                      "-rw-r--r-- 1 u g 12 Jan 5 2020 unix.txt", "01-02-06  03:04PM       <DIR>          Win Dir"};
       },
       {},
       [](Env& e) {
         auto r = e.client.ReadDir("/x");
         ASSERT_TRUE(r.has_value()) << r.error().Text();
         ASSERT_EQ(r->size(), 2u);
         EXPECT_EQ((*r)[0].Name(), "unix.txt");
         EXPECT_EQ((*r)[0].Size(), 12);
         EXPECT_EQ((*r)[1].Name(), "Win Dir");
         EXPECT_TRUE((*r)[1].IsDir());
         auto cmds = e.server.Commands();
         // MLSD is tried first, and LIST follows because the server does not know it.
         EXPECT_TRUE(Has(cmds, "MLSD /x"));
         EXPECT_TRUE(Has(cmds, "LIST /x"));
         // Stat falls back too; a listing of several lines is not one entry.
         auto st = e.client.Stat("/x");
         ASSERT_FALSE(st.has_value());
         // The text is the received lines joined by spaces inside brackets.
         EXPECT_TRUE(st.error().Text().starts_with("unexpected LIST response: [total 3 drwxr")) << st.error().Text();
       }},
      {"MLSD refused with 550 is not retried with LIST", {},
       [](FtpDouble::Session& s, const std::string& verb, const std::string&) {
         if (verb != "MLSD") return false;
         s.Reply("550 no such folder");
         return true;
       },
       [](Env& e) {
         auto r = e.client.ReadDir("/none");
         ASSERT_FALSE(r.has_value());
         EXPECT_EQ(CodeOf(r.error()), 550);
         // 550 is an answer about the folder, not about the command, so LIST would not help and
         // the caller gets the first error.
         EXPECT_EQ(CountPrefix(e.server.Commands(), "LIST"), 0);
       }},
      {"a listing with a blank line fails whole", [](auto& o, auto&) {
         // The first line is valid, yet the caller receives no partial list: one unparsable line
         // fails the call.
         o.listing = {"type=file;size=1;modify=20230102030405; a", "", "type=file;size=1;modify=20230102030405; b"};
       },
       {},
       [](Env& e) {
         auto r = e.client.ReadDir("/");
         ASSERT_FALSE(r.has_value());
         EXPECT_NE(e.log.String().find("error in ReadDir"), std::string::npos);
       }},
      {"listing lines up to 65536 bytes with their line end",
       [](auto& o, auto&) {
         const std::string head = "type=file;size=1;modify=20230102030405; ";
         // The line has 65534 bytes, and CR LF makes 65536, exactly the reader's limit.
         o.listing = {head + std::string(65534 - head.size(), 'n')};
       },
       {},
       [](Env& e) {
         auto r = e.client.ReadDir("/");
         ASSERT_TRUE(r.has_value()) << r.error().Text();
         ASSERT_EQ(r->size(), 1u);
         // The text before the name is 40 bytes long, which leaves a name of 65494 bytes.
         EXPECT_EQ((*r)[0].Name().size(), 65534 - 40u);
       }},
      {"a longer listing line is a temporary read failure",
       [](auto& o, auto&) {
         const std::string head = "type=file;size=1;modify=20230102030405; ";
         // One byte more than in the row before: 65535 + 2 = 65537, just over the limit.
         o.listing = {head + std::string(65535 - head.size(), 'n')};
       },
       {},
       [](Env& e) {
         auto r = e.client.ReadDir("/");
         ASSERT_FALSE(r.has_value());
         // The "/" in the text is the listed path, because the message quotes the whole command
         // "MLSD /".
         EXPECT_TRUE(r.error().Text().starts_with("error reading MLSD / data: ")) << r.error().Text();
         EXPECT_TRUE(TemporaryOf(r.error()));
         // The final reply was read: the connection serves on.
         ASSERT_TRUE(e.client.Getwd().has_value());
         EXPECT_EQ(e.server.Sessions(), 1);
       }},
      {"Stat by MLST", [](auto& o, auto&) { o.listing = {"type=file;size=42;modify=20230102030405; /d/f"}; }, {},
       [](Env& e) {
         auto st = e.client.Stat("/d/f");
         ASSERT_TRUE(st.has_value()) << st.error().Text();
         // The outer check covers the request, this one the entry, since Stat can succeed without
         // yielding an entry.
         ASSERT_TRUE(st->has_value());
         // The server names the entry by its full path, and the client keeps the last component.
         EXPECT_EQ((*st)->Name(), "f");
         EXPECT_EQ((*st)->Size(), 42);
       }},
      {"TYPE I once per connection, REST only from an offset", {}, {},
       [](Env& e) {
         e.server.PutFile("f", Content(9000));
         lib::io::BufferWriter a, b;
         ASSERT_FALSE(e.client.Retrieve("f", a, 0));
         ASSERT_FALSE(e.client.Retrieve("f", b, 4096));
         EXPECT_EQ(b.String(), Content(9000).substr(4096));
         auto cmds = e.server.Commands();
         // Both downloads use the same connection, where the binary type stays set after the
         // first.
         EXPECT_EQ(CountPrefix(cmds, "TYPE"), 1);
         EXPECT_EQ(CountPrefix(cmds, "REST"), 1);
         EXPECT_TRUE(Has(cmds, "REST 4096"));
         auto rest = std::find(cmds.begin(), cmds.end(), "REST 4096");
         // A restart offset applies to the transfer command that follows it, so nothing may come
         // between the two.
         EXPECT_EQ(*(rest + 1), "RETR f");
       }},
      {"a download refused with 550 keeps its code, an upload is temporary", {},
       [](FtpDouble::Session& s, const std::string& verb, const std::string&) {
         if (verb != "STOR") return false;
         s.Reply("550 not allowed");
         return true;
       },
       [](Env& e) {
         lib::io::BufferWriter sink;
         auto err = e.client.Retrieve("missing", sink, 0);
         // No hook answers RETR here; the 550 is the server's own reply for a file it does not
         // have.
         EXPECT_EQ(CodeOf(err), 550);
         EXPECT_FALSE(TemporaryOf(err));
         lib::io::BytesReader src(std::string("x"));
         err = e.client.Store("denied", src);
         EXPECT_EQ(CodeOf(err), 550);
         // The same code counts as permanent for the download and temporary for the upload, so
         // Temporary() cannot be derived from the code alone.
         EXPECT_TRUE(TemporaryOf(err));
       }},
      {"active mode sends PORT for the control connection's address", [](auto&, auto& cfg) { cfg.ActiveTransfers = true; }, {},
       [](Env& e) {
         e.server.PutFile("f", "active bytes");
         lib::io::BufferWriter sink;
         auto err = e.client.Retrieve("f", sink, 0);
         ASSERT_FALSE(err) << err.Text();
         EXPECT_EQ(sink.String(), "active bytes");
         // The prefix fixes the address and leaves the last two numbers, the port, open, since the
         // port differs from run to run.
         EXPECT_EQ(CountPrefix(e.server.Commands(), "PORT 127,0,0,1,"), 1);
         EXPECT_EQ(CountPrefix(e.server.Commands(), "EPSV"), 0);
       }},
      {"a cut upload resumes from the server's size",
       [](auto& o, auto&) { o.cutFirstStorAfter = 100000; }, {},
       [](Env& e) {
         // 3 << 20 is 3145728 bytes, far more than the 100000 after which the server cuts, so the
         // client is still sending when the connection goes.
         std::string content = Content(3 << 20);
         lib::io::BytesReader src(content);
         auto err = e.client.Store("up", src);
         ASSERT_FALSE(err) << err.Text();
         EXPECT_TRUE(e.server.File("up") == content);
         auto cmds = e.server.Commands();
         // The client had read further than 100000 bytes into the source, so it has to ask the
         // server what arrived and seek back to that point.
         EXPECT_TRUE(Has(cmds, "REST 100000"));
         EXPECT_EQ(CountPrefix(cmds, "STOR up"), 2);
       }},
      {"a cut upload from an unseekable source cannot resume",
       [](auto& o, auto&) { o.cutFirstStorAfter = 100000; }, {},
       [](Env& e) {
         lib::io::BytesReader bytes(Content(3 << 20));
         lib::io::LimitedReader src(bytes, 3 << 20);  // reads only, no seeking
         auto err = e.client.Store("up", src);
         ASSERT_TRUE(err);
         // Bytes that were read but never stored cannot be read again from this source, so
         // resuming would leave a gap in the file.
         EXPECT_TRUE(err.Text().ends_with("(can't resume)")) << err.Text();
         EXPECT_TRUE(TemporaryOf(err));
         EXPECT_EQ(CountPrefix(e.server.Commands(), "REST"), 0);
       }},
      {"a data connection on which nothing moves times out",
       [](auto&, auto& cfg) { cfg.Timeout = std::chrono::milliseconds(300); },
       [](FtpDouble::Session& s, const std::string& verb, const std::string&) {
         if (verb != "RETR") return false;
         s.Reply("150 here it comes, slowly");
         // not a wait: the slow server's pace
         std::this_thread::sleep_for(std::chrono::milliseconds(800));
         return true;
       },
       [](Env& e) {
         e.server.PutFile("slow", "x");
         lib::io::BufferWriter sink;
         auto err = e.client.Retrieve("slow", sink, 0);
         ASSERT_TRUE(err);
         EXPECT_NE(err.Text().find("i/o timeout"), std::string::npos) << err.Text();
         EXPECT_TRUE(TemporaryOf(err));
       }},
      {"a refused TYPE is asked again next time", {},
       [](FtpDouble::Session& s, const std::string& verb, const std::string&) {
         if (verb != "TYPE" || s.Count("TYPE") != 1) return false;
         s.Reply("504 not now");
         return true;
       },
       [](Env& e) {
         e.server.PutFile("f", "abc");
         lib::io::BufferWriter a, b;
         EXPECT_EQ(CodeOf(e.client.Retrieve("f", a, 0)), 504);
         ASSERT_FALSE(e.client.Retrieve("f", b, 0));
         EXPECT_EQ(b.String(), "abc");
         // The refused TYPE is not recorded as set, so the second download sends it again before
         // its RETR.
         EXPECT_EQ(CountPrefix(e.server.Commands(), "TYPE I"), 2);
       }},
      {"a reply line without a separator breaks the connection", {},
       [](FtpDouble::Session& s, const std::string& verb, const std::string&) {
         if (verb != "DELE") return false;
         // A bare code has neither the space that ends a reply nor the dash that continues it, so
         // the client cannot tell where the reply stops.
         s.Reply("250");
         return true;
       },
       [](Env& e) {
         auto err = e.client.Delete("x");
         ASSERT_TRUE(err);
         EXPECT_TRUE(err.Text().starts_with("error reading response: ")) << err.Text();
         EXPECT_TRUE(TemporaryOf(err));
         ASSERT_TRUE(e.client.Getwd().has_value());
         // Once a reply is unreadable, later ones can no longer be matched to their commands, so
         // Getwd runs on a new connection.
         EXPECT_EQ(e.server.Sessions(), 2);
       }},
      {"a multi-line reply keeps its inner lines", {},
       [](FtpDouble::Session& s, const std::string& verb, const std::string&) {
         if (verb != "PWD") return false;
         // The reply ends at the line with the code and a space. The third line starts with the
         // code and a dash, and that prefix is stripped.
         s.Reply("257-first\r\nplain \"line\"\r\n257-\"/in\"ner\r\n257 \"/last\" end");
         return true;
       },
       [](Env& e) {
         auto r = e.client.Getwd();
         ASSERT_TRUE(r.has_value()) << r.error().Text();
         // The name runs from the first quote in the message to the last one, across line ends,
         // which shows that the inner lines were kept.
         EXPECT_EQ(*r, "line\"\n\"/in\"ner\n\"/last");
       }},
  };
  for (const auto& c : cases) RunCase(c);
}

TEST(FerrantDial, HostTexts) {
  Config cfg;
  struct H {
    std::string given, want;
  };
  // A host without a port gets port 21 and brackets, a numeric address with a port is kept as
  // given, and a name is replaced by its address in brackets.
  for (const H& h : std::vector<H>{{"127.0.0.1", "[127.0.0.1]:21"},
                                   {"::1", "[::1]:21"},
                                   {"127.0.0.1:2121", "127.0.0.1:2121"},
                                   {"[::1]:2121", "[::1]:2121"},
                                   {"localhost:2121", "[127.0.0.1]:2121"}}) {
    auto c = DialConfig(cfg, {h.given});
    ASSERT_TRUE(c.has_value()) << h.given << ": " << c.error().Text();
    ASSERT_FALSE((*c)->hosts().empty());
    // Only the first host is compared, as a name may resolve to more than one address.
    EXPECT_EQ((*c)->hosts()[0], h.want) << h.given;
  }
  auto c = DialConfig(cfg, {});
  ASSERT_FALSE(c.has_value());
  EXPECT_EQ(c.error().Text(), "must specify at least one host");
  c = DialConfig(cfg, {"a]b:21"});
  ASSERT_FALSE(c.has_value());
  EXPECT_EQ(c.error().Text(), "invalid host \"a]b:21\"");
  // The .invalid top-level domain is reserved and does not resolve, so this fails on any properly
  // set up network.
  c = DialConfig(cfg, {"no-such-host.invalid"});
  ASSERT_FALSE(c.has_value());
  EXPECT_TRUE(c.error().Text().starts_with("error resolving host \"no-such-host.invalid\": ")) << c.error().Text();
  // No user, pool size or timeout was set, so the values checked next are the defaults filled in
  // by DialConfig.
  auto d = DialConfig(cfg, {"127.0.0.1"});
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ((*d)->config().User, "anonymous");
  EXPECT_EQ((*d)->config().ConnectionsPerHost, 5);
  EXPECT_EQ((*d)->config().Timeout, std::chrono::seconds(5));
  EXPECT_FALSE((*d)->Close());
  EXPECT_EQ((*d)->Close().Text(), "already closed");
}

TEST(FerrantPool, BrokenConnectionsAreReplacedAndTheLimitHolds) {
  FtpDouble::Options o;
  FtpDouble server(o);
  server.PutFile("f", Content(200000));
  Config cfg;
  cfg.User = "tester";
  cfg.Password = "secret";
  // With a limit of two, the six uploads below have to wait for one another.
  cfg.ConnectionsPerHost = 2;
  auto client = DialConfig(cfg, {server.HostPort()});
  ASSERT_TRUE(client.has_value());
  // A ranged download leaves its connection broken; the next operation gets another.
  LimitedSink sink(1000);
  // A full sink counts as success, though 195904 bytes lay beyond the offset and just 1000 were
  // taken.
  ASSERT_FALSE((*client)->Retrieve("f", sink, 4096));
  EXPECT_EQ(sink.data, Content(200000).substr(4096, 1000));
  ASSERT_TRUE((*client)->Getwd().has_value());
  // The count includes sessions that have ended: the abandoned download's and the one opened for
  // Getwd.
  EXPECT_EQ(server.Sessions(), 2);
  // A file that ends before the sink is full ends the download successfully, and the
  // connection, whose final reply was read, serves on.
  LimitedSink roomy(1 << 20);
  // The sink takes 1048576 bytes, more than the 195904 left after the offset, so the file ends
  // first.
  ASSERT_FALSE((*client)->Retrieve("f", roomy, 4096));
  EXPECT_EQ(roomy.data.size(), 200000u - 4096);
  EXPECT_EQ(server.Sessions(), 2);
  // Parallel operations share at most two connections.
  std::vector<std::thread> ts;
  // Several upload threads may add to this at the same time, so it has to be atomic.
  std::atomic<int> failures{0};
  for (int i = 0; i < 6; i++) {
    // The index is captured by value because the loop changes it while the threads run; the client
    // and counter are shared by reference.
    ts.emplace_back([&, i] {
      // The sizes differ by one byte per upload, so data stored under another upload's name would
      // show in the comparison below.
      lib::io::BytesReader src(Content(50000 + i));
      if ((*client)->Store("p" + std::to_string(i), src)) failures++;
    });
  }
  for (auto& t : ts) t.join();
  EXPECT_EQ(failures, 0);
  // Two sessions were counted before the threads started, and the limit allows at most two more
  // even if none is reused.
  EXPECT_LE(server.Sessions(), 4);
  for (int i = 0; i < 6; i++) EXPECT_EQ(server.File("p" + std::to_string(i)), Content(50000 + i));
  // After Close, nothing new is opened.
  EXPECT_FALSE((*client)->Close());
  auto r = (*client)->Getwd();
  EXPECT_FALSE(r.has_value());
}

// The source can seek and the server supports restarts, so the second host is what rules out
// resuming: a retry could reach a host that lacks the partial file.
TEST(FerrantPool, TwoHostsNeverResumeAnUpload) {
  FtpDouble::Options o;
  o.cutFirstStorAfter = 100000;
  FtpDouble server(o);
  Config cfg;
  cfg.User = "tester";
  cfg.Password = "secret";
  // The same address twice: two hosts, each with its own share of the pool.
  auto client = DialConfig(cfg, {server.HostPort(), server.HostPort()});
  ASSERT_TRUE(client.has_value());
  // Repeated addresses are kept as separate hosts, not merged.
  ASSERT_EQ((*client)->hosts().size(), 2u);
  lib::io::BytesReader src(Content(3 << 20));
  auto err = (*client)->Store("up", src);
  // Contrast with the single-host row, where the same cut and the same source end in a complete
  // file.
  ASSERT_TRUE(err);
  EXPECT_TRUE(err.Text().ends_with("(can't resume)")) << err.Text();
  EXPECT_EQ(CountPrefix(server.Commands(), "REST"), 0);
}

TEST(FerrantRaw, RawConnectionsStayOutsideThePool) {
  FtpDouble::Options o;
  FtpDouble server(o);
  Config cfg;
  cfg.User = "tester";
  cfg.Password = "secret";
  auto log = std::make_shared<lib::io::BufferWriter>();
  cfg.Logger = log;
  auto client = DialConfig(cfg, {server.HostPort()});
  ASSERT_TRUE(client.has_value());
  auto raw = (*client)->OpenRawConn();
  ASSERT_TRUE(raw.has_value()) << raw.error().Text();
  auto r = (*raw)->SendCommand("NOOP");
  ASSERT_TRUE(r.has_value());
  // On a raw connection an error code is an ordinary result; SendCommand leaves judging the reply
  // to the caller.
  EXPECT_EQ(r->code, 502);
  EXPECT_NE(log->String().find(" #-1 sending command NOOP"), std::string::npos);
  EXPECT_FALSE((*client)->Close());
  // The client's Close left the raw connection alone.
  r = (*raw)->SendCommand("PWD");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->code, 257);
  // The caller owns the raw connection and closes it, even after the client itself is closed.
  EXPECT_FALSE((*raw)->Close());
}

// The line bound must not depend on how the bytes were cut into reads: a line that
// arrives whole after a short first read is refused like one that arrives in pieces.
TEST(LineReader, TheBoundHoldsWhateverTheReadSizes) {
  // 65535 + 2 = 65537 bytes, one more than the limit given to the reader below.
  const std::string line = std::string(65535, 'n') + "\r\n";
  // These are the sizes offered by the first read: a single byte, a small piece, and all but the
  // last byte of the line.
  for (size_t first : {size_t{1}, size_t{100}, size_t{65536}}) {
    SCOPED_TRACE(first);
    size_t at = 0;
    bool firstRead = true;
    LineReader r(
        [&](std::span<uint8_t> p) -> lib::Result<size_t> {
          if (at == line.size()) return std::unexpected(lib::io::Eof());
          // A read returns no more than the buffer holds or the line has left. From the second
          // read on, line.size() takes the place of the extra cap and so restricts nothing.
          size_t n = std::min({p.size(), line.size() - at, firstRead ? first : line.size()});
          firstRead = false;
          std::copy_n(line.data() + at, n, p.data());
          at += n;
          return n;
        },
        65536);
    auto got = r.ReadLine();
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().Text(), "line too long");
  }
}

}  // namespace
}  // namespace libquarn::ferrant

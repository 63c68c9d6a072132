// The delegate's API as a local account's process speaks it: the HTTP reading of one
// connection (ServeHttpConn), then the readers of the request bodies: the form decoder
// the password and "/run-backup" fields come through, the "/auth" credentials, and the
// backup request the delegate hands on to the dispatcher's local RPC, which becomes a
// job child. The input is the bytes the caller sends, after which it ends its side.
// Every request read is within the body limit, its path never carries a query, a
// decoded form reads back the same once encoded again, and the backup child keeps the
// account's flags whatever the caller sent.
#include <sys/socket.h>

#include <thread>

#include "fuzz/children.h"
#include "lib/httpclient/form.h"
#include "quarnc/delegate/creds.h"
#include "quarnc/delegate/http.h"

namespace {

using namespace quarnc;
using quarnc::tasks::dispatch::messages::CustomBackup2Arguments;

// A record read is written, and what is written reads back; from the first write on the
// text is stable. The first write may differ from the second: a byte that is no UTF-8
// is written as the escape of U+FFFD, which reads back as that character itself.
template <typename T>
void ReadsBack(const T& v) {
  auto text = lib::json::Marshal(v);
  FUZZ_CHECK(text, "a record read cannot be written");
  T back;
  FUZZ_CHECK(!lib::json::Unmarshal(*text, back), *text);
  auto again = lib::json::Marshal(back);
  FUZZ_CHECK(again, *text);
  T backAgain;
  FUZZ_CHECK(!lib::json::Unmarshal(*again, backAgain), *again);
  auto third = lib::json::Marshal(backAgain);
  FUZZ_CHECK(third && *third == *again, *again);
}

// The dispatcher's side of a backup the delegate asked for: its local RPC reads the
// record and starts the child.
void LocalRpcBackup(std::string_view body) {
  CustomBackup2Arguments a;
  if (lib::json::Unmarshal(body, a)) return;
  auto j = tasks::dispatch::CustomBackupChild(fuzz::ChildAccount(), a.SourceID, a.DestinationID, &a.Options);
  auto r = fuzz::CheckChild(j, "run-backup", false, {});
  FUZZ_CHECK(r, "a backup child refused");
  FUZZ_CHECK(r->args.SelectedSource == a.SourceID && r->args.SelectedDestination == a.DestinationID, fuzz::Quoted(j.Args));
}

void ReadBodies(const delegate::HttpRequest& req) {
  delegate::UplevelCreds creds;
  if (!lib::json::Unmarshal(req.Body, creds)) ReadsBack(creds);
  LocalRpcBackup(req.Body);
  auto form = lib::httpclient::DecodeForm(req.Body);
  if (!form) return;
  const std::string encoded = lib::httpclient::EncodeForm(*form);
  auto again = lib::httpclient::DecodeForm(encoded);
  FUZZ_CHECK(again && *again == *form, encoded);
  // The delegate's "/run-backup": the form's fields become the record it posts on.
  CustomBackup2Arguments a;
  for (const auto& [k, v] : *form) {
    if (k == "Source" && a.SourceID.empty()) a.SourceID = v;
    if (k == "Destination" && a.DestinationID.empty()) a.DestinationID = v;
    if (k == "Options" && !v.empty() && lib::json::Unmarshal(v, a.Options)) return;
  }
  auto posted = lib::json::Marshal(a);
  FUZZ_CHECK(posted, "a backup request cannot be written");
  LocalRpcBackup(*posted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fds[2];
  FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0, "socketpair");
  // The caller writes everything, ends its side and reads the answers to their end.
  std::thread caller([fd = fds[1], data, size] {
    size_t off = 0;
    while (off < size) {
      ssize_t n = ::send(fd, data + off, size - off, MSG_NOSIGNAL);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char buf[4096];
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
    ::close(fd);
  });
  {
    lib::localsocket::Conn conn(fds[0]);
    delegate::ServeHttpConn(conn, [](const delegate::HttpRequest& req, const lib::localsocket::PeerCred&) {
      FUZZ_CHECK(req.Body.size() <= (size_t{1} << 20), lib::fmt::Sprintf("a body of %d bytes", req.Body.size()));
      FUZZ_CHECK(req.Path.find('?') == std::string::npos, req.Path);
      ReadBodies(req);
      return delegate::HttpReply{200, req.Path};
    });
    conn.Close();
  }
  caller.join();
  return 0;
}

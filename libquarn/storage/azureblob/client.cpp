/*
 * Speaks the Azure Blob REST protocol with Shared Key signing. An operation fills a Call and
 * passes it to Send, which builds the URL, adds the date and version headers, signs and runs the
 * request. Send does not judge the status; the operation decides which ones mean success and turns
 * the others into a ServiceError. ServiceStatus lets callers tell such errors from transport
 * failures. Nothing is retried at this level, and a caller that repeats an operation gets a new
 * date and signature.
 */
#include "libquarn/storage/azureblob/client.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <pugixml.hpp>

#include "lib/encoding/base64/base64.h"
#include "lib/httpclient/form.h"
#include "lib/httpclient/httpclient.h"
#include "libquarn/crypto/primitives.h"

namespace libquarn::storage::azureblob {

namespace errors = lib::errors;
namespace http = lib::httpclient;

// 0 means that err holds no service reply, for example after a failed connection; RetryOn500 and
// Exists rely on this.
int ServiceStatus(const Error& err) {
  const auto* s = errors::As<ServiceError>(err);
  return s ? s->Status() : 0;
}

namespace {

std::string Lower(std::string_view s) {
  std::string o(s);
  // tolower is undefined for most negative values, which a plain char can have, hence the cast to
  // unsigned char.
  for (auto& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// Gives, for example, "Mon, 27 Jul 2009 12:28:53 GMT". strftime takes the day and month names from
// the process's locale, and the service expects the English ones of the "C" locale.
std::string RFC1123(lib::clock::TimePoint t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

}  // namespace

// The service's error reply: <Error><Code>…</Code><Message>…</Message></Error>.
Error ServiceErrorFrom(int status, std::string_view body) {
  // A body that is empty or not XML leaves both texts empty, and the status is still reported.
  std::string code, msg;
  pugi::xml_document doc;
  if (!body.empty() && doc.load_buffer(body.data(), body.size())) {
    code = doc.child("Error").child_value("Code");
    msg = doc.child("Error").child_value("Message");
    // The service puts its request ID and time on further lines of the message, so the first line
    // is enough.
    if (size_t nl = msg.find('\n'); nl != std::string::npos) msg.resize(nl);
  }
  return Error(std::make_shared<ServiceError>(status, std::move(code), std::move(msg)));
}

// One request before escaping and signing. Query values are held decoded, because Send signs them
// that way and escapes them for the URL. Body is borrowed and has to live until Send returns.
struct Client::Call {
  std::string Method = "GET";
  std::string Container, Blob;
  std::vector<std::pair<std::string, std::string>> Query;
  std::vector<std::pair<std::string, std::string>> Headers;
  lib::io::ReadSeeker* Body = nullptr;
  int64_t Length = 0;
};

Client::Client(ClientSettings s, std::string key) : s_(std::move(s)), key_(std::move(key)) {
  endpoint_ = std::string(s_.UseHTTPS ? "https://" : "http://") + s_.AccountName + ".blob." + s_.Realm;
}

Result<std::unique_ptr<Client>> Client::New(ClientSettings s) {
  if (s.AccountName.empty()) return Fail(errors::New("The storage account name is empty"));
  // The name becomes the first label of the host, so characters that would end the host or start a
  // port are refused. The realm check below lets ":" through, because a realm such as
  // "localhost:10000" may name a port.
  if (!http::ValidHeaderText(s.AccountName) || s.AccountName.find_first_of("/?#@:") != std::string::npos)
    return Fail(errors::New("The storage account name holds characters that a host name cannot"));
  if (s.Realm.empty() || s.Realm.find_first_of("/?#@") != std::string::npos || !http::ValidHeaderText(s.Realm))
    return Fail(errors::Errorf("The storage realm %q is not a domain name", s.Realm));
  auto key = lib::encoding::base64::StdEncoding().DecodeString(s.AccountKey);
  if (!key) return Fail(errors::New("The storage account key is not valid Base64"));
  return std::unique_ptr<Client>(new Client(std::move(s), std::move(*key)));
}

// The service builds the same text from the request it receives, so the order of the lines is
// fixed and an absent header still takes up an empty line. For requests from Send the Date and
// Range lines are empty: the client uses x-ms-date and x-ms-range, which are signed among the
// x-ms- headers.
std::string Client::StringToSign(const SignInput& in) const {
  auto hdr = [&](std::string_view name) -> std::string {
    for (const auto& [k, v] : in.Headers) {
      if (strcasecmp(k.c_str(), std::string(name).c_str()) == 0) return v;
    }
    return {};
  };
  std::string sts = in.Method + "\n";
  sts += hdr("Content-Encoding") + "\n";
  sts += hdr("Content-Language") + "\n";
  // From version 2015-02-21 a zero length is signed as the empty text.
  sts += (in.ContentLength > 0 ? std::to_string(in.ContentLength) : std::string()) + "\n";
  sts += hdr("Content-MD5") + "\n";
  sts += hdr("Content-Type") + "\n";
  sts += hdr("Date") + "\n";
  sts += hdr("If-Modified-Since") + "\n";
  sts += hdr("If-Match") + "\n";
  sts += hdr("If-None-Match") + "\n";
  sts += hdr("If-Unmodified-Since") + "\n";
  sts += hdr("Range") + "\n";
  std::vector<std::pair<std::string, std::string>> ms;
  for (const auto& [k, v] : in.Headers) {
    std::string l = Lower(k);
    if (l.starts_with("x-ms-")) ms.emplace_back(l, Trim(v));
  }
  std::sort(ms.begin(), ms.end());
  for (const auto& [k, v] : ms) sts += k + ":" + v + "\n";
  sts += "/" + s_.AccountName + in.Path;
  std::vector<std::pair<std::string, std::string>> q;
  for (const auto& [k, v] : in.Query) q.emplace_back(Lower(k), v);
  std::sort(q.begin(), q.end());
  // Values of a name that occurs more than once share one line: a=2 and a=1 are sorted to a=1, a=2
  // and become "a:1,2".
  for (size_t i = 0; i < q.size();) {
    std::string line = "\n" + q[i].first + ":" + q[i].second;
    size_t j = i + 1;
    for (; j < q.size() && q[j].first == q[i].first; j++) line += "," + q[j].second;
    sts += line;
    i = j;
  }
  return sts;
}

std::string Client::Authorization(const SignInput& in) const {
  std::string mac = libquarn::crypto::HmacSha256(key_, StringToSign(in));
  return "SharedKey " + s_.AccountName + ":" + lib::encoding::base64::StdEncoding().EncodeToString(mac);
}

// The same path goes into the URL and the signature, and the signed headers are the ones sent; a
// difference in either would make the service refuse the request. A reply of any status is
// returned as a result, and the caller has to close it.
Result<std::unique_ptr<http::Response>> Client::Send(const Context& ctx, Call& c) {
  if (Error e = ctx.Err()) return Fail(e);
  for (const std::string* part : {&c.Container, &c.Blob}) {
    if (!http::ValidHeaderText(*part)) return Fail(errors::New("A blob or container name holds a line break"));
  }
  std::string path = "/" + http::PathEscape(c.Container);
  if (!c.Blob.empty()) path += "/" + http::PathEscape(c.Blob);
  std::string url = endpoint_ + path;
  // The names are plain words written in this code and need no escaping; values such as a Base64
  // block ID can hold "+" or "=" and do.
  for (size_t i = 0; i < c.Query.size(); i++)
    url += (i == 0 ? "?" : "&") + c.Query[i].first + "=" + http::ComponentEscape(c.Query[i].second);

  SignInput in;
  in.Method = c.Method;
  in.Path = path;
  in.Query = c.Query;
  in.Headers = c.Headers;
  // Taken anew for each call, so a retry after a long wait is not refused for an old date.
  in.Headers.emplace_back("x-ms-date", RFC1123(ctx.Clock().Now()));
  in.Headers.emplace_back("x-ms-version", s_.APIVersion);
  in.ContentLength = c.Body ? c.Length : 0;

  http::Request req;
  req.Method = c.Method;
  req.URL = url;
  req.Header = in.Headers;
  req.Header.emplace_back("Authorization", Authorization(in));
  // A PUT without data still says its length, which the service insists on.
  lib::io::BytesReader empty;
  // Both readers outlive the call to Do: c.Body belongs to the caller, and empty is a local of
  // this method.
  req.Body = c.Body ? c.Body : (c.Method == "PUT" ? &empty : nullptr);
  req.ContentLength = c.Body ? c.Length : 0;
  req.Throttle = s_.Throttle;
  http::Client& hc = s_.HTTP ? *s_.HTTP : http::Default();
  auto r = hc.Do(ctx, req);
  if (!r) return Fail(r.error());
  return r;
}

Error Client::SendAndDiscard(const Context& ctx, Call& c, std::initializer_list<int> ok) {
  auto r = Send(ctx, c);
  if (!r) return r.error();
  const int st = (*r)->Status();
  if (std::find(ok.begin(), ok.end(), st) != ok.end()) {
    http::Discard(ctx, **r);
    return {};
  }
  // If the error reply cannot be read, the status is still reported, without code and message.
  auto body = lib::io::ReadAllString(**r);
  (*r)->Close().Ignore();
  return ServiceErrorFrom(st, body ? *body : std::string());
}

namespace {

// Reads a reply that must have status 200 into memory (small XML replies only).
Result<std::string> ReadOK(const Context&, std::unique_ptr<http::Response> r) {
  auto body = lib::io::ReadAllString(*r);
  r->Close().Ignore();
  // Judged before the read result, so a failed request whose body also broke off is still reported
  // with its status.
  if (r->Status() != 200) return Fail(ServiceErrorFrom(r->Status(), body ? *body : std::string()));
  if (!body) return Fail(body.error());
  return std::move(*body);
}

}  // namespace

Error Client::CreateContainerIfNotExists(const Context& ctx, std::string_view container) {
  Call c;
  c.Method = "PUT";
  c.Container = container;
  c.Query = {{"restype", "container"}};
  auto r = Send(ctx, c);
  if (!r) return r.error();
  const int st = (*r)->Status();
  auto body = lib::io::ReadAllString(**r);
  (*r)->Close().Ignore();
  if (st == 201) return {};
  Error e = ServiceErrorFrom(st, body ? *body : std::string());
  // A 409 can also mean that the container is still being deleted, so the code has to match as
  // well as the status.
  if (st == 409 && errors::As<ServiceError>(e)->Code() == "ContainerAlreadyExists") return {};
  return e;
}

Error Client::DeleteContainer(const Context& ctx, std::string_view container) {
  Call c;
  c.Method = "DELETE";
  c.Container = container;
  c.Query = {{"restype", "container"}};
  return SendAndDiscard(ctx, c, {202});
}

// Both ends are inclusive. On success the body is still unread, and the connection stays in use
// until the caller closes the reply.
Result<std::unique_ptr<http::Response>> Client::GetRange(const Context& ctx, std::string_view container,
                                                         std::string_view blob, int64_t first, int64_t last) {
  Call c;
  c.Container = container;
  c.Blob = blob;
  c.Headers = {{"x-ms-range", "bytes=" + std::to_string(first) + "-" + std::to_string(last)}};
  auto r = Send(ctx, c);
  if (!r) return Fail(r.error());
  const int st = (*r)->Status();
  if (st == 200 || st == 206) return r;
  auto body = lib::io::ReadAllString(**r);
  (*r)->Close().Ignore();
  return Fail(ServiceErrorFrom(st, body ? *body : std::string()));
}

Result<int64_t> Client::GetProperties(const Context& ctx, std::string_view container, std::string_view blob) {
  Call c;
  c.Method = "HEAD";
  c.Container = container;
  c.Blob = blob;
  auto r = Send(ctx, c);
  if (!r) return Fail(r.error());
  const int st = (*r)->Status();
  const std::string len = (*r)->Get("Content-Length");
  // A HEAD reply has no body: its error code comes in a header.
  const std::string code = (*r)->Get("x-ms-error-code");
  (*r)->Close().Ignore();
  if (st != 200) return Fail(Error(std::make_shared<ServiceError>(st, code, "")));
  char* end = nullptr;
  long long n = std::strtoll(len.c_str(), &end, 10);
  // The whole header must be a number of zero or more: an absent value, "12x" and "-1" are
  // refused.
  if (len.empty() || *end != '\0' || n < 0) return Fail(errors::Errorf("Blob %s has no valid length", blob));
  return static_cast<int64_t>(n);
}

Result<bool> Client::Exists(const Context& ctx, std::string_view container, std::string_view blob) {
  auto p = GetProperties(ctx, container, blob);
  if (p) return true;
  // Only a 404 means absent; a 403 or a lost connection stays an error, so that a caller does not
  // take an unreachable blob for a missing one.
  if (ServiceStatus(p.error()) == 404) return false;
  return Fail(p.error());
}

Error Client::Delete(const Context& ctx, std::string_view container, std::string_view blob) {
  Call c;
  c.Method = "DELETE";
  c.Container = container;
  c.Blob = blob;
  return SendAndDiscard(ctx, c, {202});
}

// Does not rewind data; a caller that repeats the call has to, as SaveSingle does.
Error Client::PutBlob(const Context& ctx, std::string_view container, std::string_view blob,
                      lib::io::ReadSeeker& data, int64_t length) {
  Call c;
  c.Method = "PUT";
  c.Container = container;
  c.Blob = blob;
  c.Headers = {{"x-ms-blob-type", "BlockBlob"}};
  c.Body = &data;
  c.Length = length;
  return SendAndDiscard(ctx, c, {201});
}

// The block stays out of the blob's content until PutBlockList names its id.
Error Client::PutBlock(const Context& ctx, std::string_view container, std::string_view blob, std::string_view id,
                       lib::io::ReadSeeker& data, int64_t length) {
  Call c;
  c.Method = "PUT";
  c.Container = container;
  c.Blob = blob;
  c.Query = {{"comp", "block"}, {"blockid", std::string(id)}};
  c.Body = &data;
  c.Length = length;
  return SendAndDiscard(ctx, c, {201});
}

// The order of ids becomes the order of the content. Base64 has no character that XML needs
// escaped, so the IDs go in as they are.
Error Client::PutBlockList(const Context& ctx, std::string_view container, std::string_view blob,
                           const std::vector<std::string>& ids) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><BlockList>";
  for (const auto& id : ids) xml += "<Uncommitted>" + id + "</Uncommitted>";
  xml += "</BlockList>";
  lib::io::BytesReader body(xml);
  Call c;
  c.Method = "PUT";
  c.Container = container;
  c.Blob = blob;
  c.Query = {{"comp", "blocklist"}};
  c.Body = &body;
  c.Length = static_cast<int64_t>(xml.size());
  return SendAndDiscard(ctx, c, {201});
}

Result<std::vector<std::string>> Client::GetBlockList(const Context& ctx, std::string_view container,
                                                      std::string_view blob) {
  Call c;
  c.Container = container;
  c.Blob = blob;
  c.Query = {{"comp", "blocklist"}, {"blocklisttype", "committed"}};
  auto r = Send(ctx, c);
  if (!r) return Fail(r.error());
  auto text = ReadOK(ctx, std::move(*r));
  if (!text) return Fail(text.error());
  pugi::xml_document doc;
  if (!doc.load_buffer(text->data(), text->size())) return Fail(errors::New("The block list reply is not XML"));
  std::vector<std::string> out;
  // pugixml yields an empty node for a missing element, so a reply without committed blocks gives
  // an empty list.
  for (auto b : doc.child("BlockList").child("CommittedBlocks").children("Block"))
    out.emplace_back(b.child_value("Name"));
  return out;
}

Result<ListPage> Client::ListBlobs(const Context& ctx, std::string_view container, std::string_view prefix,
                                   std::string_view delimiter, std::string_view marker, int maxResults) {
  Call c;
  c.Container = container;
  c.Query = {{"restype", "container"}, {"comp", "list"}};
  // Empty values are left out of the query, which means no filter, no folding of folders and the
  // first page.
  if (!prefix.empty()) c.Query.emplace_back("prefix", std::string(prefix));
  if (!delimiter.empty()) c.Query.emplace_back("delimiter", std::string(delimiter));
  if (!marker.empty()) c.Query.emplace_back("marker", std::string(marker));
  c.Query.emplace_back("maxresults", std::to_string(maxResults));
  auto r = Send(ctx, c);
  if (!r) return Fail(r.error());
  auto text = ReadOK(ctx, std::move(*r));
  if (!text) return Fail(text.error());
  return ParseBlobList(*text);
}

Result<ListPage> ParseBlobList(std::string_view text) {
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size())) return Fail(errors::New("The listing reply is not XML"));
  auto root = doc.child("EnumerationResults");
  ListPage page;
  // Passes over the BlobPrefix entries that a delimiter produces. An entry without a length gets
  // 0.
  for (auto b : root.child("Blobs").children("Blob")) {
    BlobItem it;
    it.Name = b.child_value("Name");
    it.ContentLength = std::strtoll(b.child("Properties").child_value("Content-Length"), nullptr, 10);
    it.ModTime = common::ListedTimeHTTPDate(b.child("Properties").child_value("Last-Modified"));
    page.Blobs.push_back(std::move(it));
  }
  // Empty on the last page, which is how Walk knows that it can stop.
  page.NextMarker = root.child_value("NextMarker");
  return page;
}

}  // namespace libquarn::storage::azureblob

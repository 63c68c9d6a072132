#include "sablefin/connection/connection.h"

#include <array>

namespace sablefin::connection {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::u16string QuoteValue(std::u16string_view v) {
  bool quote = !v.empty() && (IsBlank(v.front()) || IsBlank(v.back()));
  for (char16_t c : v) quote = quote || c == u';' || c == u'=' || c == u'"' || c == u'\'';
  if (!quote) return std::u16string(v);
  std::u16string out = u"\"";
  for (char16_t c : v) {
    if (c == u'"') out += u'"';
    out += c;
  }
  return out + u"\"";
}

std::u16string BuildConnectionString(const options::DumpOptions& o, std::u16string_view provider) {
  std::u16string source = u"lpc:.";
  if (!o.instance.empty()) source += u"\\" + o.instance;
  // The instance comes from the command line as well: quoted like the credentials, it
  // cannot add a keyword either (no valid instance name needs the quotes).
  std::u16string s = u"Provider=" + std::u16string(provider) + u"; Data Source=" + QuoteValue(source) +
                     u"; Initial Catalog=master; Trust Server Certificate=True; ";
  if (o.authMode == options::AuthMode::kWindows) return s + u"Integrated Security=SSPI;";
  return s + u"User ID=" + QuoteValue(o.username) + u";Password=" + QuoteValue(o.password) + u";";
}

Opened OpenConnection(const options::DumpOptions& o, platform::Com& com, const winsys::MessageTable& messages,
                      console::Console& console) {
  Opened r;
  Hresult created = com.CreateConnection(r.connection);
  if (winsys::Failed(created) || !r.connection) {
    r.status = winsys::Failed(created) ? created : winsys::kFail;
    r.connection.reset();
    console.Err(u"Couldn't create an ADODB.Connection instance: " + HresultText(messages, r.status) + u"\n");
    return r;
  }
  std::array<platform::ComError, std::size(kProviders)> errors;
  for (size_t i = 0; i < std::size(kProviders); ++i) {
    platform::Connection& c = *r.connection;
    platform::ComError e = c.SetConnectionString(BuildConnectionString(o, kProviders[i].name));
    if (!e.failed()) e = c.SetConnectionTimeout(kProviders[i].timeoutSeconds);
    if (!e.failed()) e = c.Open(u"", u"", u"", platform::kUnspecified);
    if (!e.failed()) return r;
    errors[i] = e;
  }
  bool anyInstalled = false;
  for (size_t i = 0; i < errors.size(); ++i) {
    if (errors[i].status == platform::kProviderNotFound) continue;
    anyInstalled = true;
    console.Err(u"Couldn't connect to database (" + std::u16string(kProviders[i].name) + u"): " +
                errors[i].description + u"\n");
  }
  if (!anyInstalled) console.Err(u"Couldn't connect to database: No supported connection driver was found\n");
  r.connection.reset();
  r.status = errors.back().status;
  return r;
}

std::u16string HresultText(const winsys::MessageTable& messages, Hresult status) {
  switch (static_cast<std::uint32_t>(status)) {
    case 0x80070005: return u"Access denied (must run as administrator).";
    case 0x80770003: return u"SQL operation timed out.";
    case 0x80770004: return u"SQL transfer cancelled.";
    case 0x80770007: return u"Unknown SQL Server instance selected.";
    default: return winsys::StatusText(messages, status);
  }
}

std::u16string LastErrorText(const winsys::MessageTable& messages, std::uint32_t code) {
  constexpr size_t kMax = 2560;
  std::u16string t = messages.ErrorMessage(code).value_or(winsys::StatusText(messages, winsys::FromWin32(code)) + u"\r\n");
  if (t.size() > kMax) t.resize(kMax);
  return t;
}

int ListDatabases(const options::DumpOptions& o, platform::Com& com, const winsys::MessageTable& messages,
                  console::Console& console) {
  Opened opened = OpenConnection(o, com, messages, console);
  if (winsys::Failed(opened.status) || !opened.connection) {
    console.Err(u"Error: " + HresultText(messages, opened.status) + u" (" + winsys::Decimal(opened.status) + u")\n");
    return 1;
  }
  platform::Connection& c = *opened.connection;
  auto run = [&]() -> platform::ComError {
    if (auto e = c.SetCommandTimeout(0); e.failed()) return e;
    std::unique_ptr<platform::Recordset> rows;
    if (auto e = c.Execute(kListStatement, platform::kUnspecified, rows); e.failed()) return e;
    if (!rows) return {winsys::kUnexpected, u"The listing returned no record set."};
    if (auto e = rows->MoveFirst(); e.failed()) return e;
    while (!rows->Eof()) {
      std::u16string name;
      if (auto e = rows->Field(u"name", name); e.failed()) return e;
      console.Out(name + u"\n");
      if (auto e = rows->MoveNext(); e.failed()) return e;
    }
    return {};
  };
  platform::ComError e = run();
  if (e.failed()) console.Err(u"Query failed: " + e.description + u"\n");
  c.Close();
  if (e.failed()) {
    console.Err(u"Error: " + winsys::Decimal(e.status) + u"\n");
    return 1;
  }
  return 0;
}

}  // namespace sablefin::connection

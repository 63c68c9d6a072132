// The connection to the local SQL Server instance's master database, with its fallback
// over three OLE DB providers, the listing mode, and the message texts of failed calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sablefin/console/console.h"
#include "sablefin/options/options.h"
#include "sablefin/platform/platform.h"

namespace sablefin::connection {

using winsys::Hresult;

// The providers in the order they are tried, with their connection time-outs in seconds.
struct Provider {
  const char16_t* name;
  long timeoutSeconds;
};
inline constexpr Provider kProviders[] = {{u"MSOLEDBSQL", 15}, {u"SQLNCLI11", 15}, {u"SQLOLEDB", 25}};

std::u16string BuildConnectionString(const options::DumpOptions& o, std::u16string_view provider);

// The value as a connection string holds it: in double quotes, with each double quote
// doubled, when it holds a semicolon, an equals sign, a quote or blanks at either end.
std::u16string QuoteValue(std::u16string_view v);

struct Opened {
  Hresult status = 0;
  std::unique_ptr<platform::Connection> connection;  // set when status is 0
};

// Reports its own failures on standard error.
Opened OpenConnection(const options::DumpOptions& o, platform::Com& com, const winsys::MessageTable& messages,
                      console::Console& console);

std::u16string HresultText(const winsys::MessageTable& messages, Hresult status);
// The text of a Windows error code, as the system words it (with its line break).
std::u16string LastErrorText(const winsys::MessageTable& messages, std::uint32_t code);

// List mode: the names on standard output; the exit code.
int ListDatabases(const options::DumpOptions& o, platform::Com& com, const winsys::MessageTable& messages,
                  console::Console& console);

inline constexpr const char16_t* kListStatement = u"select name from sys.databases WHERE name NOT IN ('tempdb');";

}  // namespace sablefin::connection

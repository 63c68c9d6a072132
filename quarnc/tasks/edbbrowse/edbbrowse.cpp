/*
 * Lists the Exchange databases of this device and prints them as JSON. PowerShell is asked first;
 * if that fails, a child process is run with the "edb-browse-json-vss" action, and the two
 * together form one attempt that is retried on error. One task prints a map from GUID to name,
 * another the full records. A third reads the components of the Exchange VSS writer directly, in
 * its own process. Whichever source is used, the result is an EdbList.
 */
#include "quarnc/tasks/edbbrowse/edbbrowse.h"

#include <re2/re2.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "lib/fmt/sprintf.h"
#include "lib/retry/retry.h"
#include "quarnc/process/powershell/powershell.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/shadowkit/shadowkit.h"

namespace quarnc::tasks::edbbrowse {

namespace errors = lib::errors;
namespace ps = quarnc::process::powershell;

namespace {

// Loads the management shell when it is not loaded yet, then lists the databases after
// the output marker.
constexpr std::string_view kScript = R"PS(
if (-not (Get-Command Get-MailboxDatabase -ErrorAction SilentlyContinue)) {
  $installPath = $env:ExchangeInstallPath
  if (-not $installPath) {
    $installPath = (Get-ItemProperty -Path "hklm:\SYSTEM\CurrentControlSet\control\session manager\environment" -Name ExchangeInstallPath -ErrorAction SilentlyContinue).ExchangeInstallPath
  }
  if (-not $installPath) {
    foreach ($candidate in @("C:\Program Files\Microsoft\Exchange Server\V15\", "C:\Program Files\Microsoft\Exchange Server\V14\", "C:\Program Files\Microsoft\Exchange Server\V13\")) {
      if (Test-Path (Join-Path $candidate "bin\RemoteExchange.ps1")) { $installPath = $candidate; break }
    }
  }
  if (-not $installPath) {
    [Console]::Error.WriteLine("Couldn't find Exchange Server installation on this device.")
    exit 1
  }
  . (Join-Path $installPath "bin\RemoteExchange.ps1")
  Connect-ExchangeServer -auto -AllowClobber
}

function Get-PreSwitch($cmdlet) {
  $params = (Get-Command $cmdlet).Parameters
  foreach ($s in @("IncludePreExchange2016", "IncludePreExchange2013", "IncludePreExchange2010", "IncludePreExchange2007")) {
    if ($params.ContainsKey($s)) { return @{ $s = $true } }
  }
  return @{}
}

$mailboxSwitch = Get-PreSwitch "Get-MailboxDatabase"
$databases = @(Get-MailboxDatabase -Status @mailboxSwitch | Where-Object { -not $_.Recovery })
$publicSwitch = Get-PreSwitch "Get-PublicFolderDatabase"
$databases += @(Get-PublicFolderDatabase -Status @publicSwitch)

Write-Output "###JSON_CONTENT_OUTPUT###"
$databases | ForEach-Object {
  New-Object PSObject -Property @{
    Name = $_.Name
    Guid = $_.Guid.ToString()
    CircularLoggingEnabled = [bool]$_.CircularLoggingEnabled
    ServerName = $_.Server.Name
  }
} | ConvertTo-JSON -Compress
)PS";

}  // namespace

// ConvertTo-JSON writes a lone database as a bare object, not an array, so the bytes pass through
// ExpectArray before they are read as a list. Keys are matched without regard to case, so the
// script's spelling, such as "Guid", need not be that of the record. An empty list is an error,
// which makes the caller go on to the child process.
Result<EdbList> DecodePSOutput(std::string_view bytes) {
  EdbList list;
  lib::json::ReaderOptions opts;
  opts.case_insensitive_keys = true;
  if (Error err = lib::json::Unmarshal(ps::ExpectArray(bytes), list, opts)) return std::unexpected(err);
  if (list.empty()) return std::unexpected(errors::New("No EDB databases found."));
  return list;
}

Result<EdbList> getCompleteDetailsPS(const lib::context::Context& ctx) {
  auto bytes = ps::JSONBytes(ctx, kScript);
  if (!bytes) return std::unexpected(bytes.error());
  return DecodePSOutput(*bytes);
}

// A writer's comments go before its error, joined by a colon and a line break: comments "a" and
// "b" with error "c" give "a", "b" and "c" on three lines. Without comments the error is passed on
// unchanged.
Result<EdbList> DatabasesFromComponents(const vssbrowse::SingleWriterComponents& listing) {
  if (listing.Err) {
    if (listing.Comments.empty()) return std::unexpected(listing.Err);
    std::string text;
    for (size_t i = 0; i < listing.Comments.size(); ++i) {
      if (i > 0) text += ": \n";
      text += listing.Comments[i];
    }
    return std::unexpected(errors::New(text + ": \n" + listing.Err.Text()));
  }
  // Static, so the pattern is compiled once. It captures the last part of the path as the server:
  // "Exchange Server\Microsoft Information Store\EX1" gives "EX1", with or without "Microsoft " in
  // front. A path with a further level below the server does not match.
  static const re2::RE2 pattern(R"(^(?:Microsoft )?Exchange Server\\Microsoft Information Store\\([^\\]+)$)");
  EdbList out;
  for (const auto& c : listing.Components) {
    std::string server;
    if (!c.Selectable || c.CType != "VSS_CT_FILEGROUP" || !re2::RE2::FullMatch(c.Path, pattern, &server)) continue;
    // The label is made from the first four characters of the component's name: "ab12cd34" on EX1
    // becomes "Database 'ab12...' on server 'EX1'". The dots are added to a shorter name too. The
    // full name is kept in the next field.
    std::string shortName = c.Name.size() > 4 ? c.Name.substr(0, 4) : c.Name;
    out.push_back(EdbFileInfo{lib::fmt::Sprintf("Database '%s' on server '%s'", shortName + "...", server), c.Name,
                              server, false});
  }
  if (out.empty()) return std::unexpected(errors::New("No databases found."));
  return out;
}

Result<EdbList> getCompleteDetailsVSS() {
  return DatabasesFromComponents(vssbrowse::GetVSSComponentsForSingleWriter(shadowkit::ExchangeWriter()));
}

Result<EdbList> getCompleteDetailsVSSSubprocess(const lib::context::Context& ctx) {
  auto proc = process::quarnprocess::New(nullptr, {"cmd", "-ValidateConfig=false", "-Elevate", "-Action",
                                                   "edb-browse-json-vss"});
  auto r = proc.RunWait(ctx);
  if (r.Err) {
    // What the child wrote to standard error goes ahead of the run's own error, if it wrote
    // anything.
    if (r.Stderr.empty()) return std::unexpected(r.Err);
    return std::unexpected(errors::New(r.Stderr + "\n" + r.Err.Text()));
  }
  EdbList list;
  if (Error err = lib::json::Unmarshal(r.Stdout, list)) return std::unexpected(err);
  return list;
}

// The child is started only when PowerShell failed. If both fail, the message holds both reasons,
// the child's first, so neither is lost.
Result<EdbList> GetCompleteDetails_NoRetry(const lib::context::Context& ctx) {
  auto viaPS = getCompleteDetailsPS(ctx);
  if (viaPS) return viaPS;
  auto viaChild = getCompleteDetailsVSSSubprocess(ctx);
  if (viaChild) return viaChild;
  return std::unexpected(errors::New(viaChild.error().Text() + "\n" + viaPS.error().Text()));
}

Result<EdbList> GetCompleteDetailsWith(const lib::context::Context& ctx, const AttemptFunc& attempt) {
  using namespace std::chrono_literals;
  EdbList found;
  lib::retry::TimeBoundRetryer retryer(10, 60s, 10s);
  // Every error is marked as retryable, even the one for an empty list, so a device without
  // databases is asked again before the error comes back. found is written only by a successful
  // attempt.
  Error err = retryer.Perform(ctx, lib::retry::AnyErrorIsRetryable([&](const lib::context::Context& c) -> Error {
    auto r = attempt(c);
    if (!r) return r.error();
    found = std::move(*r);
    return nullptr;
  }));
  if (err) return std::unexpected(err);
  return found;
}

Result<EdbList> GetCompleteDetails(const lib::context::Context& ctx) {
  return GetCompleteDetailsWith(ctx, GetCompleteDetails_NoRetry);
}

// The map sorts the output by GUID, and if a GUID occurs twice the later name wins. A failed
// Marshal still gives valid JSON, an empty object.
std::string FormatGUIDToName(const EdbList& list) {
  std::map<std::string, std::string> byGUID;
  for (const auto& db : list) byGUID[db.GUID] = db.Name;
  return lib::json::Marshal(byGUID).value_or("{}") + "\n";
}

// Unlike the map, this keeps the order of the list and any duplicates.
std::string FormatList(const EdbList& list) { return lib::json::Marshal(list).value_or("[]") + "\n"; }

namespace {

Error Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Output to a pipe is normally held in a buffer, so the flush hands the whole JSON to the reader
  // now instead of at exit.
  std::fflush(stdout);
  return nullptr;
}

}  // namespace

Error Task_EDBBrowse(const lib::context::Context& ctx, const config::CommandLineArguments&) {
  auto r = GetCompleteDetails(ctx);
  if (!r) return r.error();
  return Print(FormatGUIDToName(*r));
}

Error Task_EDBBrowseJSON(const lib::context::Context& ctx, const config::CommandLineArguments&) {
  auto r = GetCompleteDetails(ctx);
  if (!r) return r.error();
  return Print(FormatList(*r));
}

// Uses neither PowerShell nor a child nor the retry, so a single failure ends the task with that
// error.
Error Task_EDBBrowseJSONVSS(const lib::context::Context&, const config::CommandLineArguments&) {
  auto r = getCompleteDetailsVSS();
  if (!r) return r.error();
  return Print(FormatList(*r));
}

}  // namespace quarnc::tasks::edbbrowse

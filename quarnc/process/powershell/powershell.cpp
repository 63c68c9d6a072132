#include "quarnc/process/powershell/powershell.h"

#include <re2/re2.h>

#include <cstdlib>

#include "lib/encoding/base64/base64.h"
#include "lib/utf16le/utf16le.h"
#include "quarnc/process/process.h"

namespace quarnc::process::powershell {

namespace errors = lib::errors;

namespace {

// Defines ConvertTo-JSON (and its string escaper) where PowerShell lacks it; a no-op
// where the command exists.
constexpr std::string_view kCompatibility = R"PS(
if (-not (Test-Path function:ConvertTo-JSON)) {
  function Escape-JSONString($str) {
    if ($str -eq $null) { return "" }
    $str = $str.ToString().Replace('\','\\').Replace('"','\"').Replace("`n",'\n').Replace("`r",'\r').Replace("`t",'\t')
    return $str
  }
  function ConvertTo-JSON($maxDepth = 4, $forceArray = $false) {
    begin { $data = @() }
    process { $data += $_ }
    end {
      if ($data.length -eq 1 -and $forceArray -eq $false) { $value = $data[0] } else { $value = $data }
      if ($value -eq $null) { return "null" }
      $dataType = $value.GetType().Name
      switch -regex ($dataType) {
        'String' { return "`"{0}`"" -f (Escape-JSONString $value) }
        '(System\.)?DateTime' { return "`"{0:yyyy-MM-dd}T{0:HH:mm:ss}`"" -f $value }
        'Int32|Double' { return "$value" }
        'Boolean' { return "$value".ToLower() }
        '(System\.)?Object\[\]' {
          if ($maxDepth -le 0) { return "`"$value`"" }
          $jsonResult = ''
          foreach ($elem in $value) {
            if ($jsonResult.Length -gt 0) { $jsonResult += ', ' }
            $jsonResult += ($elem | ConvertTo-JSON -maxDepth ($maxDepth - 1))
          }
          return "[" + $jsonResult + "]"
        }
        '(System\.)?Hashtable' {
          $jsonResult = ''
          foreach ($key in $value.Keys) {
            if ($jsonResult.Length -gt 0) { $jsonResult += ', ' }
            $jsonResult += @"
 "{0}": {1}
"@ -f $key, ($value[$key] | ConvertTo-JSON -maxDepth ($maxDepth - 1))
          }
          return "{" + $jsonResult + "}"
        }
        default {
          if ($maxDepth -gt 0) {
            $jsonResult = ''
            foreach ($prop in ($value | Get-Member -MemberType *Property)) {
              if ($jsonResult.Length -gt 0) { $jsonResult += ',' }
              $jsonResult += @"
 "{0}": {1}
"@ -f $prop.Name, ($value.($prop.Name) | ConvertTo-JSON -maxDepth ($maxDepth - 1))
            }
            return "{" + $jsonResult + "}"
          } else {
            return "`"{0}`"" -f (Escape-JSONString $value)
          }
        }
      }
    }
  }
}
)PS";

}  // namespace

std::string FullScript(std::string_view script) {
  // The preference comes first because it governs the statements after it; with "Stop", an error
  // that PowerShell would otherwise report and pass over ends the script.
  return "\n$ErrorActionPreference = \"Stop\"\n\n" + std::string(script);
}

std::vector<std::string> Arguments(std::string_view script) {
  auto u16 = lib::utf16le::StringToUTF16LEBytes(FullScript(script), false);
  // Base64 is taken over the raw UTF-16LE bytes, so an "A" goes in as 41 00; building the string
  // from a range keeps those zero bytes.
  std::string bytes(u16.begin(), u16.end());
  return {"-NoProfile", "-NonInteractive", "-EncodedCommand", lib::encoding::base64::EncodeToString(bytes)};
}

CommandResult RunCommand(const lib::context::Context& ctx, std::string_view script) {
  const char* block = std::getenv(kBlockEnv);
  // A variable that is set but empty does not block.
  if (block && *block) return {{}, {}, errors::New("Powershell access disabled")};
  auto proc = NewLaunchableProcess(kProgram, std::nullopt, Arguments(script));
  auto r = proc.RunWait(ctx);
  return {std::move(r.Stdout), std::move(r.Stderr), std::move(r.Err)};
}

Result<std::string> JSONBytesOf(const CommandResult& run) {
  if (run.Err) {
    // With nothing on stderr the run's own error is passed on unchanged, as happens when
    // RunCommand is blocked.
    if (run.Stderr.empty()) return std::unexpected(run.Err);
    if (run.Stderr.starts_with("#< CLIXML")) {
      auto messages = GetCLIXMLErrors(run.Stderr);
      if (!messages.empty()) {
        std::string text;
        for (const auto& m : messages) text += m + "\n";
        return std::unexpected(errors::New(text + run.Err.Text()));
      }
    }
    // Reached for plain stderr text and also for CLIXML in which no error element was found.
    return std::unexpected(errors::New(run.Err.Text() + "\n\n" + run.Stderr));
  }
  size_t at = run.Stdout.find(kOutputMarker);
  if (at == std::string::npos) {
    if (run.Stderr.empty()) return std::unexpected(errors::New("Failed to produce output"));
    return std::unexpected(errors::New(run.Stderr + "\nFailed to produce output"));
  }
  // Text before the first marker is dropped, while a second marker would stay in the result.
  std::string rest = run.Stdout.substr(at + kOutputMarker.size());
  if (rest.empty()) return std::unexpected(errors::New("Zero-length output"));
  return rest;
}

Result<std::string> JSONBytes(const lib::context::Context& ctx, std::string_view script) {
  return JSONBytesOf(RunCommand(ctx, std::string(kCompatibility) + std::string(script)));
}

std::string ExpectArray(std::string_view bytes) {
  // Only the first byte is examined: {"a":1} becomes [{"a":1}], while empty text or text with a
  // leading blank stays as it is.
  if (!bytes.empty() && bytes[0] == '{') return "[" + std::string(bytes) + "]";
  return std::string(bytes);
}

std::vector<std::string> GetCLIXMLErrors(std::string_view text) {
  // The lazy .+? stops at the nearest closing tag, so two elements give two messages instead of
  // one spanning both.
  static const re2::RE2 pattern("<S S=\"Error\">(.+?)</S>");
  std::vector<std::string> out;
  re2::StringPiece input(text.data(), text.size());
  std::string message;
  while (re2::RE2::FindAndConsume(&input, pattern, &message)) {
    std::string clean;
    for (size_t at = 0; at < message.size();) {
      // Drops this 14-character sequence wherever it occurs, so "a_x000D__x000A_b" gives "ab".
      if (message.compare(at, 14, "_x000D__x000A_") == 0) {
        at += 14;
      } else {
        clean += message[at++];
      }
    }
    out.push_back(std::move(clean));
  }
  return out;
}

}  // namespace quarnc::process::powershell

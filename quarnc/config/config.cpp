/*
 * Turns the session of an invocation into what others need of it (arguments for a child process, a
 * hash, form fields, a websocket address) and checks and completes the record itself. CheckValid
 * does the checking and returns an error; Validate wraps it and ends the process, as LoadDeviceID
 * does on failure. GetURLValues sends CurrentDeviceID as it stands, so it must have been set by
 * then, which is LoadDeviceID's work.
 */
#include "quarnc/config/config.h"

#include <cstdio>
#include <cstdlib>

#include "libquarn/crypto/crypto.h"
#include "libquarn/crypto/primitives.h"
#include "libquarn/userprofile.h"
#include "machineid/machineid.h"
#include "quarnc/sz/sz.h"

namespace quarnc::config {

std::vector<std::string> Session::MakeCredentialArgs() const {
  std::vector<std::string> args;
  if (!Username.empty()) {
    args.push_back("-Username");
    args.push_back(Username);
  }
  if (!ServerURL.empty()) {
    args.push_back("-Server");
    args.push_back(ServerURL);
  }
  if (!Password.empty()) args.push_back("-PasswordOnStdin");
  return args;
}

std::string Session::GetHashIdentifier() const {
  std::string text = "$$" + Username + "$$" + Password + "$$" + ServerURL + "$$";
  return libquarn::crypto::HexEncode(libquarn::crypto::Sha1(text));
}

URLValues Session::GetURLValues() const {
  // The login key derivation has no failing input; an empty key would only be
  // refused by the server.
  auto lkey = libquarn::crypto::PassToLKEY(Password);
  return {{"Username", Username},
          {"AuthType", "LKey"},
          {"LKey", lkey ? *lkey : std::string()},
          {"DeviceID", CurrentDeviceID}};
}

std::string Session::GetWebsocketBaseURL() const {
  // substr throws when its start lies beyond the end, so an address of fewer than four characters
  // is answered first.
  if (ServerURL.size() < 4) return "ws";
  return "ws" + ServerURL.substr(4);
}

void CommandLineArguments::LoadDeviceID() {
  auto id = machineid::GetMachineID();
  if (!id) {
    sz::Fatal(lib::fmt::Sprintf(sz::Tr("Can't identify this machine: %s"), id.error().Text()));
    std::exit(1);
  }
  CurrentDeviceID = *id;
}

bool IsWellFormedServerURL(std::string_view url) {
  // Folds ASCII letters only, whatever the locale: 'H' is 72 and becomes 104, 'h'. The prefixes
  // given to startsWith must therefore be in lower case already.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++)
      if (lower(url[i]) != prefix[i]) return false;
    return true;
  };
  size_t host = 0;
  if (startsWith("https://")) {
    host = 8;
  } else if (startsWith("http://")) {
    host = 7;
  } else {
    return false;
  }
  std::string_view rest = url.substr(host);
  return rest.size() >= 2 && rest.back() == '/' && rest.find('/') == rest.size() - 1;
}

lib::Error CommandLineArguments::CheckValid() {
  if (auto e = libquarn::CheckIsWellFormedUsername(Username))
    return lib::errors::New(lib::fmt::Sprintf(sz::Tr("Invalid username: %s"), e.Text()));
  if (!IsWellFormedServerURL(ServerURL)) {
    std::string completed = ServerURL + "/";
    if (!IsWellFormedServerURL(completed)) return lib::errors::New(sz::Tr("Malformed server address"));
    ServerURL = std::move(completed);
  }
  return nullptr;
}

void CommandLineArguments::Validate() {
  if (auto e = CheckValid()) {
    sz::Fatal(e.Text());
    std::exit(1);
  }
}

void CommandLineArguments::ReadExtraData(std::string_view action, std::string text) {
  static const std::pair<std::string_view, std::string CommandLineArguments::*> kFieldOf[] = {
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
  };
  for (const auto& [name, field] : kFieldOf) {
    if (name == action) {
      // text is moved from here, so the loop must not go on after the match.
      this->*field = std::move(text);
      return;
    }
  }
}


}  // namespace quarnc::config

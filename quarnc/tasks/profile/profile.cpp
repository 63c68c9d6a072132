#include "quarnc/tasks/profile/profile.h"

#include <cstdio>
#include <string>

#include "lib/json/writer.h"
#include "libquarn/crypto/crypto.h"
#include "quarnc/job/api.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::profile {

namespace {

namespace errors = lib::errors;
using lib::fmt::Sprintf;
using sz::Tr;

// The password format of every new account password hash.
constexpr int64_t kPasswordFormat = 102;

using stdio::PrintLine;

// The reply body as it came, and a line feed; a failure wrapped in the action's text
// (none: the failure itself).
Error PrintBody(const lib::Result<std::string>& body, const char* failureFormat) {
  if (!body) {
    if (!failureFormat) return body.error();
    return errors::New(Sprintf(Tr(failureFormat), body.error().Text()));
  }
  PrintLine(*body);
  return nullptr;
}

}  // namespace

Error ActionCheckAuth(const Context&, CommandLineArguments& args) {
  // The cause stays unsaid: a login test reports only whether the login works.
  if (!job::GetProfile(args)) return errors::New(Tr("Authentication error"));
  PrintLine(Tr("Authentication OK"));
  return nullptr;
}

Error ActionGetProfile(const Context&, CommandLineArguments& args) {
  auto profile = job::GetProfile(args);
  if (!profile) return profile.error();
  auto json = (*profile)->ToJSON();
  if (!json) return json.error();
  auto indented = lib::json::Indent(*json);
  if (!indented) return indented.error();
  PrintLine(*indented);
  return nullptr;
}

Error ActionSetProfile(const Context&, CommandLineArguments& args) {
  std::string text = stdio::GetStdin();
  libquarn::UserProfileConfig profile;
  if (Error e = profile.InitFromJSON(text)) return errors::New(Sprintf(Tr("Invalid profile supplied (%s)"), e.Text()));
  if (profile.PasswordRecovery == kEnablePasswordRecovery) {
    auto rkey = libquarn::crypto::PassToRKEY(args.Password);
    if (!rkey) return errors::New(Sprintf(Tr("Couldn't save profile to server (%s)"), rkey.error().Text()));
    profile.PasswordRecovery = *rkey;
  }
  if (Error e = job::SetProfile(args, std::move(profile))) {
    return errors::New(Sprintf(Tr("Couldn't save profile to server (%s)"), e.Text()));
  }
  return nullptr;
}

Error ApplyPasswordChange(libquarn::UserProfileConfig& profile, std::string_view currentPassword,
                          std::string_view newPassword) {
  if (Error e = profile.SetPass_Password(newPassword, kPasswordFormat)) return e;
  return profile.ReEncryptSecrets_ByPassword(currentPassword, newPassword);
}

Error ChangePasswordTask(const Context&, CommandLineArguments& args) {
  const std::string newPassword = stdio::GetLineFromStdin();
  return job::MutateProfile(args, [&](libquarn::UserProfileConfig& profile) {
    return ApplyPasswordChange(profile, args.Password, newPassword);
  });
}

Error TaskRegisterDevice(const Context&, CommandLineArguments& args) {
  auto reply = job::RegisterDevice(args, args.FriendlyName);
  if (!reply) return reply.error();
  if (reply->Status != 200) return errors::New(reply->Message);
  PrintLine(reply->Message);
  return nullptr;
}

Error DisplayNews(const Context&, CommandLineArguments& args) { return PrintBody(job::GetNews(args), nullptr); }

Error PrintJobList(const Context&, CommandLineArguments& args) {
  if (args.SelectedSource.empty()) {
    return PrintBody(job::GetJobListJSON(args), "Error retrieving job information (%s)");
  }
  return PrintBody(job::GetJobListJSON_CustomSearch(args, "", "BackupJobDetail.SourceGUID", "str_eq",
                                                    args.SelectedSource, std::nullopt),
                   "Error retrieving job information (%s)");
}

Error PrintSingleJobProperties(const Context&, CommandLineArguments& args) {
  return PrintBody(job::GetJobProperties(args, args.SelectedJob), nullptr);
}

Error PrintJobInfo(const Context&, CommandLineArguments& args) {
  return PrintBody(job::GetJobInfo(args, args.SelectedJob), "Error retrieving log information (%s)");
}

Error ListStorageProviders(const Context&, CommandLineArguments& args) {
  return PrintBody(job::GetBucketOptions(args), "Error retrieving provider list: %s");
}

Error AddStorageFromProvider(const Context&, CommandLineArguments& args) {
  auto reply = job::AddStorageFromProvider(args, args.SelectedProvider);
  if (!reply) return errors::New(Sprintf(Tr("Error requesting provider: %s"), reply.error().Text()));
  if (reply->Status != 200) return errors::New(Sprintf("%d: %s\n", reply->Status, reply->Message));
  PrintLine(reply->Message);
  return nullptr;
}

}  // namespace quarnc::tasks::profile

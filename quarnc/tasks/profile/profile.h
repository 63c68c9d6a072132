// The account actions of the "cmd" mode: test the credentials, print or store the
// profile, change the account password, register this device, print the news; and
// the queries that pass the server's answers about jobs and storage providers on to
// the GUI as they came. Results go to standard output; a returned error is the
// action's failure.
#pragma once

#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/userprofile.h"
#include "quarnc/config/config.h"

namespace quarnc::tasks::profile {

using lib::Error;
using config::CommandLineArguments;
using Context = lib::context::Context;

// The text of "set-profile" that asks for the recovery key of the account password.
inline constexpr std::string_view kEnablePasswordRecovery = "QUARN_SET_ENABLE_PASSWORD_RECOVERY";

// "-ExtraData" of "get-profile" that asks for the profile's hash: printed after the
// profile as one line, the prefix and the hash. "set-profile" with a hash in "-ExtraData"
// stores over that hash and prints the new one on such a line (refused, the server's
// current hash when it differs from the one given). In both, members of the
// profile that the model does not know go back as they came.
inline constexpr std::string_view kProfileHashRequest = "hash";
inline constexpr std::string_view kProfileHashLinePrefix = "ProfileHash ";

// "check-auth": "Authentication OK" when the profile can be had.
Error ActionCheckAuth(const Context& ctx, const CommandLineArguments& args);
// "get-profile": the profile as JSON indented by two blanks a level.
Error ActionGetProfile(const Context& ctx, const CommandLineArguments& args);
// "set-profile": stores the profile read from the rest of standard input.
Error ActionSetProfile(const Context& ctx, const CommandLineArguments& args);
// "change-password": the new password is the next line of standard input.
Error ChangePasswordTask(const Context& ctx, const CommandLineArguments& args);
// "device-register": registers this device under FriendlyName.
Error TaskRegisterDevice(const Context& ctx, const CommandLineArguments& args);
// "get-news": the server's news as they came.
Error DisplayNews(const Context& ctx, const CommandLineArguments& args);

// "list-jobs": every job of the account, or those of SelectedSource.
Error PrintJobList(const Context& ctx, const CommandLineArguments& args);
// "job-properties": the record of SelectedJob.
Error PrintSingleJobProperties(const Context& ctx, const CommandLineArguments& args);
// "job-detail": the log of SelectedJob.
Error PrintJobInfo(const Context& ctx, const CommandLineArguments& args);
// "list-storage-providers": the providers a Storage Vault may be requested from.
Error ListStorageProviders(const Context& ctx, const CommandLineArguments& args);
// "request-storage": requests a Storage Vault from SelectedProvider.
Error AddStorageFromProvider(const Context& ctx, const CommandLineArguments& args);

// The profile change of "change-password", on the profile it is handed: the new
// password in format 102, then every secret kept under the old password re-encrypted
// for the new one. A failure leaves nothing to store.
Error ApplyPasswordChange(libquarn::UserProfileConfig& profile, std::string_view currentPassword,
                          std::string_view newPassword);

}  // namespace quarnc::tasks::profile

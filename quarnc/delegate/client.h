// The client actions of the delegate: each sends one request to the delegate's API
// (or reads its relay or fence) and turns the reply into standard output and an exit
// code. Their failure texts stay in English, as the delegate's own do.
#pragma once

#include <string>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"
#include "quarnc/delegate/creds.h"

namespace quarnc::delegate {

using lib::Error;
using lib::context::Context;

// Error texts with the socket names and the placeholder URL replaced by the service's
// display name.
std::string filterString(std::string_view text);
Error filter(const Error& e);

lib::Result<DownlevelCreds> dpcGetDownlevelCreds(const config::CommandLineArguments& args);

Error DispatchProxyClient(const Context& ctx, const config::CommandLineArguments& args);
Error DispatchProxyClient_LoginOnly_NSIS(const Context& ctx, const config::CommandLineArguments& args);
Error DispatchProxyClient_LoginOnly_Linux(const Context& ctx, const config::CommandLineArguments& args);
Error ClientUnauthDelegate(const Context& ctx, const config::CommandLineArguments& args);
Error ClientSetDelegateLockState(const Context& ctx, const config::CommandLineArguments& args);
Error ClientSetDelegateViewFilenamesState(const Context& ctx, const config::CommandLineArguments& args);
Error ClientGetDelegateStatus(const Context& ctx, const config::CommandLineArguments& args);
// Has the delegate cancel the process of key, a job of the account that the invocation
// names (its user name, server and password), which this computer is signed in to.
Error ClientCancelThroughDelegate(const config::CommandLineArguments& args, const std::string& key);
Error RunFenceTask(const Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::delegate

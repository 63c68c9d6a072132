// The "cmd" actions on the buckets of a B2 account, which the GUI runs while a B2
// Storage Vault is being set up, before any vault exists: "b2-list-buckets" prints the
// account's bucket names, "b2-create-bucket" makes sure a bucket exists.
//
// The account ID and application key never come on the command line: the action reads
// the rest of its standard input to its end, the account ID up to the first line feed
// and the key after it, unchanged.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/storage/b2/client.h"
#include "quarnc/config/config.h"

namespace quarnc::tasks::b2bucket {

using lib::Error;
using lib::Result;
using lib::context::Context;
namespace b2 = libquarn::storage::b2;

// The settings of the actions' clients: the standard ones, at the API address of the
// storage factory's setting.
b2::ClientSettings DefaultClientSettings();

// Reads the key pair from in to its end and authorises the account. Input without a
// line feed fails with "Invalid parameter supplied" before any request.
Result<std::unique_ptr<b2::Client>> commonCreateClient(const Context& ctx, std::FILE* in, b2::ClientSettings s);

// Writes the account's bucket names, in the service's order, as one JSON array and a
// line feed.
Error ListB2Buckets(const Context& ctx, std::FILE* in, std::FILE* out, b2::ClientSettings s);
// Creates a private bucket of that name unless the account already has one of that
// name. Nothing is written.
Error CreateB2Bucket(const Context& ctx, std::string_view name, std::FILE* in, b2::ClientSettings s);

// The handlers of "b2-list-buckets" and "b2-create-bucket" (the bucket name in
// SelectedPath); the front end passes standard input and output.
Error ListB2BucketsTask(const Context& ctx, const config::CommandLineArguments& args, std::FILE* in, std::FILE* out);
Error CreateB2BucketTask(const Context& ctx, const config::CommandLineArguments& args, std::FILE* in, std::FILE* out);

}  // namespace quarnc::tasks::b2bucket

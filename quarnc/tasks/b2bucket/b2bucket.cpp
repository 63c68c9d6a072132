/*
 * Lists or creates storage buckets for an account whose key pair arrives on a stream. Both actions
 * go through commonCreateClient, which reads the stream to its end, splits it and returns a
 * client, and then make one call on that client. The two task handlers only add the default
 * settings and, for creation, the name from the arguments. The first error ends an action and is
 * returned to the caller.
 */
#include "quarnc/tasks/b2bucket/b2bucket.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "lib/json/value.h"
#include "libquarn/storage/b2/b2.h"
#include "libquarn/storage/storage.h"

namespace quarnc::tasks::b2bucket {

namespace errors = lib::errors;

namespace {

Result<std::string> ReadToEnd(std::FILE* in) {
  std::string text;
  char buf[4096];
  while (true) {
    size_t n = std::fread(buf, 1, sizeof buf, in);
    text.append(buf, n);
    // A short read means end of file or an error; the ferror check after the loop tells the two
    // apart.
    if (n < sizeof buf) break;
  }
  if (std::ferror(in)) return Fail(errors::Errorf("Reading standard input: %s", std::strerror(errno)));
  return text;
}

Error WriteLine(std::FILE* out, const std::string& line) {
  // The flush belongs to the check: a small line may sit in the buffer, and its write error would
  // otherwise go unreported.
  if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fputc('\n', out) == EOF ||
      std::fflush(out) != 0)
    return errors::Errorf("Writing standard output: %s", std::strerror(errno));
  return {};
}

}  // namespace

b2::ClientSettings DefaultClientSettings() {
  b2::ClientSettings s;
  s.APIURL = libquarn::storage::B2APIURL();
  return s;
}

Result<std::unique_ptr<b2::Client>> commonCreateClient(const Context& ctx, std::FILE* in, b2::ClientSettings s) {
  auto text = ReadToEnd(in);
  if (!text) return Fail(text.error());
  const size_t lf = text->find('\n');
  if (lf == std::string::npos) return Fail(errors::New("Invalid parameter supplied"));
  // Splits at the first line feed only: "id\nkey\n" gives "id" and "key\n". An empty part is
  // passed on too, and the client has to refuse it.
  return b2::NewClient(ctx, text->substr(0, lf), text->substr(lf + 1), std::move(s));
}

Error ListB2Buckets(const Context& ctx, std::FILE* in, std::FILE* out, b2::ClientSettings s) {
  auto c = commonCreateClient(ctx, in, std::move(s));
  if (!c) return c.error();
  auto buckets = (*c)->ListBuckets(ctx);
  if (!buckets) return buckets.error();
  // Starts as an array so that an account without buckets prints [] and not nothing. Output begins
  // only after the listing has succeeded.
  lib::json::Value names = lib::json::Value::MakeArray();
  for (const auto& b : *buckets) names.Append(lib::json::Value::String(b.Name));
  return WriteLine(out, names.Encode());
}

Error CreateB2Bucket(const Context& ctx, std::string_view name, std::FILE* in, b2::ClientSettings s) {
  auto c = commonCreateClient(ctx, in, std::move(s));
  if (!c) return c.error();
  // The name is passed on as given, even when empty, and the client's error comes back.
  auto b = (*c)->CreateBucket(ctx, name, "allPrivate");
  if (!b) return b.error();
  return {};
}

Error ListB2BucketsTask(const Context& ctx, const config::CommandLineArguments&, std::FILE* in, std::FILE* out) {
  return ListB2Buckets(ctx, in, out, DefaultClientSettings());
}

Error CreateB2BucketTask(const Context& ctx, const config::CommandLineArguments& args, std::FILE* in, std::FILE*) {
  return CreateB2Bucket(ctx, args.SelectedPath, in, DefaultClientSettings());
}

}  // namespace quarnc::tasks::b2bucket

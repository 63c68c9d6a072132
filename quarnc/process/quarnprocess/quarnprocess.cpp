/*
 * Prepares children that run this same program and collects what a short one prints.
 * BuildEngine1Params decrypts a vault's key and location into an environment map; New accepts such
 * a map and adds the language, the child flag and a cancel key. That map carries the decrypted
 * values in plain form.
 */
#include "quarnc/process/quarnprocess/quarnprocess.h"

#include "engine1/backend/backend.h"
#include "lib/fs/fs.h"
#include "lib/json/record.h"
#include "libquarn/crypto/crypto.h"
#include "quarnc/sz/sz.h"
#include "quarnc/terminator/terminator.h"

namespace quarnc::process::quarnprocess {

LaunchableProcess New(Environment* env, std::vector<std::string> args) {
  Environment fresh;
  Environment& e = env ? *env : fresh;
  e["QUARN_LANG"] = std::string(sz::CurrentLanguage());
  e["QUARN_SUBPROCESS"] = "1";
  // A key already in the map is kept, even an empty one; replacing it would part this child from
  // earlier ones started with the same map.
  if (!e.contains(terminator::kEnvKey)) e[terminator::kEnvKey] = lib::fs::NewUUID();
  return NewLaunchableProcess(kProgram, e, std::move(args));
}

ChildOutput RunToEnd(const lib::context::Context& ctx, const LaunchableProcess& proc) {
  ChildOutput r;
  r.Failure = proc.Run(
      ctx, [&](const std::string& l) { r.Out += l; },
      [&](const std::string& l) {
        // The separator goes in front of a line, so the text has no trailing line feed; empty
        // lines before the first text disappear.
        if (!r.Err.empty()) r.Err += '\n';
        r.Err += l;
      });
  return r;
}

lib::Result<Environment> BuildEngine1Params(const config::CommandLineArguments& args,
                                            const libquarn::DestinationConfig& dest, std::string_view jobID) {
  auto key = libquarn::crypto::DecryptString(dest.EncryptedEncryptionKey, args.Password,
                                             static_cast<int>(dest.EncryptionKeyEncryptionMethod));
  if (!key) return lib::Fail(lib::errors::New("Loading Storage Vault encryption key: " + key.error().Text()));
  Environment env;
  env["QUARN_ENGINE1_PASSWORD"] = *key;
  // A copy of the location part alone: DecryptFields changes it in place, and dest keeps its
  // encrypted fields.
  libquarn::DestinationLocation loc = dest;
  if (lib::Error e = engine1::backend::DecryptFields(loc, args.Password)) return lib::Fail(e);
  auto json = lib::json::Marshal(loc);
  if (!json) return lib::Fail(json.error());
  env["QUARN_ENGINE1_REPOSITORY"] = *json;
  env["QUARN_DEVICE_ID"] = args.CurrentDeviceID;
  env["QUARN_JOB_ID"] = std::string(jobID);
  env["QUARN_LANG"] = std::string(sz::CurrentLanguage());
  return env;
}

}  // namespace quarnc::process::quarnprocess

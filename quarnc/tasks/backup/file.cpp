/*
 * Turns a file item's properties into the engine's command line and runs it.
 * runBackupset_fileType_call parses the properties, drops paths that are not absolute and picks
 * one of two ways: straight to runBackupset_fileType_exec, or through
 * runBackupset_fileType_interiorVSS, which swaps the paths for their shadow copies and then calls
 * the same exec. The parsed properties carry all state between these steps, so a change to them
 * must come before exec builds the arguments. Share logins happen in exec, just before the engine
 * starts.
 */
#include "quarnc/tasks/backup/file.h"

#include <algorithm>

#include "lib/encoding/base64/base64.h"
#include "lib/json/json.h"
#include "lib/json/utf8.h"
#include "lib/winsmb/winsmb.h"
#include "libquarn/crypto/crypto.h"
#include "quarnc/job/runners.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/vss.h"

namespace quarnc::tasks::backup {

namespace errors = lib::errors;
using libquarn::Severity;

namespace {

// A string shorter than the prefix is safe to pass: substr cuts at the end, and the comparison is
// then false.
bool HasPrefix(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Paths and patterns go to the engine in this form, so spaces, quotes or a leading dash in them
// cannot change how the command line is split or read.
std::string B64(std::string_view s) { return lib::encoding::base64::EncodeToString(s); }

// A password a person typed: UTF-8 without control characters.
bool PasswordText(std::string_view s) {
  if (!lib::json::ValidUTF8(s)) return false;
  return std::none_of(s.begin(), s.end(), [](char c) {
    // Where char is signed, a byte such as 0xC3 would be negative and so below 0x20, and each
    // password with a non-ASCII letter would be refused.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// Info is the starting level that later log lines and Update calls raise.
job::CommandCompletion Started() {
  job::CommandCompletion cc;
  cc.Sev = Severity::Info;
  return cc;
}

}  // namespace

// Sorts the properties by key prefix: "INCLUDE-1" and "INCLUDEa" both count as includes, while
// unknown or lower-case keys are ignored. "REXCLUDE" does not begin with "EXCLUDE", so the order
// of these tests does not matter. One bad share login fails the whole parse, with the key named in
// the error.
lib::Result<fileTypeEngineProps> fileTypeEnginePropsParse(const config::CommandLineArguments& args,
                                                          const std::vector<libquarn::ExtraFileExclusion>& mandatory,
                                                          const PropertyMap& props) {
  fileTypeEngineProps out;
  auto malformed = [](const std::string& key, const lib::Error& err) {
    return lib::Fail(errors::Errorf(sz::Tr("Malformed property '%s': %s"), key, err.Text()));
  };
  for (const auto& [key, value] : props) {
    if (HasPrefix(key, "INCLUDE")) {
      out.include.push_back(value);
    } else if (HasPrefix(key, "EXCLUDE")) {
      out.exclude.push_back(value);
    } else if (HasPrefix(key, "REXCLUDE")) {
      out.regexclude.push_back(value);
    } else if (HasPrefix(key, "SMBAUTH")) {
      libquarn::WinSMBAuth auth;
      if (auto err = lib::json::Unmarshal(value, auth)) return malformed(key, err);
      // The share password is sealed under the account password, so args must hold the password
      // that was current when the item was saved.
      auto plain = libquarn::crypto::DecryptString(auth.Password, args.Password, static_cast<int>(auth.PasswordFormat));
      if (!plain) return malformed(key, plain.error());
      // The sealed form carries no check of its own: a wrong key passes the padding
      // check about once in 256 and gives bytes that would reach the share's login.
      if (!PasswordText(*plain)) return malformed(key, errors::New(sz::Tr("The password does not decrypt to text")));
      // From here on the password is in the clear, and format 0 says so; opening it a second time
      // would fail or spoil it.
      auth.Password = std::move(*plain);
      auth.PasswordFormat = 0;
      out.smbAuth.push_back(std::move(auth));
    } else if (key == "USE_WIN_VSS") {
      out.useWinVSS = true;
    } else if (key == "CONFIRM_EFS") {
      out.confirmEFS = true;
    } else if (key == "RESCAN_UNCHANGED") {
      out.rescanUnchanged = true;
    }
  }
  // Orders the includes by path and not by key name, so the same choice of paths gives the same
  // command line. The exclusions keep the order they were read in.
  std::sort(out.include.begin(), out.include.end());
  // Policy exclusions come after the item's own and are added to them, so an item cannot switch
  // them off.
  for (const auto& m : mandatory) {
    if (!m.AppliesHere()) continue;
    (m.Regex ? out.regexclude : out.exclude).push_back(m.Exclude);
  }
  return out;
}

// For item-1 with the path /srv and nothing else, the result is: engine backup -c item-1 -- and
// then /srv in base64. Options have to stay before the "--", since what follows it is taken as
// paths.
std::vector<std::string> fileTypeEngineArgs(const std::string& sourceID, const fileTypeEngineProps& props) {
  std::vector<std::string> a = {"engine", "backup"};
  for (const auto& e : props.exclude) {
    a.push_back("--exclude");
    a.push_back(B64(e));
  }
  for (const auto& e : props.regexclude) {
    a.push_back("--regexclude");
    a.push_back(B64(e));
  }
  if (!props.rewrites.Empty()) {
    a.push_back("--rewrite-roots");
    a.push_back(engine1::filter::rewrite::MarshalRewriteRootPathSet(props.rewrites).value_or("{}"));
  }
  if (props.rescanUnchanged) a.push_back("-f");
  if (props.confirmEFS) a.push_back("--no-efs-warning");
  a.push_back("-c");
  a.push_back(sourceID);
  a.push_back("--");
  for (const auto& p : props.include) a.push_back(B64(p));
  return a;
}

job::CommandCompletion runBackupset_fileType_call(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                                  job::JobInProgress& jip, const backupParameters& p) {
  job::CommandCompletion cc = Started();
  auto props = fileTypeEnginePropsParse(args, p.MandatoryExclusions, p.EngineProps);
  if (!props) return jip.TaskError(cc, props.error().Text());
  // No paths at all is an error of the item. The second empty check below is a different case,
  // where paths were given and none was usable.
  if (props->include.empty()) return jip.TaskError(cc, sz::Tr("No paths selected for backup"));
  // The engine would take any other path from its working folder, which is this
  // program's installation folder: it would back up files the user never chose.
  std::erase_if(props->include, [&](const std::string& path) {
    // "/srv" passes; "docs" and "C:\Data" are dropped, each with an error line that also raises
    // cc.
    if (path.starts_with('/')) return false;
    jip.LogCC(lib::fmt::Sprintf(sz::Tr("The path '%s' is not a full path of this computer; it was not backed up."),
                                path),
              Severity::Error, cc);
    return true;
  });
  // The lines logged above have already put the error into cc, so there is nothing to add and no
  // reason to start the engine.
  if (props->include.empty()) return cc;
  // Both ways are merged into cc and do not replace it, so a dropped path still shows in the
  // result when the engine itself succeeds.
  if (props->useWinVSS) {
    cc.Update(runBackupset_fileType_interiorVSS(ctx, jip, p.SourceID, p.RepoEnv, std::move(*props)));
  } else {
    cc.Update(runBackupset_fileType_exec(ctx, jip, p.SourceID, p.RepoEnv, *props));
  }
  return cc;
}

job::CommandCompletion runBackupset_fileType_exec(const lib::context::Context& ctx, job::JobInProgress& jip,
                                                  const std::string& sourceID, const process::Environment& env,
                                                  const fileTypeEngineProps& props) {
  job::CommandCompletion cc = Started();
  if (props.include.empty()) return jip.TaskError(cc, sz::Tr("No files selected for backup."));
  std::vector<std::string> args = fileTypeEngineArgs(sourceID, props);

  struct FailedLogin {
    std::string share;
    lib::Error err;
  };
  // A failed login does not stop the run. The failures are kept aside and reported when the engine
  // ends with something other than Info, where they may explain why a share could not be read.
  std::vector<FailedLogin> failedLogins;
  for (const auto& auth : props.smbAuth)
    if (auto err = lib::winsmb::NetUseTemporary(ctx, auth.SharePath, auth.Username, auth.Password))
      failedLogins.push_back({auth.SharePath, err});

  cc = job::Message2_torvik_into(ctx, jip, sz::Tr("backup engine"), env, args);
  if (cc.Sev != Severity::Info && !failedLogins.empty()) {
    jip.LogCC(sz::Tr("Additionally, logging in to Windows network shares failed."), Severity::Warning, cc);
    for (const auto& f : failedLogins)
      jip.LogCC(lib::fmt::Sprintf(sz::Tr("Login to '%s' failed: %s"), f.share, f.err.Text()), Severity::Warning, cc);
  }
  return cc;
}

// Takes the properties by value because the callback changes them: the paths become shadow-copy
// paths, and rewrites notes where each one came from.
job::CommandCompletion runBackupset_fileType_interiorVSS(const lib::context::Context& ctx, job::JobInProgress& jip,
                                                         const std::string& sourceID,
                                                         const process::Environment& env, fileTypeEngineProps props) {
  job::CommandCompletion cc = Started();
  runWithVSS(ctx, JobLog(jip), props.include,
             [&](const std::vector<std::string>& unsnapshotted, const std::vector<std::string>& rewritten) {
               // Making the shadow copies can take long, so a cancel in that time is caught here
               // before the engine starts.
               if (ctx.Done()) {
                 cc.WasCancelled = true;
                 jip.LogCC(sz::Tr("Cancelled"), Severity::Warning, cc);
                 return;
               }
               for (const auto& v : unsnapshotted)
                 jip.LogCC(lib::fmt::Sprintf(sz::Tr("Backing up volume [%s] without VSS."), v), Severity::Warning, cc);
               // The two lists match by position. If "/a" is now read from "/snap/a", that pair
               // goes to --rewrite-roots; a path that did not change needs no entry. This has to
               // run before include is overwritten, because it needs the original paths.
               for (size_t i = 0; i < props.include.size() && i < rewritten.size(); ++i)
                 if (rewritten[i] != props.include[i]) props.rewrites.Purport(rewritten[i], props.include[i]);
               props.include = rewritten;
               cc.Update(runBackupset_fileType_exec(ctx, jip, sourceID, env, props));
             });
  return cc;
}

}  // namespace quarnc::tasks::backup

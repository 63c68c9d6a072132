/*
 * Gathers the import sources of the importers and applies a chosen one to the user's profile, in
 * two processes. Listing prints each source's identifier and name; the identifier comes back as
 * SelectedImport. The wrapper action starts a job whose child process gets that identifier, the
 * job ID and the credentials. The child scans again, finds the source by its identifier, applies
 * it to a copy of the profile and stores the copy, so an identifier has to stay the same from one
 * scan to the next.
 */
#include "quarnc/tasks/importer/importer.h"

#include "lib/json/record.h"
#include "quarnc/job/lifecycle.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/job/runners.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/importer/ahsay6/ahsay6.h"
#include "quarnc/tasks/importer/crashplan/crashplan.h"

namespace quarnc::tasks::importer {

using sz::Tr;

Result<std::vector<SourcePtr>> MultiImportSourceFinder::FindSources(const lib::context::Context& ctx) const {
  std::vector<SourcePtr> out;
  for (const auto& finder : sources) {
    // ScanNow takes no context, so a cancellation that arrives during one scan is noticed here,
    // before the next importer starts.
    if (Error e = ctx.Err()) return lib::Fail(e);
    auto found = finder->ScanNow();
    if (!found) return lib::Fail(found.error());
    out.insert(out.end(), found->begin(), found->end());
  }
  return out;
}

// Runs the whole scan before comparing, so one failing importer makes the lookup fail even if an
// earlier importer holds the id. The comparison is exact, case included.
Result<SourcePtr> MultiImportSourceFinder::FindSource(const lib::context::Context& ctx, std::string_view id) const {
  auto all = FindSources(ctx);
  if (!all) return lib::Fail(all.error());
  for (const auto& s : *all) {
    if (s->ConsistentIdentifier() == id) return s;
  }
  return lib::Fail(lib::errors::Errorf("Unknown import source '%s'", id));
}

MultiImportSourceFinder NewMultiImportSourceFinder() {
  MultiImportSourceFinder m;
  m.sources.push_back(ahsay6::NewAhsay6ImportSourceFinder());
  m.sources.push_back(std::make_shared<crashplan::Finder>());
  return m;
}

std::map<std::string, std::string> SourceNames(const std::vector<SourcePtr>& sources) {
  std::map<std::string, std::string> out;
  for (const auto& s : sources) out[s->ConsistentIdentifier()] = s->Name();
  return out;
}

Error Import_ListSources(const lib::context::Context& ctx, const config::CommandLineArguments&) {
  auto found = NewMultiImportSourceFinder().FindSources(ctx);
  if (!found) return found.error();
  auto json = lib::json::Marshal(SourceNames(*found));
  if (!json) return json.error();
  stdio::WriteStdout(*json + "\n");
  return {};
}

std::vector<std::string> InnerArgs(const config::Session& session, std::string_view source, std::string_view jobID) {
  std::vector<std::string> out = {"cmd", "-Action", "import-apply-inner", "-TargetImport", std::string(source),
                                  "-Job", std::string(jobID)};
  for (auto& a : session.MakeCredentialArgs()) out.push_back(std::move(a));
  return out;
}

Error ImportApplyWrapperProcessTask(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  job::RunTaskFunc(ctx, args, "", "", libquarn::JobClassification::Import,
                   [](const lib::context::Context& c, const config::CommandLineArguments& a, job::JobInProgress& jip) {
                     // The front end has no "-Password" flag: the password goes as the
                     // line after the argument line, as every child of the program reads it.
                     std::optional<std::string> password;
                     // An empty password stays nullopt, which differs from passing on an empty
                     // string.
                     if (!a.Password.empty()) password = a.Password;
                     return job::Message2_torvik_into_stdin(c, jip, Tr("Import"), password, {},
                                                            InnerArgs(a, a.SelectedImport, jip.JobID()));
                   });
  // The step's own result reaches the job runner through the lambda's return value, not through
  // this one.
  return {};
}

Error ImportApplyInnerProcessTask(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  auto source = NewMultiImportSourceFinder().FindSource(ctx, args.SelectedImport);
  if (!source) return source.error();
  auto profile = job::GetProfile(args);
  if (!profile) return profile.error();
  stdio::WriteStdout(lib::fmt::Sprintf(Tr("Importing settings from '%s'..."), (*source)->Name()) + "\n");
  // Apply edits a copy, so when it fails halfway the loaded profile is unchanged and nothing has
  // been stored.
  libquarn::UserProfileConfig changed = **profile;
  importcommon::RealImportEnv env;
  if (Error e = (*source)->Apply(args.CurrentDeviceID, changed, env)) return e;
  stdio::WriteStdout(Tr("Applying changes...") + "\n");
  // Storing comes last and only after Apply has succeeded; the copy is moved away here and must
  // not be used afterwards.
  if (Error e = job::SetProfile(args, std::move(changed))) return e;
  stdio::WriteStdout(Tr("All import tasks completed.") + "\n");
  return {};
}

}  // namespace quarnc::tasks::importer

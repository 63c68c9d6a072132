#include "quarnc/tasks/profile/profile.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/json/value.h"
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

using lib::Result;
using lib::json::Value;

// How many of the model element's members the stored element holds with the same value.
size_t SameMembers(const Value& stored, const Value& model) {
  size_t same = 0;
  for (const auto& [key, v] : model.AsObject()) {
    const Value* s = stored.Find(key);
    if (s && *s == v) ++same;
  }
  return same;
}

// The members of a profile that this program's model does not know (kept by the server
// or by a newer client) go back as they came: the model's members are written over the
// object the profile was read from, wherever both hold an object. An element of an array
// is written over the stored element it is: the one that holds all its members with the
// same values, else the one that holds most of them (an element the model changed). The
// model may have dropped elements (a repair drops a retention range of a type it does
// not know), so the position of an element says nothing of which it is; an element
// that shares no member with any stored one keeps no unknown members.
void WriteOver(Value& base, const Value& model) {
  if (base.IsObject() && model.IsObject()) {
    // Looked up by name, not by a pass over the base for each member: a profile's ID
    // maps hold thousands of entries. Of repeated names the last is the one read.
    auto& members = base.AsObject();
    std::unordered_map<std::string_view, size_t> at;
    at.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) at[members[i].first] = i;
    Value::Object added;
    for (const auto& [key, v] : model.AsObject()) {
      if (auto it = at.find(key); it != at.end()) {
        WriteOver(members[it->second].second, v);
      } else {
        added.emplace_back(key, v);
      }
    }
    for (auto& m : added) members.push_back(std::move(m));
    return;
  }
  if (base.IsArray() && model.IsArray()) {
    Value::Array out = model.AsArray();
    const auto& old = base.AsArray();
    std::vector<bool> taken(old.size(), false);
    std::vector<size_t> from(out.size(), old.size());
    const auto match = [&](size_t i, bool whole) {
      size_t best = old.size(), bestSame = 0;
      for (size_t j = 0; j < old.size(); ++j) {
        if (taken[j] || !old[j].IsObject()) continue;
        const size_t same = SameMembers(old[j], out[i]);
        if (whole ? same == out[i].AsObject().size() : same > bestSame) {
          best = j;
          bestSame = same;
          if (whole) break;
        }
      }
      if (best < old.size()) {
        taken[best] = true;
        from[i] = best;
      }
    };
    for (bool whole : {true, false}) {
      for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].IsObject() && from[i] == old.size()) match(i, whole);
      }
    }
    for (size_t i = 0; i < out.size(); ++i) {
      if (from[i] == old.size()) continue;
      Value merged = old[from[i]];
      WriteOver(merged, out[i]);
      out[i] = std::move(merged);
    }
    base = Value::MakeArray(std::move(out));
    return;
  }
  base = model;
}

// The profile's JSON with the unknown members of the object it was read from; entries of
// the ID maps that the model no longer holds (a rule whose item is gone) stay gone.
Result<std::string> KeepUnknownMembers(const Value& readFrom, const libquarn::UserProfileConfig& profile) {
  auto modelled = profile.ToJSON();
  if (!modelled) return lib::Fail(modelled.error());
  auto model = Value::Parse(*modelled);
  if (!model) return lib::Fail(model.error());
  if (!readFrom.IsObject()) return *modelled;
  Value out = readFrom;
  for (const char* idMap : {"Destinations", "Sources", "BackupRules", "Devices"}) {
    const Value* kept = model->Find(idMap);
    std::unordered_set<std::string_view> keptIDs;
    if (kept && kept->IsObject()) {
      for (const auto& e : kept->AsObject()) keptIDs.insert(e.first);
    }
    for (auto& [k, v] : out.AsObject()) {
      if (k != idMap || !v.IsObject()) continue;
      auto& entries = v.AsObject();
      std::erase_if(entries, [&](const auto& e) { return !keptIDs.contains(e.first); });
    }
  }
  WriteOver(out, *model);
  return out.Encode();
}

void PrintProfileHashLine(std::string_view hash) {
  PrintLine(std::string(kProfileHashLinePrefix) + std::string(hash));
}

// "get-profile -ExtraData=hash": fetched afresh, so that the hash printed is the one of
// the profile printed, with the members the model does not know.
Error GetProfileWithHash(const CommandLineArguments& args) {
  auto body = job::remoteCall(args, "api/v1/user/get-profile-and-hash");
  if (!body) return body.error();
  auto fetched = job::ProfileFromReply(*body);
  if (!fetched) return fetched.error();
  auto reply = Value::Parse(*body);
  if (!reply) return reply.error();
  const Value* raw = reply->Find("Profile");
  auto json = KeepUnknownMembers(raw ? *raw : Value(), fetched->profile);
  if (!json) return json.error();
  auto indented = lib::json::Indent(*json);
  if (!indented) return indented.error();
  PrintLine(*indented);
  PrintProfileHashLine(fetched->hash);
  return nullptr;
}

}  // namespace

Error ActionCheckAuth(const Context&, const CommandLineArguments& args) {
  // The cause stays unsaid: a login test reports only whether the login works.
  if (!job::GetProfile(args)) return errors::New(Tr("Authentication error"));
  PrintLine(Tr("Authentication OK"));
  return nullptr;
}

Error ActionGetProfile(const Context&, const CommandLineArguments& args) {
  if (args.ProfileHash == kProfileHashRequest) return GetProfileWithHash(args);
  auto profile = job::GetProfile(args);
  if (!profile) return profile.error();
  auto json = (*profile)->ToJSON();
  if (!json) return json.error();
  auto indented = lib::json::Indent(*json);
  if (!indented) return indented.error();
  PrintLine(*indented);
  return nullptr;
}

Error ActionSetProfile(const Context&, const CommandLineArguments& args) {
  std::string text = stdio::GetStdin();
  libquarn::UserProfileConfig profile;
  if (Error e = profile.InitFromJSON(text)) return errors::New(Sprintf(Tr("Invalid profile supplied (%s)"), e.Text()));
  if (profile.PasswordRecovery == kEnablePasswordRecovery) {
    auto rkey = libquarn::crypto::PassToRKEY(args.Password);
    if (!rkey) return errors::New(Sprintf(Tr("Couldn't save profile to server (%s)"), rkey.error().Text()));
    profile.PasswordRecovery = *rkey;
  }
  if (!args.ProfileHash.empty()) {
    // Stored over the hash the caller's copy is based on, not the one this process
    // fetched: a copy older than a change made elsewhere is refused by the server.
    profile.UpgradeEncryptionFormats(args.Password);
    auto readFrom = Value::Parse(text);
    auto json = KeepUnknownMembers(readFrom ? *readFrom : Value(), profile);
    if (!json) return errors::New(Sprintf(Tr("Couldn't save profile to server (%s)"), json.error().Text()));
    auto hash = job::StoreProfileJSON(args, *json, args.ProfileHash);
    if (!hash) {
      // The server's hash when it is another than the caller's: the caller's copy is
      // stale and must be fetched again (the failure's text is translated and tells
      // a caller nothing it could rely on).
      if (auto now = job::FetchProfile(args); now && now->hash != args.ProfileHash) PrintProfileHashLine(now->hash);
      return errors::New(Sprintf(Tr("Couldn't save profile to server (%s)"), hash.error().Text()));
    }
    PrintProfileHashLine(*hash);
    return nullptr;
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

Error ChangePasswordTask(const Context&, const CommandLineArguments& args) {
  const std::string newPassword = stdio::GetLineFromStdin();
  return job::MutateProfile(args, [&](libquarn::UserProfileConfig& profile) {
    return ApplyPasswordChange(profile, args.Password, newPassword);
  });
}

Error TaskRegisterDevice(const Context&, const CommandLineArguments& args) {
  auto reply = job::RegisterDevice(args, args.FriendlyName);
  if (!reply) return reply.error();
  if (reply->Status != 200) return errors::New(reply->Message);
  PrintLine(reply->Message);
  return nullptr;
}

Error DisplayNews(const Context&, const CommandLineArguments& args) { return PrintBody(job::GetNews(args), nullptr); }

Error PrintJobList(const Context&, const CommandLineArguments& args) {
  if (args.SelectedSource.empty()) {
    return PrintBody(job::GetJobListJSON(args), "Error retrieving job information (%s)");
  }
  return PrintBody(job::GetJobListJSON_CustomSearch(args, "", "BackupJobDetail.SourceGUID", "str_eq",
                                                    args.SelectedSource, std::nullopt),
                   "Error retrieving job information (%s)");
}

Error PrintSingleJobProperties(const Context&, const CommandLineArguments& args) {
  return PrintBody(job::GetJobProperties(args, args.SelectedJob), nullptr);
}

Error PrintJobInfo(const Context&, const CommandLineArguments& args) {
  return PrintBody(job::GetJobInfo(args, args.SelectedJob), "Error retrieving log information (%s)");
}

Error ListStorageProviders(const Context&, const CommandLineArguments& args) {
  return PrintBody(job::GetBucketOptions(args), "Error retrieving provider list: %s");
}

Error AddStorageFromProvider(const Context&, const CommandLineArguments& args) {
  auto reply = job::AddStorageFromProvider(args, args.SelectedProvider);
  if (!reply) return errors::New(Sprintf(Tr("Error requesting provider: %s"), reply.error().Text()));
  if (reply->Status != 200) return errors::New(Sprintf("%d: %s\n", reply->Status, reply->Message));
  PrintLine(reply->Message);
  return nullptr;
}

}  // namespace quarnc::tasks::profile

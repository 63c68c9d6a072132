/*
 * Carries out the sub-commands that list, add, remove or replace a vault's key files. Execute
 * checks the words and reads a new password before it opens the vault, then takes a lock that fits
 * the sub-command and runs one helper under it. Results go to standard output, errors back to the
 * caller.
 */
#include "engine1_cmd/tasks/key/key.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "engine1/id.h"
#include "engine1/lock.h"
#include "engine1/repository/key.h"
#include "engine1/repository/repository.h"
#include "engine1_cmd/tasks/lockedrepo.h"
#include "lib/fmt/sprintf.h"
#include "quarnc/stdio/stdio.h"

namespace engine1_cmd::tasks::key {

using engine1::repository::Repository;

namespace {

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Prints one indented JSON object per key as it is met, not one array. A key that cannot be loaded
// or encoded makes the callback return an error, and objects already printed stay printed.
Error listKeys(const lib::context::Context& ctx, Repository& repo) {
  return repo.List(ctx, engine1::KeyFile, [&](const engine1::ID& id) -> Error {
    auto k = engine1::repository::LoadKey(ctx, repo.Backend(), id.String());
    if (!k) return lib::errors::Errorf("Loading Storage Vault key failed: %s", k.error().Text());
    keyDisplayInfo info{id.String() == repo.KeyName(), id.String(), k->Username, k->Hostname,
                        engine1::repository::LongTimeText(k->Created)};
    auto text = lib::json::MarshalIndent(info);
    if (!text) return text.error();
    Print(*text + "\n");
    return {};
  });
}

lib::Result<engine1::repository::Key> addKey(const lib::context::Context& ctx, Repository& repo,
                                        const std::string& password) {
  auto k = engine1::repository::AddKey(ctx, repo.Backend(), password, repo.Key());
  if (!k) return Fail(lib::errors::Wrap(k.error(), "Creating key"));
  return k;
}

Error deleteKey(const lib::context::Context& ctx, Repository& repo, const std::string& arg) {
  auto id = engine1::ParseID(arg);
  if (!id) return id.error();
  // Removing the key that opened this vault is refused; passwd is the way to replace it.
  if (id->String() == repo.KeyName()) return lib::errors::New("Can't remove in-use key");
  if (Error e = repo.Backend().Remove(ctx, engine1::Handle{engine1::KeyFile, id->String()})) return e;
  Print("Removed key.");
  return {};
}

// The new key is stored before the old one goes, so a failure in between leaves a key that opens
// the vault. If the removal fails, both key files remain and the new key's name is not printed.
Error changePassword(const lib::context::Context& ctx, Repository& repo, const std::string& password) {
  auto k = addKey(ctx, repo, password);
  if (!k) return k.error();
  if (Error e = repo.Backend().Remove(ctx, engine1::Handle{engine1::KeyFile, repo.KeyName()})) return e;
  Print(lib::fmt::Sprintf("Saved new key (%s)\n", k->String()));
  return {};
}

}  // namespace

Error CmdKey::Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) {
  // Only "rm" has its word count checked; extra words after the other sub-commands are ignored.
  if (args.empty() || (args[0] == "rm" && args.size() != 2)) return lib::errors::New("wrong number of arguments");
  const std::string& sub = args[0];
  // A mistyped sub-command must not look done.
  if (sub != "list" && sub != "add" && sub != "rm" && sub != "passwd") {
    return lib::errors::Errorf("Unknown key sub-command '%s' (expected list, add, rm or passwd)", sub);
  }
  if (sub == "add" || sub == "passwd") {
    newPassword = readPassword ? readPassword() : quarnc::stdio::GetLineFromStdin();
    if (newPassword.empty()) return lib::errors::New("No new password given on standard input");
  }

  LockedRepo held;
  if (Error e = held.Open(ctx, *global)) return e;
  Repository* repo = &held.Repo();
  // The sub-commands that delete a key file need the vault to themselves; list and add share it.
  if (Error e = sub == "rm" || sub == "passwd" ? held.LockExclusive(ctx) : held.LockShared(ctx)) return e;
  // The inner ctx hides the outer one on purpose of the lock: work that used the outer one would
  // not end when the lock is lost.
  return held.Run(ctx, [&](const lib::context::Context& ctx) -> Error {
    if (sub == "list") return listKeys(ctx, *repo);
    if (sub == "rm") return deleteKey(ctx, *repo, args[1]);
    if (sub == "passwd") return changePassword(ctx, *repo, newPassword);
    // Only "add" gets this far, since unknown words were turned away above.
    auto k = addKey(ctx, *repo, newPassword);
    if (!k) return k.error();
    Print(lib::fmt::Sprintf("Saved new key (%s)\n", k->String()));
    return {};
  });
}

}  // namespace engine1_cmd::tasks::key

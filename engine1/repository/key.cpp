/*
 * Creates, opens and searches password-protected key files, and renders a key and its creation
 * time as text. Opening is a chain: the stored JSON is decoded, a user key is derived from the
 * password with the parameters found there, and that user key unseals the master key. Searching
 * repeats the chain over the listed files until one opens. Adding runs it the other way round, so
 * the parameters written to the file must be the ones used for the derivation.
 */
#include "engine1/repository/key.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include "engine1/id.h"
#include "lib/fmt/sprintf.h"
#include "lib/quantumbuffer/quantumbuffer.h"

namespace engine1::repository {

namespace {

using lib::errors::New;
using lib::errors::Wrap;

// Looks up the effective user's name. A failed lookup, or a user id without an entry, gives an
// empty string, so AddKey still writes its file.
std::string CurrentUserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 where the system sets no limit; 16384 bytes are used then.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw;
  struct passwd* res = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &res) != 0 || res == nullptr) return "";
  return res->pw_name ? res->pw_name : "";
}

std::string HostName() {
  // The array starts zeroed and its last byte is kept out of gethostname's reach, so a name cut
  // short still ends in a null.
  char buf[HOST_NAME_MAX + 1] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "";
  return buf;
}

}  // namespace

const Error& ErrNoKeyFound() {
  static const Error e = New("Couldn't decrypt Vault contents");
  return e;
}

std::string LongTimeText(const lib::json::Time& t) {
  lib::json::Civil c = t.ToCivil();
  std::string s = lib::fmt::Sprintf("%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                                    c.second);
  if (t.Nanos() != 0) {
    // Nine digits keep the leading zeros that give the fraction its place: 500 ns is 000000500,
    // then 0000005 once the trailing zeros go.
    std::string frac = lib::fmt::Sprintf("%09d", t.Nanos());
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    s += "." + frac;
  }
  int32_t off = t.Offset();
  char sign = off < 0 ? '-' : '+';
  int32_t a = off < 0 ? -off : off;
  // For 19800 seconds, 19800 / 3600 is 5 and 330 % 60 is 30, giving +0530. The sign was taken off
  // first because / and % on a negative offset give negative figures.
  std::string numeric = lib::fmt::Sprintf("%c%02d%02d", sign, a / 3600, (a / 60) % 60);
  // The zone's name where the machine's zone gives this offset at that instant; a
  // fixed offset otherwise, named by its own figures.
  std::string zone = off == 0 ? "UTC" : numeric;
  std::time_t secs = static_cast<std::time_t>(t.Unix());
  struct tm local;
  if (localtime_r(&secs, &local) != nullptr && local.tm_gmtoff == off && local.tm_zone != nullptr) {
    zone = local.tm_zone;
  }
  return s + " " + numeric + " " + zone;
}

std::string Key::String() const {
  return lib::fmt::Sprintf("<Key of %s@%s, created on %s>", Username, Hostname, LongTimeText(Created));
}

std::string String(const Key* k) {
  if (k == nullptr) return "<Key nil>";
  return k->String();
}

// Leaves user, master and name unset; OpenKey fills them in.
Result<Key> LoadKey(const Context& ctx, Backend& be, const std::string& name) {
  auto data = be.LoadFull(ctx, Handle{KeyFile, name});
  if (!data) return lib::Fail(data.error());
  Key k;
  if (Error err = lib::json::Unmarshal(lib::io::AsText(*data), k)) return lib::Fail(Wrap(err, "Unmarshal"));
  return k;
}

Result<Key> OpenKey(const Context& ctx, Backend& be, const std::string& name, std::string_view password) {
  auto k = LoadKey(ctx, be, name);
  if (!k) return lib::Fail(k.error());
  auto derive = [&]() -> Result<crypto::Key> {
    if (k->KDF == "scrypt") return crypto::KDF_Scrypt(k->N, k->R, k->P, k->Salt, password);
    if (k->KDF == "pbkdf2") {
      // N is a 64-bit value from the file, so it is clamped to int rather than cut: 4294967297
      // becomes INT_MAX, where a plain cast would give 1.
      int iterations = k->N > INT_MAX ? INT_MAX : static_cast<int>(k->N < INT_MIN ? INT_MIN : k->N);
      return crypto::KDF_pbkdf2(iterations, k->Salt, password);
    }
    return lib::Fail(New("Unsupported KDF (was this Vault created with a newer software version?)"));
  };
  auto user = derive();
  if (!user) return lib::Fail(user.error());
  k->user = *user;
  // A wrong password shows only here, as a failed authentication; SearchKey looks for that error
  // to tell a refusal from damage.
  auto plain = crypto::Decrypt(k->user, k->Data);
  if (!plain) return lib::Fail(plain.error());
  auto master = crypto::UnmarshalKey(lib::io::AsText(*plain));
  if (!master) return lib::Fail(master.error());
  k->master = *master;
  k->name = name;
  if (!k->Valid()) return lib::Fail(New("Invalid key for repository"));
  return k;
}

Result<Key> SearchKey(const Context& ctx, Backend& be, std::string_view password) {
  // Ends the listing once a key has opened; made new for each search.
  const Error found = New("found key");
  std::optional<Key> result;
  Error firstFailure;
  bool refused = false;
  Error err = be.List(ctx, Handle{KeyFile, ""}, [&](const std::string& name) -> Error {
    if (Error e = ctx.Err()) return e;
    auto k = OpenKey(ctx, be, name, password);
    if (k) {
      result = std::move(*k);
      return found;
    }
    // A key file of another password, or one that cannot be read or used: the
    // others may still open.
    if (lib::errors::Is(k.error(), crypto::ErrUnauthenticated())) {
      refused = true;
    } else if (!firstFailure) {
      firstFailure = k.error();
    }
    return nullptr;
  });
  // Tested before err, since a successful search ends the listing with found and so comes back as
  // an error too.
  if (result) return std::move(*result);
  if (err && !lib::errors::Is(err, found)) return lib::Fail(err);
  // A sound key file that refused the password says more than a damaged one beside it:
  // the password is the likely fault.
  if (firstFailure && !refused) return lib::Fail(firstFailure);
  return lib::Fail(ErrNoKeyFound());
}

Result<Key> AddKey(const Context& ctx, Backend& be, std::string_view password, const crypto::Key* master) {
  Key k;
  k.Created = lib::json::Time::Local(ctx.Clock().Now());
  k.Hostname = HostName();
  k.Username = CurrentUserName();
  k.Salt = crypto::NewSalt();
  k.KDF = "pbkdf2";
  k.N = kKeyFileIterations;
  // Must use the iteration count stored in N, or OpenKey would derive another user key and refuse
  // the right password.
  auto user = crypto::KDF_pbkdf2(static_cast<int>(kKeyFileIterations), k.Salt, password);
  if (!user) return lib::Fail(user.error());
  k.user = *user;
  k.master = master ? *master : crypto::NewRandomKey();

  auto masterJSON = crypto::MarshalKey(k.master);
  if (!masterJSON) return lib::Fail(Wrap(masterJSON.error(), "Marshal"));
  auto sealed = crypto::Encrypt(k.user, lib::io::AsBytes(*masterJSON), true);
  if (!sealed) return lib::Fail(sealed.error());
  k.Data = std::move(*sealed);

  auto doc = lib::json::Marshal(k);
  if (!doc) return lib::Fail(Wrap(doc.error(), "Marshal"));
  // The name is taken from the exact bytes saved, and before doc is moved into the buffer.
  std::string name = Hash(*doc).String();
  auto buf = lib::quantumbuffer::FromString(std::move(*doc));
  if (Error err = be.Save(ctx, Handle{KeyFile, name}, *buf)) return lib::Fail(err);
  k.name = name;
  return k;
}

Result<Key> createMasterKey(const Context& ctx, Backend& be, std::string_view password) {
  return AddKey(ctx, be, password, nullptr);
}

}  // namespace engine1::repository

// Key files: each password that opens a repository has one in the folder "keys". It
// says how the user key is derived from the password and holds the master key sealed
// under that user key. The file is plain JSON, named by the SHA-256 of its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine1/backend.h"
#include "engine1/crypto/crypto.h"
#include "lib/context/context.h"
#include "lib/json/record.h"
#include "lib/json/time.h"

namespace engine1::repository {

using lib::Error;
using lib::Result;
using lib::context::Context;

// Iterations of the key files this system writes.
inline constexpr int64_t kKeyFileIterations = 50000;

struct Key {
  lib::json::Time Created;
  std::string Username;
  std::string Hostname;
  std::string KDF;
  // Iterations for "pbkdf2", scrypt's cost for "scrypt".
  int64_t N = 0;
  // scrypt's block size and parallelism; 0 for "pbkdf2".
  int64_t R = 0;
  int64_t P = 0;
  std::vector<uint8_t> Salt;
  // The master key's JSON sealed under the user key.
  std::vector<uint8_t> Data;

  // Not stored.
  crypto::Key user;
  crypto::Key master;
  std::string name;

  const std::string& Name() const { return name; }
  bool Valid() const { return user.Valid() && master.Valid(); }
  // "<Key of user@host, created on 2006-01-02 15:04:05.999999999 -0700 MST>"
  std::string String() const;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("created", &Key::Created), Member("username", &Key::Username),
                   Member("hostname", &Key::Hostname), Member("kdf", &Key::KDF), Member("N", &Key::N),
                   Member("r", &Key::R), Member("p", &Key::P), Member("salt", &Key::Salt),
                   Member("data", &Key::Data));
  }
};

// "<Key nil>" for an absent key file.
std::string String(const Key* k);

// "Couldn't decrypt Vault contents".
const Error& ErrNoKeyFound();

// Reads and decodes the key file; the storage's error unchanged, a JSON failure wrapped
// with "Unmarshal".
Result<Key> LoadKey(const Context& ctx, Backend& be, const std::string& name);
// LoadKey, then derives the user key from the password and opens the master key. A
// wrong password gives crypto::ErrUnauthenticated().
Result<Key> OpenKey(const Context& ctx, Backend& be, const std::string& name, std::string_view password);
// Finds the key file that the password opens, trying them in listing order. Key files
// that the password does not open are skipped, and so are damaged or unsupported ones.
// When none opens: ErrNoKeyFound() if any refused the password or there was none, else
// the first damaged file's error.
Result<Key> SearchKey(const Context& ctx, Backend& be, std::string_view password);
// Writes a new key file for the password around the given master key, or around a new
// random one when master is null.
Result<Key> AddKey(const Context& ctx, Backend& be, std::string_view password, const crypto::Key* master);
// The first key file of a new repository, with a new master key.
Result<Key> createMasterKey(const Context& ctx, Backend& be, std::string_view password);

// The standard long text form of a time: date, clock time with the fraction's
// significant digits, numeric offset and zone name.
std::string LongTimeText(const lib::json::Time& t);

}  // namespace engine1::repository

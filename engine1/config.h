// The repository's format number and its configuration record (the "config" file).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine1/chunker/polynomials.h"
#include "engine1/handle.h"
#include "engine1/id.h"
#include "lib/context/context.h"
#include "lib/json/record.h"

namespace engine1 {

using lib::context::Context;

// The repository format number. Version 5002 packs hold blobs of a single type.
struct RepoVersion {
  uint32_t value = 0;

  bool UniformPackTypes() const { return value == 5002; }
  friend bool operator==(RepoVersion a, RepoVersion b) = default;
  friend auto operator<=>(RepoVersion a, RepoVersion b) = default;
};

// The version that this system creates, and the oldest that it reads.
inline constexpr RepoVersion kRepoVersion{5002};
inline constexpr RepoVersion kMinRepoVersion{5001};

// JSON of a polynomial: a string of lower-case hex digits.
struct PolJSON {
  static void Write(lib::json::Writer& w, const chunker::Pol& p);
  static void Read(lib::json::Reader& r, chunker::Pol& p);
};

struct Config {
  RepoVersion Version;
  std::string ID;
  chunker::Pol ChunkerPolynomial;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("version", &Config::Version), Member("id", &Config::ID),
                   MemberWith<PolJSON>("chunker_polynomial", &Config::ChunkerPolynomial));
  }
};

// Loads a JSON repository file (the repository object is one): the file's plaintext is
// handed to decode.
class JSONUnpackedLoader {
 public:
  virtual ~JSONUnpackedLoader() = default;
  virtual Error LoadJSONUnpacked(const Context& ctx, const FileType& t, const engine1::ID& id,
                                 const std::function<Error(std::string_view json)>& decode) = 0;

  // LoadJSONUnpacked into a value with a JSON form.
  template <typename T>
  Error LoadJSON(const Context& ctx, const FileType& t, const engine1::ID& id, T& dest) {
    return LoadJSONUnpacked(ctx, t, id, [&dest](std::string_view json) { return lib::json::Unmarshal(json, dest); });
  }
};

// A new configuration: the current version, a random ID and a random irreducible
// polynomial. Nothing is stored.
lib::Result<Config> CreateConfig();

// Reads and checks the configuration of an opened repository. The loader's error is
// returned unchanged.
lib::Result<Config> LoadConfig(const Context& ctx, JSONUnpackedLoader& loader);
// LoadConfig, leaving in cfg what was read even when it fails its checks.
Error LoadConfigInto(const Context& ctx, JSONUnpackedLoader& loader, Config& cfg);

}  // namespace engine1

template <>
struct lib::json::Codec<engine1::RepoVersion> {
  static void Write(lib::json::Writer& w, engine1::RepoVersion v) { w.Uint(v.value); }
  static void Read(lib::json::Reader& r, engine1::RepoVersion& v) {
    uint32_t x = r.Uint32();
    if (r.Ok()) v.value = x;
  }
};

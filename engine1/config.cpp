/*
 * Creates the repository configuration and reads it back with checks. Loading decodes the JSON
 * through the loader, with the polynomial going through its own hex string codec, and then accepts
 * only supported versions and an irreducible polynomial.
 */
#include "engine1/config.h"

namespace engine1 {

// MarshalJSON already includes the quotes, so the text goes out raw.
void PolJSON::Write(lib::json::Writer& w, const chunker::Pol& p) { w.Raw(p.MarshalJSON()); }

void PolJSON::Read(lib::json::Reader& r, chunker::Pol& p) {
  if (r.Peek() != lib::json::Kind::kString) {
    r.StringView();  // records the reader's "expected string"
    return;
  }
  // The raw text is taken because UnmarshalJSON strips the quotes itself. p is assigned only after
  // a successful parse.
  std::string_view raw = r.Raw();
  if (!r.Ok()) return;
  auto v = chunker::Pol::UnmarshalJSON(raw);
  if (!v) {
    r.AddError(v.error());
    return;
  }
  p = *v;
}

lib::Result<Config> CreateConfig() {
  Config cfg;
  cfg.Version = kRepoVersion;
  cfg.ID = NewRandomID().String();
  auto pol = chunker::RandomPolynomial();
  if (!pol) return lib::Fail(lib::errors::Wrap(pol.error(), "chunker.RandomPolynomial"));
  cfg.ChunkerPolynomial = *pol;
  return cfg;
}

Error LoadConfigInto(const Context& ctx, JSONUnpackedLoader& loader, Config& cfg) {
  // The configuration is asked for with a null ID.
  if (Error err = loader.LoadJSON(ctx, ConfigFile, engine1::ID{}, cfg)) return err;
  if (cfg.Version < kMinRepoVersion) {
    return lib::errors::New("This Storage Vault was created with older software and cannot be used.");
  }
  if (cfg.Version > kRepoVersion) {
    return lib::errors::New("This Storage Vault is from the future. Please check if updated software is available.");
  }
  // Checked after the version, so an unsupported repository is reported as such whatever its
  // polynomial.
  if (!cfg.ChunkerPolynomial.Irreducible()) return lib::errors::New("This Storage Vault was created improperly (4)");
  return {};
}

lib::Result<Config> LoadConfig(const Context& ctx, JSONUnpackedLoader& loader) {
  Config cfg;
  if (Error err = LoadConfigInto(ctx, loader, cfg)) return lib::Fail(err);
  return cfg;
}

}  // namespace engine1

// A check of a local-folder vault's files that does not go through the engine's reader:
// it opens the sealed objects with OpenSSL and zstd itself, from the master key alone.
// Every pack's name must be the SHA-256 of its bytes, its header must open, every blob
// its header lists must be in a live index file at that offset and length, and every
// blob a live index file lists must be in a pack on storage, open and hash to its ID.
// Index files that another live one supersedes are not live. Every pack index must open.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine1/crypto/crypto.h"
#include "engine1_cmd/config/config.h"

namespace tests::support {

// The SHA-256 of the bytes, in lower-case hex.
std::string Sha256Hex(std::string_view data);
// Opens one sealed object (IV, AES-256-CTR payload, Poly1305-AES tag over the payload,
// then the frame: stored or zstd): its plain bytes, none when its tag or frame fails.
std::optional<std::string> OpenSealed(const engine1::crypto::Key& key, std::string_view obj);
// One blob a pack's header lists: its type (0 data, 1 tree), ID, and place in the pack.
struct PackedBlob {
  int type = 0;
  std::string id;
  uint64_t offset = 0, length = 0;
};
// The blobs the header of a pack of bytes b lists; none, with why, when it does not open.
std::optional<std::vector<PackedBlob>> PackHeader(const engine1::crypto::Key& key, std::string_view b, std::string& why);
// The blobs the live index files list, each with the packs they place it in.
std::map<std::string, std::set<std::string>> IndexedBlobs(const std::string& vault, const engine1::crypto::Key& key);
// The problems found, one text each; none for a sound vault.
std::vector<std::string> CheckVaultFiles(const std::string& vault, const engine1::crypto::Key& key);
// The check of the files in the local-folder layout at files, with the master key of the
// vault that an engine process of these options opens; each problem a test failure.
void ExpectSoundVaultFiles(const std::string& files, const engine1_cmd::config::GlobalOptions& options);

}  // namespace tests::support

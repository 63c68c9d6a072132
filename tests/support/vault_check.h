// A check of a local-folder vault's files that does not go through the engine's reader:
// it opens the sealed objects with OpenSSL and zstd itself, from the master key alone.
// Every pack's name must be the SHA-256 of its bytes, its header must open, every blob
// its header lists must be in a live index file at that offset and length, and every
// blob a live index file lists must be in a pack on storage, open and hash to its ID.
// Index files that another live one supersedes are not live. Every pack index must open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine1/crypto/crypto.h"
#include "engine1_cmd/config/config.h"

namespace tests::support {

// One blob as the header of its pack lists it.
struct PackEntry {
  int type = 0;  // 0 data, 1 tree
  std::string id;
  uint64_t offset = 0;
  uint64_t length = 0;
};
// The blobs the header of the pack file lists, in order; nothing when it does not open.
std::optional<std::vector<PackEntry>> PackHeaderEntries(const std::string& packFile, const engine1::crypto::Key& key);

// The problems found, one text each; none for a sound vault.
std::vector<std::string> CheckVaultFiles(const std::string& vault, const engine1::crypto::Key& key);
// The check of the files in the local-folder layout at files, with the master key of the
// vault that an engine process of these options opens; each problem a test failure.
void ExpectSoundVaultFiles(const std::string& files, const engine1_cmd::config::GlobalOptions& options);

}  // namespace tests::support

// An Ed25519 key pair made by OpenSSL for a test, to sign installers as a release
// would: the installer followed by its signature trailer.
#pragma once

#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace tests::support {

class InstallerKey {
 public:
  InstallerKey();
  ~InstallerKey();
  InstallerKey(const InstallerKey&) = delete;
  InstallerKey& operator=(const InstallerKey&) = delete;
  // The raw 32-byte public key, and it in hexadecimal (QUARN_UPDATE_PUBLIC_KEY).
  std::string Public() const;
  std::string PublicHex() const;
  // payload with its trailer.
  std::string Sign(const std::string& payload) const;

 private:
  EVP_PKEY* key_ = nullptr;
};

}  // namespace tests::support

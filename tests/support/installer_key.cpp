/*
 * Makes an Ed25519 key pair in the constructor, keeps it until the destructor, and signs
 * installers with it in the form of payload, signature and marker, with nothing between them.
 */
#include "tests/support/installer_key.h"

#include <openssl/evp.h>

#include "quarnc/tasks/update/update.h"

namespace tests::support {

InstallerKey::InstallerKey() {
  EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  EVP_PKEY_keygen_init(c);
  EVP_PKEY_keygen(c, &key_);
  EVP_PKEY_CTX_free(c);
}

InstallerKey::~InstallerKey() { EVP_PKEY_free(key_); }

std::string InstallerKey::Public() const {
  std::string out(32, '\0');
  size_t n = out.size();
  EVP_PKEY_get_raw_public_key(key_, reinterpret_cast<unsigned char*>(out.data()), &n);
  return out;
}

std::string InstallerKey::PublicHex() const {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // High half first: the byte 0xa3 gives "a3", so 32 bytes become 64 digits.
  for (unsigned char c : Public()) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string InstallerKey::Sign(const std::string& payload) const {
  std::string sig(quarnc::tasks::update::kSignatureSize, '\0');
  size_t n = sig.size();
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  // No digest is named because Ed25519 hashes the message itself and signs it in one call.
  EVP_DigestSignInit(md, nullptr, nullptr, nullptr, key_);
  EVP_DigestSign(md, reinterpret_cast<unsigned char*>(sig.data()), &n,
                 reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
  EVP_MD_CTX_free(md);
  return payload + sig + std::string(quarnc::tasks::update::kSignatureMarker);
}

}  // namespace tests::support

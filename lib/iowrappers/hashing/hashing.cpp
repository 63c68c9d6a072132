/*
 * Computes SHA-256 over bytes as they pass through a stream, using an OpenSSL digest context. The
 * Writer and Reader wrappers forward each call first and then feed the hash what went through.
 */
#include "lib/iowrappers/hashing/hashing.h"

#include <openssl/evp.h>

namespace lib::iowrappers::hashing {

namespace {

// Owns ctx_ and frees it once, which is why copying is deleted.
class Sha256 final : public Hash {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
  ~Sha256() override { EVP_MD_CTX_free(ctx_); }
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Write(std::span<const uint8_t> p) override { EVP_DigestUpdate(ctx_, p.data(), p.size()); }
  std::vector<uint8_t> Sum(std::vector<uint8_t> prefix) const override {
    // Finishing a copy leaves this hash able to take more bytes.
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    EVP_MD_CTX_copy_ex(c, ctx_);
    uint8_t d[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_DigestFinal_ex(c, d, &n);
    EVP_MD_CTX_free(c);
    // n is the digest's real length, 32 here; d is merely large enough for the longest digest.
    prefix.insert(prefix.end(), d, d + n);
    return prefix;
  }
  size_t Size() const override { return 32; }

 private:
  EVP_MD_CTX* ctx_;
};

}  // namespace

std::unique_ptr<Hash> NewSha256() { return std::make_unique<Sha256>(); }

Result<size_t> Writer::Write(std::span<const uint8_t> p) {
  auto n = dst_.Write(p);
  if (!n) return n;
  if (*n < p.size()) return Fail(lib::io::ErrShortWrite());
  // Hashed only after dst_ took all of p; a failed or short write adds nothing.
  h_->Write(p.first(*n));
  return n;
}

Result<size_t> Reader::Read(std::span<uint8_t> p) {
  auto n = src_.Read(p);
  if (n) h_->Write(p.first(*n));
  return n;
}

}  // namespace lib::iowrappers::hashing

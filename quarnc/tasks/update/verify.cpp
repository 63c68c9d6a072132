/*
 * Checks an installer's Ed25519 signature and, when it matches, cuts the signature off the file.
 * The file is the signed body followed by a trailer: the signature, then a marker. One
 * VerifyInstaller supplies the pinned key; the other maps the file, looks for the marker, verifies
 * the body and truncates, all through one descriptor. Success therefore changes the file, while a
 * failed check leaves it as it was.
 */
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "quarn_testhooks.h"
#include "quarnc/tasks/update/update.h"

namespace quarnc::tasks::update {

namespace {

// The release key of installers. A setting, not a secret: only the key that signs
// releases can make an installer this program runs.
constexpr std::string_view kReleaseKeyHex = "521e5412315cf1a932f9c3a51620e9eb29f3d1c49e3c47ea3b9b779cac254822";

// An odd length or a character that is no hexadecimal digit gives an empty string, which the
// length check in VerifyInstaller then refuses. "4F" becomes the single byte 4 * 16 + 15 = 79.
std::string FromHex(std::string_view hex) {
  std::string out;
  if (hex.size() % 2) return out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    auto nib = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    int hi = nib(hex[i]), lo = nib(hex[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

Error Fail(std::string text) { return lib::errors::New("the installer's signature " + text); }

}  // namespace

std::string PinnedPublicKey() {
#if QUARN_TEST_HOOKS
  if (const char* k = std::getenv("QUARN_UPDATE_PUBLIC_KEY"); k && *k) return FromHex(k);
#endif
  return FromHex(kReleaseKeyHex);
}

Error VerifyInstaller(const std::string& path) { return VerifyInstaller(path, PinnedPublicKey()); }

Error VerifyInstaller(const std::string& path, std::string_view publicKey) {
  if (publicKey.size() != 32) return Fail("key is not a valid Ed25519 public key");
  // Write access is needed for the ftruncate at the end. O_NOFOLLOW makes the open fail when the
  // last path component is a symbolic link.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return lib::errors::New("open " + path + ": " + std::strerror(errno));
  struct CloseFd {
    int fd;
    ~CloseFd() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return lib::errors::New("stat " + path + ": " + std::strerror(errno));
  const size_t size = static_cast<size_t>(st.st_size);
  // Must come before the subtraction below: for a file shorter than the trailer the unsigned body
  // would wrap around to a huge offset.
  if (!S_ISREG(st.st_mode) || size < kTrailerSize) return Fail("is missing");
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) return lib::errors::New("mmap " + path + ": " + std::strerror(errno));
  struct Unmap {
    void* p;
    size_t n;
    ~Unmap() { ::munmap(p, n); }
  } unmap{map, size};
  const auto* bytes = static_cast<const unsigned char*>(map);
  const size_t body = size - kTrailerSize;
  if (std::memcmp(bytes + body + kSignatureSize, kSignatureMarker.data(), kSignatureMarker.size()) != 0) {
    return Fail("is missing");
  }
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()),
                                  publicKey.size()),
      EVP_PKEY_free);
  if (!key) return Fail("key is not a valid Ed25519 public key");
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 does its own hashing, so no digest is named, and OpenSSL offers it only through the
  // one-shot call, which needs the whole body in memory.
  if (!md || EVP_DigestVerifyInit(md.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return Fail("cannot be checked");
  }
  // Only 1 means a match; errors can be negative, so a test for nonzero would accept them.
  if (EVP_DigestVerify(md.get(), bytes + body, kSignatureSize, bytes, body) != 1) return Fail("does not match");
  // What runs is exactly what was signed.
  if (::ftruncate(fd, static_cast<off_t>(body)) != 0) {
    return lib::errors::New("truncate " + path + ": " + std::strerror(errno));
  }
  return {};
}

}  // namespace quarnc::tasks::update

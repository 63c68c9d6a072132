// The cryptographic building blocks of the system's formats, over OpenSSL: the random
// source, digests, PBKDF2, scrypt and the AES modes in use. Keys, IVs and data are
// byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace libquarn::crypto {

// n bytes from the system's cryptographic random source.
lib::Result<std::string> RandomBytes(size_t n);

std::string Sha1(std::string_view data);
std::string Sha256(std::string_view data);
std::string Sha512(std::string_view data);
std::string HmacSha256(std::string_view key, std::string_view data);
std::string HmacSha1(std::string_view key, std::string_view data);

enum class Digest { kSha1, kSha256, kSha512 };

// PBKDF2 (RFC 8018) with HMAC over the digest.
lib::Result<std::string> Pbkdf2(Digest digest, std::string_view password, std::string_view salt, int iterations,
                                size_t key_len);

// scrypt (RFC 7914). The memory limit is raised to what the parameters need, so that
// every parameter set the repository format allows can be derived.
lib::Result<std::string> Scrypt(std::string_view password, std::string_view salt, uint64_t n, uint64_t r,
                                uint64_t p, size_t key_len);

// AES-256 in CBC mode without padding; the data must be a multiple of 16 bytes.
lib::Result<std::string> Aes256CbcEncrypt(std::string_view key, std::string_view iv, std::string_view data);
lib::Result<std::string> Aes256CbcDecrypt(std::string_view key, std::string_view iv, std::string_view data);
// AES-256 in CTR mode (the counter is the whole 16-byte IV, big-endian); encryption
// and decryption are the same operation.
lib::Result<std::string> Aes256Ctr(std::string_view key, std::string_view iv, std::string_view data);
// AES-128 of single blocks (ECB, no padding); the data must be a multiple of 16 bytes.
lib::Result<std::string> Aes128EcbEncrypt(std::string_view key, std::string_view data);

// Equality in time that depends only on the lengths.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

std::string HexEncode(std::string_view data);
lib::Result<std::string> HexDecode(std::string_view hex);

}  // namespace libquarn::crypto

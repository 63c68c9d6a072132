// bcrypt (version 2a) over arbitrary bytes: the password is taken in full, zero bytes
// included, followed by one terminating zero byte, so that a raw digest can be hashed.
#pragma once

#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace libquarn::crypto {

constexpr int kBcryptMinCost = 4;
constexpr int kBcryptMaxCost = 31;

// The 60-character hash text "$2a$CC$" + 22 salt characters + 31 hash characters,
// with a random 16-byte salt.
lib::Result<std::string> BcryptHash(std::string_view password, int cost);
// The same with the given 16-byte salt.
lib::Result<std::string> BcryptHashWithSalt(std::string_view password, int cost, std::string_view salt);
// Whether the password matches a hash text (versions 2a, 2b and 2y); the cost and salt
// come from the text. A malformed text matches nothing.
bool BcryptVerify(std::string_view password, std::string_view hash_text);

}  // namespace libquarn::crypto

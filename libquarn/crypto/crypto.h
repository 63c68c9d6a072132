// The system's own small secret formats: the login and recovery keys derived from the
// account password, the numbered secret formats in which profiles, the delegate's
// credentials and crash reports keep secrets, and the password-hash formats of the
// user profile.
#pragma once

#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace libquarn::crypto {

// Secret formats.
constexpr int kFormatPlain = 0;
constexpr int kFormatMethodA = 2000;            // AES-256-CBC under PBKDF2-SHA-1 of the key text
constexpr int kFormatMethodB = 2001;            // gzip, then method A
constexpr int kFormatMethodARecoverable = 2002; // method A under the key text's recovery key

// Password-hash formats.
constexpr int kHashPlain = 0;
constexpr int kHashBcrypt = 1;
constexpr int kHashBcryptSha512 = 2;
constexpr int kHashSha1Hex = 3;
constexpr int kHashLkey = 100;
constexpr int kHashLkeyBcrypt = 101;
constexpr int kHashLkeyBcryptSha512 = 102;

// The login key: base64 of 24 bytes of PBKDF2-HMAC-SHA-512 (password, login salt, 100).
// The backup server derives the same from its own copy of the salt.
lib::Result<std::string> PassToLKEY(std::string_view password);
// The recovery key: the same with the recovery salt.
lib::Result<std::string> PassToRKEY(std::string_view password);

lib::Result<std::string> EncryptString(std::string_view plaintext, std::string_view key_text, int format);
lib::Result<std::string> DecryptString(std::string_view stored, std::string_view key_text, int format);
// Decrypts a format-2002 secret with the recovery key alone.
lib::Result<std::string> DecryptString_Rkey(std::string_view stored, std::string_view recovery_key, int format);

bool HashCheck_Password(std::string_view password, int format, std::string_view stored_hash);
bool HashCheck_Lkey(std::string_view login_key, int format, std::string_view stored_hash);
lib::Result<std::string> HashSet_Lkey(std::string_view login_key, int format);
bool HashformatIsLKEY(int format);

// PKCS#7 padding, exposed for the formats that share it.
lib::Result<std::string> Pkcs7Pad(std::string_view data, int block_len);
lib::Result<std::string> Pkcs7Unpad(std::string_view data, int block_len);

// A component's fixed binary key, replaceable per installation: the environment
// variable holds the key as hexadecimal digits; unset or empty gives the built-in key.
// A value that is not hexadecimal, or of the wrong length, is an error naming the
// variable.
lib::Result<std::string> KeySetting(const char* env_name, std::string_view built_in);

// The key text of the delegate's saved-credentials file (32 bytes), from
// "QUARN_DELEGATE_CREDENTIALS_KEY" or the built-in key.
constexpr const char* kDelegateKeyEnv = "QUARN_DELEGATE_CREDENTIALS_KEY";
lib::Result<std::string> DelegateCredentialsKey();

}  // namespace libquarn::crypto

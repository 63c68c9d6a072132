// The account password's hash in the profile and the secrets kept under the password:
// each Storage Vault's key and share passwords (its span targets' at every depth too)
// and the share passwords of files Protected Items.
#include <climits>
#include <functional>

#include "lib/json/record.h"
#include "lib/json/utf8.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"

namespace libquarn {
namespace {

namespace crypto = libquarn::crypto;

constexpr const char* kShortPassword = "The account password should be at least 8 characters.";

// The crypto functions take int codes: a stored code beyond that range is kept out of
// it (an unknown format), never cut down to a known one.
int FormatCode(int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}
int FormatCode(uint64_t v) { return v > uint64_t(INT_MAX) ? INT_MAX : int(v); }

struct Secret {
  std::string* text;
  uint64_t* format;
};

// The share passwords of a location and of its span targets, at every depth.
void LocationSecrets(DestinationLocation& loc, std::vector<Secret>& out) {
  out.push_back({&loc.LocalcopyWinSMBPassword, &loc.LocalcopyWinSMBPasswordFormat});
  if (loc.SpanTargets)
    for (DestinationLocation& m : *loc.SpanTargets) LocationSecrets(m, out);
}

std::vector<Secret> VaultSecrets(DestinationConfig& vault) {
  std::vector<Secret> out{{&vault.EncryptedEncryptionKey, &vault.EncryptionKeyEncryptionMethod}};
  LocationSecrets(vault, out);
  return out;
}

bool IsSMBAuthKey(const std::string& key) { return key.starts_with(EnginePropSMBAuthPrefix); }

// The sealed form carries no check of its own, and a wrong key passes its padding about
// once in 256: a key opens a sealed secret only when what comes out is also text, as
// every sealed secret was.
bool OpensAsText(const std::string& text, std::string_view recoveryKey, int format) {
  auto plain = crypto::DecryptString_Rkey(text, recoveryKey, format);
  return plain && lib::json::ValidUTF8(*plain);
}

}  // namespace

lib::Error UserProfileConfig::SetPass_Password(std::string_view password, int64_t format) {
  if (password.size() < 8) return lib::errors::New(kShortPassword);
  if (format >= 0 && format <= 2) format += 100;
  auto lkey = crypto::PassToLKEY(password);
  if (!lkey) return lkey.error();
  return SetPass_Lkey(*lkey, format);
}

lib::Error UserProfileConfig::SetPass_Lkey(std::string_view loginKey, int64_t format) {
  // Format 100 stores the login key itself, which logs in as it stands.
  if (format == crypto::kHashLkey) format = crypto::kHashLkeyBcryptSha512;
  auto hash = crypto::HashSet_Lkey(loginKey, FormatCode(format));
  if (!hash) return hash.error();
  PasswordFormat = format;
  PasswordHash = std::move(*hash);
  return nullptr;
}

bool UserProfileConfig::CheckPass_Password(std::string_view password) const {
  return crypto::HashCheck_Password(password, FormatCode(PasswordFormat), PasswordHash);
}

bool UserProfileConfig::CheckPass_Lkey(std::string_view loginKey) const {
  return crypto::HashCheck_Lkey(loginKey, FormatCode(PasswordFormat), PasswordHash);
}

bool UserProfileConfig::IsRecoveryCodeValid() const {
  if (!Destinations) return true;
  for (const auto& [id, vault] : *Destinations) {
    if (vault.EncryptionKeyEncryptionMethod == 0) continue;
    return OpensAsText(vault.EncryptedEncryptionKey, PasswordRecovery, FormatCode(vault.EncryptionKeyEncryptionMethod));
  }
  return true;
}

void UserProfileConfig::UpgradeEncryptionFormats(std::string_view password) {
  auto rkey = crypto::PassToRKEY(password);
  if (!rkey) return;
  // A password that does not open the first secret already sealed is stale: sealing
  // the plain ones under it would lose them.
  auto opens = [&](const std::string& text) { return OpensAsText(text, *rkey, crypto::kFormatMethodARecoverable); };
  const uint64_t sealed = crypto::kFormatMethodARecoverable;
  auto firstSealedOpens = [&]() {
    if (Destinations) {
      for (auto& [id, vault] : *Destinations)
        for (const Secret& s : VaultSecrets(vault))
          if (*s.format == sealed) return opens(*s.text);
    }
    if (Sources) {
      for (const auto& [id, source] : *Sources) {
        if (source.Engine != EngineFile || !source.EngineProps) continue;
        for (const auto& [key, value] : *source.EngineProps) {
          WinSMBAuth auth;
          if (IsSMBAuthKey(key) && !lib::json::Unmarshal(value, auth) && auth.PasswordFormat == sealed)
            return opens(auth.Password);
        }
      }
    }
    return true;
  };
  if (!firstSealedOpens()) return;
  (void)reEncryptWithKeys(*rkey, *rkey, true);
}

lib::Error UserProfileConfig::ReEncryptSecrets_ByPassword(std::string_view currentPassword,
                                                         std::string_view newPassword) {
  auto rkey = crypto::PassToRKEY(currentPassword);
  if (!rkey) return rkey.error();
  return reEncryptInternal(*rkey, newPassword, false);
}

lib::Error UserProfileConfig::ReEncryptSecrets_ByRKEY(std::string_view recoveryKey, std::string_view newPassword) {
  return reEncryptInternal(recoveryKey, newPassword, false);
}

lib::Error UserProfileConfig::reEncryptInternal(std::string_view oldRKEY, std::string_view newPassword,
                                                bool preventChangeIfCurrentFormat) {
  auto newRKEY = crypto::PassToRKEY(newPassword);
  if (!newRKEY) return newRKEY.error();
  return reEncryptWithKeys(oldRKEY, *newRKEY, preventChangeIfCurrentFormat);
}

// The recovery keys are derived once by the callers; format 2002 is method A under the
// recovery key, so sealing under the derived key writes 2002 directly.
lib::Error UserProfileConfig::reEncryptWithKeys(std::string_view oldRKEY, std::string_view newRKEY,
                                                bool preventChangeIfCurrentFormat) {
  const bool recoveryValid = IsRecoveryCodeValid();
  auto reseal = [&](std::string& text, uint64_t& format) -> lib::Error {
    if (format == uint64_t(crypto::kFormatMethodARecoverable) && preventChangeIfCurrentFormat) return nullptr;
    auto plain = crypto::DecryptString_Rkey(text, oldRKEY, FormatCode(format));
    if (!plain) return plain.error();
    if (plain->empty()) {
      text.clear();
      format = crypto::kFormatPlain;
      return nullptr;
    }
    auto sealed = crypto::EncryptString(*plain, newRKEY, crypto::kFormatMethodA);
    if (!sealed) return sealed.error();
    text = std::move(*sealed);
    format = crypto::kFormatMethodARecoverable;
    return nullptr;
  };

  if (Destinations) {
    for (auto& [id, vault] : *Destinations) {
      // All of a vault's secrets change together or not at all.
      DestinationConfig copy = vault;
      for (const Secret& s : VaultSecrets(copy)) {
        if (lib::Error e = reseal(*s.text, *s.format)) return e;
      }
      vault = std::move(copy);
    }
  }
  if (Sources) {
    for (auto& [id, source] : *Sources) {
      if (source.Engine != EngineFile || !source.EngineProps) continue;
      for (auto& [key, value] : *source.EngineProps) {
        if (!IsSMBAuthKey(key)) continue;
        WinSMBAuth auth;
        if (lib::Error e = lib::json::Unmarshal(value, auth)) return e;
        if (lib::Error e = reseal(auth.Password, auth.PasswordFormat)) return e;
        auto text = lib::json::Marshal(auth);
        if (!text) return text.error();
        value = std::move(*text);
      }
    }
  }
  // Recovery that is off stays off.
  if (recoveryValid && !PasswordRecovery.empty()) PasswordRecovery = std::string(newRKEY);
  return nullptr;
}

}  // namespace libquarn

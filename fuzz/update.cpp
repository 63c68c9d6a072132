// The software update's records from outside: the job's info record left beside a
// download ("jobinfo.dat", read back by the next dispatcher), and the installer with its
// signature trailer. The input is a mode byte, the info record's text up to a NUL, and
// the installer's bytes; by the mode the installer is signed here with a key of the
// run's own, and one of its bytes may then be changed. Only an installer signed and
// left as signed passes, and it then is exactly the bytes that were signed; a refused
// one is left as it came.
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"
#include "quarnc/tasks/update/update.h"

namespace {

using namespace quarnc::tasks::update;

struct Key {
  EVP_PKEY* pkey = nullptr;
  std::string pub;
  Key() {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                     EVP_PKEY_CTX_free);
    FUZZ_CHECK(ctx && EVP_PKEY_keygen_init(ctx.get()) == 1 && EVP_PKEY_keygen(ctx.get(), &pkey) == 1, "keygen");
    size_t n = 32;
    pub.resize(n);
    FUZZ_CHECK(EVP_PKEY_get_raw_public_key(pkey, reinterpret_cast<unsigned char*>(pub.data()), &n) == 1 && n == 32,
               "public key");
  }
  std::string Sign(std::string_view body) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::string sig(kSignatureSize, '\0');
    size_t n = sig.size();
    FUZZ_CHECK(EVP_DigestSignInit(md.get(), nullptr, nullptr, nullptr, pkey) == 1 &&
                   EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(sig.data()), &n,
                                  reinterpret_cast<const unsigned char*>(body.data()), body.size()) == 1 &&
                   n == kSignatureSize,
               "sign");
    return sig;
  }
};

const std::string& Folder() {
  static const std::string dir = [] {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/fuzz-update-XXXXXX";
    FUZZ_CHECK(::mkdtemp(tmpl.data()), tmpl);
    return tmpl;
  }();
  return dir;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A record read can be written, and reads back as it stands once written (bytes that
// are not UTF-8 are replaced by the first writing).
void CheckInfo(std::string_view text) {
  SoftwareUpdateDataFile info;
  if (lib::json::Unmarshal(text, info)) return;
  auto written = lib::json::Marshal(info);
  FUZZ_CHECK(written, "an info record read cannot be written");
  SoftwareUpdateDataFile back;
  FUZZ_CHECK(!lib::json::Unmarshal(*written, back), *written);
  auto again = lib::json::Marshal(back);
  FUZZ_CHECK(again, *written);
  SoftwareUpdateDataFile next;
  FUZZ_CHECK(!lib::json::Unmarshal(*again, next) && next.Ref == back.Ref && next.RemoteHash == back.RemoteHash,
             *again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Key key;
  fuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  CheckInfo(in.Part());
  const std::string body(in.Rest());
  std::string file = body;
  const bool sign = mode & 1;
  bool changed = false;
  if (sign) {
    file += key.Sign(body);
    file += kSignatureMarker;
    if (mode & 2) {
      // The byte the mode's upper bits pick, counted from the end so that the trailer is
      // reached as often as the body.
      size_t at = file.size() - 1 - (size_t{mode} >> 2) % file.size();
      file[at] = static_cast<char>(file[at] ^ 0x20);
      changed = true;
    }
  }
  const std::string path = Folder() + "/install.exe";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  lib::Error e = VerifyInstaller(path, key.pub);
  const std::string after = ReadFile(path);
  const std::string what = lib::fmt::Sprintf("mode %d, %d bytes: %s", mode, file.size(), e ? e.Text() : "passed");
  if (!e) {
    FUZZ_CHECK(sign && !changed, what);
    FUZZ_CHECK(after == body, what);
  } else {
    FUZZ_CHECK(!sign || changed, what);
    FUZZ_CHECK(after == file, what);
  }
  ::unlink(path.c_str());
  return 0;
}

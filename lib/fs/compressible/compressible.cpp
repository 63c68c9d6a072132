/*
 * Judges a name in two steps: Filename cuts out the extension, and Extension lowers it, then tries
 * the split-volume pattern and the sorted table. A match in either gives false; anything else, a
 * missing extension included, gives true.
 */
#include "lib/fs/compressible/compressible.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <string>

namespace lib::fs::compressible {
namespace {

// Sorted, for a search by halving.
constexpr std::array<std::string_view, 39> kIncompressible = {
    ".3gp", ".3gpp", ".7z",  ".aac",  ".ace",  ".avi",  ".bz2",  ".flac", ".gz",  ".heif",
    ".jpeg", ".jpg", ".lzma", ".m4a", ".m4v",  ".mkv",  ".mov",  ".mp3",  ".mp4", ".mpeg",
    ".mpg", ".ogg",  ".opus", ".par", ".par2", ".png",  ".rar",  ".tbz",  ".tgz", ".txz",
    ".uha", ".webm", ".webp", ".wma", ".wmv",  ".xar",  ".xz",   ".zip",  ".zpaq",
};

bool IsSplitVolume(std::string_view e) {
  return e.size() == 4 && e[0] == '.' && e[1] == 'r' && e[2] >= '0' && e[2] <= '9' && e[3] >= '0' && e[3] <= '9';
}

std::string Lower(std::string_view s) {
  // Without the cast, a byte such as 0xE2 is negative where char is signed and would pass as
  // ASCII.
  bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    std::string out(s);
    for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  }
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

}  // namespace

bool Extension(std::string_view ext) {
  // Lowered first, since both checks know lower case only: .R42 becomes .r42, a split volume.
  std::string e = Lower(ext);
  if (IsSplitVolume(e)) return false;
  return !std::binary_search(kIncompressible.begin(), kIncompressible.end(), std::string_view(e));
}

bool Filename(std::string_view name) {
  size_t slash = name.find_last_of("\\/");
  std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // Searched in the last element only, so sub.d/file has no extension.
  size_t dot = last.rfind('.');
  return Extension(dot == std::string_view::npos ? std::string_view() : last.substr(dot));
}

}  // namespace lib::fs::compressible

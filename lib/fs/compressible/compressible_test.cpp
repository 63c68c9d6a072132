/*
 * Checks the name rules from two sides: a table of whole names with the expected answers, and a
 * sweep over short extensions that counts the refusals. The sweep catches an extension refused by
 * accident, which a table of examples could miss. Both tests call only the two public functions
 * and share no state.
 */
#include "lib/fs/compressible/compressible.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace lib::fs::compressible {
namespace {

TEST(Compressible, Filenames) {
  const std::pair<const char*, bool> cases[] = {
      {"photo.JPG", false},
      {"archive.7Z", false},
      {"movie.Mp4", false},
      {"C:\\data\\backup.tar.gz", false},
      {"C:\\data\\backup.tar", true},
      {"/srv/x.tgz", false},
      {"README", true},
      {"trailing.", true},
      {"C:\\my.folder\\sub.d/file", true},
      {"part.r00", false},
      {"part.r99", false},
      {"part.R42", false},
      {"part.r100", true},
      {"part.r9", true},
      {"x.jpe", true},
      {"x.jpg ", true},
      {"doc.pdf", true},
      {"pic.gif", true},
      {"setup.cab", true},
      {"report.docx", true},
      {"", true},
      // Full Unicode lower-casing: U+212A KELVIN SIGN lowers to "k".
      {"clip.m\xE2\x84\xAAv", false},
  };
  for (auto& [name, want] : cases) EXPECT_EQ(Filename(name), want) << name;
}

TEST(Compressible, ExactlyTheListedExtensionsAreRefused) {
  // A second copy of the table in compressible.cpp; an extension added or removed there must be
  // changed here too, or the checks below fail.
  const char* listed[] = {".3gp", ".3gpp", ".7z",  ".aac",  ".ace",  ".avi",  ".bz2", ".flac", ".gz",  ".heif",
                          ".jpeg", ".jpg", ".lzma", ".m4a", ".m4v",  ".mkv",  ".mov", ".mp3",  ".mp4", ".mpeg",
                          ".mpg", ".ogg",  ".opus", ".par", ".par2", ".png",  ".rar", ".tbz",  ".tgz", ".txz",
                          ".uha", ".webm", ".webp", ".wma", ".wmv",  ".xar",  ".xz",  ".zip",  ".zpaq"};
  int refused = 0;
  for (const char* e : listed) {
    EXPECT_FALSE(Extension(e)) << e;
    std::string upper(e);
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_FALSE(Extension(upper)) << upper;
  }
  // Every two-letter and three-letter lower-case extension plus the split volumes:
  // only the listed ones and .r00-.r99 are refused.
  for (char a = 'a'; a <= 'z'; a++)
    for (char b = '0'; b <= 'z'; b++) {
      // The range from '0' to 'z' also holds punctuation and capitals; these are skipped, leaving
      // digits and lower-case letters.
      if (!std::isalnum(static_cast<unsigned char>(b)) || std::isupper(static_cast<unsigned char>(b))) continue;
      for (char c = '0'; c <= 'z'; c++) {
        if (!std::isalnum(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) continue;
        refused += !Extension(std::string{'.', a, b, c});
      }
      refused += !Extension(std::string{'.', a, b});
    }
  // Expected: the listed extensions of that shape, and the 100 split volumes.
  int shaped = 0;
  for (const char* e : listed) {
    std::string s(e);
    // The sweep starts each extension with a letter, so .7z and .3gp are not counted, nor are
    // longer ones such as .jpeg. That leaves 26 of the 39.
    if ((s.size() == 3 || s.size() == 4) && s[1] >= 'a' && s[1] <= 'z') shaped++;
  }
  // The two groups do not overlap, as no listed extension is r with two digits: 26 + 100 gives
  // 126.
  EXPECT_EQ(refused, shaped + 100);
}

}  // namespace
}  // namespace lib::fs::compressible

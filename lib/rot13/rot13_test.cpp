/*
 * Checks sample letters, bytes that must stay unchanged, and the round trip.
 */
#include "lib/rot13/rot13.h"

#include <gtest/gtest.h>

namespace lib::rot13 {
namespace {

TEST(Rot13, RotatesAsciiLettersOnly) {
  EXPECT_EQ(String("A"), "N");
  EXPECT_EQ(String("n"), "a");
  EXPECT_EQ(String("z"), "m");
  EXPECT_EQ(String("Hello, World! 123"), "Uryyb, Jbeyq! 123");
  const std::string odd = "\xC3\xA9 [`{@] \t\x7F";  // é, neighbours of the letter ranges
  EXPECT_EQ(String(odd), odd);
  std::string all;
  for (int c = 0; c < 256; c++) all += static_cast<char>(c);
  // Two rotations by 13 make 26, a full turn, so every byte value must come back.
  EXPECT_EQ(String(String(all)), all);
}

}  // namespace
}  // namespace lib::rot13

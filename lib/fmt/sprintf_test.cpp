/*
 * Pins the exact text the formatter gives for verbs, flags and misuse by comparing finished
 * strings with literals. One test runs a table of Sprintf calls, whose arguments pass through
 * MakeArg into type-erased Args before VSprintf reads the format; the others use a format held in
 * a std::string and call Quote and FormatDuration directly. Misuse is expected to show inside the
 * returned text, so no case looks for an exception or an error value. The tests share no state and
 * can run in any order.
 */
#include "lib/fmt/sprintf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include "lib/errors/errors.h"

namespace lib::fmt {
namespace {

// Reaches the HasStringMethod branch of MakeArg, which comes after the number, enum, error and
// string branches; the String() result is stored in Arg::custom.
struct Named {
  std::string String() const { return "named!"; }
};

// Sprintf has already run when a row is built, so got owns its text. Since one side is a
// std::string, EXPECT_EQ compares content and not the pointer in want.
struct Case {
  std::string got;
  const char* want;
};

TEST(Sprintf, Verbs) {
  const lib::Error err = lib::errors::New("boom");
  // Holds no error: %v prints it as <nil>, while %s treats it as a mismatch and gives %!s(<nil>),
  // without a type= part.
  const lib::Error nullErr;
  // Some rows depend on how arguments are consumed. In "%*d|" the star takes 4 as the width and
  // leaves 7 as the value. "%5." ends before a verb, so it prints %!(NOVERB), and the unused 1 is
  // then reported as EXTRA. A sign counts towards the width: -42 under %05d becomes -0042, five
  // characters.
  const Case cases[] = {
      // %v: the default form of each kind.
      {Sprintf("%v", 42), "42"},
      {Sprintf("%v", -7), "-7"},
      {Sprintf("%v", "text"), "text"},
      {Sprintf("%v", std::string("str")), "str"},
      {Sprintf("%v", true), "true"},
      {Sprintf("%v", err), "boom"},
      {Sprintf("%v", nullErr), "<nil>"},
      {Sprintf("%v", nullptr), "<nil>"},
      {Sprintf("%v", Named{}), "named!"},
      {Sprintf("%v", std::chrono::milliseconds(1500)), "1.5s"},
      {Sprintf("%v", std::chrono::seconds(3723)), "1h2m3s"},
      // Floats print in Go's shortest %g form, exponent from 1e+06 on and below 1e-04.
      {Sprintf("%v", 1.5), "1.5"},
      {Sprintf("%v", 3.0), "3"},
      {Sprintf("%v", 123456.0), "123456"},
      {Sprintf("%v", 1234567.0), "1.234567e+06"},
      {Sprintf("%v", 1e8), "1e+08"},
      {Sprintf("%v", 0.0001), "0.0001"},
      {Sprintf("%v", 0.00001), "1e-05"},
      {Sprintf("%v", -2.5e-7), "-2.5e-07"},
      {Sprintf("%v", 0.0), "0"},
      {Sprintf("%g", 1234567.0), "1.234567e+06"},
      // %q: double quotes with backslash escapes.
      {Sprintf("%q", "a\"b\\c\n\t"), "\"a\\\"b\\\\c\\n\\t\""},
      {Sprintf("%q", "\x01\x7f"), "\"\\x01\\x7f\""},
      {Sprintf("%q", "caf\xC3\xA9"), "\"caf\xC3\xA9\""},
      {Sprintf("%q", "bad\xff"), "\"bad\\xff\""},
      {Sprintf("%q", err), "\"boom\""},
      // %d
      {Sprintf("%d", -42), "-42"},
      {Sprintf("%d", std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      {Sprintf("%d", std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {Sprintf("%+d", 5), "+5"},
      {Sprintf("%d", "x"), "%!d(string=x)"},
      {Sprintf("%d", nullptr), "%!d(<nil>)"},
      // %s
      {Sprintf("%s", "plain"), "plain"},
      {Sprintf("%s", err), "boom"},
      {Sprintf("%s", nullErr), "%!s(<nil>)"},
      {Sprintf("%s", 5), "%!s(int=5)"},
      {Sprintf("%.2s", "abcdef"), "ab"},
      // %x %X
      {Sprintf("%x", 255), "ff"},
      {Sprintf("%X", 255), "FF"},
      {Sprintf("%x", -255), "-ff"},
      {Sprintf("%#x", 255), "0xff"},
      {Sprintf("%x", "hi"), "6869"},
      {Sprintf("%X", "hi"), "6869"},
      {Sprintf("% x", "hi!"), "68 69 21"},
      {Sprintf("%08x", 0xbeef), "0000beef"},
      // floats with precision and width
      {Sprintf("%.3f", 3.14159), "3.142"},
      {Sprintf("%.3f", 2.0005), "2.001"},
      {Sprintf("%.3f", -0.0004), "-0.000"},
      {Sprintf("%8.3f|", 3.14159), "   3.142|"},
      {Sprintf("%-8.3f|", 3.14159), "3.142   |"},
      {Sprintf("%3.2f%%", 33.3333), "33.33%"},
      {Sprintf("%e", 1234.5678), "1.234568e+03"},
      // width, alignment, zero padding
      {Sprintf("%5d|", 42), "   42|"},
      {Sprintf("%-5d|", 42), "42   |"},
      {Sprintf("%-5s|", "ab"), "ab   |"},
      {Sprintf("%5s|", "ab"), "   ab|"},
      {Sprintf("%-4s|", "\xC3\xA9"), "\xC3\xA9   |"},  // width counts characters
      {Sprintf("%05d", 42), "00042"},
      {Sprintf("%05d", -42), "-0042"},
      {Sprintf("%02d:%02d", 5, 7), "05:07"},
      {Sprintf("%-05d|", 42), "42   |"},  // '-' wins over '0'
      {Sprintf("%*d|", 4, 7), "   7|"},
      // others
      {Sprintf("%t", false), "false"},
      {Sprintf("%c", 65), "A"},
      {Sprintf("%c", 0x20AC), "\xE2\x82\xAC"},
      {Sprintf("%o %b", 8, 5), "10 101"},
      {Sprintf("100%%"), "100%"},
      {Sprintf("%%d %d", 1), "%d 1"},
      // missing and extra arguments, bad verbs
      {Sprintf("%d %d", 1), "1 %!d(MISSING)"},
      {Sprintf("%s"), "%!s(MISSING)"},
      {Sprintf("%d", 1, 2), "1%!(EXTRA int=2)"},
      {Sprintf("x", 2, "y", err), "x%!(EXTRA int=2, string=y, error=boom)"},
      {Sprintf("%d", 1.5), "%!d(float64=1.5)"},
      {Sprintf("%z", 1), "%!z(int=1)"},
      {Sprintf("end %"), "end %!(NOVERB)"},
      {Sprintf("%5.", 1), "%!(NOVERB)%!(EXTRA int=1)"},
  };
  // EXPECT_EQ does not stop the loop, so one run reports every row that differs.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Sprintf, FormatTakenAtRunTime) {
  std::string format = "Retried %d times over %s: %s";
  // MakeArg keeps only the address of an error. The temporary from New lives until the end of the
  // full expression, so the pointer is still valid while VSprintf runs.
  EXPECT_EQ(Sprintf(format, 3, "0:05", lib::errors::New("T")), "Retried 3 times over 0:05: T");
}

TEST(Sprintf, QuoteAndDurationForms) {
  EXPECT_EQ(Quote(""), "\"\"");
  EXPECT_EQ(Quote("\xE2\x80\xA8"), "\"\\u2028\"");  // line separator is escaped
  // Printable characters outside ASCII keep their UTF-8 bytes, even when four bytes long; only the
  // separator above turns into an escape.
  EXPECT_EQ(Quote("\xF0\x9F\x98\x80"), "\"\xF0\x9F\x98\x80\"");
  EXPECT_EQ(FormatDuration(std::chrono::nanoseconds(0)), "0s");
  EXPECT_EQ(FormatDuration(std::chrono::nanoseconds(999)), "999ns");
  EXPECT_EQ(FormatDuration(std::chrono::microseconds(1500)), "1.5ms");
  // C2 B5 is the micro sign in UTF-8, and 2500 ns is 2.5 of that unit.
  EXPECT_EQ(FormatDuration(std::chrono::nanoseconds(2500)), "2.5\xC2\xB5s");
  // Zero seconds are still written after larger units, and one minus sign in front covers the
  // whole value.
  EXPECT_EQ(FormatDuration(std::chrono::minutes(-90)), "-1h30m0s");
}

}  // namespace
}  // namespace lib::fmt

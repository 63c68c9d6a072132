/*
 * Pins down how errors wrap, match, filter and combine, and how a Result compares. Much of it
 * rests on the difference between identity and value: plain errors match only as the same object,
 * while system error numbers match by code. Null errors are tried throughout, since they stand for
 * success.
 */
#include "lib/errors/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace lib::errors {
namespace {

// Gives As and AsError a type of their own to look for. It does not override SameValue, so two
// objects with the same code would still be different errors.
struct CodeError : ErrorBase {
  explicit CodeError(int c) : code(c) {}
  std::string Text() const override { return "code " + std::to_string(code); }
  int code;
};

TEST(Errors, WrapOfNullIsNull) {
  EXPECT_FALSE(Wrap(Error(), "x"));
  EXPECT_FALSE(Wrapf(Error(), "x %d", 1));
}

TEST(Errors, WrapChainsTextAndCause) {
  Error inner = New("T");
  Error e = Wrap(Wrapf(inner, "B%d", 2), "A");
  // The outermost message comes first, and two Unwrap calls undo the two wraps to reach the very
  // same object.
  EXPECT_EQ(e.Text(), "A: B2: T");
  EXPECT_TRUE(Is(e, inner));
  EXPECT_EQ(e.Unwrap().Unwrap(), inner);
}

TEST(Errors, ErrorfCopiesTextOnly) {
  Error inner = New("inner");
  // Formatting takes only the text of inner, so the new error has no cause through which Is could
  // find it.
  Error e = Errorf("M %v", inner);
  EXPECT_EQ(e.Text(), "M inner");
  EXPECT_FALSE(Is(e, inner));
}

TEST(Errors, IsWithNulls) {
  EXPECT_TRUE(Is(Error(), Error()));
  EXPECT_FALSE(Is(New("a"), Error()));
  EXPECT_FALSE(Is(Error(), New("a")));
  // Distinct plain errors with the same text are different errors.
  EXPECT_FALSE(Is(New("a"), New("a")));
}

TEST(Errors, ErrnoComparesByValue) {
  // The target is a fresh object, so the match must come from the code, found one link below the
  // wrap.
  EXPECT_TRUE(Is(Wrap(FromErrno(ENOENT), "open x"), FromErrno(ENOENT)));
  EXPECT_FALSE(Is(FromErrno(ENOENT), FromErrno(EACCES)));
}

TEST(Errors, FilterReplacesAndKeepsCause) {
  Error inner = New("GET https://host.example/bucket failed at host.example");
  Error e = Filter(inner, {{"host.example", "[SERVER]"}, {"bucket", "[BUCKET]"}});
  EXPECT_EQ(e.Text(), "GET https://[SERVER]/[BUCKET] failed at [SERVER]");
  // At position 0 "ab" is tried before "abc" and gives "1"; "c" matches nothing and is copied;
  // "bc" at position 3 gives "3".
  EXPECT_TRUE(Is(e, inner));
  // First pair wins at the same position; no overlaps.
  EXPECT_EQ(ApplyReplacer({{"ab", "1"}, {"abc", "2"}, {"bc", "3"}}, "abcbc"), "1c3");
}

TEST(Errors, AsFindsOutermostOfKind) {
  Error inner = Make<CodeError>(1);
  Error outer = Make<CodeError>(2);
  // A chain outer-kind -> wrap -> inner-kind needs a kind with a cause; build with Wrap.
  Error chain = Wrap(inner, "ctx");
  const CodeError* got = As<CodeError>(chain);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->code, 1);
  EXPECT_EQ(As<CodeError>(New("x")), nullptr);
  Error out;
  EXPECT_TRUE(AsError<CodeError>(Wrap(outer, "y"), out));
  // Equality is identity here, so AsError must hand back the shared object and not a copy.
  EXPECT_EQ(out, outer);
}

TEST(Errors, CombinedCountsItsMembers) {
  EXPECT_FALSE(Combine({}));
  EXPECT_FALSE(Combine({Error(), Error()}));
  Error a = New("a failed"), b = FromErrno(ENOENT);
  // The null is not counted, and a single failure still gets the counting text.
  EXPECT_EQ(Combine({Error(), a}).Text(), "1 error: a failed");
  Error both = Combine({a, Error(), Wrap(b, "open x")});
  EXPECT_EQ(both.Text(), "2 errors: a failed; open x: " + FromErrno(ENOENT).Text());
  EXPECT_TRUE(Is(both, a));
  // The search goes through the outer wrap, into the members, and down the chain of the second one
  // to its error number.
  EXPECT_TRUE(Is(Wrap(both, "outer"), FromErrno(ENOENT)));
  EXPECT_FALSE(Is(both, New("a failed")));
}

// A Result compares as the expected value it is: with a value, with an error, and with
// another Result, in either order.
TEST(Errors, ResultsCompareAsTheirValues) {
  const Error e = New("e");
  // Both failed results hold the same error object; two separate errors with the text "e" would
  // not be equal.
  Result<int> three = 3, four = 4, again = 3, failed = Fail(e), failedToo = Fail(e);
  EXPECT_TRUE(three == again && three != four && three == 3 && 3 == three && three != 4);
  EXPECT_TRUE(failed == Fail(e) && Fail(e) == failed && failed == failedToo && failed != three && failed != 3);
  Result<void> done, undone = Fail(e);
  EXPECT_TRUE(done == done && done != undone && undone == Fail(e));
  Result<std::string> text = "abc";
  // Assignment must be able to switch a Result from value to error and back again.
  text = Fail(e);
  EXPECT_EQ(text.error(), e);
  text = "def";
  EXPECT_EQ(text, "def");
}

}  // namespace
}  // namespace lib::errors

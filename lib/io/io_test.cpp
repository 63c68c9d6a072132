/*
 * Checks the stream helpers, the memory reader, the wrappers and the pipe, mostly by comparing the
 * text that arrives and the exact error that ends it. Trickle forces short reads, so loops that
 * assume one Read fills the buffer would fail. The pipe test runs its writers on separate threads,
 * because a non-empty write blocks until it is drained or an end is closed.
 */
#include "lib/io/io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace lib::io {
namespace {

// Gives its text a few bytes per read, then an optional error instead of Eof.
class Trickle final : public Reader {
 public:
  Trickle(std::string s, size_t step, Error end = {}) : s_(std::move(s)), step_(step), end_(std::move(end)) {}
  // The end error comes only after all text is delivered, and repeats on each later call. A read
  // gives the smallest of the buffer, step_ and what is left.
  Result<size_t> Read(std::span<uint8_t> p) override {
    if (pos_ >= s_.size()) return Fail(end_ ? end_ : Eof());
    size_t n = std::min({p.size(), step_, s_.size() - pos_});
    std::memcpy(p.data(), s_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string s_;
  size_t step_;
  Error end_;
  size_t pos_ = 0;
};

TEST(Io, ReadFullGathersShortReadsAndReportsWhereTheStreamEnded) {
  // The first ReadFull joins reads of 3 and 2 bytes. The second gets "fgh" and then Eof() with 3
  // of 5 placed, so it is unexpected; the third finds nothing and reports plain Eof().
  Trickle t("abcdefgh", 3);
  std::string buf(5, '\0');
  ASSERT_EQ(ReadFull(t, AsWritableBytes(buf)).value(), 5u);
  EXPECT_EQ(buf, "abcde");
  auto r = ReadFull(t, AsWritableBytes(buf));
  EXPECT_EQ(r.error(), ErrUnexpectedEof());
  EXPECT_EQ(ReadFull(t, AsWritableBytes(buf)).error(), Eof());
}

TEST(Io, ReadAllAndCopyStopAtEofButPassOtherErrors) {
  std::string big(5000, 'x');
  // 5000 bytes exceed several buffer sizes inside ReadAll, so this covers its growth as well as
  // the final cut.
  Trickle t(big, 700);
  EXPECT_EQ(ReadAllString(t).value(), big);

  Error boom = lib::errors::New("boom");
  Trickle bad("abc", 2, boom);
  EXPECT_EQ(ReadAll(bad).error(), boom);

  Trickle src("hello world", 4);
  BufferWriter w;
  EXPECT_EQ(Copy(w, src).value(), 11);
  EXPECT_EQ(w.String(), "hello world");
}

TEST(Io, CopyNCopiesWhatThereIsThenReportsUnexpectedEof) {
  Trickle src("hello", 2);
  BufferWriter w;
  // The source gives 2 bytes and then only the 1 still owed, so "lo" stays unread for the next
  // CopyN, which writes it before failing.
  EXPECT_EQ(CopyN(w, src, 3).value(), 3);
  EXPECT_EQ(w.String(), "hel");
  EXPECT_EQ(CopyN(w, src, 10).error(), ErrUnexpectedEof());
  EXPECT_EQ(w.String(), "hello");
}

TEST(Io, LimitedReaderCutsTheStream) {
  Trickle src("abcdef", 10);
  LimitedReader l(src, 4);
  EXPECT_EQ(ReadAllString(l).value(), "abcd");
  // src still holds "ef" here, so the Eof() comes from the limit and not from the source.
  LimitedReader zero(src, 0);
  uint8_t b[4];
  EXPECT_EQ(zero.Read(b).error(), Eof());
}

TEST(Io, BytesReaderSeeksReadsAtAndKeepsItsPosition) {
  BytesReader r(std::string("0123456789"));
  uint8_t b[4];
  ASSERT_EQ(r.Read(b).value(), 4u);
  EXPECT_EQ(r.Len(), 6);
  EXPECT_EQ(r.Seek(-2, Whence::End).value(), 8);
  EXPECT_EQ(r.Read(b).value(), 2u);
  EXPECT_EQ(r.Read(b).error(), Eof());
  EXPECT_EQ(r.Seek(0, Whence::Current).value(), 10);
  // 10 - 11 is -1, which is rejected; the position stays at 10, as the later Seek by 0 confirms.
  EXPECT_FALSE(r.Seek(-11, Whence::End).has_value());

  // ReadAt: full, short at the end, Eof past it; the position is not moved.
  EXPECT_EQ(r.ReadAt(b, 2).value(), 4u);
  EXPECT_EQ(AsText(b), "2345");
  EXPECT_EQ(r.ReadAt(b, 8).value(), 2u);
  EXPECT_EQ(r.ReadAt(b, 10).error(), Eof());
  EXPECT_EQ(r.Seek(0, Whence::Current).value(), 10);
  EXPECT_EQ(r.Size(), 10);
}

TEST(Io, BytesReaderRunesAndUnread) {
  BytesReader r(std::string("a\xC3\xA9\xFFz"));
  EXPECT_EQ(r.ReadRune()->r, U'a');
  auto e = r.ReadRune().value();
  EXPECT_EQ(e.r, U'\u00e9');
  EXPECT_EQ(e.size, 2u);
  // An Error converts to true when it holds a failure, so EXPECT_FALSE means success. The position
  // goes from 3 back to 1, the start of the two-byte character.
  EXPECT_FALSE(r.UnreadRune());
  EXPECT_EQ(r.ReadRune()->r, U'\u00e9');
  EXPECT_EQ(r.ReadRune()->r, char32_t{0xFFFD});  // invalid byte
  EXPECT_EQ(r.ReadByte().value(), 'z');
  EXPECT_TRUE(r.UnreadRune());  // last was not ReadRune
  EXPECT_FALSE(r.UnreadByte());
  BufferWriter w;
  EXPECT_EQ(r.WriteTo(w).value(), 1);
  EXPECT_EQ(w.String(), "z");
  // The literal outlives the reader, so no keep-alive pointer is needed.
  r.Reset(AsBytes("xy"));
  EXPECT_EQ(ReadAllString(r).value(), "xy");
}

}  // namespace
}  // namespace lib::io

namespace lib::io {
namespace {

TEST(Io, MultiTeeAndSectionReaders) {
  BytesReader a(std::string("ab")), empty(std::string("")), b(std::string("cde"));
  MultiReader m({&a, &empty, &b});
  BufferWriter copy;
  TeeReader tee(m, copy);
  EXPECT_EQ(ReadAllString(tee).value(), "abcde");
  EXPECT_EQ(copy.String(), "abcde");

  BytesReader whole(std::string("0123456789"));
  SectionReader s(whole, 2, 5);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(ReadAllString(s).value(), "23456");
  // The section spans offsets 2 to 7 of whole; 7 - 2 gives 5 there, which is 3 from the section's
  // start.
  EXPECT_EQ(s.Seek(-2, Whence::End).value(), 3);
  EXPECT_EQ(ReadAllString(s).value(), "56");
  uint8_t buf[10];
  EXPECT_EQ(s.ReadAt(buf, 3).value(), 2u);  // cut at the section's end
  EXPECT_EQ(AsText(std::span<uint8_t>(buf, 2)), "56");
  EXPECT_EQ(s.ReadAt(buf, 5).error(), Eof());
}

TEST(Io, PipeCarriesWritesToReadsAndCloses) {
  auto [r, w] = Pipe();
  std::string big(100000, 'q');
  // 100000 bytes through a 777-byte buffer take 129 reads, with the writer blocked until the last.
  // Closing after both writes return means the error can only follow "tail".
  std::jthread writer([&, w = w.get()] {
    EXPECT_FALSE(WriteString(*w, big));
    EXPECT_FALSE(WriteString(*w, "tail"));
    EXPECT_FALSE(w->CloseWithError(lib::errors::New("source failed")));
  });
  std::string got;
  uint8_t buf[777];
  Error end;
  for (;;) {
    auto n = r->Read(buf);
    if (!n) {
      end = n.error();
      break;
    }
    got.append(AsText(std::span<uint8_t>(buf, *n)));
  }
  writer.join();
  EXPECT_EQ(got, big + "tail");
  EXPECT_EQ(end.Text(), "source failed");

  auto [r2, w2] = Pipe();
  // Either order of the two threads gives the same result: a close before the write refuses it,
  // and a close during the write wakes it with the same error.
  std::jthread blocked([&, w = w2.get()] {
    auto n = w->Write(AsBytes("never read"));
    EXPECT_EQ(n.error(), ErrClosedPipe());
  });
  EXPECT_FALSE(r2->Close());
  blocked.join();
  EXPECT_EQ(r2->Read(buf).error(), ErrClosedPipe());
  EXPECT_FALSE(w2->Close());
  auto [r3, w3] = Pipe();
  EXPECT_FALSE(w3->Close());
  EXPECT_EQ(r3->Read(buf).error(), Eof());
  EXPECT_EQ(w3->Write(AsBytes("x")).error(), ErrClosedPipe());
}

}  // namespace
}  // namespace lib::io

/*
 * Checks, for each kind of buffer, the reported length, what repeated reads give and who owns the
 * source. The cases read, seek and read again, since the kinds differ mainly in whether their
 * readers share a position.
 */
#include "lib/quantumbuffer/quantumbuffer.h"

#include <gtest/gtest.h>

#include "lib/bytesreadcloser/bytesreadcloser.h"

namespace lib::quantumbuffer {
namespace {

using lib::io::ReadAllString;
using lib::io::Whence;

// A reader that gives some bytes and then fails.
class Failing final : public lib::io::Reader {
 public:
  // The first call yields one byte and the next fails, so the error strikes after part of the body
  // was read. p must have room for a byte.
  Result<size_t> Read(std::span<uint8_t> p) override {
    if (done_) return Fail(lib::errors::New("disk gone"));
    done_ = true;
    p[0] = 'x';
    return size_t{1};
  }

 private:
  bool done_ = false;
};

TEST(QuantumBuffer, SliceBackedGivesIndependentReadersAndKnowsItsLength) {
  auto qb = FromString("hello world");
  EXPECT_EQ(qb->Len().n, 11);
  EXPECT_TRUE(qb->Len().known);
  auto a = qb->GetBuffered().value();
  auto b = qb->GetBuffered().value();
  uint8_t buf[5];
  ASSERT_EQ(a->Read(buf).value(), 5u);
  EXPECT_EQ(ReadAllString(*b).value(), "hello world");
  // a had consumed "hello"; reading b to its end did not move it.
  EXPECT_EQ(ReadAllString(*a).value(), " world");
  EXPECT_EQ(ReadAllString(*qb->GetUnbuffered()).value(), "hello world");
  // a stands at its end by now, yet ReadAt takes its own offset: 6 is where "world" starts.
  EXPECT_EQ(a->ReadAt(buf, 6).value(), 5u);
  EXPECT_EQ(lib::io::AsText(buf), "world");

  auto empty = FromBytes({});
  EXPECT_EQ(empty->Len().n, 0);
  EXPECT_TRUE(empty->Len().known);
}

TEST(QuantumBuffer, SliceBackedDoesNotCopy) {
  auto data = std::make_shared<std::string>("abc");
  auto qb = FromSpan(lib::io::AsBytes(*data), data);
  (*data)[0] = 'X';
  // The change made after the buffer was built shows through, which a copy would hide.
  EXPECT_EQ(ReadAllString(*qb->GetBuffered().value()).value(), "Xbc");
}

TEST(QuantumBuffer, ReaderBackedIsGoodForOnePass) {
  auto qb = FromReader(std::make_shared<lib::io::BytesReader>(std::string("payload")));
  EXPECT_EQ(qb->Len().n, -1);
  EXPECT_FALSE(qb->Len().known);
  auto first = qb->GetBuffered().value();
  EXPECT_EQ(ReadAllString(*first).value(), "payload");
  EXPECT_EQ(first->Seek(0, Whence::Start).value(), 0);
  EXPECT_EQ(ReadAllString(*first).value(), "payload");
  // The source was drained by the first call, so the second gives an empty body and no error.
  EXPECT_EQ(ReadAllString(*qb->GetBuffered().value()).value(), "");

  auto bad = FromReader(std::make_shared<Failing>());
  auto r = bad->GetBuffered();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Text(), "buffer preparation: disk gone");
  EXPECT_NE(lib::errors::As<BufferPreparationError>(r.error()), nullptr);
}

TEST(QuantumBuffer, ReadSeekerAtBackedSharesItsPosition) {
  auto src = std::make_shared<lib::io::BytesReader>(std::string("0123456789"));
  // Starting at 4 shows that the length is that of the whole stream, 10, and not the 6 bytes left.
  ASSERT_TRUE(src->Seek(4, Whence::Start));
  auto qb = FromReadSeekerAt(src).value();
  EXPECT_EQ(qb->Len().n, 10);
  auto a = qb->GetBuffered().value();
  EXPECT_EQ(a.get(), static_cast<ReadSeekerAt*>(src.get()));
  uint8_t b[3];
  ASSERT_EQ(a->Read(b).value(), 3u);  // from 0: FromReadSeekerAt seeks back
  EXPECT_EQ(lib::io::AsText(b), "012");
  // The three bytes read through a moved the shared position, so this continues at "3".
  EXPECT_EQ(ReadAllString(*qb->GetUnbuffered()).value(), "3456789");
}

TEST(QuantumBuffer, FileBackedNeverClosesTheFile) {
  // This source can be closed, unlike the wrapper that the buffer hands out, which is what the
  // casts below check.
  lib::bytesreadcloser::BytesReadCloser file(std::string("file body"));
  ASSERT_TRUE(file.Seek(5, Whence::Start));
  auto qb = FromFile_KnownLength(file, 4);  // the length is taken as given
  EXPECT_EQ(qb->Len().n, 4);
  auto r = qb->GetBuffered().value();
  EXPECT_EQ(dynamic_cast<lib::io::Closer*>(r.get()), nullptr);
  EXPECT_EQ(dynamic_cast<lib::io::Closer*>(qb->GetUnbuffered().get()), nullptr);
  // The stated length of 4 does not cut the stream: all 9 bytes come, from 0 although the file
  // stood at 5.
  EXPECT_EQ(ReadAllString(*r).value(), "file body");
  EXPECT_FALSE(qb->Close());
  EXPECT_EQ(file.Seek(0, Whence::Start).value(), 0);
  EXPECT_EQ(ReadAllString(file).value(), "file body");
}

}  // namespace
}  // namespace lib::quantumbuffer

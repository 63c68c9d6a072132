/*
 * Runs the cache over an in-memory target and tells local reads from remote ones by counting the
 * target's calls. The fixture's predicate makes paths containing "data/" cacheable, and the other
 * paths show the direct route. Hooks on the target hold up a call, fail it or alter its answer,
 * which brings out shared fetches, retries and rejected copies. Some tests change the target
 * behind the cache's back to prove where the bytes came from.
 */
#include "libquarn/storage/tempcache/tempcache.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "lib/quantumbuffer/quantumbuffer.h"
#include "tests/support/memory_location.h"
#include "tests/support/must.h"

namespace libquarn::storage::tempcache {
namespace {

using tests::support::Must;

std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

class TempCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target = std::make_shared<tests::support::MemoryLocation>();
    // The lambda reads predicateError through this on each call, so a test can switch the failure
    // on and off after the cache is built.
    cache = std::make_shared<CacheBackend>(target, [this](std::string_view p) -> lib::Result<bool> {
      if (predicateError) return lib::Fail(predicateError);
      return p.find("data/") != std::string_view::npos;
    });
  }
  std::string LoadText(std::string_view path, size_t n, int64_t off = 0) {
    std::vector<uint8_t> buf(n);
    auto r = cache->Load(ctx, path, buf, off);
    // Any error fails the test, a short read included, so callers ask only for ranges that the
    // object fills.
    EXPECT_FALSE(r.err) << r.err.Text();
    buf.resize(r.n);
    return Text(buf);
  }
  Error Save(std::string_view path, std::string data) {
    auto qb = lib::quantumbuffer::FromString(std::move(data));
    return cache->Save(ctx, path, *qb, "tmp");
  }

  lib::context::Context ctx = lib::context::Context::Background();
  std::shared_ptr<tests::support::MemoryLocation> target;
  std::shared_ptr<CacheBackend> cache;
  lib::Error predicateError;
};

TEST_F(TempCacheTest, SavedObjectIsReadBackLocally) {
  ASSERT_FALSE(Save("data/ab/p1", "packbytes"));
  EXPECT_EQ(target->Get("data/ab/p1"), "packbytes");
  // Forgets the upload's own calls, so the count below covers the reads alone.
  target->ClearCalls();
  // In "packbytes" offset 4 is the b, and four bytes from there are "byte".
  EXPECT_EQ(LoadText("data/ab/p1", 4, 4), "byte");
  EXPECT_EQ(Text(Must(cache->LoadFull(ctx, "data/ab/p1"))), "packbytes");
  auto s = cache->LoadStream(ctx, "data/ab/p1", 2, 1);
  ASSERT_TRUE(s);
  // A copy is read to its end; the length is not applied.
  EXPECT_EQ(Must(lib::io::ReadAllString(**s)), "ckbytes");
  // The close has to come before the next load, which would otherwise wait forever for the entry's
  // lock held by the stream.
  EXPECT_FALSE((*s)->Close());
  EXPECT_EQ(LoadText("data/ab/p1", 2), "pa");  // still readable after the stream closed
  EXPECT_EQ(target->CountCalls("Load") + target->CountCalls("LoadStream"), 0);

  // Not cacheable: always the target.
  ASSERT_FALSE(Save("index/i1", "idx"));
  target->ClearCalls();
  EXPECT_EQ(LoadText("index/i1", 3), "idx");
  EXPECT_EQ(LoadText("index/i1", 3), "idx");
  // Two equal reads make two target loads, which shows that nothing was kept for this path.
  EXPECT_EQ(target->CountCalls("Load"), 2);
}

TEST_F(TempCacheTest, ReadFetchesOnceAndRemoveForgets) {
  target->Put("data/cd/p2", "0123456789");
  EXPECT_EQ(LoadText("data/cd/p2", 3, 2), "234");
  // The first read asked for three bytes but fetched the whole object, so this other range needs
  // no further Stat or LoadStream.
  EXPECT_EQ(LoadText("data/cd/p2", 3, 7), "789");
  EXPECT_EQ(target->CountCalls("Stat"), 1);
  EXPECT_EQ(target->CountCalls("LoadStream"), 1);
  std::vector<uint8_t> buf(4);
  // Only 2 of the 4 bytes exist from offset 8 of a ten-byte object, hence the count of 2 together
  // with the error.
  auto shortRead = cache->Load(ctx, "data/cd/p2", buf, 8);
  EXPECT_EQ(shortRead.n, 2u);
  EXPECT_TRUE(lib::errors::Is(shortRead.err, lib::io::ErrUnexpectedEof()));

  ASSERT_FALSE(cache->Remove(ctx, "data/cd/p2"));
  // Put reaches the target without passing the cache. Had the old copy survived the removal, the
  // read below would give "012".
  target->Put("data/cd/p2", "new");
  EXPECT_EQ(LoadText("data/cd/p2", 3), "new");
}

TEST_F(TempCacheTest, ConcurrentLoadsShareOneFetch) {
  target->Put("data/ef/p3", std::string(5000, 'z'));
  std::mutex mu;
  std::condition_variable cv;
  bool inFetch = false, release = false;
  // Holds the first fetch inside Stat until release is set, which keeps its intent open while the
  // second thread starts.
  target->fail = [&](std::string_view op, std::string_view) {
    if (op == "Stat") {
      std::unique_lock l(mu);
      inFetch = true;
      cv.notify_all();
      cv.wait(l, [&] { return release; });
    }
    return lib::Error();
  };
  std::string a, b;
  std::thread t1([&] { a = LoadText("data/ef/p3", 5000); });
  {
    std::unique_lock l(mu);
    // Once Stat has been entered, the first thread's intent is already published, so the second
    // thread cannot become a fetcher too.
    cv.wait(l, [&] { return inFetch; });
  }
  std::thread t2([&] { b = LoadText("data/ef/p3", 5000); });
  {
    std::lock_guard l(mu);
    // If the second thread is slow and starts looking only after this, it finds the finished copy
    // instead of the intent. The counts below hold either way.
    release = true;
  }
  cv.notify_all();
  t1.join();
  t2.join();
  EXPECT_EQ(a, std::string(5000, 'z'));
  EXPECT_EQ(b, a);
  EXPECT_EQ(target->CountCalls("Stat"), 1);
  EXPECT_EQ(target->CountCalls("LoadStream"), 1);
}

TEST_F(TempCacheTest, FailedFetchLetsTheNextCallerTryAgain) {
  target->Put("data/gh/p4", "abc");
  int stats = 0;
  target->fail = [&](std::string_view op, std::string_view) {
    // The counter moves only for Stat, and only its first value, 1, gives the error; the second
    // Stat passes, so stats ends at 2.
    return op == "Stat" && ++stats == 1 ? lib::errors::New("flaky") : lib::Error();
  };
  std::vector<uint8_t> buf(3);
  EXPECT_EQ(cache->Load(ctx, "data/gh/p4", buf, 0).err.Text(), "flaky");
  EXPECT_EQ(LoadText("data/gh/p4", 3), "abc");
  EXPECT_EQ(stats, 2);

  itemCache items(4, 4);
  int calls = 0;
  // An Error is true when it holds a failure, so this expects the provider's error to come back to
  // the caller.
  EXPECT_TRUE(items.Provide("x", [&]() -> lib::Result<EntryPtr> {
    calls++;
    return lib::Fail(lib::errors::New("no"));
  }));
  // A null result, rather than an endless wait, shows that the failed fetch withdrew its intent.
  EXPECT_EQ(items.Get("x"), nullptr);
  EXPECT_FALSE(items.Provide("x", [&]() -> lib::Result<EntryPtr> {
    calls++;
    auto qb = lib::quantumbuffer::FromString("v");
    return NewEntry(*qb);
  }));
  // The copy exists by now, so this provider must not run; if it did, its error would be returned
  // and the expectation would fail.
  EXPECT_FALSE(items.Provide("x", [&]() -> lib::Result<EntryPtr> { return lib::Fail(lib::errors::New("unused")); }));
  EXPECT_EQ(calls, 2);
  EXPECT_NE(items.Get("x"), nullptr);
}

// An answer that is not the object the store lists (cut short, or longer) is never
// kept: the read fails with the lengths, and the next read asks the store again. A copy
// dropped by its reader (its bytes failed a check) is fetched again as well.
TEST_F(TempCacheTest, AnAnswerOfAnotherLengthIsNotKeptAndADroppedCopyIsFetchedAgain) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> change;
  } cases[] = {
      {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
      {"longer", [](std::string& b) { b += "extra"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("data/mn/") + c.name;
    target->Put(path, "0123456789");
    int answers = 0;
    target->answer = [&](std::string_view op, std::string_view, std::string& bytes) {
      // Only the first answer is altered, to 5 bytes in one case and 15 in the other, while Stat
      // still lists 10. The retry gets the true bytes.
      if (op == "LoadStream" && ++answers == 1) c.change(bytes);
    };
    std::vector<uint8_t> buf(4);
    auto first = cache->Load(ctx, path, buf, 2);
    ASSERT_TRUE(first.err);
    // Had the five-byte answer been kept, reading 4 bytes at offset 2 would give 3 and
    // ErrUnexpectedEof, as if the object itself were short.
    EXPECT_FALSE(lib::errors::Is(first.err, lib::io::ErrUnexpectedEof())) << first.err.Text();
    EXPECT_NE(first.err.Text().find("where the storage lists 10"), std::string::npos) << first.err.Text();
    EXPECT_EQ(LoadText(path, 4, 2), "2345");
    EXPECT_EQ(Text(Must(cache->LoadFull(ctx, path))), "0123456789");
    // One rejected fetch and one good one; the full read after them is served from the copy.
    EXPECT_EQ(answers, 2);
    // The hook refers to locals of this pass, so it must be gone before they are.
    target->answer = nullptr;
  }

  target->Put("data/mn/kept", "abcdef");
  EXPECT_EQ(LoadText("data/mn/kept", 6), "abcdef");
  target->Put("data/mn/kept", "ABCDEF");  // what the store holds now
  // The old bytes are expected here: the cache does not notice a change made directly on the
  // target.
  EXPECT_EQ(LoadText("data/mn/kept", 6), "abcdef");
  cache->Drop("data/mn/kept");
  EXPECT_EQ(LoadText("data/mn/kept", 6), "ABCDEF");
}

TEST_F(TempCacheTest, LoadMultiGoesThroughTheLayerOnlyWhenNeeded) {
  for (auto p : {"index/a", "index/b", "index/c", "data/zz/d"}) target->Put(p, "0123");
  target->ClearCalls();
  auto r = cache->LoadMulti(ctx, {{"index/a", 1, 0}, {"index/b", 1, 1}, {"index/c", 1, 2}});
  ASSERT_TRUE(r);
  EXPECT_EQ(target->CountCalls("LoadMulti"), 1);
  EXPECT_EQ(target->CountCalls("Load"), 3);  // the target's own fallback
  target->ClearCalls();
  // Each request gives path, length and offset, so 2 bytes at offset 1 of "0123" are "12". One
  // cacheable path is enough to keep the whole batch from the target's LoadMulti.
  r = cache->LoadMulti(ctx, {{"index/a", 1, 0}, {"data/zz/d", 2, 1}, {"index/c", 1, 2}});
  ASSERT_TRUE(r);
  EXPECT_EQ(Text((*r)[1]), "12");
  EXPECT_EQ(target->CountCalls("LoadMulti"), 0);
  // The two index paths are loaded directly; the data path is fetched by LoadStream and so is not
  // counted.
  EXPECT_EQ(target->CountCalls("Load"), 2);
}

TEST_F(TempCacheTest, PredicateErrorsAndFailedLocalCopies) {
  predicateError = lib::errors::New("predicate failed");
  std::vector<uint8_t> buf(1);
  EXPECT_EQ(cache->Load(ctx, "data/x", buf, 0).err, predicateError);
  // The save asks the predicate before it touches the target, so the same error comes back and
  // nothing is uploaded.
  EXPECT_EQ(Save("data/x", "v"), predicateError);
  EXPECT_FALSE(cache->LoadStream(ctx, "data/x", 0, 1));
  predicateError = {};

  // No usable temporary folder: the save fails although the object reached the target.
  const char* old = getenv("TMPDIR");
  // Copied because setenv may invalidate the text that getenv returned.
  std::string keep = old ? old : "";
  setenv("TMPDIR", "/nonexistent/for/cache", 1);
  Error e = Save("data/kl/p5", "saved");
  // Restored before the checks, so that the read below and later tests can make temporary files
  // again.
  if (old) setenv("TMPDIR", keep.c_str(), 1); else unsetenv("TMPDIR");
  EXPECT_TRUE(e);
  EXPECT_EQ(target->Get("data/kl/p5"), "saved");
  // The next read makes the copy from the target.
  EXPECT_EQ(LoadText("data/kl/p5", 5), "saved");
}

}  // namespace
}  // namespace libquarn::storage::tempcache

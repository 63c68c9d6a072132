/*
 * Checks the exact stored text of snapshots, the tolerant reading of their keys, and saving and
 * loading through an in-memory repository. The repository test builds on its own steps: the
 * records saved first are loaded singly and together, then one is damaged to make the bulk load
 * fail.
 */
#include "engine1/snapshot.h"

#include <gtest/gtest.h>

#include "libquarn/storage/common/common.h"
#include "tests/support/fake_repo.h"

namespace engine1 {
namespace {

using lib::context::Context;
using tests::support::FakeRepo;

TEST(SnapshotEncoding, GoldenText) {
  Snapshot sn;
  // 120000000 nanoseconds print as .12 without trailing zeros, and an offset of 3600 seconds as
  // +01:00.
  sn.Time = lib::json::Time::FromCivil(lib::json::Civil{2020, 3, 4, 10, 11, 12}, 120000000, 3600);
  sn.SourceRef = "pi-1";
  sn.Username = "DOMAIN\\user";
  // Empty parent, hostname, uid and gid are left out, while an absent tree is still written as
  // null.
  EXPECT_EQ(*EncodeSnapshot(sn),
            R"({"time":"2020-03-04T10:11:12.12+01:00","tree":null,"comment":"pi-1","username":"DOMAIN\\user",)"
            R"("s":{"Files":0,"Dirs":0,"Bytes":0,"Trees":0,"Blobs":0,"Errors":0,"EFSFiles":0}})");
  ID p, t;
  p.bytes.fill(0xaa);
  t.bytes.fill(0x01);
  sn.Parent = p;
  sn.Tree = t;
  sn.Hostname = "h<1>";
  sn.UID = 5;
  sn.GID = 6;
  sn.Stats = Stat{1, 2, 3, 4, 5, 6, 7};
  std::string want = std::string(R"({"time":"2020-03-04T10:11:12.12+01:00","parent":")") + p.String() +
                     R"(","tree":")" + t.String() +
                     R"(","comment":"pi-1","hostname":"h\u003c1\u003e","username":"DOMAIN\\user","uid":5,"gid":6,)"
                     R"("s":{"Files":1,"Dirs":2,"Bytes":3,"Trees":4,"Blobs":5,"Errors":6,"EFSFiles":7}})";
  EXPECT_EQ(*EncodeSnapshot(sn), want);
  auto back = DecodeSnapshot(want);
  ASSERT_TRUE(back) << back.error().Text();
  // Encoding the decoded record again shows that no stored field is lost on the way.
  EXPECT_EQ(*EncodeSnapshot(**back), want);
}

TEST(SnapshotEncoding, DecodingFoldsLetterCase) {
  // The unknown key "paths" must be ignored, not refused.
  auto sn = DecodeSnapshot(
      R"({"Time":"2021-01-01T00:00:00Z","TREE":null,"paths":["x"],"Comment":"c","s":{"files":4,"EFSFILES":2}})");
  ASSERT_TRUE(sn) << sn.error().Text();
  EXPECT_EQ((*sn)->Time.Unix(), 1609459200);
  EXPECT_FALSE((*sn)->Tree);
  EXPECT_EQ((*sn)->SourceRef, "c");
  EXPECT_EQ((*sn)->Stats.Files, 4u);
  EXPECT_EQ((*sn)->Stats.EFSFiles, 2u);
  // A quoted number is not converted for a numeric field.
  EXPECT_FALSE(DecodeSnapshot(R"({"uid":"5"})"));
  EXPECT_FALSE(DecodeSnapshot(R"({"time":"2021"} x)"));
}

TEST(SnapshotRepo, NewSaveLoadAndLoadAll) {
  auto ctx = Context::Background();
  FakeRepo repo;
  auto empty = LoadAllSnapshots(ctx, repo);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  auto sn = NewSnapshot();
  ASSERT_TRUE(sn);
  EXPECT_FALSE((*sn)->Time.IsZero());
  std::vector<ID> ids;
  // One object is saved twelve times; the changed SourceRef gives each record its own text.
  for (int i = 0; i < 12; i++) {
    (*sn)->SourceRef = "item-" + std::to_string(i);
    auto id = SaveSnapshot(ctx, repo, **sn);
    ASSERT_TRUE(id);
    ids.push_back(*id);
  }
  // A stray file whose name is no ID; the count of 12 below shows that it is skipped.
  repo.Mem().Put("snapshots/notes.txt", {'x'});
  auto one = LoadSnapshot(ctx, repo, ids[3]);
  ASSERT_TRUE(one);
  EXPECT_EQ((*one)->SourceRef, "item-3");
  EXPECT_EQ(*(*one)->ID(), ids[3]);
  // A result of 0 from rfind at position 0 means the text starts with this prefix; the time after
  // it varies.
  EXPECT_EQ((*one)->String().rfind("<Snapshot " + ids[3].Str() + " at ", 0), 0u);

  auto all = LoadAllSnapshots(ctx, repo);
  ASSERT_TRUE(all) << all.error().Text();
  EXPECT_EQ(all->size(), 12u);

  // One damaged file fails the whole call.
  auto path = SnapshotFile.Path(ids[7].String());
  auto bytes = *repo.Mem().Get(path);
  bytes[0] ^= 1;
  repo.Mem().Put(path, bytes);
  auto bad = LoadAllSnapshots(ctx, repo);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().Text().find("hash mismatch"), std::string::npos);

  auto [cctx, cancel] = lib::context::WithCancel(ctx);
  // Cancelled before the call, which must then fail and not return an empty list that looks like
  // an empty repository.
  cancel();
  auto cancelled = LoadAllSnapshots(cctx, repo);
  ASSERT_FALSE(cancelled);
}

}  // namespace
}  // namespace engine1

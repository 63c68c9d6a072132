// The adapter over a storage location: what reaches the location, and how its answers
// come back.
#include "engine1/backend/backend.h"

#include <gtest/gtest.h>

#include "lib/json/json.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/storage/local/local.h"
#include "libquarn/storage/tempcache/tempcache.h"
#include "tests/support/memory_location.h"
#include "tests/support/temp_dir.h"

namespace engine1::backend {
namespace {

using tests::support::MemoryLocation;

// MemoryLocation records each operation with its path, so the comparison at the end checks both
// the mapping and the number of calls behind each request.
TEST(StorageAdapter, MapsEveryCallToTheLayout) {
  auto loc = std::make_shared<MemoryLocation>();
  Backend be(loc);
  const auto ctx = Context::Background();
  // The name has 64 characters, and its first two, "0f", also name the folder below "data/".
  const std::string name = "0f" + std::string(62, 'e');
  loc->Put("data/0f/" + name, "0123456789");
  loc->Put("snapshots/s1", "snap");

  std::vector<uint8_t> buf(4);
  EXPECT_EQ(*be.Load(ctx, {DataFile, name}, buf, 8), 2u);  // the short count, no error
  // Offset 20 lies beyond the 10 bytes, which gives a count of zero and still no error.
  EXPECT_EQ(*be.Load(ctx, {DataFile, name}, buf, 20), 0u);
  backendReaderAt at(ctx, be, {DataFile, name});
  // Each stored digit equals its offset, so "2345" shows that four bytes were read starting at 2.
  EXPECT_EQ(*at.ReadAt(buf, 2), 4u);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), "2345");
  // A file that does not exist is an error, unlike a read past the end of one that does.
  EXPECT_FALSE(be.Load(ctx, {DataFile, "ab" + name.substr(2)}, buf, 0));

  // The numbers are length, then offset: 3 bytes from 7 give "789".
  auto multi = be.LoadMulti(ctx, {{{DataFile, name}, 3, 7}, {{SnapshotFile, "s1"}, 2, 0}});
  ASSERT_TRUE(multi);
  EXPECT_EQ(std::string((*multi)[0].begin(), (*multi)[0].end()), "789");
  EXPECT_TRUE(*be.Test(ctx, {SnapshotFile, "s1"}));
  // Absence is a successful answer of false; dereferencing the result relies on that.
  EXPECT_FALSE(*be.Test(ctx, {SnapshotFile, "s2"}));
  EXPECT_EQ(be.Stat(ctx, {DataFile, name})->Size, 10);
  // An Error is true when it holds a failure, so ASSERT_FALSE means the call succeeded.
  ASSERT_FALSE(be.AssertValidPrePrefix(ctx, "some/prefix"));
  ASSERT_FALSE(be.DeleteEntireForPrePrefix(ctx, "snapshots"));
  EXPECT_FALSE(loc->Has("snapshots/s1"));
  // ReadAt accounts for the third Load, so it costs one request. The batch appears as one
  // LoadMulti entry followed by a Load for each of its two reads.
  EXPECT_EQ(loc->Calls(), (std::vector<std::string>{
                              "Load data/0f/" + name, "Load data/0f/" + name, "Load data/0f/" + name,
                              "Load data/ab/ab" + name.substr(2), "LoadMulti data/0f/" + name, "Load data/0f/" + name,
                              "Load snapshots/s1", "Test snapshots/s1", "Test snapshots/s2",
                              "Stat data/0f/" + name, "AssertDirExists some/prefix", "DeleteDirRecursive snapshots"}))
      << ::testing::PrintToString(loc->Calls());
}

TEST(StorageAdapter, CreateFromAlreadyOpen) {
  // A test of the config file that fails is no absence: nothing is laid out.
  auto loc = std::make_shared<MemoryLocation>();
  loc->fail = [](std::string_view op, std::string_view) -> lib::Error {
    return op == "Test" ? lib::errors::New("offline") : lib::Error();
  };
  Backend be(loc);
  EXPECT_EQ(be.CreateFromAlreadyOpen(Context::Background()).Text(), "offline");
  EXPECT_EQ(loc->CountCalls("AssertDirExists"), 0);
  loc->fail = nullptr;
  ASSERT_FALSE(be.CreateFromAlreadyOpen(Context::Background()));
  // The count is cumulative, but the failed attempt added nothing to it, so all 263 calls belong
  // to the second one.
  EXPECT_EQ(loc->CountCalls("AssertDirExists"), 7 + 256);

  // A folder the store refuses: the vault is not reported as created.
  auto denied = std::make_shared<MemoryLocation>();
  Error no = lib::errors::New("permission denied");
  denied->fail = [&](std::string_view op, std::string_view path) -> lib::Error {
    // Only "keys" is refused; the folders asked for before it succeed.
    return op == "AssertDirExists" && path == "keys" ? no : lib::Error();
  };
  Backend be2(denied);
  EXPECT_EQ(be2.CreateFromAlreadyOpen(Context::Background()), no);
  // The refused folder is the fifth call, so the count shows that the layout stops at the first
  // refusal instead of going through all 263.
  EXPECT_EQ(denied->CountCalls("AssertDirExists"), 5);

  auto withConfig = std::make_shared<MemoryLocation>();
  withConfig->Put("config", "x");
  Backend be3(withConfig);
  EXPECT_EQ(be3.CreateFromAlreadyOpen(Context::Background()), ErrConfigFileAlreadyExists());
  // An existing config file ends the creation before any folder is touched.
  EXPECT_EQ(withConfig->CountCalls("AssertDirExists"), 0);
}

Error SaveText(Backend& be, const Handle& h, const std::string& text) {
  auto qb = lib::quantumbuffer::FromBytes(std::vector<uint8_t>(text.begin(), text.end()));
  return be.Save(Context::Background(), h, *qb);
}

TEST(StorageAdapter, CachingTakesInDataFilesUntilStopped) {
  auto loc = std::make_shared<MemoryLocation>();
  Backend be(loc);
  const auto ctx = Context::Background();
  // The three names cover three cases: a is saved while caching is on, b after it was stopped, and
  // c is in the location before the layer exists.
  const std::string a = "ab" + std::string(62, '1'), b = "cd" + std::string(62, '2'), c = "ef" + std::string(62, '3');
  loc->Put("data/ef/" + c, "remote");

  ASSERT_TRUE(be.MaybeEnableCaching());
  EXPECT_TRUE(be.CachingNewWrites());
  // The address is kept so that later checks can tell whether the layer was replaced.
  auto* layer = &be.Location();
  EXPECT_NE(dynamic_cast<libquarn::storage::tempcache::CacheBackend*>(layer), nullptr);
  ASSERT_TRUE(be.MaybeEnableCaching());  // the layer in place is kept
  EXPECT_EQ(&be.Location(), layer);

  ASSERT_FALSE(SaveText(be, {DataFile, a}, "written"));
  ASSERT_FALSE(SaveText(be, {SnapshotFile, "s1"}, "snap"));
  // The save also reached the location beneath, not just the layer's own copy.
  EXPECT_TRUE(loc->Has("data/ab/" + a));
  // Clearing the record leaves only the reads below to be counted.
  loc->ClearCalls();
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(*be.LoadFull(ctx, {DataFile, a}), std::vector<uint8_t>({'w', 'r', 'i', 't', 't', 'e', 'n'}));
    EXPECT_TRUE(be.LoadFull(ctx, {DataFile, c}));  // fetched once, then read locally
    EXPECT_TRUE(be.LoadFull(ctx, {SnapshotFile, "s1"}));
  }
  // Three fetches over two rounds: none for a, whose copy was kept on saving, one for c in the
  // first round, and two for s1, which lies outside "data/". Load and LoadStream are added
  // together because the layer may fetch by either.
  EXPECT_EQ(loc->CountCalls("Load") + loc->CountCalls("LoadStream"), 3) << ::testing::PrintToString(loc->Calls());

  be.StopNewCachedWrites();
  EXPECT_FALSE(be.CachingNewWrites());
  EXPECT_EQ(&be.Location(), layer);
  ASSERT_FALSE(SaveText(be, {DataFile, b}, "later"));
  loc->ClearCalls();
  EXPECT_TRUE(be.LoadFull(ctx, {DataFile, a}));  // what the layer holds stays
  EXPECT_TRUE(be.LoadFull(ctx, {DataFile, b}));
  // The single fetch is for b, saved after the flag was cleared; a still comes from the layer.
  EXPECT_EQ(loc->CountCalls("Load") + loc->CountCalls("LoadStream"), 1) << ::testing::PrintToString(loc->Calls());
  EXPECT_EQ(loc->CountCalls("Load"), 1);

  // A layer in place answers at once; new writes stay off.
  ASSERT_TRUE(be.MaybeEnableCaching());
  // MaybeEnableCaching returned at the existing layer, before the line that sets the flag.
  EXPECT_FALSE(be.CachingNewWrites());
  EXPECT_EQ(&be.Location(), layer);
}

TEST(StorageAdapter, OpensLocationJsonAndNeverCachesAFolder) {
  tests::support::TempDir dir;
  libquarn::DestinationLocation dl;
  dl.DestinationType = libquarn::DestinationTypeLocal;
  dl.LocalcopyPath = dir.Path();
  auto json = lib::json::Marshal(dl);
  ASSERT_TRUE(json);
  auto be = Open(Context::Background(), *json, {});
  ASSERT_TRUE(be) << be.error().Text();
  ASSERT_FALSE((*be)->CreateFromAlreadyOpen(Context::Background()));
  // The second call checks that a refusal leaves nothing behind that would change the next answer.
  for (int i = 0; i < 2; i++) EXPECT_FALSE((*be)->MaybeEnableCaching());
  EXPECT_FALSE((*be)->CachingNewWrites());
  // The location is still the opened folder itself, with no layer over it.
  EXPECT_NE(dynamic_cast<libquarn::storage::local::Local*>(&(*be)->Location()), nullptr);
  ASSERT_FALSE((*be)->Close());

  EXPECT_FALSE(Open(Context::Background(), "{not json", {}));
  // A password that was never decrypted is the folder backend's refusal, unchanged.
  dl.LocalcopyWinSMBPasswordFormat = libquarn::crypto::kFormatMethodA;
  auto refused = Open(Context::Background(), *lib::json::Marshal(dl), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), "Decryption missing");
}

TEST(StorageAdapter, DecryptFields) {
  const std::string account = "account password";
  auto sealed = libquarn::crypto::EncryptString("share secret", account, libquarn::crypto::kFormatMethodA);
  ASSERT_TRUE(sealed);
  libquarn::DestinationLocation first, second, other;
  first.DestinationType = second.DestinationType = libquarn::DestinationTypeLocal;
  first.LocalcopyWinSMBPassword = *sealed;
  first.LocalcopyWinSMBPasswordFormat = libquarn::crypto::kFormatMethodA;
  second.LocalcopyWinSMBPassword = "not a sealed text";
  second.LocalcopyWinSMBPasswordFormat = libquarn::crypto::kFormatMethodA;
  libquarn::DestinationLocation spanned;
  spanned.DestinationType = libquarn::DestinationTypeSpanned;
  // The order matters: the first target can be decrypted and the second cannot, so the walk fails
  // after it has already changed something.
  spanned.SpanTargets = std::vector<libquarn::DestinationLocation>{first, second};

  Error e = DecryptFields(spanned, account);
  ASSERT_TRUE(e);
  // Only the start is compared, since the text of the underlying error follows the prefix.
  EXPECT_TRUE(e.Text().starts_with("Loading network credentials for Storage Vault: ")) << e.Text();
  // Nothing is rolled back: the first target stays decrypted, with format 0, the value of
  // PasswordFormatPlain. The second keeps its text and its format, 2000, which is kFormatMethodA.
  EXPECT_EQ((*spanned.SpanTargets)[0].LocalcopyWinSMBPassword, "share secret");
  EXPECT_EQ((*spanned.SpanTargets)[0].LocalcopyWinSMBPasswordFormat, 0u);
  EXPECT_EQ((*spanned.SpanTargets)[1].LocalcopyWinSMBPassword, "not a sealed text");
  EXPECT_EQ((*spanned.SpanTargets)[1].LocalcopyWinSMBPasswordFormat, 2000u);

  // The vector took copies, so first itself is still sealed at this point.
  ASSERT_FALSE(DecryptFields(first, account));
  EXPECT_EQ(first.LocalcopyWinSMBPassword, "share secret");
  ASSERT_FALSE(DecryptFields(first, "anything"));  // plain already: left as it is
  EXPECT_EQ(first.LocalcopyWinSMBPassword, "share secret");
  // A spanned location without a target list is accepted and nothing is decrypted.
  other.DestinationType = libquarn::DestinationTypeSpanned;  // no targets
  EXPECT_FALSE(DecryptFields(other, account));
}

}  // namespace
}  // namespace engine1::backend

/*
 * Tests the text helpers and the vssadmin parser on fixed strings, and the library wrapper against
 * a library driven by a scenario file. The fixture writes that file, loads the library, and lets a
 * test compare the wrapper's results with the log of calls the library received. Errors convert to
 * true, so EXPECT_FALSE around a call means that it succeeded.
 */
#include "quarnc/shadowkit/shadowkit.h"

#include <gtest/gtest.h>

#include "lib/winerror/winerror.h"
#include "tests/support/engine_output.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace quarnc::shadowkit {
namespace {

using tests::support::ReadWhole;
using tests::support::WriteFile;

TEST(ShadowkitText, TokensWellKnownWritersAndGuids) {
  // Covers two adjacent tokens, the blank kept after the prefix, and a braced word that is no
  // token and has to come through unchanged.
  EXPECT_EQ(TranslateErrorMessage("{FATAL_PREFIX}{ERR_BAD_GUID} (0x80070057) {x}"),
            "VSS Error: Couldn't parse GUID. (0x80070057) {x}");
  EXPECT_EQ(TranslateErrorMessage("plain 0x8004230e message"), "plain 0x8004230e message");
  // Inserted texts are not scanned again; an unfinished token passes through.
  EXPECT_EQ(TranslateErrorMessage("{WARNING_PREFIX}{ERR_NO_VOLUMES}{ERR_"), "VSS Warning: No volumes selected{ERR_");

  EXPECT_EQ(FormatWellKnownVSSWriter(HyperVWriter()), "Hyper-V VSS Writer");
  // A GUID outside the table: the fallback name shows the lower-case form although the input was
  // upper-case.
  auto other = ParseGUID("{AFBAB4A2-367D-4D15-A586-71DBB18F8485}");
  ASSERT_TRUE(other);
  EXPECT_EQ(FormatWellKnownVSSWriter(*other), "VSS Writer '{afbab4a2-367d-4d15-a586-71dbb18f8485}'");
  EXPECT_EQ(SystemWriter().CurlyBraceString(), "{e8132975-6f93-4464-a53e-1050253ae220}");

  // In order: empty, one digit short, a wrong character where the first dash belongs, a character
  // that is no hex digit, and an opening brace without its partner.
  for (const char* bad : {"", "{e8132975-6f93-4464-a53e-1050253ae22}", "e8132975x6f93-4464-a53e-1050253ae220",
                          "{e8132975-6f93-4464-a53e-1050253ae22g}", "{e8132975-6f93-4464-a53e-1050253ae220"})
    EXPECT_FALSE(ParseGUID(bad)) << bad;
  auto bare = ParseGUID("E8132975-6F93-4464-A53E-1050253AE220");
  ASSERT_TRUE(bare);
  EXPECT_EQ(*bare, SystemWriter());
}

TEST(ShadowkitWriters, VssadminOutputInEitherQuotes) {
  // The pieces are joined without line breaks, the form the parser is given. The second writer has
  // an unreadable id and has to be skipped without losing the third, hence two entries below.
  const std::string single =
      "vssadmin 1.1 - Volume Shadow Copy Service administrative command-line tool"
      "Writer name: 'System Writer'   Writer Id: {e8132975-6f93-4464-a53e-1050253ae220}"
      "   Writer Instance Id: {7848396D-00B1-47CD-8BA9-769B7CE402D2}   State: [1] Stable   Last error: No error"
      "Writer name: 'Broken'   Writer Id: {not-a-guid}   Writer Instance Id: {7848396d-00b1-47cd-8ba9-769b7ce402d2}"
      "   State: [1] Stable"
      "Writer name: 'Hyper-V'   Writer Id: {66841cd4-6ded-4f4b-8f17-fd23f8ddc3de}"
      "   Writer Instance Id: {11111111-2222-3333-4444-555555555555}   State: [5] Waiting for completion";
  // The same text in double quotes has to give the same list, which exercises the second search of
  // the parser.
  std::string dbl = single;
  for (auto& c : dbl)
    if (c == '\'') c = '"';
  for (const auto& text : {single, dbl}) {
    auto list = ParseVSSAdminWriters(text);
    ASSERT_EQ(list.Writers.size(), 2u) << text;
    EXPECT_EQ(list.Writers[0].Name, "System Writer");
    EXPECT_EQ(list.Writers[0].WriterGUID, SystemWriter());
    // The instance id was upper-case in the input, so this also checks that parsed ids are
    // canonical.
    EXPECT_EQ(list.Writers[0].InstanceGUID.canonical, "7848396d-00b1-47cd-8ba9-769b7ce402d2");
    EXPECT_EQ(list.Writers[1].StateCode, "5");
    ASSERT_NE(list.ContainsWriter(HyperVWriter()), nullptr);
    EXPECT_EQ(list.ContainsWriter(HyperVWriter())->Name, "Hyper-V");
    EXPECT_EQ(list.ContainsWriter(ExchangeWriter()), nullptr);
  }
  EXPECT_TRUE(ParseVSSAdminWriters("no writers here").Writers.empty());
}

// The stand-in library the build installs beside torvik.
class ShadowkitLibrary : public testing::Test {
 protected:
  // The scenario is written before the library is loaded and initialised. The first line names the
  // call log that Calls reads back.
  std::unique_ptr<ShadowkitDLL> Open(const std::string& scenario) {
    WriteFile(tmp_ / "scenario", "log " + (tmp_ / "calls.log") + "\n" + scenario);
    auto dll = ShadowkitDLL::Load(tests::support::BuildDir() + "/torvik/" + kLibraryName);
    EXPECT_TRUE(dll) << (dll ? "" : dll.error().Text());
    // EXPECT_TRUE does not stop the test, so a failed load returns null here and the callers
    // assert on it.
    if (!dll) return nullptr;
    EXPECT_FALSE((*dll)->InitLibrary());
    return std::move(*dll);
  }
  std::string Calls() { return ReadWhole(tmp_ / "calls.log"); }
  // The order of these members matters: scenarioPath_ is built from tmp_, and env_ takes the
  // address of scenarioPath_. Destruction runs backwards, so the variable is dealt with before the
  // folder goes.
  tests::support::TempDir tmp_{"shadowkit"};
  std::string scenarioPath_ = tmp_ / "scenario";
  tests::support::ScopedEnv env_{"QUARN_SHADOWKIT_SCENARIO", &scenarioPath_};
};

TEST_F(ShadowkitLibrary, VolumesAreAddedOnceAndMountedWhereTheScenarioSays) {
  // Only /srv gets a mount point of its own; /home/ has no line here and is expected back as its
  // own path.
  auto dll = Open("mount /srv " + (tmp_ / "copy") + "\n");
  ASSERT_TRUE(dll);
  auto ss = dll->NewSnapshot();
  ASSERT_TRUE(ss);
  auto& h = **ss;
  EXPECT_FALSE(h.AddVolumePath("/srv/"));
  EXPECT_FALSE(h.AddVolumePath("/SRV/"));  // the same volume in other letter case
  EXPECT_FALSE(h.AddVolumePath("/home/"));
  // Two entries for three calls: "/SRV/" has the key "/srv/" and was dropped, although its call
  // reported success.
  EXPECT_EQ(h.AddedVolumes(), (std::vector<std::string>{"/srv/", "/home/"}));
  EXPECT_FALSE(h.PerformA());
  EXPECT_FALSE(h.PerformB());
  auto mounts = h.GetAllMessagesFor(&VSSSnapshotHandle::GetNextMountPath);
  ASSERT_TRUE(mounts);
  EXPECT_EQ(*mounts, (std::vector<std::string>{tmp_ / "copy", "/home/"}));
  EXPECT_FALSE(h.Free(1));
  std::string calls = Calls();
  // The list above shows only the wrapper's own record; the log proves that the duplicate did not
  // reach the library.
  EXPECT_EQ(calls.find("path=/SRV/"), std::string::npos);
  EXPECT_NE(calls.find("shadowkit_snapshot_addVolumePath\tref=1\tpath=/srv/\n"), std::string::npos);
  EXPECT_NE(calls.find("shadowkit_snapshot_free\tref=1\tflag=1\n"), std::string::npos);
}

TEST_F(ShadowkitLibrary, FailuresResultsMessagesAndWriterLists) {
  // The three snapshots below use this script in turn: the first fails in AddWriter with code 5,
  // the second gets a nonzero result from PerformA, and the third succeeds and lists its component
  // and files.
  auto dll = Open(
      "fail addWriter 1 5\n"
      "result perform_a 2 1\n"
      "message addWriter * {FATAL_PREFIX}{ERR_UNKNOWN_WRITER} 0x800423f4\n"
      "component {E8132975-6F93-4464-A53E-1050253AE220} [\"x\",\"\\\\\",\"System Files\",\"VSS_CT_FILEGROUP\",true]\n"
      "file e8132975-6f93-4464-a53e-1050253ae220 C:\\Windows\\System32\\ntoskrnl.exe\n"
      "exclude e8132975-6f93-4464-a53e-1050253ae220 C:\\pagefile.sys\n");
  ASSERT_TRUE(dll);
  {
    auto ss = dll->NewSnapshot();
    ASSERT_TRUE(ss);
    Error err = (*ss)->AddWriter(SystemWriter());
    EXPECT_EQ(err.Text(), "Syscall: " + lib::winerror::Errno(5).Text());
    // The message can still be fetched after the failed AddWriter. It is delivered once, so the
    // next read gives the empty text that marks the end.
    auto raw = (*ss)->GetNextMessage_Untranslated();
    ASSERT_TRUE(raw);
    EXPECT_EQ(*raw, "{FATAL_PREFIX}{ERR_UNKNOWN_WRITER} 0x800423f4");
    auto empty = (*ss)->GetNextMessage();
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");
  }
  {
    auto ss = dll->NewSnapshot();
    ASSERT_TRUE(ss);
    EXPECT_FALSE((*ss)->AddWriter(SystemWriter()));
    auto msg = (*ss)->GetNextMessage();
    ASSERT_TRUE(msg);
    EXPECT_EQ(*msg, "VSS Error: The selected VSS writer was not found on the system 0x800423f4");
    // The last-error code is 0 here and only the result is nonzero, which takes the second failure
    // path of perform.
    EXPECT_EQ((*ss)->PerformA().Text(), "Failed to perform VSS snapshot.");
  }
  auto ss = dll->NewSnapshot();
  ASSERT_TRUE(ss);
  auto& h = **ss;
  EXPECT_FALSE(h.AddWriter(SystemWriter()));
  EXPECT_FALSE(h.PerformA());
  auto comps = h.GetAllWriterComponents();
  ASSERT_TRUE(comps);
  // The component text is handed on as it stands; the wrapper does not parse the JSON in it.
  EXPECT_EQ(*comps, (std::vector<std::string>{R"(["x","\\","System Files","VSS_CT_FILEGROUP",true])"}));
  EXPECT_FALSE(h.LoadWriterFileInfo());
  auto files = h.GetAllWriterFileInfo();
  auto excl = h.GetAllWriterExcludedFileInfo();
  ASSERT_TRUE(files && excl);
  EXPECT_EQ(*files, (std::vector<std::string>{"C:\\Windows\\System32\\ntoskrnl.exe"}));
  EXPECT_EQ(*excl, (std::vector<std::string>{"C:\\pagefile.sys"}));
  // The third snapshot has reference 3, and the writer reaches the library in lower case with
  // braces.
  EXPECT_NE(Calls().find("shadowkit_snapshot_addWriter\tref=3\twriter={e8132975-6f93-4464-a53e-1050253ae220}\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quarnc::shadowkit

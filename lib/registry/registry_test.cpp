/*
 * Exercises the registry through its public calls against a real JSON file in a temporary folder,
 * with fixed system facts in place of the host's. The fixture points QUARN_REGISTRY_FILE at that
 * file, so machine and user roots share it, and keys opened separately meet only through what was
 * written there. The facts, the default view and the environment variable belong to the process,
 * so they are set before a test body and put back after it. The last test stands outside the
 * fixture and reads the host's real facts. Setters return an Error that tests true on failure, so
 * ASSERT_FALSE around one means the write succeeded.
 */
#include "lib/registry/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "lib/winerror/winerror.h"
#include "tests/support/fault_sweep.h"

namespace lib::registry {
namespace {

// A registry file of its own in a fresh folder, and fixed system facts.
class Registry : public testing::Test {
 protected:
  void SetUp() override {
    // The process ID and test name keep parallel runs and neighbouring tests in separate folders.
    dir_ = std::filesystem::temp_directory_path() / ("quarn-registry-" + std::to_string(::getpid()) + "-" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by a crashed run whose process ID has come round again would bring old keys
    // into this test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // Only the path is set; the file does not exist until a test writes to it, so tests also cover
    // starting from no file.
    file_ = (dir_ / "reg.json").string();
    ::setenv("QUARN_REGISTRY_FILE", file_.c_str(), 1);
    // The last field, lastConfig, is empty, so LastConfig does not exist as a system value and
    // ViewsSeparateSoftwareOnly can write its own.
    SetSystemForTest(System{"Debian GNU/Linux", "12", "6.1.0-18-amd64", "0123abcd-4567-89ef-0123-456789abcdef", ""});
  }
  void TearDown() override {
    SetSystemForTest(std::nullopt);
    // ViewsSeparateSoftwareOnly switches the default to the 32-bit view; left that way, later
    // tests that name no view would look under WOW6432Node.
    SetDefaultView(kWow64_64Key);
    ::unsetenv("QUARN_REGISTRY_FILE");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(Registry, SystemValuesAnswerFromLinuxInBothViews) {
  for (uint32_t view : {kWow64_64Key, kWow64_32Key}) {
    auto k = Key::Open(Root::kLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", kQueryValue | view);
    ASSERT_TRUE(k.has_value()) << k.error().Text();
    EXPECT_EQ(k->GetStringValue("ProductName").value(), "Debian GNU/Linux");
    EXPECT_EQ(k->GetStringValue("releaseid").value(), "12");  // names match without case
    EXPECT_EQ(k->GetStringValue("CurrentBuild").value(), "6.1.0-18-amd64");
    // The vector comparison fixes order and spelling too: the lookup by "releaseid" above must not
    // change the stored "ReleaseId".
    EXPECT_EQ(k->ReadValueNames().value(), (std::vector<std::string>{"ProductName", "ReleaseId", "CurrentBuild"}));
  }
  auto c = Key::Open(Root::kLocalMachine, "SOFTWARE\\Microsoft\\Cryptography", kRead);
  // 36 is 8+4+4+4+12 = 32 hex digits plus 4 hyphens.
  EXPECT_EQ(c->GetStringValue("MachineGuid").value().size(), 36u);
  // Read-only.
  EXPECT_EQ(lib::winerror::CodeOf(Key::Open(Root::kLocalMachine, "SOFTWARE\\Microsoft\\Cryptography", kAllAccess)
                                      ->SetStringValue("MachineGuid", "x")),
            lib::winerror::kAccessDenied);
}

TEST_F(Registry, MissingKeysAndValuesAreFileNotFound) {
  auto k = Key::Open(Root::kLocalMachine, "SOFTWARE\\nothing\\here", kRead);
  ASSERT_FALSE(k.has_value());
  EXPECT_TRUE(IsNotExist(k.error()));
  EXPECT_EQ(k.error().Text(), "The system cannot find the file specified.");
  auto cv = Key::Open(Root::kLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", kRead).value();
  // The key exists here and only the value is missing, yet the error is the same as for a missing
  // key.
  EXPECT_TRUE(IsNotExist(cv.GetStringValue("DisplayVersion").error()));
  // A parent of a system key exists.
  EXPECT_TRUE(Key::Open(Root::kLocalMachine, "SOFTWARE\\Microsoft", kRead).has_value());
}

TEST_F(Registry, TypedValuesRoundTripThroughTheFile) {
  auto k = Key::Create(Root::kLocalMachine, "SOFTWARE\\torvik", kAllAccess).value();
  ASSERT_FALSE(k.SetStringValue("ExperimentalOptions", "abc"));
  ASSERT_FALSE(k.SetExpandStringValue("Dir", "%ProgramData%\\x"));
  // The largest DWORD has to come back as 4294967295; a signed step on the way to 64 bits would
  // turn it into 0xFFFFFFFFFFFFFFFF.
  ASSERT_FALSE(k.SetDWordValue("Count", 0xFFFFFFFFu));
  // 2^64-1 does not fit a double, which would round it to 2^64, so this catches a store that
  // passes integers through floating point.
  ASSERT_FALSE(k.SetQWordValue("Big", 0xFFFFFFFFFFFFFFFFull));
  // A zero byte and a byte that is not valid UTF-8 show that binary data is not handled as text.
  const uint8_t bin[] = {0, 1, 0xFF};
  ASSERT_FALSE(k.SetBinaryValue("Blob", bin));
  // The empty string in the middle must survive; a list that ended at the first empty entry would
  // come back as just "a".
  ASSERT_FALSE(k.SetStringsValue("List", {"a", "", "c"}));

  // A second open reads what the file now holds.
  auto r = Key::Open(Root::kLocalMachine, "software\\TORVIK", kRead).value();
  EXPECT_EQ(r.GetStringValue("ExperimentalOptions").value(), "abc");
  EXPECT_EQ(r.GetStringValue("Dir").value(), "%ProgramData%\\x");  // not expanded
  EXPECT_EQ(r.GetValueType("Dir").value(), kExpandSz);
  EXPECT_EQ(r.GetIntegerValue("Count").value(), 0xFFFFFFFFu);
  EXPECT_EQ(r.GetIntegerValue("Big").value(), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(r.GetBinaryValue("Blob").value(), (std::vector<uint8_t>{0, 1, 0xFF}));
  EXPECT_EQ(r.GetStringsValue("List").value(), (std::vector<std::string>{"a", "", "c"}));
  // A wrong type is its own error, distinct from a missing value, so callers can tell the two
  // apart.
  EXPECT_EQ(r.GetIntegerValue("ExperimentalOptions").error(), ErrUnexpectedType());
  EXPECT_EQ(r.GetStringValue("Count").error(), ErrUnexpectedType());
  EXPECT_EQ(r.ReadValueNames().value(),
            (std::vector<std::string>{"ExperimentalOptions", "Dir", "Count", "Big", "Blob", "List"}));
  // Opened for reading only.
  EXPECT_EQ(lib::winerror::CodeOf(r.SetStringValue("x", "y")), lib::winerror::kAccessDenied);

  // Overwrite keeps the first-written name; delete removes.
  ASSERT_FALSE(k.SetStringValue("experimentaloptions", "def"));
  // r was opened before this overwrite and still sees it, because a key holds a path and access
  // rights, not a copy of its values.
  EXPECT_EQ(r.ReadValueNames().value()[0], "ExperimentalOptions");
  EXPECT_EQ(r.GetStringValue("ExperimentalOptions").value(), "def");
  ASSERT_FALSE(k.DeleteValue("Blob"));
  EXPECT_TRUE(IsNotExist(r.GetBinaryValue("Blob").error()));
  EXPECT_TRUE(IsNotExist(k.DeleteValue("Blob")));
}

TEST_F(Registry, ViewsSeparateSoftwareOnly) {
  // kAllAccess (0xF003F) has neither view bit, so adding 0x0100 or 0x0200 picks the view without
  // altering the rights.
  auto k64 = Key::Create(Root::kLocalMachine, "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL",
                         kAllAccess | kWow64_64Key)
                 .value();
  ASSERT_FALSE(k64.SetStringValue("MSSQLSERVER", "MSSQL15"));
  auto k32 = Key::Create(Root::kLocalMachine, "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL",
                         kAllAccess | kWow64_32Key)
                 .value();
  ASSERT_FALSE(k32.SetStringValue("SQLEXPRESS", "MSSQL10"));
  EXPECT_EQ(k64.ReadValueNames().value(), std::vector<std::string>{"MSSQLSERVER"});
  EXPECT_EQ(k32.ReadValueNames().value(), std::vector<std::string>{"SQLEXPRESS"});
  // The 32-bit view is WOW6432Node as seen from the 64-bit view.
  auto viaNode = Key::Open(Root::kLocalMachine,
                           "SOFTWARE\\WOW6432Node\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL", kRead);
  // Opened while the default is still the 64-bit view, so WOW6432Node is an ordinary part of the
  // path here.
  EXPECT_EQ(viaNode->ReadValueNames().value(), std::vector<std::string>{"SQLEXPRESS"});
  // The default view follows the process's setting.
  SetDefaultView(kWow64_32Key);
  EXPECT_EQ(Key::Open(Root::kLocalMachine, "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL", kRead)
                ->ReadValueNames()
                .value(),
            std::vector<std::string>{"SQLEXPRESS"});
  // Outside SOFTWARE both views see one key.
  auto sys = Key::Create(Root::kLocalMachine, "SYSTEM\\HardwareConfig", kAllAccess | kWow64_32Key).value();
  ASSERT_FALSE(sys.SetStringValue("LastConfig", "{abc}"));
  EXPECT_EQ(Key::Open(Root::kLocalMachine, "SYSTEM\\HardwareConfig", kRead | kWow64_64Key)->GetStringValue("LastConfig").value(),
            "{abc}");
}

TEST_F(Registry, SubKeysAndKeyDeletion) {
  // Starts as true so that the false below proves Create wrote to it. The second Create passes no
  // pointer, leaving it false for the third to turn true.
  bool existed = true;
  ASSERT_TRUE(Key::Create(Root::kCurrentUser, "Software\\A\\B", kAllAccess, &existed).has_value());
  EXPECT_FALSE(existed);
  ASSERT_TRUE(Key::Create(Root::kCurrentUser, "Software\\A\\c", kAllAccess).has_value());
  ASSERT_TRUE(Key::Create(Root::kCurrentUser, "software\\a\\b", kAllAccess, &existed).has_value());
  EXPECT_TRUE(existed);
  auto a = Key::Open(Root::kCurrentUser, "Software\\A", kRead).value();
  // Creating "a\b" after "A\B" adds no second entry and leaves the first spelling in place.
  EXPECT_EQ(a.ReadSubKeyNames().value(), (std::vector<std::string>{"B", "c"}));
  // ".." is an ordinary key name, not a step to the parent, so this finds nothing and deletes
  // neither B nor A.
  EXPECT_EQ(lib::winerror::CodeOf(DeleteKey(Root::kCurrentUser, "Software\\A\\B\\..")), lib::winerror::kFileNotFound);
  EXPECT_FALSE(DeleteKey(Root::kCurrentUser, "Software\\A\\B"));
  EXPECT_EQ(a.ReadSubKeyNames().value(), std::vector<std::string>{"c"});
  EXPECT_TRUE(IsNotExist(Key::Open(Root::kCurrentUser, "Software\\A\\B", kRead).error()));
}

TEST_F(Registry, DamagedFileIsAClearError) {
  // The text is well-formed JSON; the damage is a REG_DWORD whose data is a string. The unnamed
  // stream closes at the end of the statement, so the text is on disk before Open reads it.
  std::ofstream(file_) << "{\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\x\": {\"v\": {\"type\": \"REG_DWORD\", \"data\": \"no\"}}}";
  auto k = Key::Open(Root::kLocalMachine, "SOFTWARE\\x", kRead);
  ASSERT_FALSE(k.has_value());
  EXPECT_NE(k.error().Text().find("registry file"), std::string::npos) << k.error().Text();
  // Nothing is overwritten by a failed update.
  auto w = Key::Create(Root::kLocalMachine, "SOFTWARE\\y", kAllAccess);
  // Key y has nothing to do with the bad value in x, but updates rewrite the whole file, so going
  // ahead could lose x.
  EXPECT_FALSE(w.has_value());
  std::ifstream in(file_);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"no\""), std::string::npos);
}

// An administrator's machine-wide values kept in its own file before the machine-wide
// file existed move there, so the device keeps its ID; the account's own keys stay
// behind, and a value the machine-wide file already holds is not replaced.
TEST_F(Registry, EarlierMachineKeysOfAnAccountFileMoveToTheMachineFile) {
  // Switching QUARN_REGISTRY_FILE between these two paths decides which file the following calls
  // use, letting one process play both the account and the machine.
  const std::string own = (dir_ / "own.json").string(), machine = (dir_ / "machine.json").string();
  ::setenv("QUARN_REGISTRY_FILE", own.c_str(), 1);
  ASSERT_FALSE(Key::Create(Root::kLocalMachine, "SOFTWARE\\torvik", kAllAccess)
                   .value()
                   .SetStringValue("DeviceIdentificationHardwareIDOverride", "kept-1"));
  ASSERT_FALSE(Key::Create(Root::kLocalMachine, "SOFTWARE\\other", kAllAccess).value().SetStringValue("v", "old"));
  ASSERT_FALSE(Key::Create(Root::kCurrentUser, "Software\\torvik", kAllAccess).value().SetStringValue("Mine", "1"));
  ::setenv("QUARN_REGISTRY_FILE", machine.c_str(), 1);
  ASSERT_FALSE(Key::Create(Root::kLocalMachine, "SOFTWARE\\other", kAllAccess).value().SetStringValue("v", "new"));

  // Of the three keys in own.json, torvik is carried over, other keeps "new" because the target
  // already has it, and the HKEY_CURRENT_USER key is left out.
  ASSERT_FALSE(AdoptMachineKeys(own, machine));
  EXPECT_EQ(Key::Open(Root::kLocalMachine, "SOFTWARE\\torvik", kRead)
                .value()
                .GetStringValue("DeviceIdentificationHardwareIDOverride")
                .value(),
            "kept-1");
  EXPECT_EQ(Key::Open(Root::kLocalMachine, "SOFTWARE\\other", kRead).value().GetStringValue("v").value(), "new");
  EXPECT_FALSE(Key::Open(Root::kCurrentUser, "Software\\torvik", kRead).has_value());
  // No earlier file, nothing to carry.
  EXPECT_FALSE(AdoptMachineKeys((dir_ / "absent.json").string(), machine));
}

// The file under a power loss and an I/O error at each call of an edit's write in turn:
// the next run reads the old value or the new one from a whole file (never a file cut
// short, which no key could be read from), and the new one once it was reported set.
TEST_F(Registry, EveryFaultOfAnEditLeavesTheOldFileOrTheNewOne) {
  const std::string folder = dir_.string();
  // Returns the file to the old value, 3000 letters 'o', and syncs it so that the old state is on
  // disk before a fault strikes. A failing ASSERT leaves only this lambda, not the test.
  auto reset = [&] {
    std::filesystem::remove(file_);
    auto k = Key::Create(Root::kLocalMachine, "SOFTWARE\\torvik", kAllAccess);
    ASSERT_TRUE(k);
    ASSERT_FALSE(k->SetStringValue("Setting", std::string(3000, 'o')));
    ::sync();
  };
  reset();
  auto reached = tests::support::SweepFaults(
      folder + "-faults", folder, "garble",
      [&] {
        auto k = Key::Open(Root::kLocalMachine, "SOFTWARE\\torvik", kAllAccess);
        // True means the edit was reported as done, which is the promise the check below holds it
        // to. ASSERT macros cannot be used here because the lambda returns a value.
        return k && !k->SetStringValue("Setting", std::string(5000, 'n'));
      },
      [&](const tests::support::SweepRun& r) {
        auto k = Key::Open(Root::kLocalMachine, "SOFTWARE\\torvik", kRead);
        ASSERT_TRUE(k) << r.rule << ": " << k.error().Text();
        auto v = k->GetStringValue("Setting");
        ASSERT_TRUE(v) << r.rule << ": " << v.error().Text();
        if (r.end == tests::support::SweepEnd::Reported) {
          EXPECT_EQ(*v, std::string(5000, 'n')) << r.rule;
        } else {
          // The values differ in both letter and length, so a mixture or a shortened value equals
          // neither.
          EXPECT_TRUE(*v == std::string(3000, 'o') || *v == std::string(5000, 'n')) << r.rule;
        }
      },
      reset);
  // This folder lies beside dir_, not inside it, so TearDown would leave it behind.
  std::filesystem::remove_all(folder + "-faults");
  // A sweep that never reached one of these calls would pass without having tested it.
  for (const char* op : {"write", "datasync", "rename", "sync"}) EXPECT_GT(reached[op], 0) << op;
}

TEST(RegistrySystem, OsReleaseFields) {
  // PRETTY_NAME comes before NAME, and VERSION_ID before ID, so a search for the bare key text
  // would hit the wrong line; a key has to match from the start of its line.
  const char* text =
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
      "NAME=\"Debian GNU/Linux\"\n"
      "VERSION_ID=\"12\"\n"
      "ID=debian\n"
      "QUOTED='single q'\n"
      "ESC=\"a \\\"b\\\" c\"\n";
  EXPECT_EQ(OsReleaseField(text, "NAME"), "Debian GNU/Linux");
  EXPECT_EQ(OsReleaseField(text, "VERSION_ID"), "12");
  EXPECT_EQ(OsReleaseField(text, "ID"), "debian");
  EXPECT_EQ(OsReleaseField(text, "QUOTED"), "single q");
  EXPECT_EQ(OsReleaseField(text, "ESC"), "a \"b\" c");
  // VERSION is absent although VERSION_ID begins with it, so the match must run up to the equals
  // sign.
  EXPECT_EQ(OsReleaseField(text, "VERSION"), "");
  // These are the host's own facts, so only the kernel release, which a running Linux has, can be
  // expected; the other fields may be empty.
  System s = ReadSystem();
  EXPECT_FALSE(s.currentBuild.empty());
}

}  // namespace
}  // namespace lib::registry

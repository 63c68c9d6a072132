// The selection rules of the writer-component items and the wbadmin items' paths and
// arguments.
#include <gtest/gtest.h>

#include "quarnc/tasks/backup/exchangeedb.h"
#include "quarnc/tasks/backup/hyperv.h"
#include "quarnc/tasks/backup/vsswriter.h"
#include "quarnc/tasks/backup/wbadmin.h"

namespace quarnc::tasks::backup {
namespace {

using libquarn::Severity;

// Keeps what a selection logs, in order, so that a test can compare the whole log.
struct Lines {
  std::vector<std::pair<std::string, Severity>> lines;
  // The returned function holds a pointer to this object, so the object must stay in place for as
  // long as the function may be called.
  VssLog Log() {
    return [this](std::string_view m, Severity s) { lines.emplace_back(std::string(m), s); };
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.first);
    return out;
  }
};

// The braced lower-case form is the key under which the selected databases are filed in
// WriterComponents.
const std::string kExchange = "{76fe1ac4-15f7-4bcd-987e-8e1acb462fb7}";

TEST(ExchangeSelection, DatabasesBecomeWriterComponents) {
  // Databases are picked by the second field (g1, g2, g3). DB2 alone has the last field set, which
  // brings the circular logging line when it is chosen for a differential backup.
  const edbbrowse::EdbList found = {{"DB1", "g1", "SRV1", false}, {"DB2", "g2", "Srv1", true}, {"DB3", "g3", "srv2", false}};
  Lines l;
  // The selection raises this severity in place, so it has to start at Info for the Warning below
  // to mean anything.
  Severity sev = Severity::Info;
  // An ID that is not found is logged and skipped, so g2 still goes through and the count reads 1
  // of 3. DisplayName-1 changes nothing in the result.
  auto got = exchangeEDBSelection(found, {{"DATABASE-1", "g2"}, {"DATABASE-2", "missing"}, {"MODE", "DIFFERENTIAL"},
                                          {"DisplayName-1", "x"}},
                                  l.Log(), sev);
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(sev, Severity::Warning);
  EXPECT_EQ(l.Texts(), (std::vector<std::string>{
                           "Selected EDB not found: 'missing'", "Selected 1 of 3 EDB database(s) on server.",
                           "Circular logging is enabled, incremental/differential backups may not perform truncation."}));
  // The differential mode adds this exclusion; the run below that falls back to FULL has none.
  EXPECT_EQ(got->extraExclusions, std::vector<std::string>{"*.edb"});
  EXPECT_EQ(got->target.IncrementalMode, 3);
  EXPECT_TRUE(got->target.UseCustomIncrementalMode);
  EXPECT_TRUE(got->target.AutoAddVolumesForAffectedFiles);
  ASSERT_EQ(got->target.WriterComponents.size(), 1u);
  const auto& comps = got->target.WriterComponents.at(kExchange);
  ASSERT_EQ(comps.size(), 1u);
  EXPECT_EQ(comps[0].Type, 2);
  // The server name is put in lower case for the path: "Srv1" becomes "srv1". The fallback path
  // differs only in lacking the leading "Microsoft ".
  EXPECT_EQ(comps[0].Path, "Microsoft Exchange Server\\Microsoft Information Store\\srv1");
  EXPECT_EQ(comps[0].Name, "g2");
  EXPECT_EQ(comps[0].FallbackPath, "Exchange Server\\Microsoft Information Store\\srv1");

  // All databases less an exclusion (one not found removes nothing); no mode: FULL with a warning.
  Lines l2;
  // Reset, as the first selection left it at Warning.
  sev = Severity::Info;
  got = exchangeEDBSelection(found, {{"ALL_DATABASES", ""}, {"EXCEPT-DATABASE-1", "g1"}, {"EXCEPT-DATABASE-2", "zz"}},
                             l2.Log(), sev);
  ASSERT_TRUE(got);
  // Three databases less g1 leave two. The unknown "zz" is not logged either, and DB2's circular
  // logging brings no line under FULL.
  EXPECT_EQ(got->target.WriterComponents.at(kExchange).size(), 2u);
  EXPECT_EQ(got->target.IncrementalMode, 1);
  EXPECT_TRUE(got->extraExclusions.empty());
  EXPECT_EQ(l2.Texts(), (std::vector<std::string>{"Selected 2 of 3 EDB database(s) on server.",
                                                  "Exchange backup mode not specified, assuming FULL"}));
}

TEST(ExchangeSelection, MisconfigurationsAndBadModes) {
  const edbbrowse::EdbList found = {{"DB1", "g1", "S", false}};
  struct Case {
    PropertyMap props;
    std::string err;
  };
  // Includes belong to a selection by name and exclusions to "all databases", so mixing them is
  // refused. A lone ID that is not found ends as an empty selection, which is an error, and mode
  // names are case-sensitive.
  const Case cases[] = {
      {{{"ALL_DATABASES", ""}, {"DATABASE-1", "g1"}},
       "Misconfiguration: Unexpected 'include' directive when 'all databases' was selected"},
      {{{"EXCEPT-DATABASE-1", "g1"}}, "Misconfiguration: Unexpected 'exclude' directive when 'all databases' was not selected"},
      {{{"DATABASE-1", "nope"}}, "No EDB files selected for backup."},
      {{{"DATABASE-1", "g1"}, {"MODE", "full"}}, "Invalid mode 'full' for Exchange backup (Unknown backup mode 'full')"},
  };
  for (const auto& c : cases) {
    Lines l;
    Severity sev = Severity::Info;
    auto got = exchangeEDBSelection(found, c.props, l.Log(), sev);
    ASSERT_FALSE(got) << c.err;
    EXPECT_EQ(got.error().Text(), c.err);
  }
}

TEST(HyperVSelection, MachinesAsUpperCaseComponentsOfACopyBackup) {
  const std::vector<hvbrowse::HVMachineInfo> found = {{"aa-11", "vm1"}, {"bb-22", "vm2"}};
  const std::string writer = "{66841cd4-6ded-4f4b-8f17-fd23f8ddc3de}";
  Lines l;
  Severity sev = Severity::Info;
  // Both machines less bb-22 leave aa-11, whose component name is then put in upper case.
  // EXCLUDE-FILE entries pass into the extra exclusions unchanged.
  auto got = hypervSelection(found, {{"ALL_VMS", ""}, {"EXCLUDE-FILE-1", "C:\\vm\\*.iso"}, {"EXCEPT-VM-1", "bb-22"}},
                             l.Log(), sev);
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(sev, Severity::Info);
  EXPECT_EQ(got->target.IncrementalMode, 5);
  EXPECT_EQ(got->extraExclusions, std::vector<std::string>{"C:\\vm\\*.iso"});
  const auto& comps = got->target.WriterComponents.at(writer);
  ASSERT_EQ(comps.size(), 1u);
  EXPECT_EQ(comps[0].Name, "AA-11");
  EXPECT_EQ(comps[0].Type, 2);
  EXPECT_EQ(l.Texts(), std::vector<std::string>{"Selected 1 of 2 virtual machine(s)."});

  // An upper-case ID is not found.
  Lines l2;
  // IDs are compared as written, before the change to upper case, so "AA-11" misses the listed
  // "aa-11" and only bb-22 is selected. The severity was still Info until this call.
  got = hypervSelection(found, {{"VM-1", "AA-11"}, {"VM-2", "bb-22"}}, l2.Log(), sev);
  ASSERT_TRUE(got);
  EXPECT_EQ(sev, Severity::Warning);
  EXPECT_EQ(l2.Texts(), (std::vector<std::string>{"Selected virtual machine not found: 'AA-11'",
                                                  "Selected 1 of 2 virtual machine(s)."}));

  // These calls fail, so only their error text is compared; what they add to the log is not looked
  // at.
  EXPECT_EQ(hypervSelection(found, {{"ALL_VMS", ""}, {"VM-1", "aa-11"}}, l.Log(), sev).error().Text(),
            "Misconfiguration: Unexpected 'include' directive when 'all VMs' was selected");
  EXPECT_EQ(hypervSelection(found, {{"EXCEPT-VM-1", "aa-11"}}, l.Log(), sev).error().Text(),
            "Misconfiguration: Unexpected 'exclude' directive when 'all VMs' was not selected");
  EXPECT_EQ(hypervSelection(found, {}, l.Log(), sev).error().Text(), "No virtual machines selected for backup.");
}

TEST(VssWriterSelection, WholeWritersAndSingleComponents) {
  const std::string a = "aaaaaaaa-0000-0000-0000-000000000001";
  int listings = 0;
  // Stands in for the system's writer listing and counts its calls, to show which kinds of INCLUDE
  // need one.
  writerComponentLister lister = [&](const shadowkit::GUID& w) {
    ++listings;
    vssbrowse::SingleWriterComponents out;
    // The lister receives the ID without braces, although INCLUDE-1 writes it with them.
    EXPECT_EQ(w.canonical, a);
    out.Comments = {"from the library"};
    out.Components = {{"p1", "n1", "VSS_CT_DATABASE", true}, {"p2", "n2", "VSS_CT_FILEGROUP", false}};
    return out;
  };
  Lines l;
  // One element selects a whole writer and asks the lister; four elements name a single component
  // and do not. The two-element INCLUDE-3 adds nothing and raises no error. That makes 2 + 1 = 3
  // components from a single listing.
  auto got = vssWriterSelection({{"INCLUDE-1", "[\"{" + a + "}\"]"},
                                 {"INCLUDE-2", "[\"" + std::string("AAAAAAAA-0000-0000-0000-000000000001") +
                                                   "\",\"px\",\"nx\",\"VSS_CT_FILEGROUP\"]"},
                                 {"INCLUDE-3", "[\"" + a + "\",\"only two\"]"},
                                 {"MODE", "LOG"}},
                                lister, l.Log());
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(listings, 1);
  EXPECT_EQ(l.Texts(), std::vector<std::string>{"Notice: from the library"});
  EXPECT_EQ(got->IncrementalMode, 4);
  // The braced, the bare and the upper-case spelling of the ID all end under this one key.
  const auto& comps = got->WriterComponents.at("{" + a + "}");
  ASSERT_EQ(comps.size(), 3u);
  // VSS_CT_DATABASE becomes 1 and VSS_CT_FILEGROUP 2. The component n2 is taken although its last
  // field is false.
  EXPECT_EQ(comps[0].Type, 1);
  EXPECT_EQ(comps[0].Path, "p1");
  EXPECT_EQ(comps[1].Name, "n2");
  EXPECT_EQ(comps[2].Type, 2);
  EXPECT_EQ(comps[2].Path, "px");
  EXPECT_EQ(comps[2].Name, "nx");
}

TEST(VssWriterSelection, Failures) {
  // Cases that use this lister but expect another error show that they stop before any listing or
  // do without one.
  writerComponentLister fails = [](const shadowkit::GUID&) {
    vssbrowse::SingleWriterComponents out;
    out.Err = lib::errors::New("Syscall: 5");
    return out;
  };
  // The listing itself succeeds here, but its component type has no number to map to.
  writerComponentLister odd = [](const shadowkit::GUID&) {
    vssbrowse::SingleWriterComponents out;
    out.Components = {{"p", "n", "VSS_CT_OTHER", true}};
    return out;
  };
  const std::string a = "aaaaaaaa-0000-0000-0000-000000000001";
  struct Case {
    PropertyMap props;
    writerComponentLister lister;
    std::string err;
  };
  // A JSON null counts as an empty array. The last case has no INCLUDE either, yet reports the
  // mode, so the mode is checked ahead of the empty selection. The Exchange writer is recognised
  // in upper case and gets its own message.
  const Case cases[] = {
      {{{"MODE", "FULL"}}, fails, "No VSS components selected for backup."},
      {{{"INCLUDE-1", "[]"}}, fails, "Malformed property 'INCLUDE-1' (Unexpected length)"},
      {{{"INCLUDE-1", "null"}}, fails, "Malformed property 'INCLUDE-1' (Unexpected length)"},
      {{{"INCLUDE-1", "[\"not-a-guid\",\"p\",\"n\",\"VSS_CT_FILEGROUP\"]"}}, fails,
       "Malformed property 'INCLUDE-1' (Expected GUID)"},
      {{{"INCLUDE-1", "[\"" + a + "\"]"}}, fails,
       "Couldn't list components for selected VSS Writer '{" + a + "}': Syscall: 5"},
      {{{"INCLUDE-1", "[\"{76FE1AC4-15F7-4BCD-987E-8E1ACB462FB7}\"]"}}, fails,
       "Couldn't list components for selected Exchange VSS Writer: Syscall: 5"},
      {{{"INCLUDE-1", "[\"" + a + "\"]"}}, odd, "Unknown CType 'VSS_CT_OTHER'"},
      {{{"MODE", "full"}}, odd, "Unknown backup mode 'full'"},
  };
  for (const auto& c : cases) {
    Lines l;
    auto got = vssWriterSelection(c.props, c.lister, l.Log());
    ASSERT_FALSE(got) << c.err;
    EXPECT_EQ(got.error().Text(), c.err);
  }
  Lines l;
  // The array is not closed, so the text in the parentheses describes the JSON failure; only the
  // part before it is compared.
  auto bad = vssWriterSelection({{"INCLUDE-1", "[\"x\""}}, fails, l.Log());
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().Text().starts_with("Malformed property 'INCLUDE-1' (")) << bad.error().Text();
}

TEST(WbAdmin, SpoolPathsAndArguments) {
  struct Case {
    std::string value, spool;
  };
  // An empty value means C:, a bare letter gains a colon and keeps its case, and a longer path is
  // cut to its drive. A UNC path stays whole.
  const Case ok[] = {{"", "C:"},          {"D", "D:"},   {"d", "d:"}, {"E:\\backups\\x", "E:"},
                     {"\\\\nas\\share", "\\\\nas\\share"}, {"F:", "F:"}};
  for (const auto& c : ok) {
    auto got = wbAdminSpoolPath(c.value);
    ASSERT_TRUE(got) << c.value;
    EXPECT_EQ(*got, c.spool) << c.value;
  }
  // A drive must be a letter, and one leading backslash does not make a UNC path.
  for (const char* bad : {"1:", "\\single", "/tmp", ":"}) {
    auto got = wbAdminSpoolPath(bad);
    ASSERT_FALSE(got) << bad;
    EXPECT_EQ(got.error().Text(), std::string("Invalid spool path '") + bad + "' (expected drive letter or UNC path)");
  }
  EXPECT_EQ(wbAdminImageFolder("C:"), "C:\\WindowsImageBackup");
  EXPECT_EQ(wbAdminImageFolder("\\\\nas\\share"), "\\\\nas\\share\\WindowsImageBackup");

  EXPECT_EQ(systemStateArgs(), (std::vector<std::string>{"start", "systemstatebackup", "-quiet"}));
  // Volumes are joined by commas in the order of their keys, and unknown properties are left out.
  // Without volumes there is no -include argument at all.
  EXPECT_EQ(windowsSystemArgs({{"ALL_CRITICAL", ""}, {"VOLUME-1700000000001", "D:"}, {"VOLUME-1700000000002", "E:"},
                               {"OTHER", "x"}}),
            (std::vector<std::string>{"start", "backup", "-allCritical", "-include:D:,E:", "-quiet"}));
  EXPECT_EQ(windowsSystemArgs({}), (std::vector<std::string>{"start", "backup", "-quiet"}));
}

}  // namespace
}  // namespace quarnc::tasks::backup

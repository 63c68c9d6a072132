// Pictures of the database, virtual-machine and writer frames and of their browsers on a
// real display, filled as a user meets them, saved for review under build/screenshots.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "pellory/editors/databaseframes.h"
#include "pellory/editors/hypervframe.h"
#include "pellory/editors/sqlbrowserdialog.h"
#include "pellory/editors/vsswriterframe.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {

using testing::widget;

// The frame is loaded once and pictured three times, since setCurrentIndex changes only the
// visible page. The first picture relies on tab 0 being current after loading; indexes 1 and 2
// then match the Connection and Advanced names, so a reordered tab would put the wrong page under
// a name.
TEST(DisplayDatabaseFrames, MySQLFrameTabs) {
  MySQLEngineFrame f(nullptr);
  f.setEngineProps({{"HOST", "db.office.example"}, {"PORT", "3306"}, {"USERNAME", "backup"}, {"PASSWORD", "secret"},
                    {"ISOLATION_MODE", "ST"}, {"EXTRA_PARAMS", "--skip-lock-tables"}, {"ALL_DATABASES", "1"},
                    {"EXCEPT-DATABASE-0", "staging"}, {"EXCEPT-DATABASE-1", "test"}});
  pellory::testing::showAndSaveScreenshot(&f, "MySQLEngineFrame-Authentication");
  widget<QTabWidget>(&f, "tabWidget")->setCurrentIndex(1);
  pellory::testing::showAndSaveScreenshot(&f, "MySQLEngineFrame-Connection");
  widget<QTabWidget>(&f, "tabWidget")->setCurrentIndex(2);
  pellory::testing::showAndSaveScreenshot(&f, "MySQLEngineFrame-Advanced");
}

TEST(DisplayDatabaseFrames, SqlServerFrame) {
  MSSQLEngineFrame f(nullptr);
  // "native" selects entry 1 of the sign-in box and DIFFERENTIAL selects entry 2 of the backup
  // types, so the picture shows neither box at its default.
  f.setEngineProps({{"INSTANCE", "SQLEXPRESS"}, {"AUTHMODE", "native"}, {"USERNAME", "sa"}, {"PASSWORD", "x"},
                    {"DIFFERENTIAL", "1"}, {"DATABASE-0", "Sales"}, {"DATABASE-1", "Payroll"}});
  pellory::testing::showAndSaveScreenshot(&f, "MSSQLEngineFrame");
}

TEST(DisplayDatabaseFrames, ExchangeFrame) {
  ExchangeEDBEngineFrame f(nullptr);
  // The DisplayName key is that prefix followed directly by the identifier held in the EXCEPT
  // entry. The two must match exactly, or the row falls back to showing the identifier instead of
  // "Archive".
  f.setEngineProps({{"ALL_DATABASES", "1"}, {"EXCEPT-DATABASE-0", "6a4d3b20-1111-2222-3333-444455556666"},
                    {"DisplayName6a4d3b20-1111-2222-3333-444455556666", "Archive"}, {"MODE", "INCREMENTAL"}});
  pellory::testing::showAndSaveScreenshot(&f, "ExchangeEDBEngineFrame");
}

TEST(DisplayDatabaseFrames, HyperVFrame) {
  HyperVEngineFrame f(nullptr);
  // Only VM-0 has a DisplayName, so one picture holds both forms of a row: "Web01" and a bare
  // identifier.
  f.setEngineProps({{"VM-0", "0e2f4a6c-1234-4321-abcd-00000000c0de"},
                    {"DisplayName0e2f4a6c-1234-4321-abcd-00000000c0de", "Web01"},
                    {"VM-1", "11111111-1234-4321-abcd-00000000c0de"},
                    {"EXCLUDE-FILE-1700000000000", "D:/Hyper-V/Web01/pagefile.vhdx"}});
  pellory::testing::showAndSaveScreenshot(&f, "HyperVEngineFrame");
}

TEST(DisplayDatabaseFrames, WriterFrameAndComponentBrowser) {
  const QString exch = "{76fe1ac4-15f7-4bcd-987e-8e1acb462fb7}";
  const QString sys = "{e8132975-6f93-4464-a53e-1050253ae220}";
  VSSWriterEngineFrame f(nullptr);
  // INCLUDE-2 holds a one-element JSON array with only the writer, INCLUDE-3 a four-element one
  // that goes down to a component. Four backslashes in the source are two in the stored text,
  // which JSON reads as one path separator.
  f.setEngineProps({{"DisplayName" + exch, "Microsoft Exchange Writer"},
                    {"DisplayName" + sys, "System Writer"},
                    {"INCLUDE-2", "[\"" + sys + "\"]"},
                    {"INCLUDE-3", "[\"" + exch + "\",\"Microsoft Exchange Server\\\\Microsoft Information Store\\\\srv1\","
                                  "\"5f3c2a10\",\"VSS_CT_FILEGROUP\"]"},
                    {"MODE", "COPY"}});
  f.resize(560, 300);
  pellory::testing::showAndSaveScreenshot(&f, "VSSWriterEngineFrame");

  VSSComponentBrowser* b = f.openComponentBrowser();
  // The listing is handed over as text, one JSON array per line: two elements give a writer, five
  // a component with its path, name, type and a flag. The first line starts with "#" and carries a
  // warning instead of an array.
  b->gotComponents(
      "# VSS Warning: one writer was busy\n"
      "[\"" + exch.toUtf8() + "\",\"Microsoft Exchange Writer\"]\n"
      "[\"" + exch.toUtf8() + "\",\"Microsoft Exchange Server\\\\Microsoft Information Store\\\\srv1\",\"5f3c2a10\","
      "\"VSS_CT_FILEGROUP\",true]\n"
      "[\"" + exch.toUtf8() + "\",\"Microsoft Exchange Server\\\\Microsoft Information Store\\\\srv1\",\"logs\","
      "\"VSS_CT_FILEGROUP\",false]\n"
      "[\"" + sys.toUtf8() + "\",\"System Writer\"]\n"
      "[\"" + sys.toUtf8() + "\",\"\",\"System Files\",\"VSS_CT_FILEGROUP\",true]\n");
  pellory::testing::showAndSaveScreenshot(b, "VSSComponentBrowser");
  // The browser is deleted while the frame still exists. A Qt child that is deleted leaves its
  // parent's list, so the frame's destructor cannot delete it again.
  delete b;
}

TEST(DisplayDatabaseFrames, BrowserWhileListingAndListed) {
  MySQLBrowserDialog d;
  d.setServer({"db.office.example"});
  // The waiting state is set by hand, spinner first and then not ready, so the picture does not
  // depend on catching a real command halfway.
  showWaitingSpinner(widget<QTreeWidget>(&d, "itemArea"));
  d.setReady(false);
  pellory::testing::showAndSaveScreenshot(&d, "SQLBrowserDialog-Listing");

  // The selection is handed over before the output arrives, the same order as for the Hyper-V
  // dialog below.
  d.takeSelectionFrom({{"ALL_DATABASES", "1"}, {"EXCEPT-DATABASE-0", "staging"}});
  CommandOutput out;
  out.stdoutBytes = R"({"crm":"crm","mysql":"mysql","shop":"shop","staging":"staging","sys":"sys"})";
  d.gotCommandFinished(out);
  pellory::testing::showAndSaveScreenshot(&d, "SQLBrowserDialog-Listed");

  HyperVBrowserDialog h;
  // The same CommandOutput is used again with only its bytes replaced. The JSON object maps the
  // stored identifier to the shown name, so the key equal to VM-0 is the entry for "Web01".
  out.stdoutBytes = R"({"0e2f4a6c-1234-4321-abcd-00000000c0de":"Web01","11111111-1234-4321-abcd-00000000c0de":"Db01"})";
  h.takeSelectionFrom({{"VM-0", "0e2f4a6c-1234-4321-abcd-00000000c0de"}});
  h.gotCommandFinished(out);
  pellory::testing::showAndSaveScreenshot(&h, "HyperVBrowserDialog");
}

}  // namespace
}  // namespace pellory

// The shadow-copy writer frame and its component browser: loading and saving the item's
// keys, the warnings of unreadable entries, the browser's tree from torvik's lines and
// the selection it hands back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QToolButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <map>
#include <string>

#include "pellory/editors/vsswriterframe.h"
#include "pellory/editors/frametesting.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/modal.h"
#include "quarnc/tasks/backup/vsswriter.h"

namespace pellory {
namespace {

using testing::widget;

using pellory::testing::onModalBox;
using pellory::testing::rowTexts;

const QString kA = QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000001}");
const QString kB = QStringLiteral("{bbbbbbbb-0000-0000-0000-000000000002}");

TEST(VssWriterFrame, LoadsReportsAndSaves) {
  VSSWriterEngineFrame f(nullptr);
  pellory::testing::CapturedBox box;
  pellory::testing::captureNextBox(box);
  QString& message = box.message;
  QString& details = box.details;
  f.setEngineProps({{"DisplayName" + kA, "Alpha"},
                    {"INCLUDE-2", "[\"" + kA.toUpper() + "\"]"},
                    {"INCLUDE-3", "[\"" + kB + "\",\"db1\"]"},
                    {"INCLUDE-4", "[\"" + kB + "\",\"\\\\beta\",\"db1\",\"VSS_CT_DATABASE\"]"},
                    {"INCLUDE-5", "[]"},
                    {"INCLUDE-6", "[\"a\",\"b\",\"c\"]"},
                    {"INCLUDE-7", "not json"},
                    {"INCLUDE-8", "[\"" + kB + "\",\"p\",\"n\",\"t\",true]"},
                    {"MODE", "LOG"},
                    {"OTHER", "ignored"}});
  EXPECT_TRUE(message.startsWith("A warning occurred while loading this backup.")) << message.toStdString();
  // The component by name (two elements) is one the job refuses: reported, not kept.
  EXPECT_EQ(details, "Malformed property 'INCLUDE-3', skipping\nMalformed property 'INCLUDE-5', skipping\n"
                     "Malformed property 'INCLUDE-6', skipping\nMalformed property 'INCLUDE-7', skipping\n"
                     "Malformed property 'INCLUDE-8', skipping\n");
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "vssWriterTree")),
            (QStringList{"Alpha | All writer components", "Unknown (" + kB + ") | \\beta\\db1 (VSS_CT_DATABASE)"}));
  EXPECT_EQ(widget<QComboBox>(&f, "vssWriterType")->currentIndex(), 4);
  const EngineProps saved = f.getEngineProps();
  EXPECT_EQ(saved, (EngineProps{{"DisplayName" + kA, "Alpha"},
                                {"INCLUDE-2", "[\"" + kA + "\"]"},
                                {"INCLUDE-3", "[\"" + kB + "\",\"\\\\beta\",\"db1\",\"VSS_CT_DATABASE\"]"},
                                {"MODE", "LOG"}}));

  // Warnings are shown once: the next rebuild is silent (and so is the rest of the test).
  pellory::testing::AnsweredBoxes boxes;
  f.refreshDisplay();
  EXPECT_EQ(boxes.count(), 0) << boxes.texts.join("; ").toStdString();
  EXPECT_TRUE(f.selection().warnings.isEmpty());

  // An unknown mode opens as "VSS Full" and saves "FULL".
  f.setEngineProps({{"MODE", "WEEKLY"}});
  EXPECT_EQ(widget<QComboBox>(&f, "vssWriterType")->currentIndex(), 0);
  EXPECT_EQ(f.getEngineProps().value("MODE"), "FULL");
  EXPECT_EQ(boxes.count(), 0) << boxes.texts.join("; ").toStdString();
}

TEST(VssWriterFrame, NumbersFromTwoAndTheStepAccepts) {
  VSSWriterEngineFrame f(nullptr);
  // Stored under other numbers: the frame numbers its own from 2.
  f.setEngineProps({{"INCLUDE-7", "[\"" + kA + "\"]"},
                    {"INCLUDE-8", "[\"" + kB + "\"]"},
                    {"INCLUDE-9", "[\"" + kB + "\",\"\\\\beta\",\"db1\",\"VSS_CT_DATABASE\"]"}});
  widget<QComboBox>(&f, "vssWriterType")->setCurrentIndex(1);
  const EngineProps p = f.getEngineProps();
  EXPECT_EQ(p.value("INCLUDE-2"), "[\"" + kA + "\"]");
  EXPECT_EQ(p.value("INCLUDE-3"), "[\"" + kB + "\"]");
  EXPECT_EQ(p.value("INCLUDE-4"), "[\"" + kB + "\",\"\\\\beta\",\"db1\",\"VSS_CT_DATABASE\"]");
  EXPECT_EQ(p.value("MODE"), "COPY");

  // The step reads the same keys: both writers, the component, the copy mode.
  std::map<std::string, std::string> props;
  for (auto it = p.cbegin(); it != p.cend(); ++it) props[it.key().toStdString()] = it.value().toStdString();
  auto lister = [](const quarnc::shadowkit::GUID&) {
    quarnc::tasks::vssbrowse::SingleWriterComponents c;
    c.Components = {{"\\beta", "db1", "VSS_CT_DATABASE", true}};
    return c;
  };
  auto target = quarnc::tasks::backup::vssWriterSelection(props, lister, [](std::string_view, libquarn::Severity) {});
  ASSERT_TRUE(target) << target.error().Text();
  EXPECT_EQ(target->WriterComponents.size(), 2u);
  EXPECT_EQ(target->IncrementalMode, 5);
}

// The listing torvik prints: comments, writers in name order, each with its components.
const QByteArray kListing =
    "# VSS Warning: from beta\n"
    "[\"" + kA.toUtf8() + "\",\"Alpha\"]\n"
    "[\"" + kA.toUtf8() + "\",\"p\",\"n\",\"VSS_CT_DATABASE\",true]\n"
    "[\"" + kB.toUtf8() + "\",\"beta\"]\n"
    "[\"" + kB.toUtf8() + "\",\"\\\\beta\",\"db1\",\"VSS_CT_DATABASE\",true]\n"
    "[\"" + kB.toUtf8() + "\",\"\",\"log\\u003c1\\u003e\",\"VSS_CT_FILEGROUP\",false]\n"
    "[\"{cccccccc-0000-0000-0000-000000000003}\",\"x\",\"orphan\",\"VSS_CT_DATABASE\",true]\n"
    "\n";

TEST(VssWriterFrame, BrowserTreeFromTheListing) {
  VSSWriterEngineFrame f(nullptr);
  // The item stores the IDs in lower case; this listing spells them in upper case.
  f.setEngineProps({{"INCLUDE-2", "[\"" + kA + "\"]"}, {"INCLUDE-3", "[\"" + kB + "\",\"\",\"log<1>\",\"VSS_CT_FILEGROUP\"]"}});
  const QString A = kA.toUpper(), B = kB.toUpper();
  VSSComponentBrowser* b = f.openComponentBrowser();
  b->gotComponents(QByteArray(kListing).replace(kA.toUtf8(), A.toUtf8()).replace(kB.toUtf8(), B.toUtf8()));
  QTreeWidget* t = widget<QTreeWidget>(b, "treeWidget");
  ASSERT_EQ(t->topLevelItemCount(), 2);
  QTreeWidgetItem* alpha = t->topLevelItem(0);
  QTreeWidgetItem* beta = t->topLevelItem(1);
  EXPECT_EQ(alpha->text(0), "Alpha");
  EXPECT_EQ(alpha->toolTip(0), A);
  EXPECT_EQ(alpha->checkState(0), Qt::Checked);
  EXPECT_EQ(beta->checkState(0), Qt::Unchecked);
  ASSERT_EQ(alpha->childCount(), 1);
  EXPECT_EQ(alpha->child(0)->text(0), "p\\n");
  ASSERT_EQ(beta->childCount(), 2);
  EXPECT_EQ(beta->child(0)->text(0), "\\beta\\db1");
  QTreeWidgetItem* log = beta->child(1);
  EXPECT_EQ(log->text(0), "log<1>");
  // Not selectable: disabled, but checked because the stored selection names it.
  EXPECT_FALSE(log->flags() & Qt::ItemIsEnabled);
  EXPECT_EQ(log->checkState(0), Qt::Checked);
  EXPECT_EQ(f.selection().displayNames.value(kB), "beta");
  EXPECT_TRUE(widget<QToolButton>(b, "refresh")->isEnabled());

  // OK: the checked writer stands for all of it; single components with their writer.
  beta->child(0)->setCheckState(0, Qt::Checked);
  widget<QDialogButtonBox>(b, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  // The IDs as the listing spells them.
  EXPECT_EQ(f.selection().writers, QStringList{A});
  ASSERT_EQ(f.selection().components.size(), 2);
  EXPECT_EQ(f.selection().components[0], (ComponentRef{B, "\\beta", "db1", "VSS_CT_DATABASE"}));
  EXPECT_EQ(f.selection().components[1], (ComponentRef{B, "", "log<1>", "VSS_CT_FILEGROUP"}));
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "vssWriterTree")),
            (QStringList{"Alpha | All writer components", "beta | \\beta\\db1 (VSS_CT_DATABASE)",
                         "beta | \\log<1> (VSS_CT_FILEGROUP)"}));
}

TEST(VssWriterFrame, CancelKeepsTheSelectionButNotTheNamesAndTheModeStays) {
  VSSWriterEngineFrame f(nullptr);
  f.setEngineProps({{"INCLUDE-2", "[\"" + kA + "\"]"}, {"MODE", "COPY"}});
  VSSComponentBrowser* b = f.openComponentBrowser();
  b->gotComponents(kListing);
  widget<QDialogButtonBox>(b, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(f.selection().writers, QStringList{kA});
  // The names the browse listed are written on the next save.
  EXPECT_EQ(f.getEngineProps().value("DisplayName" + kB), "beta");

  // A mode chosen before the browser opened survives its OK.
  widget<QComboBox>(&f, "vssWriterType")->setCurrentIndex(3);
  b = f.openComponentBrowser();
  b->gotComponents(kListing);
  widget<QDialogButtonBox>(b, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(widget<QComboBox>(&f, "vssWriterType")->currentIndex(), 3);
  EXPECT_EQ(f.getEngineProps().value("MODE"), "DIFFERENTIAL");
}

TEST(VssWriterFrame, BadListingsFailTheBrowse) {
  struct Case {
    QByteArray output;
    QString details;
  } cases[] = {
      {"# fine\nnot a listing line\n", "not a listing line"},
      {"[\"" + kA.toUtf8() + "\",\"Alpha\"\n", ""},  // the parser's text
  };
  for (const Case& c : cases) {
    VSSWriterEngineFrame f(nullptr);
    f.setEngineProps({{"INCLUDE-2", "[\"" + kA + "\"]"}});
    VSSComponentBrowser* b = f.openComponentBrowser();
    pellory::testing::CapturedBox box;
    pellory::testing::captureNextBox(box);
    QString& message = box.message;
    QString& details = box.details;
    b->gotComponents(c.output);
    EXPECT_TRUE(message.startsWith("Failed to browse VSS components.")) << message.toStdString();
    if (!c.details.isEmpty()) {
      EXPECT_EQ(details, c.details);
    } else {
      EXPECT_FALSE(details.isEmpty());
    }
    EXPECT_EQ(b->result(), QDialog::Rejected);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(f.selection().writers, QStringList{kA});
    delete b;
  }
}

}  // namespace
}  // namespace pellory

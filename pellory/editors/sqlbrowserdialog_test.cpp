// The database and virtual-machine browser's check list and key scheme, fed with the
// results a browse action ends with.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "pellory/editors/sourceengine.h"
#include "pellory/editors/sqlbrowserdialog.h"
#include "pellory/editors/frametesting.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/modal.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {

using testing::widget;

using pellory::testing::onModalBox;

// Builds the output of a successful browse: stdout holds the JSON plus a closing newline, and the
// other fields keep their defaults. No torvik process runs in these tests.
CommandOutput listing(const QByteArray& json) {
  CommandOutput out;
  out.stdoutBytes = json + "\n";
  return out;
}

// Finds a child by its item key, not its text, because a display name may differ from the key or
// be empty. It needs a list already filled, since the root row is used without a null check; an
// unknown key gives nullptr.
QTreeWidgetItem* child(SQLBrowserDialog& d, const QString& key) {
  QTreeWidgetItem* root = widget<QTreeWidget>(&d, "itemArea")->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) {
    if (root->child(i)->data(0, SQLBrowserDialog::BrowseKeyRole).toString() == key) return root->child(i);
  }
  return nullptr;
}

// The keys come back in child-row order, so comparisons against this list check the sorting as
// well as the check marks.
QStringList checkedKeys(SQLBrowserDialog& d) {
  QStringList out;
  QTreeWidgetItem* root = widget<QTreeWidget>(&d, "itemArea")->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) {
    if (root->child(i)->checkState(0) == Qt::Checked) out << root->child(i)->data(0, SQLBrowserDialog::BrowseKeyRole).toString();
  }
  return out;
}

// Seeding comes before the result, as the list takes its check marks when a browse fills it. With
// "all" plus the exception db2, the root and db1 and db3 are checked and db2 is not.
TEST(SqlBrowser, SeededSelectionShowsAndConfirmsUnchanged) {
  MySQLBrowserDialog d;
  d.setServer({"localhost"});
  d.takeSelectionFrom({{"ALL_DATABASES", "1"}, {"EXCEPT-DATABASE-0", "db2"}});
  d.gotCommandFinished(listing(R"({"db1":"db1","db2":"db2","db3":"db3"})"));
  ASSERT_EQ(widget<QTreeWidget>(&d, "itemArea")->topLevelItemCount(), 1);
  QTreeWidgetItem* root = widget<QTreeWidget>(&d, "itemArea")->topLevelItem(0);
  EXPECT_EQ(root->text(0), "localhost");
  EXPECT_EQ(root->checkState(0), Qt::Checked);
  EXPECT_TRUE(root->isExpanded());
  // The check marks set after the browse do not spread from the root.
  EXPECT_EQ(checkedKeys(d), (QStringList{"db1", "db3"}));
  EXPECT_EQ(widget<QLabel>(&d, "label")->text(), "Select MySQL databases to back up...");
  EXPECT_TRUE(widget<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());

  // The old numbers differ from the seeded ones on purpose: the stale DATABASE-5 must go and
  // EXCEPT-DATABASE-3 must come back as EXCEPT-DATABASE-0, while HOST survives.
  EngineProps props{{"HOST", "localhost"}, {"DATABASE-5", "gone"}, {"EXCEPT-DATABASE-3", "db2"}, {"ALL_DATABASES", "1"}};
  d.applySelection(props);
  EXPECT_EQ(props, (EngineProps{{"HOST", "localhost"}, {"ALL_DATABASES", "1"}, {"EXCEPT-DATABASE-0", "db2"}}));
}

TEST(SqlBrowser, RootChecksEveryChildAndSingleItemsAreRenumbered) {
  MySQLBrowserDialog d;
  // The listing gives b before a, yet a becomes DATABASE-0 and b DATABASE-1, because numbering
  // follows the sorted rows and not the seed or the JSON.
  d.takeSelectionFrom({{"DATABASE-0", "b"}, {"DATABASE-1", "a"}, {"DATABASE-2", "notlisted"}});
  d.gotCommandFinished(listing(R"({"b":"b","a":"a","c":"c"})"));
  EXPECT_EQ(checkedKeys(d), (QStringList{"a", "b"}));
  EngineProps props{{"DATABASE-7", "b"}, {"DATABASE-3", "a"}, {"DATABASE-9", "notlisted"}};
  d.applySelection(props);
  // List order follows the keys; a key no longer listed is dropped.
  EXPECT_EQ(props, (EngineProps{{"DATABASE-0", "a"}, {"DATABASE-1", "b"}}));

  QTreeWidgetItem* root = widget<QTreeWidget>(&d, "itemArea")->topLevelItem(0);
  // Outside a fill, a change of the root's check mark spreads to the children, so c becomes
  // checked too.
  root->setCheckState(0, Qt::Checked);
  EXPECT_EQ(checkedKeys(d), (QStringList{"a", "b", "c"}));
  // The change does not travel upwards: the root stays checked, which turns b into an exception
  // instead of making a and c single items.
  child(d, "b")->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(root->checkState(0), Qt::Checked);
  props.clear();
  d.applySelection(props);
  EXPECT_EQ(props, (EngineProps{{"ALL_DATABASES", "1"}, {"EXCEPT-DATABASE-0", "b"}}));

  // With nothing checked the selection keys disappear altogether, including the old ALL_DATABASES
  // and its exception; MODE is no selection key and stays.
  root->setCheckState(0, Qt::Unchecked);
  EXPECT_TRUE(checkedKeys(d).isEmpty());
  props = {{"ALL_DATABASES", "1"}, {"EXCEPT-DATABASE-0", "b"}, {"MODE", "kept"}};
  d.applySelection(props);
  EXPECT_EQ(props, (EngineProps{{"MODE", "kept"}}));
}

TEST(SqlBrowser, EmptyListingAndDisplayNames) {
  HyperVBrowserDialog d;
  d.gotCommandFinished(listing("{}"));
  QTreeWidgetItem* root = widget<QTreeWidget>(&d, "itemArea")->topLevelItem(0);
  EXPECT_EQ(root->text(0), "Hyper-V");
  EXPECT_EQ(root->childCount(), 0);
  // An empty listing still has its root row, so "everything" can be chosen before a virtual
  // machine exists.
  root->setCheckState(0, Qt::Checked);
  // EXCLUDE-FILE-1 looks much like an EXCEPT-VM- key, so it shows that the cleanup matches the
  // exact prefixes.
  EngineProps props{{"EXCLUDE-FILE-1", "C:/x"}};
  d.applySelection(props);
  EXPECT_EQ(props, (EngineProps{{"ALL_VMS", "1"}, {"EXCLUDE-FILE-1", "C:/x"}}));

  // The value 5 is not a string: the item is still listed under its key 77, with an empty name.
  d.gotCommandFinished(listing(R"({"0e2f":"Web01","1a3b":"Db","77":5})"));
  EXPECT_EQ(child(d, "0e2f")->text(0), "Web01");
  EXPECT_EQ(child(d, "0e2f")->toolTip(0), "0e2f");
  EXPECT_EQ(child(d, "77")->text(0), "");
  // The confirm above left "all" chosen: the new list starts from it.
  EXPECT_EQ(checkedKeys(d).size(), 3);
  // Unchecking the root first clears the three children, so that 0e2f ends up as the single
  // checked item.
  widget<QTreeWidget>(&d, "itemArea")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  child(d, "0e2f")->setCheckState(0, Qt::Checked);
  // Display names are written for unchecked items too, hence 1a3b and 77 in the result, while the
  // name of an item no longer listed is removed along with VM-4.
  props = {{"DisplayNameold", "Gone"}, {"VM-4", "old"}};
  d.applySelection(props);
  EXPECT_EQ(props, (EngineProps{{"VM-0", "0e2f"}, {"DisplayName0e2f", "Web01"}, {"DisplayName1a3b", "Db"},
                                {"DisplayName77", ""}}));
}

// A frame with nothing but its map.
class MapFrame : public ISourceEngine {
 public:
  MapFrame() : ISourceEngine(nullptr) {}
  void setEngineProps(const EngineProps& p) override { props = p; }
  EngineProps getEngineProps() const override { return props; }
  EngineProps props;
};

TEST(SqlBrowser, OnlyAnAcceptedBrowserChangesTheFrame) {
  MapFrame frame;
  frame.props = {{"ALL_DATABASES", "1"}, {"HOST", "h"}};
  // Rejected goes first, so the accepted round still starts from the untouched map. The dialog is
  // not seeded, so its root is unchecked and ticking db1 replaces ALL_DATABASES by DATABASE-0.
  for (int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
    auto* d = new MySQLBrowserDialog(&frame);
    d->gotCommandFinished(listing(R"({"db1":"db1"})"));
    widget<QTreeWidget>(d, "itemArea")->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
    QPointer<SQLBrowserDialog> alive(d);
    browserFinished(d, &frame, result);
    // deleteLater only posts an event, and no event loop runs here. Delivering the deferred
    // deletions by hand destroys the dialog, and the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    if (result == QDialog::Rejected) {
      EXPECT_EQ(frame.props, (EngineProps{{"ALL_DATABASES", "1"}, {"HOST", "h"}}));
    } else {
      EXPECT_EQ(frame.props, (EngineProps{{"DATABASE-0", "db1"}, {"HOST", "h"}}));
    }
  }
}

TEST(SqlBrowser, FailuresRejectAndReport) {
  struct Case {
    CommandOutput out;
    QString details;
  };
  CommandOutput failed;
  failed.exitCode = 1;
  failed.stdoutBytes = "partial\n";
  // The explicit length of 28 keeps the zero byte after the 23 characters of the message and the
  // four characters behind it; without it the array would end at the zero.
  failed.stderrBytes = QByteArray("Couldn't list databases\0tail", 28);
  CommandOutput garbage;
  garbage.stdoutBytes = "Welcome!\n";
  garbage.stderrBytes = "note: ";
  // On a failed exit the details begin with stdout followed by stderr. For unreadable output with
  // a default exit code they begin with stderr, and the prefix check leaves open what follows.
  const Case cases[] = {{failed, "partial\nCouldn't list databases"}, {garbage, "note: "}};
  for (const Case& c : cases) {
    MSSQLBrowserDialog d;
    d.setInstance({"SQLEXPRESS"});
    d.setWindowModality(Qt::ApplicationModal);
    // The dialog is shown first, so that being invisible afterwards proves that the failure closed
    // it.
    d.show();
    pellory::testing::CapturedBox box;
    // The capture must be armed before the result is delivered, because the error box opens inside
    // gotCommandFinished.
    pellory::testing::captureNextBox(box);
    QString& message = box.message;
    QString& details = box.details;
    d.gotCommandFinished(c.out);
    EXPECT_TRUE(message.startsWith("Failed to browse Microsoft SQL Server databases.")) << message.toStdString();
    EXPECT_TRUE(details.startsWith(c.details)) << details.toStdString();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(widget<QTreeWidget>(&d, "itemArea")->topLevelItemCount(), 0);
  }
}

TEST(SqlBrowser, CommandsCarrySecretsOnlyOnStandardInput) {
  MySQLBrowserDialog my;
  my.setServer({"db.example", 3307, "", "pa ss"});
  CommandInput in = my.browseCommand();
  // An empty user name is still passed as an argument of its own. The password appears in
  // stdinBytes alone, unquoted and without a newline, although it contains a space.
  EXPECT_EQ(in.args, (QStringList{"cmd", "-Action", "mysqlbrowse", "-TargetHostname", "db.example", "-TargetPort",
                                  "3307", "-Username", "", "-PasswordOnStdin", "-ValidateConfig=false"}));
  EXPECT_EQ(in.stdinBytes, "pa ss");

  MSSQLBrowserDialog ms;
  ms.setInstance({"SQLEXPRESS", "native", "sa", "s3;cret"});
  in = ms.browseCommand();
  EXPECT_EQ(in.args, (QStringList{"cmd", "-Action", "mssqlbrowse", "-TargetHostname", "SQLEXPRESS",
                                  "-ValidateConfig=false", "-ExtraData", "native", "-Elevate", "-Username", "sa",
                                  "-PasswordOnStdin"}));
  EXPECT_EQ(in.stdinBytes, "s3;cret");
  ms.setInstance({"SQLEXPRESS", "windows", "", "s3;cret"});
  in = ms.browseCommand();
  // Windows authentication leaves the first nine of the twelve arguments above: the user name pair
  // and -PasswordOnStdin are gone, and the stored password is not sent.
  EXPECT_EQ(in.args.size(), 9);
  EXPECT_TRUE(in.stdinBytes.isEmpty());

  // These two browses take no login, and comparing the full lists would expose an extra argument.
  // Of the two, only Hyper-V asks for elevation.
  EXPECT_EQ(ExchangeEDBBrowserDialog().browseCommand().args,
            (QStringList{"cmd", "-Action=edb-browse", "-ValidateConfig=false"}));
  EXPECT_EQ(HyperVBrowserDialog().browseCommand().args,
            (QStringList{"cmd", "-Action", "hv-browse", "-ValidateConfig=false", "-Elevate"}));
}

}  // namespace
}  // namespace pellory

// The snapshot file tree against an engine stand-in that records its standard input:
// the request lines it writes, how reply lines become items, and its failures. The real
// infoserver over a real snapshot is in the report tests.
#include "pellory/vaults/snapshottree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"
#include "pellory/widgets.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"

namespace pellory::vaults {
namespace {

QByteArray replyLine(const QString& request, const QJsonValue& response) {
  QJsonObject o{{"Request", request}, {"Response", response}};
  return QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64() + "\n";
}

QJsonObject entry(const QString& name, const QString& type, qint64 size = 0, qint64 mtime = 0,
                  const QString& subtree = QString()) {
  return QJsonObject{{"name", name}, {"type", type}, {"size", double(size)}, {"mtime", double(mtime)},
                     {"subtree", subtree}};
}

class SnapshotTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stand-in keeps its input open and writes what it reads to a file.
    folder.installScript("cat > \"$(dirname \"$0\")/stdin.txt\"\n");
    ProfileManager::instance()->credentials = SessionCredentials{"u1", "pw", "http://127.0.0.1:1/", false, "en_US"};
  }
  QByteArray written() {
    QFile f(folder.file("stdin.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  bool waitWritten(const QByteArray& expected) {
    return QTest::qWaitFor([&] { return written() == expected; }, 10000);
  }
  pellory::testing::InstallFolder folder;
};

TEST_F(SnapshotTree, ListsFoldersFirstAndListsEachFolderOnce) {
  SnapshotTreeWidget tree;
  QSignalSpy done(&tree, &SnapshotTreeWidget::loadingCompleted);
  EXPECT_TRUE(tree.isLoading());
  EXPECT_FALSE(tree.isEnabled());
  tree.loadSnapshot("V1", "snap1");
  ASSERT_TRUE(waitWritten("pw\nS snap1\n")) << written().toStdString();

  // One chunk holding the snapshot reply and half of nothing: the tree request follows.
  tree.infoServerMessage(replyLine("S snap1", QJsonObject{{"tree", "root"}}));
  ASSERT_TRUE(waitWritten("pw\nS snap1\nT root\n"));
  EXPECT_EQ(done.count(), 0);

  QJsonObject known = entry("b-dir", "dir", 0, 1700000000, "sub-b");
  known["r"] = true;
  known["f"] = 3;
  known["b"] = 2048;
  known["d"] = 1;
  QJsonObject unknownCounts = entry("a-dir", "dir", 0, 0, "sub-a");
  unknownCounts["f"] = 9;  // without r the counts do not count
  const QJsonArray listing{entry("z.txt", "file", 10, 1700000000), known, entry("link", "symlink", 0),
                           unknownCounts, entry("secret.doc", "winefs", 5)};
  // A reply split over two chunks is handled once its line feed arrives.
  const QByteArray line = replyLine("T root", listing);
  tree.infoServerMessage(line.left(10));
  EXPECT_EQ(tree.topLevelItemCount(), 0);
  tree.infoServerMessage(line.mid(10));
  ASSERT_EQ(tree.topLevelItemCount(), 5);
  EXPECT_EQ(done.count(), 1);
  EXPECT_TRUE(tree.isEnabled());

  QStringList names;
  for (int i = 0; i < 5; ++i) names << tree.topLevelItem(i)->text(0);
  EXPECT_EQ(names, QStringList({"b-dir", "a-dir", "z.txt", "link", "secret.doc"}));
  QTreeWidgetItem* b = tree.topLevelItem(0);
  QTreeWidgetItem* a = tree.topLevelItem(1);
  EXPECT_EQ(b->text(1), formatByteSize(2048));
  EXPECT_EQ(a->text(1), "");
  EXPECT_EQ(a->text(2), "");  // mtime 0
  EXPECT_FALSE(b->text(2).isEmpty());
  ASSERT_EQ(b->childCount(), 1);
  EXPECT_EQ(b->child(0)->text(0), "Loading...");
  const auto& totals = tree.folderTotals();
  const int bi = b->data(0, SnapshotTreeWidget::FolderTotalsIndexRole).toInt();
  const int ai = a->data(0, SnapshotTreeWidget::FolderTotalsIndexRole).toInt();
  EXPECT_TRUE(totals[bi].known);
  EXPECT_EQ(totals[bi].files, 3);
  EXPECT_EQ(totals[bi].bytes, 2048);
  EXPECT_FALSE(totals[ai].known);
  EXPECT_EQ(totals[ai].files, 0);
  QTreeWidgetItem* z = tree.topLevelItem(2);
  EXPECT_TRUE(z->data(0, SnapshotTreeWidget::IsFileRole).toBool());
  EXPECT_EQ(z->data(0, SnapshotTreeWidget::FileSizeRole).toLongLong(), 10);
  EXPECT_EQ(z->text(1), formatByteSize(10));
  EXPECT_EQ(tree.topLevelItem(3)->text(1), formatByteSize(0));
  EXPECT_EQ(tree.topLevelItem(4)->foreground(0).color(), QColor(Qt::darkGreen));

  // Expanding asks once; a second expansion sends nothing.
  b->setExpanded(true);
  b->setExpanded(false);
  b->setExpanded(true);
  ASSERT_TRUE(waitWritten("pw\nS snap1\nT root\nT sub-b\n"));
  EXPECT_EQ(b->data(0, SnapshotTreeWidget::LoadStateRole).toInt(), SnapshotTreeWidget::ListingRequested);
  // A reply nobody asked for is ignored; the awaited one replaces the placeholder.
  tree.infoServerMessage(replyLine("T nobody", QJsonArray{entry("x", "file")}) +
                         replyLine("T sub-b", QJsonArray{entry("inner.txt", "file", 1)}));
  ASSERT_EQ(b->childCount(), 1);
  EXPECT_EQ(b->child(0)->text(0), "inner.txt");
  EXPECT_EQ(b->data(0, SnapshotTreeWidget::LoadStateRole).toInt(), SnapshotTreeWidget::Listed);
  EXPECT_EQ(done.count(), 1);  // later listings leave the loading state alone
}

TEST_F(SnapshotTree, TwoFoldersOfOneSubtreeBothFill) {
  SnapshotTreeWidget tree;
  tree.loadSnapshot("V1", "s");
  tree.infoServerMessage(replyLine("S s", QJsonObject{{"tree", "root"}}));
  tree.infoServerMessage(replyLine("T root", QJsonArray{entry("one", "dir", 0, 0, "same"), entry("two", "dir", 0, 0, "same")}));
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  tree.topLevelItem(0)->setExpanded(true);
  tree.topLevelItem(1)->setExpanded(true);
  tree.infoServerMessage(replyLine("T same", QJsonArray{entry("f.txt", "file", 4)}));
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(tree.topLevelItem(i)->childCount(), 1) << i;
    EXPECT_EQ(tree.topLevelItem(i)->child(0)->text(0), "f.txt") << i;
  }
  EXPECT_TRUE(tree.pendingRequests().isEmpty());
}

TEST_F(SnapshotTree, BadRepliesShowTheErrorBoxAndTheRestGoesOn) {
  SnapshotTreeWidget tree;
  tree.loadSnapshot("V1", "s");
  QString details;
  pellory::testing::onModalBox([&](QMessageBox* box) { details = box->detailedText(); });
  tree.infoServerMessage("not base64 json\n" + replyLine("S s", QJsonObject{{"tree", "root"}}));
  EXPECT_FALSE(details.isEmpty());
  // The line after the bad one waits for the next call.
  tree.infoServerMessage(QByteArray());
  ASSERT_TRUE(QTest::qWaitFor([&] { return tree.pendingRequests() == QStringList{"T root"}; }, 5000));

  SnapshotTreeWidget blank;
  blank.loadSnapshot("V1", "t");
  pellory::testing::onModalBox([&](QMessageBox* box) { details = box->detailedText(); });
  blank.infoServerMessage(replyLine("S t", QJsonObject{{"tree", ""}}));
  EXPECT_EQ(details, "Blank tree in response for request 'S t'");
  // Nothing more can come for it: no spinner keeps turning.
  EXPECT_FALSE(blank.isLoading());
  EXPECT_EQ(blank.findChild<WaitingSpinnerWidget*>(), nullptr);
}

// A stand-in of the engine that answers from files: each run keeps what it reads in
// stdin-<run>.txt; a request ("T x" is looked up as T_x) whose reply.<request> file
// exists is answered with it; one with a fail.<request> file ends the run with its text
// on standard error and exit code 1, after reading one more request first if
// slow.<request> exists (a tree still loading when the next request comes).
constexpr char kAnsweringEngine[] = R"sh(d="$(dirname "$0")"
n=$(( $(cat "$d/runs" 2>/dev/null || echo 0) + 1 ))
echo $n > "$d/runs"
log="$d/stdin-$n.txt"
: > "$log"
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$log"
  key=$(printf %s "$line" | tr ' ' '_')
  if [ -f "$d/reply.$key" ]; then cat "$d/reply.$key"; fi
  if [ -f "$d/fail.$key" ]; then
    if [ -f "$d/slow.$key" ]; then IFS= read -r next; printf '%s\n' "$next" >> "$log"; fi
    cat "$d/fail.$key" >&2
    exit 1
  fi
done
)sh";

// A folder whose tree the engine cannot load ends the engine: the box says why, the
// folder closes with nothing listed, every listed folder stays, and a new engine takes
// the request the ended one left unanswered and every one after; opening the folder
// again asks again. A root that cannot be listed ends the loading.
TEST_F(SnapshotTree, AFolderThatCannotBeListedSaysWhyAndTheRestStaysBrowsable) {
  folder.installScript(kAnsweringEngine);
  auto put = [&](const QString& name, const QByteArray& bytes) {
    QFile f(folder.file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  auto run = [&](int n) {
    QFile f(folder.file(QStringLiteral("stdin-%1.txt").arg(n)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray why = "Loading <tree/sub-huge>: <tree/sub-huge> holds more than 2000000 entries, more than a "
                         "backup stores in one folder\n";
  put("reply.S_s", replyLine("S s", QJsonObject{{"tree", "root"}}));
  put("reply.T_root", replyLine("T root", QJsonArray{entry("huge", "dir", 0, 0, "sub-huge"),
                                                     entry("fine", "dir", 0, 0, "sub-fine"),
                                                     entry("other", "dir", 0, 0, "sub-other")}));
  put("reply.T_sub-fine", replyLine("T sub-fine", QJsonArray{entry("inner.txt", "file", 1)}));
  put("reply.T_sub-other", replyLine("T sub-other", QJsonArray{entry("deep", "dir", 0, 0, "sub-deep")}));
  put("fail.T_sub-huge", why);
  put("slow.T_sub-huge", "");

  SnapshotTreeWidget tree;
  QSignalSpy fatal(&tree, &SnapshotTreeWidget::fatalError);
  tree.resize(500, 300);
  tree.show();
  tree.loadSnapshot("V1", "s");
  ASSERT_TRUE(QTest::qWaitFor([&] { return tree.topLevelItemCount() == 3; }, 10000)) << run(1).toStdString();
  QTreeWidgetItem* huge = tree.topLevelItem(0);
  QTreeWidgetItem* fine = tree.topLevelItem(1);
  QTreeWidgetItem* other = tree.topLevelItem(2);

  QStringList shown;
  pellory::testing::onModalBox([&](QMessageBox* box) {
    shown << box->text().split(QLatin1Char('\n')).first() << box->detailedText();
    pellory::testing::settle();
    pellory::testing::saveScreenshot(box, "snapshot-tree-folder-not-listed");
  });
  // The second folder is asked for while the engine still loads the first.
  huge->setExpanded(true);
  fine->setExpanded(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 10000)) << run(1).toStdString();
  EXPECT_EQ(run(1), "pw\nS s\nT root\nT sub-huge\nT sub-fine\n");
  EXPECT_EQ(shown.join('|'), "Couldn't retrieve file list for this snapshot!|" + QString::fromUtf8(why) +
                                 "\nexit code 1");
  EXPECT_FALSE(huge->isExpanded());
  EXPECT_EQ(huge->data(0, SnapshotTreeWidget::LoadStateRole).toInt(), SnapshotTreeWidget::NotListed);
  ASSERT_EQ(huge->childCount(), 1);
  EXPECT_EQ(huge->child(0)->text(0), "Loading...");
  EXPECT_FALSE(tree.isLoading());
  EXPECT_TRUE(tree.isEnabled());
  EXPECT_EQ(tree.findChild<WaitingSpinnerWidget*>(), nullptr);
  EXPECT_EQ(fatal.count(), 0);

  // The new engine has the request the ended one left, and the ones after it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fine->childCount() == 1 && fine->child(0)->text(0) == "inner.txt"; },
                              10000))
      << run(2).toStdString();
  other->setExpanded(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return other->childCount() == 1 && other->child(0)->text(0) == "deep"; },
                              10000))
      << run(2).toStdString();
  EXPECT_EQ(tree.topLevelItemCount(), 3);
  EXPECT_EQ(fine->data(0, SnapshotTreeWidget::LoadStateRole).toInt(), SnapshotTreeWidget::Listed);
  EXPECT_EQ(run(2), "pw\nT sub-fine\nT sub-other\n");
  pellory::testing::settle();
  pellory::testing::saveScreenshot(&tree, "snapshot-tree-after-a-folder-not-listed");
  huge->setExpanded(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return run(2) == "pw\nT sub-fine\nT sub-other\nT sub-huge\n"; }, 10000))
      << run(2).toStdString();
  EXPECT_EQ(huge->data(0, SnapshotTreeWidget::LoadStateRole).toInt(), SnapshotTreeWidget::ListingRequested);

  put("reply.S_t", replyLine("S t", QJsonObject{{"tree", "bad-root"}}));
  put("fail.T_bad-root", "Loading <tree/bad-root>: gone\n");
  SnapshotTreeWidget rootless;
  QSignalSpy ended(&rootless, &SnapshotTreeWidget::fatalError);
  shown.clear();
  pellory::testing::onModalBox([&](QMessageBox* box) { shown << box->detailedText(); });
  rootless.loadSnapshot("V1", "t");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, 10000));
  EXPECT_EQ(shown.join('|'), "Loading <tree/bad-root>: gone\n\nexit code 1");
  EXPECT_FALSE(rootless.isLoading());
  EXPECT_EQ(rootless.findChild<WaitingSpinnerWidget*>(), nullptr);
  EXPECT_EQ(rootless.topLevelItemCount(), 0);
  EXPECT_EQ(run(3), "pw\nS t\nT bad-root\n");
  EXPECT_EQ(run(4), "");  // no engine after it
}

// What the warnings the log gets.
struct WarningLog {
  WarningLog() {
    lines().clear();
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtWarningMsg) lines() << text;
    });
  }
  ~WarningLog() { qInstallMessageHandler(previous); }
  static QStringList& lines() {
    static QStringList l;
    return l;
  }
  QtMessageHandler previous;
};

// A warning on standard error while the list loads (the plain-http one, say) goes to the
// log and the listing goes on; only a listing that failed is "Couldn't retrieve file
// list for this snapshot!".
TEST_F(SnapshotTree, AWarningGoesToTheLogAndOnlyAFailedListingIsAnError) {
  pellory::testing::BoxCloser boxes;
  {
    WarningLog log;
    folder.installScript(
        "echo 'Warning: the server address uses plain http://' >&2\n"
        "cat > \"$(dirname \"$0\")/stdin.txt\"\n");
    SnapshotTreeWidget tree;
    tree.loadSnapshot("V1", "s");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return log.lines().contains("snapshot file list: Warning: the server address uses plain http://"); },
        10000))
        << log.lines().join('|').toStdString();
    tree.infoServerMessage(replyLine("S s", QJsonObject{{"tree", "root"}}));
    tree.infoServerMessage(replyLine("T root", QJsonArray{entry("a.txt", "file", 5)}));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_FALSE(tree.isLoading());
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.boxes, QStringList{});
  }
  folder.installScript("echo 'Warning: plain http' >&2\necho 'listing failed' >&2\nexit 3\n");
  SnapshotTreeWidget failing;
  QSignalSpy fatal(&failing, &SnapshotTreeWidget::fatalError);
  failing.loadSnapshot("V1", "s");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fatal.count() == 1; }, 10000));
  ASSERT_EQ(boxes.boxes.size(), 1) << boxes.boxes.join('|').toStdString();
  EXPECT_EQ(boxes.boxes[0],
            "Couldn't retrieve file list for this snapshot! | Warning: plain http\nlisting failed\n\nexit code 3");
}

TEST_F(SnapshotTree, ResetWhileTheFirstListingIsAwaited) {
  SnapshotTreeWidget tree;
  QSignalSpy done(&tree, &SnapshotTreeWidget::loadingCompleted);
  tree.loadSnapshot("V1", "s");
  tree.resetTree();
  EXPECT_EQ(done.count(), 1);
  EXPECT_FALSE(tree.isEnabled());
  EXPECT_EQ(tree.topLevelItemCount(), 0);
  EXPECT_TRUE(tree.currentSnapshotId().isEmpty());
  // A late reply of the ended child names nothing pending any more.
  tree.infoServerMessage(replyLine("S s", QJsonObject{{"tree", "root"}}));
  EXPECT_TRUE(tree.pendingRequests().isEmpty());
}

}  // namespace
}  // namespace pellory::vaults

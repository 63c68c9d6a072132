// The job log as "job-detail" prints it: how lines become entries, how the model shows
// them (colours, weights, wrapped heights) and what Ctrl+C copies.
#include "pellory/mainwindow/joblog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>

#include "pellory/core/format.h"

namespace pellory::mainwindow {
namespace {

TEST(JobLogParse, LinesBecomeEntriesAsTheServerWroteThem) {
  struct Case {
    const char* line;
    qint64 time;
    QChar severity;
    QString message;
  } cases[] = {
      {"100|I|ok", 100, 'I', "ok"},
      {"200|W|a|b", 200, 'W', "a|b"},  // the message is all after the second bar
      {"300|E|fail\r", 300, 'E', "fail\r"},  // a carriage return stays
      {"  -42x|E|m", -42, 'E', "m"},         // atoi: blanks, sign, digits up to the first other byte
      {"+7|I|", 7, 'I', ""},
      {"abc|I|m", 0, 'I', "m"},
      {"4294967396|I|m", 100, 'I', "m"},  // a 32-bit value: 2^32 + 100 wraps
      {"5||none", 5, QChar(), "none"},
      {"9|\xc3\xa9t\xc3\xa9|m", 9, QChar(0xe9), "m"},  // the first UTF-16 unit of the letter field
      {"only one|bar", 0, QChar(), ""},                // fewer than three fields: defaults
      {"no bars at all", 0, QChar(), ""},
  };
  for (const Case& c : cases) {
    const QVector<JobLogEntry> e = parseJobLog(QByteArray(c.line));
    ASSERT_EQ(e.size(), 1) << c.line;
    EXPECT_EQ(e[0].time, c.time) << c.line;
    EXPECT_EQ(e[0].severity, c.severity) << c.line;
    EXPECT_EQ(e[0].message, c.message) << c.line;
  }
  EXPECT_TRUE(parseJobLog("").isEmpty());
  EXPECT_TRUE(parseJobLog("\n\n\n").isEmpty());
  const QVector<JobLogEntry> three = parseJobLog("100|I|ok\n\n200|W|a|b\n300|E|fail\n");
  ASSERT_EQ(three.size(), 3);
  EXPECT_EQ(three[2].message, "fail");
}

TEST(JobLogModel, InformationNormalWarningRedErrorBoldRed) {
  QTreeView view;
  ReportDataModel* model = installJobLog(&view, "100|I|ok\n200|W|a|b\n300|E|fail\n400|X|odd\nshort\n");
  ASSERT_EQ(model->rowCount(), 5);
  EXPECT_EQ(model->columnCount(), 2);
  EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
  const QColor normal = QApplication::palette("QTreeView").color(QPalette::Text);
  const QColor red = QColor::fromRgbF(1, 0, 0, 1);
  struct Row {
    QColor colour;
    bool bold;
    QString message;
  } rows[] = {{normal, false, "ok"}, {red, false, "a|b"}, {red, true, "fail"}, {red, false, "odd"}, {red, false, ""}};
  for (int r = 0; r < 5; ++r) {
    const QModelIndex m = model->index(r, 1);
    EXPECT_EQ(m.data(Qt::ForegroundRole).value<QColor>(), rows[r].colour) << r;
    EXPECT_EQ(m.data(Qt::FontRole).value<QFont>().bold(), rows[r].bold) << r;
    EXPECT_EQ(m.data().toString(), rows[r].message) << r;
    EXPECT_EQ(model->index(r, 0).data(Qt::ForegroundRole).value<QColor>(), normal);
  }
  EXPECT_EQ(model->index(0, 0).data().toString(), formatUnixTime(100));
  EXPECT_EQ(model->index(4, 0).data().toString(), formatUnixTime(0));  // the epoch for a short line
  EXPECT_FALSE(model->index(5, 0).data().isValid());
  EXPECT_FALSE(model->index(0, 2).data().isValid());
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Time");
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Message");
  EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
  // The time column is as wide as the first row's time text needs, plus 16.
  const QRect r = QFontMetrics(QApplication::font()).boundingRect(formatUnixTime(100));
  EXPECT_EQ(view.columnWidth(0), r.right() - r.left() + 16);
}

// A command's line that wrote over itself shows each of its states on a line of its
// own within its entry; a line ended by a carriage return is its text alone. The entry
// keeps the message as the server holds it.
TEST(JobLogModel, ALineThatWroteOverItselfShowsEachStateOnALineOfItsOwn) {
  QTreeView view;
  ReportDataModel* model = installJobLog(&view, "100|I|10%\r20%\r\n200|I|done\r\n300|I|\r\r\n");
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->index(0, 1).data().toString(), "10%\n20%");
  EXPECT_EQ(model->index(1, 1).data().toString(), "done");
  EXPECT_EQ(model->index(2, 1).data().toString(), "");
  EXPECT_EQ(model->entries()[0].message, "10%\r20%\r");
  const int lineHeight = model->index(1, 1).data(Qt::SizeHintRole).toSize().height();
  EXPECT_GE(model->index(0, 1).data(Qt::SizeHintRole).toSize().height(),
            lineHeight + QFontMetrics(QApplication::font()).lineSpacing());
}

TEST(JobLogTimes, TheSameTextsAsOneAtATimeAcrossTheYear) {
  LocalTimeTexts texts;
  for (quint32 t : {0u, 100u, 1700000000u, 1711846799u, 1711846800u, 1711850400u, 1729990800u, 1729994400u,
                    4294967295u}) {
    EXPECT_EQ(texts.text(t), formatUnixTime(t)) << t;
  }
  for (quint32 t = 1700000000u; t < 1700000000u + 400u * 86400u; t += 3607u) ASSERT_EQ(texts.text(t), formatUnixTime(t)) << t;
}

TEST(JobLogModel, NarrowerColumnsMeasureTallerRowsAfterTheQueuedReset) {
  QTreeView view;
  const QByteArray longLine = "1|I|" + QByteArray("word ").repeated(60) + "\n";
  ReportDataModel* model = installJobLog(&view, longLine);
  view.header()->setStretchLastSection(false);
  view.resize(800, 400);
  view.show();
  view.setColumnWidth(1, 600);
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->wrapWidth(1) == 597; }));
  const int wide = model->index(0, 1).data(Qt::SizeHintRole).toSize().height();
  view.setColumnWidth(1, 150);
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->wrapWidth(1) == 147; }));
  const int narrow = model->index(0, 1).data(Qt::SizeHintRole).toSize().height();
  EXPECT_GT(narrow, wide * 2);
  model->emitReset(7, 2);  // below 8 pixels the measure stops at 5
  EXPECT_EQ(model->wrapWidth(0), 5);
  EXPECT_EQ(model->wrapWidth(1), 5);
}

// A column drag is many resizes before the event loop turns: the long log is measured
// again once, at the last widths, not once per step (100,000 lines froze for seconds).
TEST(JobLogModel, ResizesOfOneDragMeasureTheRowsOnce) {
  QTreeView view;
  QByteArray log;
  for (int i = 0; i < 200; ++i) log += "1|I|" + QByteArray("word ").repeated(20) + "\n";
  ReportDataModel* model = installJobLog(&view, log);
  view.header()->setStretchLastSection(false);
  view.resize(800, 400);
  view.show();
  QCoreApplication::processEvents();
  int resets = 0;
  QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  for (int w = 300; w <= 600; w += 10) view.setColumnWidth(1, w);
  view.setColumnWidth(0, 90);
  ASSERT_TRUE(QTest::qWaitFor([&] { return resets > 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(model->wrapWidth(1), 597);
  EXPECT_EQ(model->wrapWidth(0), 87);
  // A later drag is measured again.
  view.setColumnWidth(1, 200);
  ASSERT_TRUE(QTest::qWaitFor([&] { return resets == 2; }));
  EXPECT_EQ(model->wrapWidth(1), 197);
}

TEST(JobLogCopy, SelectedRowsAsTabbedLinesInRowOrder) {
  QTreeViewWithRowCopy view;
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  ReportDataModel* model = installJobLog(&view, "1|I|a\n2|I|b\n3|W|c\n4|I|d\n5|E|e\n6|I|f\n");
  QApplication::clipboard()->setText("before");
  QTest::keySequence(&view, QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(), "");  // nothing selected
  auto* sel = view.selectionModel();
  sel->select(model->index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  sel->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::keySequence(&view, QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(), formatUnixTime(3) + "\tc\n" + formatUnixTime(6) + "\tf");
}

}  // namespace
}  // namespace pellory::mainwindow

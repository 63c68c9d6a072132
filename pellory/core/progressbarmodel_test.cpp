/*
 * Exercises ProgressBarModel and LineBuffer in three ways: lines, chunks and exit codes handed
 * straight to a model, random batches compared with line-by-line reading, and real child processes
 * driven by shell scripts. The in-memory tests call the model's slots themselves and need no event
 * loop. The run tests install a script in a fresh folder, start it through the model and let
 * events run until `finished` is set. Expected sizes are built with formatByteSize, so the tests
 * do not depend on how it words a size.
 */
#include "pellory/core/progressbarmodel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <random>

#include "pellory/core/format.h"
#include "pellory/core/linebuffer.h"
#include "pellory/testing/gui_test.h"

namespace pellory {
namespace {

// The engine's progress line: elapsed|percent|rate|bytes done|bytes total|items done|
// items total|errors|sent|received|remaining.
QString progress(const QString& bytesDone, const QString& bytesTotal, const QString& itemsDone,
                 const QString& itemsTotal, const QString& errors = QStringLiteral("0")) {
  // Everything except the byte counts, item counts and errors is fixed, so the percent text reads
  // 50% whatever the counts say. That keeps the text apart from the bar: 3 of 4 items moves a bar
  // of range 0 to 100 to 75 while the items text still says [50%].
  return QStringLiteral("CONTROL PROGRESS 12|50%|1.5 MB|%1|%2|%3|%4|%5|2048|1024|00:10")
      .arg(bytesDone, bytesTotal, itemsDone, itemsTotal, errors);
}

// A start resets the position, the scale and the status, but not what the job has already
// announced about itself. The key's 36 characters are the length of a hyphenated UUID without
// braces.
TEST(ProgressBarModel, NewModelAndStart) {
  ProgressBarModel m(QStringLiteral("S1"), QStringLiteral("V1"));
  EXPECT_EQ(m.key.size(), 36);
  EXPECT_EQ(m.scaleMax, 100);
  EXPECT_EQ(m.maximum, 0);
  EXPECT_EQ(m.etaText, "-");
  EXPECT_EQ(m.transferText, "-");

  // These values are set before the start so that the checks below can tell what commandStarted
  // resets from what it keeps. The scale of 7 must go back to 100, while the range of 10 to 20
  // must survive.
  m.handleOutputLine(QStringLiteral("CONTROL RANGE 10 20"));
  m.handleOutputLine(QStringLiteral("CONTROL JOBREF J-1"));
  m.transferText = QStringLiteral("kept");
  m.scaleMax = 7;
  QSignalSpy moved(&m, &ProgressBarModel::progressBarMoved);
  QSignalSpy started(&m, &ProgressBarModel::didStart);
  m.commandStarted();
  ASSERT_EQ(moved.count(), 1);
  EXPECT_TRUE(moved.at(0).at(0).toBool());
  EXPECT_EQ(started.count(), 1);
  EXPECT_EQ(m.value, 0);
  EXPECT_EQ(m.maximum, 100);
  EXPECT_EQ(m.scaleMax, 100);
  EXPECT_EQ(m.statusText, "Starting...");
  EXPECT_TRUE(m.started);
  EXPECT_FALSE(m.finished);
  EXPECT_GT(m.startTime, 0);
  // What a start leaves alone: the range, the job reference and the transfer text.
  EXPECT_EQ(m.rangeLow, 10);
  EXPECT_EQ(m.rangeHigh, 20);
  EXPECT_EQ(m.jobRef, "J-1");
  EXPECT_EQ(m.transferText, "kept");
}

// One row of the table below. A null text (`{}`) means that the row does not check that field,
// while an empty one (`""`) is compared, so the two must not be exchanged.
struct LineCase {
  const char* name;
  QStringList lines;
  double value;
  double maximum;
  QString status;
  QString items;
  QString eta;
};

// The bar goes to low + ratio * (high - low): with the range 5 to 100 and 50 of 100 bytes that is
// 5 + 0.5 * 95 = 52.5. Bytes give the ratio when their total is known, otherwise the items do. The
// items text counts one above the engine on both sides, so 1 done of 2 reads as item 2 of 3. Done
// above total gives value 0 and maximum 0, the unknown position.
TEST(ProgressBarModel, LineTable) {
  const QString b50 = formatByteSize(50), b100 = formatByteSize(100), b0 = formatByteSize(0);
  const QList<LineCase> cases = {
      {"no range yet: the bar stays while the texts move",
       {progress("50", "100", "1", "2")}, 0, 100, "Working...",
       QStringLiteral("[50%] Item 2 (%1) of 3 (%2)").arg(b50, b100), "00:10"},
      {"range 5 to 100, half the bytes",
       {"CONTROL RANGE 5 100", progress("50", "100", "1", "2")}, 52.5, 100, "Working...", {}, "00:10"},
      {"the scale of CONTROL MAX is the maximum",
       {"CONTROL MAX 200", "CONTROL RANGE 0 200", progress("50", "100", "1", "2")}, 100, 200, "Working...", {}, {}},
      {"one number does not change the range",
       {"CONTROL RANGE 0 100", "CONTROL RANGE 5", progress("50", "100", "0", "0")}, 50, 100, {}, {}, {}},
      {"no bytes: the items give the ratio",
       {"CONTROL RANGE 0 100", progress("0", "0", "3", "4")}, 75, 100, {}, {}, {}},
      {"no bytes and no items: ratio 0",
       {"CONTROL RANGE 0 100", progress("0", "0", "0", "0")}, 0, 100, {}, {}, {}},
      {"more items done than total: position unknown",
       {"CONTROL RANGE 0 100", "CONTROL SET 30", progress("50", "100", "5", "4")}, 0, 0, "Working...",
       QStringLiteral("Item 6 (%1)").arg(b50), "-"},
      {"more bytes done than total: position unknown",
       {progress("150", "100", "1", "4")}, 0, 0, {}, QStringLiteral("Item 2 (%1)").arg(formatByteSize(150)), "-"},
      {"errors are counted in the items text",
       {progress("0", "0", "0", "0", "3")}, 0, 100, {},
       QStringLiteral("[50%] Item 1 (%1) of 1 (%1) 3 errors").arg(b0), {}},
      {"one error is one", {progress("0", "0", "0", "0", "1")}, 0, 100, {},
       QStringLiteral("[50%] Item 1 (%1) of 1 (%1) 1 error").arg(b0), {}},
      {"ten fields change nothing, not even the status",
       {"CONTROL SET 40", "CONTROL PROGRESS 1|2|3|4|5|6|7|8|9|10"}, 40, 100, "", "-", "-"},
      {"bad numbers read as 0",
       {"CONTROL SET forty", progress("x", "100", "y", "2")}, 0, 100, "Working...",
       QStringLiteral("[50%] Item 1 (%1) of 3 (%2)").arg(b0, b100), {}},
      {"unknown lines, CONTROL lines without their blank included, become the status",
       {"CONTROL SET 10", "CONTROL MAXIMUM", "hello"}, 10, 100, "hello", "-", "-"},
      {"a line that writes over itself shows its last state", {"10%\r20%"}, 0, 100, "20%", {}, {}},
      {"a line ended by a carriage return and a line feed is its text", {"done\r"}, 0, 100, "done", {}, {}},
      {"carriage returns alone change nothing", {"hello", "\r\r"}, 0, 100, "hello", {}, {}},
      {"a control line after a carriage return is text", {"CONTROL SET 10", "x\rCONTROL SET 90"}, 10, 100,
       "CONTROL SET 90", {}, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressBarModel m;
    // The model is not started here, because a start would put "Starting..." in the status and
    // hide whether a line left it empty. The maximum that a start would set is given by hand, or
    // an untouched bar would look like the unknown position.
    m.maximum = 100;
    for (const QString& line : c.lines) m.handleOutputLine(line);
    EXPECT_DOUBLE_EQ(m.value, c.value);
    EXPECT_DOUBLE_EQ(m.maximum, c.maximum);
    if (!c.status.isNull()) {
      EXPECT_EQ(m.statusText, c.status);
    }
    if (!c.items.isNull()) {
      EXPECT_EQ(m.itemsText, c.items);
    }
    if (!c.eta.isNull()) {
      EXPECT_EQ(m.etaText, c.eta);
    }
  }
}

// The engine's last progress line comes before its last items; a job that succeeded
// did them all, and its line says so. One that failed or was cancelled keeps where it got.
TEST(ProgressBarModel, AFinishedJobsLineCountsEveryItem) {
  const QString b40 = formatByteSize(40), b50 = formatByteSize(50);
  for (const auto& [exitCode, cancel, items] :
       std::initializer_list<std::tuple<int, bool, QString>>{
           {0, false, QStringLiteral("[100%] Item 50 (%1) of 50 (%1)").arg(b50)},
           {1, false, QStringLiteral("[50%] Item 49 (%1) of 50 (%2)").arg(b40, b50)},
           {0, true, QStringLiteral("[50%] Item 49 (%1) of 50 (%2)").arg(b40, b50)}}) {
    ProgressBarModel m;
    m.commandStarted();
    // 48 of 49 items reads as item 49 of 50 while the job runs. On success the text moves to the
    // totals, item 50 of 50 with 50 of 50 bytes and 100%.
    m.handleOutputLine(progress("40", "50", "48", "49"));
    // The flag alone decides this: with exit code 0 the cancelled job still keeps its last counts.
    m.cancelAttempted = cancel;
    m.commandFinished(CommandOutput{exitCode, {}, {}});
    EXPECT_EQ(m.itemsText, items) << exitCode << cancel;
  }
}

TEST(ProgressBarModel, ProgressSignalsAndTransfer) {
  ProgressBarModel m;
  QSignalSpy moved(&m, &ProgressBarModel::progressBarMoved);
  QSignalSpy texts(&m, &ProgressBarModel::textUpdated);
  m.handleOutputLine(QStringLiteral("CONTROL RANGE 0 100"));
  // A range line is only stored. It takes effect with the next progress line, so it emits neither
  // signal.
  EXPECT_EQ(moved.count() + texts.count(), 0);
  m.handleOutputLine(progress("50", "100", "1", "2"));
  // An assertion that stops the test, since taking the first signal from an empty spy is not
  // valid. Taking it also empties the spy, so the next count starts from 0.
  ASSERT_EQ(moved.count(), 1);
  EXPECT_FALSE(moved.takeFirst().at(0).toBool());
  EXPECT_EQ(texts.count(), 1);
  EXPECT_EQ(m.speedText, "1.5 MB/s");
  EXPECT_EQ(m.transferText, QStringLiteral("Sent %1, Received %2").arg(formatByteSize(2048), formatByteSize(1024)));
  // 5 bytes done of 1 is inconsistent, which makes the position unknown.
  m.handleOutputLine(progress("5", "1", "1", "2"));
  ASSERT_EQ(moved.count(), 1);
  EXPECT_TRUE(moved.takeFirst().at(0).toBool());  // the unknown position is shown at once
  m.handleOutputLine(QStringLiteral("CONTROL MAX 50"));
  EXPECT_TRUE(moved.takeFirst().at(0).toBool());
  EXPECT_EQ(m.maximum, 50);
  // Once a cancel was asked for, a progress line sets "Cancelling..." where it would set
  // "Working...".
  m.cancelAttempted = true;
  m.handleOutputLine(progress("1", "2", "0", "1"));
  EXPECT_EQ(m.statusText, "Cancelling...");
}

// Each state of a line that writes over itself is a text of its own, in order: a view
// that lists the job's texts shows them one under the other.
TEST(ProgressBarModel, EachStateOfALineThatWritesOverItselfIsShownInTurn) {
  ProgressBarModel m;
  QStringList shown;
  // The connection is direct, so the lambda runs inside each emission and reads the status as it
  // was at that moment, before the next state replaces it.
  QObject::connect(&m, &ProgressBarModel::textUpdated, [&] { shown << m.statusText; });
  // The carriage return just before the line feed adds no empty state, so three texts are expected
  // and not four.
  m.handleLineBatch(QByteArray("10%\r20%\r\nnext\n"));
  EXPECT_EQ(shown, (QStringList{"10%", "20%", "next"}));
}

TEST(ProgressBarModel, ChunksOfWholeLines) {
  ProgressBarModel m;
  m.statusText = QStringLiteral("before");
  QSignalSpy texts(&m, &ProgressBarModel::textUpdated);
  // An empty chunk and a chunk of nothing but line feeds must leave the status alone and emit
  // nothing.
  m.commandText(QByteArray());
  m.commandText(QByteArray("\n\n\n"));
  EXPECT_EQ(texts.count(), 0);
  EXPECT_EQ(m.statusText, "before");

  m.commandText(QByteArray("CONTROL SET 40\nlog text from the job\n"));
  EXPECT_EQ(m.value, 40);
  EXPECT_EQ(m.statusText, "log text from the job");

  m.commandText(QByteArray("\nCONTROL JOBREF abc"));  // the leading empty piece is a line too
  EXPECT_EQ(m.statusText, "");
  EXPECT_EQ(m.jobRef, "abc");
  // A chunk without a final line feed is read at once as a whole line; nothing is held back for
  // the next chunk. The bytes are UTF-8, so a multi-byte character must come out as one.
  m.commandText(QByteArray("caf\xc3\xa9 \xe2\x9c\x93"));
  EXPECT_EQ(m.statusText, QString::fromUtf8("caf\xc3\xa9 \xe2\x9c\x93"));
}

TEST(ProgressBarModel, FinishShowsSuccessOnlyForExitCodeZero) {
  {
    ProgressBarModel m;
    m.commandStarted();
    m.handleOutputLine(QStringLiteral("CONTROL SET 30"));
    QSignalSpy finished(&m, &ProgressBarModel::didFinish);
    // A default CommandOutput counts as exit code 0, which fills the bar from 30 to 100.
    m.commandFinished(CommandOutput{});
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(m.finished);
    EXPECT_FALSE(m.failed);
    EXPECT_EQ(m.value, 100);
    EXPECT_EQ(m.maximum, 100);
    EXPECT_GT(m.endTime, 0);
  }
  {
    ProgressBarModel m;
    m.commandStarted();
    m.handleOutputLine(QStringLiteral("CONTROL SET 30"));
    // On failure the bar stays where it was, and the error text becomes the status with its
    // surrounding blanks and line feed trimmed.
    m.commandFinished(CommandOutput{3, {}, "  Could not open the vault\n"});
    EXPECT_TRUE(m.finished);
    EXPECT_TRUE(m.failed);
    EXPECT_EQ(m.exitCode, 3);
    EXPECT_EQ(m.value, 30);
    EXPECT_EQ(m.statusText, "Could not open the vault");
  }
  {
    // A job of the dispatcher ends with a code and nothing else; an unknown position
    // becomes a stopped bar, not a running one.
    ProgressBarModel m;
    m.commandStarted();
    // 5 bytes of 1 puts value and maximum at 0. The failed end must raise the maximum to 100,
    // because 0 of 0 would still read as unknown.
    m.handleOutputLine(progress("5", "1", "1", "2"));
    m.commandFinished(CommandOutput{1, {}, {}});
    EXPECT_TRUE(m.failed);
    EXPECT_EQ(m.value, 0);
    EXPECT_EQ(m.maximum, 100);
    EXPECT_EQ(m.statusText, "Failed (exit code 1)");
  }
}

// What a model shows, in one text.
QString shown(const ProgressBarModel& m) {
  // The key and the times are left out, as the two models compared are separate jobs.
  // QString::number keeps six significant digits, so differences below that do not count.
  return QStringList{QString::number(m.value), QString::number(m.maximum), QString::number(m.scaleMax),
                     QString::number(m.rangeLow), QString::number(m.rangeHigh), m.statusText, m.etaText,
                     m.itemsText, m.speedText, m.transferText, m.jobRef}
      .join(QLatin1Char('|'));
}

// Compares the batch reader, which may skip lines, with the plain reader on the same input. The
// pool mixes lines that replace each other's effects with lines whose effect must last, such as a
// range or a job reference, so a wrongly skipped line shows up as a different end state.
TEST(ProgressBarModel, ABatchEndsWhereLineByLineEnds) {
  const QList<QByteArray> pool = {
      progress("10", "100", "1", "5").toUtf8(),
      progress("90", "100", "4", "5").toUtf8(),
      progress("0", "0", "3", "4").toUtf8(),
      progress("150", "100", "9", "5", "2").toUtf8(),  // inconsistent: position unknown
      "CONTROL PROGRESS 1|2|3|4|5|6|7|8|9|10",          // short: no effect
      "CONTROL SET 33",
      "CONTROL MAX 250",
      "CONTROL RANGE 5 100",
      "CONTROL RANGE 7",
      "CONTROL JOBREF J-77",
      "Backing up /home/a.txt",
      "Warning: file changed\r",
      "",
  };
  // The fixed seed gives the same 500 batches on each run, so a failing batch, which is printed,
  // can be reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    const int n = 1 + static_cast<int>(rng() % 25);
    QByteArray batch;
    QList<QByteArray> lines;
    for (int i = 0; i < n; ++i) {
      lines.append(pool[static_cast<int>(rng() % pool.size())]);
      batch += lines.back() + '\n';
    }
    // About one round in four runs with a cancel asked for, since that changes the status a
    // progress line sets. Both models must get the same flag.
    const bool cancelled = rng() % 4 == 0;
    ProgressBarModel one, many;
    one.cancelAttempted = many.cancelAttempted = cancelled;
    one.commandStarted();
    many.commandStarted();
    for (const QByteArray& l : lines) one.handleOutputLine(QString::fromUtf8(l));
    many.handleLineBatch(batch);
    ASSERT_EQ(shown(many), shown(one)) << batch.toStdString();
  }
}

// Cuts the stream into three parts at many pairs of places and expects the same lines each time,
// from both ways of feeding. The stream is 56 bytes long, and a cut at 30 falls between the
// carriage return and the line feed. The carriage return stays part of the line.
TEST(LineBuffer, EverySplitGivesTheSameLines) {
  const QByteArray stream("DCONTROL ALLOWFILENAMES allow\r\n\nsecond line\nunterminated");
  const QList<QByteArray> expected = {"DCONTROL ALLOWFILENAMES allow\r", "", "second line", "unterminated"};
  for (int cut = 0; cut <= stream.size(); ++cut) {
    // Starting at the first cut makes the middle part empty at times, so empty reads are covered
    // too. The step of 7 keeps the number of pairs small.
    for (int cut2 = cut; cut2 <= stream.size(); cut2 += 7) {
      for (const bool inPlace : {false, true}) {
        LineBuffer buffer;
        QList<QByteArray> got;
        // A line handed over in place is copied to be kept.
        auto onLine = [&](const QByteArray& line) { got.append(QByteArray(line.constData(), line.size())); };
        for (const QByteArray& part : {stream.left(cut), stream.mid(cut, cut2 - cut), stream.mid(cut2)}) {
          if (inPlace) buffer.feedInPlace(part, onLine);
          else buffer.feed(part, onLine);
        }
        // The last line has no line feed, so it never reaches the callback and has to be taken out
        // as the rest.
        got.append(buffer.takeRest());
        EXPECT_EQ(got, expected) << "cut at " << cut << " and " << cut2 << (inPlace ? " in place" : "");
      }
    }
  }
}

// Five blocks of 1 MiB without a line feed must be handed over once, as a piece larger than the
// limit, and what remains must be below the limit. Memory thus stays bounded for a child that
// never ends its line.
TEST(LineBuffer, AnEndlessLineIsHandedOverInPieces) {
  LineBuffer buffer;
  int lines = 0;
  const QByteArray block(1024 * 1024, 'x');
  for (int i = 0; i < 5; ++i) buffer.feed(block, [&](const QByteArray& line) {
    ++lines;
    EXPECT_GT(line.size(), LineBuffer::kMaxPending);
  });
  EXPECT_EQ(lines, 1);
  EXPECT_LT(buffer.takeRest().size(), LineBuffer::kMaxPending);
}

// Each test gets its own install folder, whose script stands in for the engine.
class ProgressBarModelRun : public ::testing::Test {
 protected:
  testing::InstallFolder folder;

  // Runs the event loop while it waits, since the child's output and end arrive through it. Gives
  // false when 60 seconds pass without an end.
  static bool waitFinished(ProgressBarModel& m) {
    return QTest::qWaitFor([&] { return m.finished; }, 60000);
  }
  // Runs a restore for the model and waits for its end.
  static bool runToEnd(ProgressBarModel& m) {
    CommandInput in;
    in.args = QStringList{"cmd", "-Action", "restore"};
    m.start(in);
    return waitFinished(m);
  }
};

TEST_F(ProgressBarModelRun, LinesSplitAcrossReadsAreReadWhole) {
  // The first read ends inside a line; the child writes the rest only once the model
  // has shown the line before it.
  folder.installScript(
      "printf 'first\\nCONTROL SE'\n"
      "while [ ! -e go ]; do sleep 0.01; done\n"
      "printf 'T 40\\n'\n"
      "printf 'CONTROL JOBREF J-9'\n"
      "printf 'warn' >&2\n"
      "exit 0\n");
  ProgressBarModel m;
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "restore"};
  m.start(in);
  // The key is compared with the input's own environment, which is why this test builds the input
  // itself and does not use runToEnd.
  EXPECT_EQ(m.terminationKey, in.env.value("QUARN_TERMINATE"));
  // True as soon as start returns, before any event has been handled.
  EXPECT_TRUE(m.started);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.statusText != "Starting..."; }, 60000));
  // Only the whole first line may show; the piece "CONTROL SE" must wait for its other half, "T
  // 40".
  ASSERT_EQ(m.statusText, "first");
  // Creating this file ends the script's waiting loop, so the second half is certain to come in a
  // later read.
  QFile go(folder.file("go"));
  ASSERT_TRUE(go.open(QIODevice::WriteOnly));
  go.close();
  ASSERT_TRUE(waitFinished(m));
  EXPECT_EQ(m.jobRef, "J-9");  // the unterminated last line counts when the stream ends
  // Text on the error stream becomes the status even when the job succeeds, and does not make it
  // failed.
  EXPECT_EQ(m.statusText, "warn");
  EXPECT_FALSE(m.failed);
  EXPECT_EQ(m.value, 100);
}

TEST_F(ProgressBarModelRun, AFailedChildShowsItsErrorAndNoSuccess) {
  folder.installScript("printf 'CONTROL SET 20\\n'\necho 'The vault is locked' >&2\nexit 4\n");
  ProgressBarModel m;
  ASSERT_TRUE(runToEnd(m));
  EXPECT_TRUE(m.failed);
  EXPECT_EQ(m.exitCode, 4);
  EXPECT_EQ(m.statusText, "The vault is locked");
  EXPECT_EQ(m.value, 20);
}

TEST_F(ProgressBarModelRun, AChildThatCannotStartShowsTheLaunchError) {
  folder.installScript("exit 0\n");
  // The file still exists but has lost its execute permission, so it is the launch that fails and
  // not the lookup.
  QFile::setPermissions(folder.engineFile(), QFile::ReadOwner | QFile::WriteOwner);  // not executable
  ProgressBarModel m;
  // A launch that fails ends the model through `finished` as well, so the wait does not run into
  // its timeout.
  ASSERT_TRUE(runToEnd(m));
  EXPECT_TRUE(m.failed);
  EXPECT_EQ(m.exitCode, 255);
  EXPECT_TRUE(m.statusText.contains("Failed to launch helper binary")) << m.statusText.toStdString();
  EXPECT_NE(m.value, 100);
}

}  // namespace
}  // namespace pellory

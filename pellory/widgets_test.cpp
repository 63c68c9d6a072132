/*
 * Checks the label, spinner and error box of the GUI by driving the real widgets and reading back
 * their state, their painted pixels and the modal box they open, along with the themed icons and
 * the startup report of a missing engine. Since the error box blocks its caller, onErrorBox has to
 * queue its check before the call that opens the box; the check then runs inside the box's own
 * event loop and the box is closed after it. Tests whose suite name starts with Display skip
 * themselves when there is no display, while the others run without asking for one. The label
 * tests measure either the columns that differ from the background or the elisionChanged signal,
 * which is emitted only while painting.
 */
#include "pellory/widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>

#include "pellory/startup.h"
#include "pellory/testing/gui_test.h"
#include "pellory/themedicons.h"

namespace pellory {
namespace {

using testing::hasDisplay;
using testing::saveScreenshot;

TEST(Spinner, StartKeepsTheAngleStopResetsIt) {
  QWidget host;
  host.resize(300, 200);
  WaitingSpinnerWidget spinner(&host);
  EXPECT_EQ(spinner.size(), QSize(80, 80));
  EXPECT_TRUE(spinner.isHidden());
  spinner.start();
  EXPECT_TRUE(spinner.isSpinning());
  // The default radius of 40 gives a square of 80, centred on the host: 300 / 2 - 80 / 2 = 110 and
  // 200 / 2 - 80 / 2 = 60.
  EXPECT_EQ(spinner.pos(), QPoint(110, 60));
  // Turned by hand, with no event loop running in between, so the timer adds no steps and the
  // count is exact.
  for (int i = 0; i < 5; ++i) spinner.rotate();
  // The timer is still active, so this second start leaves the counter alone; only a start from
  // rest sets it to 0.
  spinner.start();
  EXPECT_EQ(spinner.angleCounter(), 5);
  // From 5, the 355th step reaches 360 and wraps to 0, and the remaining 5 steps lead back to 5.
  for (int i = 0; i < 360; ++i) spinner.rotate();
  EXPECT_EQ(spinner.angleCounter(), 5);  // a full turn comes back
  spinner.stop();
  EXPECT_FALSE(spinner.isSpinning());
  EXPECT_TRUE(spinner.isHidden());
  EXPECT_EQ(spinner.angleCounter(), 0);
  spinner.start();
  EXPECT_EQ(spinner.angleCounter(), 0);
  // The timer turns it on its own.
  EXPECT_TRUE(QTest::qWaitFor([&] { return spinner.angleCounter() >= 3; }, 5000));
}

TEST(Spinner, ShowStacksAndHideRemovesOne) {
  QWidget host;
  host.resize(200, 100);
  // Searches again at each call, so no pointer to a spinner that has since been deleted is kept.
  // Direct children only, the same ones hideWaitingSpinner looks through.
  auto spinners = [&] { return host.findChildren<WaitingSpinnerWidget*>(QString(), Qt::FindDirectChildrenOnly); };
  hideWaitingSpinner(&host);  // none yet: nothing happens
  showWaitingSpinner(&host);
  showWaitingSpinner(&host);
  ASSERT_EQ(spinners().size(), 2);
  EXPECT_EQ(spinners()[0]->size(), QSize(50, 50));
  EXPECT_TRUE(spinners()[0]->isSpinning());
  // showWaitingSpinner uses a radius of 25, hence 200 / 2 - 50 / 2 = 75 and 100 / 2 - 50 / 2 = 25.
  EXPECT_EQ(spinners()[0]->pos(), QPoint(75, 25));
  // The spinner is deleted at once rather than later by the event loop, so the count drops without
  // processing events.
  hideWaitingSpinner(&host);
  EXPECT_EQ(spinners().size(), 1);
  hideWaitingSpinner(&host);
  EXPECT_EQ(spinners().size(), 0);
}

// Runs check on the error box once it is up, then closes it.
void onErrorBox(const std::function<void(QMessageBox*)>& check) {
  // A zero timer fires only once an event loop runs, here the one that exec() starts for the box,
  // so this must be queued before the blocking call. The check is captured by copy because the
  // caller's temporary is gone by then; what the check itself captures by reference has to live
  // until the box closes.
  QTimer::singleShot(0, [check] {
    const bool up =
        QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 10000);
    EXPECT_TRUE(up);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A failed assertion leaves only this lambda; the test that queued it goes on.
    ASSERT_NE(box, nullptr);
    check(box);
    // Ends exec(), which lets the blocked caller return. It is reached even when an assertion
    // inside the check returns early, so a failing check does not leave the box open.
    box->done(0);
  });
}

TEST(ErrorBox, ShowsMessageDetailsAndTitle) {
  // Shows that the check really ran; without it, expectations inside a callback that was never
  // called would pass unnoticed.
  bool checked = false;
  onErrorBox([&](QMessageBox* box) {
    EXPECT_EQ(box->text(), QStringLiteral("Could not reach the server.\n") + QString(87, QLatin1Char(' ')));
    EXPECT_EQ(box->detailedText(), "timeout after 30 s");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->windowTitle(), "Error");
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(box->isSizeGripEnabled());
    checked = true;
  });
  showErrorBox(QStringLiteral("Could not reach the server."), QStringLiteral("timeout after 30 s"));
  EXPECT_TRUE(checked);

  checked = false;
  onErrorBox([&](QMessageBox* box) {
    EXPECT_TRUE(box->text().startsWith("Nothing more\n"));
    EXPECT_TRUE(box->detailedText().isEmpty());
    checked = true;
  });
  showErrorBox(QStringLiteral("Nothing more"), QString());
  EXPECT_TRUE(checked);

  // The title is translated while the box is being built, so the translator has to be installed
  // before showErrorBox is called.
  QTranslator german;
  ASSERT_TRUE(german.load(QStringLiteral(":/locale/de_DE/LC_MESSAGES/quarnqt")));
  QCoreApplication::installTranslator(&german);
  QString title;
  // Copies the title out, because the box lives on the stack of showErrorBox and is gone when that
  // returns.
  onErrorBox([&](QMessageBox* box) { title = box->windowTitle(); });
  showErrorBox(QStringLiteral("x"), QString());
  // Removed before the comparison, so that the tests that follow see the English title again.
  QCoreApplication::removeTranslator(&german);
  EXPECT_EQ(title, "Fehler");
}

const QString kLongText = QStringLiteral(
    "The Storage Vault could not be reached; the job will be retried at the next scheduled time, "
    "and the device will keep its local copy of every change until the vault answers again.");

// Where a label's text stands: the first and last columns of its picture that differ
// from the label's background.
std::pair<int, int> inkColumns(QWidget* w) {
  // grab() paints the widget into a pixmap without showing it, which runs paintEvent even though
  // the label has no window on screen.
  const QImage image = w->grab().toImage();
  const QRgb background = w->palette().color(w->backgroundRole()).rgb();
  // Starting values that cross over: a picture without any ink returns first > last, which the
  // caller takes as nothing drawn.
  int first = image.width(), last = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return {first, last};
}

// A text begins at the label's leading edge: the left one left to right, the right one
// right to left, beside an icon or a caption placed before it; also the shortened last
// line of an elided text, and whatever alignment the window asked for is read the same way.
TEST(ElidedLabel, TextStandsAtTheLeadingEdgeOfItsDirection) {
  const QString hebrew = QString::fromUtf8("\xd7\x92\xd7\x99\xd7\x91\xd7\x95\xd7\x99 \xd7\x9e\xd7\xa1\xd7\x9e\xd7\x9b\xd7\x99\xd7\x9d");
  // The number of lines sets the label's height, alignment is what a window would ask for, and
  // atRight is the physical edge where the text must then stand.
  struct Case {
    const char* what;
    Qt::LayoutDirection direction;
    QString text;
    int lines;
    Qt::Alignment alignment;
    bool atRight;
  };
  // AlignLeft means the leading edge, so right to left it lands on the right, and AlignRight lands
  // on the left. The one-line cases go straight to the branch for the last line, which draws with
  // drawText; the two-line case also draws its first line through the text layout, so both ways of
  // drawing have to agree on the edge.
  const Case cases[] = {
      {"short, left to right", Qt::LeftToRight, QStringLiteral("Documents"), 1, Qt::AlignLeft, false},
      {"short, right to left", Qt::RightToLeft, QStringLiteral("Documents"), 1, Qt::AlignLeft, true},
      {"Hebrew, right to left", Qt::RightToLeft, hebrew, 1, Qt::AlignLeft, true},
      {"elided, right to left", Qt::RightToLeft, kLongText, 1, Qt::AlignLeft, true},
      {"two lines, right to left", Qt::RightToLeft, kLongText, 2, Qt::AlignLeft, true},
      {"asked right, left to right", Qt::LeftToRight, QStringLiteral("Documents"), 1, Qt::AlignRight, true},
      {"asked right, right to left", Qt::RightToLeft, QStringLiteral("Documents"), 1, Qt::AlignRight, false},
  };
  for (const Case& c : cases) {
    ElidedLabel label;
    label.setLayoutDirection(c.direction);
    label.setAlignment(c.alignment | Qt::AlignVCenter);
    label.setText(c.text);
    // Exactly as many line heights as wanted: paintEvent draws a whole line only while two more
    // still fit, and shortens the one after.
    label.setFixedSize(400, c.lines * label.fontMetrics().lineSpacing());
    const auto [first, last] = inkColumns(&label);
    ASSERT_LE(first, last) << c.what << ": nothing drawn";
    // A few pixels of a glyph's side bearing; the text itself is far narrower than 400.
    if (c.atRight) {
      EXPECT_GE(last, 400 - 8) << c.what;
      // The long text fills the width, so only the short ones can be expected to keep out of the
      // left half.
      if (c.text != kLongText) EXPECT_GT(first, 200) << c.what;
    } else {
      EXPECT_LE(first, 8) << c.what;
      EXPECT_LT(last, 200) << c.what;
    }
  }
}

// The tests below need a real display: they run under xvfb-run.
#define NEED_DISPLAY() \
  if (!hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a"


TEST(DisplayElidedLabel, TwoLinesElideAndOfferTheWholeText) {
  // The skip returns from the function it stands in, so the macro belongs in the test body itself,
  // ahead of any window.
  NEED_DISPLAY();
  QWidget window;
  window.setWindowTitle(QStringLiteral("ElidedLabel"));
  auto* layout = new QGridLayout(&window);
  auto* label = new ElidedLabel;
  label->setText(kLongText);
  layout->addWidget(label);
  // Connected before the window is shown: elided starts as false and the first paint already
  // reports the change.
  QSignalSpy changes(label, &ElidedLabel::elisionChanged);
  const int lines = label->fontMetrics().lineSpacing();
  label->setFixedSize(260, 2 * lines);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 1; }, 5000));
  EXPECT_TRUE(changes[0][0].toBool());
  EXPECT_TRUE(label->isElided());
  EXPECT_EQ(label->toolTip(), kLongText);
  // Read through the property, which must give the label's own content, as the text of the base
  // QLabel stays empty.
  EXPECT_EQ(label->property("text").toString(), kLongText);
  saveScreenshot(&window, QStringLiteral("elided_label"));

  // Repainting without a change reports nothing new.
  label->repaint();
  QApplication::processEvents();
  EXPECT_EQ(changes.size(), 1);

  // Wide enough for the whole text: no ellipsis, no tool tip.
  label->setFixedSize(label->fontMetrics().horizontalAdvance(kLongText) + 40, 2 * lines);
  // With the whole text on one line, the layout runs out of lines before the shortening branch is
  // reached, so the label reports false.
  window.adjustSize();
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 2; }, 5000));
  EXPECT_FALSE(changes[1][0].toBool());
  EXPECT_TRUE(label->toolTip().isEmpty());

  // One line high: that first line is already the shortened last one.
  label->setFixedSize(260, lines);
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 3; }, 5000));
  EXPECT_TRUE(label->isElided());
}

TEST(DisplayIcons, SolidWhiteLockAndTheIconSet) {
  NEED_DISPLAY();
  const QIcon lock = solidIcon(QStringLiteral(":/rsrc/svg/lock.svg"), QStringLiteral("#FFFFFF"));
  const QImage image = lock.pixmap(QSize(128, 128)).toImage();
  ASSERT_EQ(image.size(), QSize(128, 128));
  EXPECT_EQ(image.pixelColor(64, 88), QColor(255, 255, 255, 255));  // inside the body
  EXPECT_EQ(image.pixelColor(6, 6).alpha(), 0);                     // outside the shape

  // Every icon of the set in grey, accent and toolbar form, for review.
  QWidget window;
  window.setWindowTitle(QStringLiteral("Icons"));
  window.setStyleSheet(QStringLiteral("background: #F4F5F8;"));
  auto* grid = new QGridLayout(&window);
  const QStringList files = QDir(QStringLiteral(":/rsrc/svg")).entryList(QDir::Files, QDir::Name);
  // Guards against an empty listing, with which the loop below would pass without checking an
  // icon.
  ASSERT_GE(files.size(), 30);
  int row = 0;
  for (const QString& f : files) {
    const QString path = QStringLiteral(":/rsrc/svg/") + f;
    const QIcon icons[] = {greyIcon(path), accentIcon(path), solidIcon(path, QStringLiteral("#1782D6"))};
    for (int i = 0; i < 3; ++i) {
      ASSERT_FALSE(icons[i].isNull()) << f.toStdString();
      auto* cell = new QLabel;
      cell->setPixmap(icons[i].pixmap(QSize(32, 32)));
      // Twelve files to a block, each block four columns wide: three icons and the name. The
      // thirteenth file (row 12) starts again at grid row 0, in columns 4 to 6, with its name in
      // column 7.
      grid->addWidget(cell, row % 12, (row / 12) * 4 + i);
    }
    // Drops the four characters of ".svg".
    auto* name = new QLabel(f.chopped(4));
    grid->addWidget(name, row % 12, (row / 12) * 4 + 3);
    ++row;
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  saveScreenshot(&window, QStringLiteral("icons"));
}

TEST(DisplayWidgets, SpinnerOverAListAndTheErrorBox) {
  NEED_DISPLAY();
  QWidget window;
  window.setWindowTitle(QStringLiteral("Spinner"));
  window.resize(320, 200);
  window.setStyleSheet(QStringLiteral("background: white;"));
  auto* list = new QLabel(QStringLiteral("Loading the Storage Vaults..."), &window);
  list->setGeometry(10, 10, 300, 20);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  showWaitingSpinner(&window);
  auto* spinner = window.findChild<WaitingSpinnerWidget*>();
  ASSERT_NE(spinner, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return spinner->angleCounter() >= 10; }, 5000));
  const QImage picture = window.grab().toImage();
  // The window shows through the spinner's corners; the arc has the spinner's colour.
  EXPECT_EQ(picture.pixelColor(spinner->x() + 1, spinner->y() + 1), QColor(Qt::white));
  // A loose range instead of the exact colour, as smoothed edges blend with the background. The
  // spinner's 23, 130, 214 passes with blue above 150 and red below 100, while white fails on red
  // and black on blue.
  bool blue = false;
  for (int y = 0; y < picture.height() && !blue; ++y) {
    for (int x = 0; x < picture.width() && !blue; ++x) {
      const QColor c = picture.pixelColor(x, y);
      blue = c.blue() > 150 && c.red() < 100;
    }
  }
  EXPECT_TRUE(blue);
  saveScreenshot(&window, QStringLiteral("waiting_spinner"));

  bool shot = false;
  onErrorBox([&](QMessageBox* box) {
    // The check runs as soon as the box is the active modal widget, which may be before it is on
    // screen; the picture has to wait for that.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
    saveScreenshot(box, QStringLiteral("error_box"));
    shot = true;
  });
  showErrorBox(QStringLiteral("The profile could not be saved."),
               QStringLiteral("Failed to launch helper binary: No such file or directory (0)"), &window);
  EXPECT_TRUE(shot);
}

TEST(DisplayStartup, MissingEngineIsReportedWithTheSearchedFolder) {
  NEED_DISPLAY();
  testing::InstallFolder folder;
  QString text, details;
  onErrorBox([&](QMessageBox* box) {
    text = box->text();
    details = box->detailedText();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
    saveScreenshot(box, QStringLiteral("engine_missing"));
  });
  EXPECT_FALSE(engineFoundOrReported());
  // Only the start is compared, since showErrorBox appends a line of blanks to the message.
  EXPECT_TRUE(text.startsWith("Couldn't find application component!\n"));
  EXPECT_EQ(details, QStringLiteral("Search path: ") + QDir::currentPath());

  // The same call now succeeds, so the engine is looked up anew each time and the earlier failure
  // is not remembered.
  folder.installScript("exit 0\n");
  EXPECT_TRUE(engineFoundOrReported());  // no box: nothing to close
}

}  // namespace
}  // namespace pellory

// The dashboard's news formatting and its quota rings, and the two-line list row.
#include "pellory/mainwindow/dashboardframe.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QtMath>

#include "pellory/mainwindow/tallrow.h"
#include "pellory/testing/by_name.h"
#include "pellory/themedicons.h"

namespace pellory {
namespace {

using testing::widget;

// The names would sort as a, b, c, d, while the times give a (200.9), d (150), b (100), c (none).
// Only ordering by time passes. The entry without a time counts as 0 and so comes last, and a text
// that is a number keeps its entry but becomes empty.
TEST(News, EntriesAreOrderedNewestFirstWhateverTheirNames) {
  const auto items = parseNews(R"({"b": {"DateTime": 100, "TextContent": "older"},
                                   "a": {"DateTime": 200.9, "TextContent": "newer"},
                                   "c": {"TextContent": "undated"},
                                   "d": {"DateTime": 150, "TextContent": 7}})");
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 4);
  EXPECT_EQ(items->at(0).text, "newer");
  EXPECT_EQ(items->at(0).time, 200);  // truncated toward zero
  EXPECT_EQ(items->at(1).time, 150);
  EXPECT_EQ(items->at(1).text, "");  // not a string
  EXPECT_EQ(items->at(2).text, "older");
  EXPECT_EQ(items->at(3).text, "undated");
  EXPECT_EQ(items->at(3).time, 0);

  // Input that cannot be parsed gives no value, while valid JSON without entries gives an empty
  // list. The news area relies on this difference to tell a failed load from having no news.
  EXPECT_FALSE(parseNews("not json").has_value());
  EXPECT_FALSE(parseNews("").has_value());  // a failed command prints nothing
  EXPECT_TRUE(parseNews("{}")->isEmpty());
  EXPECT_TRUE(parseNews("[1, 2]")->isEmpty());  // JSON, but not the object form
}

// Fixes the order of the three steps. Escaping after linking or breaking would turn the generated
// anchor and br tags into visible text. The cases also pin that only lower-case http and https
// addresses become links.
TEST(News, TextIsEscapedThenLinkedThenBroken) {
  const struct {
    const char* text;
    const char* html;
  } cases[] = {
      {"<b>bold</b> & \"quoted\"", "&lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot;"},
      {"see https://example.com/a?b=1 now",
       "see <a href=\"https://example.com/a?b=1\" target=\"_blank\" rel=\"noreferrer\">https://example.com/a?b=1</a> now"},
      {"http://x.example", "<a href=\"http://x.example\" target=\"_blank\" rel=\"noreferrer\">http://x.example</a>"},
      {"ftp://files.example/x", "ftp://files.example/x"},
      {"HTTPS://upper.example", "HTTPS://upper.example"},
      {"one\ntwo", "one<br>two"},
      // A quote cannot end the link's attribute: it was escaped before the link was made.
      {"https://e.example/\"onmouseover=x",
       "<a href=\"https://e.example/&quot;onmouseover=x\" target=\"_blank\" rel=\"noreferrer\">"
       "https://e.example/&quot;onmouseover=x</a>"},
  };
  for (const auto& c : cases) EXPECT_EQ(newsTextHtml(QString::fromUtf8(c.text)).toStdString(), c.html) << c.text;

  // Only the start and the end are compared, which leaves the text between the dash and the
  // closing span open.
  const QString html = newsHtml({NewsItem{0, QStringLiteral("a")}});
  EXPECT_TRUE(html.startsWith(QStringLiteral("a<br><span style='color:#555;'> &mdash; "))) << html.toStdString();
  EXPECT_TRUE(html.endsWith(QStringLiteral("</span><br><br>")));
  EXPECT_TRUE(newsHtml({}).isEmpty());
}

// One frame goes through three results in turn, so each step starts from the state the last one
// left. The header is tested with isHidden because the frame itself is never shown, and isVisible
// would be false throughout.
TEST(News, TheAreaShowsTheNewsOrWhyNot) {
  DashboardFrame d;
  QLabel* newsHeader = widget<QLabel>(&d, "newsHeader");
  QTextBrowser* newsArea = widget<QTextBrowser>(&d, "newsArea");
  CommandOutput out;
  out.stdoutBytes = R"({"x": {"DateTime": 1, "TextContent": "first <i>news</i>"}})";
  d.gotNewsUpdate(out);
  EXPECT_FALSE(newsHeader->isHidden());
  // The tags appear literally in the plain text, which shows that the entry was escaped and not
  // rendered as markup.
  EXPECT_TRUE(newsArea->toPlainText().contains("first <i>news</i>")) << newsArea->toPlainText().toStdString();

  out.stdoutBytes = "{}";
  d.gotNewsUpdate(out);
  EXPECT_TRUE(newsHeader->isHidden());
  EXPECT_TRUE(newsArea->toPlainText().isEmpty());

  // The empty result just hid the header. It is shown again so that the check below can tell "left
  // alone" from "hidden".
  newsHeader->show();
  out.exitCode = 1;
  out.stdoutBytes = "";
  d.gotNewsUpdate(out);
  EXPECT_FALSE(newsHeader->isHidden());  // kept as it was
  EXPECT_EQ(newsArea->toPlainText(), "Couldn't load news");
  EXPECT_TRUE(newsArea->toHtml().contains("font-style:italic"));
}

// Blue marks the pixels the chart did not paint. Only DrawChildren is passed, without
// DrawWindowBackground, so the widget's background does not cover the blue.
QImage paint(PieChart& chart, QSize size) {
  chart.resize(size);
  QImage img(size, QImage::Format_ARGB32);
  img.fill(Qt::blue);
  chart.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}

// The colour at an angle (degrees clockwise from 12 o'clock) and a distance from the
// centre of the chart's square.
QColor at(const QImage& img, QPoint centre, double degrees, int radius) {
  // Sine gives x and cosine gives y, so 0 degrees points up, and y is subtracted because image
  // rows count downwards. Around (100, 100) with radius 70, 90 degrees is (170, 100) and 180
  // degrees is (100, 170).
  const double a = qDegreesToRadians(degrees);
  return img.pixelColor(centre.x() + int(std::lround(radius * std::sin(a))),
                        centre.y() - int(std::lround(radius * std::cos(a))));
}

// The square takes the shorter side and is centred along the longer one, with the odd pixel of 101
// dropped. The figures fit a margin of a twentieth of the side and a thickness of the side divided
// by five times the ring count, rounded down: 100 with three rings gives 100 / 15, so 6.
TEST(PieChartTest, TheSquareMarginAndRingsFollowTheWidget) {
  const struct {
    QSize size;
    int rings;
    QRect square;
    int margin, thickness;
  } cases[] = {
      {{200, 100}, 2, {50, 0, 100, 100}, 5, 10},
      {{100, 200}, 1, {0, 50, 100, 100}, 5, 20},
      {{101, 100}, 3, {0, 0, 100, 100}, 5, 6},
      {{300, 300}, 4, {0, 0, 300, 300}, 15, 15},
  };
  for (const auto& c : cases) {
    const PieChart::Layout l = PieChart::layoutFor(c.size, c.rings);
    EXPECT_EQ(l.square, c.square) << c.size.width() << "x" << c.size.height();
    EXPECT_EQ(l.margin, c.margin);
    EXPECT_EQ(l.thickness, c.thickness);
  }
  // Spans are in sixteenths of a degree, the unit of Qt's arc drawing: a full circle is 360 * 16 =
  // 5760, and 0.8 of it is 4608.
  const std::pair<double, int> spans[] = {{0, 0}, {0.25, 1440}, {0.5, 2880}, {0.8, 4608}, {1, 5760}};
  for (const auto& [fraction, span] : spans) EXPECT_EQ(PieChart::spanOf(fraction), span) << fraction;
}

TEST(PieChartTest, SlicesRunClockwiseFromTwelve) {
  PieChart chart;
  EXPECT_EQ(paint(chart, {200, 200}).pixelColor(100, 100), QColor(Qt::blue));  // no rings: nothing at all

  PieSlice quarter;
  quarter.fraction = 0.25;
  quarter.setAlert();
  PieSlice half;
  half.fraction = 0.5;
  half.setNormal();
  // One ring with two slices: the quarter covers 0 to 90 degrees, the half goes on to 270, and the
  // last 90 degrees belong to no slice. The samples below sit mid-slice and mid-ring, away from
  // blended edges.
  chart.setRings({{quarter, half}});
  const QImage img = paint(chart, {200, 200});
  const QPoint c(100, 100);
  // Ring from radius 90 down to 50 (margin 10, thickness 40); the hole inside.
  EXPECT_EQ(at(img, c, 45, 70), QColor(217, 83, 79));    // 12 to 3 o'clock
  EXPECT_EQ(at(img, c, 180, 70), QColor(92, 184, 92));   // 3 to 9 o'clock
  EXPECT_EQ(at(img, c, 315, 70), QColor(204, 204, 204));  // the rest: the ring's own colour
  // The hole is painted in a colour of its own. Without rings the same pixel stayed blue.
  EXPECT_EQ(img.pixelColor(c), QColor(225, 225, 225));
  EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::blue));  // outside the margin
}

TEST(TallRowTest, StartsWithPlaceholdersAndSetsItsLines) {
  TallRow row;
  ElidedLabel* lbTop = widget<ElidedLabel>(&row, "lbTop");
  RowBottomLabel* lbBottom = widget<RowBottomLabel>(&row, "lbBottom");
  EXPECT_EQ(lbTop->text(), "#");
  EXPECT_FALSE(widget<QLabel>(&row, "lbIcon")->pixmap(Qt::ReturnByValue).isNull());
  row.setTopText("Documents");
  EXPECT_EQ(lbTop->text(), "Documents");
  row.resize(300, 42);
  row.setBottomText("a <span style='color:#DD453D;'>word</span>");
  EXPECT_EQ(lbBottom->textFormat(), Qt::RichText);
  QImage shown(lbBottom->size(), QImage::Format_ARGB32);
  shown.fill(Qt::white);
  lbBottom->render(&shown);
  // Where the glyphs fall depends on the font, so the whole label is searched for one reddish
  // pixel. The span's colour is (221, 69, 61). White fails the green limit and black fails the red
  // one, so neither background nor plain text can match.
  bool red = false;
  for (int y = 0; y < shown.height() && !red; ++y)
    for (int x = 0; x < shown.width() && !red; ++x) red = shown.pixelColor(x, y).red() > 150 && shown.pixelColor(x, y).green() < 120;
  EXPECT_TRUE(red) << "the span's colour is shown, not its markup";
}

TEST(TallRowTest, OnlyLowerCaseSvgIsTinted) {
  TallRow row;
  QLabel* lbIcon = widget<QLabel>(&row, "lbIcon");
  row.setIcon(":/rsrc/svg/account.svg");
  const QImage tinted = lbIcon->pixmap(Qt::ReturnByValue).toImage();
  EXPECT_EQ(tinted, accentIcon(":/rsrc/svg/account.svg").pixmap(28, 28).toImage());
  EXPECT_EQ(tinted.size(), QSize(28, 28));
  // Upper-case: loaded as the file it is, which here does not exist: nothing tinted.
  row.setIcon(":/rsrc/svg/account.SVG");
  // Differing from the earlier image also shows that the row did not simply keep its previous
  // icon.
  EXPECT_NE(lbIcon->pixmap(Qt::ReturnByValue).toImage(), tinted);
  row.setGreyIcon(":/rsrc/svg/laptop.svg");
  EXPECT_EQ(lbIcon->pixmap(Qt::ReturnByValue).toImage(), greyIcon(":/rsrc/svg/laptop.svg").pixmap(28, 28).toImage());
}

}  // namespace
}  // namespace pellory

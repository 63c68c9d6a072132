/*
 * Draws a page with two halves: quota rings with a prompt below them, and a news column. Limits
 * and prompt are pushed in by the caller, while the news are fetched: refreshNews starts a command
 * on the worker, and its completion signal hands the output to gotNewsUpdate. There parseNews
 * turns the JSON into sorted items and newsHtml turns those into markup for the text browser.
 * Parsing, markup and chart geometry work on plain values and touch no widget.
 */
#include "pellory/mainwindow/dashboardframe.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {
// The texts are looked up in the context of the class name as the catalogues know it.
QString trc(const char* text) { return QCoreApplication::translate("DashboardFrame", text); }
}  // namespace
}  // namespace pellory

namespace pellory {

// The margin is 5% of the side and all rings together take 20% of it on each edge, so the hole
// stays about half the side wide however many rings there are. For 200x100 and two rings: square
// at x 50 with side 100, margin 5, thickness 10, hole 100 - 10 - 40 = 50. No rings gives thickness
// 0 instead of a division by zero.
PieChart::Layout PieChart::layoutFor(QSize size, int ringCount) {
  const int w = size.width(), h = size.height();
  Layout l;
  const int side = std::min(w, h);
  int x = 0, y = 0;
  if (h > w) y = ((h - 1) - (w - 1)) / 2;
  if (w > h) x = ((w - 1) - (h - 1)) / 2;
  l.square = QRect(x, y, side, side);
  l.margin = static_cast<int>(side * 0.05);
  l.thickness = ringCount > 0 ? static_cast<int>(side * 0.2 / ringCount) : 0;
  return l;
}

void PieChart::setRings(const QList<QList<PieSlice>>& rings) {
  rings_ = rings;
  update();
}

// Rings are painted from the outside in as full discs, each covering the middle of the one before,
// and the hole goes on last. Another order would hide the inner rings.
void PieChart::paintEvent(QPaintEvent*) {
  if (rings_.isEmpty()) return;
  const Layout l = layoutFor(size(), static_cast<int>(rings_.size()));
  QRect r = l.square.adjusted(l.margin, l.margin, -l.margin, -l.margin);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  for (const QList<PieSlice>& ring : rings_) {
    // The ring before left the outline pen set; without this reset the slices would get borders.
    p.setPen(Qt::NoPen);
    p.setBrush(ringColour);
    p.drawEllipse(r);
    int start = 90 * 16;  // 12 o'clock; negative spans run clockwise
    for (const PieSlice& s : ring) {
      // A quarter (0.25) spans 1440 sixteenths, from 1440 at the top down to 0 at 3 o'clock. What
      // the slices leave free shows the ring's grey disc.
      const int span = spanOf(s.fraction);
      p.setBrush(s.colour);
      p.drawPie(r, start, -span);
      start -= span;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(outlineColour, 1));
    p.drawEllipse(r);
    r.adjust(l.thickness, l.thickness, -l.thickness, -l.thickness);
  }
  // The hole has the same grey as the frame's window colour, so it looks cut out. The outline pen
  // of the last ring is still set and draws its edge.
  p.setBrush(holeColour);
  p.drawEllipse(r);
}

std::optional<QList<NewsItem>> parseNews(const QByteArray& output) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(output, &err);
  if (err.error != QJsonParseError::NoError) return std::nullopt;
  QList<NewsItem> items;
  // Valid JSON that is no object, such as an array, yields an empty object here and so an empty
  // list, not the failure value. A missing DateTime becomes 0 and a missing text an empty string.
  const QJsonObject all = doc.object();
  for (auto it = all.begin(); it != all.end(); ++it) {
    const QJsonObject entry = it.value().toObject();
    NewsItem item;
    // Truncated toward zero, as a cast of the number does.
    item.time = static_cast<qint64>(entry.value(QLatin1String("DateTime")).toDouble(0));
    item.text = entry.value(QLatin1String("TextContent")).toString();
    items.append(item);
  }
  // Stable, so entries with the same time keep the order in which the object gave them.
  std::stable_sort(items.begin(), items.end(), [](const NewsItem& a, const NewsItem& b) { return a.time > b.time; });
  return items;
}

QString newsTextHtml(const QString& text) {
  // Escaped first, so that markup in the news stays text and a link cannot break out
  // of its attribute.
  QString html = text.toHtmlEscaped();
  static const QRegularExpression link(QStringLiteral("(https?://[^\\s\\r\\n\\t]+)"));
  html.replace(link, QStringLiteral("<a href=\"\\1\" target=\"_blank\" rel=\"noreferrer\">\\1</a>"));
  // Line feeds are replaced after the links are made: the pattern ends at white space, and a
  // "<br>" put in earlier would be swallowed into an address at the end of a line.
  html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return html;
}

QString newsHtml(const QList<NewsItem>& items) {
  QString html;
  for (const NewsItem& item : items) {
    html += newsTextHtml(item.text);
    html += QStringLiteral("<br>");
    // Only this literal goes through arg(), so a "%1" inside the news text is left alone. The date
    // is escaped here, as newsTextHtml covers just the item's text.
    html += QStringLiteral("<span style='color:#555;'> &mdash; %1</span>")
                .arg(relativeDateTimeLong(static_cast<quint32>(item.time)).toHtmlEscaped());
    html += QStringLiteral("<br><br>");
  }
  return html;
}

namespace {

QFont headerFont() {
  QFont f(QStringLiteral("Segoe UI"), 10);
  f.setBold(true);
  f.setWeight(75);
  return f;
}

}  // namespace

// Builds a grid of two columns: header, chart and prompt on the left, header and news on the
// right, with the news area spanning rows 1 and 2. Widgets get the frame as parent and are deleted
// with it; the pointers in ui own nothing.
DashboardFrame::DashboardFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("DashboardFrame"));
  resize(529, 457);
  setWindowTitle(trc("Dashboard"));
  setFrameShape(QFrame::NoFrame);
  setFrameShadow(QFrame::Raised);
  // Without this a child widget does not paint its own Window colour, and the grey set below would
  // not show.
  setAutoFillBackground(true);
  QPalette pal = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, QPalette::Window, QColor(225, 225, 225));
    pal.setColor(group, QPalette::Base, group == QPalette::Disabled ? QColor(225, 225, 225) : QColor(Qt::white));
  }
  setPalette(pal);

  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));

  ui.quotaHeader = new QLabel(trc("Quota"), this);
  ui.quotaHeader->setObjectName(QStringLiteral("quotaHeader"));
  ui.quotaHeader->setFont(headerFont());
  grid->addWidget(ui.quotaHeader, 0, 0);

  auto* v2 = new QVBoxLayout;
  v2->setObjectName(QStringLiteral("verticalLayout_2"));
  v2->setContentsMargins(-1, -1, -1, 0);
  ui.quotaChart = new PieChart(this);
  ui.quotaChart->setObjectName(QStringLiteral("quotaChart"));
  ui.quotaChart->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  v2->addWidget(ui.quotaChart);
  ui.quotaFooter = new QLabel(this);
  ui.quotaFooter->setObjectName(QStringLiteral("quotaFooter"));
  ui.quotaFooter->setAlignment(Qt::AlignCenter);
  ui.quotaFooter->setWordWrap(true);
  v2->addWidget(ui.quotaFooter);
  grid->addLayout(v2, 1, 0);

  auto* v = new QVBoxLayout;
  v->setObjectName(QStringLiteral("verticalLayout"));
  // Takes up the spare height, which keeps the prompt and its arrow at the bottom of the cell.
  v->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
  ui.protectedItemsLabel = new QLabel(this);
  ui.protectedItemsLabel->setObjectName(QStringLiteral("protectedItemsLabel"));
  // Plain text, so that markup characters in a prompt given to showItemsPrompt are shown as they
  // are.
  ui.protectedItemsLabel->setTextFormat(Qt::PlainText);
  ui.protectedItemsLabel->setText(QStringLiteral("##"));
  ui.protectedItemsLabel->setAlignment(Qt::AlignCenter);
  ui.protectedItemsLabel->setWordWrap(true);
  QPalette grey = ui.protectedItemsLabel->palette();
  grey.setColor(QPalette::Active, QPalette::WindowText, QColor(111, 111, 111));
  grey.setColor(QPalette::Inactive, QPalette::WindowText, QColor(111, 111, 111));
  grey.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
  ui.protectedItemsLabel->setPalette(grey);
  v->addWidget(ui.protectedItemsLabel);
  ui.protectedItemsArrow = new QLabel(this);
  ui.protectedItemsArrow->setObjectName(QStringLiteral("protectedItemsArrow"));
  // The arrow points at the item list beside the dashboard: to the left, and to the right
  // where the window reads right to left and the list stands on that side.
  QImage arrow(QStringLiteral(":/resource/arrow.png"));
  if (QGuiApplication::layoutDirection() == Qt::RightToLeft) arrow = arrow.mirrored(true, false);
  ui.protectedItemsArrow->setPixmap(QPixmap::fromImage(arrow));
  // Qt swaps AlignLeft to the right in a right-to-left layout, so the alignment follows the
  // mirrored arrow without a case of its own.
  ui.protectedItemsArrow->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  ui.protectedItemsArrow->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
  v->addWidget(ui.protectedItemsArrow);
  grid->addLayout(v, 2, 0);

  ui.newsHeader = new QLabel(trc("News"), this);
  ui.newsHeader->setObjectName(QStringLiteral("newsHeader"));
  ui.newsHeader->setFont(headerFont());
  grid->addWidget(ui.newsHeader, 0, 1);

  ui.newsArea = new QTextBrowser(this);
  ui.newsArea->setObjectName(QStringLiteral("newsArea"));
  ui.newsArea->setStyleSheet(QStringLiteral("QTextBrowser {\n background-color:#E1E1E1;\n}"));
  ui.newsArea->setFrameShape(QFrame::NoFrame);
  // Without this the browser would try to load a clicked link into itself, in place of the news.
  ui.newsArea->setOpenExternalLinks(true);
  grid->addWidget(ui.newsArea, 1, 1, 2, 1);

  connect(&worker, &CommandWorker::gotCommandCompleted, this, &DashboardFrame::gotNewsUpdate);
}

DashboardFrame::~DashboardFrame() = default;

// The footer is set whether or not there are rings, so lines can stand without a chart. An empty
// ring list also makes the chart paint nothing.
void DashboardFrame::showLimits(const QList<QList<PieSlice>>& rings, const QStringList& lines) {
  ui.quotaChart->setRings(rings);
  ui.quotaHeader->setVisible(!rings.isEmpty());
  ui.quotaFooter->setText(lines.join(QLatin1Char('\n')));
}

void DashboardFrame::showItemsPrompt(const QString& text) {
  ui.protectedItemsLabel->setVisible(!text.isEmpty());
  ui.protectedItemsArrow->setVisible(!text.isEmpty());
  if (!text.isEmpty()) ui.protectedItemsLabel->setText(text);
}

// The answer comes later through the worker's signal; until then the area is empty under the
// spinner, which gotNewsUpdate takes away. The one worker serves each request, so it is closed
// before it is started again.
void DashboardFrame::refreshNews() {
  ++newsRequests_;
  showWaitingSpinner(ui.newsArea);
  ui.newsArea->clear();
  worker.close();
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  in.args = QStringList{QStringLiteral("cmd"),      QStringLiteral("-Action"), QStringLiteral("get-news"),
                        QStringLiteral("-Username"), c.Username,                QStringLiteral("-Server"),
                        c.Server,                    QStringLiteral("-PasswordOnStdin")};
  // The password goes through standard input, as the last argument announces, and so stays out of
  // the command line.
  in.stdinBytes = c.Password.toUtf8();
  worker.runCommand(in);
}

// Only standard output is looked at. Unreadable output puts an error line in the area and leaves
// the header as it was; an empty object hides the header and empties the area. Tests also call
// this directly, with no request before it.
void DashboardFrame::gotNewsUpdate(pellory::CommandOutput output) {
  hideWaitingSpinner(ui.newsArea);
  const std::optional<QList<NewsItem>> items = parseNews(output.stdoutBytes);
  if (!items) {
    ui.newsArea->setHtml(QStringLiteral("<em>%1</em>").arg(trc("Couldn't load news").toHtmlEscaped()));
    return;
  }
  ui.newsHeader->setVisible(!items->isEmpty());
  ui.newsArea->setHtml(newsHtml(*items));
}

}  // namespace pellory

// The first page of the main window: the account's quotas as rings, a prompt to add
// Protected Items, and the news that the backup server publishes.
#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QTextBrowser>
#include <QWidget>

#include <optional>

#include "pellory/core/commandworker.h"

namespace pellory {

struct PieSlice {
  double fraction = 0;  // of the full circle, 0 to 1
  QColor colour;
  void setAlert() { colour = QColor(217, 83, 79); }
  void setNormal() { colour = QColor(92, 184, 92); }
};

// Concentric rings, outermost first, each a list of slices laid clockwise from 12 o'clock.
class PieChart : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  // What the chart shows; new rings repaint it.
  const QList<QList<PieSlice>>& rings() const { return rings_; }
  void setRings(const QList<QList<PieSlice>>& rings);

  // The geometry the paint uses, for a widget of the given size.
  struct Layout {
    QRect square;  // the largest square centred in the widget
    int margin = 0;
    int thickness = 0;
  };
  static Layout layoutFor(QSize size, int ringCount);
  // A slice's span in sixteenths of a degree.
  static int spanOf(double fraction) { return static_cast<int>(fraction * 5760); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor ringColour{204, 204, 204};
  QColor holeColour{225, 225, 225};
  QColor outlineColour{176, 176, 176};
  QList<QList<PieSlice>> rings_;
};

struct NewsItem {
  qint64 time = 0;
  QString text;
};

// The entries of "get-news" output, newest first; nothing when it is no JSON at all.
std::optional<QList<NewsItem>> parseNews(const QByteArray& output);
// One entry's text as markup: escaped, web addresses linked, line feeds as breaks.
QString newsTextHtml(const QString& text);
// The news area's markup for entries already in order.
QString newsHtml(const QList<NewsItem>& items);

class DashboardFrame : public QFrame {
  Q_OBJECT

 public:
  explicit DashboardFrame(QWidget* parent = nullptr);
  ~DashboardFrame() override;

  // How often the news were asked for: the main window asks on its first show only.
  int newsRequests() const { return newsRequests_; }
  // For news put in by hand (tests, benchmarks): they count as asked for once, so that
  // the main window's first show asks for none.
  void countNewsAsAsked() { newsRequests_ = 1; }

  // The account's limits: one ring each (outermost first) and one line each under the
  // chart; with no ring the header above the chart goes too.
  void showLimits(const QList<QList<PieSlice>>& rings, const QStringList& lines);
  // The prompt to add a Protected Item, with its arrow; hidden when empty.
  void showItemsPrompt(const QString& text);

 private:
  int newsRequests_ = 0;

  struct Form {
    QLabel* quotaHeader = nullptr;
    PieChart* quotaChart = nullptr;
    QLabel* quotaFooter = nullptr;
    QLabel* protectedItemsLabel = nullptr;
    QLabel* protectedItemsArrow = nullptr;
    QLabel* newsHeader = nullptr;
    QTextBrowser* newsArea = nullptr;
  };
  Form ui;

 public slots:
  void refreshNews();
  void gotNewsUpdate(pellory::CommandOutput output);

 private:
  CommandWorker worker;
};

}  // namespace pellory

#include "pellory/mainwindow/tallrow.h"

#include <QGridLayout>
#include <QIcon>
#include <QPalette>

#include "pellory/themedicons.h"

namespace pellory {

namespace {

void showIcon(QLabel* label, const QIcon& icon) {
  label->setPixmap(icon.pixmap(QSize(TallRow::kIconSize, TallRow::kIconSize), QIcon::Normal, QIcon::Off));
}

}  // namespace

TallRow::TallRow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TallRow"));
  resize(369, 42);
  setMouseTracking(true);
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->setVerticalSpacing(0);
  grid->setContentsMargins(6, 6, 6, 6);

  ui.lbIcon = new QLabel(this);
  ui.lbIcon->setObjectName(QStringLiteral("lbIcon"));
  ui.lbIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  ui.lbIcon->setScaledContents(false);
  ui.lbIcon->setPixmap(QPixmap(QStringLiteral(":/rsrc/svg/application.svg")));
  grid->addWidget(ui.lbIcon, 0, 1, 2, 1);

  ui.lbTop = new ElidedLabel(this);
  ui.lbTop->setObjectName(QStringLiteral("lbTop"));
  ui.lbTop->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  ui.lbTop->setTextFormat(Qt::PlainText);
  ui.lbTop->setStyleSheet(QStringLiteral("color:white; font-size: 13px;"));
  ui.lbTop->setText(QStringLiteral("#"));
  grid->addWidget(ui.lbTop, 0, 2, 1, 3);

  ui.lbBottom = new QLabel(this);
  ui.lbBottom->setObjectName(QStringLiteral("lbBottom"));
  ui.lbBottom->setTextFormat(Qt::RichText);
  ui.lbBottom->setStyleSheet(QStringLiteral("QLabel { font-size: 11px; }"));
  QPalette pal = ui.lbBottom->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::WindowText, QColor(128, 128, 128));
    pal.setColor(group, QPalette::Text, QColor(128, 128, 128));
  }
  pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
  pal.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
  ui.lbBottom->setPalette(pal);
  grid->addWidget(ui.lbBottom, 1, 2, 1, 3);
}

void TallRow::setTopText(const QString& text) { ui.lbTop->setText(text); }

void TallRow::setBottomText(const QString& text) {
  ui.lbBottom->setTextFormat(Qt::RichText);
  ui.lbBottom->setText(text);
}

void TallRow::setIcon(const QString& path) {
  showIcon(ui.lbIcon, path.endsWith(QLatin1String(".svg"), Qt::CaseSensitive) ? accentIcon(path) : QIcon(path));
}

void TallRow::setGreyIcon(const QString& path) { showIcon(ui.lbIcon, greyIcon(path)); }

}  // namespace pellory

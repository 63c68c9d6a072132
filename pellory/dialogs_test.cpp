/*
 * Pins down the window, layout and combo box helpers by the state they leave on real widgets:
 * titles, flags, item data, style sheets and deleted children. Two tests change something the
 * whole process shares, the product name and the application style, and put it back as their last
 * step. The tests that expect "Backup" as the fallback title depend on that.
 */
#include "pellory/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace pellory {
namespace {

TEST(Dialogs, TitlesFallBackToTheProductName) {
  EXPECT_EQ(titleOrProductName(QString()), "Backup");
  EXPECT_EQ(titleOrProductName(QStringLiteral("Settings")), "Settings");
  setProductName(QStringLiteral("Acme Backup"));
  EXPECT_EQ(titleOrProductName(QString()), "Acme Backup");
  // Puts the shared name back; the next test expects "Backup" on its untitled dialogs.
  setProductName(QStringLiteral("Backup"));
}

TEST(Dialogs, PrepareSetsTitleGripAndNoHelpButton) {
  QDialog untitled;
  // Set by hand so that the check below proves prepareDialog removes the flag, whether or not Qt
  // sets it by default.
  untitled.setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  prepareDialog(&untitled);
  EXPECT_EQ(untitled.windowTitle(), "Backup");
  EXPECT_TRUE(untitled.isSizeGripEnabled());
  EXPECT_FALSE(untitled.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

  QDialog report;
  report.setWindowTitle(QStringLiteral("Job report"));
  prepareDialogWithGrip(&report, false);
  EXPECT_EQ(report.windowTitle(), "Job report");
  EXPECT_FALSE(report.isSizeGripEnabled());

  QWidget plain;  // no dialog: no grip to enable, the title still set
  prepareDialog(&plain);
  EXPECT_EQ(plain.windowTitle(), "Backup");
}

TEST(Dialogs, ClearLayoutDeletesWidgetsOfNestedLayoutsToo) {
  QWidget host;
  auto* outer = new QVBoxLayout(&host);
  // A QPointer turns null when its object is destroyed, so the checks can ask about deleted
  // widgets without touching freed memory.
  QPointer<QLabel> top = new QLabel(QStringLiteral("top"));
  outer->addWidget(top);
  auto* row = new QHBoxLayout;
  QPointer<QPushButton> inner = new QPushButton(QStringLiteral("inner"));
  row->addWidget(inner);
  outer->addLayout(row);
  // A stretch is an item with neither widget nor layout, so the count of 0 shows that such items
  // go too.
  outer->addStretch();

  clearLayout(&host);
  EXPECT_EQ(outer->count(), 0);
  EXPECT_TRUE(top.isNull());
  EXPECT_TRUE(inner.isNull());
  clearLayout(&host);  // empty again: nothing to do
  QWidget noLayout;
  clearLayout(&noLayout);
}

TEST(Dialogs, ComboEntriesAndPlaceholder) {
  QComboBox combo;
  combo.addItems({QStringLiteral("Choose..."), QStringLiteral("One"), QStringLiteral("Two")});
  auto* model = qobject_cast<QStandardItemModel*>(combo.model());
  // The checks below dereference the model, so the test must stop here if the combo box has
  // another kind.
  ASSERT_NE(model, nullptr);

  disableComboItem(&combo, 2);
  EXPECT_FALSE(model->item(2)->flags() & Qt::ItemIsEnabled);
  EXPECT_FALSE(model->item(2)->flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(model->item(1)->flags() & Qt::ItemIsEnabled);
  disableComboItem(&combo, 3);   // no such entry
  disableComboItem(&combo, -1);

  setPlaceholderEnabled(&combo, false);
  EXPECT_FALSE(model->item(0)->flags() & Qt::ItemIsEnabled);
  EXPECT_EQ(model->item(0)->foreground().color(), combo.palette().color(QPalette::Disabled, QPalette::Text));
  setPlaceholderEnabled(&combo, true);
  EXPECT_EQ(model->item(0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  // Enabling removes the colour entry instead of writing a normal one, so the text follows the
  // palette again.
  EXPECT_FALSE(model->item(0)->data(Qt::ForegroundRole).isValid());

  QComboBox other;  // another model: left alone
  auto* list = new QStringListModel({QStringLiteral("a")}, &other);
  other.setModel(list);
  const Qt::ItemFlags before = list->flags(list->index(0));
  disableComboItem(&other, 0);
  setPlaceholderEnabled(&other, false);
  EXPECT_EQ(list->flags(list->index(0)), before);
  QComboBox empty;
  setPlaceholderEnabled(&empty, false);
}

TEST(Dialogs, HoverStyleOnlyForTheStylesThatNeedIt) {
  QStyle* previous = QApplication::style();
  // Only the name is kept for the way back: setStyle takes over the new style and may delete the
  // old one, after which previous must not be used.
  const QString previousName = previous->objectName();
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QWidget bar;
  applyToolButtonHoverStyle(&bar);
  EXPECT_EQ(bar.styleSheet(),
            "QToolButton:hover {\nborder:1px solid rgb(20,51,85);\nbackground:rgb(22,40,64);\n}\n");

  QApplication::setStyle(new QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
  QWidget other;
  // A sheet set beforehand shows that the helper leaves it untouched under a style it does not
  // handle.
  other.setStyleSheet(QStringLiteral("color: red;"));
  applyToolButtonHoverStyle(&other);
  EXPECT_EQ(other.styleSheet(), "color: red;");
  QApplication::setStyle(QStyleFactory::create(previousName.isEmpty() ? QStringLiteral("Fusion") : previousName));
}

}  // namespace
}  // namespace pellory

/*
 * Small helpers shared by windows: the product name and the titles that fall back to it, raising
 * and preparing dialogs, emptying layouts, and switching combo box entries on and off. The product
 * name is the only state kept here, and a title takes the name held when it is set, so a later
 * change of name does not reach it.
 */
#include "pellory/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLayout>
#include <QStandardItemModel>
#include <QStyle>
#include <QWidget>
#include <QWizard>

namespace pellory {
namespace {

// A function-local static is made on first use, so the name is ready whatever the order of static
// initialisation. The reference lets the setter write the same object.
QString& productNameText() {
  static QString name = QStringLiteral("Backup");
  return name;
}

// A nested layout is its own layout item, so deleting the item deletes that layout too; its
// contents must be cleared before that. For spacers and layouts widget() is null, and deleting
// null does nothing.
void clearItems(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    // A nested layout's widgets belong to the outer widget: without this they would stay
    // on screen, no longer laid out.
    if (QLayout* inner = item->layout()) clearItems(inner);
    delete item->widget();
    delete item;
  }
}

QStandardItem* comboItem(QComboBox* combo, int index) {
  auto* model = qobject_cast<QStandardItemModel*>(combo->model());
  // Null for a combo box with another kind of model or an index out of range; the callers then
  // change nothing.
  if (!model || index < 0 || index >= model->rowCount()) return nullptr;
  return model->item(index);
}

}  // namespace

QString productName() { return productNameText(); }
void setProductName(const QString& name) { productNameText() = name; }

void bringToFront(QWidget* widget) {
  widget->show();
  widget->showNormal();
  widget->setWindowState((widget->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  widget->raise();
  widget->activateWindow();
}

QString titleOrProductName(const QString& title) { return title.isEmpty() ? productName() : title; }

void setDialogTitle(QWidget* widget, const QString& title) { widget->setWindowTitle(titleOrProductName(title)); }

void prepareDialogWithGrip(QWidget* dialog, bool sizeGrip) {
  dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // Reads the title the dialog already has, so set it before this call; an empty one becomes the
  // product name.
  setDialogTitle(dialog, dialog->windowTitle());
  if (auto* d = qobject_cast<QDialog*>(dialog); d && sizeGrip) d->setSizeGripEnabled(true);
  // The toolkit's Back and Next carry arrows ("< Back", "Next >") that its catalogues
  // keep as they are: right to left, forward is to the left, so the arrows turn.
  if (auto* w = qobject_cast<QWizard*>(dialog); w && w->layoutDirection() == Qt::RightToLeft) {
    // Each call swaps the arrows, "< Back" to "> Back", so a second call on the same wizard would
    // turn them back.
    for (QWizard::WizardButton which : {QWizard::BackButton, QWizard::NextButton}) {
      QString text = w->buttonText(which);
      for (QChar& c : text) {
        if (c == QLatin1Char('<')) c = QLatin1Char('>');
        else if (c == QLatin1Char('>')) c = QLatin1Char('<');
      }
      w->setButtonText(which, text);
    }
  }
}

void prepareDialog(QWidget* dialog) { prepareDialogWithGrip(dialog, true); }

void applyToolButtonHoverStyle(QWidget* widget) {
  const QString style = QApplication::style()->objectName();
  if (style == QLatin1String("windows") || style == QLatin1String("windowsxp") || style == QLatin1String("fusion")) {
    widget->setStyleSheet(QStringLiteral("QToolButton:hover {\n"
                                         "border:1px solid rgb(20,51,85);\n"
                                         "background:rgb(22,40,64);\n"
                                         "}\n"));
  }
}

void clearLayout(QWidget* widget) {
  if (QLayout* layout = widget->layout()) clearItems(layout);
}

void disableComboItem(QComboBox* combo, int index) {
  if (QStandardItem* item = comboItem(combo, index)) item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
}

void setPlaceholderEnabled(QComboBox* combo, bool enabled) {
  QStandardItem* item = comboItem(combo, 0);
  if (!item) return;
  if (enabled) {
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // An invalid colour value removes the grey set below, and the view goes back to its palette.
    item->setData(QVariant(), Qt::ForegroundRole);
  } else {
    item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    item->setForeground(combo->palette().color(QPalette::Disabled, QPalette::Text));
  }
}

}  // namespace pellory

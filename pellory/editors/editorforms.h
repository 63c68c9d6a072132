// The pieces the editors' forms share: a tool button with only an icon, the add /
// delete / edit column beside a list, and a dialog body of one tab above its buttons.
#pragma once

#include <QDialogButtonBox>
#include <QString>

class QDialog;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace pellory {

QToolButton* iconButton(QWidget* parent, const char* name, const char* icon);

// The plus, minus and pencil buttons, in that order, above a stretch.
struct ListButtons {
  QToolButton* add;
  QToolButton* del;
  QToolButton* edit;
  QVBoxLayout* layout;
};
ListButtons listButtons(QWidget* parent, const char* addName, const char* delName, const char* editName);

// A page of a tab widget, named as the forms name it.
QWidget* addTab(QTabWidget* tabs, const char* name, const QString& title);

// The dialog's layout: the tab widget `tabWidget` with the buttons `buttonBox` below,
// whose accept and reject close the dialog.
struct TabbedBody {
  QTabWidget* tabs;
  QDialogButtonBox* buttons;
};
TabbedBody tabbedDialog(QDialog* dialog, QDialogButtonBox::StandardButtons buttons);

}  // namespace pellory

/*
 * Small builders that editor forms call while they are set up: they create widgets under a given
 * parent, give them object names and return the pointers. They keep no state, and the parent
 * widget owns what they make, apart from the column layout of listButtons.
 */
#include "pellory/editors/editorforms.h"

#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "pellory/widgets.h"

namespace pellory {

QToolButton* iconButton(QWidget* parent, const char* name, const char* icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setIcon(QIcon(QLatin1String(icon)));
  nameByIcon(b, icon);
  return b;
}

// The layout is returned without a parent, so the caller has to add it to the form's own layout;
// the buttons already belong to `parent`.
ListButtons listButtons(QWidget* parent, const char* addName, const char* delName, const char* editName) {
  ListButtons b{iconButton(parent, addName, ":/rsrc/svg/plus.svg"), iconButton(parent, delName, ":/rsrc/svg/minus.svg"),
                iconButton(parent, editName, ":/rsrc/svg/pencil.svg"), new QVBoxLayout};
  b.layout->addWidget(b.add);
  b.layout->addWidget(b.del);
  b.layout->addWidget(b.edit);
  b.layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  return b;
}

QWidget* addTab(QTabWidget* tabs, const char* name, const QString& title) {
  auto* page = new QWidget(tabs);
  page->setObjectName(QLatin1String(name));
  tabs->addTab(page, title);
  return page;
}

// Creating the outer layout with the dialog as parent installs it there, so the dialog must not
// have a layout yet. Callers fill `tabs` afterwards, for example with addTab.
TabbedBody tabbedDialog(QDialog* dialog, QDialogButtonBox::StandardButtons buttons) {
  auto* outer = new QVBoxLayout(dialog);
  TabbedBody body{new QTabWidget(dialog), new QDialogButtonBox(buttons, Qt::Horizontal, dialog)};
  body.tabs->setObjectName(QStringLiteral("tabWidget"));
  body.buttons->setObjectName(QStringLiteral("buttonBox"));
  outer->addWidget(body.tabs);
  outer->addWidget(body.buttons);
  QObject::connect(body.buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(body.buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return body;
}

}  // namespace pellory

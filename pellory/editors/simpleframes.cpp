/*
 * Builds three settings forms (command output, system state, Windows system backup) and converts
 * each between its widgets and an EngineProps map of string keys and values. setEngineProps fills
 * the widgets from a map, and getEngineProps builds a new map from what they hold, so no separate
 * copy of the map is kept here. In the Windows system form, list rows carry their key and value as
 * item data. Adding or deleting there reads the form into a map, changes the map and loads it
 * back, which rebuilds the list.
 */
#include "pellory/editors/simpleframes.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pellory/dialogs.h"
#include "pellory/editors/editorforms.h"

namespace pellory {
namespace {

// `name` serves both as the object name and as the translation context of `title`. The grid is
// constructed on the frame, so it becomes the frame's layout and is owned by it.
QGridLayout* frameGrid(QWidget* frame, const char* name, const char* title) {
  frame->setObjectName(QString::fromLatin1(name));
  frame->resize(400, 300);
  frame->setWindowTitle(QCoreApplication::translate(name, title));
  auto* grid = new QGridLayout(frame);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->setContentsMargins(0, 0, 0, 0);
  return grid;
}

// The parent owns the new widget; the caller still has to place it in a layout.
QLineEdit* lineEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

}  // namespace

// ---- Command output ----

StdoutEngineFrame::StdoutEngineFrame(QWidget* parent) : ISourceEngine(parent) {
  // Hides the inherited tr() in this constructor, so texts are looked up under the class name
  // without its namespace.
  auto tr = [](const char* s) { return QCoreApplication::translate("StdoutEngineFrame", s); };
  QGridLayout* grid = frameGrid(this, "StdoutEngineFrame", "Form");
  stdoutCommandStr = lineEdit(this, "stdoutCommandStr");
  stdoutWorkDir = lineEdit(this, "stdoutWorkDir");
  // A placeholder is only a hint: while the field is empty its text() is empty, so getEngineProps
  // returns an empty WORKDIR and not "(default)".
  stdoutWorkDir->setPlaceholderText(tr("(default)"));
  stdoutSaveAs = lineEdit(this, "stdoutSaveAs");
  stdoutSaveAs->setPlaceholderText(tr("output.dat"));
  grid->addWidget(label(this, "label_3", tr("Command:")), 0, 0);
  grid->addWidget(stdoutCommandStr, 0, 1);
  grid->addWidget(label(this, "label_16", tr("Working directory:")), 1, 0);
  grid->addWidget(stdoutWorkDir, 1, 1);
  grid->addWidget(label(this, "label_4", tr("Save as:")), 2, 0);
  grid->addWidget(stdoutSaveAs, 2, 1);
  // Takes up the spare height below the fields, keeping them together at the top.
  grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0, 1, 2);
}

// Keys other than these three are ignored, and so do not come back from getEngineProps.
void StdoutEngineFrame::setEngineProps(const EngineProps& props) {
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    if (it.key() == QLatin1String("COMMAND")) {
      stdoutCommandStr->setText(it.value());
    } else if (it.key() == QLatin1String("SAVEAS")) {
      stdoutSaveAs->setText(it.value());
    } else if (it.key() == QLatin1String("WORKDIR")) {
      stdoutWorkDir->setText(it.value());
    }
  }
}

EngineProps StdoutEngineFrame::getEngineProps() const {
  return {{QStringLiteral("COMMAND"), stdoutCommandStr->text()},
          {QStringLiteral("SAVEAS"), stdoutSaveAs->text()},
          {QStringLiteral("WORKDIR"), stdoutWorkDir->text()}};
}

// ---- System state ----

SystemStateEngineFrame::SystemStateEngineFrame(QWidget* parent) : ISourceEngine(parent) {
  auto tr = [](const char* s) { return QCoreApplication::translate("SystemStateEngineFrame", s); };
  QGridLayout* grid = frameGrid(this, "SystemStateEngineFrame", "Form");
  wssTempVolume = lineEdit(this, "wssTempVolume");
  wssTempVolume->setPlaceholderText(tr("Default (C:\\)"));
  grid->addWidget(label(this, "label_8", tr("Spool volume:")), 0, 0);
  grid->addWidget(wssTempVolume, 0, 1);
  grid->addItem(new QSpacerItem(20, 271, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 1);
}

void SystemStateEngineFrame::setEngineProps(const EngineProps& props) {
  // Cleared first, so a map without TEMPVOLUME leaves the field empty instead of showing the
  // previous value.
  wssTempVolume->clear();
  if (props.contains(QStringLiteral("TEMPVOLUME"))) wssTempVolume->setText(props.value(QStringLiteral("TEMPVOLUME")));
}

EngineProps SystemStateEngineFrame::getEngineProps() const {
  return {{QStringLiteral("TEMPVOLUME"), wssTempVolume->text()}};
}

// ---- Windows system backup ----

WindowsSystemEngineFrame::WindowsSystemEngineFrame(QWidget* parent) : ISourceEngine(parent) {
  auto tr = [](const char* s) { return QCoreApplication::translate("WindowsSystemEngineFrame", s); };
  QGridLayout* grid = frameGrid(this, "WindowsSystemEngineFrame", "Form");
  auto* row = new QHBoxLayout;
  row->setObjectName(QStringLiteral("horizontalLayout"));
  winsysItems = new QTreeWidget(this);
  winsysItems->setObjectName(QStringLiteral("winsysItems"));
  winsysItems->setFrameShape(QFrame::NoFrame);
  // Several rows can be selected at once; on_winsysDel_clicked removes them all.
  winsysItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
  winsysItems->setIndentation(0);
  winsysItems->setRootIsDecorated(false);
  winsysItems->setHeaderLabels({tr("Type"), tr("Value")});
  row->addWidget(winsysItems);
  auto* buttons = new QVBoxLayout;
  buttons->setObjectName(QStringLiteral("verticalLayout"));
  winsysAdd = iconButton(this, "winsysAdd", ":/rsrc/svg/plus.svg");
  // Splits the button: its main part emits clicked(), which asks for a volume, and its arrow opens
  // the menu set below.
  winsysAdd->setPopupMode(QToolButton::MenuButtonPopup);
  winsysDel = iconButton(this, "winsysDel", ":/rsrc/svg/minus.svg");
  winsysDel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  winsysAdd->setAutoRaise(true);
  winsysDel->setAutoRaise(true);
  buttons->addWidget(winsysAdd);
  buttons->addWidget(winsysDel);
  buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  row->addLayout(buttons);
  grid->addLayout(row, 0, 0, 1, 2);
  winsysSpoolVol = lineEdit(this, "winsysSpoolVol");
  winsysSpoolVol->setPlaceholderText(tr("Default (C:\\)"));
  grid->addWidget(label(this, "label_11", tr("Spool volume:")), 1, 0);
  grid->addWidget(winsysSpoolVol, 1, 1);

  const QIcon disk(QStringLiteral(":/rsrc/svg/harddisk.svg"));
  actionAdd_Volume = new QAction(disk, tr("Add Volume..."), this);
  actionAdd_Volume->setObjectName(QStringLiteral("actionAdd_Volume"));
  actionAdd_all_critical_volumes = new QAction(disk, tr("Add all critical volumes"), this);
  actionAdd_all_critical_volumes->setObjectName(QStringLiteral("actionAdd_all_critical_volumes"));
  menu.addAction(actionAdd_Volume);
  menu.addSeparator();
  menu.addAction(actionAdd_all_critical_volumes);
  // setMenu does not take ownership; the menu is a member of this frame.
  winsysAdd->setMenu(&menu);
  // Connects the on_<object name>_<signal> slots by looking up child objects, so it must come
  // after the buttons and actions exist and have their names. Renaming an object without its slot
  // loses the connection.
  QMetaObject::connectSlotsByName(this);
}

void WindowsSystemEngineFrame::setEngineProps(const EngineProps& props) {
  // Both widgets are emptied first because the map replaces the whole form. Clearing the list
  // deletes its rows, so row pointers taken before this call are invalid afterwards.
  winsysSpoolVol->clear();
  winsysItems->clear();
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    QTreeWidgetItem* row = nullptr;
    if (it.key() == QLatin1String("TEMPVOLUME")) {
      winsysSpoolVol->setText(it.value());
    } else if (it.key() == QLatin1String("ALL_CRITICAL")) {
      row = new QTreeWidgetItem(winsysItems, {QStringLiteral("Include"), QStringLiteral("All critical volumes")});
    } else if (it.key().startsWith(QLatin1String("VOLUME"))) {
      // The prefix test accepts any key that begins with VOLUME, such as the VOLUME-<number> keys
      // made by promptAddVolume. TEMPVOLUME does not begin with it.
      row = new QTreeWidgetItem(
          winsysItems,
          {QStringLiteral("Include"),
           QCoreApplication::translate("WindowsSystemEngineFrame", "Volume %1").arg(it.value())});
    }
    // The columns hold display text only, so the real key and value are stored on the row. The key
    // is what deletion uses to find the entry. Keys that made no row are skipped.
    if (row) {
      row->setData(0, ItemKeyRole, it.key());
      row->setData(0, ItemValueRole, it.value());
    }
  }
}

EngineProps WindowsSystemEngineFrame::getEngineProps() const {
  EngineProps props = itemsToProps(winsysItems);
  // The spool volume has its own field and no list row, so it is added separately, even when
  // empty.
  props.insert(QStringLiteral("TEMPVOLUME"), winsysSpoolVol->text());
  return props;
}

void WindowsSystemEngineFrame::promptAddVolume() {
  bool ok = false;
  const QString volume = QInputDialog::getText(
      this, titleOrProductName(QString()), QCoreApplication::translate("WindowsSystemEngineFrame", "Enter volume:"),
      QLineEdit::Normal, QString(), &ok, windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // Cancelling or entering nothing leaves the form untouched.
  if (!ok || volume.isEmpty()) return;
  EngineProps props = getEngineProps();
  // The current time in milliseconds gives each added volume its own key, so volumes can stand
  // side by side: one added at 1700000000000 gets VOLUME-1700000000000.
  props.insert(QStringLiteral("VOLUME-") + QString::number(QDateTime::currentMSecsSinceEpoch()), volume);
  setEngineProps(props);
}

void WindowsSystemEngineFrame::on_winsysAdd_clicked() { promptAddVolume(); }
void WindowsSystemEngineFrame::on_actionAdd_Volume_triggered() { promptAddVolume(); }

void WindowsSystemEngineFrame::on_winsysDel_clicked() {
  EngineProps props = getEngineProps();
  // Only the map changes in this loop; the selected rows stay alive until setEngineProps clears
  // the list. With nothing selected, the same entries are loaded again.
  for (const QTreeWidgetItem* row : winsysItems->selectedItems()) props.remove(row->data(0, ItemKeyRole).toString());
  setEngineProps(props);
}

void WindowsSystemEngineFrame::on_actionAdd_all_critical_volumes_triggered() {
  EngineProps props = getEngineProps();
  // The key is fixed, so choosing this action again sets the same entry and the list still shows
  // one such row.
  props.insert(QStringLiteral("ALL_CRITICAL"), QStringLiteral("1"));
  setEngineProps(props);
}

}  // namespace pellory

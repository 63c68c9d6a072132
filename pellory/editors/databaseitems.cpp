/*
 * Builds the list block of database entries on a frame, turns map entries into tree rows and
 * carries out the delete and add actions. The frame's map holds the state: a row keeps its map key
 * and value as item data on column 0, and an action edits a copy of the map, then hands the whole
 * copy back once. Two rules tie the entries together: ALL_DATABASES takes the place of single
 * DATABASE- entries, and the delete action drops the exceptions once no ALL_ entry is left.
 */
#include "pellory/editors/databaseitems.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QIcon>
#include <QInputDialog>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pellory/dialogs.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {

QString engineText(const char* text) { return QCoreApplication::translate("ISourceEngine", text); }

QAction* action(QWidget* owner, const char* name, const QString& text, const char* icon) {
  auto* a = new QAction(QIcon(QLatin1String(icon)), text, owner);
  a->setObjectName(QLatin1String(name));
  return a;
}

}  // namespace

// The tree, the buttons and the actions are children of the frame, which deletes them. `buttons`
// starts without a parent, so the caller has to put it in a layout, and setMenu does not take over
// `menu`, so the caller keeps it alive while the button uses it.
DatabaseListBlock makeDatabaseList(ISourceEngine* frame, QMenu* menu, const char* context, const char* treeName,
                                   const char* addName, const char* delName, const char* browseName,
                                   const char* browseText) {
  auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
  DatabaseListBlock b{};
  b.tree = new QTreeWidget(frame);
  b.tree->setObjectName(QLatin1String(treeName));
  b.tree->setFrameShape(QFrame::NoFrame);
  b.tree->setIndentation(0);
  b.tree->setRootIsDecorated(false);
  b.tree->setColumnCount(2);
  b.tree->setHeaderLabels({tr("Type"), tr("Name")});
  b.add = new QToolButton(frame);
  b.add->setObjectName(QLatin1String(addName));
  b.add->setIcon(QIcon(QStringLiteral(":/rsrc/svg/plus.svg")));
  b.add->setPopupMode(QToolButton::MenuButtonPopup);
  b.add->setAutoRaise(true);
  b.add->setArrowType(Qt::NoArrow);
  b.del = new QToolButton(frame);
  b.del->setObjectName(QLatin1String(delName));
  b.del->setIcon(QIcon(QStringLiteral(":/rsrc/svg/minus.svg")));
  b.del->setAutoRaise(true);
  b.buttons = new QVBoxLayout;
  b.buttons->addWidget(b.add);
  b.buttons->addWidget(b.del);
  b.buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  b.browse = action(frame, browseName, tr(browseText), ":/rsrc/svg/database.svg");
  b.addAll = action(frame, "actionAdd_all_database_items", tr("Add all database items"), ":/rsrc/svg/database-plus.svg");
  b.addByName =
      action(frame, "actionAdd_single_item_by_name", tr("Add single item by name..."), ":/rsrc/svg/database-plus.svg");
  menu->addAction(b.browse);
  menu->addSeparator();
  menu->addAction(b.addAll);
  menu->addAction(b.addByName);
  b.add->setMenu(menu);
  // The frame is also the context object of both connections, so they end when it is destroyed and
  // the captured pointer is not used after that.
  QObject::connect(b.addAll, &QAction::triggered, frame, [frame] { addAllDatabaseItems(frame); });
  QObject::connect(b.addByName, &QAction::triggered, frame, [frame] { addSingleItemByName(frame); });
  return b;
}

// The key alone picks the texts; `value` is just stored. Key DATABASE-shop with the shown text
// shop gives the columns Include and Database 'shop'. The tests cannot overlap, since an
// exception's key starts with EXCEPT- and not with DATABASE-.
QTreeWidgetItem* addDatabaseEntryRow(QTreeWidget* tree, const char* context, const QString& key,
                                     const QString& value, const QString& shown) {
  auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
  QStringList texts;
  if (key == QLatin1String("ALL_DATABASES")) {
    texts = QStringList{tr("Include"), tr("All database items")};
  } else if (key.startsWith(QLatin1String("DATABASE-"))) {
    texts = QStringList{tr("Include"), tr("Database '%1'").arg(shown)};
  } else if (key.startsWith(QLatin1String("EXCEPT-DATABASE-"))) {
    texts = QStringList{tr("Exclude"), tr("Database '%1'").arg(shown)};
  } else {
    return nullptr;
  }
  auto* row = new QTreeWidgetItem(tree, texts);
  row->setData(0, ItemKeyRole, key);
  row->setData(0, ItemValueRole, value);
  return row;
}

void removeSelectedItems(ISourceEngine* frame, QTreeWidget* tree, const QString& prefix) {
  EngineProps props = frame->getEngineProps();
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = tree->topLevelItem(i);
    if (row->isSelected()) props.remove(row->data(0, ItemKeyRole).toString());
  }
  // Tested after the removals, so deleting the ALL_ row takes the exceptions with it even when
  // they were not selected. With prefix DATABASE the key looked for is ALL_DATABASES and the
  // exceptions start with EXCEPT-DATABASE.
  if (!props.contains(QStringLiteral("ALL_") + prefix + QStringLiteral("S"))) {
    const QString except = QStringLiteral("EXCEPT-") + prefix;
    for (auto it = props.begin(); it != props.end();) it = it.key().startsWith(except) ? props.erase(it) : std::next(it);
  }
  frame->setEngineProps(props);
}

void addAllDatabaseItems(ISourceEngine* frame) {
  EngineProps props = frame->getEngineProps();
  for (auto it = props.begin(); it != props.end();) {
    it = it.key().startsWith(QLatin1String("DATABASE")) ? props.erase(it) : std::next(it);
  }
  props.insert(QStringLiteral("ALL_DATABASES"), QStringLiteral("1"));
  frame->setEngineProps(props);
}

void addSingleItemByName(ISourceEngine* frame) {
  EngineProps props = frame->getEngineProps();
  if (props.contains(QStringLiteral("ALL_DATABASES"))) {
    showErrorBox(engineText("All databases are already selected for backup.\nTo select a single database, first "
                            "remove the \"All database items\" entry."),
                 QString(), frame);
    return;
  }
  bool ok = false;
  const QString name =
      QInputDialog::getText(frame, titleOrProductName(QString()), engineText("Enter a single database table name:"),
                            QLineEdit::Normal, QString(), &ok, frame->windowFlags() & ~Qt::WindowContextHelpButtonHint);
  if (!ok) return;
  // The name is part of the key, so entering shop twice writes DATABASE-shop twice and leaves one
  // entry.
  props.insert(QStringLiteral("DATABASE-") + name, name);
  frame->setEngineProps(props);
}

}  // namespace pellory

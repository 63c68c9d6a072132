// What the frames of the database and virtual-machine items share: the list block (a
// tree of item rows, an add button with a drop-down menu, a delete button), the rows of
// database entries, and the list actions. Every action reads the frame's map with
// getEngineProps, changes it and hands it back with setEngineProps.
#pragma once

#include <QString>

#include "pellory/editors/sourceengine.h"

class QAction;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace pellory {

// The block as a frame's form holds it.
struct DatabaseListBlock {
  QTreeWidget* tree;
  QToolButton* add;
  QToolButton* del;
  QAction* browse;     // "Choose databases..." / "Choose tables..."
  QAction* addAll;     // actionAdd_all_database_items
  QAction* addByName;  // actionAdd_single_item_by_name
  QVBoxLayout* buttons;  // the add and delete buttons above a spacer, for the frame's grid
};

// Builds the block on the frame with the given object names and texts of `context`,
// fills `menu` (browse, separator, add all, add by name), makes it the add button's menu
// and connects "add all" and "add by name" to the frame. The caller connects the browse
// action to its add slot.
DatabaseListBlock makeDatabaseList(ISourceEngine* frame, QMenu* menu, const char* context, const char* treeName,
                                   const char* addName, const char* delName, const char* browseName,
                                   const char* browseText);

// The row of one database entry ("ALL_DATABASES", "DATABASE-…", "EXCEPT-DATABASE-…")
// with its key and value, column 1 naming `shown`; null (and no row) for other keys.
// Texts are translated in `context`.
QTreeWidgetItem* addDatabaseEntryRow(QTreeWidget* tree, const char* context, const QString& key,
                                     const QString& value, const QString& shown);

// The delete action: the keys of the selected rows go; without "ALL_" + prefix + "S"
// left, every "EXCEPT-" + prefix key goes too.
void removeSelectedItems(ISourceEngine* frame, QTreeWidget* tree, const QString& prefix);
// "Add all database items": "ALL_DATABASES" in place of every "DATABASE…" key; the
// exceptions stay.
void addAllDatabaseItems(ISourceEngine* frame);
// "Add single item by name...": refused while all databases are chosen; otherwise asks
// for a name and adds "DATABASE-" + name = name.
void addSingleItemByName(ISourceEngine* frame);

}  // namespace pellory

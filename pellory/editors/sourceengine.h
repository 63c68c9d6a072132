// The base of every Protected Item frame: the widget on the item editor's "Items" page
// that knows how its controls map to the item's EngineProps keys (the keys the backup
// job of that type reads). Frames keep no model of their own: every edit reads the map
// with getEngineProps, changes it and hands it back to setEngineProps, which rebuilds
// the frame, so rows always stand in the map's key order.
#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace pellory {

// An item's type-specific settings: key to value, iterated in ascending key order, keys
// compared case-sensitively; a flag is the value "1".
using EngineProps = QMap<QString, QString>;

// List rows of the frames keep their EngineProps key and value on column 0 in these
// roles (both names are in use by the frames).
inline constexpr int ItemKeyRole = Qt::UserRole + 1;
inline constexpr int ItemValueRole = Qt::UserRole + 4;
inline constexpr int PropKeyRole = ItemKeyRole;
inline constexpr int PropValueRole = ItemValueRole;

class ISourceEngine : public QWidget {
  Q_OBJECT
 public:
  explicit ISourceEngine(QWidget* parent);

  // Fills the frame from the map; keys the frame does not know are ignored.
  virtual void setEngineProps(const EngineProps& props) = 0;
  // A new map built from the frame's controls alone: a key the frame does not show is
  // never returned.
  virtual EngineProps getEngineProps() const = 0;

 protected:
  // The key and value of every top-level row that carries a key, in row order; a later
  // row with the same key replaces the earlier value.
  static EngineProps itemsToProps(const QTreeWidget* tree);
};

// itemsToProps for the frames' list helpers outside the class.
EngineProps collectItemProps(const QTreeWidget* tree);

// A row's column 1 text and tool tip: the value in this platform's form, or with every
// "/" shown as "\" for a path of a Windows host (a Hyper-V server's disks).
void setItemPathText(QTreeWidgetItem* row, const QString& value, bool windowsHost = false);

}  // namespace pellory

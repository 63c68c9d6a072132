// The frame of "engine1/vsswriter" items: which shadow-copy writers or single components
// are backed up, and in which shadow-copy mode. Its keys:
//
//   "DisplayName" + lower-case writer ID = the writer's name (labels only)
//   "MODE" = FULL, COPY, INCREMENTAL, DIFFERENTIAL, LOG or OTHER
//   "INCLUDE-n", n from 2 = ["{writer}"] (the whole writer) or
//                           ["{writer}", path, name, type] (one component)
//
// The writers and components are picked in the component browser, from the lines that
// torvik's "browse-vss-components" prints.
#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "pellory/editors/sourceengine.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pellory {

struct ComponentRef {
  QString writerId;
  QString path;
  QString name;
  QString type;
  bool operator==(const ComponentRef&) const = default;
};

struct ComponentNameRef {
  QString writerId;
  QString name;
  bool operator==(const ComponentNameRef&) const = default;
};

// The selection the frame shows and the browser edits.
class VSSWriterEngineProps : public QObject {
  Q_OBJECT

 public:
  VSSWriterEngineProps() = default;

  // Empties the names and the three lists, "FULL" as mode; the warnings stay.
  void clear();
  // The name of a writer ID (letter case does not matter), else "Unknown (%1)".
  QString displayName(const QString& writerId) const;

  QMap<QString, QString> displayNames;  // lower-case writer ID -> name
  QString mode = QStringLiteral("FULL");
  QStringList writers;
  // Components by writer and name alone: no browser row makes them, and the backup job
  // refuses them, so a stored one is reported and dropped when the item loads.
  QList<ComponentNameRef> componentNames;
  QList<ComponentRef> components;
  QString warnings;  // lines gathered while loading, shown once
};

class VSSComponentBrowser : public QDialog {
  Q_OBJECT

 public:
  // Column-0 roles of the browser's rows.
  static constexpr int EntryKindRole = Qt::UserRole + 100;  // 0 writer, 1 component by name, 2 component
  static constexpr int WriterIdRole = Qt::UserRole + 101;
  static constexpr int ComponentPathRole = Qt::UserRole + 102;
  static constexpr int ComponentNameRole = Qt::UserRole + 103;
  static constexpr int ComponentTypeRole = Qt::UserRole + 104;

  VSSComponentBrowser(QWidget* parent, VSSWriterEngineProps* selection);

  // Fills the tree from the browse action's output.
  void gotComponents(const QByteArray& output);
  // The error box, then the browser ends as cancelled.
  void browseFailed(const QString& details);
  // Adds the checked rows of every writer to the selection.
  void collectSelection();

 public slots:
  void on_refresh_clicked();

 private:
  VSSWriterEngineProps* selection;  // the frame's, not owned

  // Adds the checked rows of one writer's subtree to the selection.
  void collectSelection(QTreeWidgetItem* row);

  QLabel* label;
  QToolButton* refresh;
  QTreeWidget* treeWidget;
  QDialogButtonBox* buttonBox;
};

class VSSWriterEngineFrame : public ISourceEngine {
  Q_OBJECT

 public:
  explicit VSSWriterEngineFrame(QWidget* parent);

  void setEngineProps(const EngineProps& props) override;
  EngineProps getEngineProps() const override;
  // The tree from the selection, the load warnings once, the mode box from `mode`.
  void refreshDisplay();
  // Opens the component browser on the selection, its listing not started (the pencil
  // button starts it at once); its OK takes the checked rows, the mode box staying.
  VSSComponentBrowser* openComponentBrowser();

  // The selection as loaded and as the browser last changed it.
  const VSSWriterEngineProps& selection() const { return props; }

 public slots:
  void on_vssWriterAdd_clicked();

 private:
  void componentBrowserFinished(VSSComponentBrowser* browser, int result);

  VSSWriterEngineProps props;

  QTreeWidget* vssWriterTree;
  QToolButton* vssWriterAdd;
  QComboBox* vssWriterType;
};

}  // namespace pellory

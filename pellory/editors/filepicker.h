// The file and folder picker of a files-and-folders item: a tree of the computer's
// folders and files with check boxes. A tick on a folder includes everything below it;
// taking the tick off something below an included folder excludes it. Under the tree a
// line shows how much the selection holds, measured path by path on a thread of its
// own. Standard system entries are kept out of the tree.
#pragma once

#include <QBrush>
#include <QDialog>
#include <QFileSystemModel>
#include <QMap>
#include <QMenu>
#include <QMetaType>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QThread>

#include <functional>
#include <optional>

class QAction;
class QDialogButtonBox;
class QLabel;
class QToolButton;
class QTreeView;

namespace pellory {

// The size worker's answer for one path.
struct TreeFileFolderPathInfo {
  QString path;
  QString unused;
  qint64 size = 0;  // bytes; -1 when the measurement was stopped
  bool unmeasured = false;  // a network path, which is not measured
};

// File attributes as the picker's filter reads them.
enum FileAttribute : quint32 {
  kAttributeHidden = 0x2,
  kAttributeSystem = 0x4,
  kAttributeReparsePoint = 0x400,
};
// The attributes of a file here: hidden for a dot name, a reparse point for a symbolic
// link; this platform has no system attribute. None when the file cannot be read.
quint32 fileAttributesOf(const QString& path);

// Whether the picker keeps the entry out of the tree: the page, hibernation and swap
// files and the recovery folder of drive C, links that are hidden, system and reparse
// point at once on drive C, and the recycle bin and volume information folders at the
// root of any drive.
bool standardExclusionHides(const QString& path, quint32 attributes);

// Whether `entry` is `path` or lies below it (the separator counts: C:/Database is not
// below C:/Data).
bool isSameOrBelow(const QString& entry, const QString& path);

class TreeFileFolderModel : public QFileSystemModel {
  Q_OBJECT
 public:
  explicit TreeFileFolderModel(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void addRootPath(const QString& path);
  // The selection: what is ticked and what is unticked below a ticked folder, sorted.
  const QStringList& includes() const { return includes_; }
  const QStringList& excludes() const { return excludes_; }
  // Replaces the selection as given (not sorted) and redraws the tree.
  void setEntries(const QStringList& includes, const QStringList& excludes);
  // Drops every include and exclude at or below the path.
  void removeEntriesUnder(const QString& path);
  // The entry of `list` that is the index's own path or that of its nearest ancestor.
  std::optional<QString> nearestListedAncestor(const QStringList& list, const QModelIndex& index) const;
  void notifySubtreeChanged(const QModelIndex& index);

 private:
  QStringList includes_;
  QStringList excludes_;
  QSet<QString> rootPaths;
  QBrush hiddenBrush;
};

class FileSystemModelStandardExclusions : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

class TreeFileFolderDiskWorker : public QObject {
  Q_OBJECT
 public slots:
  void calculateItemSize(const QString& path);
 signals:
  void gotItemSize(const pellory::TreeFileFolderPathInfo& tffpi);
};

// The bytes below a path (a file's own size for a file): regular files only, links not
// followed, hidden entries counted (the backup takes them too). `stop` is asked after
// every 100 entries; when it says yes the answer is -1. Folders that cannot be read
// count as empty.
qint64 measurePath(const QString& path, const std::function<bool()>& stop);

class TreeFileFolderPicker : public QDialog {
  Q_OBJECT
 public:
  TreeFileFolderPicker(const QStringList& includes, const QStringList& excludes, QWidget* parent = nullptr);
  ~TreeFileFolderPicker() override;

  // Shows the tree from this folder down instead of from the computer's top level.
  void showRoot(const QString& path);
  void updateSizeLabel();

  // The selection as the tree shows it.
  const QStringList& includes() const { return model->includes(); }
  const QStringList& excludes() const { return model->excludes(); }
  // Whether a size is being measured now.
  bool isMeasuring() const { return !pendingPath.isNull(); }
  // How many paths have been measured (each once for the picker's life).
  int measuredPathCount() const { return int(sizeCache.size()); }

 signals:
  void needItemSize(const QString& path);

 public slots:
  void handlePathSize(const pellory::TreeFileFolderPathInfo& tffpi);
  void on_toolButton_clicked();
  void on_actionBrowse_UNC_path_triggered();

 private:
  TreeFileFolderModel* model;
  FileSystemModelStandardExclusions* filterModel;
  QThread* diskThread;
  QMap<QString, TreeFileFolderPathInfo> sizeCache;
  QMenu* optionsMenu;
  // The path whose size is being measured; one request is in flight at a time.
  QString pendingPath;

  QLabel* label;
  QToolButton* toolButton;
  QTreeView* treeView;
  QLabel* sizeCalc;
  QDialogButtonBox* buttonBox;
  QAction* actionBrowse_UNC_path;
  QAction* actionShow_hidden_files;
};

}  // namespace pellory

Q_DECLARE_METATYPE(pellory::TreeFileFolderPathInfo)

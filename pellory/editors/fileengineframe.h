// The frame of a files-and-folders item ("engine1/file"): one list of the paths to back
// up, the paths and patterns to skip and the network-share credentials, and the three
// option boxes below it. The item's EngineProps map is the frame's only model.
#pragma once

#include <QMenu>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

#include "pellory/editors/sourceengine.h"

class QAction;
class QCheckBox;
class QLabel;
class QToolButton;

namespace pellory {

class TreeFileFolderPicker;
class WinSmbCredentialsDialog;
class FileItemEditorDialog;

enum class FileItemKind { Include = 1, Exclude = 2, ExcludeRegex = 3, NetworkCredentials = 4 };

// The list of the frame: local files and folders dropped on it ("text/uri-list", only
// "file:///" URLs) come out as one onFileDropped per path.
class SourceItemTreeWidget : public QTreeWidget {
  Q_OBJECT
 public:
  explicit SourceItemTreeWidget(QWidget* parent = nullptr);

  // The local paths of a "text/uri-list" text: one per "file:///" line, percent-decoded;
  // lines of any other kind (network URLs with a host among them) give nothing.
  static QStringList droppedPaths(const QByteArray& uriList);

 signals:
  void onFileDropped(const QString& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class FileEngineFrame : public ISourceEngine {
  Q_OBJECT
 public:
  explicit FileEngineFrame(QWidget* parent);
  ~FileEngineFrame() override;

  void setEngineProps(const EngineProps& props) override;
  EngineProps getEngineProps() const override;

  // Adds one entry under a fresh key ("INCLUDE-<milliseconds>" and so on) and rebuilds.
  void addEngineProp(const QString& value, FileItemKind kind);
  // The share roots (\\server\share) that include and exclude values point into.
  QStringList referencedShareRoots() const;

  // Opens the picker, a file dialog, the exclusion or the credentials dialog, all
  // without waiting; each finishes in its own handler.
  void addSingleFolder();
  void addSingleFile();
  void addExclusion();
  void logInToNetworkShare();

  // The clock of the keys (milliseconds since the Unix epoch) in place of the system's.
  void setClock(std::function<qint64()> msecsSinceEpoch) { currentMSecs = std::move(msecsSinceEpoch); }

 public slots:
  void fileItemDropped(const QString& path);
  void on_itemAddButton_clicked();
  void on_itemDelButton_clicked();
  void on_itemEditButton_clicked();
  void on_itemList_itemSelectionChanged();

 private:
  std::function<qint64()> currentMSecs;
  QMenu menu;

  // setEngineProps for the frame's own edits.
  void rebuild(const EngineProps& props);
  bool addEnginePropTo(EngineProps& props, const QString& value, FileItemKind kind) const;
  void pickerFinished(TreeFileFolderPicker* picker, int result);
  void exclusionFinished(FileItemEditorDialog* dialog, const QString& replacedKey, int result);
  void credentialsFinished(WinSmbCredentialsDialog* dialog, const QString& replacedKey, int result);

  SourceItemTreeWidget* itemList;
  QLabel* label_18;
  QCheckBox* fileUseVSSCheck;
  QCheckBox* fileRescanCheck;
  QCheckBox* fileConfirmEFSCheck;
  QToolButton* itemAddButton;
  QToolButton* itemDelButton;
  QToolButton* itemEditButton;
  QAction* actionChoose_folders;
  QAction* actionAdd_single_item;
  QAction* actionExclude;
  QAction* actionAdd_single_folder;
  QAction* actionLog_in_to_network_share;
};

}  // namespace pellory

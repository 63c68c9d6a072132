// The file tree of one snapshot of a Storage Vault, listed folder by folder as the user
// opens them. One "infoserver" child stays running while a snapshot is shown; each
// listing is one request line on its standard input ("S <snapshot>" for the snapshot's
// root tree, "T <tree>" for a folder) and one base64 JSON reply line on its output.
#pragma once

#include <QFileIconProvider>
#include <QMap>
#include <QTreeWidget>
#include <QVector>

#include "pellory/core/commandworker.h"
#include "pellory/core/outputreaders.h"

namespace pellory::vaults {

// A folder's recursive counts as the engine reported them; known is false (and the
// counts 0) when it did not know them.
struct FolderTotals {
  bool known = false;
  qint64 files = 0;
  qint64 bytes = 0;
  qint64 folders = 0;
};

// Whether the failure text of an "infoserver" child says that the snapshot itself was
// not found in the vault (and not that the vault could not be reached or read).
bool namesMissingSnapshot(const QString& failure);

// The request, of those written and not answered (in the order written), that an
// "infoserver" child ended on when its failure text says that it could not load that
// tree; empty for any other failure. The child answers in order, so it is the first one
// left.
QString failedTreeRequest(const QString& failure, const QStringList& unanswered);

class SnapshotTreeWidget : public QTreeWidget {
  Q_OBJECT
 public:
  enum Role {
    SubtreeIdRole = Qt::UserRole + 50,
    LoadStateRole = Qt::UserRole + 51,
    FolderTotalsIndexRole = Qt::UserRole + 52,
    IsFileRole = Qt::UserRole + 53,
    FileSizeRole = Qt::UserRole + 54,
    // The row's name as its bytes: the name that the restore or removal gives torvik.
    NameBytesRole = Qt::UserRole + 55,
  };
  enum LoadState { NotListed = 1500, ListingRequested = 1501, Listed = 1502 };

  explicit SnapshotTreeWidget(QWidget* parent = nullptr);
  ~SnapshotTreeWidget() override;

  void loadSnapshot(const QString& vaultId, const QString& snapshotId);
  // Ends whatever is shown (the tree view's own reset() re-reads the model and is
  // left as it is).
  void resetTree();

  bool isLoading() const { return loading; }
  QString currentSnapshotId() const { return snapshotId; }
  const QVector<FolderTotals>& folderTotals() const { return totals; }
  // The request lines written and not yet answered.
  QStringList pendingRequests() const { return pending.keys(); }
  CommandWorker& engineProcess() { return engine; }

 signals:
  void loadingStarted();
  void loadingCompleted();
  void fatalError();
  // The snapshot asked for is not in the vault (deleted, or replaced by a deletion of
  // some of its files): with a receiver, sent in place of the error box.
  void snapshotMissing(QString details);

 public slots:
  void maybeFillExtraData(QTreeWidgetItem* item);
  void infoServerMessage(QByteArray bytes);
  void infoServerError(QByteArray bytes);
  void infoServerShutDown(pellory::CommandOutput output);

 private:
  void beginLoading();
  void finishLoading();
  void requestTree(const QString& treeId, QTreeWidgetItem* item);
  void handleReply(const TreeReply& reply);
  void showError(const QString& details);
  void stopSpinner();
  void stopEngine();
  void startEngine();
  void writeRequest(const QString& request);
  bool restartAfterFailedTree(const QString& failure);

  bool loading = false;
  QString snapshotId;
  QString vaultId;
  QFileIconProvider icons;
  CommandWorker engine;
  QByteArray replyBuffer;
  // Request line -> the items it lists (null: the top level). Several folders can
  // share one subtree, and each gets the listing.
  QMap<QString, QList<QTreeWidgetItem*>> pending;
  // The keys of pending in the order they were written to the child.
  QStringList asked;
  QVector<FolderTotals> totals;
  QColor efsColor;
};

}  // namespace pellory::vaults

#include "pellory/vaults/snapshottree.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QMetaMethod>

#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"
#include "pellory/themedicons.h"
#include "pellory/widgets.h"

namespace pellory::vaults {

namespace {

QString modifiedText(qint64 mtime) {
  if (mtime == 0) return QString();
  return formatUnixTime(quint32(mtime));
}

// An entry whose size and time texts are made when shown: a folder of 100,000 entries
// would otherwise spend most of its listing on texts nobody scrolls to.
class EntryItem : public QTreeWidgetItem {
 public:
  EntryItem(qint64 mtime, bool sizeShown, qint64 size) : mtime(mtime), size(size), sizeShown(sizeShown) {}
  QVariant data(int column, int role) const override {
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
      if (column == 1) return sizeShown ? formatByteSize(size) : QString();
      if (column == 2) return modifiedText(mtime);
    }
    return QTreeWidgetItem::data(column, role);
  }

 private:
  qint64 mtime;
  qint64 size;
  bool sizeShown;
};

// The placeholder of a folder not listed yet.
void addPlaceholder(QTreeWidgetItem* folder) {
  auto* p = new QTreeWidgetItem;
  p->setText(0, SnapshotTreeWidget::tr("Loading..."));
  p->setIcon(0, greyIcon(QStringLiteral(":/rsrc/svg/loading.svg")));
  folder->addChild(p);
}

}  // namespace

SnapshotTreeWidget::SnapshotTreeWidget(QWidget* parent) : QTreeWidget(parent), efsColor(Qt::darkGreen) {
  engine.accumulateStdout = false;
  beginLoading();
  connect(&engine, &CommandWorker::gotStdout, this, &SnapshotTreeWidget::infoServerMessage);
  connect(&engine, &CommandWorker::gotStderr, this, &SnapshotTreeWidget::infoServerError);
  connect(&engine, &CommandWorker::gotCommandCompleted, this, &SnapshotTreeWidget::infoServerShutDown);
  connect(this, &QTreeWidget::itemExpanded, this, &SnapshotTreeWidget::maybeFillExtraData);
}

SnapshotTreeWidget::~SnapshotTreeWidget() { engine.disconnect(this); }

void SnapshotTreeWidget::beginLoading() {
  loading = true;
  setEnabled(false);
  showWaitingSpinner(this);
  emit loadingStarted();
}

void SnapshotTreeWidget::finishLoading() {
  loading = false;
  hideWaitingSpinner(this);
  setEnabled(true);
  emit loadingCompleted();
}

void SnapshotTreeWidget::stopEngine() {
  engine.process().closeWriteChannel();
  engine.close();
  // Replies of the ended child never come; the items they named may go with the tree.
  pending.clear();
  asked.clear();
  replyBuffer.clear();
}

void SnapshotTreeWidget::startEngine() {
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "infoserver", "-Username", c.Username, "-Server", c.Server,
                        "-PasswordOnStdin", "-Destination", vaultId};
  in.stdinBytes = c.Password.toUtf8() + '\n';
  engine.runCommand_KeepStdinOpen(in);
}

void SnapshotTreeWidget::writeRequest(const QString& request) {
  asked.append(request);
  engine.process().write(request.toUtf8() + '\n');
}

void SnapshotTreeWidget::loadSnapshot(const QString& vault, const QString& snapshot) {
  if (!loading) beginLoading();
  stopEngine();
  snapshotId = snapshot;
  vaultId = vault;
  startEngine();
  const QString request = QStringLiteral("S ") + snapshot;
  pending[request].append(nullptr);
  writeRequest(request);
  emit itemSelectionChanged();
}

void SnapshotTreeWidget::requestTree(const QString& treeId, QTreeWidgetItem* item) {
  const QString request = QStringLiteral("T ") + treeId;
  QList<QTreeWidgetItem*>& waiting = pending[request];
  waiting.append(item);
  // A second folder of the same subtree waits for the reply already asked for.
  if (waiting.size() == 1) writeRequest(request);
}

void SnapshotTreeWidget::maybeFillExtraData(QTreeWidgetItem* item) {
  if (!item || item->data(0, LoadStateRole).toInt() != NotListed) return;
  item->setData(0, LoadStateRole, ListingRequested);
  requestTree(item->data(0, SubtreeIdRole).toString(), item);
}

bool namesMissingSnapshot(const QString& failure) {
  for (const QString& line : failure.split(QLatin1Char('\n'))) {
    if (!line.contains(QLatin1String("Loading <snapshot/"))) continue;
    // Each kind of storage says "not there" its own way.
    for (const char* missing : {"No such file or directory", "NoSuchKey", "BlobNotFound", "404", "not found",
                                "does not exist"}) {
      if (line.contains(QLatin1String(missing), Qt::CaseInsensitive)) return true;
    }
  }
  return false;
}

QString failedTreeRequest(const QString& failure, const QStringList& unanswered) {
  if (unanswered.isEmpty() || !unanswered.first().startsWith(QLatin1String("T "))) return QString();
  // The server names a tree by the first eight digits of its ID.
  const QString tree = unanswered.first().mid(2);
  const QString named = QStringLiteral("Loading <tree/") + tree.left(8) + QLatin1Char('>');
  for (const QString& line : failure.split(QLatin1Char('\n'))) {
    if (line.startsWith(named, Qt::CaseInsensitive)) return unanswered.first();
  }
  return QString();
}

void SnapshotTreeWidget::stopSpinner() {
  // A listing that ends in an error is over: nothing will stop the spinner later.
  if (!loading) return;
  loading = false;
  hideWaitingSpinner(this);
  setEnabled(true);
}

void SnapshotTreeWidget::showError(const QString& details) {
  showErrorBox(tr("Couldn't retrieve file list for this snapshot!"), details, this);
}

void SnapshotTreeWidget::infoServerMessage(QByteArray bytes) {
  // A large listing is one long line: it is held once as text and once decoded, and
  // each copy goes as soon as the next form stands.
  if (replyBuffer.isEmpty()) {
    replyBuffer = std::move(bytes);
  } else {
    replyBuffer.append(bytes);
  }
  int nl;
  while ((nl = replyBuffer.indexOf('\n')) >= 0) {
    std::optional<TreeReply> reply;
    QString error;
    {
      const QByteArray line = replyBuffer.left(nl);
      replyBuffer = replyBuffer.mid(nl + 1);
      reply = readTreeReplyLine(line, error);
    }
    if (!reply) {
      showError(error);
      return;
    }
    handleReply(*reply);
  }
}

void SnapshotTreeWidget::handleReply(const TreeReply& reply) {
  auto it = pending.find(reply.request);
  if (it == pending.end()) return;
  const QList<QTreeWidgetItem*> items = it.value();
  pending.erase(it);
  asked.removeOne(reply.request);

  if (reply.request.startsWith(QStringLiteral("S "))) {
    const QString& tree = reply.tree;
    if (tree.isEmpty()) {
      // Nothing more comes for the snapshot's root: the listing is over.
      stopSpinner();
      showError(QStringLiteral("Blank tree in response for request '%1'").arg(reply.request));
      return;
    }
    for (QTreeWidgetItem* item : items) requestTree(tree, item);
    return;
  }
  if (!reply.request.startsWith(QStringLiteral("T "))) return;

  const QLatin1String linkType("symlink"), efsType("winefs");
  const QIcon folderIcon = icons.icon(QFileIconProvider::Folder);
  QHash<QString, QIcon> fileIcons;
  auto fileIcon = [&](const QString& name) -> QIcon {
    const QString ext = QFileInfo(name).suffix().toLower();
    auto found = fileIcons.find(ext);
    if (found != fileIcons.end()) return found.value();
    return fileIcons[ext] = icons.icon(QFileInfo(name));
  };
  setUpdatesEnabled(false);
  for (QTreeWidgetItem* parent : items) {
    QList<QTreeWidgetItem*> children;
    children.reserve(reply.entries.size());
    if (parent) {
      qDeleteAll(parent->takeChildren());
      parent->setData(0, LoadStateRole, Listed);
    } else {
      clear();
    }
    // Folders first, then everything else, each in the order of the reply.
    for (int pass = 0; pass < 2; ++pass) {
      for (const TreeEntry& e : reply.entries) {
        const bool isDir = e.isFolder();
        if (isDir != (pass == 0)) continue;
        if (isDir) {
          FolderTotals t;
          t.known = e.totalsKnown;
          if (t.known) {
            t.files = e.files;
            t.bytes = e.bytes;
            t.folders = e.folders;
          }
          auto* item = new EntryItem(e.mtime, t.known, t.bytes);
          item->setText(0, e.name);
          item->setData(0, NameBytesRole, e.nameBytes);
          item->setData(0, SubtreeIdRole, e.subtree);
          item->setData(0, LoadStateRole, NotListed);
          item->setData(0, FolderTotalsIndexRole, totals.size());
          totals.append(t);
          item->setData(0, IsFileRole, false);
          item->setIcon(0, folderIcon);
          addPlaceholder(item);
          children.append(item);
        } else {
          auto* item = new EntryItem(e.mtime, true, e.size);
          item->setText(0, e.name);
          item->setData(0, NameBytesRole, e.nameBytes);
          item->setData(0, IsFileRole, true);
          item->setData(0, FileSizeRole, e.size);
          item->setIcon(0, fileIcon(e.type == linkType ? QStringLiteral(".lnk") : e.name));
          if (e.type == efsType) {
            for (int c = 0; c < 3; ++c) item->setForeground(c, efsColor);
          }
          children.append(item);
        }
      }
    }
    if (parent) {
      parent->addChildren(children);
    } else {
      addTopLevelItems(children);
    }
  }
  setUpdatesEnabled(true);
  if (loading) finishLoading();
}

void SnapshotTreeWidget::infoServerError(QByteArray bytes) {
  // Standard error carries warnings while the listing goes on (an unencrypted server
  // address, a retried request); a listing that failed ends the child with a code, and
  // its box then holds everything the child said.
  const int zero = bytes.indexOf('\0');
  qWarning().noquote() << "snapshot file list:" << QString::fromUtf8(zero >= 0 ? bytes.left(zero) : bytes).trimmed();
}

void SnapshotTreeWidget::infoServerShutDown(pellory::CommandOutput output) {
  // What the child wrote last, if it was not read before it ended (its replies come
  // before its failure).
  if (!output.stdoutBytes.isEmpty()) infoServerMessage(output.stdoutBytes);
  if (output.exitCode != 0) {
    const QString details =
        QString::fromUtf8(output.stderrBytes) + QStringLiteral("\nexit code ") + QString::number(output.exitCode);
    if (restartAfterFailedTree(details)) return;
    if (namesMissingSnapshot(details) && isSignalConnected(QMetaMethod::fromSignal(&SnapshotTreeWidget::snapshotMissing))) {
      stopSpinner();
      emit snapshotMissing(details);
    } else {
      stopSpinner();
      showError(details);
    }
    emit fatalError();
    return;
  }
  resetTree();
}

bool SnapshotTreeWidget::restartAfterFailedTree(const QString& failure) {
  const QString failed = failedTreeRequest(failure, asked);
  if (failed.isEmpty()) return false;
  const QList<QTreeWidgetItem*> items = pending.value(failed);
  // Without the snapshot's own root nothing of it can be shown: that ends the listing.
  if (items.contains(nullptr)) return false;
  pending.remove(failed);
  asked.removeOne(failed);
  // The folder goes back to closed and not listed: opening it again asks again. What is
  // listed stays.
  for (QTreeWidgetItem* item : items) {
    item->setData(0, LoadStateRole, NotListed);
    item->setExpanded(false);
  }
  stopSpinner();
  // An ended server takes no more requests: the next ones go to a new one, starting
  // with those the ended one left unanswered.
  const QStringList again = asked;
  asked.clear();
  replyBuffer.clear();
  engine.close();
  startEngine();
  for (const QString& request : again) writeRequest(request);
  showError(failure);
  return true;
}

void SnapshotTreeWidget::resetTree() {
  clear();
  stopEngine();
  snapshotId.clear();
  if (loading) finishLoading();
  setEnabled(false);
  emit itemSelectionChanged();
}

}  // namespace pellory::vaults

#include "pellory/vaults/snapshottree.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "pellory/format.h"
#include "pellory/profilemanager.h"
#include "pellory/themedicons.h"
#include "pellory/widgets.h"

namespace pellory::vaults {

namespace {

QString modifiedText(qint64 mtime) {
  if (mtime == 0) return QString();
  return QDateTime::fromSecsSinceEpoch(qint64(quint32(mtime))).toString(Qt::TextDate);
}

qint64 readCount(const QJsonValue& v) { return qint64(v.toDouble()); }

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
  replyBuffer.clear();
}

void SnapshotTreeWidget::loadSnapshot(const QString& vaultId, const QString& snapshot) {
  if (!loading) beginLoading();
  stopEngine();
  snapshotId = snapshot;
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "infoserver", "-Username", c.Username, "-Server", c.Server,
                        "-PasswordOnStdin", "-Destination", vaultId};
  in.stdinBytes = c.Password.toUtf8() + '\n';
  engine.runCommand_KeepStdinOpen(in);
  const QString request = QStringLiteral("S ") + snapshot;
  pending[request].append(nullptr);
  engine.process().write(request.toUtf8() + '\n');
  emit itemSelectionChanged();
}

void SnapshotTreeWidget::requestTree(const QString& treeId, QTreeWidgetItem* item) {
  const QString request = QStringLiteral("T ") + treeId;
  QList<QTreeWidgetItem*>& waiting = pending[request];
  waiting.append(item);
  // A second folder of the same subtree waits for the reply already asked for.
  if (waiting.size() == 1) engine.process().write(request.toUtf8() + '\n');
}

void SnapshotTreeWidget::maybeFillExtraData(QTreeWidgetItem* item) {
  if (!item || item->data(0, LoadStateRole).toInt() != NotListed) return;
  item->setData(0, LoadStateRole, ListingRequested);
  requestTree(item->data(0, SubtreeIdRole).toString(), item);
}

void SnapshotTreeWidget::showError(const QString& details) {
  showErrorBox(tr("Couldn't retrieve file list for this snapshot!"), details, this);
}

void SnapshotTreeWidget::infoServerMessage(QByteArray bytes) {
  replyBuffer.append(bytes);
  int nl;
  while ((nl = replyBuffer.indexOf('\n')) >= 0) {
    const QByteArray line = replyBuffer.left(nl);
    replyBuffer.remove(0, nl + 1);
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromBase64(line), &err);
    if (err.error != QJsonParseError::NoError) {
      showError(err.errorString());
      return;
    }
    handleReply(doc.object());
  }
}

void SnapshotTreeWidget::handleReply(const QJsonObject& reply) {
  const QString request = reply.value(QStringLiteral("Request")).toString();
  auto it = pending.find(request);
  if (it == pending.end()) return;
  const QList<QTreeWidgetItem*> items = it.value();
  pending.erase(it);

  if (request.startsWith(QStringLiteral("S "))) {
    const QString tree = reply.value(QStringLiteral("Response")).toObject().value(QStringLiteral("tree")).toString();
    if (tree.isEmpty()) {
      showError(QStringLiteral("Blank tree in response for request '%1'").arg(request));
      return;
    }
    for (QTreeWidgetItem* item : items) requestTree(tree, item);
    return;
  }
  if (!request.startsWith(QStringLiteral("T "))) return;

  struct Record {
    QString name, type, subtree;
    qint64 mtime = 0, size = 0;
    FolderTotals totals;
  };
  QVector<Record> records;
  const QJsonArray listed = reply.value(QStringLiteral("Response")).toArray();
  records.reserve(listed.size());
  for (const QJsonValue& v : listed) {
    const QJsonObject o = v.toObject();
    Record r;
    r.name = o.value(QStringLiteral("name")).toString();
    r.type = o.value(QStringLiteral("type")).toString();
    r.subtree = o.value(QStringLiteral("subtree")).toString();
    r.mtime = readCount(o.value(QStringLiteral("mtime")));
    r.size = readCount(o.value(QStringLiteral("size")));
    r.totals.known = o.value(QStringLiteral("r")).toBool();
    if (r.totals.known) {
      r.totals.files = readCount(o.value(QStringLiteral("f")));
      r.totals.bytes = readCount(o.value(QStringLiteral("b")));
      r.totals.folders = readCount(o.value(QStringLiteral("d")));
    }
    records.append(std::move(r));
  }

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
    children.reserve(records.size());
    if (parent) {
      qDeleteAll(parent->takeChildren());
      parent->setData(0, LoadStateRole, Listed);
    } else {
      clear();
    }
    for (const Record& r : records) {
      if (r.type != QLatin1String("dir")) continue;
      auto* item = new QTreeWidgetItem;
      item->setText(0, r.name);
      if (r.totals.known) item->setText(1, formatByteSize(r.totals.bytes));
      item->setText(2, modifiedText(r.mtime));
      item->setData(0, SubtreeIdRole, r.subtree);
      item->setData(0, LoadStateRole, NotListed);
      item->setData(0, FolderTotalsIndexRole, totals.size());
      totals.append(r.totals);
      item->setData(0, IsFileRole, false);
      item->setIcon(0, folderIcon);
      addPlaceholder(item);
      children.append(item);
    }
    for (const Record& r : records) {
      if (r.type == QLatin1String("dir")) continue;
      auto* item = new QTreeWidgetItem;
      item->setText(0, r.name);
      item->setText(1, formatByteSize(r.size));
      item->setText(2, modifiedText(r.mtime));
      item->setData(0, IsFileRole, true);
      item->setData(0, FileSizeRole, r.size);
      item->setIcon(0, fileIcon(r.type == QLatin1String("symlink") ? QStringLiteral(".lnk") : r.name));
      if (r.type == QLatin1String("winefs")) {
        for (int c = 0; c < 3; ++c) item->setForeground(c, efsColor);
      }
      children.append(item);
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
  const int zero = bytes.indexOf('\0');
  showError(QString::fromUtf8(zero >= 0 ? bytes.left(zero) : bytes));
}

void SnapshotTreeWidget::infoServerShutDown(pellory::CommandOutput output) {
  if (output.exitCode != 0) {
    showError(QString::fromUtf8(output.stderrBytes) + QStringLiteral("\nexit code ") +
              QString::number(output.exitCode));
    emit fatalError();
    return;
  }
  resetTree();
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

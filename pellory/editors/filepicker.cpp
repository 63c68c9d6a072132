/*
 * Keeps a selection as two lists of paths, includes and excludes, and derives every check mark
 * from them instead of storing marks per row. A tick goes through setData, which rewrites the
 * lists and emits dataChanged; that repaints the tree and also runs updateSizeLabel. The size line
 * asks the worker for the first path missing from its cache, and handlePathSize stores the answer
 * and calls updateSizeLabel again until nothing is missing. Lists and cache belong to the dialog's
 * thread; the worker gets a path and sends back a result by signal. The destructor has to end that
 * thread before the dialog goes.
 */
#include "pellory/editors/filepicker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

#include "pellory/dialogs.h"
#include "pellory/editors/networkpaths.h"
#include "pellory/core/format.h"

namespace pellory {
namespace {

QString text(const char* s) { return QCoreApplication::translate("TreeFileFolderPicker", s); }

// The share root "\\server\share\" of a UNC path (server in lower case), or nothing
// when the path has no server and share part.
std::optional<QString> shareRootOf(const QString& path) {
  // Splitting on the first character accepts either slash style, but the path must not be empty.
  // "//SRV/share/d" gives "", "", "SRV", "share", "d", and so the root "\\srv\share\".
  const QStringList parts = path.split(path.at(0));
  if (parts.size() < 4) return std::nullopt;
  return QStringLiteral("\\\\%1\\%2\\").arg(parts.at(2).toLower(), parts.at(3));
}

// Takes over dirFd and closes it on every way out. `entries` runs through the whole recursion, so
// `stop` is asked per 100 entries of the walk and not per folder. Once `stopped` is set the
// returned sum is partial, and measurePath replaces it with -1.
qint64 measureFolder(int dirFd, qint64& entries, const std::function<bool()>& stop, bool& stopped) {
  DIR* dir = fdopendir(dirFd);
  if (!dir) {
    close(dirFd);
    return 0;
  }
  qint64 total = 0;
  while (struct dirent* e = readdir(dir)) {
    const char* name = e->d_name;
    // Following "." or ".." would walk the same folders again or climb out of the tree.
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    if (++entries % 100 == 0 && stop()) {
      stopped = true;
      break;
    }
    unsigned char type = e->d_type;
    struct stat st {};
    // A regular file needs the stat for its size, and some file systems report DT_UNKNOWN and
    // leave the type to be found here. A known folder is spared the call.
    if (type == DT_UNKNOWN || type == DT_REG) {
      if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_REG) {
      total += st.st_size;
    } else if (type == DT_DIR) {
      // Opening relative to the parent's descriptor with O_NOFOLLOW makes the open fail if the
      // folder has been replaced by a link since it was read. Each level of depth keeps one
      // descriptor open.
      const int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) continue;
      total += measureFolder(child, entries, stop, stopped);
      // Leaves the loop instead of returning, so that closedir still runs at each level.
      if (stopped) break;
    }
  }
  closedir(dir);
  return total;
}

}  // namespace

// lstat describes a link itself and not its target, so a dangling link still gets its attributes.
// A link named ".link" gives 0x2 | 0x400 = 0x402.
quint32 fileAttributesOf(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (lstat(native.constData(), &st) != 0) return 0;
  quint32 attributes = 0;
  const QString name = QFileInfo(path).fileName();
  if (name.startsWith(QLatin1Char('.'))) attributes |= kAttributeHidden;
  if (S_ISLNK(st.st_mode)) attributes |= kAttributeReparsePoint;
  return attributes;
}

bool standardExclusionHides(const QString& path, quint32 attributes) {
  if (path.startsWith(QLatin1String("C:"), Qt::CaseInsensitive)) {
    // All three bits must be set, 0x406 together; a hidden link without the system bit (0x402)
    // stays in the tree.
    constexpr quint32 link = kAttributeHidden | kAttributeSystem | kAttributeReparsePoint;
    if ((attributes & link) == link) return true;
    static const QStringList system = {QStringLiteral("C:/Recovery"), QStringLiteral("C:/pagefile.sys"),
                                       QStringLiteral("C:/hiberfil.sys"), QStringLiteral("C:/swapfile.sys")};
    // The drive test above ignores case but this lookup does not: "C:/pagefile.sys" is hidden,
    // "c:/pagefile.sys" is shown.
    if (system.contains(path)) return true;
  }
  // Dropping the drive letter makes one comparison serve all drives. "D:/$Recycle.Bin" becomes
  // ":/$Recycle.Bin" and matches, while "E:/data/$RECYCLE.BIN" keeps its folder and does not.
  const QString rest = path.mid(1);
  return rest.compare(QLatin1String(":/$RECYCLE.BIN"), Qt::CaseInsensitive) == 0 ||
         rest.compare(QLatin1String(":/System Volume Information"), Qt::CaseInsensitive) == 0;
}

bool isSameOrBelow(const QString& entry, const QString& path) {
  if (entry == path) return true;
  // A path that already ends in a slash, such as "/", is used as it is; "//" would match none of
  // its children.
  const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
  return entry.startsWith(folder);
}

qint64 measurePath(const QString& path, const std::function<bool()>& stop) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  // A path that is itself a link counts 0, as links inside a folder do. A missing path also gives
  // 0, never -1.
  if (lstat(native.constData(), &st) != 0) return 0;
  if (S_ISREG(st.st_mode)) return st.st_size;
  if (!S_ISDIR(st.st_mode)) return 0;
  const int fd = open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  qint64 entries = 0;
  bool stopped = false;
  const qint64 total = measureFolder(fd, entries, stop, stopped);
  // -1 sets a stopped walk apart from a folder that is really empty.
  return stopped ? -1 : total;
}

// ---- Model ----

TreeFileFolderModel::TreeFileFolderModel(QObject* parent)
    : QFileSystemModel(parent), hiddenBrush(QColor(QStringLiteral("#666666")), Qt::SolidPattern) {
  // Read-only covers changes to the files. Check marks still work because setData handles their
  // role before the base class sees it.
  setReadOnly(true);
  setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDot | QDir::NoDotDot);
}

std::optional<QString> TreeFileFolderModel::nearestListedAncestor(const QStringList& list,
                                                                   const QModelIndex& index) const {
  if (list.isEmpty()) return std::nullopt;
  // Starts from column 0 of the row, so any column's index gives the same answer, and climbs until
  // the parent is invalid. The first hit is the nearest entry.
  for (QModelIndex at = index.sibling(index.row(), 0); at.isValid(); at = at.parent()) {
    const QString path = filePath(at);
    if (list.contains(path)) return path;
  }
  return std::nullopt;
}

QVariant TreeFileFolderModel::data(const QModelIndex& index, int role) const {
  if (index.isValid() && index.column() == 0 && role == Qt::CheckStateRole) {
    const std::optional<QString> included = nearestListedAncestor(includes_, index);
    const std::optional<QString> excluded = nearestListedAncestor(excludes_, index);
    // Both entries lie on the same chain of ancestors, so the longer path is the nearer one and
    // decides. With A included and A/sub excluded, A/sub/g finds A/sub longer than A and is not
    // checked. On equal paths the exclude wins.
    if (included && (!excluded || included->size() > excluded->size())) return Qt::Checked;
    const QString path = filePath(index);
    // Not included itself, but an include at or below it shows as a partial mark, which leads the
    // user down to it.
    for (const QString& entry : includes_) {
      if (isSameOrBelow(entry, path)) return Qt::PartiallyChecked;
    }
    return Qt::Unchecked;
  }
  if (index.isValid() && role == Qt::ForegroundRole && fileInfo(index).isHidden()) return hiddenBrush;
  return QFileSystemModel::data(index, role);
}

Qt::ItemFlags TreeFileFolderModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QFileSystemModel::flags(index);
  if (!index.isValid() || index.column() != 0) return f;
  const bool ownExcluded = excludes_.contains(filePath(index));
  const bool ancestorExcluded = nearestListedAncestor(excludes_, index.parent()).has_value();
  // The excluded entry itself stays enabled so that it can be ticked again. What lies below it is
  // greyed out, since its state follows from that exclude.
  if (ownExcluded || !ancestorExcluded) return f | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate;
  return f & ~Qt::ItemIsEnabled;
}

bool TreeFileFolderModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) {
    return QFileSystemModel::setData(index, value, role);
  }
  const QString path = filePath(index);
  const bool folder = isDir(index);
  if (value.toInt() == Qt::Checked) {
    // A file's own exclude goes too: a ticked box that stayed unticked under an
    // included folder would leave the file out of the backup the user asked for.
    removeEntriesUnder(path);
    // With the entries at and below the path gone, an include is added only if no ancestor
    // supplies one. For includes {A} and excludes {A/f1}, ticking A/f1 just drops the exclude.
    if (!nearestListedAncestor(includes_, index)) {
      if (nearestListedAncestor(excludes_, index)) {
        excludes_.removeOne(path);
      } else {
        includes_.append(path);
      }
    }
  } else if (includes_.contains(path)) {
    // Only the include goes; excludes below it stay in their list. removeAll also clears
    // duplicates, which setEntries lets in.
    includes_.removeAll(path);
  } else {
    // The new exclude covers the whole folder, so entries below it are dropped first.
    if (folder) removeEntriesUnder(path);
    excludes_.append(path);
  }
  std::sort(includes_.begin(), includes_.end());
  std::sort(excludes_.begin(), excludes_.end());
  // Rows below inherit their mark from this one and rows above may turn partial, so both
  // directions are announced. Each signal also reaches updateSizeLabel, which holds back further
  // requests while one is in flight.
  emit dataChanged(index, index);
  notifySubtreeChanged(index);
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) emit dataChanged(up, up);
  return true;
}

void TreeFileFolderModel::addRootPath(const QString& given) {
  QString path = given;
  if (isUncPath(path)) {
    const std::optional<QString> root = shareRootOf(path);
    if (!root) return;
    // Every path on a share is reduced to its root, so "//SRV/share/a" and "//srv/share/b" are
    // registered as one entry.
    path = *root;
  }
  if (rootPaths.contains(path)) return;
  rootPaths.insert(path);
  // A share root is no folder here (no network browsing on this platform): registering
  // it would make the model invent a relative folder of that name.
  if (path.isEmpty() || QFileInfo::exists(path)) setRootPath(path);
}

void TreeFileFolderModel::setEntries(const QStringList& includes, const QStringList& excludes) {
  includes_ = includes;
  excludes_ = excludes;
  // The picker listens to this signal, so it also starts the size line on the new lists.
  const QModelIndex first = index(0, 0);
  emit dataChanged(first, first);
}

// Changes the lists without a signal; a caller that needs the tree or the size line to follow has
// to announce it, as setData does. The remaining entries keep their order.
void TreeFileFolderModel::removeEntriesUnder(const QString& path) {
  auto below = [&](const QString& entry) { return isSameOrBelow(entry, path); };
  includes_.erase(std::remove_if(includes_.begin(), includes_.end(), below), includes_.end());
  excludes_.erase(std::remove_if(excludes_.begin(), excludes_.end(), below), excludes_.end());
}

void TreeFileFolderModel::notifySubtreeChanged(const QModelIndex& index) {
  // The file system model loads folders lazily and counts only the rows it has loaded, so the
  // recursion ends at folders not yet opened.
  const int rows = rowCount(index);
  if (rows == 0) return;
  emit dataChanged(this->index(0, 0, index), this->index(rows - 1, 0, index));
  for (int r = 0; r < rows; ++r) notifySubtreeChanged(this->index(r, 0, index));
}

bool FileSystemModelStandardExclusions::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  auto* files = static_cast<QFileSystemModel*>(sourceModel());
  const QString path = files->filePath(files->index(sourceRow, 0, sourceParent));
  // Attributes matter only for drive C, so other rows are spared an lstat each.
  const quint32 attributes =
      path.startsWith(QLatin1String("C:"), Qt::CaseInsensitive) ? fileAttributesOf(path) : 0;
  return !standardExclusionHides(path, attributes);
}

// ---- Size worker ----

void TreeFileFolderDiskWorker::calculateItemSize(const QString& path) {
  TreeFileFolderPathInfo info{path, QString(), 0, false};
  if (isUncPath(path)) {
    info.unmeasured = true;
  } else {
    QThread* thread = QThread::currentThread();
    // Checked before measuring because a small tree may never reach the 100 entries at which the
    // walk asks. Requests still queued at shutdown are thus answered at once.
    info.size = thread->isInterruptionRequested()
                    ? -1
                    : measurePath(path, [thread] { return thread->isInterruptionRequested(); });
  }
  emit gotItemSize(info);
}

// ---- Dialog ----

TreeFileFolderPicker::TreeFileFolderPicker(const QStringList& includes, const QStringList& excludes, QWidget* parent)
    : QDialog(parent) {
  // The result crosses threads in a queued signal, which needs the type registered.
  qRegisterMetaType<TreeFileFolderPathInfo>("TreeFileFolderPathInfo");
  model = new TreeFileFolderModel(this);
  model->addRootPath(QString());
  filterModel = new FileSystemModelStandardExclusions(this);
  // Has no parent: the destructor deletes it after the thread has ended.
  diskThread = new QThread;

  setObjectName(QStringLiteral("TreeFileFolderPicker"));
  resize(372, 427);
  setWindowTitle(text("Select..."));
  setModal(true);
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  label = new QLabel(text("Select files and folders to back up:"), this);
  label->setObjectName(QStringLiteral("label"));
  grid->addWidget(label, 0, 0, 1, 2);
  toolButton = new QToolButton(this);
  toolButton->setObjectName(QStringLiteral("toolButton"));
  toolButton->setText(text("Options"));
  toolButton->setPopupMode(QToolButton::MenuButtonPopup);
  toolButton->setAutoRaise(true);
  grid->addWidget(toolButton, 0, 2);
  treeView = new QTreeView(this);
  treeView->setObjectName(QStringLiteral("treeView"));
  treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  treeView->setUniformRowHeights(true);
  treeView->setRootIsDecorated(true);
  grid->addWidget(treeView, 1, 0, 1, 3);
  sizeCalc = new QLabel(QStringLiteral("#######"), this);
  sizeCalc->setObjectName(QStringLiteral("sizeCalc"));
  sizeCalc->setStyleSheet(QStringLiteral("color:#888;"));
  grid->addWidget(sizeCalc, 2, 0);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  grid->addWidget(buttonBox, 2, 1, 1, 2);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  actionBrowse_UNC_path = new QAction(QIcon(QStringLiteral(":/rsrc/svg/server-network.svg")), text("Browse UNC path"), this);
  actionBrowse_UNC_path->setObjectName(QStringLiteral("actionBrowse_UNC_path"));
  actionShow_hidden_files = new QAction(text("Show hidden files"), this);
  actionShow_hidden_files->setObjectName(QStringLiteral("actionShow_hidden_files"));
  actionShow_hidden_files->setCheckable(true);
  actionShow_hidden_files->setChecked(true);
  actionShow_hidden_files->setEnabled(false);
  // Connects on_toolButton_clicked and on_actionBrowse_UNC_path_triggered by object name, so the
  // button and the actions must exist and be named by now.
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);

  // The worker takes requests from the start (they wait for its thread to run): the
  // lists set below ask for their first size at once, and only one asks at a time.
  auto* worker = new TreeFileFolderDiskWorker;
  // An object with a parent cannot change threads, so the worker has none and is deleted through
  // the thread's finished signal instead.
  worker->moveToThread(diskThread);
  connect(diskThread, &QThread::finished, worker, &QObject::deleteLater);
  connect(this, &TreeFileFolderPicker::needItemSize, worker, &TreeFileFolderDiskWorker::calculateItemSize);
  connect(worker, &TreeFileFolderDiskWorker::gotItemSize, this, &TreeFileFolderPicker::handlePathSize);
  connect(model, &QAbstractItemModel::dataChanged, this, &TreeFileFolderPicker::updateSizeLabel);

  // The model's filePath uses forward slashes, and entries are compared with it as plain text.
  auto slashes = [](QStringList list) {
    for (QString& p : list) p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return list;
  };
  for (const QString& given : includes) {
    if (isUncPath(given)) {
      if (std::optional<QString> root = shareRootOf(given)) model->addRootPath(*root);
    }
  }
  model->setEntries(slashes(includes), slashes(excludes));

  filterModel->setSourceModel(model);
  treeView->setModel(filterModel);
  treeView->setColumnHidden(3, true);
  treeView->setColumnHidden(2, true);
  treeView->header()->setStretchLastSection(false);
  treeView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  treeView->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  optionsMenu = new QMenu(this);
  optionsMenu->addAction(actionBrowse_UNC_path);
  optionsMenu->addSeparator();
  optionsMenu->addAction(actionShow_hidden_files);
  toolButton->setMenu(optionsMenu);

  diskThread->start(QThread::InheritPriority);
  updateSizeLabel();
}

TreeFileFolderPicker::~TreeFileFolderPicker() {
  // A measurement under way stops at its next check; its answer is dropped with us.
  diskThread->requestInterruption();
  diskThread->quit();
  diskThread->wait();
  delete diskThread;
}

void TreeFileFolderPicker::showRoot(const QString& path) {
  // The view works with the filter's indexes, so the model's index has to be mapped first.
  treeView->setRootIndex(filterModel->mapFromSource(model->index(path)));
}

void TreeFileFolderPicker::updateSizeLabel() {
  sizeCalc->setText(text("Calculating size..."));
  auto ask = [this](const QString& path) {
    // A null pendingPath means no request is in flight. Later callers leave the text at
    // "Calculating size..." and rely on the answer to start the next round.
    if (!pendingPath.isNull()) return;
    pendingPath = path;
    emit needItemSize(path);
  };
  qint64 total = 0;
  bool includedUnknown = false;
  bool excludedUnknown = false;
  for (const QString& path : model->includes()) {
    auto it = sizeCache.constFind(path);
    // Stops at the first unknown path, so a selection of three new paths takes three rounds before
    // the total appears.
    if (it == sizeCache.constEnd()) return ask(path);
    total += it->size;
    includedUnknown = includedUnknown || it->unmeasured;
  }
  for (const QString& path : model->excludes()) {
    auto it = sizeCache.constFind(path);
    if (it == sizeCache.constEnd()) return ask(path);
    total -= it->size;
    excludedUnknown = excludedUnknown || it->unmeasured;
  }
  QString format = QStringLiteral("%1");
  // Unmeasured paths count as 0. An unknown include makes the total too low ("Over"), an unknown
  // exclude too high ("Under"), and with both the direction is open.
  if (includedUnknown && excludedUnknown) {
    format = text("Approximately %1");
  } else if (excludedUnknown) {
    format = text("Under %1");
  } else if (includedUnknown) {
    format = text("Over %1");
  }
  sizeCalc->setText(format.arg(formatByteSize(total)));
}

void TreeFileFolderPicker::handlePathSize(const TreeFileFolderPathInfo& tffpi) {
  sizeCache.insert(tffpi.path, tffpi);
  // Must be cleared before updateSizeLabel, or the next missing path would never be asked for. The
  // answer is cached even if the path has left the selection meanwhile.
  if (tffpi.path == pendingPath) pendingPath = QString();
  updateSizeLabel();
}

// In MenuButtonPopup mode only the arrow opens the menu by itself; this makes the rest of the
// button do so too.
void TreeFileFolderPicker::on_toolButton_clicked() { toolButton->showMenu(); }

void TreeFileFolderPicker::on_actionBrowse_UNC_path_triggered() {
  bool ok = false;
  const QString path = QInputDialog::getText(this, productName(), text("Enter path:"), QLineEdit::Normal, QString(),
                                             &ok, windowFlags() & ~Qt::WindowContextHelpButtonHint);
  if (ok && !path.isEmpty()) model->addRootPath(path);
}

}  // namespace pellory

/*
 * Runs an elevated child command to list the machine's disks, shows them as a three-level tree of
 * check marks, and translates those marks to and from the item's include and exclude keys. A
 * refresh keeps the current choice as pending, disables the tree and starts the child; when the
 * output arrives it is parsed, the tree is rebuilt and enabled, and the pending choice is applied.
 * The tree's enabled state doubles as the sign that a list is present: while it is off, settings
 * are only stored and handed back. The itemChanged slot copies marks downwards, so code that sets
 * marks chooses through updatingChecks whether that copy runs.
 */
#include "pellory/editors/windiskframe.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeWidget>

#include "pellory/editors/editorforms.h"
#include "pellory/core/format.h"
#include "pellory/widgets.h"

namespace pellory {

void WinDisk::Partition::fromJson(const QJsonObject& o) { json::readRecord(*this, o); }
void WinDisk::fromJson(const QJsonObject& o) { json::readRecord(*this, o); }

namespace {

// The context is given by name because the free functions here are not class members; translate
// returns the text itself when no translation is found.
QString diskText(const char* text) { return QCoreApplication::translate("WinDiskEngineFrame", text); }

// Text up to the first zero byte, as the child wrote it.
QString untilZero(const QByteArray& bytes) {
  // The child's bytes can go on after a zero byte; the cut keeps that tail out of the error box.
  // Without a zero byte the whole output is used.
  const int zero = bytes.indexOf('\0');
  return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

void unsupported(QWidget* frame, const QString& details) {
  showErrorBox(diskText("Protected Item using unsupported setting or feature"), details, frame);
}

// Both states of a row at once, without the copy down the tree.
void setRowState(QTreeWidgetItem* row, Qt::CheckState state) {
  // In a live tree this emits itemChanged before the recorded state below catches up, which would
  // start the copy down. Callers therefore set updatingChecks first, or, as buildTree does, work
  // on rows that are not in the tree yet.
  row->setCheckState(0, state);
  row->setData(0, WinDiskEngineFrame::LastCheckStateRole, static_cast<int>(state));
}

}  // namespace

// The list is cleared before parsing, so a failed call leaves it empty and not with the previous
// disks. On success the error text is left untouched.
bool parseDiskList(const QByteArray& output, QList<WinDisk>& disks, QString& error) {
  disks.clear();
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(output, &parse);
  if (parse.error != QJsonParseError::NoError) {
    error = parse.errorString();
    return false;
  }
  // An element that is not an object turns into an empty object and still adds a disk, so
  // positions in the list match positions in the array.
  for (const QJsonValue& v : doc.array()) {
    WinDisk d;
    d.fromJson(v.toObject());
    disks.append(d);
  }
  return true;
}

QString partitionLabel(const WinDisk::Partition& p) {
  if (!p.VolumeName.isEmpty()) {
    return p.DriveLetter.isEmpty() ? p.VolumeName : p.VolumeName + QStringLiteral(" (") + p.DriveLetter + ')';
  }
  if (!p.DriveLetter.isEmpty()) return p.DriveLetter;
  if (!p.Filesystem.isEmpty()) return diskText("%1 volume").arg(p.Filesystem);
  return diskText("Unlabelled partition");
}

// The value is split at every slash and the number of pieces picks the kind: "/" gives two empty
// pieces (all disks), "/A" gives "" and "A", "/A/2" gives three. An empty value gives a single
// empty piece, so it passes the slash check and is refused for its separator count.
bool parseDiskPath(const QString& value, DiskPath& path, QString& reason) {
  const QStringList parts = value.split(QLatin1Char('/'));
  if (!parts[0].isEmpty()) {
    reason = QStringLiteral("Missing leading slash in %1").arg(value);
    return false;
  }
  if (parts.size() == 2) {
    path = parts[1].isEmpty() ? DiskPath{DiskPath::All, {}, -1} : DiskPath{DiskPath::Disk, parts[1], -1};
    return true;
  }
  if (parts.size() == 3) {
    // The pattern admits just an optional sign and digits, so " 1" is refused before toInt sees
    // it. toInt then still has to report overflow: 99999999999 matches the pattern but does not
    // fit an int. A negative index such as -1 is accepted here and turned down later by the range
    // check in setEngineProps.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = decimal.match(parts[2]).hasMatch();
    const int index = ok ? parts[2].toInt(&ok) : 0;
    if (!ok) {
      reason = QStringLiteral("Expected numeric partition index in %1").arg(value);
      return false;
    }
    path = DiskPath{DiskPath::Partition, parts[1], index};
    return true;
  }
  reason = QStringLiteral("Unexpected separator count in %1").arg(value);
  return false;
}

WinDiskEngineFrame::WinDiskEngineFrame(QWidget* parent) : ISourceEngine(parent) {
  setObjectName(QStringLiteral("WinDiskEngineFrame"));
  resize(400, 300);
  setWindowTitle(diskText("Form"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->setContentsMargins(0, 0, 0, 0);
  diskTree = new QTreeWidget(this);
  diskTree->setObjectName(QStringLiteral("diskTree"));
  diskTree->setFrameShape(QFrame::NoFrame);
  diskTree->setColumnCount(3);
  diskTree->setHeaderLabels({diskText("Disk"), diskText("Data Size"), diskText("Total Size")});
  // Tree views stretch their last column by default; with that off, the spare width goes to the
  // disk names in column 0.
  diskTree->header()->setStretchLastSection(false);
  diskTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  diskTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  diskTree->header()->resizeSection(1, 100);
  // The tree spans two grid rows so that the button and the expanding spacer can share the column
  // beside it, the spacer holding the button at the top.
  grid->addWidget(diskTree, 0, 0, 2, 1);
  refresh = iconButton(this, "refresh", ":/rsrc/svg/refresh.svg");
  refresh->setAutoRaise(true);
  grid->addWidget(refresh, 0, 1);
  grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 1);
  forensicMode = new QCheckBox(diskText("Forensic mode"), this);
  forensicMode->setObjectName(QStringLiteral("forensicMode"));
  grid->addWidget(forensicMode, 2, 0);
  // This finds the on_<name>_<signal> slots through the object names of existing children, so it
  // has to come after the widgets are made and named.
  QMetaObject::connectSlotsByName(this);
  on_refresh_clicked();
}

void WinDiskEngineFrame::on_refresh_clicked() {
  // The choice shown now is applied again to the new list.
  hasPendingProps = false;
  // Taken before the tree is disabled and cleared, because getEngineProps returns an empty map for
  // a disabled tree. The flag is off during the call so that the widgets are read and not an older
  // pending map.
  pendingProps = getEngineProps();
  hasPendingProps = true;
  diskTree->setEnabled(false);
  refresh->setEnabled(false);
  diskTree->clear();
  showWaitingSpinner(diskTree);
  // A child of the frame: a frame closed mid-listing ends the listing with it.
  auto* worker = new CommandWorker;
  worker->setParent(this);
  connect(worker, &CommandWorker::gotCommandCompleted, this, [this, worker](const CommandOutput& out) {
    // The worker is still emitting this signal, so it is released with deleteLater and not deleted
    // on the spot.
    gotDiskList(out);
    worker->deleteLater();
  });
  CommandInput input;
  input.args = QStringList{"cmd", "-Action=windisk-browse", "-ValidateConfig=false", "-Elevate"};
  worker->runCommand(input);
}

void WinDiskEngineFrame::gotDiskList(const CommandOutput& out) {
  diskTree->clear();
  hideWaitingSpinner(diskTree);
  // Both failure exits leave the tree and the button disabled and the pending settings in place,
  // so a save after a failed listing writes back what was loaded.
  if (out.exitCode != 0) {
    showErrorBox(diskText("Failed to browse local disks"), untilZero(out.stderrBytes), this);
    return;
  }
  QList<WinDisk> listed;
  QString error;
  if (!parseDiskList(out.stdoutBytes, listed, error)) {
    showErrorBox(diskText("Failed to browse local disks"), error, this);
    return;
  }
  disks = listed;
  // The order matters: rows are built first, then the tree is enabled, and only then are the
  // settings applied, since setEngineProps on a disabled tree would merely store them again.
  buildTree();
  diskTree->setEnabled(true);
  refresh->setEnabled(true);
  if (hasPendingProps) setEngineProps(pendingProps);
}

void WinDiskEngineFrame::buildTree() {
  auto* root = new QTreeWidgetItem;
  root->setText(0, diskText("All disks (%1)").arg(disks.size()));
  setRowState(root, Qt::Unchecked);
  const QColor grey(128, 128, 128);
  for (int i = 0; i < disks.size(); ++i) {
    const WinDisk& d = disks[i];
    auto* disk = new QTreeWidgetItem(root);
    disk->setText(0, d.Caption);
    disk->setText(2, formatByteSize(d.Size));
    // The row remembers its position in the disks list; diskRow and getEngineProps go back through
    // it to find the disk's ID.
    disk->setData(0, ListIndexRole, i);
    setRowState(disk, Qt::Unchecked);
    for (int j = 0; j < d.Partitions.size(); ++j) {
      const WinDisk::Partition& p = d.Partitions[j];
      auto* part = new QTreeWidgetItem(disk);
      part->setText(0, partitionLabel(p));
      // With a cluster size of 0 the used size is unknown and the cell stays empty; with a known
      // cluster size, a used size of 0 is shown as a real value.
      if (p.BytesPerFilesystemCluster != 0) part->setText(1, formatByteSize(p.UsedSize));
      part->setText(2, formatByteSize(p.Size));
      part->setData(0, ListIndexRole, j);
      setRowState(part, Qt::Unchecked);
      if (p.DeviceName.endsWith(QLatin1String("\\Partition0"), Qt::CaseInsensitive)) {
        part->setForeground(0, grey);
        part->setForeground(1, grey);
      }
    }
  }
  diskTree->addTopLevelItem(root);
  diskTree->expandAll();
}

void WinDiskEngineFrame::on_diskTree_itemChanged(QTreeWidgetItem* item, int column) {
  // itemChanged also fires for changes other than check marks, and for the marks this slot sets
  // itself; the guard stops the latter from re-entering.
  if (updatingChecks || column != 0 || !diskTree->isEnabled()) return;
  const QVariant last = item->data(0, LastCheckStateRole);
  if (!last.isValid()) return;
  const Qt::CheckState now = item->checkState(0);
  // The state recorded on the row tells a real change of the mark from other changes to the item.
  if (now == static_cast<Qt::CheckState>(last.toInt())) return;
  // Down only: a parent keeps its own state whatever its children show.
  updatingChecks = true;
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem* child = item->child(i);
    setRowState(child, now);
    for (int j = 0; j < child->childCount(); ++j) setRowState(child->child(j), now);
  }
  item->setData(0, LastCheckStateRole, static_cast<int>(now));
  updatingChecks = false;
}

// Finds a disk's row by exact, case-sensitive ID; the first match wins, and null means no tree or
// no such disk.
QTreeWidgetItem* WinDiskEngineFrame::diskRow(const QString& id) const {
  QTreeWidgetItem* root = diskTree->topLevelItem(0);
  if (!root) return nullptr;
  for (int i = 0; i < root->childCount(); ++i) {
    const int index = root->child(i)->data(0, ListIndexRole).toInt();
    if (index >= 0 && index < disks.size() && disks[index].ID == id) return root->child(i);
  }
  return nullptr;
}

void WinDiskEngineFrame::setEngineProps(const EngineProps& props) {
  if (!diskTree->isEnabled()) {
    hasPendingProps = true;
    pendingProps = props;
    return;
  }
  // Entries are sorted by kind first and applied afterwards from general to specific, so the order
  // of keys in the map does not matter between kinds. With "/" and "/B" included and "/B/0"
  // excluded, everything is ticked and then partition 0 of B is cleared.
  forensicMode->setChecked(false);
  bool includeAll = false;
  QStringList includedDisks, excludedDisks;
  QList<DiskPath> includedParts, excludedParts;
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    const QString& key = it.key();
    const bool include = key.startsWith(QLatin1String("INCLUDE"));
    if (include || key.startsWith(QLatin1String("EXCLUDE"))) {
      DiskPath path;
      QString reason;
      if (!parseDiskPath(it.value(), path, reason)) {
        unsupported(this, reason);
      } else if (path.kind == DiskPath::All) {
        includeAll = include;
      } else if (path.kind == DiskPath::Disk) {
        (include ? includedDisks : excludedDisks).append(path.disk);
      } else {
        (include ? includedParts : excludedParts).append(path);
      }
    } else if (key == QLatin1String("FORENSIC_MODE")) {
      forensicMode->setChecked(it.value() == QLatin1String("1"));
    } else {
      unsupported(this, key);
    }
  }

  QTreeWidgetItem* root = diskTree->topLevelItem(0);
  if (root) {
    // A tree that showed another choice starts from nothing, so that only this map's
    // entries decide.
    updatingChecks = true;
    setRowState(root, Qt::Unchecked);
    for (int i = 0; i < root->childCount(); ++i) {
      QTreeWidgetItem* disk = root->child(i);
      setRowState(disk, Qt::Unchecked);
      for (int j = 0; j < disk->childCount(); ++j) setRowState(disk->child(j), Qt::Unchecked);
    }
    updatingChecks = false;
    // Set outside the guard on purpose: the slot has to run to copy a checked root down to all
    // rows.
    root->setCheckState(0, includeAll ? Qt::Checked : Qt::Unchecked);
  }
  auto applyDisks = [this](const QStringList& ids, Qt::CheckState state, const QString& missing) {
    for (const QString& id : ids) {
      QTreeWidgetItem* row = diskRow(id);
      if (!row) {
        showErrorBox(missing, id, this);
        continue;
      }
      row->setCheckState(0, state);
    }
  };
  // Excludes follow includes at each level, so an exclude wins over an include of the same path.
  // Partitions come last because a change to a disk's mark overwrites all its partitions.
  applyDisks(includedDisks, Qt::Checked, diskText("Missing selected disk"));
  applyDisks(excludedDisks, Qt::Unchecked, diskText("Missing excluded disk"));
  auto applyParts = [this](const QList<DiskPath>& paths, Qt::CheckState state, const QString& missingDisk,
                           const QString& missingPart) {
    for (const DiskPath& p : paths) {
      QTreeWidgetItem* row = diskRow(p.disk);
      if (!row) {
        showErrorBox(missingDisk, p.disk, this);
      } else if (p.partition < 0 || p.partition >= row->childCount()) {
        showErrorBox(missingPart, QStringLiteral("Disk %1 Partition %2").arg(p.disk).arg(p.partition), this);
      } else {
        row->child(p.partition)->setCheckState(0, state);
      }
    }
  };
  applyParts(includedParts, Qt::Checked, diskText("Missing selected disk"), diskText("Missing selected partition"));
  applyParts(excludedParts, Qt::Unchecked, diskText("Missing excluded disk"), diskText("Missing excluded partition"));
  // Cleared at the very end because props may be pendingProps itself, as in the call from
  // gotDiskList.
  hasPendingProps = false;
  pendingProps.clear();
}

EngineProps WinDiskEngineFrame::getEngineProps() const {
  // Until a list has been applied, the map is returned as it came, including keys that
  // setEngineProps would report and drop.
  if (hasPendingProps) return pendingProps;
  if (!diskTree->isEnabled()) return {};
  EngineProps props;
  if (forensicMode->isChecked()) props.insert(QStringLiteral("FORENSIC_MODE"), QStringLiteral("1"));
  const QTreeWidgetItem* root = diskTree->topLevelItem(0);
  if (!root) return props;
  // One counter for both kinds: the numbers only keep the keys apart.
  int n = 0;
  auto put = [&props, &n](Qt::CheckState state, const QString& path) {
    ++n;
    props.insert((state == Qt::Checked ? QStringLiteral("INCLUDE-%1") : QStringLiteral("EXCLUDE-%1")).arg(n), path);
  };
  // A key is written only where a row differs from its parent, with an unchecked root as the
  // silent default. Root off, A on, A/0 off and B/2 on give INCLUDE-1 "/A", EXCLUDE-2 "/A/0" and
  // INCLUDE-3 "/B/2".
  const Qt::CheckState r = root->checkState(0);
  if (r == Qt::Checked) put(Qt::Checked, QStringLiteral("/"));
  for (int i = 0; i < root->childCount(); ++i) {
    const QTreeWidgetItem* disk = root->child(i);
    const int index = disk->data(0, ListIndexRole).toInt();
    if (index < 0 || index >= disks.size()) continue;
    const QString id = disks[index].ID;
    const Qt::CheckState s = disk->checkState(0);
    if (s != r) put(s, QLatin1Char('/') + id);
    for (int j = 0; j < disk->childCount(); ++j) {
      const Qt::CheckState p = disk->child(j)->checkState(0);
      if (p != s) put(p, QStringLiteral("/%1/%2").arg(id).arg(j));
    }
  }
  return props;
}

}  // namespace pellory

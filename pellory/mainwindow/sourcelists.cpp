// The main window's left-hand lists (Protected Items, Storage Vaults, devices) and the
// dashboard's quota figures, rebuilt from the profile the profile manager holds: as soon
// as anything asks for a save, after each refresh and once at start. Also the four
// small reactions to the manager's save and refresh signals.
#include <QCoreApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/editors/scheduletexts.h"
#include "pellory/core/format.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/overviewpane.h"
#include "pellory/remora.h"
#include "pellory/mainwindow/sourcelists.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/core/profilemanager.h"
#include "pellory/progressbardialog.h"

namespace pellory {
namespace {

QString trc(const char* text) { return QCoreApplication::translate("MainWindow", text); }
QString trd(const char* text) { return QCoreApplication::translate("DashboardFrame", text); }

QString problem(const QString& escaped) { return QStringLiteral("<span style='color:#DD453D;'>%1</span>").arg(escaped); }

// A fraction of a limit for a quota ring: clamped to 0..1, full when there is no limit.
double limitFraction(qint64 used, qint64 limit) {
  return limit <= 0 ? 1.0 : std::clamp(double(used) / double(limit), 0.0, 1.0);
}

qint64 deviceProtecting(const DeviceConfig& d) {
  qint64 sum = 0;
  for (const SourceBasicInfo& s : d.Sources) sum += s.Size;
  return sum;
}

}  // namespace

QString sourceRowBottomText(const SourceConfig& s, const QList<QPair<QString, qint64>>& nextRuns, bool waits) {
  const BackupJobDetail& last = s.Statistics.LastBackupJob;
  const bool neverRun = last.StartTime == 0;
  QString status = neverRun ? trc("Not yet run")
                            : QStringLiteral("%2 %1").arg(relativeDateTime(static_cast<quint32>(last.StartTime)),
                                                          jobStatusText(last.Status));
  status = status.toHtmlEscaped();
  if (neverRun || last.Status != 5000) status = problem(status);

  QString schedule = nextRuns.isEmpty() ? trc("No schedule") : trc("Next %1").arg(relativeDateTime(nextRuns.first().second));
  schedule = schedule.toHtmlEscaped();
  if (nextRuns.isEmpty()) schedule = problem(schedule);
  // What the row shows of a change that waits is not in force yet (the server still runs
  // the schedule it has): said before the rest, where the eye lands first.
  const QString held = waits ? problem(heldChangeMark().toHtmlEscaped()) + QStringLiteral(" · ") : QString();
  // One pass, so that a "%1" inside either text stays as it is.
  return QStringLiteral("<span style='color:#808080;'>%3%2, %1</span>").arg(status, schedule, held);
}

QString MainWindow::itemIdOf(QTreeWidgetItem* item) {
  if (auto* row = dynamic_cast<Remora<QTreeWidgetItem, QString>*>(item)) return row->payload();
  return QString();
}

void MainWindow::gotSaveCalled() { rebuildLists(); }

void MainWindow::gotSaveStarted() {
  ui.progressBar->setToolTip(trc("Saving changes..."));
  ui.progressBar->show();
}

void MainWindow::gotSaveOK() {
  ui.progressBar->hide();
  if (saveErrorBox) saveErrorBox->done(QMessageBox::Close);
}

// The edit stays in the profile held here, so nothing the user changed is lost: the box
// offers to send it again at once, and any later save sends it as well.
void MainWindow::gotSaveError(QString msg) {
  ui.progressBar->hide();
  // The quit question that sent the changes asks again, with this reason.
  if (ProfileManager::instance()->failureToldByCaller()) return;
  if (saveErrorBox) {
    saveErrorBox->setDetailedText(msg);
    return;
  }
  auto* box = new QMessageBox(this);
  saveErrorBox = box;
  box->setObjectName(QStringLiteral("saveErrorBox"));
  box->setIcon(QMessageBox::Critical);
  box->setWindowTitle(QCoreApplication::translate("ErrorDialog", "Error"));
  box->setText(trc("Couldn't save changes.") + QLatin1Char('\n') + QString(87, QLatin1Char(' ')));
  box->setInformativeText(trc("Your changes are kept on this computer. Retry now, or they are sent with the next save."));
  box->setDetailedText(msg);
  box->setStandardButtons(QMessageBox::Retry | QMessageBox::Close);
  box->setDefaultButton(QMessageBox::Retry);
  box->setWindowModality(Qt::ApplicationModal);
  connect(box, &QMessageBox::finished, this, [box](int result) {
    if (result == QMessageBox::Retry) ProfileManager::instance()->save();
    box->deleteLater();
  });
  box->open();
}

// Held changes that met a change made elsewhere: the other side's state was kept, and
// the user is told in words which record it was and what happened to it, so that
// nothing is lost without a word. Further conflicts while the box is open join it.
void MainWindow::gotChangesOverruled(QStringList sentences) {
  QStringList shown = sentences;
  if (overruledBox) {
    shown = overruledBox->property("sentences").toStringList();
    for (const QString& r : sentences) {
      if (!shown.contains(r)) shown.append(r);
    }
  }
  const QString text = shown.join(QStringLiteral("\n\n"));
  if (overruledBox) {
    overruledBox->setProperty("sentences", shown);
    overruledBox->setInformativeText(text);
    return;
  }
  auto* box = new QMessageBox(this);
  overruledBox = box;
  box->setObjectName(QStringLiteral("changesOverruledBox"));
  box->setProperty("sentences", shown);
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(titleOrProductName(QString()));
  box->setText(trc("Some of your changes were not saved.") + QLatin1Char('\n') + QString(87, QLatin1Char(' ')));
  box->setInformativeText(text);
  box->setStandardButtons(QMessageBox::Ok);
  box->setWindowModality(Qt::ApplicationModal);
  connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
  box->open();
}

void MainWindow::gotRefreshStarted() {
  ui.progressBar->setToolTip(trc("Refreshing details..."));
  ui.progressBar->show();
}

void MainWindow::gotRefreshOK() {
  ui.progressBar->hide();
  gotSaveCalled();
}

namespace {

using IdRow = Remora<QTreeWidgetItem, QString>;

// What one list row shows; a row whose texts or icon are unchanged is left as it is.
struct RowTexts {
  QString top, bottom, icon;
  bool plainBottom = false, greyIcon = false;
  QString toolTip;
};

void applyTexts(TallRow* row, const RowTexts& t) {
  row->setTexts(t.top, t.bottom, t.plainBottom);
  if (row->toolTip() != t.toolTip) row->setToolTip(t.toolTip);
  const QString icon = (t.greyIcon ? QStringLiteral("grey:") : QString()) + t.icon;
  if (row->property("iconKey").toString() != icon) {
    t.greyIcon ? row->setGreyIcon(t.icon) : row->setIcon(t.icon);
    row->setProperty("iconKey", icon);
  }
}

// Brings a list's top-level rows to the given IDs in that order, keeping the rows (and
// the job rows under them) of IDs it shows already. The rows are made first and put into
// the tree together, and only then given their widgets: a tree lays out all its rows
// again for each row inserted after a widget, which made a long list take seconds.
// A list whose kept rows changed their order (a rename) is made anew.
void syncIdRows(QTreeWidget* tree, const QStringList& ids, const std::function<RowTexts(const QString&)>& texts,
                bool withIds) {
  auto idOf = [&](int i) { return withIds ? MainWindow::itemIdOf(tree->topLevelItem(i)) : QString::number(i); };
  const QSet<QString> wanted(ids.cbegin(), ids.cend());
  QSet<QString> seen;
  for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
    const QString id = idOf(i);
    if (!wanted.contains(id) || seen.contains(id)) delete tree->takeTopLevelItem(i);
    else seen.insert(id);
  }
  int kept = 0;
  for (const QString& id : ids) {
    if (kept < tree->topLevelItemCount() && idOf(kept) == id) ++kept;
  }
  if (kept != tree->topLevelItemCount()) tree->clear();

  QList<QPair<int, QTreeWidgetItem*>> fresh;
  QList<TallRow*> rows;
  int at = 0;
  for (const QString& id : ids) {
    const RowTexts t = texts(id);
    if (at < tree->topLevelItemCount() && idOf(at) == id) {
      applyTexts(static_cast<TallRow*>(tree->itemWidget(tree->topLevelItem(at), 0)), t);
      ++at;
      continue;
    }
    QTreeWidgetItem* item;
    if (withIds) {
      item = new IdRow(id);
      // The ID also as item data, for code that reads rows without knowing their type.
      item->setData(0, Qt::UserRole, id);
    } else {
      item = new QTreeWidgetItem;
      item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    // Made in the list's viewport at once: moved there later, each row and its labels
    // would take on the list's style sheet again, which cost a third of a long list's making.
    auto* row = new TallRow(tree->viewport());
    if (withIds) row->setItemId(id);
    applyTexts(row, t);
    fresh.append({at + int(fresh.size()), item});
    rows.append(row);
  }
  // Consecutive new rows at the end (the whole list when it is made anew) go in at once.
  int first = int(fresh.size());
  while (first > 0 && fresh[first - 1].first == tree->topLevelItemCount() + first - 1) --first;
  for (int k = 0; k < first; ++k) tree->insertTopLevelItem(fresh[k].first, fresh[k].second);
  QList<QTreeWidgetItem*> tail;
  for (int k = first; k < fresh.size(); ++k) tail << fresh[k].second;
  tree->addTopLevelItems(tail);
  for (int k = 0; k < fresh.size(); ++k) {
    tree->setItemWidget(fresh[k].second, 0, rows[k]);
    rows[k]->nameListRow(fresh[k].second);
  }
  // The list asks for the width of its rows' texts.
  tree->updateGeometry();
}

}  // namespace

void MainWindow::rebuildLists() {
  const UserProfileConfig& p = ProfileManager::instance()->profile();
  const UserPolicy& policy = p.Policy;
  if (policy.PreventOpenAppUI) hide();
  if (p.LanguageCode != door().language()) {
    door().setLanguage(p.LanguageCode);
    retranslateUi();
    setWindowTitle(door().branding().ProductName);
    rebuildAccountList();
  }

  const bool animated = ui.sourcesTree->isAnimated();
  ui.sourcesTree->setAnimated(false);
  const QScrollBar* bar = ui.sourcesTree->verticalScrollBar();
  const int scroll = bar ? bar->value() : -1;
  ui.sourcesTree->clearSelection();
  ui.destinationTree->clearSelection();

  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const QHash<QString, QList<QPair<QString, qint64>>> next = upcomingBackupRunsBySource(p, now);
  const ProfileManager* pm = ProfileManager::instance();
  syncIdRows(ui.sourcesTree, sortedSourceIds(p), [&](const QString& id) {
    const SourceConfig& s = p.Sources[id];
    const bool waits = pm->itemWaits(id);
    RowTexts t{s.Description, sourceRowBottomText(s, next.value(id), waits), sourceIconPath(s)};
    if (waits) t.toolTip = heldChangeNote();
    return t;
  }, true);
  syncIdRows(ui.destinationTree, sortedDestinationIds(p), [&](const QString& id) {
    const DestinationConfig& d = p.Destinations[id];
    const qint64 size = d.Statistics.ClientProvidedSize.Size;
    return RowTexts{d.Description,
                    d.RepoInitTimestamp <= 0 ? trc("Uninitialized")
                    : d.StorageLimitEnabled
                        ? trc("Storing %1 / %2").arg(formatByteSize(size), formatByteSize(d.StorageLimitBytes))
                        : trc("Storing %1").arg(formatByteSize(size)),
                    destinationIconPath(d), true};
  }, true);

  const QString thisDevice = ownerDeviceId(p);
  QStringList deviceIds = p.Devices.keys();
  std::stable_sort(deviceIds.begin(), deviceIds.end(), deviceFriendlyNameLess{p});
  // Device rows carry no ID: they are matched by position.
  QStringList positions;
  for (int i = 0; i < deviceIds.size(); ++i) positions << QString::number(i);
  syncIdRows(ui.devicesTree, positions, [&](const QString& position) {
    const QString& id = deviceIds[position.toInt()];
    const DeviceConfig& dev = p.Devices[id];
    return RowTexts{dev.FriendlyName.isEmpty() ? QStringLiteral("Unknown (%1)").arg(id) : dev.FriendlyName,
                    QStringLiteral("<span style='color:#808080'>%1</span>")
                        .arg(id == thisDevice ? trc("Logged in")
                                              : trc("Protecting %1").arg(formatByteSize(deviceProtecting(dev)))),
                    QStringLiteral(":/rsrc/svg/laptop.svg"), false, true};
  }, false);

  ui.addProtectedItem->setVisible(!policy.PreventNewProtectedItem);
  ui.newStorageVault->setVisible(!(policy.PreventRequestStorageVault && policy.PreventAddCustomStorageVault));
  ui.piactionDelete->setEnabled(!policy.PreventDeleteProtectedItem);
  ui.piactionEdit->setEnabled(!policy.PreventEditProtectedItem);
  if (auto* overview = qobject_cast<mainwindow::SourceOverviewFrame*>(overviewFrame);
      overview && !p.Sources.contains(overview->sourceId())) {
    // The item is gone (deleted elsewhere, and a conflict kept that deletion): its pane
    // goes with it, so that no Edit or Backup now acts on an item that is not there.
    const bool shown = ui.rightStack->currentIndex() == 1;
    replacingPane = true;
    clearLayout(ui.overviewPageContainer);
    replacingPane = false;
    overviewFrame = nullptr;
    if (shown) showOverview();
  }
  if (auto* overview = qobject_cast<mainwindow::SourceOverviewFrame*>(overviewFrame)) {
    overview->refreshEditButton();
    // The pane's title is the item's name as the profile has it now: a rename that was
    // overruled, or one made elsewhere, shows there as in the list.
    if (ui.rightStack->currentIndex() == 1 && p.Sources.contains(overview->sourceId())) {
      ui.rightHeaderText->setText(p.Sources.value(overview->sourceId()).Description);
    }
  }
  ui.vaultactionEdit->setEnabled(!policy.PreventEditStorageVault);
  ui.vaultactionDelete->setEnabled(!policy.PreventDeleteStorageVault);
  if (policy.HideAppImport == (importRow != -1) || policy.HideAppVersion == (softwareRow != -1)) rebuildAccountList();

  // Every running job has its row under the parent it belongs to now, in the order the
  // jobs came, finished ones too; the account list is settled first, since making it
  // anew drops the rows under its last row.
  placeJobRows();
  ui.sourcesTree->setAnimated(animated);
  if (scroll >= 0 && ui.sourcesTree->verticalScrollBar()) ui.sourcesTree->verticalScrollBar()->setValue(scroll);
  fillDashboard();
  shownSourceId.clear();
}

void MainWindow::placeJobRows() {
  QHash<const ProgressBarModel*, QTreeWidgetItem*> shown;
  auto scan = [&](QTreeWidget* tree, QTreeWidgetItem* parent) {
    for (int c = parent->childCount() - 1; c >= 0; --c) {
      auto* bar = qobject_cast<ProgressBarDialog*>(tree->itemWidget(parent->child(c), 0));
      // A row of a job no longer followed, or a second row of one, goes.
      if (!bar || !jobs_->list().contains(bar->model()) || shown.contains(bar->model().get())) {
        delete parent->takeChild(c);
      } else {
        shown.insert(bar->model().get(), parent->child(c));
      }
    }
  };
  for (QTreeWidget* tree : {ui.sourcesTree, ui.destinationTree}) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) scan(tree, tree->topLevelItem(i));
  }
  if (QTreeWidgetItem* last = ui.accountTree->topLevelItem(lastAccountRow)) scan(ui.accountTree, last);

  restoringJobRows = true;
  // A copy: a row's making touches no job, but the list is the model's own.
  const QList<ProgressBarModelPtr> order = jobs_->list();
  for (const ProgressBarModelPtr& model : order) {
    const auto [tree, parent] = jobRowParent(model);
    QTreeWidgetItem* row = shown.value(model.get());
    if (row && row->parent() == parent) continue;
    if (row) delete row->parent()->takeChild(row->parent()->indexOfChild(row));
    addJobRow(model);
  }
  restoringJobRows = false;
  updateSoftwareRowState();
}

void MainWindow::fillDashboard() {
  const UserProfileConfig& p = ProfileManager::instance()->profile();
  QList<QList<PieSlice>> rings;
  QStringList lines;
  auto ring = [&](double fraction, bool alert) {
    PieSlice s;
    s.fraction = std::clamp(fraction, 0.0, 1.0);
    alert ? s.setAlert() : s.setNormal();
    rings.append(QList<PieSlice>{s});
  };
  if (p.AllProtectedItemsQuotaEnabled) {
    qint64 used = 0;
    for (const SourceConfig& s : p.Sources) used += s.Statistics.LastBackupJob.TotalSize;
    // This device's items are counted from their own last jobs above.
    const QString thisDevice = ownerDeviceId(p);
    for (auto it = p.Devices.begin(); it != p.Devices.end(); ++it) {
      if (it.key() != thisDevice) used += deviceProtecting(it.value());
    }
    const qint64 quota = p.AllProtectedItemsQuotaBytes;
    const double f = limitFraction(used, quota);
    ring(f, f >= 0.8);
    lines << trd("Protecting %1 of %2 allowed").arg(formatByteSize(used), formatByteSize(quota));
  }
  if (p.MaximumDevices > 1) {
    const qint64 count = p.Devices.size();
    ring(double(count) / double(p.MaximumDevices), count > p.MaximumDevices);
    lines << trd("Protecting %1 devices of %2 allowed").arg(count).arg(p.MaximumDevices);
  }
  for (auto it = p.Destinations.begin(); it != p.Destinations.end(); ++it) {
    const DestinationConfig& v = it.value();
    if (!v.StorageLimitEnabled) continue;
    const qint64 size = v.Statistics.ClientProvidedSize.Size;
    const double f = limitFraction(size, v.StorageLimitBytes);
    ring(f, f >= 0.8);
    lines << trd("Storing %1 of %2 allowed").arg(formatByteSize(size), formatByteSize(v.StorageLimitBytes));
  }
  ui.dashboard->showLimits(rings, lines);
  if (p.Policy.PreventNewProtectedItem) {
    ui.dashboard->showItemsPrompt(QString());
  } else {
    ui.dashboard->showItemsPrompt(p.Sources.isEmpty() ? trd("You have no Protected Items!\nGet started by adding one")
                                                      : trd("Want to protect more data?") + QLatin1Char('\n') +
                                                            trd("Add a new Protected Item"));
  }
}

}  // namespace pellory

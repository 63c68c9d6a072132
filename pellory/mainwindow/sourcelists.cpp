// The main window's left-hand lists (Protected Items, Storage Vaults, devices) and the
// dashboard's quota figures, rebuilt from the profile the profile manager holds: as soon
// as anything asks for a save, after each refresh and once at start. Also the four
// small reactions to the manager's save and refresh signals.
#include <QCoreApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

#include "pellory/displaytexts.h"
#include "pellory/editors/scheduletexts.h"
#include "pellory/format.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/overviewpane.h"
#include "pellory/mainwindow/remora.h"
#include "pellory/mainwindow/sourcelists.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/profilemanager.h"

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

QString sourceRowBottomText(const UserProfileConfig& p, const QString& id, qint64 now) {
  const SourceConfig& s = p.Sources[id];
  const BackupJobDetail& last = s.Statistics.LastBackupJob;
  const bool neverRun = last.StartTime == 0;
  QString status = neverRun ? trc("Not yet run")
                            : QStringLiteral("%2 %1").arg(relativeDateTime(static_cast<quint32>(last.StartTime)),
                                                          jobStatusText(last.Status));
  status = status.toHtmlEscaped();
  if (neverRun || last.Status != 5000) status = problem(status);

  const QList<QPair<QString, qint64>> next = upcomingBackupRuns(p, now, id);
  QString schedule = next.isEmpty() ? trc("No schedule") : trc("Next %1").arg(relativeDateTime(next.first().second));
  schedule = schedule.toHtmlEscaped();
  if (next.isEmpty()) schedule = problem(schedule);
  // One pass, so that a "%1" inside either text stays as it is.
  return QStringLiteral("<span style='color:#808080;'>%2, %1</span>").arg(status, schedule);
}

QString MainWindow::itemIdOf(QTreeWidgetItem* item) {
  if (auto* row = dynamic_cast<Remora<QTreeWidgetItem, QString>*>(item)) return row->payload;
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

void MainWindow::gotRefreshStarted() {
  ui.progressBar->setToolTip(trc("Refreshing details..."));
  ui.progressBar->show();
}

void MainWindow::gotRefreshOK() {
  ui.progressBar->hide();
  gotSaveCalled();
}

void MainWindow::rebuildLists() {
  const UserProfileConfig& p = ProfileManager::instance()->profile;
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
  ui.sourcesTree->clear();
  ui.destinationTree->clear();
  if (QTreeWidgetItem* last = ui.accountTree->topLevelItem(lastAccountRow)) qDeleteAll(last->takeChildren());

  using IdRow = Remora<QTreeWidgetItem, QString>;
  auto addIdRow = [](QTreeWidget* tree, const QString& id, TallRow* row) {
    auto* item = new IdRow(id);
    // The ID also as item data, for code that reads rows without knowing their type.
    item->setData(0, Qt::UserRole, id);
    tree->addTopLevelItem(item);
    row->itemId = id;
    tree->setItemWidget(item, 0, row);
  };

  const qint64 now = QDateTime::currentSecsSinceEpoch();
  for (const QString& id : sortedSourceIds(p)) {
    auto* row = new TallRow;
    const SourceConfig& s = p.Sources[id];
    row->setTopText(s.Description);
    row->setIcon(sourceIconPath(s));
    row->setBottomText(sourceRowBottomText(p, id, now));
    addIdRow(ui.sourcesTree, id, row);
  }
  for (const QString& id : sortedDestinationIds(p)) {
    const DestinationConfig& d = p.Destinations[id];
    auto* row = new TallRow;
    row->setTopText(d.Description);
    const qint64 size = d.Statistics.ClientProvidedSize.Size;
    row->ui.lbBottom->setTextFormat(Qt::PlainText);
    row->ui.lbBottom->setText(d.RepoInitTimestamp <= 0 ? trc("Uninitialized")
                              : d.StorageLimitEnabled
                                  ? trc("Storing %1 / %2").arg(formatByteSize(size), formatByteSize(d.StorageLimitBytes))
                                  : trc("Storing %1").arg(formatByteSize(size)));
    row->setIcon(destinationIconPath(d));
    addIdRow(ui.destinationTree, id, row);
  }

  ui.devicesTree->clear();
  const QString thisDevice = ownerDeviceId(p);
  QStringList deviceIds = p.Devices.keys();
  std::stable_sort(deviceIds.begin(), deviceIds.end(), deviceFriendlyNameLess{p});
  for (const QString& id : deviceIds) {
    const DeviceConfig& dev = p.Devices[id];
    auto* row = new TallRow;
    row->setTopText(dev.FriendlyName.isEmpty() ? QStringLiteral("Unknown (%1)").arg(id) : dev.FriendlyName);
    row->setGreyIcon(QStringLiteral(":/rsrc/svg/laptop.svg"));
    row->setBottomText(QStringLiteral("<span style='color:#808080'>%1</span>")
                           .arg(id == thisDevice ? trc("Logged in")
                                                 : trc("Protecting %1").arg(formatByteSize(deviceProtecting(dev)))));
    auto* item = new QTreeWidgetItem(ui.devicesTree);
    ui.devicesTree->setItemWidget(item, 0, row);
    item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  }

  // The rows of running jobs come back from their models, which the rebuild keeps, in
  // the order they first came and finished ones too: re-adding must not drop a finished
  // row only because a later one of the same parent happened to be re-added after it.
  restoringJobRows = true;
  for (const ProgressBarModelPtr& model : QList<ProgressBarModelPtr>(jobRows)) {
    if (runningJobs.contains(model->key)) addJobRow(model);
  }
  for (const ProgressBarModelPtr& model : runningJobs) {
    if (!jobRows.contains(model)) addJobRow(model);
  }
  restoringJobRows = false;
  ui.sourcesTree->setAnimated(animated);

  ui.addProtectedItem->setVisible(!policy.PreventNewProtectedItem);
  ui.newStorageVault->setVisible(!(policy.PreventRequestStorageVault && policy.PreventAddCustomStorageVault));
  ui.piactionDelete->setEnabled(!policy.PreventDeleteProtectedItem);
  ui.piactionEdit->setEnabled(!policy.PreventEditProtectedItem);
  if (auto* overview = qobject_cast<mainwindow::SourceOverviewFrame*>(overviewFrame)) overview->refreshEditButton();
  ui.vaultactionEdit->setEnabled(!policy.PreventEditStorageVault);
  ui.vaultactionDelete->setEnabled(!policy.PreventDeleteStorageVault);
  if (policy.HideAppImport == (importRow != -1) || policy.HideAppVersion == (softwareRow != -1)) rebuildAccountList();
  if (scroll >= 0 && ui.sourcesTree->verticalScrollBar()) ui.sourcesTree->verticalScrollBar()->setValue(scroll);
  fillDashboard();
  shownSourceId.clear();
}

void MainWindow::fillDashboard() {
  const UserProfileConfig& p = ProfileManager::instance()->profile;
  DashboardFrame* d = ui.dashboard;
  PieChart* chart = d->ui.quotaChart;
  chart->rings.clear();
  QStringList lines;
  auto ring = [&](double fraction, bool alert) {
    PieSlice s;
    s.fraction = std::clamp(fraction, 0.0, 1.0);
    alert ? s.setAlert() : s.setNormal();
    chart->rings.append(QList<PieSlice>{s});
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
  d->ui.quotaHeader->setVisible(!chart->rings.isEmpty());
  chart->update();
  d->ui.quotaFooter->setText(lines.join(QLatin1Char('\n')));
  if (p.Policy.PreventNewProtectedItem) {
    d->ui.protectedItemsLabel->hide();
    d->ui.protectedItemsArrow->hide();
  } else {
    d->ui.protectedItemsLabel->show();
    d->ui.protectedItemsArrow->show();
    d->ui.protectedItemsLabel->setText(p.Sources.isEmpty() ? trd("You have no Protected Items!\nGet started by adding one")
                                                           : trd("Want to protect more data?") + QLatin1Char('\n') +
                                                                 trd("Add a new Protected Item"));
  }
}

}  // namespace pellory

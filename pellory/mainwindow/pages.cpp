// The main window's toolbar page switch, the History page (a job history window of its
// own per visit) and the Help page, and the account list's entries.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLayout>
#include <QUrl>

#include "pellory/dialogs.h"
#include "pellory/mainwindow/jobhistory.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/progressbardialog.h"
#include "pellory/vaults/importwizard.h"

namespace pellory {

namespace {
QString trc(const char* text) { return QCoreApplication::translate("MainWindow", text); }
}  // namespace

// Picks the separator so that the query stays well formed: "help" gains "?src=...", "help?a=1"
// gains "&src=...", and "help?a=1&" gains "src=..." with no second "&".
QString MainWindow::helpAddress(const QString& helpUrl) {
  QString separator = helpUrl.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
  if (separator == QLatin1String("&") && helpUrl.endsWith(QLatin1Char('&'))) separator.clear();
  return helpUrl + separator + QStringLiteral("src=client-help&client-version=") + QLatin1String(kClientVersion);
}

// Searches the page's layout, which each toolbar selection change empties first, so the result is
// null unless the History row filled it again. A missing layout also gives null.
QWidget* MainWindow::historyWindow() const {
  QLayout* l = ui.historyPageContent->layout();
  for (int i = 0; l && i < l->count(); ++i) {
    if (auto* w = qobject_cast<mainwindow::LogBrowserDialog*>(l->itemAt(i)->widget())) return w;
  }
  return nullptr;
}

// Toolbar rows and stack pages are numbered differently: History is row 2 but page 1, because
// Restore has no page and opens its wizard over the Backup page. With no current row (-1) the
// default case applies.
void MainWindow::on_toolbarList_itemSelectionChanged() {
  clearLayout(ui.historyPageContent);
  switch (ui.toolbarList->currentRow()) {
    case 0:
      showOverview();
      ui.stackedWidget->setCurrentIndex(0);
      break;
    case 1:
      showBackupPage();
      openRestoreWizard(QString());
      break;
    case 2: {
      ui.stackedWidget->setCurrentIndex(1);
      clearLayout(ui.historyPageContent);
      // A dialog is a window of its own by default; the Qt::Widget flag lets the layout embed it
      // in the page.
      auto* history = new mainwindow::LogBrowserDialog(nullptr);
      history->setWindowFlags(Qt::Widget);
      ui.historyPageContent->layout()->addWidget(history);
      history->show();
      break;
    }
    case 3:
      ui.stackedWidget->setCurrentIndex(2);
      break;
    case 4: {
      const Branding b = door().branding();
      const QString address = helpAddress(b.HelpURL);
      if (b.HelpIsPopup) {
        showBackupPage();
        QDesktopServices::openUrl(QUrl(address));
        break;
      }
      // The help site is a web site: with no browser control to embed here, the page
      // names it and the desktop's browser shows it.
      ui.stackedWidget->setCurrentIndex(3);
      // The multi-argument arg() fills all markers in one pass, so a "%20" in the address is not
      // mistaken for a marker. Escaping turns the query's "&" into "&amp;" for the markup.
      helpBrowser->setHtml(QStringLiteral("<h3>%1</h3><p>%2</p><p><a href=\"%3\">%4</a></p>")
                               .arg(trc("Help").toHtmlEscaped(),
                                    trc("The help site has opened in your web browser.").toHtmlEscaped(),
                                    address.toHtmlEscaped(), address.toHtmlEscaped()));
      QDesktopServices::openUrl(QUrl(address));
      break;
    }
    default:
      showBackupPage();
      break;
  }
}

// Clicking the row that is already current changes no selection, so this is what brings the
// overview back then.
void MainWindow::on_toolbarList_itemClicked(QListWidgetItem* item) {
  if (item && ui.toolbarList->row(item) == 0) showOverview();
}

// Rows act as buttons: clearing the selection lets the same row be chosen again, and the nested
// call this causes returns at the size check. A child row has top == -1, the same value as a
// hidden row's index, so without the != -1 tests a job row would pass for a hidden import row.
void MainWindow::on_accountTree_itemSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = ui.accountTree->selectedItems();
  if (selected.size() != 1) return;
  QTreeWidgetItem* row = selected.first();
  const int top = ui.accountTree->indexOfTopLevelItem(row);
  if (accountRow != -1 && top == accountRow) {
    ui.accountTree->clearSelection();
    startAccountPopup();
    return;
  }
  if (importRow != -1 && top == importRow) {
    ui.accountTree->clearSelection();
    // No parent owns the wizard, so its finished signal has to delete it.
    auto* wizard = new vaults::ImportWizard(jobs_);
    wizard->setJobFrame([wizard](const ProgressBarModelPtr& model) -> QWidget* {
      // Made without a parent, so that the wizard's layout takes it in as a child, not a
      // window.
      auto* frame = new ProgressBarFrame(model, nullptr);
      frame->setSizeGripEnabled(false);
      connect(frame, &ProgressBarFrame::onShouldDismiss, wizard, &vaults::ImportWizard::dismissImport);
      return frame;
    });
    wizard->setWindowModality(Qt::ApplicationModal);
    connect(wizard, &QDialog::finished, wizard, &QObject::deleteLater);
    wizard->show();
    wizard->startImportScan();
    return;
  }
  if (row->parent()) {
    // Child rows without a progress bar widget give null here and are merely deselected.
    auto* bar = qobject_cast<ProgressBarDialog*>(ui.accountTree->itemWidget(row, 0));
    ui.accountTree->clearSelection();
    if (bar && bar->model()) showJobProgressWindow(bar->model());
    return;
  }
  ui.accountTree->clearSelection();
}

}  // namespace pellory

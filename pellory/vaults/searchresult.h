// The search of a Storage Vault's snapshots for files and folders by name ("find"),
// with optional size and modification-time bounds, opened from the restore wizard.
// The hits of one snapshot that the user selects go back to the wizard, which restores
// them; the dialog itself restores nothing.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileIconProvider>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include "pellory/core/commandworker.h"
#include "pellory/vaults/restorewizard.h"

namespace pellory::vaults {

// The three flags of "find" for the match rule (0 contains, 1 regex, 2 equal, -1 none).
struct FindFlags {
  bool byRegex = false;
  bool exactMatch = false;
  bool caseIgnore = true;
};
FindFlags findFlags(int matchRule, bool caseSensitive);

// The size and time bounds of a search (inclusive); -1 leaves a size bound open.
struct HitFilter {
  bool active = false;
  int kind = 0;  // 0 size only, 1 time only, 2 both
  qint64 minSize = -1;
  qint64 maxSize = -1;
  QDateTime timeFrom;
  QDateTime timeTo;
  bool sizeInRange(qint64 size) const;
  bool timeInRange(const QString& mtime) const;
  bool passes(const Engine1Search& hit) const;
};

class SearchResult : public QDialog {
  Q_OBJECT

 public:
  explicit SearchResult(RestoreWizard* wizard);
  ~SearchResult() override;

  // The vault searched (the wizard's choice when the dialog opened).
  const QString& searchedVault() const { return vaultId; }
  // Whether the list shows the hits of a search, rather than the snapshots to search.
  bool showsHits() const { return searchMode == 1; }
  // The snapshots the last search covered, and the size and time bounds its hits pass.
  const QStringList& searchedSnapshotIds() const { return searchedSnapshots; }
  const HitFilter& hitFilter() const { return filter; }
  // The bounds the hits listed next must pass, until a search sets its own.
  void setHitFilter(const HitFilter& bounds) { filter = bounds; }
  // The snapshot whose hits the selection holds.
  const QString& selectedHitsSnapshot() const { return selectionSnapshot; }

  // The command of a search over the snapshots (for the tests and the benchmark).
  CommandInput searchCommand(const QStringList& snapshots) const;
  // Lists a "find" result as the dialog does when its child ends.
  void gotSearchOutput(pellory::CommandOutput output);
  QPushButton* restoreButton() const { return ui.buttonBox->button(QDialogButtonBox::Ok); }

 public slots:
  void on_searchButton_clicked();
  void on_sizeFilterCheckBox_toggled(bool checked);
  void on_timeFilterCheckBox_toggled(bool checked);
  void on_searchTreeWidget_customContextMenuRequested(const QPoint& pos);
  void on_actionRestore_Selected_Files_triggered();
  void on_searchTreeWidget_itemClicked(QTreeWidgetItem* item, int column);
  void on_buttonBox_accepted();
  void on_buttonBox_rejected();

 private:
  struct Form {
    QCheckBox* checkBox;
    QLabel* label_2;
    QComboBox* matchRuleBox;
    QLineEdit* searchInputText;
    QCheckBox* caseSensitive;
    QPushButton* searchButton;
    QCheckBox* sizeFilterCheckBox;
    QLabel* morethanSizeLbl;
    QDoubleSpinBox* beginSize;
    QComboBox* minSizeComboBox;
    QLabel* maxSizeLabel;
    QDoubleSpinBox* endSize;
    QComboBox* maxSizeComboBox;
    QCheckBox* timeFilterCheckBox;
    QLabel* afterTimeLbl;
    QDateTimeEdit* startTime;
    QLabel* beforeTimeLbl;
    QDateTimeEdit* endTime;
    QTreeWidget* searchTreeWidget;
    QDialogButtonBox* buttonBox;
    QAction* actionRestore_Selected_Files;
    // Shown while the hits come from a search that could not read every folder.
    QLabel* incompleteLabel;
  };
  Form ui{};

  void buildForm();
  void enableSearchControls();
  // False, with the reason shown, when the selection names no hit or several backups.
  bool handOverSelection();
  void fail(const QString& details);
  QIcon iconFor(const Engine1Search& hit);

  RestoreWizard* wizard;
  QMap<QString, Engine1Snapshot> snapshotRecords;
  QString vaultId;
  CommandWorker worker;
  // 0 while the list shows the snapshots to search, 1 while it shows a search's hits.
  int searchMode = 0;
  HitFilter filter;
  QStringList searchedSnapshots;
  QMenu contextMenu;
  QString selectionSnapshot;
  QMap<QString, QList<Engine1Search>> hitsBySnapshot;
  QFileIconProvider icons;
  QHash<QString, QIcon> iconsBySuffix;
};

}  // namespace pellory::vaults

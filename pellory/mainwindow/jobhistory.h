// The job history: the account's jobs as a 13-column table, newest first ("list-jobs"
// loads them once; the filters only choose which of the loaded jobs are shown), and the
// history window with its tool strip and five filters. A double click opens the job's
// report.
#pragma once

#include <memory>

#include <QAbstractItemModel>
#include <QBrush>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QList>
#include <QTableView>
#include <QToolButton>

#include "pellory/core/commandworker.h"
#include "pellory/core/profilerecords.h"

namespace pellory::mainwindow {

// The role that gives a row's job ID.
inline constexpr int kJobGuidRole = Qt::UserRole + 1;

class LogBrowserModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  using QAbstractItemModel::QAbstractItemModel;
  QList<BackupJobDetail> jobs;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Brackets for filling jobs directly.
  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }

 private:
  QBrush normalBrush{QColor(0x00, 0x00, 0x00)};
  QBrush errorBrush{QColor(0x80, 0x00, 0x00)};
  QBrush greyBrush{QColor(0xa0, 0xa0, 0xa4)};
};

class LogBrowserFrame : public QFrame {
  Q_OBJECT
 public:
  explicit LogBrowserFrame(QWidget* parent = nullptr);
  ~LogBrowserFrame() override;

  qint64 typeFilter = 0;
  qint64 statusFilter = 0;
  QString deviceFilter;
  QString sourceFilter;
  QString vaultFilter;

  void loadJobs();
  void startLoading(pellory::CommandInput input);
  void applyFilters();
  bool hasCurrentJob() const;

  bool isLoading() const { return loading; }
  // The last load failed: the list is empty until a later load succeeds.
  bool loadFailed() const { return failed; }
  // Shared by frames that load without being asked (the item overviews): once a failed
  // load has been reported, the next failures stay silent until a load succeeds, so that
  // a server that is down costs one box, not one per item clicked.
  struct FailureNotice {
    bool shown = false;
  };
  std::shared_ptr<FailureNotice> failureNotice;
  const QList<BackupJobDetail>& loadedJobs() const { return loaded; }
  LogBrowserModel* historyModel() const { return model; }
  QTableView* jobList() const { return view; }

 signals:
  void loadingStarted();
  void loadingCompleted();
  void selectionChanged();

 public slots:
  void on_jobList_doubleClicked(const QModelIndex& index);
  void gotJobList(pellory::CommandOutput output);

 private:
  void loadFailedWith(const QString& details);
  void sizeColumns();

  QTableView* view = nullptr;
  CommandWorker* worker = nullptr;
  bool loading = false;
  bool failed = false;
  bool columnsSized = false;
  QList<BackupJobDetail> loaded;
  LogBrowserModel* model = nullptr;
};

class LogBrowserDialog : public QDialog {
  Q_OBJECT
 public:
  explicit LogBrowserDialog(QWidget* parent = nullptr);

  LogBrowserFrame* jobLog() const { return list; }

 protected:
  void showEvent(QShowEvent* event) override;

 public slots:
  void lockDownUI(bool locked);
  void lockUI();
  void unlockUI();
  void refreshButtonsFromSelection();
  void on_refreshButton_clicked();
  void on_filterToggleButton_clicked();
  void on_filterType_currentIndexChanged(int index);
  void on_filterStatus_currentIndexChanged(int index);
  void on_filterSource_currentIndexChanged(int index);
  void on_filterDest_currentIndexChanged(int index);
  void on_filterDevice_currentIndexChanged(int index);
  void on_viewReportButton_clicked();

 private:
  void filterChanged();

  QStringList sourceIds;
  QStringList vaultIds;
  bool filtersSuspended = false;
  QToolButton *viewReportButton = nullptr, *filterToggleButton = nullptr, *refreshButton = nullptr;
  QFrame* filterFrame = nullptr;
  QComboBox *filterType = nullptr, *filterStatus = nullptr, *filterSource = nullptr, *filterDest = nullptr,
            *filterDevice = nullptr;
  LogBrowserFrame* list = nullptr;
};

}  // namespace pellory::mainwindow

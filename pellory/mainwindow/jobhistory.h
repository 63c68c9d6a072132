// The job history: the account's jobs as a 13-column table, newest first ("list-jobs"
// loads them once; the filters only choose which of the loaded jobs are shown), and the
// history window with its tool strip and five filters. A double click opens the job's
// report.
#pragma once

#include <functional>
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

  // The jobs the table shows, in its order; a new list resets the model.
  const QList<BackupJobDetail>& jobs() const { return jobs_; }
  void setJobs(QList<BackupJobDetail> jobs);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QList<BackupJobDetail> jobs_;
  QBrush normalBrush{QColor(0x00, 0x00, 0x00)};
  QBrush errorBrush{QColor(0x80, 0x00, 0x00)};
  QBrush greyBrush{QColor(0xa0, 0xa0, 0xa4)};
};

class LogBrowserFrame : public QFrame {
  Q_OBJECT
 public:
  explicit LogBrowserFrame(QWidget* parent = nullptr);
  ~LogBrowserFrame() override;

  // Which of the loaded jobs are shown: a type and status (the filter boxes' indexes,
  // 0 for all), and an item, vault and device ID (empty for all).
  struct Filters {
    qint64 type = 0;
    qint64 status = 0;
    QString device;
    QString source;
    QString vault;
  };
  const Filters& filters() const { return filters_; }
  // Takes effect at the next applyFilters.
  void setFilters(const Filters& f) { filters_ = f; }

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
  void shareFailureNotice(std::shared_ptr<FailureNotice> notice) { failureNotice = std::move(notice); }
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

  Filters filters_;
  std::shared_ptr<FailureNotice> failureNotice;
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
  // Changes the list's filters and shows the jobs they let through (unless suspended).
  void changeFilters(const std::function<void(LogBrowserFrame::Filters&)>& change);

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

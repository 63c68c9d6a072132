// What the right-hand pane shows for one selected Protected Item: its two tasks
// ("Edit settings", "Backup now") over the job history of that item alone, loaded the
// first time the pane is shown. The main window decides what the two signals do.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <memory>
#include <utility>

#include "pellory/mainwindow/jobhistory.h"

namespace pellory::mainwindow {

class SourceOverviewFrame : public QFrame {
  Q_OBJECT

 public:
  SourceOverviewFrame(const QString& sourceId, QWidget* parent = nullptr);
  ~SourceOverviewFrame() override;

  // The Protected Item the pane shows.
  const QString& sourceId() const { return sourceId_; }

  // "Edit settings" follows the account policy of the profile held now.
  void refreshEditButton();
  // The box that the history's failed loads share with the other overviews.
  void shareFailureNotice(std::shared_ptr<LogBrowserFrame::FailureNotice> notice) {
    ui.historyArea->shareFailureNotice(std::move(notice));
  }

 signals:
  void shouldEditSettings(QString sourceId);
  void shouldBackupNow(QString sourceId);

 public slots:
  void on_editSettingsButton_clicked();
  void on_backupNowButton_clicked();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Form {
    QFrame* frame = nullptr;
    QLabel* label_2 = nullptr;
    QPushButton* editSettingsButton = nullptr;
    QPushButton* backupNowButton = nullptr;
    QLabel* label = nullptr;
    LogBrowserFrame* historyArea = nullptr;
  };
  Form ui;

  void retranslateUi();
  const QString sourceId_;
  bool historyLoaded = false;
};

}  // namespace pellory::mainwindow

// The dashboard of the main window: the account's overview and the news of the server.
#pragma once

#include <QFrame>

class QLabel;

namespace pellory {

class DashboardFrame : public QFrame {
  Q_OBJECT

 public:
  explicit DashboardFrame(QWidget* parent = nullptr);

  // How often the news were asked for, for the views that follow them.
  int newsRequests = 0;

 public slots:
  // Reloads the news through the torvik action "get-news".
  void refreshNews();

 private:
  QLabel* news;
};

}  // namespace pellory

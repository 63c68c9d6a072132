#include "pellory/mainwindow/dashboardframe.h"

#include <QLabel>
#include <QVBoxLayout>

#include "pellory/commandworker.h"
#include "pellory/profilemanager.h"

namespace pellory {

DashboardFrame::DashboardFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("DashboardFrame"));
  auto* layout = new QVBoxLayout(this);
  news = new QLabel(this);
  news->setObjectName(QStringLiteral("newsLabel"));
  news->setWordWrap(true);
  news->setText(tr("Dashboard"));
  layout->addWidget(news);
}

void DashboardFrame::refreshNews() {
  ++newsRequests;
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "get-news", "-Username", c.Username, "-Server", c.Server, "-PasswordOnStdin"};
  in.stdinBytes = c.Password.toUtf8() + '\n';
  auto* worker = new CommandWorker();
  connect(worker, &CommandWorker::gotCommandCompleted, this, [this](const CommandOutput& out) {
    if (out.exitCode == 0) news->setText(QString::fromUtf8(out.stdoutBytes).trimmed());
  });
  connect(worker, &CommandWorker::gotCommandCompleted, worker, &QObject::deleteLater);
  worker->runCommand(in);
}

}  // namespace pellory

/*
 * Builds the pane for one Protected Item and loads its job history on demand. The constructor
 * stacks two task buttons over a history browser, sets the texts and wires the click slots. The
 * first show event narrows the browser to this item and starts a list-jobs command under the
 * signed-in session; later shows leave the list alone unless that load failed. A click on a task
 * only emits a signal carrying the item's ID.
 */
#include "pellory/mainwindow/overviewpane.h"

#include <QGridLayout>
#include <QIcon>
#include <QVBoxLayout>

#include "pellory/core/profilemanager.h"

namespace pellory::mainwindow {

// The history browser exists from construction on, though still unloaded, so shareFailureNotice
// can be called before the pane is first shown.
SourceOverviewFrame::SourceOverviewFrame(const QString& id, QWidget* parent) : QFrame(parent), sourceId_(id) {
  setObjectName(QStringLiteral("SourceOverviewFrame"));
  resize(452, 339);
  setFrameShape(QFrame::NoFrame);
  setFrameShadow(QFrame::Raised);
  auto* column = new QVBoxLayout(this);
  column->setObjectName(QStringLiteral("verticalLayout"));
  column->setSpacing(0);
  column->setContentsMargins(0, 0, 0, 0);

  ui.frame = new QFrame(this);
  ui.frame->setObjectName(QStringLiteral("frame"));
  ui.frame->setFrameShape(QFrame::NoFrame);
  ui.frame->setFrameShadow(QFrame::Raised);
  auto* grid = new QGridLayout(ui.frame);
  grid->setObjectName(QStringLiteral("gridLayout_2"));
  QFont heading(QStringLiteral("Segoe UI"), 10);
  heading.setBold(true);
  heading.setWeight(75);
  ui.label_2 = new QLabel(ui.frame);
  ui.label_2->setObjectName(QStringLiteral("label_2"));
  ui.label_2->setFont(heading);
  grid->addWidget(ui.label_2, 0, 0, 1, 2);
  // The name passed here is also the wiring: connectSlotsByName pairs "backupNowButton" with
  // on_backupNowButton_clicked, so renaming one without the other leaves the button dead.
  auto button = [&](const char* name, const char* icon) {
    auto* b = new QPushButton(ui.frame);
    b->setObjectName(QLatin1String(name));
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    b->setIcon(QIcon(QLatin1String(icon)));
    return b;
  };
  ui.editSettingsButton = button("editSettingsButton", ":/rsrc/svg/settings.svg");
  grid->addWidget(ui.editSettingsButton, 1, 0);
  ui.backupNowButton = button("backupNowButton", ":/rsrc/svg/cloud-upload.svg");
  grid->addWidget(ui.backupNowButton, 1, 1);
  ui.label = new QLabel(ui.frame);
  ui.label->setObjectName(QStringLiteral("label"));
  ui.label->setFont(heading);
  grid->addWidget(ui.label, 2, 0, 1, 2);
  column->addWidget(ui.frame);

  ui.historyArea = new LogBrowserFrame(this);
  ui.historyArea->setObjectName(QStringLiteral("historyArea"));
  ui.historyArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
  ui.historyArea->setFrameShape(QFrame::NoFrame);
  ui.historyArea->setFrameShadow(QFrame::Raised);
  column->addWidget(ui.historyArea);

  retranslateUi();
  // Must come after the children are created and named, since it searches the existing child
  // objects.
  QMetaObject::connectSlotsByName(this);
}

SourceOverviewFrame::~SourceOverviewFrame() = default;

void SourceOverviewFrame::retranslateUi() {
  setWindowTitle(tr("Frame"));
  ui.label_2->setText(tr("Tasks"));
  ui.editSettingsButton->setText(tr("Edit settings"));
  ui.backupNowButton->setText(tr("Backup now"));
  ui.label->setText(tr("History"));
}

// Reads the policy at the moment of the call. showEvent gets here only on a show that loads, so a
// policy change after that reaches the button only through another call.
void SourceOverviewFrame::refreshEditButton() {
  ui.editSettingsButton->setEnabled(!ProfileManager::instance()->profile().Policy.PreventEditProtectedItem);
}

void SourceOverviewFrame::on_editSettingsButton_clicked() { emit shouldEditSettings(sourceId_); }
void SourceOverviewFrame::on_backupNowButton_clicked() { emit shouldBackupNow(sourceId_); }

void SourceOverviewFrame::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // Loaded once; a load that failed (its error already shown) is tried again at the
  // next show rather than leaving the pane empty for good.
  if (historyLoaded && !ui.historyArea->loadFailed()) return;
  // Set before the load starts; from here on loadFailed() alone decides whether another show loads
  // again.
  historyLoaded = true;
  LogBrowserFrame::Filters onlyThisItem;
  onlyThisItem.source = sourceId_;
  ui.historyArea->setFilters(onlyThisItem);
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  // The password travels on stdin, announced by -PasswordOnStdin, which keeps it out of the
  // argument list.
  in.args = QStringList{"cmd",      "-Action", "list-jobs", "-Username",        c.Username,
                        "-Server",  c.Server,  "-Source",   sourceId_,           "-PasswordOnStdin"};
  in.stdinBytes = c.Password.toUtf8();
  ui.historyArea->startLoading(in);
  refreshEditButton();
}

}  // namespace pellory::mainwindow

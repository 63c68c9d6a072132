/*
 * Builds the main window by hand, keeps its account list, and shows running jobs as rows in the
 * lists. The constructor depends on its order: widgets and their object names first, then texts,
 * then the by-name slot connections, then icons, branding and menus. A job announced by the job
 * list becomes a progress bar under the protected item, vault or account row it belongs to. Its
 * row goes when the list announces its removal, so code here removes a job from the list instead
 * of deleting the row. Toolbar row numbers and the row numbers noted while the account list is
 * filled tie these parts together.
 */
#include "pellory/mainwindow/mainwindow.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/core/format.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/mainwindow/usersettingsdialog.h"
#include "pellory/progressbardialog.h"
#include "pellory/core/profilemanager.h"
#include "pellory/themedicons.h"

namespace pellory {
namespace {
// The texts are looked up in the context of the class name as the catalogues know it.
QString trc(const char* text) { return QCoreApplication::translate("MainWindow", text); }
}  // namespace
}  // namespace pellory

namespace pellory {

namespace {

constexpr char kHeaderStyle[] = "color:#FFF;\nfont-size: 15px;\n";
constexpr char kVaultHeaderStyle[] = "color:#FFF;\nfont: 15px;\n";
constexpr char kBanner[] = ":/resource/header_bar_v1.png";

// The ":selected:!active" selectors keep the chosen row's colours when the list loses the focus;
// without them the platform style's inactive selection colour would show through.
constexpr char kToolbarListStyle[] =
    "QListWidget { background: #191d2a; padding: 0 0 4px 0; font-size: 13px; outline: 0; }\n"
    "QListWidget::item { padding-left: 6px; border: none; height: 48px; color: #6E7589; }\n"
    "QListWidget::item:selected, QListWidget::item:selected:!active { background: #252935; color: #CCCCCC; }\n"
    "QListWidget::item:hover { background: #20232D; }";

// The scroll bar is 8 wide, but its handle has a 2 pixel right border in the track's colour, so
// about 6 pixels of it are visible. Giving the line buttons no height removes the arrows.
constexpr char kListTreeStyle[] =
    "QScrollBar:vertical { width: 8px; border: none; margin: 0; background: #2d3240; }\n"
    "QScrollBar::handle:vertical { background: #4C505C; min-height: 20px; border-radius: 2px;"
    " border-right: 2px solid #2d3240; }\n"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; subcontrol-position: top; }\n"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }\n"
    "QTreeWidget, QTreeWidget * { outline: 0; }\n"
    "QTreeWidget::item { border: none; color: #6E7589; }\n"
    "QTreeWidget::item:selected, QTreeWidget::item:selected:!active { background: #20232D; color: #CCCCCC; }\n"
    "QTreeWidget::item:hover { background: #252935; }";

constexpr char kAddButtonStyle[] =
    "QPushButton { background: #383C4A; color: #929bb5; border: none; border-top: 1px solid #4C505C;"
    " font-weight: bold; font-size: 12px; padding: 0px 16px; }\n"
    "QPushButton:hover { background: rgb(58, 62, 77); color: #a7b1ce; }";

// A child widget does not paint its Window colour unless autoFillBackground is set, so the palette
// alone would change nothing visible. The Disabled group keeps its former colour.
void setWindowColour(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Active, QPalette::Window, c);
  pal.setColor(QPalette::Inactive, QPalette::Window, c);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

// The grid is installed on the widget at once, so the widget must not have a layout yet. Zero
// margins and spacing let neighbouring coloured panes touch without a gap.
QGridLayout* bareGrid(QWidget* w) {
  auto* g = new QGridLayout(w);
  g->setSpacing(0);
  g->setContentsMargins(0, 0, 0, 0);
  return g;
}

// Unlike bareGrid, this column belongs to no widget yet: the caller must pass it to addLayout or
// setLayout, which takes ownership and gives the widgets in it their place.
QVBoxLayout* bareColumn() {
  auto* v = new QVBoxLayout;
  v->setSpacing(0);
  v->setContentsMargins(0, 0, 0, 0);
  return v;
}

// A list that asks for the width its rows' texts take (up to about sixty characters),
// so that the page gives a column of long rows the room that its other columns do not
// need; narrower than that, its rows end their lines in "…".
class RowList : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  // Measures the row widgets of the top-level items, not the job rows below them, and stops after
  // 200 rows to bound the cost. The layout asks again after updateGeometry(), which
  // rebuildAccountList calls once its rows are in place.
  QSize sizeHint() const override {
    QSize hint = QTreeWidget::sizeHint();
    int widest = 0;
    for (int i = 0, n = std::min(topLevelItemCount(), 200); i < n; ++i) {
      if (const QWidget* row = itemWidget(topLevelItem(i), 0)) widest = std::max(widest, row->sizeHint().width());
    }
    // An empty list leaves the room to the others.
    if (widest == 0) return QSize(std::min(hint.width(), 20 * fontMetrics().averageCharWidth()), hint.height());
    // The scroll bar's width is reserved even while it is hidden, so its appearance does not cut
    // into the rows. With characters 7 wide, no frame and a bar of 8, a widest row of 300 asks for
    // 308; one of 500 is held to 60 * 7 = 420. An empty list asks for at most 140.
    const int wanted = widest + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    hint.setWidth(std::min(wanted, 60 * fontMetrics().averageCharWidth()));
    return hint;
  }
};

// Sets up a headerless list whose rows are widgets. There is no indentation and no expand arrow,
// so child rows begin at the same edge as their parent and the code has to expand a parent itself,
// as addJobRow does. Right clicks arrive as customContextMenuRequested.
QTreeWidget* listTree(const char* name, QWidget* parent, const QColor& base) {
  auto* t = new RowList(parent);
  t->setObjectName(QLatin1String(name));
  t->setContextMenuPolicy(Qt::CustomContextMenu);
  t->setFrameShape(QFrame::NoFrame);
  t->setAlternatingRowColors(false);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  t->setIndentation(0);
  t->setRootIsDecorated(false);
  t->setHeaderHidden(true);
  t->setExpandsOnDoubleClick(false);
  QPalette pal = t->palette();
  pal.setColor(QPalette::Active, QPalette::Base, base);
  pal.setColor(QPalette::Inactive, QPalette::Base, base);
  pal.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
  t->setPalette(pal);
  t->setStyleSheet(QLatin1String(kListTreeStyle));
  return t;
}

// Both kinds show the same grey, #424753: the vertical one fills its single pixel of width from
// the palette, the horizontal one draws it as a top border.
QFrame* divider(const char* name, QWidget* parent, bool vertical) {
  auto* f = new QFrame(parent);
  f->setObjectName(QLatin1String(name));
  if (vertical) {
    f->setFixedWidth(1);
    setWindowColour(f, QColor(0x42, 0x47, 0x53));
  } else {
    f->setFixedHeight(1);
    f->setStyleSheet(QStringLiteral("border-top:1px solid #424753;"));
  }
  return f;
}

QLabel* banner(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setPixmap(QPixmap(QLatin1String(kBanner)));
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// The header's row layout with its white title label.
QLabel* titleRow(QFrame* f, int spacing, QMargins margins, const char* textName, const char* style) {
  // The layout becomes the frame's own, which is why pageHeader can append its banner through
  // f->layout() afterwards. The label stays empty until retranslateUi gives it a text.
  auto* h = new QHBoxLayout(f);
  h->setSpacing(spacing);
  h->setContentsMargins(margins);
  auto* text = new QLabel(f);
  text->setObjectName(QLatin1String(textName));
  text->setStyleSheet(QLatin1String(style));
  h->addWidget(text);
  return text;
}

// A 47-48 high list header holding one white title.
QFrame* listHeader(const char* name, const char* textName, const char* style, QWidget* parent, QLabel** text) {
  // The new label is handed back through the last parameter, so that retranslateUi can reach it to
  // set the title.
  auto* f = new QFrame(parent);
  f->setObjectName(QLatin1String(name));
  f->setFrameShape(QFrame::NoFrame);
  f->setMinimumHeight(47);
  f->setMaximumHeight(48);
  setWindowColour(f, QColor(0x2d, 0x32, 0x40));
  *text = titleRow(f, 6, {11, 11, 11, 11}, textName, style);
  return f;
}

// A 48 high page header with a title and the banner picture.
QFrame* pageHeader(const char* name, const char* textName, const char* bannerName, const char* style,
                   QWidget* parent, QLabel** text, QLabel** bannerLabel) {
  auto* f = new QFrame(parent);
  f->setObjectName(QLatin1String(name));
  f->setFixedHeight(48);
  setWindowColour(f, QColor(0x19, 0x1d, 0x2a));
  // The palette is read again after setWindowColour, so the white text colour is added to the new
  // background instead of replacing it.
  QPalette pal = f->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  f->setPalette(pal);
  *text = titleRow(f, 0, {9, 0, 0, 0}, textName, style);
  *bannerLabel = banner(bannerName, f);
  f->layout()->addWidget(*bannerLabel);
  return f;
}

QPushButton* addButton(const char* name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setMinimumHeight(42);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QLatin1String(kAddButtonStyle));
  return b;
}

// The object name is what connectSlotsByName matches: an action named "vaultactionExport" is
// joined to on_vaultactionExport_triggered. The parent has to be the window or something inside
// it, or the search does not find the action. A null icon leaves the action without one.
QAction* action(const char* name, QObject* parent, const char* icon) {
  auto* a = new QAction(parent);
  a->setObjectName(QLatin1String(name));
  if (icon) a->setIcon(QIcon(QLatin1String(icon)));
  return a;
}

// One icon per toolbar row, in the order of the texts in retranslateUi: Backup, Restore, History,
// Account, Help. The constructor indexes this array up to the list's row count, so a new row needs
// an entry here too.
const char* const kToolbarIcons[] = {":/rsrc/svg/cloud-upload.svg", ":/rsrc/svg/cloud-download.svg",
                                     ":/rsrc/svg/file-outline.svg", ":/rsrc/svg/account.svg",
                                     ":/rsrc/svg/help-circle.svg"};

}  // namespace

// Without a job list from outside, the window makes and owns one; otherwise it uses the given
// list, which must outlive it. ownJobs_ has to be initialised before jobs_, because jobs_ reads
// it.
MainWindow::MainWindow(QuarnQT* app_, RunningJobs* jobs, QWidget* parent)
    : QMainWindow(parent),
      app(app_),
      ownJobs_(jobs ? nullptr : std::make_unique<RunningJobs>()),
      jobs_(jobs ? jobs : ownJobs_.get()) {
  // windowHandle() is null until the native window exists; winId() forces its creation so that the
  // taskbar progress gets a real window before the first show.
  if (taskbarProgress.isEnabled()) {
    winId();
    taskbarProgress.setWindow(windowHandle());
  }
  buildForm();
  retranslateUi();
  ui.stackedWidget->setCurrentIndex(0);
  ui.rightStack->setCurrentIndex(3);
  // Must come after buildForm, since it looks for children by object name. Row and page changes
  // made above this line reach no on_... slot, while later ones, such as those in showBackupPage,
  // can.
  QMetaObject::connectSlotsByName(this);

  // Created without a parent; adding it to the Help page's layout, which buildForm prepared, makes
  // the page its owner. External links open in the system's browser and not in this view.
  helpBrowser = new QTextBrowser;
  helpBrowser->setObjectName(QStringLiteral("helpBrowser"));
  helpBrowser->setOpenExternalLinks(true);
  ui.pgHelpBrowser->layout()->addWidget(helpBrowser);

  prepareDialog(this);

  ProfileManager* pm = ProfileManager::instance();
  connect(pm, &ProfileManager::savingCalled, this, &MainWindow::gotSaveCalled);
  connect(pm, &ProfileManager::savingStarted, this, &MainWindow::gotSaveStarted);
  connect(pm, &ProfileManager::savingComplete, this, &MainWindow::gotSaveOK);
  connect(pm, &ProfileManager::savingError, this, &MainWindow::gotSaveError);
  connect(pm, &ProfileManager::changesOverruled, this, &MainWindow::gotChangesOverruled);
  // The marks of what waits for the server come and go with it.
  connect(pm, &ProfileManager::waitingChanged, this, &MainWindow::rebuildLists);
  connect(pm, &ProfileManager::refreshStarted, this, &MainWindow::gotRefreshStarted);
  connect(pm, &ProfileManager::refreshComplete, this, &MainWindow::gotRefreshOK);
  // These two connections keep rows and jobs in step: adding a job builds its row, and removing it
  // from the list deletes that row, whichever code asked for the removal.
  connect(jobs_, &RunningJobs::added, this, &MainWindow::jobAdded);
  connect(jobs_, &RunningJobs::removed, this, &MainWindow::removeJobRows);

  ui.bottomLogoImage->setPixmap(QPixmap(QStringLiteral("branding.32x100")));

  for (int i = 0; i < ui.toolbarList->count(); ++i) {
    ui.toolbarList->item(i)->setIcon(toolbarIcon(QLatin1String(kToolbarIcons[i])));
  }
  ui.progressBar->setIcon(solidIcon(QStringLiteral(":/rsrc/svg/access-point_white.svg"), QStringLiteral("#6E7589")));

  const Branding b = door().branding();
  // The Help row is hidden, not taken out, so the count of five and the numbers of the other rows
  // stay as the rest of the code uses them.
  if (b.HelpURL.isEmpty()) ui.toolbarList->item(4)->setHidden(true);
  if (b.HideBackgroundLogo) {
    ui.rightHeaderBannerImage->hide();
    ui.rightHeaderBannerImage2->hide();
    ui.rightHeaderBannerImage3->hide();
  }
  showBackupPage();
  ui.rightHeaderBack->setIcon(solidIcon(QStringLiteral(":/rsrc/svg/chevron-left.svg"), QStringLiteral("#FFFFFF")));
  applyToolButtonHoverStyle(ui.rightHeaderBack);
  showOverview();

  vaultMenu.setObjectName(QStringLiteral("vaultMenu"));
  sourceMenu.setObjectName(QStringLiteral("sourceMenu"));
  vaultMenu.addAction(ui.vaultactionRestore);
  vaultMenu.addAction(ui.vaultactionEdit);
  vaultMenu.addSeparator();
  // This menu comes into being after retranslateUi has already run, so its title is set here, and
  // retranslateUi checks the pointer before it touches the title.
  ui.advancedMenu = vaultMenu.addMenu(trc("Advanced"));
  ui.advancedMenu->setObjectName(QStringLiteral("advancedMenu"));
  ui.advancedMenu->addAction(ui.vaultactionClean_up_old_backups);
  ui.advancedMenu->addAction(ui.actionRebuild_indexes);
  ui.advancedMenu->addAction(ui.vaultactionExport);
  vaultMenu.addAction(ui.vaultactionDelete);
  ui.vaultactionExport->setEnabled(false);
  sourceMenu.addAction(ui.piactionBackup);
  sourceMenu.addAction(ui.piactionEdit);
  sourceMenu.addSeparator();
  sourceMenu.addAction(ui.piactionDelete);
  // aboutToHide comes both when an action is chosen and when the menu is dismissed, so the vault's
  // highlight does not outlast the menu in either case.
  connect(&vaultMenu, &QMenu::aboutToHide, this, [this] { ui.destinationTree->clearSelection(); });

  ui.progressBar->hide();
  // Has to follow the toolbar's texts and icons, because it takes the toolbar's minimum width from
  // the rows as they are then.
  rebuildAccountList();
  gotSaveCalled();
}

// Child widgets left to the base class are deleted after the window's own members are gone. The
// three trees that can hold job bars are therefore deleted here by hand, while what the bars
// report to still exists. devicesTree is left out, as jobRowParent does not choose it.
MainWindow::~MainWindow() {
  // The panes that go with the window must not bring the dashboard back on their way.
  replacingPane = true;
  // The rows' bars report to the taskbar progress when they go, so they go first.
  delete ui.sourcesTree;
  delete ui.destinationTree;
  delete ui.accountTree;
}

// Creates the widgets and their layouts, named but mostly without text; retranslateUi adds the
// words and the constructor the toolbar icons. It is meant to run once per window, as each call
// would create a second set.
void MainWindow::buildForm() {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("MainWindow"));
  resize(917, 480);
  QPalette pal = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::Base, Qt::white);
    pal.setColor(group, QPalette::Window, Qt::white);
  }
  setPalette(pal);

  ui.vaultactionEdit = action("vaultactionEdit", this, ":/rsrc/svg/settings.svg");
  ui.vaultactionClean_up_old_backups = action("vaultactionClean_up_old_backups", this, nullptr);
  ui.vaultactionExport = action("vaultactionExport", this, ":/rsrc/svg/content-save.svg");
  ui.piactionEdit = action("piactionEdit", this, ":/rsrc/svg/settings.svg");
  ui.vaultactionDelete = action("vaultactionDelete", this, ":/rsrc/svg/close.svg");
  ui.piactionDelete = action("piactionDelete", this, ":/rsrc/svg/close.svg");
  ui.piactionBackup = action("piactionBackup", this, ":/rsrc/svg/cloud-upload.svg");
  ui.vaultactionRestore = action("vaultactionRestore", this, ":/rsrc/svg/cloud-download.svg");
  ui.actionRebuild_indexes = action("actionRebuild_indexes", this, nullptr);

  ui.centralwidget = new QWidget(this);
  ui.centralwidget->setObjectName(QStringLiteral("centralwidget"));
  QGridLayout* central = bareGrid(ui.centralwidget);

  // Pages are numbered by the order in which they are added: Backup 0, History 1, Account 2, Help
  // 3. The toolbar has five rows, so a row number is not a page number: Account is row 3 but page
  // 2.
  ui.stackedWidget = new QStackedWidget(ui.centralwidget);
  ui.stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

  // The Backup page.
  ui.pgBackup = new QWidget;
  ui.pgBackup->setObjectName(QStringLiteral("pgBackup"));
  QGridLayout* backup = bareGrid(ui.pgBackup);
  QVBoxLayout* left = bareColumn();
  left->setObjectName(QStringLiteral("leftColumn"));
  ui.leftHeader = listHeader("leftHeader", "leftHeaderText", kHeaderStyle, ui.pgBackup, &ui.leftHeaderText);
  left->addWidget(ui.leftHeader);
  left->addWidget(divider("line", ui.pgBackup, false));
  ui.sourcesTree = listTree("sourcesTree", ui.pgBackup, QColor(0x2d, 0x32, 0x40));
  left->addWidget(ui.sourcesTree);
  ui.addProtectedItem = addButton("addProtectedItem", ui.pgBackup);
  left->addWidget(ui.addProtectedItem);
  backup->addLayout(left, 0, 0);

  QVBoxLayout* right = bareColumn();
  right->setObjectName(QStringLiteral("rightColumn"));
  ui.a_rightHeader = new QFrame(ui.pgBackup);
  ui.a_rightHeader->setObjectName(QStringLiteral("a_rightHeader"));
  ui.a_rightHeader->setFixedHeight(48);
  setWindowColour(ui.a_rightHeader, QColor(0x19, 0x1d, 0x2a));
  auto* rh = new QHBoxLayout(ui.a_rightHeader);
  rh->setSpacing(0);
  // A layout keeps its margins where they are set: the room before the title goes to
  // the side it begins on.
  if (ui.a_rightHeader->isRightToLeft()) rh->setContentsMargins(0, 0, 9, 0);
  else rh->setContentsMargins(9, 0, 0, 0);
  ui.rightHeaderBack = new QToolButton(ui.a_rightHeader);
  ui.rightHeaderBack->setObjectName(QStringLiteral("rightHeaderBack"));
  ui.rightHeaderBack->setCursor(Qt::PointingHandCursor);
  ui.rightHeaderBack->setAccessibleName(QCoreApplication::translate("IconButton", "Back"));
  ui.rightHeaderBack->setAutoRaise(true);
  rh->addWidget(ui.rightHeaderBack);
  auto* titleColumn = new QVBoxLayout;
  titleColumn->setSpacing(6);
  titleColumn->setContentsMargins(0, 9, -1, 9);
  ui.rightHeaderText = new ElidedLabel(ui.a_rightHeader);
  ui.rightHeaderText->setObjectName(QStringLiteral("rightHeaderText"));
  ui.rightHeaderText->setStyleSheet(QLatin1String(kHeaderStyle));
  // A placeholder that is soon replaced: the first page added to rightStack becomes current, so
  // retranslateUi finds index 0 and writes "Overview" here.
  ui.rightHeaderText->setText(QStringLiteral("###"));
  // The header takes the width the list beside it leaves: an item's long name would
  // otherwise widen the pane, narrowing the list and the toolbar while it is shown.
  ui.rightHeaderText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titleColumn->addWidget(ui.rightHeaderText);
  rh->addLayout(titleColumn, 1);
  ui.rightHeaderBannerImage = banner("rightHeaderBannerImage", ui.a_rightHeader);
  rh->addWidget(ui.rightHeaderBannerImage);
  right->addWidget(ui.a_rightHeader);

  ui.rightStack = new QStackedWidget(ui.pgBackup);
  ui.rightStack->setObjectName(QStringLiteral("rightStack"));
  setWindowColour(ui.rightStack, QColor(0xe1, 0xe1, 0xe1));
  // Adds an empty page whose index follows from the order of the calls: dashboard 0, overview 1,
  // backup content 2, progress 3. showOverview and the constructor use these numbers, so a page
  // put in between would shift what they open.
  auto page = [&](const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QLatin1String(name));
    bareGrid(w);
    ui.rightStack->addWidget(w);
    return w;
  };
  ui.dashboardContainer = page("dashboardContainer");
  ui.overviewPageContainer = page("overviewPageContainer");
  ui.backupPageContent = page("backupPageContent");
  ui.progressPageContent = page("progressPageContent");
  right->addWidget(ui.rightStack);
  ui.d_statusFrame = new QFrame(ui.pgBackup);
  ui.d_statusFrame->setObjectName(QStringLiteral("d_statusFrame"));
  setWindowColour(ui.d_statusFrame, QColor(0xe1, 0xe1, 0xe1));
  auto* status = new QHBoxLayout(ui.d_statusFrame);
  status->setSpacing(0);
  status->setContentsMargins(0, 0, 0, 0);
  right->addWidget(ui.d_statusFrame);
  backup->addLayout(right, 0, 1);

  ui.dashboard = new DashboardFrame(ui.dashboardContainer);
  ui.dashboard->setObjectName(QStringLiteral("dashboard"));
  // The cast holds because page() gave this container a QGridLayout through bareGrid.
  static_cast<QGridLayout*>(ui.dashboardContainer->layout())->addWidget(ui.dashboard, 0, 0);
  ui.stackedWidget->addWidget(ui.pgBackup);

  // The History page.
  ui.pgHistory = new QWidget;
  ui.pgHistory->setObjectName(QStringLiteral("pgHistory"));
  QVBoxLayout* history = bareColumn();
  ui.pgHistory->setLayout(history);
  ui.horizontalFrame = pageHeader("horizontalFrame", "label_4", "rightHeaderBannerImage2", kHeaderStyle, ui.pgHistory,
                                  &ui.label_4, &ui.rightHeaderBannerImage2);
  history->addWidget(ui.horizontalFrame);
  ui.historyPageContent = new QFrame(ui.pgHistory);
  ui.historyPageContent->setObjectName(QStringLiteral("historyPageContent"));
  setWindowColour(ui.historyPageContent, QColor(0xe1, 0xe1, 0xe1));
  bareGrid(ui.historyPageContent);
  history->addWidget(ui.historyPageContent);
  ui.stackedWidget->addWidget(ui.pgHistory);

  // The Account page.
  ui.pgAccount = new QWidget;
  ui.pgAccount->setObjectName(QStringLiteral("pgAccount"));
  setWindowColour(ui.pgAccount, QColor(0xe1, 0xe1, 0xe1));
  // The grid has three blocks side by side: vaults in columns 0 and 1, devices in column 3,
  // account in columns 5 and 6, with dividers in columns 2 and 4. The lists at the left span three
  // rows, while the account block has its header in row 0 and its tree in row 1.
  QGridLayout* account = bareGrid(ui.pgAccount);
  QVBoxLayout* vaults = bareColumn();
  vaults->setObjectName(QStringLiteral("svLeftColumn"));
  vaults->addWidget(listHeader("svLeftHeader", "svLeftHeaderText", kVaultHeaderStyle, ui.pgAccount,
                               &ui.svLeftHeaderText));
  vaults->addWidget(divider("line_2", ui.pgAccount, false));
  ui.destinationTree = listTree("destinationTree", ui.pgAccount, QColor(0x2d, 0x32, 0x40));
  vaults->addWidget(ui.destinationTree);
  ui.newStorageVault = addButton("newStorageVault", ui.pgAccount);
  vaults->addWidget(ui.newStorageVault);
  account->addLayout(vaults, 0, 0, 3, 2);
  account->addWidget(divider("pgAccDivider1", ui.pgAccount, true), 0, 2, 3, 1);
  QVBoxLayout* devices = bareColumn();
  devices->setObjectName(QStringLiteral("svLeftColumn_2"));
  devices->addWidget(listHeader("svLeftHeader_2", "svLeftHeaderText_2", kVaultHeaderStyle, ui.pgAccount,
                                &ui.svLeftHeaderText_2));
  devices->addWidget(divider("line_3", ui.pgAccount, false));
  ui.devicesTree = listTree("devicesTree", ui.pgAccount, QColor(0x2d, 0x32, 0x40));
  devices->addWidget(ui.devicesTree);
  account->addLayout(devices, 0, 3, 3, 1);
  account->addWidget(divider("frame", ui.pgAccount, true), 0, 4, 2, 1);
  account->addWidget(pageHeader("horizontalFrame_2", "label_5", "rightHeaderBannerImage3", kVaultHeaderStyle,
                                ui.pgAccount, &ui.label_5, &ui.rightHeaderBannerImage3),
                     0, 5, 1, 2);
  ui.accountTree = listTree("accountTree", ui.pgAccount, QColor(0x27, 0x2b, 0x38));
  account->addWidget(ui.accountTree, 1, 5, 1, 2);
  // Spare height goes to the account tree's row, so that the fixed header above it does not end up
  // in a taller, partly empty row.
  account->setRowStretch(1, 1);
  ui.stackedWidget->addWidget(ui.pgAccount);

  // The Help page.
  ui.pgHelpBrowser = new QWidget;
  ui.pgHelpBrowser->setObjectName(QStringLiteral("pgHelpBrowser"));
  // The page stays empty here, but it needs its layout already: the constructor adds the help
  // browser through it.
  auto* help = new QGridLayout(ui.pgHelpBrowser);
  help->setSpacing(6);
  help->setHorizontalSpacing(0);
  help->setContentsMargins(0, 0, 0, 0);
  ui.stackedWidget->addWidget(ui.pgHelpBrowser);

  // The toolbar column.
  ui.toolBar = new QFrame(ui.centralwidget);
  ui.toolBar->setObjectName(QStringLiteral("toolBar"));
  ui.toolBar->setFrameShape(QFrame::NoFrame);
  setWindowColour(ui.toolBar, QColor(0x19, 0x1d, 0x2a));
  // Read after setWindowColour for the same reason as in pageHeader: the highlight colours join
  // the background set before.
  QPalette tp = ui.toolBar->palette();
  tp.setColor(QPalette::Active, QPalette::Highlight, QColor(0x8d, 0xce, 0xff));
  tp.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x8d, 0xce, 0xff));
  tp.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x33, 0x99, 0xff));
  ui.toolBar->setPalette(tp);
  ui.toolBar->setStyleSheet(QStringLiteral("QToolButton {\n border:none;\n padding:11px 7px 11px 7px;\n}"));
  auto* tools = new QVBoxLayout(ui.toolBar);
  tools->setSpacing(0);
  tools->setContentsMargins(0, 0, 0, 0);
  ui.toolbarList = new QListWidget(ui.toolBar);
  ui.toolbarList->setObjectName(QStringLiteral("toolbarList"));
  ui.toolbarList->setMaximumWidth(125);
  ui.toolbarList->setFrameShape(QFrame::NoFrame);
  ui.toolbarList->setIconSize(QSize(30, 30));
  ui.toolbarList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  ui.toolbarList->setUniformItemSizes(true);
  ui.toolbarList->setStyleSheet(QLatin1String(kToolbarListStyle));
  // The rows begin blank. retranslateUi addresses them by index 0 to 4, so the count here, its
  // loop and its array of texts have to change together.
  for (int i = 0; i < 5; ++i) ui.toolbarList->addItem(new QListWidgetItem);
  tools->addWidget(ui.toolbarList);
  ui.progressBar = new QToolButton(ui.toolBar);
  ui.progressBar->setObjectName(QStringLiteral("progressBar"));
  // An indicator in the shape of a button: disabled and without focus, it takes neither clicks nor
  // a place in the tab order. The constructor hides it once the window is built.
  ui.progressBar->setEnabled(false);
  ui.progressBar->setFocusPolicy(Qt::NoFocus);
  ui.progressBar->setIconSize(QSize(24, 24));
  ui.progressBar->setAutoRaise(true);
  tools->addWidget(ui.progressBar);
  auto* logo = new QHBoxLayout;
  logo->setObjectName(QStringLiteral("bottomLogo"));
  logo->setSpacing(6);
  logo->setContentsMargins(12, 6, 12, 6);
  ui.bottomLogoImage = new QLabel(ui.toolBar);
  ui.bottomLogoImage->setObjectName(QStringLiteral("bottomLogoImage"));
  ui.bottomLogoImage->setMaximumSize(100, 32);
  // The picture is stretched to the label's size, at most 100 by 32, without regard to its
  // proportions; one of another shape than the label appears distorted.
  ui.bottomLogoImage->setScaledContents(true);
  ui.bottomLogoImage->setAlignment(Qt::AlignCenter);
  logo->addWidget(ui.bottomLogoImage);
  tools->addLayout(logo);

  // The toolbar column is as wide as its rows; every pixel beyond goes to the pages.
  ui.toolBar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  central->addWidget(ui.toolBar, 0, 0, 5, 1);
  central->addWidget(ui.stackedWidget, 0, 1);
  central->setColumnStretch(1, 1);
  setCentralWidget(ui.centralwidget);
}

// Sets texts and creates nothing, so it can run again on a finished window. It needs the widgets
// of buildForm, including the five toolbar rows.
void MainWindow::retranslateUi() {
  setWindowTitle(QString());
  ui.vaultactionEdit->setText(trc("Edit..."));
  ui.vaultactionEdit->setToolTip(trc("Edit..."));
  ui.vaultactionClean_up_old_backups->setText(trc("Apply retention rules now"));
  ui.vaultactionExport->setText(trc("Export configuration"));
  ui.piactionEdit->setText(trc("Edit..."));
  ui.piactionEdit->setToolTip(trc("Edit..."));
  ui.vaultactionDelete->setText(trc("Delete..."));
  ui.vaultactionDelete->setToolTip(trc("Delete..."));
  ui.piactionDelete->setText(trc("Delete..."));
  ui.piactionDelete->setToolTip(trc("Delete..."));
  ui.piactionBackup->setText(trc("Backup..."));
  ui.vaultactionRestore->setText(trc("Restore..."));
  ui.actionRebuild_indexes->setText(trc("Rebuild indexes"));
  if (ui.advancedMenu) ui.advancedMenu->setTitle(trc("Advanced"));
  const QString rows[] = {trc("Backup"), trc("Restore"), trc("History"), trc("Account"), trc("Help")};
  for (int i = 0; i < 5; ++i) ui.toolbarList->item(i)->setText(rows[i]);
  ui.progressBar->setToolTip(trc("Refreshing..."));
  ui.leftHeaderText->setText(trc("Protected Items"));
  // The "+" is part of the text, not an icon: a styled push button lays an icon and a
  // text of the other direction apart (the text at the pane's edge), while a text
  // keeps its "+" at its start in either direction, centred together.
  ui.addProtectedItem->setText(QStringLiteral("+  ") + trc("Add Protected Item"));
  ui.label_4->setText(trc("History"));
  ui.svLeftHeaderText->setText(trc("Storage Vaults"));
  ui.newStorageVault->setText(QStringLiteral("+  ") + trc("Add Storage Vault"));
  ui.svLeftHeaderText_2->setText(trc("Devices"));
  ui.label_5->setText(trc("Account"));
  // The right header carries a different title while another page of the stack is open, so it is
  // rewritten just when the dashboard, index 0, is in front.
  if (ui.rightStack->currentIndex() == 0) ui.rightHeaderText->setText(trc("Overview"));
}

// Puts the dashboard in front and then clears the pane it replaces. The flag stops it while a pane
// is being swapped or the window is going: a pane that reports its own end would otherwise bring
// the dashboard up in the middle of that work. shownSourceId is emptied last, after the selection
// has changed.
void MainWindow::showOverview() {
  if (replacingPane) return;
  ui.rightHeaderText->setText(trc("Overview"));
  ui.rightStack->setCurrentIndex(0);
  clearLayout(ui.backupPageContent);
  ui.rightHeaderBack->hide();
  ui.sourcesTree->clearSelection();
  shownSourceId.clear();
}

void MainWindow::showBackupPage() {
  ui.toolbarList->setCurrentRow(0);
  ui.toolbarList->item(0)->setSelected(true);
  // The page is set directly as well, because choosing row 0 sends no change signal when it is
  // already the current row.
  ui.stackedWidget->setCurrentIndex(0);
}

// The page switch is in pages.cpp.

void MainWindow::rebuildAccountList() {
  ui.toolbarList->setMinimumWidth(ui.toolbarList->sizeHintForColumn(0) + 4);
  // Clearing deletes the job rows hanging in this tree along with their bars, and nothing in this
  // method puts them back. The row numbers kept from the last run are invalid from here until they
  // are assigned again below.
  ui.accountTree->clear();
  accountRow = 0;
  const UserPolicy& policy = ProfileManager::instance()->profile().Policy;
  // The texts live in the TallRow widget, not in the item, which is why the list's width is
  // measured from widgets. setItemWidget passes the widget to the tree, which deletes it together
  // with its row.
  auto addRow = [&](const QString& top, const QString& bottom, const QString& icon, bool grey) {
    auto* item = new QTreeWidgetItem(ui.accountTree);
    auto* row = new TallRow;
    row->setTopText(top);
    row->setBottomText(bottom);
    grey ? row->setGreyIcon(icon) : row->setIcon(icon);
    ui.accountTree->setItemWidget(item, 0, row);
    row->nameListRow(item);
    return item;
  };
  addRow(trc("Account..."), trc("Change account settings"), QStringLiteral(":/rsrc/svg/account.svg"), false);
  // Numbers are handed out as rows are added, and a row hidden by policy gets -1. With both rows
  // shown, Import is 1, Software 2 and the last row 2; with Import hidden, Software is 1 and also
  // last; with both hidden, the last row is 0, the account row itself.
  int next = 1;
  if (policy.HideAppImport) {
    importRow = -1;
  } else {
    importRow = next++;
    addRow(trc("Import..."), trc("Scan for other installed products"),
           QStringLiteral(":/rsrc/svg/plus-network.svg"), false);
  }
  if (policy.HideAppVersion) {
    softwareRow = -1;
  } else {
    softwareRow = next++;
    QTreeWidgetItem* item =
        addRow(trc("Software"),
               trc("Version %1 \"%2\"").arg(QLatin1String(kClientVersion), QLatin1String(kReleaseName)),
               QStringLiteral(":/rsrc/svg/application.svg"), true);
    // The version row is information, so it cannot be chosen. updateSoftwareRowState enables it
    // for as long as job rows hang below it.
    item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  }
  lastAccountRow = next - 1;
  // The rows decide the width this list asks for, so the layout has to be told that they changed.
  ui.accountTree->updateGeometry();
}

// Enables the Software row while it has children and disables it again when the last one goes; Qt
// disables the children of a disabled item too, so the job rows depend on this. When policy hides
// the row, softwareRow is -1 and lastAccountRow at least 0, so the first test ends the call.
void MainWindow::updateSoftwareRowState() {
  if (lastAccountRow != softwareRow) return;
  QTreeWidgetItem* item = ui.accountTree->topLevelItem(softwareRow);
  if (!item) return;
  item->setFlags(item->childCount() > 0 ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
}

void MainWindow::on_destinationTree_itemSelectionChanged() {}
void MainWindow::on_vaultactionExport_triggered() {}

void MainWindow::startAccountPopup() { UserSettingsDialog::open(this); }

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (taskbarProgress.isEnabled()) taskbarProgress.setWindow(windowHandle());
  // The news is fetched by a show that finds no request made so far, not each time the window
  // comes back to the screen.
  if (ui.dashboard->newsRequests() == 0) ui.dashboard->refreshNews();
  // The policy is applied in the show event itself, so it holds whichever code asked for the
  // window: it is hidden again at once.
  if (ProfileManager::instance()->profile().Policy.PreventOpenAppUI) hide();
}

// The base class handles the event first; what closing means beyond that is left to whoever
// listens to the signal.
void MainWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  emit quarnMainWindowClosed();
}

// Saves the profile just when the zone differs, so repeated calls on an unchanged computer cause
// no further saves. With "Europe/Paris" stored and "Europe/Berlin" on the system, the profile
// takes the latter and is saved.
void MainWindow::alignProfileTimeZone() {
  const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
  ProfileManager* pm = ProfileManager::instance();
  if (zone == pm->profile().LocalTimezone) return;
  pm->setLocalTimezone(zone);
  pm->save();
}

// --- running-job rows ---

void MainWindow::jobAdded(const ProgressBarModelPtr& model, bool show) {
  // The row is made whether or not the job is to be shown; the flag decides just whether the
  // window moves to it. A null row means the job had no place in the lists.
  QTreeWidgetItem* row = addJobRow(model);
  if (!show || !row) return;
  // indexOfTopLevelItem knows top-level items alone, so the search for the right tree starts from
  // the job row's outermost ancestor.
  QTreeWidgetItem* top = row;
  while (top->parent()) top = top->parent();
  for (QTreeWidget* tree : {ui.sourcesTree, ui.destinationTree, ui.accountTree}) {
    if (tree->indexOfTopLevelItem(top) < 0) continue;
    // The Backup page holds the items; the vaults and the account list are on the
    // Account page.
    const int page = tree == ui.sourcesTree ? 0 : 3;
    // The number is a toolbar row, not an index of stackedWidget. The page has to be opened
    // through the toolbar so that its highlight and the page agree.
    if (ui.toolbarList->currentRow() != page) ui.toolbarList->setCurrentRow(page);
    tree->clearSelection();
    tree->setCurrentItem(row);
    break;
  }
}

// Picks the tree and row a job hangs under: its title is compared with the ids of the protected
// items, then its detail with those of the vaults, and otherwise it goes to the last account row.
// A job that matches both an item and a vault therefore appears under the item. The returned item
// is null when the account list is empty too.
std::pair<QTreeWidget*, QTreeWidgetItem*> MainWindow::jobRowParent(const ProgressBarModelPtr& model) const {
  auto find = [](QTreeWidget* t, const QString& id) -> QTreeWidgetItem* {
    // Without this, a job with no title or detail could match a row whose own id is empty.
    if (id.isEmpty()) return nullptr;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
      if (itemIdOf(t->topLevelItem(i)) == id) return t->topLevelItem(i);
    }
    return nullptr;
  };
  if (QTreeWidgetItem* item = find(ui.sourcesTree, model->title)) return {ui.sourcesTree, item};
  if (QTreeWidgetItem* vault = find(ui.destinationTree, model->detail)) return {ui.destinationTree, vault};
  return {ui.accountTree, ui.accountTree->topLevelItem(lastAccountRow)};
}

QTreeWidgetItem* MainWindow::addJobRow(const ProgressBarModelPtr& model) {
  const auto [tree, parent] = jobRowParent(model);
  // Checked before the bar and its taskbar entry are made, so a job without a place leaves nothing
  // behind.
  if (!parent) return nullptr;

  auto* bar = new ProgressBarDialog(model);
  // Each row reports under a fresh id, so several jobs count separately. A finished job is entered
  // as 100 of 100 whatever its model last held; a running one starts from the model's current
  // values. The bar then owns the entry, which lasts as long as the bar.
  auto entry = std::make_unique<TaskbarProgressEntry>(&taskbarProgress, newGuid());
  entry->setProgress(0, 0);
  if (model->finished) entry->setProgress(100, 100);
  else entry->setProgress(model->value, model->maximum);
  bar->setTaskbarEntry(std::move(entry));

  // Runs before the new row is attached, so the new job cannot be cleared away itself, even if it
  // is already finished. It is skipped while rows are being restored: with two finished jobs A and
  // B, putting B back would otherwise remove A from the job list.
  if (!restoringJobRows) removeFinishedJobRows(tree, parent);
  if (tree == ui.accountTree) updateSoftwareRowState();
  auto* row = new QTreeWidgetItem;
  row->setData(0, Qt::UserRole, model->key);
  // The row has to be in the tree before the next calls: expanding a parent and setting an item's
  // widget both go through the tree's index of the item, and a row outside it would get no bar.
  parent->addChild(row);
  parent->setExpanded(true);
  tree->setItemWidget(row, 0, bar);
  // Called again because the parent has a child now: a Software row disabled a moment ago becomes
  // enabled together with its new job row.
  if (tree == ui.accountTree) updateSoftwareRowState();
  return row;
}

void MainWindow::removeFinishedJobRows(QTreeWidget* tree, QTreeWidgetItem* parent) {
  // A finished job gives its place to the new one: the list forgets it, and its row goes
  // with that.
  QList<ProgressBarModelPtr> done;
  // Finished jobs are collected first and removed afterwards, because each removal comes back
  // through removeJobRows and deletes children of this same parent, which would shift the indexes
  // under the loop. Of finished, running, finished, the middle row stays.
  for (int i = 0; i < parent->childCount(); ++i) {
    auto* bar = qobject_cast<ProgressBarDialog*>(tree->itemWidget(parent->child(i), 0));
    if (bar && bar->model() && bar->model()->finished) done << bar->model();
  }
  for (const ProgressBarModelPtr& model : done) jobs_->remove(model);
}

void MainWindow::removeJobRows(const ProgressBarModelPtr& model) {
  // The caller's reference keeps the model alive while its rows go.
  const ProgressBarModelPtr keep = model;
  auto dropRowsOf = [&](QTreeWidget* tree, QTreeWidgetItem* parent) {
    // Runs from the last child to the first, so taking one out does not move those still to be
    // looked at.
    for (int c = parent->childCount() - 1; c >= 0; --c) {
      auto* bar = qobject_cast<ProgressBarDialog*>(tree->itemWidget(parent->child(c), 0));
      if (bar && bar->model() == keep) {
        // takeChild detaches the row and hands its ownership to the caller, so it has to be
        // deleted here; the tree drops the bar shown in it.
        delete parent->takeChild(c);
        if (tree == ui.accountTree) updateSoftwareRowState();
      }
    }
  };
  // The model does not say where its row was put, so both trees are searched in full. In the
  // account tree jobs hang under the last row alone, which is why that single parent is enough
  // below.
  for (QTreeWidget* tree : {ui.sourcesTree, ui.destinationTree}) {
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) dropRowsOf(tree, tree->topLevelItem(i));
  }
  if (QTreeWidgetItem* last = ui.accountTree->topLevelItem(lastAccountRow)) dropRowsOf(ui.accountTree, last);
}

// Shows one job in a window of its own and returns at once, without waiting for it to close. The
// lambda holds its own reference to the model, so the job can still be removed from the list when
// the frame asks to be dismissed, and its row in the lists goes with it.
void MainWindow::showJobProgressWindow(const ProgressBarModelPtr& model) {
  auto* frame = new ProgressBarFrame(model, this);
  connect(frame, &ProgressBarFrame::onShouldDismiss, this, [this, model](ProgressBarFrame* f) {
    jobs_->remove(model);
    f->close();
  });
  // Closing happens inside a signal of the frame itself, so its deletion is put off until control
  // is back in the event loop; deleting it directly would pull it away under its own running code.
  connect(frame, &QDialog::finished, frame, &QObject::deleteLater);
  // Modality has to be set before the window is shown; on a visible window the change would not
  // take effect.
  frame->setWindowModality(Qt::ApplicationModal);
  frame->show();
}

// --- end of running-job rows ---

}  // namespace pellory

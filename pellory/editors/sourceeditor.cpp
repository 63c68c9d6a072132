/*
 * Builds and runs the editor of one Protected Item: a row of captions on top that selects one of
 * five stacked pages. The dialog works on its own copies, source_ for the item and rules_ for the
 * schedules, and keeps the properties of each type visited in enginePropsCache. Most changes
 * follow one cycle: the commit methods move what the widgets hold into source_ and the cache, the
 * data is changed, and createEngineFrame fills the widgets again from there. Skipping the commit
 * before createEngineFrame loses whatever was typed since the last one. Schedules and retention
 * policies are edited in dialogs of their own, whose results arrive in the ...Finished methods.
 */
#include "pellory/editors/sourceeditor.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "lib/registry/registry.h"
#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/editors/backupruleeditor.h"
#include "pellory/editors/commandeditor.h"
#include "pellory/editors/editorforms.h"
#include "pellory/editors/engineframes.h"
#include "pellory/editors/opendialog.h"
#include "pellory/editors/retentioneditor.h"
#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {

QString text(const char* s) { return QCoreApplication::translate("SourceEditorDialog", s); }

// The vault ID of a retention row.
constexpr int VaultIdRole = Qt::UserRole;

qint64 nowSeconds() { return QDateTime::currentMSecsSinceEpoch() / 1000; }

QTreeWidget* pageList(QWidget* parent, const char* name, const QString& first, const QString& second) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QLatin1String(name));
  list->setFrameShape(QFrame::NoFrame);
  list->setIndentation(0);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setHeaderLabels({first, second});
  // The names take the room the second column's texts leave, rather than a fixed width
  // that cuts them short beside an empty row.
  list->header()->setStretchLastSection(false);
  list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  return list;
}

QToolButton* pageButton(QWidget* parent, const char* name, const char* icon, const QString& tip = QString()) {
  QToolButton* b = iconButton(parent, name, icon);
  b->setAutoRaise(true);
  b->setToolTip(tip);
  return b;
}

// A strip one pixel high whose colour comes from the style sheet alone, since a frame without a
// shape draws nothing itself.
QFrame* line(QWidget* parent, const char* name, const char* style) {
  auto* f = new QFrame(parent);
  f->setObjectName(QLatin1String(name));
  f->setFrameShape(QFrame::NoFrame);
  f->setFixedHeight(1);
  f->setStyleSheet(QLatin1String(style));
  return f;
}

// Disabled fields get the same grey as the window, so they blend into the page, while enabled ones
// stay white. showPagesOnly takes this palette back off the dialog and the page stack.
void applyEditorPalette(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::Window, QColor(225, 225, 225));
  p.setColor(QPalette::Disabled, QPalette::Base, QColor(225, 225, 225));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

}  // namespace

// The list counts only while the restriction is on; a restriction with an empty list therefore
// allows no type.
bool engineTypeAllowed(const QString& engine, const ProtectedItemEngineTypePolicy& policy) {
  return !policy.ShouldRestrictEngineTypeList || policy.AllowedEngineTypeWhenRestricted.contains(engine);
}

// The order matters: fillEngineTypes offers the types in this order, puts a separator after
// "engine1/file" when that comes first, and createEngineFrame takes the first entry as the
// fallback for a new item.
QStringList editorEngineTypes() {
  return {QStringLiteral("engine1/file"),        QStringLiteral("engine1/vsswriter"),
          QStringLiteral("engine1/exchangeedb"), QStringLiteral("engine1/hyperv"),
          QStringLiteral("engine1/mssql"),       QStringLiteral("engine1/mysql"),
          QStringLiteral("engine1/mongodb"),     QStringLiteral("engine1/stdout"),
          QStringLiteral("engine1/systemstate"), QStringLiteral("engine1/windowssystem"),
          QStringLiteral("engine1/windisk")};
}

bool isWorkstationEdition() {
  // The product type Windows keeps: "WinNT" on workstation editions, "ServerNT" or
  // "LanServer" on servers. Without the value this computer counts as a server.
  auto key = lib::registry::Key::Open(lib::registry::Root::kLocalMachine,
                                      "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", lib::registry::kRead);
  if (!key) return false;
  auto type = key->GetStringValue("ProductType");
  return type && QString::fromStdString(*type).compare(QLatin1String("WinNT"), Qt::CaseInsensitive) == 0;
}

// The order of the steps is fixed by what they need: the form before anything that touches a
// widget, the type list before engineTypeIndex is read, and createEngineFrame last, as it selects
// the type and fills all pages.
SourceEditorDialog::SourceEditorDialog(const QString& id, const SourceConfig& s, QWidget* parent)
    : QDialog(parent), source_(s), sourceId_(id) {
  buildForm();
  // The marks of changes that wait go once the server has them, the editor still open.
  connect(ProfileManager::instance(), &ProfileManager::waitingChanged, this, &SourceEditorDialog::markWaitingSchedules);
  // Puts the stored properties where createEngineFrame looks for them. It also lets the user
  // switch to another type and back without losing them.
  enginePropsCache.insert(source_.Engine, source_.EngineProps);
  prepareDialogWithGrip(this, false);
  frameList->setCurrentRow(0);
  on_frameList_itemSelectionChanged();
  commandEditor->setFlat(true);
  on_retentionList_itemSelectionChanged();
  on_descriptionBox_textChanged(descriptionBox->text());
  fillEngineTypes();
  frameList->setCurrentRow(0);
  alignHeaderToFrameList();
  if (isWorkstationEdition()) {
    for (const char* type : {"engine1/hyperv", "engine1/systemstate"}) {
      const int at = engineTypeIndex.value(QLatin1String(type), -1);
      // An index of -1 means that the type was not offered, so there is no entry to disable.
      if (at >= 0 && at != engineTypeSelect->currentIndex()) disableComboItem(engineTypeSelect, at);
    }
  }
  if (ProfileManager::instance()->profile().Policy.PreventProtectedItemRetention) editRetentionButton->setEnabled(false);
  // Connected only after fillEngineTypes, because adding the first entry to an empty combo box
  // changes its index and would call onEngineTypeChanged before there is a frame.
  connect(engineTypeSelect, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &SourceEditorDialog::onEngineTypeChanged);
  createEngineFrame();
}

SourceEditorDialog::~SourceEditorDialog() = default;

// Creates and names the widgets without reading the item. The layout of itemsPage stays empty
// here; createEngineFrame puts the frame of the current type into it.
void SourceEditorDialog::buildForm() {
  setObjectName(QStringLiteral("SourceEditorDialog"));
  resize(512, 349);
  setWindowTitle(text("Protected Item"));
  applyEditorPalette(this);
  setStyleSheet(QStringLiteral("QHeaderView::section { border:0px; border-bottom:1px solid #f0f0f0; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  frameList = new QListWidget(this);
  frameList->setObjectName(QStringLiteral("frameList"));
  frameList->setFlow(QListView::LeftToRight);
  frameList->setMaximumHeight(28);
  frameList->setFrameShape(QFrame::NoFrame);
  frameList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frameList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frameList->setSortingEnabled(false);
  frameList->setIconSize(QSize(16, 16));
  frameList->setStyleSheet(QStringLiteral(
      "QListWidget { background: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 #A5A5A5, stop:0.2 #CCCCCC); "
      "outline: none; }\n"
      "QListWidget::item { padding:3px 6px; color:#40475B; border-right:1px solid #6E7589; }\n"
      "QListWidget::item:selected { background:#E1E1E1; color:#40475B; }"));
  // The position of an entry is also the index of its page in stackedWidget, so both must be kept
  // in the same order. The icon of row 1, Items, is replaced by that of the item's type in
  // createEngineFrame.
  const std::pair<const char*, const char*> entries[] = {{"General", ":/rsrc/svg/settings.svg"},
                                                         {"Items", ":/rsrc/svg/file-outline.svg"},
                                                         {"Commands", ":/rsrc/svg/application.svg"},
                                                         {"Schedule", ":/rsrc/svg/calendar-clock.svg"},
                                                         {"Retention", ":/rsrc/svg/backburger.svg"}};
  for (const auto& [caption, icon] : entries) {
    new QListWidgetItem(QIcon(QLatin1String(icon)), text(caption), frameList);
  }
  // The row of pages does not scroll: the dialog is at least as wide as all its
  // captions, which in some languages are much longer than in English. The sizes are
  // those the row lays its entries out with, once its style sheet applies.
  frameList->ensurePolished();
  // The frame counts twice, for the left and right edge, and so does the spacing around each
  // entry. With no frame and no spacing, five entries of 80 pixels give a minimum width of 400.
  int captions = 2 * frameList->frameWidth();
  for (int i = 0; i < frameList->count(); ++i) {
    captions += frameList->sizeHintForIndex(frameList->model()->index(i, 0)).width() + 2 * frameList->spacing();
  }
  frameList->setMinimumWidth(captions);
  layout->addWidget(frameList);

  auto* rule = new QHBoxLayout;
  rule->setObjectName(QStringLiteral("horizontalLayout"));
  rule->setSpacing(0);
  // Three pieces form one line under the captions. The middle one lies below the selected caption
  // and has its colour, #E1E1E1, which is also the window colour 225, 225, 225, so that caption
  // seems to run into the page. alignHeaderToFrameList sets the widths of the first two, and the
  // third takes the rest.
  vertLine1Top = line(this, "vertLine1Top", "background:#A5A5A5;");
  vertLine1Top->setMinimumWidth(100);
  vertLine2Selected = line(this, "vertLine2Selected", "background:#E1E1E1;");
  vertLine2Selected->setMinimumWidth(40);
  vertLine3Bottom = line(this, "vertLine3Bottom", "background:#A5A5A5;");
  vertLine1Top->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  vertLine2Selected->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  vertLine3Bottom->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  rule->addWidget(vertLine1Top);
  rule->addWidget(vertLine2Selected);
  rule->addWidget(vertLine3Bottom);
  layout->addLayout(rule);

  stackedWidget = new QStackedWidget(this);
  stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
  applyEditorPalette(stackedWidget);
  auto page = [this](const char* name) {
    auto* w = new QWidget(stackedWidget);
    w->setObjectName(QLatin1String(name));
    stackedWidget->addWidget(w);
    return w;
  };
  // Added in the order of the captions above, since on_frameList_itemSelectionChanged uses the row
  // number as the page index.
  generalPage = page("generalPage");
  itemsPage = page("itemsPage");
  commandsPage = page("commandsPage");
  schedulesPage = page("schedulesPage");
  retentionPage = page("retentionPage");

  auto* general = new QGridLayout(generalPage);
  general->setObjectName(QStringLiteral("gridLayout"));
  auto* nameLabel = new QLabel(text("Name:"), generalPage);
  nameLabel->setObjectName(QStringLiteral("label"));
  descriptionBox = new QLineEdit(generalPage);
  descriptionBox->setObjectName(QStringLiteral("descriptionBox"));
  auto* typeLabel = new QLabel(text("Type:"), generalPage);
  typeLabel->setObjectName(QStringLiteral("label_2"));
  engineTypeSelect = new QComboBox(generalPage);
  engineTypeSelect->setObjectName(QStringLiteral("engineTypeSelect"));
  general->addWidget(nameLabel, 0, 0);
  general->addWidget(descriptionBox, 0, 1);
  general->addWidget(typeLabel, 1, 0);
  general->addWidget(engineTypeSelect, 1, 1);
  general->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);

  auto* items = new QGridLayout(itemsPage);
  items->setObjectName(QStringLiteral("gridLayout_2"));

  auto* commands = new QGridLayout(commandsPage);
  commands->setObjectName(QStringLiteral("gridLayout_3"));
  commandEditor = new CommandEditor(commandsPage);
  commandEditor->setObjectName(QStringLiteral("commandEditor"));
  commands->addWidget(commandEditor, 0, 0);

  auto* schedules = new QGridLayout(schedulesPage);
  schedules->setObjectName(QStringLiteral("gridLayout_4"));
  scheduleList = pageList(schedulesPage, "scheduleList", text("Name"), text("Storage Vault"));
  schedules->addWidget(scheduleList, 0, 0);
  auto* scheduleButtons = new QVBoxLayout;
  addScheduleButton = pageButton(schedulesPage, "addScheduleButton", ":/rsrc/svg/plus.svg");
  delScheduleButton = pageButton(schedulesPage, "delScheduleButton", ":/rsrc/svg/minus.svg");
  editScheduleButton = pageButton(schedulesPage, "editScheduleButton", ":/rsrc/svg/pencil.svg");
  scheduleButtons->addWidget(addScheduleButton);
  scheduleButtons->addWidget(delScheduleButton);
  scheduleButtons->addWidget(editScheduleButton);
  scheduleButtons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  schedules->addLayout(scheduleButtons, 0, 1);

  auto* retention = new QGridLayout(retentionPage);
  retention->setObjectName(QStringLiteral("gridLayout_5"));
  retentionList = pageList(retentionPage, "retentionList", text("Storage Vault"), text("Policy"));
  retention->addWidget(retentionList, 0, 0);
  auto* retentionButtons = new QVBoxLayout;
  delRetentionButton =
      pageButton(retentionPage, "delRetentionButton", ":/rsrc/svg/block-helper.svg", text("Revert to default"));
  editRetentionButton = pageButton(retentionPage, "editRetentionButton", ":/rsrc/svg/pencil.svg", text("Edit..."));
  retentionButtons->addWidget(delRetentionButton);
  retentionButtons->addWidget(editRetentionButton);
  retentionButtons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  retention->addLayout(retentionButtons, 0, 1);
  auto* note = new QLabel(text("Any custom Retention policies will override the default policy for the Storage Vault."),
                          retentionPage);
  note->setObjectName(QStringLiteral("label_3"));
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color:#333;"));
  retention->addWidget(note, 1, 0, 1, 2);
  layout->addWidget(stackedWidget);

  horzLine = new QFrame(this);
  horzLine->setObjectName(QStringLiteral("horzLine"));
  horzLine->setFrameShape(QFrame::NoFrame);
  horzLine->setFixedHeight(1);
  horzLine->setStyleSheet(QStringLiteral("background:rgb(220, 220, 220); height:1px;"));
  layout->addWidget(horzLine);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  buttonBox->setContentsMargins(9, 9, 9, 9);
  layout->addWidget(buttonBox);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setTabOrder(descriptionBox, engineTypeSelect);
  setTabOrder(engineTypeSelect, stackedWidget);
  stackedWidget->setCurrentIndex(0);
  // Connects each slot named on_<object name>_<signal> to the child of that name. It has to run
  // after all widgets exist and have their names; renaming a widget or a slot on one side only
  // breaks the link without a compile error.
  QMetaObject::connectSlotsByName(this);
}

// Fills the type list with what the policy allows and then notes at which index each type ended
// up.
void SourceEditorDialog::fillEngineTypes() {
  const ProtectedItemEngineTypePolicy& policy = ProfileManager::instance()->profile().Policy.ProtectedItemEngineTypes;
  for (const QString& type : editorEngineTypes()) {
    if (type == QLatin1String("engine1/windisk") && !experimentalOptionsOn()) continue;
    // The item's own type stays in the list even if the policy no longer allows it, so that an
    // existing item can still be shown with its type.
    if (!engineTypeAllowed(type, policy) && type != source_.Engine) continue;
    engineTypeSelect->addItem(QIcon(engineIconPath(type)), engineDisplayName(type));
    engineTypeSelect->setItemData(engineTypeSelect->count() - 1, type, EngineTypeRole);
  }
  if (engineTypeSelect->count() > 0 &&
      engineTypeSelect->itemData(0, EngineTypeRole).toString() == QLatin1String("engine1/file")) {
    // The separator takes an index of its own: a type that stood at 1 is now at 2. That is why
    // engineTypeIndex is filled only afterwards.
    engineTypeSelect->insertSeparator(1);
  }
  for (const QString& type : editorEngineTypes()) {
    // Types that were left out get -1, which the readers of engineTypeIndex test for.
    engineTypeIndex.insert(type, engineTypeSelect->findData(type, EngineTypeRole));
  }
}

// Fills all pages again from source_, rules_ and the property cache, and replaces the frame on the
// Items page by a new one for source_.Engine. It overwrites the name and the command fields, so
// callers commit those first.
void SourceEditorDialog::createEngineFrame() {
  descriptionBox->setText(source_.Description);
  frameList->item(1)->setIcon(QIcon(engineIconPath(source_.Engine)));
  auto cached = enginePropsCache.find(source_.Engine);
  // A type that has not been visited yet starts with no properties.
  if (cached == enginePropsCache.end()) cached = enginePropsCache.insert(source_.Engine, EngineProps());
  const EngineProps props = cached.value();
  const QStringList preExec = source_.PreExec;
  const QStringList postExec = source_.PostExec;
  // The pointer is cleared at once because this method can return before a new frame exists;
  // commitEngineProps and onEngineTypeChanged check it for null.
  delete engineFrame;
  engineFrame = nullptr;
  clearLayout(itemsPage);
  if (source_.Engine.isEmpty()) {
    // A new item is a files-and-folders item, or of the first type the policy offers
    // when it offers none of those (so that what is shown is what is stored).
    source_.Engine = QStringLiteral("engine1/file");
    // If the policy allows only "engine1/mssql" and "engine1/mysql", the files type has index -1,
    // and entry 0 makes the new item an "engine1/mssql" one.
    if (engineTypeIndex.value(source_.Engine, -1) < 0 && engineTypeSelect->count() > 0) {
      source_.Engine = engineTypeSelect->itemData(0, EngineTypeRole).toString();
    }
    frameList->item(1)->setIcon(QIcon(engineIconPath(source_.Engine)));
  }
  // A type without a frame can't be edited, so the dialog reports it and closes as cancelled, with
  // engineFrame left null.
  if (!engineFrameTable().find(source_.Engine)) {
    showErrorBox(text("Couldn't load this Protected Item."),
                 text("Unrecognized Protected Item type '%1'").arg(source_.Engine), this);
    reject();
    return;
  }
  {
    // Without the blocker, selecting the type would call onEngineTypeChanged, which calls this
    // method again in the middle of the rebuild.
    const QSignalBlocker quiet(engineTypeSelect);
    engineTypeSelect->setCurrentIndex(engineTypeIndex.value(source_.Engine, -1));
  }
  engineFrame = createEngineFrameFor(source_.Engine, itemsPage);
  itemsPage->layout()->addWidget(engineFrame);
  engineFrame->setEngineProps(props);
  commandEditor->setCommands(preExec, postExec);
  source_.PreExec = preExec;
  source_.PostExec = postExec;
  fillScheduleList();
  fillRetentionList();
  on_frameList_itemSelectionChanged();
  // Refilling the list dropped its selection, so the edit and delete buttons have to be brought in
  // line.
  on_scheduleList_itemSelectionChanged();
}

// The map may hold the schedules of other items too. They are kept in rules_ and just not listed.
void SourceEditorDialog::setRules(const QMap<QString, BackupRuleConfig>& rules) {
  rules_ = rules;
  fillScheduleList();
}

// Lists the rules whose Source is this item, in the order of their IDs. Each row carries its rule
// ID, through which editing and deleting find the rule again. A rule whose vault is not in the
// profile is shown with "unknown" and a red name.
void SourceEditorDialog::fillScheduleList() {
  scheduleList->clear();
  const UserProfileConfig profile = ProfileManager::instance()->profile();
  for (auto it = rules_.cbegin(); it != rules_.cend(); ++it) {
    if (it->Source != sourceId_) continue;
    auto* row = new QTreeWidgetItem(scheduleList);
    row->setData(0, RuleIdRole, it.key());
    auto vault = profile.Destinations.constFind(it->Destination);
    if (vault != profile.Destinations.constEnd()) {
      row->setText(1, vault->Description);
    } else {
      row->setText(1, text("unknown"));
      row->setForeground(0, Qt::red);
    }
  }
  // This call also writes the names into the first column, which the loop above leaves empty.
  markWaitingSchedules();
  scheduleList->resizeColumnToContents(0);
}

// Runs after each refill and whenever the manager reports a change in what waits, then on the rows
// already there. The text is built from the rule's own name each time, so marks don't pile up and
// a row loses its mark once the change no longer waits.
void SourceEditorDialog::markWaitingSchedules() {
  const ProfileManager* pm = ProfileManager::instance();
  for (int i = 0; i < scheduleList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = scheduleList->topLevelItem(i);
    const QString id = row->data(0, RuleIdRole).toString();
    const QString name = rules_.value(id).Description;
    // A schedule whose change a failed save left held: the server still runs the old one.
    const bool waits = pm->ruleWaits(id);
    row->setText(0, waits ? QStringLiteral("%1 (%2)").arg(name, heldChangeMark()) : name);
    row->setToolTip(0, waits ? heldChangeNote() : QString());
  }
}

// Takes over the name and the commands and stamps the item. CreateTime 0 marks an item not stamped
// yet: a first call at second 1000 sets both times to 1000, and a second call at 1060 moves only
// ModifyTime.
void SourceEditorDialog::commitGeneralFields() {
  source_.Description = descriptionBox->text();
  const qint64 now = nowSeconds();
  if (source_.CreateTime == 0) source_.CreateTime = now;
  source_.ModifyTime = now;
  // Only a new item takes this computer as its owner: an item of another device keeps
  // its owner, and with it the device its schedules run on.
  if (source_.OwnerDevice.isEmpty()) source_.OwnerDevice = ownerDeviceId(ProfileManager::instance()->profile());
  source_.PreExec = commandEditor->preCommands();
  source_.PostExec = commandEditor->postCommands();
}

// Brings source_ up to date with all widgets that are not written through directly. Retention
// policies need no commit, since their slots change source_ at once.
void SourceEditorDialog::commitEngineProps() {
  commitGeneralFields();
  source_.Engine = engineTypeSelect->currentIndex() < 0
                      ? QString()
                      : engineTypeSelect->currentData(EngineTypeRole).toString();
  if (!engineFrame) return;
  const EngineProps props = engineFrame->getEngineProps();
  // createEngineFrame reads the properties from the cache and not from source_, so both have to be
  // updated; with source_ alone, the next rebuild would show the older values.
  enginePropsCache.insert(source_.Engine, props);
  source_.EngineProps = props;
}

// When this runs, the combo box already shows the new type, while source_.Engine and engineFrame
// still belong to the old one. The old properties must be cached before source_.Engine changes, or
// they would be filed under the wrong type. Going from "engine1/stdout" to "engine1/mysql" and
// back thus restores the command that was typed.
void SourceEditorDialog::onEngineTypeChanged(int index) {
  if (engineFrame) enginePropsCache.insert(source_.Engine, engineFrame->getEngineProps());
  source_.Engine = engineTypeSelect->itemData(index, EngineTypeRole).toString();
  source_.EngineProps.clear();
  // The rebuild sets the name and commands from source_, so what was typed has to be there first.
  commitGeneralFields();
  createEngineFrame();
}

// The slot is called directly as well, because selecting the row that is already current sends no
// signal.
void SourceEditorDialog::showPage(int row) {
  frameList->setCurrentRow(row);
  on_frameList_itemSelectionChanged();
}

QWidget* SourceEditorDialog::currentPage() const { return stackedWidget->currentWidget(); }

// Leaves just the pages, for use without the caption row and the buttons: the header, lines and
// button box are hidden, and the standard palette and zero margins let the pages blend into their
// surroundings. With the captions hidden, showPage is the way to turn pages.
void SourceEditorDialog::showPagesOnly() {
  for (QWidget* w : std::initializer_list<QWidget*>{frameList, vertLine1Top, vertLine2Selected, vertLine3Bottom,
                                                    horzLine, buttonBox}) {
    w->hide();
  }
  const QPalette standard = QApplication::style()->standardPalette();
  for (QWidget* w : std::initializer_list<QWidget*>{this, stackedWidget}) {
    w->setPalette(standard);
    w->setAutoFillBackground(false);
  }
  for (int i = 0; i < stackedWidget->count(); ++i) {
    if (QLayout* l = stackedWidget->widget(i)->layout()) l->setContentsMargins(0, 0, 0, 0);
  }
}

// QRect::right() is left + width - 1, so the difference is one pixel short of the entry's width,
// which leaves out its 1-pixel right border. An entry at 80 that is 60 wide has right 139 and gets
// a line of 59. An empty rectangle gives -1, which becomes 0, as a width can't be negative.
void SourceEditorDialog::alignHeaderToFrameList() {
  const QRect r = frameList->visualItemRect(frameList->currentItem());
  vertLine1Top->setMinimumWidth(r.left());
  vertLine1Top->setMaximumWidth(r.left());
  const int width = r.right() - r.left() == -1 ? 0 : r.right() - r.left();
  vertLine2Selected->setMinimumWidth(width);
  vertLine2Selected->setMaximumWidth(width);
}

// Keeps exactly one caption selected: if the selection is lost, it falls back to the first row,
// and it gives up only if even that can't be selected, as in an empty list.
void SourceEditorDialog::on_frameList_itemSelectionChanged() {
  if (frameList->selectedItems().size() != 1) {
    frameList->setCurrentRow(0);
    if (frameList->selectedItems().size() != 1) return;
  }
  stackedWidget->setCurrentIndex(std::max(frameList->currentRow(), 0));
  alignHeaderToFrameList();
}

void SourceEditorDialog::on_frameList_currentItemChanged(QListWidgetItem*, QListWidgetItem*) {
  on_frameList_itemSelectionChanged();
}

// An item named "Mail" gives "Mail | Protected Item"; without a name only the second part is
// shown.
void SourceEditorDialog::on_descriptionBox_textChanged(const QString& name) {
  setDialogTitle(this, name.isEmpty() ? text("Protected Item") : QStringLiteral("%1 | %2").arg(name, text("Protected Item")));
}

// Prepares a rule with a dated name and opens the schedule editor on it. Nothing is added to
// rules_ until addScheduleFinished sees the dialog accepted.
void SourceEditorDialog::on_addScheduleButton_clicked() {
  auto* editor = new BackupRuleEditorDialog(this);
  editor->setNewVaultFlow(newVault_);
  const QDateTime now = QDateTime::currentDateTime();
  BackupRuleConfig rule;
  rule.Description = QCoreApplication::translate("utilQuarn", "New Schedule (%1)").arg(formatDateTime(now));
  rule.CreateTime = rule.ModifyTime = now.toSecsSinceEpoch();
  // The policy mode presets the option: 0, 2 and 4 turn it off, 1 and 3 turn it on, and any other
  // value leaves the default of a new rule.
  switch (ProfileManager::instance()->profile().Policy.ModeScheduleSkipAlreadyRunning) {
    case 0:
    case 2:
    case 4:
      rule.Options.SkipAlreadyRunning = false;
      break;
    case 1:
    case 3:
      rule.Options.SkipAlreadyRunning = true;
      break;
    default:
      break;
  }
  // fillScheduleList shows only rules with this ID as their Source, so without it the new schedule
  // would not appear here.
  rule.Source = sourceId_;
  // The name is read from the field, because source_.Description may be older than what the user
  // has typed.
  editor->setRule(rule, descriptionBox->text());
  openDialog(editor, this, [this, editor](int result) { addScheduleFinished(editor, result); });
}

// The commit comes first because createEngineFrame at the end resets the pages from source_.
// saveToRule has to run before rule() is read, as it takes over the editor's fields. The new
// schedule gets a fresh ID as its key; a cancelled editor changes nothing.
void SourceEditorDialog::addScheduleFinished(BackupRuleEditorDialog* editor, int result) {
  if (result == QDialog::Accepted) {
    commitEngineProps();
    editor->saveToRule();
    rules_.insert(newGuid(), editor->rule());
    createEngineFrame();
  }
}

// Removes the rules only from rules_; the rows disappear when createEngineFrame fills the list
// again.
void SourceEditorDialog::on_delScheduleButton_clicked() {
  commitEngineProps();
  for (const QTreeWidgetItem* row : scheduleList->selectedItems()) rules_.remove(row->data(0, RuleIdRole).toString());
  createEngineFrame();
}

void SourceEditorDialog::on_editScheduleButton_clicked() {
  const QList<QTreeWidgetItem*> selected = scheduleList->selectedItems();
  if (selected.isEmpty()) return;
  // The ID is passed on instead of the row, because the rows are deleted and made anew whenever
  // the list is refilled.
  const QString ruleId = selected.first()->data(0, RuleIdRole).toString();
  auto* editor = new BackupRuleEditorDialog(this);
  editor->setNewVaultFlow(newVault_);
  editor->setRule(rules_.value(ruleId), descriptionBox->text());
  openDialog(editor, this, [this, editor, ruleId](int result) { editScheduleFinished(editor, ruleId, result); });
}

// Works like addScheduleFinished, but inserts under the existing ID, which replaces the old rule
// and keeps its place in the list.
void SourceEditorDialog::editScheduleFinished(BackupRuleEditorDialog* editor, const QString& ruleId, int result) {
  if (result == QDialog::Accepted) {
    commitEngineProps();
    editor->saveToRule();
    rules_.insert(ruleId, editor->rule());
    createEngineFrame();
  }
}

void SourceEditorDialog::on_scheduleList_doubleClicked(const QModelIndex&) {
  if (scheduleList->selectedItems().size() == 1) on_editScheduleButton_clicked();
}

void SourceEditorDialog::on_scheduleList_itemSelectionChanged() {
  const bool any = !scheduleList->selectedItems().isEmpty();
  delScheduleButton->setEnabled(any);
  editScheduleButton->setEnabled(any);
}

// Shows one row for each vault of the profile, with the item's own policy if it has one and a grey
// "(default)" otherwise.
void SourceEditorDialog::fillRetentionList() {
  const UserProfileConfig profile = ProfileManager::instance()->profile();
  retentionList->clear();
  for (const QString& vaultId : sortedDestinationIds(profile)) {
    const DestinationConfig vault = profile.Destinations.value(vaultId);
    auto* row = new QTreeWidgetItem(retentionList);
    row->setData(0, VaultIdRole, vaultId);
    row->setText(0, vault.Description);
    row->setIcon(0, QIcon(destinationIconPath(vault)));
    auto custom = source_.OverrideDestinationRetention.constFind(vaultId);
    if (custom != source_.OverrideDestinationRetention.constEnd()) {
      row->setText(1, retentionPolicyText(*custom));
    } else {
      row->setText(1, text("(default)"));
      row->setForeground(1, QColor(128, 128, 128));
    }
  }
  // The new rows start unselected, so this disables both buttons until a vault is picked.
  on_retentionList_itemSelectionChanged();
}

void SourceEditorDialog::on_retentionList_itemSelectionChanged() {
  const bool enabled = !retentionList->selectedItems().isEmpty() &&
                       !ProfileManager::instance()->profile().Policy.PreventProtectedItemRetention;
  delRetentionButton->setEnabled(enabled);
  editRetentionButton->setEnabled(enabled);
}

void SourceEditorDialog::on_editRetentionButton_clicked() {
  const UserProfileConfig& profile = ProfileManager::instance()->profile();
  // Tested here again because a double click on a row also leads here, past the disabled button.
  if (profile.Policy.PreventProtectedItemRetention) return;
  const QList<QTreeWidgetItem*> selected = retentionList->selectedItems();
  if (selected.size() != 1) return;
  const QString vaultId = selected.first()->data(0, VaultIdRole).toString();
  auto* editor = new RetentionPolicyEditor(this);
  auto custom = source_.OverrideDestinationRetention.constFind(vaultId);
  // Starts from the item's own policy or, without one, from the vault's default. Accepting the
  // default unchanged still stores it as a custom policy, and a later change of the vault's
  // default then no longer reaches this item.
  editor->setPolicy(custom != source_.OverrideDestinationRetention.constEnd()
                        ? *custom
                        : profile.Destinations.value(vaultId).DefaultRetention);
  openDialog(editor, this, [this, editor, vaultId](int result) { editRetentionFinished(editor, vaultId, result); });
}

// Writes straight to source_ and refills just this list, so the other pages keep what was typed
// and no commit is needed.
void SourceEditorDialog::editRetentionFinished(RetentionPolicyEditor* editor, const QString& vaultId, int result) {
  if (result == QDialog::Accepted) {
    source_.OverrideDestinationRetention.insert(vaultId, editor->policy());
    fillRetentionList();
  }
}

void SourceEditorDialog::on_retentionList_doubleClicked(const QModelIndex&) { on_editRetentionButton_clicked(); }

// Without an entry of its own the item falls back to the vault's default, and the row shows
// "(default)" again. Removing a vault that had no entry changes nothing.
void SourceEditorDialog::on_delRetentionButton_clicked() {
  for (const QTreeWidgetItem* row : retentionList->selectedItems()) {
    source_.OverrideDestinationRetention.remove(row->data(0, VaultIdRole).toString());
  }
  fillRetentionList();
}

}  // namespace pellory

/*
 * Edits a file item's map as a list of rows plus three option boxes. setEngineProps turns the map
 * into rows and ticks, getEngineProps reads them back, and the widgets hold the state in between.
 * The add, edit and delete actions take the current map from getEngineProps, change that copy and
 * pass it to rebuild, which fills the list anew. Dialogs report through callbacks, so the map is
 * read when a dialog finishes and not when it opens. Key prefixes such as INCLUDE, EXCLUDE,
 * REXCLUDE and SMBAUTH decide how an entry is shown and which dialog edits it.
 */
#include "pellory/editors/fileengineframe.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QSpacerItem>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "pellory/editors/editorforms.h"
#include "pellory/editors/fileitemeditor.h"
#include "pellory/editors/filepicker.h"
#include "pellory/editors/networkpaths.h"
#include "pellory/editors/opendialog.h"
#include "pellory/editors/smbcredentials.h"

namespace pellory {
namespace {

QString text(const char* s) { return QCoreApplication::translate("FileEngineFrame", s); }

const QString kUriList = QStringLiteral("text/uri-list");

bool startsWith(const QString& key, const char* prefix) { return key.startsWith(QLatin1String(prefix)); }

// Text that is no JSON object gives default credentials, not an error, so a row with a damaged
// value still appears and can be edited or deleted.
WinSMBAuth parseCredentials(const QString& value) {
  WinSMBAuth auth;
  const QJsonDocument doc = QJsonDocument::fromJson(value.toUtf8());
  if (doc.isObject()) auth.fromJson(doc.object());
  return auth;
}

}  // namespace

// ---- List with drops ----

SourceItemTreeWidget::SourceItemTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setAcceptDrops(true);
  // Drag events reach a scroll area through its viewport, so the viewport has to accept drops as
  // well as the widget.
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(true);
}

QStringList SourceItemTreeWidget::droppedPaths(const QByteArray& uriList) {
  const int zero = uriList.indexOf('\0');
  const QString all = QString::fromUtf8(zero < 0 ? uriList : uriList.left(zero));
  static const QRegularExpression driveRooted(QStringLiteral("^[A-Za-z]:"));
  QStringList paths;
  for (const QString& line : all.split(QStringLiteral("\r\n"))) {
    if (!line.startsWith(QLatin1String("file:///"))) continue;
    const QString rest = QUrl::fromPercentEncoding(line.mid(8).toUtf8());
    // "file:///C:/x" names a drive path; here local paths keep the root's slash.
    paths.append(driveRooted.match(rest).hasMatch() ? rest : QLatin1Char('/') + rest);
  }
  return paths;
}

void SourceItemTreeWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(kUriList)) event->acceptProposedAction();
}

// Left empty on purpose of the drop: the view's own handler would test the position and data
// against the tree's model and could refuse them. Without it the answer given in dragEnterEvent
// stands while the pointer moves.
void SourceItemTreeWidget::dragMoveEvent(QDragMoveEvent*) {}

void SourceItemTreeWidget::dropEvent(QDropEvent* event) {
  // One signal per path, so dropping three files adds three entries, each with its own rebuild of
  // the list.
  for (const QString& path : droppedPaths(event->mimeData()->data(kUriList))) emit onFileDropped(path);
  event->acceptProposedAction();
}

// ---- Frame ----

FileEngineFrame::FileEngineFrame(QWidget* parent)
    : ISourceEngine(parent), currentMSecs([] { return QDateTime::currentMSecsSinceEpoch(); }) {
  setObjectName(QStringLiteral("FileEngineFrame"));
  resize(501, 288);
  setWindowTitle(text("Form"));
  auto* outer = new QHBoxLayout(this);
  outer->setObjectName(QStringLiteral("horizontalLayout"));
  outer->setContentsMargins(0, 0, 0, 0);
  auto* grid = new QGridLayout;
  grid->setObjectName(QStringLiteral("gridLayout_17"));
  grid->setContentsMargins(0, -1, -1, -1);
  itemList = new SourceItemTreeWidget(this);
  itemList->setObjectName(QStringLiteral("itemList"));
  itemList->setFrameShape(QFrame::NoFrame);
  itemList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  itemList->setIndentation(0);
  itemList->setRootIsDecorated(false);
  itemList->setUniformRowHeights(true);
  itemList->setHeaderLabels({text("Type"), text("Path")});
  grid->addWidget(itemList, 0, 0, 1, 3);
  label_18 = new QLabel(text("Options:"), this);
  label_18->setObjectName(QStringLiteral("label_18"));
  grid->addWidget(label_18, 1, 0);
  fileUseVSSCheck = new QCheckBox(text("Take filesystem snapshot"), this);
  fileUseVSSCheck->setObjectName(QStringLiteral("fileUseVSSCheck"));
  grid->addWidget(fileUseVSSCheck, 1, 1);
  fileRescanCheck = new QCheckBox(text("Always re-scan unchanged files"), this);
  fileRescanCheck->setObjectName(QStringLiteral("fileRescanCheck"));
  grid->addWidget(fileRescanCheck, 2, 1);
  fileConfirmEFSCheck = new QCheckBox(text("I confirm EFS keys are exported"), this);
  fileConfirmEFSCheck->setObjectName(QStringLiteral("fileConfirmEFSCheck"));
  grid->addWidget(fileConfirmEFSCheck, 3, 1);
#ifndef Q_OS_WIN
  // Encrypted-file keys exist only on Windows; a stored confirmation is kept unseen.
  fileConfirmEFSCheck->hide();
#endif
  grid->setRowStretch(0, 1);
  outer->addLayout(grid);
  auto* buttons = new QVBoxLayout;
  buttons->setObjectName(QStringLiteral("itemVBox"));
  itemAddButton = iconButton(this, "itemAddButton", ":/rsrc/svg/plus.svg");
  // The button has two parts: a click on its face runs on_itemAddButton_clicked and opens the
  // picker, while the arrow opens the menu.
  itemAddButton->setPopupMode(QToolButton::MenuButtonPopup);
  itemDelButton = iconButton(this, "itemDelButton", ":/rsrc/svg/minus.svg");
  itemEditButton = iconButton(this, "itemEditButton", ":/rsrc/svg/pencil.svg");
  for (QToolButton* b : {itemAddButton, itemDelButton, itemEditButton}) {
    b->setAutoRaise(true);
    buttons->addWidget(b);
  }
  // The expanding spacer takes the spare height and keeps the buttons at the top.
  buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  outer->addLayout(buttons);

  auto action = [this](const char* name, const char* icon, const char* caption) {
    auto* a = new QAction(QIcon(QLatin1String(icon)), text(caption), this);
    a->setObjectName(QLatin1String(name));
    return a;
  };
  actionChoose_folders = action("actionChoose_folders", ":/rsrc/svg/plus-box.svg", "Choose items...");
  actionAdd_single_item = action("actionAdd_single_item", ":/rsrc/svg/file-outline.svg", "Add single file...");
  actionExclude = action("actionExclude", ":/rsrc/svg/filter-outline.svg", "Exclude...");
  actionAdd_single_folder = action("actionAdd_single_folder", ":/rsrc/svg/folder-outline.svg", "Add single folder...");
  actionLog_in_to_network_share =
      action("actionLog_in_to_network_share", ":/rsrc/svg/server-network.svg", "Log in to network share");
  // Connects slots named on_<object>_<signal> to children with that object name, such as
  // itemDelButton and itemList. The children must exist and carry their names by now, and renaming
  // one side alone breaks the link without a compile error.
  QMetaObject::connectSlotsByName(this);

  menu.addAction(actionChoose_folders);
  menu.addSeparator();
  menu.addAction(actionAdd_single_folder);
  menu.addAction(actionAdd_single_item);
  menu.addAction(actionExclude);
  menu.addSeparator();
  menu.addAction(actionLog_in_to_network_share);
  itemAddButton->setMenu(&menu);
  connect(actionChoose_folders, &QAction::triggered, this, &FileEngineFrame::on_itemAddButton_clicked);
  connect(actionAdd_single_folder, &QAction::triggered, this, &FileEngineFrame::addSingleFolder);
  connect(actionAdd_single_item, &QAction::triggered, this, &FileEngineFrame::addSingleFile);
  connect(actionExclude, &QAction::triggered, this, &FileEngineFrame::addExclusion);
  connect(actionLog_in_to_network_share, &QAction::triggered, this, &FileEngineFrame::logInToNetworkShare);
  connect(itemList, &SourceItemTreeWidget::onFileDropped, this, &FileEngineFrame::fileItemDropped);
  // A new frame starts with snapshots on, the same state setEngineProps gives for an empty map.
  // The call after it sets the buttons for an empty selection, since no selection signal has come
  // yet.
  fileUseVSSCheck->setChecked(true);
  on_itemList_itemSelectionChanged();
}

FileEngineFrame::~FileEngineFrame() = default;

// Replaces everything shown with the contents of `props`. The boxes are cleared first, because an
// option counts as on by the presence of its key; its value is not read. A map with entries but no
// USE_WIN_VSS therefore leaves the snapshot box off, while an empty map turns it on.
void FileEngineFrame::setEngineProps(const EngineProps& props) {
  fileUseVSSCheck->setEnabled(true);
  fileConfirmEFSCheck->setEnabled(true);
  for (QCheckBox* box : {fileUseVSSCheck, fileRescanCheck, fileConfirmEFSCheck}) box->setChecked(false);
  itemList->clear();
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    const QString& key = it.key();
    QString kind;
    // The tests look at the start of the key, so REXCLUDE keys do not fall under EXCLUDE. The rest
    // of the key just keeps entries apart and is not shown.
    if (startsWith(key, "INCLUDE")) {
      kind = text("Include");
    } else if (startsWith(key, "EXCLUDE")) {
      kind = text("Exclude");
    } else if (startsWith(key, "REXCLUDE")) {
      kind = text("Exclude regex");
    } else if (key == QLatin1String("USE_WIN_VSS")) {
      fileUseVSSCheck->setChecked(true);
    } else if (key == QLatin1String("CONFIRM_EFS")) {
      fileConfirmEFSCheck->setChecked(true);
    } else if (key == QLatin1String("RESCAN_UNCHANGED")) {
      fileRescanCheck->setChecked(true);
    }
    QTreeWidgetItem* row = nullptr;
    if (!kind.isEmpty()) {
      row = new QTreeWidgetItem(itemList, {kind});
      setItemPathText(row, it.value());
    } else if (startsWith(key, "SMBAUTH")) {
      const WinSMBAuth auth = parseCredentials(it.value());
      // The text names the share and the user; the complete record stays in the item data for
      // saving and editing. Passing both values in one arg call keeps a %2 inside the share path
      // from being replaced.
      row = new QTreeWidgetItem(itemList, {text("Network credentials"),
                                           text("Log in to %1 as user '%2'").arg(auth.SharePath, auth.Username)});
    }
    if (row) {
      // The original key and value go with the row, so edits and deletions find the entry by its
      // key and not by its translated text.
      row->setData(0, ItemKeyRole, key);
      row->setData(0, ItemValueRole, it.value());
    }
  }
  if (props.isEmpty()) fileUseVSSCheck->setChecked(true);
  itemList->resizeColumnToContents(0);
  on_itemList_itemSelectionChanged();
}

// An option that is off has no key at all, matching how setEngineProps reads it. A ticked snapshot
// box alone thus gives a map with one entry, USE_WIN_VSS set to 1.
EngineProps FileEngineFrame::getEngineProps() const {
  EngineProps props = itemsToProps(itemList);
  const std::pair<QCheckBox*, const char*> options[] = {
      {fileUseVSSCheck, "USE_WIN_VSS"}, {fileConfirmEFSCheck, "CONFIRM_EFS"}, {fileRescanCheck, "RESCAN_UNCHANGED"}};
  for (const auto& [box, key] : options) {
    if (box->isChecked()) {
      props.insert(QLatin1String(key), QStringLiteral("1"));
    } else {
      props.remove(QLatin1String(key));
    }
  }
  return props;
}

// The list edits of this class end here. The old rows are deleted, so pointers to them must not be
// used afterwards, and the selection is gone.
void FileEngineFrame::rebuild(const EngineProps& props) {
  setEngineProps(props);
  // An empty map means a new item to setEngineProps, which then takes snapshots; an
  // edit that removed the last row keeps the box as the user left it (unticked, or the
  // map would hold USE_WIN_VSS).
  if (props.isEmpty()) fileUseVSSCheck->setChecked(false);
}

// A refused value leaves the list as it is, selection included, because rebuild is skipped.
void FileEngineFrame::addEngineProp(const QString& given, FileItemKind kind) {
  EngineProps props = getEngineProps();
  if (addEnginePropTo(props, given, kind)) rebuild(props);
}

// Adds one entry to `props` without touching the widgets, so a caller can combine it with other
// changes and rebuild once. It returns false, with the map unchanged, for a blank path or pattern
// or an unknown kind.
bool FileEngineFrame::addEnginePropTo(EngineProps& props, const QString& given, FileItemKind kind) const {
  // A blank path or pattern would match everything: the backup would find no file.
  if (kind != FileItemKind::NetworkCredentials && given.trimmed().isEmpty()) return false;
  QString prefix;
  QString value = given;
  switch (kind) {
    case FileItemKind::Include:
      prefix = QStringLiteral("INCLUDE-");
      value = toUniversalPath(given);
      break;
    case FileItemKind::Exclude:
      prefix = QStringLiteral("EXCLUDE-");
      value = toUniversalPath(given);
      break;
    case FileItemKind::ExcludeRegex:
      prefix = QStringLiteral("REXCLUDE-");
      // Unlike the paths above, a regular expression is stored as given: a backslash there is
      // syntax and not a separator.
      break;
    case FileItemKind::NetworkCredentials:
      prefix = QStringLiteral("SMBAUTH-");
      break;
    default:
      return false;
  }
  // The key is the prefix plus the clock's milliseconds, for example INCLUDE-1700000000000.
  // Entries added within the same millisecond would share it, and insert would then overwrite the
  // earlier one. In that case numbers are tried from the map's size plus one: with three entries
  // INCLUDE-4, then INCLUDE-5, until a key is free.
  QString key = prefix + QString::number(currentMSecs());
  for (qint64 counter = props.size() + 1; props.contains(key); ++counter) key = prefix + QString::number(counter);
  props.insert(key, value);
  return true;
}

// Collects the share part of the included and excluded paths, for the credentials dialog to use.
// Slashes are turned to backslashes first, so //nas/data/docs and \\nas\data\x both give
// \\nas\data, which the set keeps once. Drive paths and a bare \\nas do not match. Regular
// expressions are left out because their text is a pattern. Sorting gives a fixed order, which the
// set does not have.
QStringList FileEngineFrame::referencedShareRoots() const {
  static const QRegularExpression shareRoot(QStringLiteral(R"(^(\\\\[^\\]+\\[^\\]+)(?:[\\]|$))"));
  QSet<QString> roots;
  const EngineProps props = getEngineProps();
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    if (!startsWith(it.key(), "INCLUDE") && !startsWith(it.key(), "EXCLUDE")) continue;
    QString value = it.value();
    value.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QRegularExpressionMatch m = shareRoot.match(value);
    if (m.hasMatch()) roots.insert(m.captured(1));
  }
  QStringList out = roots.values();
  out.sort();
  return out;
}

void FileEngineFrame::fileItemDropped(const QString& path) { addEngineProp(path, FileItemKind::Include); }

// Runs for the button's face and for the menu's "Choose items...". The picker gets the plain
// includes and excludes; regular expressions and credentials are not passed to it and stay in the
// map.
void FileEngineFrame::on_itemAddButton_clicked() {
  QStringList includes;
  QStringList excludes;
  const EngineProps props = getEngineProps();
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    if (startsWith(it.key(), "INCLUDE")) includes.append(it.value());
    if (startsWith(it.key(), "EXCLUDE")) excludes.append(it.value());
  }
  auto* picker = new TreeFileFolderPicker(includes, excludes, this);
  openDialog(picker, this, [this, picker](int result) { pickerFinished(picker, result); });
}

// The picker's answer replaces all plain includes and excludes, while REXCLUDE and SMBAUTH entries
// and the options stay. Since the old keys of both prefixes are erased first, counting from 0
// (INCLUDE-0, INCLUDE-1, EXCLUDE-0) cannot hit a key that is still in use. A cancelled picker
// changes nothing.
void FileEngineFrame::pickerFinished(TreeFileFolderPicker* picker, int result) {
  if (result == QDialog::Accepted) {
    EngineProps props = getEngineProps();
    for (auto it = props.begin(); it != props.end();) {
      it = startsWith(it.key(), "INCLUDE") || startsWith(it.key(), "EXCLUDE") ? props.erase(it) : std::next(it);
    }
    const QStringList& includes = picker->includes();
    for (int i = 0; i < includes.size(); ++i) {
      props.insert(QStringLiteral("INCLUDE-%1").arg(i), toUniversalPath(includes.at(i)));
    }
    const QStringList& excludes = picker->excludes();
    // An exclude takes the form of the include it lies under: on a mapped drive both are
    // the share's names, which is what the backup walks.
    for (int i = 0; i < excludes.size(); ++i) {
      props.insert(QStringLiteral("EXCLUDE-%1").arg(i), toUniversalPath(excludes.at(i)));
    }
    rebuild(props);
  }
}

namespace {
// Where the folder chooser opened last, for the whole session: the user's home at first
// (the program's own folder is no place to look for data).
QString& lastChosenFolder() {
  // Shared by the folder and the file chooser and by all frames, so a folder picked in one is
  // where the other opens next. It stays empty until the first accepted choice.
  static QString folder;
  return folder;
}
}  // namespace

void FileEngineFrame::addSingleFolder() {
  auto* dialog = new QFileDialog(this);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setDirectory(lastChosenFolder().isEmpty() ? QDir::homePath() : lastChosenFolder());
  openDialog(dialog, this, [this, dialog](int result) {
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
      // Remembers the chosen folder itself, while addSingleFile remembers the folder that holds
      // the chosen file.
      lastChosenFolder() = dialog->selectedFiles().first();
      addEngineProp(dialog->selectedFiles().first(), FileItemKind::Include);
    }
  });
}

void FileEngineFrame::addSingleFile() {
  auto* dialog = new QFileDialog(this);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setDirectory(lastChosenFolder().isEmpty() ? QDir::homePath() : lastChosenFolder());
  openDialog(dialog, this, [this, dialog](int result) {
    if (result == QDialog::Accepted) {
      if (!dialog->selectedFiles().isEmpty()) lastChosenFolder() = QFileInfo(dialog->selectedFiles().first()).absolutePath();
      // Each file goes through addEngineProp on its own. Several can fall into the same
      // millisecond, which the counter in addEnginePropTo deals with.
      for (const QString& file : dialog->selectedFiles()) addEngineProp(file, FileItemKind::Include);
    }
  });
}

void FileEngineFrame::addExclusion() {
  auto* dialog = new FileItemEditorDialog(this);
  openDialog(dialog, this, [this, dialog](int result) { exclusionFinished(dialog, QString(), result); });
}

// Serves both new and edited exclusions. For a new one `replacedKey` names no entry, so the remove
// has no effect; for an edit it is the key of the row that was opened.
void FileEngineFrame::exclusionFinished(FileItemEditorDialog* dialog, const QString& replacedKey, int result) {
  if (result == QDialog::Accepted) {
    // An edit replaces the old entry by one under a fresh key (it may change kind).
    EngineProps props = getEngineProps();
    props.remove(replacedKey);
    addEnginePropTo(props, dialog->pattern(),
                    dialog->isRegularExpression() ? FileItemKind::ExcludeRegex : FileItemKind::Exclude);
    rebuild(props);
  }
}

void FileEngineFrame::logInToNetworkShare() {
  auto* dialog = new WinSmbCredentialsDialog(referencedShareRoots(), this);
  openDialog(dialog, this, [this, dialog](int result) { credentialsFinished(dialog, QString(), result); });
}

// Works like exclusionFinished, with the credentials stored as one JSON object in the value, the
// form parseCredentials reads back when the row is shown or edited.
void FileEngineFrame::credentialsFinished(WinSmbCredentialsDialog* dialog, const QString& replacedKey, int result) {
  if (result == QDialog::Accepted) {
    EngineProps props = getEngineProps();
    props.remove(replacedKey);
    const QJsonObject record = json::writeRecord(dialog->credentials());
    addEnginePropTo(props, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Indented)),
                    FileItemKind::NetworkCredentials);
    rebuild(props);
  }
}

void FileEngineFrame::on_itemDelButton_clicked() {
  EngineProps props = getEngineProps();
  // Removal changes the map copy alone, so the row pointers stay valid through the loop; the rows
  // go in rebuild. Option boxes keep their state, because getEngineProps put it into the same map.
  for (const QTreeWidgetItem* row : itemList->selectedItems()) props.remove(row->data(0, ItemKeyRole).toString());
  rebuild(props);
}

void FileEngineFrame::on_itemEditButton_clicked() {
  const QList<QTreeWidgetItem*> selected = itemList->selectedItems();
  if (selected.size() != 1) return;
  // Key and value are copied out of the row, because the dialog's callback runs later and rebuild
  // deletes the rows.
  const QString key = selected.first()->data(0, ItemKeyRole).toString();
  // The stored value, not the shown one: a pattern keeps its slashes.
  const QString value = selected.first()->data(0, ItemValueRole).toString();
  // Included paths match neither branch and open no dialog; changing one means deleting it and
  // adding another.
  if (startsWith(key, "EXCLUDE") || startsWith(key, "REXCLUDE")) {
    auto* dialog = new FileItemEditorDialog(this);
    dialog->setExclusion(value, startsWith(key, "REXCLUDE"));
    openDialog(dialog, this, [this, dialog, key](int result) { exclusionFinished(dialog, key, result); });
  } else if (startsWith(key, "SMBAUTH")) {
    auto* dialog = new WinSmbCredentialsDialog(referencedShareRoots(), this);
    dialog->loadCredentials(parseCredentials(value));
    openDialog(dialog, this, [this, dialog, key](int result) { credentialsFinished(dialog, key, result); });
  }
}

// Deleting works on any number of rows, editing on exactly one. The prefixes tested here must stay
// in step with the branches of on_itemEditButton_clicked, or the button would be enabled for a row
// that opens nothing.
void FileEngineFrame::on_itemList_itemSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = itemList->selectedItems();
  itemDelButton->setEnabled(!selected.isEmpty());
  bool editable = false;
  if (selected.size() == 1) {
    const QString key = selected.first()->data(0, ItemKeyRole).toString();
    editable = startsWith(key, "EXCLUDE") || startsWith(key, "REXCLUDE") || startsWith(key, "SMBAUTH");
  }
  itemEditButton->setEnabled(editable);
}

}  // namespace pellory

/*
 * Runs a browse command, shows the entries it lists as checkboxes under one root, and writes the
 * user's choice into a Protected Item frame's settings. Subclasses supply the command, the key
 * prefix and the texts; the base class does the rest. openBrowser loads the stored selection,
 * shows the dialog and starts the first browse, and the finished command fills the tree. On OK,
 * browserFinished collects the checks and gives the frame a changed map. The selection must be
 * loaded before the first result arrives, because the checks are set from it.
 */
#include "pellory/editors/sqlbrowserdialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pellory/dialogs.h"
#include "pellory/editors/sourceengine.h"
#include "pellory/core/outputreaders.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {

// A child's stream as the error boxes show it: UTF-8 up to the first zero byte.
QString streamText(const QByteArray& bytes) {
  const int zero = bytes.indexOf('\0');
  return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

bool startsWith(const QString& key, const QString& prefix) { return key.startsWith(prefix, Qt::CaseSensitive); }

}  // namespace

SQLBrowserDialog::SQLBrowserDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SQLBrowserDialog"));
  resize(320, 371);
  setWindowTitle(QCoreApplication::translate("SQLBrowserDialog", "Browse..."));
  auto* column = new QVBoxLayout(this);
  column->setObjectName(QStringLiteral("verticalLayout"));
  auto* top = new QHBoxLayout;
  top->setObjectName(QStringLiteral("horizontalLayout"));
  label = new QLabel(QStringLiteral("######"), this);
  label->setObjectName(QStringLiteral("label"));
  top->addWidget(label);
  refreshBtn = new QToolButton(this);
  refreshBtn->setObjectName(QStringLiteral("refreshBtn"));
  refreshBtn->setIcon(QIcon(QStringLiteral(":/rsrc/svg/refresh.svg")));
  top->addWidget(refreshBtn);
  column->addLayout(top);
  itemArea = new QTreeWidget(this);
  itemArea->setObjectName(QStringLiteral("itemArea"));
  itemArea->setHeaderLabels({QCoreApplication::translate("SQLBrowserDialog", "Item")});
  column->addWidget(itemArea);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  column->addWidget(buttonBox);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Slots such as on_itemArea_itemChanged are found by object name, so the children must exist and
  // be named before this call. Renaming one breaks its link without a build error.
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
  // Connected once for the dialog's lifetime. Connecting in startBrowse instead would handle one
  // result twice after a refresh.
  connect(&dispatcher, &CommandWorkerDispatcher::gotCommandFinished, this, &SQLBrowserDialog::gotCommandFinished);
}

SQLBrowserDialog::~SQLBrowserDialog() = default;

void SQLBrowserDialog::startBrowse(const CommandInput& input) {
  dispatcher.dispatch(input);
  showWaitingSpinner(itemArea);
  // Refresh and OK stay off until a result is in, so two commands cannot overlap and a half-filled
  // tree cannot be accepted. Cancel still works.
  setReady(false);
}

void SQLBrowserDialog::setReady(bool ready) {
  // browseTitle is virtual and cannot reach the subclass from the base constructor, so the label
  // keeps its "######" until the first browse.
  label->setText(QCoreApplication::translate("SQLBrowserDialog", "Select %1 to back up...").arg(browseTitle()));
  refreshBtn->setEnabled(ready);
  itemArea->setEnabled(ready);
  buttonBox->button(QDialogButtonBox::Ok)->setEnabled(ready);
}

void SQLBrowserDialog::gotCommandFinished(pellory::CommandOutput output) {
  const QString failed = QCoreApplication::translate("SQLBrowserDialog", "Failed to browse %1.").arg(browseTitle());
  if (output.exitCode != 0) {
    showErrorBox(failed, streamText(output.stdoutBytes + output.stderrBytes), this);
    // Closing with Rejected makes browserFinished leave the frame's settings alone.
    reject();
    return;
  }
  hideWaitingSpinner(itemArea);
  itemArea->clear();
  // The root has no parent until it is added to the tree below, so the failure path has to delete
  // it itself.
  auto* root = new QTreeWidgetItem(QStringList{rootLabel()});
  root->setFlags(root->flags() | Qt::ItemIsUserCheckable);
  browsedItems.clear();
  // On failure the parser has already shown the error and rejected the dialog, so only the cleanup
  // is left to do.
  if (!parseBrowseResult(output)) {
    delete root;
    return;
  }
  // Keeps on_itemArea_itemChanged from taking the checks set below for clicks by the user.
  updatingChecks = true;
  for (auto it = browsedItems.cbegin(); it != browsedItems.cend(); ++it) {
    auto* child = new QTreeWidgetItem(root, QStringList{it.value()});
    child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
    child->setData(0, BrowseKeyRole, it.key());
    // The key is worth a tool tip only where it differs from the name already shown.
    if (it.key() != it.value()) child->setToolTip(0, it.key());
  }
  itemArea->addTopLevelItem(root);
  // Has to come after addTopLevelItem, as an item outside a tree cannot be expanded.
  root->setExpanded(true);
  setReady(true);
  root->setCheckState(0, allSelected ? Qt::Checked : Qt::Unchecked);
  for (int i = 0; i < root->childCount(); ++i) {
    QTreeWidgetItem* child = root->child(i);
    const QString key = child->data(0, BrowseKeyRole).toString();
    // With "all" set and tempdb excluded, master is checked, tempdb is not, and a database created
    // since the last browse is checked too. Without "all", only the keys stored as selected are
    // checked, so a new one starts unchecked.
    bool checked = selectedKeys.contains(key);
    if (!checked && allSelected) checked = !excludedKeys.contains(key);
    child->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }
  updatingChecks = false;
}

// Shared by the four browsers' parseBrowseResult. It returns false only after the error box has
// been shown and the dialog rejected, so callers need no message of their own.
bool SQLBrowserDialog::parseItemMap(const pellory::CommandOutput& output) {
  browsedItems.clear();
  QString error;
  std::optional<QMap<QString, QString>> items = readBrowsedItems(output.stdoutBytes, error);
  if (!items) {
    showErrorBox(QCoreApplication::translate("SQLBrowserDialog", "Failed to browse %1.").arg(browseTitle()),
                 streamText(output.stderrBytes) + error, this);
    reject();
    return false;
  }
  browsedItems = std::move(*items);
  return true;
}

void SQLBrowserDialog::on_itemArea_itemChanged(QTreeWidgetItem* item, int) {
  if (itemArea->topLevelItemCount() == 0 || updatingChecks) return;
  QTreeWidgetItem* root = itemArea->topLevelItem(0);
  // A child's change is not passed up to the root. A checked root with one unchecked child is a
  // meaningful state: everything except that child.
  if (item != root) return;
  // Setting the children's checks fires this same slot again for each child; the flag makes those
  // calls return at once.
  updatingChecks = true;
  for (int i = 0; i < root->childCount(); ++i) root->child(i)->setCheckState(0, root->checkState(0));
  updatingChecks = false;
}

void SQLBrowserDialog::collectChecked() {
  // Before the first result the tree is empty, and returning here keeps the loaded selection
  // instead of wiping it.
  if (itemArea->topLevelItemCount() == 0) return;
  QTreeWidgetItem* root = itemArea->topLevelItem(0);
  allSelected = root->checkState(0) == Qt::Checked;
  selectedKeys.clear();
  excludedKeys.clear();
  // Each child goes into exactly one of the two lists. A stored key that the browse no longer
  // lists has no row and so drops out of the selection.
  for (int i = 0; i < root->childCount(); ++i) {
    QTreeWidgetItem* child = root->child(i);
    const QString key = child->data(0, BrowseKeyRole).toString();
    (child->checkState(0) == Qt::Checked ? selectedKeys : excludedKeys).append(key);
  }
}

// With the prefix DATABASE the keys are ALL_DATABASES, DATABASE-0, DATABASE-1 and so on, and
// EXCEPT-DATABASE-0 and so on. Other settings in the map are kept, so none of them may begin with
// the prefix.
void SQLBrowserDialog::writeSelection(QMap<QString, QString>& props, bool withDisplayNames) {
  const QString p = itemKeyPrefix();
  const QString all = QStringLiteral("ALL_") + p + QStringLiteral("S");
  const QString except = QStringLiteral("EXCEPT-") + p;
  // Old keys go first because the new numbering starts at 0: if three databases were stored and
  // one is chosen now, DATABASE-1 and DATABASE-2 would otherwise remain. erase returns the next
  // position, so the loop must not step again after it.
  for (auto it = props.begin(); it != props.end();) {
    const QString& k = it.key();
    const bool selectionKey = k == all || startsWith(k, p) || startsWith(k, except) ||
                              (withDisplayNames && startsWith(k, QStringLiteral("DisplayName")));
    it = selectionKey ? props.erase(it) : std::next(it);
  }
  collectChecked();
  // If the root is checked and only tempdb is not, this writes ALL_DATABASES = 1 and
  // EXCEPT-DATABASE-0 = tempdb. The checked children are not listed one by one.
  if (allSelected) {
    props.insert(all, QStringLiteral("1"));
    for (int n = 0; n < excludedKeys.size(); ++n) props.insert(except + QLatin1Char('-') + QString::number(n), excludedKeys[n]);
  } else {
    for (int n = 0; n < selectedKeys.size(); ++n) props.insert(p + QLatin1Char('-') + QString::number(n), selectedKeys[n]);
  }
  if (withDisplayNames) {
    // Names are written for every browsed entry, chosen or not.
    for (auto it = browsedItems.cbegin(); it != browsedItems.cend(); ++it) {
      props.insert(QStringLiteral("DisplayName") + it.key(), it.value());
    }
  }
}

// --- the four browsers

namespace {

CommandInput command(const QStringList& args, const QByteArray& stdinBytes = {}) {
  CommandInput in;
  in.args = args;
  in.stdinBytes = stdinBytes;
  return in;
}

QString trIn(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

}  // namespace

CommandInput MSSQLBrowserDialog::browseCommand() const {
  QStringList args{QStringLiteral("cmd"), QStringLiteral("-Action"), QStringLiteral("mssqlbrowse"),
                   QStringLiteral("-TargetHostname"), instance_.name, QStringLiteral("-ValidateConfig=false"),
                   QStringLiteral("-ExtraData"), instance_.authMode, QStringLiteral("-Elevate")};
  // Without a user name, neither login argument is added and nothing is written to standard input.
  if (instance_.username.isEmpty()) return command(args);
  args << QStringLiteral("-Username") << instance_.username << QStringLiteral("-PasswordOnStdin");
  // The password goes through standard input, which keeps it out of the process's argument list.
  return command(args, instance_.password.toUtf8());
}
void MSSQLBrowserDialog::on_refreshBtn_clicked() { startBrowse(browseCommand()); }
QString MSSQLBrowserDialog::rootLabel() const { return instance_.name; }
// No display names for this type, so any DisplayName keys in the map are left as they are.
void MSSQLBrowserDialog::applySelection(QMap<QString, QString>& props) { writeSelection(props, false); }
bool MSSQLBrowserDialog::parseBrowseResult(const CommandOutput& output) { return parseItemMap(output); }
QString MSSQLBrowserDialog::itemKeyPrefix() const { return QStringLiteral("DATABASE"); }
QString MSSQLBrowserDialog::browseTitle() const {
  return trIn("MSSQLBrowserDialog", "Microsoft SQL Server databases");
}

// Unlike the SQL Server browser, this one passes the user name and the password switch even when
// they are empty.
CommandInput MySQLBrowserDialog::browseCommand() const {
  return command({QStringLiteral("cmd"), QStringLiteral("-Action"), QStringLiteral("mysqlbrowse"),
                  QStringLiteral("-TargetHostname"), server_.host, QStringLiteral("-TargetPort"),
                  QString::number(server_.port), QStringLiteral("-Username"), server_.username,
                  QStringLiteral("-PasswordOnStdin"), QStringLiteral("-ValidateConfig=false")},
                 server_.password.toUtf8());
}
void MySQLBrowserDialog::on_refreshBtn_clicked() { startBrowse(browseCommand()); }
QString MySQLBrowserDialog::rootLabel() const { return server_.host; }
void MySQLBrowserDialog::applySelection(QMap<QString, QString>& props) { writeSelection(props, false); }
bool MySQLBrowserDialog::parseBrowseResult(const CommandOutput& output) { return parseItemMap(output); }
QString MySQLBrowserDialog::itemKeyPrefix() const { return QStringLiteral("DATABASE"); }
QString MySQLBrowserDialog::browseTitle() const { return trIn("MySQLBrowserDialog", "MySQL databases"); }

// Takes no server or login, so the arguments are fixed and standard input stays empty.
CommandInput ExchangeEDBBrowserDialog::browseCommand() const {
  return command({QStringLiteral("cmd"), QStringLiteral("-Action=edb-browse"), QStringLiteral("-ValidateConfig=false")});
}
void ExchangeEDBBrowserDialog::on_refreshBtn_clicked() { startBrowse(browseCommand()); }
QString ExchangeEDBBrowserDialog::rootLabel() const { return trIn("ExchangeEDBBrowserDialog", "Exchange Organization"); }
// Entries are stored by key, so their readable names are saved beside them as DisplayName plus the
// key.
void ExchangeEDBBrowserDialog::applySelection(QMap<QString, QString>& props) { writeSelection(props, true); }
bool ExchangeEDBBrowserDialog::parseBrowseResult(const CommandOutput& output) { return parseItemMap(output); }
QString ExchangeEDBBrowserDialog::itemKeyPrefix() const { return QStringLiteral("DATABASE"); }
QString ExchangeEDBBrowserDialog::browseTitle() const {
  return trIn("ExchangeEDBBrowserDialog", "Microsoft Exchange databases");
}

CommandInput HyperVBrowserDialog::browseCommand() const {
  return command({QStringLiteral("cmd"), QStringLiteral("-Action"), QStringLiteral("hv-browse"),
                  QStringLiteral("-ValidateConfig=false"), QStringLiteral("-Elevate")});
}
void HyperVBrowserDialog::on_refreshBtn_clicked() { startBrowse(browseCommand()); }
QString HyperVBrowserDialog::rootLabel() const { return trIn("HyperVBrowserDialog", "Hyper-V"); }
void HyperVBrowserDialog::applySelection(QMap<QString, QString>& props) { writeSelection(props, true); }
bool HyperVBrowserDialog::parseBrowseResult(const CommandOutput& output) { return parseItemMap(output); }
// Gives ALL_VMS, VM-0 and EXCEPT-VM-0 as the stored keys.
QString HyperVBrowserDialog::itemKeyPrefix() const { return QStringLiteral("VM"); }
QString HyperVBrowserDialog::browseTitle() const { return trIn("HyperVBrowserDialog", "Hyper-V virtual machines"); }

// --- opening and closing

void SQLBrowserDialog::takeSelectionFrom(const QMap<QString, QString>& props) {
  // The reverse of writeSelection. Starting from empty lists means a second call replaces the
  // selection and does not add to it.
  allSelected = false;
  selectedKeys.clear();
  excludedKeys.clear();
  const QString p = itemKeyPrefix();
  const QString all = QStringLiteral("ALL_") + p + QStringLiteral("S");
  const QString except = QStringLiteral("EXCEPT-") + p;
  // The map runs in text order, so DATABASE-10 comes before DATABASE-2. That does no harm, as the
  // lists are only asked whether they contain a key.
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    if (it.key() == all) {
      allSelected = true;
    } else if (startsWith(it.key(), p)) {
      selectedKeys.append(it.value());
    } else if (startsWith(it.key(), except)) {
      excludedKeys.append(it.value());
    }
  }
}

void openBrowser(ISourceEngine* frame, SQLBrowserDialog* dialog) {
  // Must come before the browse starts, since the result handler sets the checks from this
  // selection.
  dialog->takeSelectionFrom(frame->getEngineProps());
  // With the frame as context object, the connection ends when the frame is destroyed, so the
  // lambda cannot run with a dead frame.
  QObject::connect(dialog, &QDialog::finished, frame,
                   [dialog, frame](int result) { browserFinished(dialog, frame, result); });
  // Modality takes effect only if set before the window is shown. show returns at once, so the
  // outcome arrives through the finished signal.
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  dialog->on_refreshBtn_clicked();
}

void browserFinished(SQLBrowserDialog* dialog, ISourceEngine* frame, int result) {
  if (result == QDialog::Accepted) {
    dialog->collectChecked();
    // The map is read from the frame again, so applySelection replaces the selection keys and the
    // frame's other settings pass through unchanged.
    QMap<QString, QString> props = frame->getEngineProps();
    dialog->applySelection(props);
    frame->setEngineProps(props);
  }
  // This runs inside the dialog's own finished signal, so deleting it directly would destroy the
  // sender in mid-call. The dialog must be on the heap, and the caller must not delete it.
  dialog->deleteLater();
}

}  // namespace pellory

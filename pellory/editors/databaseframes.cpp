/*
 * Builds the settings forms for MySQL, SQL Server and Exchange backups and converts them to and
 * from a key/value map. In the three frames setEngineProps spreads a map over the widgets, sending
 * keys it has no field for to the list of items, and getEngineProps starts from that list and adds
 * the fields. Combo boxes are tied to key or value tables by position, so entry order is part of
 * the format. The add slots open a browser dialog, which for MySQL and SQL Server receives the
 * connection fields as they stand on screen, saved or not.
 */
#include "pellory/editors/databaseframes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "lib/registry/registry.h"
#include "pellory/editors/databaseitems.h"
#include "pellory/editors/sqlbrowserdialog.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

// MSSQLEngineFrame has a member of the same name that hides this helper, so its constructor calls
// it as pellory::lineEdit.
QLineEdit* lineEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  return e;
}

// The order of the entries matters to callers: the frames use the current index to look up a key
// or value in a parallel array.
QComboBox* comboBox(QWidget* parent, const char* name, const QStringList& entries) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->addItems(entries);
  return c;
}

// Constructing the grid with the frame as parent installs it as the frame's layout. The zero
// margins let the form sit flush inside the editor that holds it.
QGridLayout* zeroMarginGrid(QWidget* frame) {
  auto* grid = new QGridLayout(frame);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->setContentsMargins(0, 0, 0, 0);
  return grid;
}

// The list block as the first row of a frame's grid, across `columns`.
void placeList(QGridLayout* grid, const DatabaseListBlock& b, int columns) {
  auto* row = new QHBoxLayout;
  row->addWidget(b.tree);
  row->addLayout(b.buttons);
  // Row 0 belongs to the list, so a frame places its own fields from row 1 on. The span has to
  // match the number of columns those fields use.
  grid->addLayout(row, 0, 0, 1, columns);
}

// The expanding item takes up the spare height below the last field and so keeps the fields
// together at the top of a tab.
void addSpacer(QGridLayout* grid, int row) {
  grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
}

const QString kAllDatabases = QStringLiteral("ALL_DATABASES");

}  // namespace

// ---- MySQL

namespace {
QString mysqlText(const char* text) { return QCoreApplication::translate("MySQLEngineFrame", text); }

// "ISOLATION_MODE" values by entry of mysqlIsolation; entry 0 writes no key.
const char* const kIsolationModes[] = {"", "ST", "FL", "UNSAFE"};
}  // namespace

// Lays out the list above three tabs. The widgets are created first, then the tab order, then the
// signal connections, because the later steps need the pointers and object names set by the
// earlier ones.
MySQLEngineFrame::MySQLEngineFrame(QWidget* parent) : ISourceEngine(parent) {
  setObjectName(QStringLiteral("MySQLEngineFrame"));
  resize(477, 300);
  setWindowTitle(mysqlText("Form"));
  auto* grid = zeroMarginGrid(this);
  // The block's pointers are copied into members for the other methods to use. The names given for
  // the buttons are the ones found in on_mysqlItemAdd_clicked and on_mysqlItemDel_clicked, so
  // renaming one means renaming its slot.
  const DatabaseListBlock b = makeDatabaseList(this, &menu, "MySQLEngineFrame", "mysqlItems", "mysqlItemAdd",
                                               "mysqlItemDel", "actionChoose_databases", "Choose databases...");
  mysqlItems = b.tree;
  mysqlItemAdd = b.add;
  mysqlItemDel = b.del;
  actionChoose_databases = b.browse;
  actionAdd_all_database_items = b.addAll;
  actionAdd_single_item_by_name = b.addByName;
  actionChoose_databases->setToolTip(mysqlText("Choose databases"));
  mysqlItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
  mysqlItems->setUniformRowHeights(true);
  mysqlItemDel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  placeList(grid, b, 2);

  tabWidget = new QTabWidget(this);
  tabWidget->setObjectName(QStringLiteral("tabWidget"));
  grid->addWidget(tabWidget, 1, 0, 1, 2);

  auto* auth = new QWidget(tabWidget);
  auth->setObjectName(QStringLiteral("tab"));
  auto* authGrid = new QGridLayout(auth);
  authGrid->addWidget(label(auth, "label_6", mysqlText("Username:")), 0, 0);
  mysqlUser = lineEdit(auth, "mysqlUser");
  authGrid->addWidget(mysqlUser, 0, 1);
  authGrid->addWidget(label(auth, "label_7", mysqlText("Password:")), 1, 0);
  mysqlPassword = lineEdit(auth, "mysqlPassword");
  mysqlPassword->setEchoMode(QLineEdit::Password);
  authGrid->addWidget(mysqlPassword, 1, 1);
  addSpacer(authGrid, 2);
  tabWidget->addTab(auth, mysqlText("Authentication"));

  auto* conn = new QWidget(tabWidget);
  conn->setObjectName(QStringLiteral("tab_2"));
  auto* connGrid = new QGridLayout(conn);
  connGrid->addWidget(label(conn, "label_5", mysqlText("Host:")), 0, 0);
  mysqlHost = lineEdit(conn, "mysqlHost");
  // An empty host stands for this value: the add slot falls back on the placeholder, and
  // getEngineProps writes "localhost".
  mysqlHost->setPlaceholderText(mysqlText("localhost"));
  connGrid->addWidget(mysqlHost, 0, 1);
  connGrid->addWidget(label(conn, "label_10", QStringLiteral(":")), 0, 2);
  mysqlPort = new QSpinBox(conn);
  mysqlPort->setObjectName(QStringLiteral("mysqlPort"));
  // The range has to come before the value. A new spin box ends at 99 and would cut 3306 down to
  // that.
  mysqlPort->setRange(1, 65535);
  mysqlPort->setValue(3306);
  connGrid->addWidget(mysqlPort, 0, 3);
  addSpacer(connGrid, 1);
  tabWidget->addTab(conn, mysqlText("Connection"));

  auto* adv = new QWidget(tabWidget);
  adv->setObjectName(QStringLiteral("tab_3"));
  auto* advGrid = new QGridLayout(adv);
  advGrid->addWidget(label(adv, "label_20", mysqlText("Isolation:")), 0, 0);
  // The entries must keep the order of kIsolationModes: "Transaction" is entry 1 and "ST", "Lock
  // tables" entry 2 and "FL", "No isolation" entry 3 and "UNSAFE".
  mysqlIsolation = comboBox(adv, "mysqlIsolation",
                            {mysqlText("Default"), mysqlText("Transaction (InnoDB)"),
                             mysqlText("Lock tables (InnoDB, MyISAM)"), mysqlText("No isolation")});
  advGrid->addWidget(mysqlIsolation, 0, 1, 1, 2);
  advGrid->addWidget(label(adv, "label", mysqlText("Custom mysqldump path:")), 1, 0);
  mysqldumpPath = lineEdit(adv, "mysqldumpPath");
  advGrid->addWidget(mysqldumpPath, 1, 1);
  addMysqldumpPath = new QToolButton(adv);
  addMysqldumpPath->setObjectName(QStringLiteral("addMysqldumpPath"));
  addMysqldumpPath->setText(QStringLiteral("..."));
  addMysqldumpPath->setIcon(QIcon(QStringLiteral(":/rsrc/svg/folder-outline.svg")));
  addMysqldumpPath->setAutoRaise(true);
  advGrid->addWidget(addMysqldumpPath, 1, 2);
  advGrid->addWidget(label(adv, "label_2", mysqlText("Extra parameters:")), 2, 0);
  extraParams = lineEdit(adv, "extraParams");
  advGrid->addWidget(extraParams, 2, 1);
  mysqlSpoolToDisk = new QCheckBox(mysqlText("Spool to disk"), adv);
  mysqlSpoolToDisk->setObjectName(QStringLiteral("mysqlSpoolToDisk"));
  mysqlSpoolToDisk->setEnabled(false);
  mysqlSpoolToDisk->setCheckable(false);
  advGrid->addWidget(mysqlSpoolToDisk, 3, 1, 1, 2);
  addSpacer(advGrid, 4);
  tabWidget->addTab(adv, mysqlText("Advanced"));
  tabWidget->setCurrentIndex(0);

  QWidget* order[] = {mysqlItems, mysqlItemAdd, mysqlItemDel, tabWidget, mysqlUser, mysqlPassword,
                      mysqlHost, mysqlPort, mysqlIsolation, mysqldumpPath, addMysqldumpPath, mysqlSpoolToDisk};
  // Each call places one widget directly after its predecessor, so the array reads as the path of
  // the Tab key; twelve widgets take eleven calls.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // The action's object name does not match the slot's, so it is connected explicitly and shares
  // the slot with the add button.
  connect(actionChoose_databases, &QAction::triggered, this, &MySQLEngineFrame::on_mysqlItemAdd_clicked);
  QMetaObject::connectSlotsByName(this);
}

// Loads a map into the form. Keys with a field of their own fill that field, and the remaining
// keys are passed on as entries for the list. The list and the isolation mode are reset first, so
// a map without "ISOLATION_MODE" shows "Default".
void MySQLEngineFrame::setEngineProps(const EngineProps& props) {
  mysqlItems->clear();
  mysqlIsolation->setCurrentIndex(0);
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    const QString& key = it.key();
    const QString& value = it.value();
    if (key == QLatin1String("HOST")) {
      mysqlHost->setText(value);
    } else if (key == QLatin1String("PORT")) {
      // Text that isn't a number converts to 0, and the spin box limits what it is given to its
      // range: 0 becomes 1 and 70000 becomes 65535.
      mysqlPort->setValue(value.toInt(nullptr, 10));
    } else if (key == QLatin1String("USERNAME")) {
      mysqlUser->setText(value);
    } else if (key == QLatin1String("PASSWORD")) {
      mysqlPassword->setText(value);
    } else if (key == QLatin1String("MYSQLDUMP")) {
      mysqldumpPath->setText(value);
    } else if (key == QLatin1String("EXTRA_PARAMS")) {
      extraParams->setText(value);
    } else if (key == QLatin1String("ISOLATION_MODE")) {
      // Entry 0 doubles as "not found". The search starts at 1 so that an empty value can't match
      // the empty string of entry 0. "FL" gives 2; an unknown value gives 0, raises the warning
      // and leaves "Default" selected, so the next save writes no isolation key.
      int entry = 0;
      for (int i = 1; i < int(std::size(kIsolationModes)); ++i) {
        if (value == QLatin1String(kIsolationModes[i])) entry = i;
      }
      if (entry == 0) {
        showErrorBox(mysqlText("A warning occurred while loading this MySQL backup."),
                     mysqlText("Unknown MySQL isolation mode: %1").arg(value), this);
      }
      mysqlIsolation->setCurrentIndex(entry);
    } else {
      addDatabaseEntryRow(mysqlItems, "MySQLEngineFrame", key, value, value);
    }
  }
}

// Collects the list entries and then the fields. Host, port, user name and password are written
// even when blank, with a blank host replaced, while the dump path, the extra parameters and the
// isolation mode appear only when set.
EngineProps MySQLEngineFrame::getEngineProps() const {
  EngineProps props = itemsToProps(mysqlItems);
  const QString host = mysqlHost->text();
  props.insert(QStringLiteral("HOST"), host.isEmpty() ? QStringLiteral("localhost") : host);
  props.insert(QStringLiteral("PORT"), QString::number(mysqlPort->value()));
  props.insert(QStringLiteral("USERNAME"), mysqlUser->text());
  props.insert(QStringLiteral("PASSWORD"), mysqlPassword->text());
  if (!mysqldumpPath->text().isEmpty()) props.insert(QStringLiteral("MYSQLDUMP"), mysqldumpPath->text());
  if (!extraParams->text().isEmpty()) props.insert(QStringLiteral("EXTRA_PARAMS"), extraParams->text());
  const int entry = mysqlIsolation->currentIndex();
  // Guards the array lookup against -1, the index of a combo box without a selection, and leaves
  // out the key for entry 0.
  if (entry > 0 && entry < int(std::size(kIsolationModes))) {
    props.insert(QStringLiteral("ISOLATION_MODE"), QLatin1String(kIsolationModes[entry]));
  }
  return props;
}

void MySQLEngineFrame::on_mysqlItemAdd_clicked() {
  auto* d = new MySQLBrowserDialog(this);
  // Uses the current contents of the fields, so databases can be browsed with settings that
  // haven't been saved yet.
  d->setServer({mysqlHost->text().isEmpty() ? mysqlHost->placeholderText() : mysqlHost->text(), mysqlPort->value(),
                mysqlUser->text(), mysqlPassword->text()});
  openBrowser(this, d);
}

void MySQLEngineFrame::on_mysqlItemDel_clicked() { removeSelectedItems(this, mysqlItems, QStringLiteral("DATABASE")); }

void MySQLEngineFrame::on_addMysqldumpPath_clicked() {
  // The path arrives through the callback, and the field stays as it is unless the callback runs.
  chooseOneFile(this, mysqlText("Select a custom mysqldump binary..."),
                [this](const QString& file) { mysqldumpPath->setText(file); });
}

// ---- SQL Server

namespace {
QString mssqlText(const char* text) { return QCoreApplication::translate("MSSQLEngineFrame", text); }

// The backup type keys by entry of mssqlBackupType; entry 0 (copy only) writes none.
const char* const kBackupTypeKeys[] = {"", "DIFFBASE", "DIFFERENTIAL", "LOGTRUNC", "LOGNOTRUNC"};
}  // namespace

// Lists the instance names recorded in the registry, where the value names themselves are the
// instances and their data isn't needed. A key that can't be opened or read yields an empty list
// rather than an error, and the instance can then still be typed by hand.
QStringList installedSqlServerInstances() {
  QStringList names;
  auto key = lib::registry::Key::Open(lib::registry::Root::kLocalMachine,
                                      "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL",
                                      lib::registry::kRead);
  if (!key) return names;
  auto values = key->ReadValueNames();
  if (!values) return names;
  for (const std::string& v : *values) {
    const QString name = QString::fromStdString(v);
    // Keeps the first occurrence and the order in which the registry returned the names.
    if (!names.contains(name)) names.append(name);
  }
  return names;
}

// Lays out the list above the server, sign-in and backup type rows in a grid of four columns. The
// instance list is read once, here, so instances installed later show up only in a newly built
// frame.
MSSQLEngineFrame::MSSQLEngineFrame(QWidget* parent) : ISourceEngine(parent) {
  setObjectName(QStringLiteral("MSSQLEngineFrame"));
  resize(496, 300);
  setWindowTitle(mssqlText("Form"));
  auto* grid = zeroMarginGrid(this);
  const DatabaseListBlock b = makeDatabaseList(this, &menu, "MSSQLEngineFrame", "mssqlItems", "mssqlAdd", "mssqlDel",
                                               "actionChoose_tables", "Choose tables...");
  mssqlItems = b.tree;
  mssqlAdd = b.add;
  mssqlDel = b.del;
  actionChoose_tables = b.browse;
  actionAdd_all_database_items = b.addAll;
  actionAdd_single_item_by_name = b.addByName;
  placeList(grid, b, 4);

  grid->addWidget(label(this, "label_14", mssqlText("Server:")), 1, 0);
  lineEdit = pellory::lineEdit(this, "lineEdit");
  lineEdit->setText(QStringLiteral("localhost"));
  // The server is fixed to this machine: the field can't be edited, and neither getEngineProps nor
  // the add slot reads it. Only the instance varies.
  lineEdit->setEnabled(false);
  lineEdit->setReadOnly(true);
  lineEdit->setMaxLength(32);
  grid->addWidget(lineEdit, 1, 1);
  mssqlInstance = new QComboBox(this);
  mssqlInstance->setObjectName(QStringLiteral("mssqlInstance"));
  // Must come before the placeholder is set, because a combo box has no line edit until it is
  // editable. It also lets the user enter an instance that the registry doesn't list.
  mssqlInstance->setEditable(true);
  mssqlInstance->setToolTip(mssqlText("Instance name"));
  mssqlInstance->lineEdit()->setPlaceholderText(mssqlText("Instance name"));
  grid->addWidget(mssqlInstance, 1, 2, 1, 2);

  grid->addWidget(label(this, "label_15", mssqlText("Authentication:")), 2, 0);
  // The other methods go by position here: 0 is Windows and 1 is SQL Server.
  mssqlAuthType = comboBox(this, "mssqlAuthType", {mssqlText("Windows"), mssqlText("SQL Server")});
  grid->addWidget(mssqlAuthType, 2, 1);
  mssqlUsername = pellory::lineEdit(this, "mssqlUsername");
  mssqlUsername->setPlaceholderText(mssqlText("Username"));
  grid->addWidget(mssqlUsername, 2, 2);
  mssqlPassword = pellory::lineEdit(this, "mssqlPassword");
  mssqlPassword->setEchoMode(QLineEdit::Password);
  mssqlPassword->setPlaceholderText(mssqlText("Password"));
  grid->addWidget(mssqlPassword, 2, 3);

  grid->addWidget(label(this, "label_13", mssqlText("Backup type:")), 3, 0);
  // Same order as kBackupTypeKeys, from the copy-only entry 0 without a key to "LOGNOTRUNC" at
  // entry 4.
  mssqlBackupType = comboBox(this, "mssqlBackupType",
                             {mssqlText("Full (copy only)"), mssqlText("Full (base image)"),
                              mssqlText("Differential increment"), mssqlText("Log (truncating)"),
                              mssqlText("Log (no truncation)")});
  grid->addWidget(mssqlBackupType, 3, 1, 1, 3);

  mssqlInstance->addItems(installedSqlServerInstances());
  // Filling an empty combo box selects its first entry. Clearing that selection leaves the text
  // blank and the placeholder visible, so no instance is chosen on the user's behalf.
  mssqlInstance->setCurrentIndex(-1);

  connect(actionChoose_tables, &QAction::triggered, this, &MSSQLEngineFrame::on_mssqlAdd_clicked);
  QMetaObject::connectSlotsByName(this);
}

// The sign-in fields and the backup type go back to their defaults first, since a map expresses
// Windows sign-in without a user and a copy-only backup by leaving the keys out.
void MSSQLEngineFrame::setEngineProps(const EngineProps& props) {
  mssqlItems->clear();
  mssqlAuthType->setCurrentIndex(0);
  mssqlBackupType->setCurrentIndex(0);
  mssqlUsername->clear();
  mssqlPassword->clear();
  // Only remembered during the loop and applied after it. The "USERNAME" and "PASSWORD" branches
  // switch to SQL Server sign-in, so setting Windows as soon as "AUTHMODE" is met could be undone
  // by a later key.
  bool windows = false;
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    const QString& key = it.key();
    const QString& value = it.value();
    if (key == QLatin1String("INSTANCE")) {
      mssqlInstance->setEditText(value);
    } else if (key == QLatin1String("AUTHMODE")) {
      windows = windows || value == QLatin1String("windows");
    } else if (key == QLatin1String("USERNAME")) {
      mssqlUsername->setText(value);
      // Credentials without an "AUTHMODE" of "windows" are taken to mean SQL Server sign-in.
      mssqlAuthType->setCurrentIndex(1);
    } else if (key == QLatin1String("PASSWORD")) {
      mssqlPassword->setText(value);
      mssqlAuthType->setCurrentIndex(1);
    } else {
      // A backup type is recognised by its key alone and the value isn't looked at: "DIFFERENTIAL"
      // selects entry 2 whatever it is set to. If a map holds several such keys, the last one
      // visited decides. A key that matches none of them becomes a list entry.
      bool mode = false;
      for (int i = 1; i < int(std::size(kBackupTypeKeys)); ++i) {
        if (key == QLatin1String(kBackupTypeKeys[i])) {
          mssqlBackupType->setCurrentIndex(i);
          mode = true;
        }
      }
      if (!mode) addDatabaseEntryRow(mssqlItems, "MSSQLEngineFrame", key, value, value);
    }
  }
  // A Windows sign-in with an explicit user keeps both fields and shows "Windows".
  if (windows) mssqlAuthType->setCurrentIndex(0);
}

// Writes what setEngineProps can read back: the list entries, the instance, the sign-in where
// there is one to record, and at most one backup type key.
EngineProps MSSQLEngineFrame::getEngineProps() const {
  EngineProps props = itemsToProps(mssqlItems);
  props.insert(QStringLiteral("INSTANCE"), mssqlInstance->currentText());
  const bool native = mssqlAuthType->currentIndex() == 1;
  // Windows sign-in without a user writes none of the three keys, and loading such a map shows
  // Windows again. With a user name under Windows, "AUTHMODE" is written as "windows", which keeps
  // the load from switching to SQL Server sign-in.
  if (native || !mssqlUsername->text().isEmpty()) {
    props.insert(QStringLiteral("AUTHMODE"), native ? QStringLiteral("native") : QStringLiteral("windows"));
    props.insert(QStringLiteral("USERNAME"), mssqlUsername->text());
    props.insert(QStringLiteral("PASSWORD"), mssqlPassword->text());
  }
  // Clears backup type keys that may have come in with the list entries, so the combo box alone
  // decides the type.
  for (int i = 1; i < int(std::size(kBackupTypeKeys)); ++i) props.remove(QLatin1String(kBackupTypeKeys[i]));
  const int type = mssqlBackupType->currentIndex();
  // Entry 3 writes "LOGTRUNC" with the value "1"; entry 0 or no selection writes nothing, which
  // stands for copy only.
  if (type > 0 && type < int(std::size(kBackupTypeKeys))) {
    props.insert(QLatin1String(kBackupTypeKeys[type]), QStringLiteral("1"));
  }
  return props;
}

void MSSQLEngineFrame::on_mssqlAdd_clicked() {
  auto* d = new MSSQLBrowserDialog(this);
  // The sign-in mode uses the same words that getEngineProps writes, "windows" and "native".
  d->setInstance({mssqlInstance->currentText(),
                  mssqlAuthType->currentIndex() == 0 ? QStringLiteral("windows") : QStringLiteral("native"),
                  mssqlUsername->text(), mssqlPassword->text()});
  openBrowser(this, d);
}

void MSSQLEngineFrame::on_mssqlDel_clicked() { removeSelectedItems(this, mssqlItems, QStringLiteral("DATABASE")); }

// ---- Exchange

namespace {
QString exchangeText(const char* text) { return QCoreApplication::translate("ExchangeEDBEngineFrame", text); }

// Values of "MODE" by entry of exchangeEdbMode. Unlike the MySQL and SQL Server tables, entry 0 is
// a real value here and is written out.
const char* const kExchangeModes[] = {"FULL", "COPY", "INCREMENTAL", "DIFFERENTIAL"};

// The "DisplayName" + GUID entries of a map: GUID -> name.
QMap<QString, QString> displayNamesOf(const EngineProps& props) {
  QMap<QString, QString> names;
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    // The prefix "DisplayName" has 11 characters, so mid(11) leaves the GUID: the key
    // "DisplayName" followed by "abc" is filed under "abc".
    if (it.key().startsWith(QLatin1String("DisplayName"))) names.insert(it.key().mid(11), it.value());
  }
  return names;
}
}  // namespace

// Lays out the list with the mode row below it. The mode entries must stay in the order of
// kExchangeModes, since loading and saving translate between them by position.
ExchangeEDBEngineFrame::ExchangeEDBEngineFrame(QWidget* parent) : ISourceEngine(parent) {
  setObjectName(QStringLiteral("ExchangeEDBEngineFrame"));
  resize(512, 300);
  setWindowTitle(exchangeText("Form"));
  auto* grid = zeroMarginGrid(this);
  const DatabaseListBlock b = makeDatabaseList(this, &menu, "ExchangeEDBEngineFrame", "exchangeEdbItems",
                                               "exchangeEdbAdd", "exchangeEdbDel", "actionChoose_tables",
                                               "Choose tables...");
  exchangeEdbItems = b.tree;
  exchangeEdbAdd = b.add;
  exchangeEdbDel = b.del;
  actionChoose_tables = b.browse;
  actionAdd_all_database_items = b.addAll;
  actionAdd_single_item_by_name = b.addByName;
  placeList(grid, b, 3);
  auto* modeRow = new QHBoxLayout;
  modeRow->addWidget(label(this, "label_17", exchangeText("Mode:")));
  exchangeEdbMode = comboBox(this, "exchangeEdbMode",
                             {exchangeText("EDB and logs, truncate (\"FULL\")"),
                              exchangeText("EDB and logs, no truncate (\"COPY\")"),
                              exchangeText("Logs only, truncate (\"INCREMENTAL\")"),
                              exchangeText("Logs only, no truncate (\"DIFFERENTIAL\")")});
  exchangeEdbMode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  modeRow->addWidget(exchangeEdbMode);
  grid->addLayout(modeRow, 1, 0, 1, 3);
  connect(actionChoose_tables, &QAction::triggered, this, &ExchangeEDBEngineFrame::on_exchangeEdbAdd_clicked);
  QMetaObject::connectSlotsByName(this);
}

void ExchangeEDBEngineFrame::setEngineProps(const EngineProps& props) {
  exchangeEdbItems->clear();
  // The names are gathered in a pass of their own, so a row finds its name wherever the matching
  // "DisplayName" entry lies in the map.
  const QMap<QString, QString> names = displayNamesOf(props);
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    const QString& key = it.key();
    const QString& value = it.value();
    if (key == QLatin1String("MODE")) {
      // The marker for "not found" is -1 because 0 is the valid entry "FULL". An unknown mode
      // selects entry 0 and tells the user about the assumption.
      int entry = -1;
      for (int i = 0; i < int(std::size(kExchangeModes)); ++i) {
        if (value == QLatin1String(kExchangeModes[i])) entry = i;
      }
      if (entry < 0) {
        exchangeEdbMode->setCurrentIndex(0);
        showErrorBox(exchangeText("A warning occurred while loading this Exchange backup."),
                     exchangeText("Unrecognized Exchange backup type '%1', assuming 'FULL'").arg(value), this);
      } else {
        exchangeEdbMode->setCurrentIndex(entry);
      }
    } else {
      // The entry's value is looked up as a GUID, and the value itself serves as the text when no
      // name is known for it.
      addDatabaseEntryRow(exchangeEdbItems, "ExchangeEDBEngineFrame", key, value, names.value(value, value));
    }
  }
}

EngineProps ExchangeEDBEngineFrame::getEngineProps() const {
  EngineProps props = itemsToProps(exchangeEdbItems);
  const int entry = exchangeEdbMode->currentIndex();
  // Index 0 and the -1 of an empty selection both end up as "FULL", so the map always carries a
  // mode.
  props.insert(QStringLiteral("MODE"),
               QLatin1String(entry > 0 && entry < int(std::size(kExchangeModes)) ? kExchangeModes[entry] : "FULL"));
  return props;
}

// The browser gets no connection settings, as this frame has none to pass on.
void ExchangeEDBEngineFrame::on_exchangeEdbAdd_clicked() { openBrowser(this, new ExchangeEDBBrowserDialog(this)); }

void ExchangeEDBEngineFrame::on_exchangeEdbDel_clicked() {
  removeSelectedItems(this, exchangeEdbItems, QStringLiteral("DATABASE"));
}

}  // namespace pellory

#include "pellory/editors/mongodbframe.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "pellory/dialogs.h"
#include "pellory/editors/editorforms.h"
#include "pellory/editors/databaseitems.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {

QString frameText(const char* text) { return QCoreApplication::translate("MongoDBEngineFrame", text); }
QString sshText(const char* text) { return QCoreApplication::translate("SSHTunnelDialog", text); }

QLabel* label(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

template <typename W>
W* named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

QToolButton* dotsButton(QWidget* parent, const char* name, const char* icon) {
  QToolButton* b = iconButton(parent, name, icon);
  b->setText(QStringLiteral("..."));
  b->setAutoRaise(true);
  return b;
}

QSpacerItem* vSpacer() { return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding); }

// A file chooser for one existing file, shown without blocking; `chosen` gets the first
// file when the user accepts.
void chooseFile(QWidget* parent, const QString& title, std::function<void(const QString&)> chosen) {
  auto* dialog = new QFileDialog(parent, title);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setWindowModality(Qt::ApplicationModal);
  QObject::connect(dialog, &QDialog::finished, parent, [dialog, chosen](int result) {
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) chosen(dialog->selectedFiles().first());
    dialog->deleteLater();
  });
  dialog->show();
}

}  // namespace

const QStringList MongoDBEngineFrame::kReadPreferences = {"primary", "primaryPreferred", "secondary",
                                                          "secondaryPreferred", "nearest"};

// ---- SSH tunnel ----

SSHTunnelDialog::SSHTunnelDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SSHTunnelDialog"));
  resize(531, 390);
  setWindowTitle(sshText("SSH Tunnel"));
  auto* grid = named(new QGridLayout(this), "gridLayout");
  sshServer = named(new QLineEdit(this), "sshServer");
  sshServer->setPlaceholderText(sshText("hostname:22"));
  sshUsername = named(new QLineEdit(this), "sshUsername");
  sshAuthMode = named(new QComboBox(this), "sshAuthMode");
  sshAuthMode->addItems({sshText("Password"), sshText("Private key")});
  sshPassword = named(new QLineEdit(this), "sshPassword");
  sshPassword->setEchoMode(QLineEdit::Password);
  sshPrivateKey = named(new QPlainTextEdit(this), "sshPrivateKey");
  sshKnownHostOptions = named(new QComboBox(this), "sshKnownHostOptions");
  // Checking the server's key is the default: whoever answers at the address would
  // otherwise get the password and the tunnelled database traffic.
  sshKnownHostOptions->addItems({sshText("Native (~/.ssh/known_hosts and the system's known_hosts file)"),
                                 sshText("Custom path to known_hosts file..."), sshText("Allow any host key")});
  sshKnownHostFilePath = named(new QLineEdit(this), "sshKnownHostFilePath");
  sshKnownHostBrowse = dotsButton(this, "sshKnownHostBrowse", ":/rsrc/svg/folder-outline.svg");
  int row = 0;
  grid->addWidget(label(this, sshText("SSH Server:")), row, 0);
  grid->addWidget(sshServer, row++, 1, 1, 2);
  grid->addWidget(label(this, sshText("Username:")), row, 0);
  grid->addWidget(sshUsername, row++, 1, 1, 2);
  grid->addWidget(label(this, sshText("Authentication:")), row, 0);
  grid->addWidget(sshAuthMode, row++, 1, 1, 2);
  grid->addWidget(label(this, sshText("Password:")), row, 0);
  grid->addWidget(sshPassword, row++, 1, 1, 2);
  grid->addWidget(label(this, sshText("Private key:")), row, 0, Qt::AlignTop);
  grid->addWidget(sshPrivateKey, row++, 1, 1, 2);
  grid->addWidget(label(this, sshText("Verification:")), row, 0);
  grid->addWidget(sshKnownHostOptions, row++, 1, 1, 2);
  grid->addWidget(sshKnownHostFilePath, row, 1);
  grid->addWidget(sshKnownHostBrowse, row++, 2);
  auto* buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "buttonBox");
  grid->addWidget(buttons, row, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setTabOrder(sshServer, sshUsername);
  setTabOrder(sshUsername, sshAuthMode);
  setTabOrder(sshAuthMode, sshPassword);
  setTabOrder(sshPassword, sshPrivateKey);
  setTabOrder(sshPrivateKey, sshKnownHostOptions);
  setTabOrder(sshKnownHostOptions, sshKnownHostFilePath);
  setTabOrder(sshKnownHostFilePath, sshKnownHostBrowse);
  prepareDialog(this);
  QMetaObject::connectSlotsByName(this);
  on_sshAuthMode_currentIndexChanged(sshAuthMode->currentIndex());
  on_sshKnownHostOptions_currentIndexChanged(sshKnownHostOptions->currentIndex());
}

void SSHTunnelDialog::load(const SSHConnection& ssh) {
  sshServer->setText(ssh.SSHServer);
  sshUsername->setText(ssh.SSHUsername);
  sshPassword->setText(ssh.SSHPassword);
  sshPrivateKey->setPlainText(ssh.SSHPrivateKey);
  sshAuthMode->setCurrentIndex(ssh.SSHAuthMode == SSHConnection::kAuthPassword ? 0 : 1);
  sshKnownHostOptions->setCurrentIndex(ssh.SSHCustomAuth_AllowAnyHostKey      ? AllowAnyHostKey
                                       : ssh.SSHCustomAuth_UseKnownHostsFile ? VerifyCustomFile
                                                                             : VerifyKnownHosts);
  sshKnownHostFilePath->setText(ssh.SSHCustomAuth_KnownHostsFile);
  on_sshAuthMode_currentIndexChanged(sshAuthMode->currentIndex());
  on_sshKnownHostOptions_currentIndexChanged(sshKnownHostOptions->currentIndex());
}

SSHConnection SSHTunnelDialog::connection(const SSHConnection& base) const {
  SSHConnection c = base;
  c.SSHServer = sshServer->text();
  c.SSHUsername = sshUsername->text();
  c.SSHAuthMode = sshAuthMode->currentIndex() == 0 ? SSHConnection::kAuthPassword : SSHConnection::kAuthPrivateKey;
  c.SSHPassword = sshPassword->text();
  c.SSHPrivateKey = sshPrivateKey->toPlainText();
  c.SSHCustomAuth_UseKnownHostsFile = sshKnownHostOptions->currentIndex() == VerifyCustomFile;
  c.SSHCustomAuth_AllowAnyHostKey = sshKnownHostOptions->currentIndex() == AllowAnyHostKey;
  c.SSHCustomAuth_KnownHostsFile = sshKnownHostFilePath->text();
  return c;
}

void SSHTunnelDialog::on_sshAuthMode_currentIndexChanged(int index) {
  sshPrivateKey->setEnabled(index == 1);
  sshPassword->setEnabled(index != 1);
}

void SSHTunnelDialog::on_sshKnownHostOptions_currentIndexChanged(int index) {
  sshKnownHostFilePath->setEnabled(index == VerifyCustomFile);
  sshKnownHostBrowse->setEnabled(index == VerifyCustomFile);
}

void SSHTunnelDialog::on_sshKnownHostBrowse_clicked() {
  chooseFile(this, sshText("Select a custom path to known_hosts file..."),
             [this](const QString& file) { sshKnownHostFilePath->setText(file); });
}

// ---- Replica-set member ----

AddReplicaMemberDialog::AddReplicaMemberDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AddReplicaMemberDialog"));
  resize(430, 100);
  setWindowTitle(QCoreApplication::translate("AddReplicaMemberDialog", "MongoDB Replica Set Member"));
  auto* grid = named(new QGridLayout(this), "gridLayout");
  grid->addWidget(label(this, QCoreApplication::translate("AddReplicaMemberDialog", "Address:")), 0, 0);
  replicaMemberText = named(new QLineEdit(this), "replicaMemberText");
  grid->addWidget(replicaMemberText, 0, 1);
  auto* buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "buttonBox");
  grid->addWidget(buttons, 1, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  prepareDialog(this);
  replicaMemberText->setFocus();
}

QString AddReplicaMemberDialog::address() const { return replicaMemberText->text(); }

void AddReplicaMemberDialog::setAddress(const QString& address) { replicaMemberText->setText(address); }

// ---- Database browser ----

MongoDBBrowserDialog::MongoDBBrowserDialog(QWidget* parent) : SQLBrowserDialog(parent) {}

void MongoDBBrowserDialog::setConnection(const QString& root, const QString& settings, const QStringList& hidden) {
  rootText = root;
  settingsJson = settings;
  secrets = hidden;
}

void MongoDBBrowserDialog::gotCommandFinished(CommandOutput out) {
  // What the browse prints on failure reaches the error box without the secrets the
  // settings hold (a tool may echo its command line).
  if (out.exitCode != 0) {
    out.stdoutBytes = withoutSecrets(QString::fromUtf8(out.stdoutBytes), secrets).toUtf8();
    out.stderrBytes = withoutSecrets(QString::fromUtf8(out.stderrBytes), secrets).toUtf8();
  }
  SQLBrowserDialog::gotCommandFinished(out);
}

CommandInput MongoDBBrowserDialog::browseCommand() const {
  CommandInput input;
  input.args = QStringList{"cmd", "-Action", "mongodbbrowse", "-ValidateConfig=false"};
  input.stdinBytes = settingsJson.toUtf8();
  return input;
}

void MongoDBBrowserDialog::on_refreshBtn_clicked() { startBrowse(browseCommand()); }
QString MongoDBBrowserDialog::rootLabel() const { return rootText; }
void MongoDBBrowserDialog::applySelection(QMap<QString, QString>& props) { writeSelection(props, false); }
bool MongoDBBrowserDialog::parseBrowseResult(const CommandOutput& out) { return parseItemMap(out); }
QString MongoDBBrowserDialog::itemKeyPrefix() const { return QStringLiteral("DATABASE"); }
QString MongoDBBrowserDialog::browseTitle() const {
  return QCoreApplication::translate("MongoDBBrowserDialog", "MongoDB databases");
}

// ---- The frame ----

MongoDBEngineFrame::MongoDBEngineFrame(QWidget* parent) : ISourceEngine(parent) {
  buildForm();
  connect(actionChoose_tables, &QAction::triggered, this, &MongoDBEngineFrame::on_mongodbItemAdd_clicked);
  mongodbTabArea->setCurrentIndex(0);
  mongoConnType->setCurrentIndex(0);
  on_mongoConnType_currentIndexChanged(0);
  on_useSSL_toggled(false);
}

MongoDBEngineFrame::~MongoDBEngineFrame() = default;

void MongoDBEngineFrame::buildForm() {
  setObjectName(QStringLiteral("MongoDBEngineFrame"));
  resize(736, 609);
  setWindowTitle(frameText("Form"));
  auto* grid = named(new QGridLayout(this), "gridLayout");
  grid->setContentsMargins(0, 0, 0, 0);

  auto* listRow = new QHBoxLayout;
  const DatabaseListBlock block = makeDatabaseList(this, &menu, "MongoDBEngineFrame", "mongodbItems", "mongodbItemAdd",
                                                   "mongodbItemDel", "actionChoose_tables", "Choose tables...");
  mongodbItems = block.tree;
  mongodbItemAdd = block.add;
  mongodbItemDel = block.del;
  actionChoose_tables = block.browse;
  actionAdd_all_database_items = block.addAll;
  actionAdd_single_item_by_name = block.addByName;
  mongodbItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
  mongodbItems->setUniformRowHeights(true);
  mongodbItems->setMinimumSize(0, 0);
  listRow->addWidget(mongodbItems);
  listRow->addLayout(block.buttons);
  grid->addLayout(listRow, 0, 0, 1, 2);

  settingsWarning = named(new QLabel(this), "settingsWarning");
  settingsWarning->setWordWrap(true);
  settingsWarning->setStyleSheet(QStringLiteral("color:#a02020;"));
  settingsWarning->setText(
      frameText("The stored connection settings could not be read. They are kept as stored unless you change "
                "the connection here."));
  settingsWarning->hide();
  grid->addWidget(settingsWarning, 1, 0, 1, 2);

  mongodbTabArea = named(new QTabWidget(this), "mongodbTabArea");
  grid->addWidget(mongodbTabArea, 2, 0, 1, 2);

  // Authentication
  QWidget* auth = addTab(mongodbTabArea, "mongoTabAuth", frameText("Authentication"));
  auto* authGrid = new QGridLayout(auth);
  mongodbUser = named(new QLineEdit(auth), "mongodbUser");
  mongodbPassword = named(new QLineEdit(auth), "mongodbPassword");
  mongodbPassword->setEchoMode(QLineEdit::Password);
  mongodbAuthDB = named(new QLineEdit(auth), "mongodbAuthDB");
  mongodbAuthDB->setPlaceholderText(frameText("admin"));
  authGrid->addWidget(label(auth, frameText("Username:")), 1, 0);
  authGrid->addWidget(mongodbUser, 1, 1);
  authGrid->addWidget(label(auth, frameText("Password:")), 2, 0);
  authGrid->addWidget(mongodbPassword, 2, 1);
  authGrid->addWidget(label(auth, frameText("Authentication Database:")), 4, 0, Qt::AlignLeft | Qt::AlignVCenter);
  authGrid->addWidget(mongodbAuthDB, 4, 1);
  authGrid->addItem(vSpacer(), 5, 0, 1, 2);

  // Connection
  QWidget* conn = addTab(mongodbTabArea, "mongoTabConn", frameText("Connection"));
  auto* connGrid = new QGridLayout(conn);
  mongoConnType = named(new QComboBox(conn), "mongoConnType");
  mongoConnType->addItems({frameText("Direct Connection"), frameText("SSH Tunnel"), frameText("Replica Set")});
  connGrid->addWidget(label(conn, frameText("Type:")), 0, 0);
  connGrid->addWidget(mongoConnType, 0, 1);
  connGrid->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);
  connTypeStack = named(new QStackedWidget(conn), "connTypeStack");
  connGrid->addWidget(connTypeStack, 2, 0, 1, 2);
  connGrid->setColumnStretch(1, 1);

  auto* replica = named(new QWidget(connTypeStack), "mongoReplicaPage");
  auto* replicaGrid = new QGridLayout(replica);
  replicaGrid->setContentsMargins(0, 0, 0, 0);
  replicaName = named(new QLineEdit(replica), "replicaName");
  replicaReadPreference = named(new QComboBox(replica), "replicaReadPreference");
  replicaReadPreference->addItems({frameText("Primary"), frameText("Primary Preferred"), frameText("Secondary"),
                                   frameText("Secondary Preferred"), frameText("Nearest")});
  replicaMemberItems = named(new QTreeWidget(replica), "replicaMemberItems");
  replicaMemberItems->setColumnCount(1);
  replicaMemberItems->setHeaderHidden(true);
  replicaMemberItems->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  replicaMemberItems->setRootIsDecorated(false);
  replicaMemberItems->setUniformRowHeights(true);
  replicaMemberItems->setSelectionMode(QAbstractItemView::SingleSelection);
  addReplicaMember = dotsButton(replica, "addReplicaMember", ":/rsrc/svg/plus.svg");
  removeReplicaMember = dotsButton(replica, "removeReplicaMember", ":/rsrc/svg/minus.svg");
  editReplicaMember = dotsButton(replica, "editReplicaMember", ":/rsrc/svg/pencil.svg");
  auto* memberButtons = new QVBoxLayout;
  memberButtons->addWidget(addReplicaMember);
  memberButtons->addWidget(removeReplicaMember);
  memberButtons->addWidget(editReplicaMember);
  memberButtons->addItem(vSpacer());
  replicaGrid->addWidget(label(replica, frameText("Name:")), 0, 0);
  replicaGrid->addWidget(replicaName, 0, 1, 1, 2);
  replicaGrid->addWidget(label(replica, frameText("Read Preference:")), 1, 0);
  replicaGrid->addWidget(replicaReadPreference, 1, 1, 1, 2);
  replicaGrid->addWidget(label(replica, frameText("Members:")), 2, 0, Qt::AlignTop);
  replicaGrid->addWidget(replicaMemberItems, 2, 1);
  replicaGrid->addLayout(memberButtons, 2, 2);
  connTypeStack->addWidget(replica);

  auto* ssh = named(new QWidget(connTypeStack), "mongoSSHPage");
  auto* sshGrid = new QGridLayout(ssh);
  sshGrid->setContentsMargins(0, 0, 0, 0);
  lineEdit = named(new QLineEdit(QStringLiteral("localhost"), ssh), "lineEdit");
  lineEdit->setEnabled(false);
  spinBox = named(new QSpinBox(ssh), "spinBox");
  spinBox->setEnabled(false);
  spinBox->setMaximum(999999999);
  spinBox->setSpecialValueText(frameText("Random"));
  sshTunnelOptions = named(new QPushButton(QIcon(":/rsrc/svg/server-network.svg"), frameText("SSH Tunnel..."), ssh),
                           "sshTunnelOptions");
  mongoSSHRemoteAddress = named(new QLineEdit(ssh), "mongoSSHRemoteAddress");
  mongoSSHRemotePort = named(new QSpinBox(ssh), "mongoSSHRemotePort");
  mongoSSHRemotePort->setRange(0, 65536);
  mongoSSHRemotePort->setMinimumWidth(80);
  sshGrid->addWidget(label(ssh, frameText("Local address:")), 0, 0);
  sshGrid->addWidget(lineEdit, 0, 1);
  sshGrid->addWidget(label(ssh, QStringLiteral(":")), 0, 2);
  sshGrid->addWidget(spinBox, 0, 3);
  sshGrid->addWidget(label(ssh, frameText("SSH Tunnel:")), 1, 0);
  sshGrid->addWidget(sshTunnelOptions, 1, 1, 1, 3, Qt::AlignLeft);
  sshGrid->addWidget(label(ssh, frameText("Remote address:")), 2, 0);
  sshGrid->addWidget(mongoSSHRemoteAddress, 2, 1);
  sshGrid->addWidget(label(ssh, QStringLiteral(":")), 2, 2);
  sshGrid->addWidget(mongoSSHRemotePort, 2, 3);
  sshGrid->addItem(vSpacer(), 3, 0, 1, 4);
  connTypeStack->addWidget(ssh);

  auto* direct = named(new QWidget(connTypeStack), "mongoDirectAllPage");
  auto* directGrid = new QGridLayout(direct);
  directGrid->setContentsMargins(0, 0, 0, 0);
  mongodbHost = named(new QLineEdit(direct), "mongodbHost");
  mongodbHost->setPlaceholderText(frameText("localhost"));
  mongodbPort = named(new QSpinBox(direct), "mongodbPort");
  mongodbPort->setRange(1, 65535);
  mongodbPort->setValue(int(kMongoDBDefaultPort));
  mongodbPort->setMinimumWidth(80);
  directGrid->addWidget(label(direct, frameText("Server:")), 1, 0);
  directGrid->addWidget(mongodbHost, 1, 1);
  directGrid->addWidget(label(direct, QStringLiteral(":")), 1, 2);
  directGrid->addWidget(mongodbPort, 1, 3);
  directGrid->addItem(vSpacer(), 2, 0, 1, 4);
  connTypeStack->addWidget(direct);

  // SSL
  QWidget* sslTab = addTab(mongodbTabArea, "mongoTabSSL", frameText("SSL"));
  auto* sslGrid = new QGridLayout(sslTab);
  useSSL = named(new QCheckBox(frameText("Use SSL protocol"), sslTab), "useSSL");
  allowInvalidCert = named(new QCheckBox(frameText("Allow self-signed certificate"), sslTab), "allowInvalidCert");
  allowInvalidHostName = named(new QCheckBox(frameText("Allow invalid hostnames"), sslTab), "allowInvalidHostName");
  sslCAFilePath = named(new QLineEdit(sslTab), "sslCAFilePath");
  sslCAFilePath->setPlaceholderText(frameText("Optional"));
  openCAFileBtn = dotsButton(sslTab, "openCAFileBtn", ":/rsrc/svg/folder-outline.svg");
  sslCCFilePath = named(new QLineEdit(sslTab), "sslCCFilePath");
  openCCFileBtn = dotsButton(sslTab, "openCCFileBtn", ":/rsrc/svg/folder-outline.svg");
  sslKeyPassword = named(new QLineEdit(sslTab), "sslKeyPassword");
  sslKeyPassword->setEchoMode(QLineEdit::Password);
  sslGrid->addWidget(useSSL, 0, 0, 1, 3);
  sslGrid->addWidget(allowInvalidCert, 1, 0, 1, 3);
  sslGrid->addWidget(allowInvalidHostName, 2, 0, 1, 3);
  sslGrid->addWidget(label(sslTab, frameText("CA file path:")), 3, 0);
  sslGrid->addWidget(sslCAFilePath, 3, 1);
  sslGrid->addWidget(openCAFileBtn, 3, 2);
  sslGrid->addWidget(label(sslTab, frameText("Client certificate path:")), 4, 0);
  sslGrid->addWidget(sslCCFilePath, 4, 1);
  sslGrid->addWidget(openCCFileBtn, 4, 2);
  sslGrid->addWidget(label(sslTab, frameText("Client key password:")), 5, 0);
  sslGrid->addWidget(sslKeyPassword, 5, 1, 1, 2);
  sslGrid->addItem(vSpacer(), 6, 0, 1, 3);

  // Advanced
  QWidget* advanced = addTab(mongodbTabArea, "mongoTabAdvanced", frameText("Advanced"));
  auto* advGrid = new QGridLayout(advanced);
  mongoshellPath = named(new QLineEdit(advanced), "mongoshellPath");
  addMongoshellPath = dotsButton(advanced, "addMongoshellPath", ":/rsrc/svg/folder-outline.svg");
  mongodumpPath = named(new QLineEdit(advanced), "mongodumpPath");
  addMongodumPath = dotsButton(advanced, "addMongodumPath", ":/rsrc/svg/folder-outline.svg");
  advGrid->addWidget(label(advanced, frameText("Custom mongo shell path:")), 1, 0);
  advGrid->addWidget(mongoshellPath, 1, 1);
  advGrid->addWidget(addMongoshellPath, 1, 2);
  advGrid->addWidget(label(advanced, frameText("Custom mongodump path:")), 2, 0);
  advGrid->addWidget(mongodumpPath, 2, 1);
  advGrid->addWidget(addMongodumPath, 2, 2);
  advGrid->addItem(vSpacer(), 3, 0, 1, 3);

  QWidget* order[] = {mongodbItems,      mongodbItemAdd,        mongodbItemDel,       mongodbTabArea,
                      mongodbUser,       mongodbPassword,       mongodbAuthDB,        mongoConnType,
                      mongodbHost,       mongodbPort,           replicaName,          replicaReadPreference,
                      replicaMemberItems, addReplicaMember,     removeReplicaMember,  editReplicaMember,
                      lineEdit,          spinBox,               sshTunnelOptions,     mongoSSHRemoteAddress,
                      mongoSSHRemotePort, useSSL,               allowInvalidCert,     allowInvalidHostName,
                      sslCAFilePath,     openCAFileBtn,         sslCCFilePath,        openCCFileBtn,
                      sslKeyPassword,    mongoshellPath,        addMongoshellPath,    mongodumpPath,
                      addMongodumPath};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  QMetaObject::connectSlotsByName(this);
}

void MongoDBEngineFrame::setEngineProps(const EngineProps& props) {
  mongodbItems->clear();
  if (props.isEmpty()) return;
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    const QString& key = it.key();
    if (key == QLatin1String("ALL_SETTINGS")) {
      MongoDBConnection read;
      if (readMongoSettings(it.value(), read)) {
        connection = read;
        unreadableSettings.clear();
      } else {
        connection = MongoDBConnection();
        unreadableSettings = it.value();
      }
      showConnection();
      settingsWarning->setVisible(!unreadableSettings.isNull());
      if (!unreadableSettings.isNull()) settingsAtLoad = mongoSettingsText(connectionFromWidgets());
      continue;
    }
    addDatabaseEntryRow(mongodbItems, "MongoDBEngineFrame", key, it.value(), it.value());
  }
}

void MongoDBEngineFrame::showConnection() {
  const MongoDBConnection& c = connection;
  // A stored 0 is the standard port; the direct page's box cannot show it.
  const int port = int(c.Port == 0 ? kMongoDBDefaultPort : c.Port);
  if (c.UseReplica) {
    mongoConnType->setCurrentIndex(2);
    replicaReadPreference->setCurrentIndex(kReadPreferences.indexOf(c.ReadPreference));
    replicaName->setText(c.ReplicaName);
    memberAddresses = c.ReplicaMembers;
    fillReplicaMembers();
  } else if (c.UseSSH) {
    mongoConnType->setCurrentIndex(1);
    mongoSSHRemoteAddress->setText(c.Server);
    mongoSSHRemotePort->setValue(port);
  } else {
    mongoConnType->setCurrentIndex(0);
    mongodbHost->setText(c.Server);
    mongodbPort->setValue(port);
  }
  on_mongoConnType_currentIndexChanged(mongoConnType->currentIndex());
  mongodbUser->setText(c.Username);
  mongodbPassword->setText(c.Password);
  mongodbAuthDB->setText(c.AuthenticationDB);
  mongoshellPath->setText(c.MongoShellPath);
  mongodumpPath->setText(c.MongodumpPath);
  useSSL->setChecked(c.UseSSL);
  if (c.UseSSL) {
    allowInvalidCert->setChecked(c.AllowInvalidCertificate);
    allowInvalidHostName->setChecked(c.AllowInvalidHostname);
    sslCAFilePath->setText(c.ServerSSLPEMPath);
    sslCCFilePath->setText(c.ClientSSLPEMPath);
    sslKeyPassword->setText(c.SSLClientKeyPassword);
  }
  on_useSSL_toggled(c.UseSSL);
}

MongoDBConnection MongoDBEngineFrame::connectionFromWidgets() const {
  MongoDBConnection c = connection;
  c.Username = mongodbUser->text();
  c.Password = mongodbPassword->text();
  c.AuthenticationDB = mongodbAuthDB->text();
  switch (mongoConnType->currentIndex()) {
    case 2: {
      c.UseSSH = false;
      c.UseReplica = true;
      c.ReplicaMembers = memberAddresses;
      const int pref = replicaReadPreference->currentIndex();
      // No entry chosen (a stored value this version does not know): keep that value.
      if (pref >= 0 && pref < kReadPreferences.size()) c.ReadPreference = kReadPreferences[pref];
      c.ReplicaName = replicaName->text();
      break;
    }
    case 1:
      c.UseSSH = true;
      c.UseReplica = false;
      c.Server = mongoSSHRemoteAddress->text();
      c.Port = mongoSSHRemotePort->value();
      break;
    default:
      c.UseSSH = false;
      c.UseReplica = false;
      c.Server = mongodbHost->text();
      c.Port = mongodbPort->value();
      break;
  }
  c.UseSSL = useSSL->isChecked();
  // Without SSL the certificate settings keep what was stored: switching SSL off for
  // a while loses no paths.
  if (c.UseSSL) {
    c.AllowInvalidCertificate = allowInvalidCert->isChecked();
    c.AllowInvalidHostname = allowInvalidHostName->isChecked();
    c.ServerSSLPEMPath = sslCAFilePath->text();
    c.ClientSSLPEMPath = sslCCFilePath->text();
    c.SSLClientKeyPassword = sslKeyPassword->text();
  }
  c.MongoShellPath = mongoshellPath->text();
  c.MongodumpPath = mongodumpPath->text();
  return c;
}

EngineProps MongoDBEngineFrame::getEngineProps() const {
  EngineProps props = itemsToProps(mongodbItems);
  connection = connectionFromWidgets();
  const QString text = mongoSettingsText(connection);
  props.insert(QStringLiteral("ALL_SETTINGS"),
               !unreadableSettings.isNull() && text == settingsAtLoad ? unreadableSettings : text);
  return props;
}

void MongoDBEngineFrame::on_useSSL_toggled(bool on) {
  // Ticked again: the stored certificate settings come back into empty boxes.
  if (on) {
    if (sslCAFilePath->text().isEmpty()) sslCAFilePath->setText(connection.ServerSSLPEMPath);
    if (sslCCFilePath->text().isEmpty()) sslCCFilePath->setText(connection.ClientSSLPEMPath);
    if (sslKeyPassword->text().isEmpty()) sslKeyPassword->setText(connection.SSLClientKeyPassword);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{allowInvalidCert, allowInvalidHostName, sslCAFilePath,
                                                    openCAFileBtn, sslCCFilePath, openCCFileBtn, sslKeyPassword}) {
    w->setEnabled(on);
  }
}

void MongoDBEngineFrame::on_mongodbItemAdd_clicked() {
  auto* dialog = new MongoDBBrowserDialog(this);
  const EngineProps props = getEngineProps();
  QString root;
  switch (mongoConnType->currentIndex()) {
    case 2:
      root = replicaName->text();
      break;
    case 1:
      root = frameText("SSH Tunnel");
      break;
    default:
      root = mongodbHost->text();
      break;
  }
  // getEngineProps has just stored the connection as the widgets show it.
  dialog->setConnection(root, props.value(QStringLiteral("ALL_SETTINGS")), connection.secrets());
  openBrowser(this, dialog);
}

void MongoDBEngineFrame::on_mongodbItemDel_clicked() {
  removeSelectedItems(this, mongodbItems, QStringLiteral("DATABASE"));
}

void MongoDBEngineFrame::pickFileInto(QLineEdit* target, const QString& title) {
  chooseFile(this, title, [target](const QString& file) { target->setText(file); });
}

void MongoDBEngineFrame::on_addMongodumPath_clicked() {
  pickFileInto(mongodumpPath, frameText("Select a custom mongodump binary..."));
}
void MongoDBEngineFrame::on_addMongoshellPath_clicked() {
  pickFileInto(mongoshellPath, frameText("Select a custom mongo shell binary..."));
}
void MongoDBEngineFrame::on_openCAFileBtn_clicked() {
  pickFileInto(sslCAFilePath, frameText("Select a Certificate Authority file..."));
}
void MongoDBEngineFrame::on_openCCFileBtn_clicked() {
  pickFileInto(sslCCFilePath, frameText("Select a .pem file that contains both the TLS/SSL certificate and key."));
}

void MongoDBEngineFrame::on_mongoConnType_currentIndexChanged(int index) {
  connTypeStack->setCurrentIndex(index == 1 ? 1 : index == 2 ? 0 : 2);
}

void MongoDBEngineFrame::fillReplicaMembers() {
  replicaMemberItems->clear();
  for (int i = 0; i < memberAddresses.size(); ++i) {
    auto* row = new QTreeWidgetItem(replicaMemberItems, QStringList{memberAddresses[i]});
    row->setData(0, MemberIndexRole, i);
  }
}

void MongoDBEngineFrame::on_addReplicaMember_clicked() {
  auto* dialog = new AddReplicaMemberDialog(this);
  dialog->setWindowModality(Qt::ApplicationModal);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    if (result == QDialog::Accepted && !dialog->address().isEmpty()) {
      memberAddresses.append(dialog->address());
      fillReplicaMembers();
    }
    dialog->deleteLater();
  });
  dialog->show();
}

void MongoDBEngineFrame::on_editReplicaMember_clicked() {
  const QList<QTreeWidgetItem*> selected = replicaMemberItems->selectedItems();
  if (selected.size() != 1) return;
  const int index = selected[0]->data(0, MemberIndexRole).toInt();
  auto* dialog = new AddReplicaMemberDialog(this);
  dialog->setAddress(selected[0]->text(0));
  dialog->setWindowModality(Qt::ApplicationModal);
  connect(dialog, &QDialog::finished, this, [this, dialog, index](int result) {
    const QString address = dialog->address();
    if (result == QDialog::Accepted && !address.isEmpty() && index >= 0 && index < memberAddresses.size()) {
      memberAddresses[index] = address;
      fillReplicaMembers();
    }
    dialog->deleteLater();
  });
  dialog->show();
}

void MongoDBEngineFrame::on_removeReplicaMember_clicked() {
  QList<int> indexes;
  for (QTreeWidgetItem* row : replicaMemberItems->selectedItems()) indexes << row->data(0, MemberIndexRole).toInt();
  std::sort(indexes.begin(), indexes.end(), std::greater<int>());
  for (int i : indexes) {
    if (i >= 0 && i < memberAddresses.size()) memberAddresses.removeAt(i);
  }
  fillReplicaMembers();
}

void MongoDBEngineFrame::on_sshTunnelOptions_clicked() {
  auto* dialog = new SSHTunnelDialog(this);
  dialog->load(connection.SSH);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    if (result == QDialog::Accepted) connection.SSH = dialog->connection(connection.SSH);
    dialog->deleteLater();
  });
  dialog->show();
}

}  // namespace pellory

// The frame of MongoDB Protected Items ("engine1/mongodb") and its dialogs. The frame
// edits the database selection (rows of "ALL_DATABASES", "DATABASE-" and
// "EXCEPT-DATABASE-" keys) and one MongoDBConnection record, stored as compact JSON
// under "ALL_SETTINGS"; SSHTunnelDialog edits the record's SSH part,
// AddReplicaMemberDialog takes one replica-set member address, and the databases are
// chosen in MongoDBBrowserDialog, which runs "mongodbbrowse" with the settings as its
// whole standard input (they hold passwords, so they never stand among the arguments).
#pragma once

#include <QDialog>
#include <QMenu>
#include <QString>
#include <QStringList>

#include "pellory/editors/mongodbconnection.h"
#include "pellory/editors/sourceengine.h"
#include "pellory/editors/sqlbrowserdialog.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace pellory {

class SSHTunnelDialog : public QDialog {
  Q_OBJECT

 public:
  // Positions of the verification box.
  enum Verification { VerifyKnownHosts = 0, VerifyCustomFile = 1, AllowAnyHostKey = 2 };

  explicit SSHTunnelDialog(QWidget* parent = nullptr);

  void load(const SSHConnection& ssh);
  // The record with the dialog's fields over `base` (which keeps what the dialog does
  // not show).
  SSHConnection connection(const SSHConnection& base) const;

 public slots:
  void on_sshAuthMode_currentIndexChanged(int index);
  void on_sshKnownHostOptions_currentIndexChanged(int index);
  void on_sshKnownHostBrowse_clicked();

 private:
  QLineEdit* sshServer;
  QLineEdit* sshUsername;
  QComboBox* sshAuthMode;
  QLineEdit* sshPassword;
  QPlainTextEdit* sshPrivateKey;
  QComboBox* sshKnownHostOptions;
  QLineEdit* sshKnownHostFilePath;
  QToolButton* sshKnownHostBrowse;
};

class AddReplicaMemberDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AddReplicaMemberDialog(QWidget* parent = nullptr);

  QString address() const;
  void setAddress(const QString& address);

 private:
  QLineEdit* replicaMemberText;
};

class MongoDBBrowserDialog : public SQLBrowserDialog {
  Q_OBJECT

 public:
  explicit MongoDBBrowserDialog(QWidget* parent = nullptr);

  // What the browse connects with: the root row's text, the settings (the whole
  // standard input of the browse) and the secrets they hold, which no error box shows.
  void setConnection(const QString& rootText, const QString& settingsJson, const QStringList& secrets);
  // A failed browse's output reaches the error box without the secrets (a tool may echo
  // its command line).
  void gotCommandFinished(pellory::CommandOutput output) override;

  QUARN_SQL_BROWSER_OPERATIONS

 private:
  QString rootText;
  QString settingsJson;
  QStringList secrets;
};

class MongoDBEngineFrame : public ISourceEngine {
  Q_OBJECT

 public:
  static constexpr int MemberIndexRole = Qt::UserRole + 2;
  // The values of the read-preference entries, in their order.
  static const QStringList kReadPreferences;

  explicit MongoDBEngineFrame(QWidget* parent);
  ~MongoDBEngineFrame() override;

  void setEngineProps(const EngineProps& props) override;
  EngineProps getEngineProps() const override;

 public slots:
  void on_mongodbItemAdd_clicked();
  void on_mongodbItemDel_clicked();
  void on_addMongodumPath_clicked();
  void on_addMongoshellPath_clicked();
  void on_mongoConnType_currentIndexChanged(int index);
  void on_addReplicaMember_clicked();
  void on_removeReplicaMember_clicked();
  void on_editReplicaMember_clicked();
  void on_openCAFileBtn_clicked();
  void on_openCCFileBtn_clicked();
  void on_sshTunnelOptions_clicked();
  void on_useSSL_toggled(bool on);

 private:
  void buildForm();
  void fillReplicaMembers();
  void pickFileInto(QLineEdit* target, const QString& title);
  // The record as the widgets show it, over `connection`.
  MongoDBConnection connectionFromWidgets() const;
  void showConnection();

  // An "ALL_SETTINGS" text that did not read as JSON is kept as it was stored until
  // the user changes the connection: the text, and the settings the widgets showed
  // right after loading it.
  QString unreadableSettings;
  QString settingsAtLoad;
  // The settings as last loaded or stored; fields the current connection type does not
  // show keep their values.
  mutable MongoDBConnection connection;
  QStringList memberAddresses;

  QMenu menu;

  QTreeWidget* mongodbItems;
  QToolButton* mongodbItemAdd;
  QToolButton* mongodbItemDel;
  QAction* actionChoose_tables;
  QAction* actionAdd_all_database_items;
  QAction* actionAdd_single_item_by_name;
  QLabel* settingsWarning;
  QTabWidget* mongodbTabArea;
  QLineEdit* mongodbUser;
  QLineEdit* mongodbPassword;
  QLineEdit* mongodbAuthDB;
  QComboBox* mongoConnType;
  QStackedWidget* connTypeStack;
  QLineEdit* replicaName;
  QComboBox* replicaReadPreference;
  QTreeWidget* replicaMemberItems;
  QToolButton* addReplicaMember;
  QToolButton* removeReplicaMember;
  QToolButton* editReplicaMember;
  QLineEdit* lineEdit;
  QSpinBox* spinBox;
  QPushButton* sshTunnelOptions;
  QLineEdit* mongoSSHRemoteAddress;
  QSpinBox* mongoSSHRemotePort;
  QLineEdit* mongodbHost;
  QSpinBox* mongodbPort;
  QCheckBox* useSSL;
  QCheckBox* allowInvalidCert;
  QCheckBox* allowInvalidHostName;
  QLineEdit* sslCAFilePath;
  QToolButton* openCAFileBtn;
  QLineEdit* sslCCFilePath;
  QToolButton* openCCFileBtn;
  QLineEdit* sslKeyPassword;
  QLineEdit* mongoshellPath;
  QToolButton* addMongoshellPath;
  QLineEdit* mongodumpPath;
  QToolButton* addMongodumPath;
};

}  // namespace pellory

// The frames of the database items: MySQL ("engine1/mysql"), SQL Server ("engine1/mssql")
// and Exchange ("engine1/exchangeedb"). Each lists its database entries in the shared
// list block and picks databases in its browser; the keys are the ones the backup steps
// of those types read.
#pragma once

#include <QMenu>

#include "pellory/editors/sourceengine.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace pellory {

class MySQLEngineFrame : public ISourceEngine {
  Q_OBJECT

 public:
  explicit MySQLEngineFrame(QWidget* parent);

  void setEngineProps(const EngineProps& props) override;
  EngineProps getEngineProps() const override;

 public slots:
  void on_mysqlItemAdd_clicked();
  void on_mysqlItemDel_clicked();
  void on_addMysqldumpPath_clicked();

 private:
  QMenu menu;

  QTreeWidget* mysqlItems;
  QToolButton* mysqlItemAdd;
  QToolButton* mysqlItemDel;
  QAction* actionChoose_databases;
  QAction* actionAdd_all_database_items;
  QAction* actionAdd_single_item_by_name;
  QTabWidget* tabWidget;
  QLineEdit* mysqlUser;
  QLineEdit* mysqlPassword;
  QLineEdit* mysqlHost;
  QSpinBox* mysqlPort;
  QComboBox* mysqlIsolation;
  QLineEdit* mysqldumpPath;
  QToolButton* addMysqldumpPath;
  QLineEdit* extraParams;
  QCheckBox* mysqlSpoolToDisk;
};

class MSSQLEngineFrame : public ISourceEngine {
  Q_OBJECT

 public:
  explicit MSSQLEngineFrame(QWidget* parent);

  void setEngineProps(const EngineProps& props) override;
  EngineProps getEngineProps() const override;

 public slots:
  void on_mssqlAdd_clicked();
  void on_mssqlDel_clicked();

 private:
  QMenu menu;

  QTreeWidget* mssqlItems;
  QToolButton* mssqlAdd;
  QToolButton* mssqlDel;
  QAction* actionChoose_tables;
  QAction* actionAdd_all_database_items;
  QAction* actionAdd_single_item_by_name;
  QLineEdit* lineEdit;  // the server, always "localhost"
  QComboBox* mssqlInstance;
  QComboBox* mssqlAuthType;
  QLineEdit* mssqlUsername;
  QLineEdit* mssqlPassword;
  QComboBox* mssqlBackupType;
};

// The SQL Server instances this computer lists in the registry, each once.
QStringList installedSqlServerInstances();

class ExchangeEDBEngineFrame : public ISourceEngine {
  Q_OBJECT

 public:
  explicit ExchangeEDBEngineFrame(QWidget* parent);

  void setEngineProps(const EngineProps& props) override;
  EngineProps getEngineProps() const override;

 public slots:
  void on_exchangeEdbAdd_clicked();
  void on_exchangeEdbDel_clicked();

 private:
  QMenu menu;

  QTreeWidget* exchangeEdbItems;
  QToolButton* exchangeEdbAdd;
  QToolButton* exchangeEdbDel;
  QAction* actionChoose_tables;
  QAction* actionAdd_all_database_items;
  QAction* actionAdd_single_item_by_name;
  QComboBox* exchangeEdbMode;
};

}  // namespace pellory

// The check list in which a database or virtual-machine frame chooses what its Protected
// Item backs up. The dialog runs one browse action of torvik, lists what it printed
// under one root row that stands for "everything", and on OK rewrites the frame's item
// selection keys, for the prefix P of the subclass ("DATABASE" or "VM"):
//
//   "ALL_" + P + "S" = "1"             the root row is checked
//   "EXCEPT-" + P + "-" + n = key      a child left unchecked under a checked root
//   P + "-" + n = key                  a child checked singly
//   "DisplayName" + key = name         every listed item (subclasses with display names)
//
// n counts from 0 in child-row order on every confirm. A frame builds a subclass with
// itself as parent, gives it what it connects with and hands both to openBrowser; only
// an accepted dialog changes the frame's map.
#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

#include "pellory/core/commandworker.h"

class QDialogButtonBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pellory {

class ISourceEngine;

class SQLBrowserDialog : public QDialog {
  Q_OBJECT

 public:
  // Column-0 role of a child row: the item's key as the browse action printed it.
  static constexpr int BrowseKeyRole = Qt::UserRole + 1;

  explicit SQLBrowserDialog(QWidget* parent = nullptr);
  ~SQLBrowserDialog() override;

 public slots:
  // A finished browse: an error box and a rejected dialog on failure, else the list.
  virtual void gotCommandFinished(pellory::CommandOutput output);
  // Starts the subclass's browse action (through startBrowse).
  virtual void on_refreshBtn_clicked() = 0;
  // A change of the root row's check mark, made by the user, goes to every child.
  void on_itemArea_itemChanged(QTreeWidgetItem* item, int column);

 public:
  // Text of the root row.
  virtual QString rootLabel() const = 0;
  // Writes the checked rows into an EngineProps map (writeSelection with or without
  // display names).
  virtual void applySelection(QMap<QString, QString>& props) = 0;
  // Reads the output into browsedItems; false when it failed (it has reported the
  // failure and rejected the dialog).
  virtual bool parseBrowseResult(const pellory::CommandOutput& output) = 0;
  // "DATABASE" or "VM".
  virtual QString itemKeyPrefix() const = 0;
  // Plural name of the listed things, for the label and the error messages.
  virtual QString browseTitle() const = 0;

  // The check marks to start from: the selection keys of a frame's map (see the top of
  // this file); the list shows them once a browse has listed the items.
  void takeSelectionFrom(const QMap<QString, QString>& props);
  // "Select %1 to back up..." and the enabled state of the refresh button, the list and
  // OK.
  void setReady(bool ready);
  // The shared output reading: one JSON object of item key -> display text.
  bool parseItemMap(const pellory::CommandOutput& output);
  // The check marks of the list into allSelected, selectedKeys and excludedKeys; with
  // no list nothing changes.
  void collectChecked();
  // Replaces the selection keys of the map (see the top of this file); every other key
  // is kept.
  void writeSelection(QMap<QString, QString>& props, bool withDisplayNames);

 protected:
  // Runs one browse: the command through the dispatcher, the spinner over the list and
  // the controls disabled until the result is in.
  void startBrowse(const pellory::CommandInput& input);

 private:
  // The selection: seeded by openBrowser from the frame's map, then read from the list.
  QStringList selectedKeys;
  QStringList excludedKeys;
  CommandWorkerDispatcher dispatcher;
  bool allSelected = false;
  // Set while the dialog itself sets check marks, so that they do not propagate.
  bool updatingChecks = false;
  // The last browse result: item key -> display text, in key order.
  QMap<QString, QString> browsedItems;

  QLabel* label;
  QToolButton* refreshBtn;
  QTreeWidget* itemArea;
  QDialogButtonBox* buttonBox;
};

// The operations every browser defines, and the command its refresh runs.
#define QUARN_SQL_BROWSER_OPERATIONS                                            \
  void on_refreshBtn_clicked() override;                                        \
  QString rootLabel() const override;                                           \
  void applySelection(QMap<QString, QString>& props) override;                  \
  bool parseBrowseResult(const pellory::CommandOutput& output) override;        \
  QString itemKeyPrefix() const override;                                       \
  QString browseTitle() const override;                                         \
  pellory::CommandInput browseCommand() const;

// SQL Server databases of one local instance ("mssqlbrowse", run elevated).
class MSSQLBrowserDialog : public SQLBrowserDialog {
  Q_OBJECT

 public:
  using SQLBrowserDialog::SQLBrowserDialog;

  // The instance the browse logs in to.
  struct Instance {
    QString name;
    QString authMode;  // "windows" or "native"
    QString username;
    QString password;  // goes only on the child's standard input
  };
  void setInstance(const Instance& instance) { instance_ = instance; }

  QUARN_SQL_BROWSER_OPERATIONS

 private:
  Instance instance_;
};

// MySQL databases of one server ("mysqlbrowse").
class MySQLBrowserDialog : public SQLBrowserDialog {
  Q_OBJECT

 public:
  using SQLBrowserDialog::SQLBrowserDialog;

  // The server the browse logs in to.
  struct Server {
    QString host;
    int port = 3306;
    QString username;
    QString password;  // goes only on the child's standard input
  };
  void setServer(const Server& server) { server_ = server; }

  QUARN_SQL_BROWSER_OPERATIONS

 private:
  Server server_;
};

// Exchange databases of the organization ("edb-browse"): GUID -> name.
class ExchangeEDBBrowserDialog : public SQLBrowserDialog {
  Q_OBJECT

 public:
  using SQLBrowserDialog::SQLBrowserDialog;

  QUARN_SQL_BROWSER_OPERATIONS
};

// Hyper-V virtual machines of this host ("hv-browse", run elevated): ID -> name.
class HyperVBrowserDialog : public SQLBrowserDialog {
  Q_OBJECT

 public:
  using SQLBrowserDialog::SQLBrowserDialog;

  QUARN_SQL_BROWSER_OPERATIONS
};

// Seeds the dialog from the frame's map, connects its end to browserFinished, shows it
// application-modal without blocking and starts the first browse.
void openBrowser(ISourceEngine* frame, SQLBrowserDialog* dialog);
// The end of a browser: accepted, its selection goes into the frame's map; in every case
// the dialog is deleted later.
void browserFinished(SQLBrowserDialog* dialog, ISourceEngine* frame, int result);

}  // namespace pellory

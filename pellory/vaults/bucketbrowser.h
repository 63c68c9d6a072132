// Lists the buckets of a cloud storage account, makes new ones, and gives the chosen
// bucket's name to its opener (the text of the tree's current row once accepted). The
// provider's subclass runs the listing and the creation; the B2 one runs torvik's
// "b2-list-buckets" and "b2-create-bucket" with the key pair as their whole standard
// input, so that the keys never stand among the child's arguments.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "pellory/core/commandworker.h"

class QDialogButtonBox;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace pellory::vaults {

class CloudBucketBrowserDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CloudBucketBrowserDialog(QWidget* parent = nullptr);

  virtual void listBuckets() = 0;
  virtual void createBucket(const QString& name) = 0;

  // Ready: the buttons and the list enabled; busy: disabled, a spinner over the list.
  // Either way the list is emptied.
  void setReady(bool ready);
  bool isReady() const { return ready; }
  // The bucket of the list's current row; empty when no row is current.
  QString chosenBucket() const;

 public slots:
  void on_refresh_clicked();
  void on_addNew_clicked();

 protected:
  // Lists the buckets in place of what the list held, ready for a choice.
  void showBuckets(const QStringList& names);

 private:
  QPushButton* addNew = nullptr;
  QToolButton* refresh = nullptr;
  QTreeWidget* treeWidget = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
  bool ready = true;
};

class B2BucketBrowserDialog : public CloudBucketBrowserDialog {
  Q_OBJECT

 public:
  B2BucketBrowserDialog(QWidget* parent, const QString& keyId, const QString& applicationKey);

  void listBuckets() override;
  void createBucket(const QString& name) override;

 private:
  CommandInput command(const QStringList& action) const;
  void listed(const CommandOutput& out);

  QString keyId;
  QString applicationKey;
};

}  // namespace pellory::vaults

/*
 * Moves a bucket chooser between a busy and a ready state around commands whose results come back
 * through callbacks. The base dialog owns the widgets and turns busy before it asks its subclass
 * to list or create; showBuckets makes it ready again with the names it is given. In the B2
 * subclass a creation is followed by a new listing whatever its outcome, so both paths end in
 * listed(). A listing that fails closes the dialog as rejected.
 */
#include "pellory/vaults/bucketbrowser.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeWidget>

#include "pellory/dialogs.h"
#include "pellory/core/outputreaders.h"
#include "pellory/vaults/runonce.h"
#include "pellory/widgets.h"

namespace pellory::vaults {
namespace {

// Two translation contexts: t for the base dialog's texts, tb for the B2 error texts. A text moved
// from one class to the other needs the other helper, or its translation is no longer found.
QString t(const char* text) { return QCoreApplication::translate("CloudBucketBrowserDialog", text); }
QString tb(const char* text) { return QCoreApplication::translate("B2BucketBrowserDialog", text); }

// Standard output, then standard error.
QString details(const CommandOutput& out) { return outputDetails(out.stdoutBytes, out.stderrBytes); }

}  // namespace

// Builds the widgets but starts no listing; until one is asked for, the dialog counts as ready
// over an empty list.
CloudBucketBrowserDialog::CloudBucketBrowserDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CloudBucketBrowserDialog"));
  resize(334, 375);
  setWindowTitle(t("Browse..."));
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  addNew = new QPushButton(t("Add new..."), this);
  addNew->setObjectName(QStringLiteral("addNew"));
  grid->addWidget(addNew, 1, 0);
  grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
  refresh = new QToolButton(this);
  refresh->setObjectName(QStringLiteral("refresh"));
  refresh->setAutoRaise(true);
  refresh->setIcon(QIcon(QStringLiteral(":/rsrc/svg/refresh.svg")));
  grid->addWidget(refresh, 1, 2);
  treeWidget = new QTreeWidget(this);
  treeWidget->setObjectName(QStringLiteral("treeWidget"));
  treeWidget->setColumnCount(1);
  treeWidget->setHeaderLabels({t("Bucket")});
  treeWidget->setHeaderHidden(true);
  treeWidget->setIndentation(0);
  treeWidget->setRootIsDecorated(false);
  grid->addWidget(treeWidget, 2, 0, 1, 3);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  grid->addWidget(buttonBox, 3, 0, 1, 3);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Ties on_refresh_clicked and on_addNew_clicked to the children named "refresh" and "addNew".
  // The object names must therefore be set before this call, and renaming one without its slot
  // leaves the button without effect.
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
}

void CloudBucketBrowserDialog::setReady(bool r) {
  ready = r;
  refresh->setEnabled(r);
  addNew->setEnabled(r);
  treeWidget->setEnabled(r);
  treeWidget->clear();
  if (r) {
    hideWaitingSpinner(treeWidget);
  } else {
    showWaitingSpinner(treeWidget);
  }
}

QString CloudBucketBrowserDialog::chosenBucket() const {
  const QTreeWidgetItem* current = treeWidget->currentItem();
  return current ? current->text(0) : QString();
}

void CloudBucketBrowserDialog::showBuckets(const QStringList& names) {
  // Must come before the rows are added, because setReady clears the tree.
  setReady(true);
  for (const QString& name : names) {
    auto* row = new QTreeWidgetItem(treeWidget);
    row->setText(0, name);
  }
}

void CloudBucketBrowserDialog::on_refresh_clicked() {
  // Nothing here ends the busy state: listBuckets must lead to showBuckets or close the dialog.
  setReady(false);
  listBuckets();
}

void CloudBucketBrowserDialog::on_addNew_clicked() {
  bool ok = false;
  const QString name = QInputDialog::getText(this, t("Bucket"), t("Enter new bucket name:"), QLineEdit::Normal,
                                             QString(), &ok, windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // Cancel and an empty name both leave before the busy state is set, so the present list and its
  // current row stay.
  if (!ok || name.isEmpty()) return;
  setReady(false);
  createBucket(name);
}

B2BucketBrowserDialog::B2BucketBrowserDialog(QWidget* parent, const QString& id, const QString& key)
    : CloudBucketBrowserDialog(parent), keyId(id), applicationKey(key) {}

// For the key ID "abc" and the key "xyz", a listing gets the arguments cmd -Action b2-list-buckets
// -ValidateConfig=false and the seven input bytes "abc", a line feed, "xyz".
CommandInput B2BucketBrowserDialog::command(const QStringList& action) const {
  CommandInput in;
  in.args = QStringList{QStringLiteral("cmd"), QStringLiteral("-Action")} + action;
  // The key pair is the whole input: no account password, no final line feed.
  in.stdinBytes = keyId.toUtf8() + '\n' + applicationKey.toUtf8();
  return in;
}

void B2BucketBrowserDialog::listBuckets() {
  runOnce(this, command({QStringLiteral("b2-list-buckets"), QStringLiteral("-ValidateConfig=false")}),
          [this](const CommandOutput& out) { listed(out); });
}

void B2BucketBrowserDialog::listed(const CommandOutput& out) {
  const QString failed = tb("Couldn't retrieve list of buckets.");
  // A non-zero exit code is reported with the command's own output, unreadable output of a
  // successful run with the parser's message. Either way reject() ends the dialog, which would
  // otherwise stay busy.
  if (out.exitCode != 0) {
    showErrorBox(failed, details(out), this);
    reject();
    return;
  }
  QString error;
  const std::optional<QStringList> names = readBucketNames(out.stdoutBytes, error);
  if (!names) {
    showErrorBox(failed, error, this);
    reject();
    return;
  }
  showBuckets(*names);
}

void B2BucketBrowserDialog::createBucket(const QString& name) {
  runOnce(this,
          command({QStringLiteral("b2-create-bucket"), QStringLiteral("-Path"), name,
                   QStringLiteral("-ValidateConfig=false")}),
          [this](const CommandOutput& out) {
            // No return after the error: the dialog is still busy from on_addNew_clicked, and the
            // listing that follows is what enables it again.
            if (out.exitCode != 0) showErrorBox(tb("Couldn't create bucket."), details(out), this);
            listBuckets();
          });
}

}  // namespace pellory::vaults

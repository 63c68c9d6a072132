/*
 * Shows a dialog that lists the account's storage providers, requests a vault from the chosen one
 * and fetches the profile again. Each step is a child command started through runOnce, whose
 * output comes back to a member function that either starts the next step or ends the dialog. The
 * list fills the combo box, Ok sends the request, its success starts the profile fetch, and that
 * one's success accepts the dialog. A failure in any of them shows an error box and closes the
 * dialog. "Custom..." leaves this chain out and accepts at once with a flag set.
 */
#include "pellory/vaults/requestdestination.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "pellory/dialogs.h"
#include "pellory/core/outputreaders.h"
#include "pellory/core/profilemanager.h"
#include "pellory/vaults/runonce.h"
#include "pellory/widgets.h"

namespace pellory::vaults {
namespace {

// Looks texts up in the dialog's own translation context, so the free helpers below, which have no
// tr(), find the same entries as the class.
QString t(const char* text) { return QCoreApplication::translate("RequestDestinationDialog", text); }

// Standard error, then standard output.
QString details(const CommandOutput& out) { return outputDetails(out.stderrBytes, out.stdoutBytes); }

// The JSON answer of a child; a failed child or an answer that is no JSON shows its
// error box and closes the dialog (which rejects it).
bool childFailed(QDialog* dialog, const CommandOutput& out, const QString& failed) {
  // Only the exit code decides: a child that ends with 0 but writes to standard error still counts
  // as successful.
  if (out.exitCode == 0) return false;
  showErrorBox(failed, details(out), dialog);
  dialog->close();
  return true;
}

// An answer that is no JSON shows the parser's error.
void invalidAnswer(QDialog* dialog, const QString& error) {
  showErrorBox(t("Invalid response from the server."), error, dialog);
  dialog->close();
}

// Checks the exit code before parsing, since a failed child's output need not be JSON. On false
// the dialog is already closing and the caller must only return; doc is to be used on true alone.
bool readAnswer(QDialog* dialog, const CommandOutput& out, const QString& failed, QJsonDocument* doc) {
  if (childFailed(dialog, out, failed)) return false;
  QJsonParseError error;
  *doc = QJsonDocument::fromJson(out.stdoutBytes, &error);
  if (error.error != QJsonParseError::NoError) {
    invalidAnswer(dialog, error.errorString());
    return false;
  }
  return true;
}

}  // namespace

RequestDestinationDialog::RequestDestinationDialog(const SessionCredentials& c, QWidget* parent)
    : QDialog(parent), credentials(c) {
  setObjectName(QStringLiteral("RequestDestinationDialog"));
  resize(439, 128);
  setWindowTitle(t("Add Storage Vault"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  auto* column = new QVBoxLayout;
  column->setObjectName(QStringLiteral("verticalLayout"));
  label = new QLabel(t("Request a new Storage Vault from your storage provider:"), this);
  label->setObjectName(QStringLiteral("label"));
  column->addWidget(label);
  auto* choice = new QHBoxLayout;
  choice->setObjectName(QStringLiteral("horizontalLayout"));
  destinationOptions = new QComboBox(this);
  destinationOptions->setObjectName(QStringLiteral("destinationOptions"));
  destinationOptions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  choice->addWidget(destinationOptions);
  pushButton = new QPushButton(this);
  pushButton->setObjectName(QStringLiteral("pushButton"));
  pushButton->setIcon(QIcon(QStringLiteral(":/rsrc/svg/refresh.svg")));
  choice->addWidget(pushButton);
  column->addLayout(choice);
  column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  grid->addLayout(column, 0, 0);
  auto* bottom = new QHBoxLayout;
  bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
  customButton = new QPushButton(t("Custom..."), this);
  customButton->setObjectName(QStringLiteral("customButton"));
  bottom->addWidget(customButton);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  bottom->addWidget(buttonBox);
  grid->addLayout(bottom, 3, 0);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &RequestDestinationDialog::onAcceptButtonClicked);
  // Connects on_pushButton_clicked and on_customButton_clicked by object name, so it has to run
  // after the children are named. The button box is connected by hand above because its slots do
  // not follow that naming.
  QMetaObject::connectSlotsByName(this);
  if (ProfileManager::instance()->profile().Policy.PreventAddCustomStorageVault) customButton->hide();
  prepareDialog(this);
}

// Puts "cmd -Action" before the action and its arguments. The password travels on standard input
// and so stays out of the argument list; each caller has to add "-PasswordOnStdin" itself.
void RequestDestinationDialog::run(const QStringList& action,
                                   void (RequestDestinationDialog::*done)(const CommandOutput&)) {
  CommandInput in;
  in.args = QStringList{QStringLiteral("cmd"), QStringLiteral("-Action")} + action;
  in.stdinBytes = credentials.Password.toUtf8();
  start(in, done);
}

// Binds the member function to this dialog, so that each step can name its successor as a plain
// member pointer.
void RequestDestinationDialog::start(const CommandInput& input,
                                     void (RequestDestinationDialog::*done)(const CommandOutput&)) {
  runOnce(this, input, [this, done](const CommandOutput& out) { (this->*done)(out); });
}

// Refresh and the combo box stay disabled until the list is in, which prevents a second listing
// beside the first. "Loading..." is only a placeholder row without a provider id.
void RequestDestinationDialog::on_pushButton_clicked() {
  pushButton->setEnabled(false);
  destinationOptions->setEnabled(false);
  destinationOptions->clear();
  destinationOptions->addItem(t("Loading..."));
  run({QStringLiteral("list-storage-providers"), QStringLiteral("-Username"), credentials.Username,
       QStringLiteral("-Server"), credentials.Server, QStringLiteral("-PasswordOnStdin")},
      &RequestDestinationDialog::onRecievedDestinationInformation);
}

// The failure paths return without enabling the controls again, because the dialog is closing by
// then.
void RequestDestinationDialog::onRecievedDestinationInformation(const CommandOutput& out) {
  if (childFailed(this, out, t("Couldn't load Storage Vaults from the server."))) return;
  QString error;
  const std::optional<QList<QPair<QString, QString>>> providers = readStorageProviders(out.stdoutBytes, error);
  if (!providers) return invalidAnswer(this, error);
  destinationOptions->clear();
  // The name is what the user sees; the id is kept as the row's data, where onAcceptButtonClicked
  // reads it for the request.
  for (const auto& [id, name] : *providers) destinationOptions->addItem(name, id);
  destinationOptions->setEnabled(true);
  pushButton->setEnabled(true);
}

void RequestDestinationDialog::onAcceptButtonClicked() {
  // Disables the whole box, Cancel included, so that the request can be neither sent twice nor
  // left by that button while it runs.
  buttonBox->setEnabled(false);
  pushButton->setEnabled(false);
  const QString provider = destinationOptions->currentData().toString();
  run({QStringLiteral("request-storage"), QStringLiteral("-Username"), credentials.Username,
       QStringLiteral("-Server"), credentials.Server, QStringLiteral("-StorageProvider"), provider,
       QStringLiteral("-PasswordOnStdin")},
      &RequestDestinationDialog::onRecievedRequestResponse);
}

// Only the exit code of the request matters, its answer is not read. The new vault reaches the
// caller through the profile fetched next.
void RequestDestinationDialog::onRecievedRequestResponse(const CommandOutput& out) {
  if (out.exitCode != 0) {
    showErrorBox(t("Failed to add Storage Vault."), details(out), this);
    close();
    return;
  }
  start(makeGetProfileCommand(credentials), &RequestDestinationDialog::onRecievedUpdatedProfile);
}

void RequestDestinationDialog::onRecievedUpdatedProfile(const CommandOutput& out) {
  QJsonDocument doc;
  if (!readAnswer(this, out, t("Failed to refresh Storage Vaults."), &doc)) return;
  // Filled before accept(), so the caller can read fetchedProfile() as soon as the dialog returns.
  profile.fromJson(doc.object());
  accept();
}

void RequestDestinationDialog::on_customButton_clicked() {
  // Set before accept(), because the caller tells the two kinds of acceptance apart by this flag
  // alone.
  customRequested = true;
  accept();
}

}  // namespace pellory::vaults

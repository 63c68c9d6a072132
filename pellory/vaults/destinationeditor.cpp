/*
 * Edits a private copy of a vault record: loadFromConfig copies the record into the widgets,
 * saveToConfig copies the widgets back. The constructor only builds the tabs and applies the
 * account policy, so the owner must load before saving, or blank widgets would overwrite the
 * record. Accepting the dialog doesn't save by itself; the owner calls saveToConfig and then reads
 * the copy. Default retention is the exception to this path: its own editor's result is written
 * straight into the copy.
 */
#include "pellory/vaults/destinationeditor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/editors/commandeditor.h"
#include "pellory/editors/retentioneditor.h"
#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"
#include "pellory/vaults/destinationlocation.h"

namespace pellory::vaults {
namespace {

QString t(const char* text) { return QCoreApplication::translate("DestinationEditorDialog", text); }

// The mask of a stored vault key: its length says nothing about the key.
constexpr char kKeyMask[] = "00000000-0000-0000-0000-000000000000";

// The tab widget takes ownership of the page, so callers need only fill it.
QWidget* tab(QTabWidget* tabs, const char* name, const QString& title) {
  auto* page = new QWidget(tabs);
  page->setObjectName(QLatin1String(name));
  tabs->addTab(page, title);
  return page;
}

// A ticked box that can't be changed. It states a fact about how data is stored and isn't tied to
// any field of the vault.
QCheckBox* shownOnly(QWidget* parent, const char* name) {
  auto* box = new QCheckBox(t("Enabled"), parent);
  box->setObjectName(QLatin1String(name));
  box->setChecked(true);
  box->setEnabled(false);
  return box;
}

}  // namespace

// Builds all the tabs from code. Of the vault itself only the storage type is used here, for the
// location frame; the rest waits for loadFromConfig.
DestinationEditorDialog::DestinationEditorDialog(const DestinationConfig& d, QWidget* parent)
    : QDialog(parent), destination(d) {
  setObjectName(QStringLiteral("DestinationEditorDialog"));
  resize(432, 312);
  setWindowTitle(t("Storage Vault"));
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout_2"));
  tabWidget = new QTabWidget(this);
  tabWidget->setObjectName(QStringLiteral("tabWidget"));
  tabWidget->setTabShape(QTabWidget::Rounded);
  outer->addWidget(tabWidget);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  // Kept as a member because applyEditPolicy enables or disables it and sets its tooltip.
  saveButton = buttonBox->button(QDialogButtonBox::Save);
  saveButton->setObjectName(QStringLiteral("saveButton"));
  outer->addWidget(buttonBox);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // General.
  QWidget* general = tab(tabWidget, "destinationTab", t("General"));
  auto* generalGrid = new QGridLayout(general);
  generalGrid->setObjectName(QStringLiteral("gridLayout_2"));
  auto* rows = new QGridLayout;
  rows->setObjectName(QStringLiteral("gridLayout_4"));
  generalGrid->addLayout(rows, 0, 0);
  auto* nameLabel = new QLabel(t("Name:"), general);
  nameLabel->setObjectName(QStringLiteral("label"));
  descriptionBox = new QLineEdit(general);
  descriptionBox->setObjectName(QStringLiteral("descriptionBox"));
  rows->addWidget(nameLabel, 0, 0);
  rows->addWidget(descriptionBox, 0, 1, 1, 2);
  auto* retentionLabel = new QLabel(t("Retention:"), general);
  retentionLabel->setObjectName(QStringLiteral("label_26"));
  // A placeholder that loadFromConfig replaces with the policy's text.
  retentionText = new QLabel(QStringLiteral("#"), general);
  retentionText->setObjectName(QStringLiteral("retentionText"));
  retentionText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  retentionButton = new QPushButton(t("Change..."), general);
  retentionButton->setObjectName(QStringLiteral("retentionButton"));
  rows->addWidget(retentionLabel, 1, 0);
  rows->addWidget(retentionText, 1, 1);
  rows->addWidget(retentionButton, 1, 2);
  auto* retentionNote = new QLabel(t("Retention policy applies individually for each Protected Item backed up inside "
                                     "this Storage Vault. Retention policies may be overridden for each Protected "
                                     "Item."),
                                   general);
  retentionNote->setObjectName(QStringLiteral("label_27"));
  retentionNote->setStyleSheet(QStringLiteral("color:#999;"));
  retentionNote->setWordWrap(true);
  rows->addWidget(retentionNote, 2, 1, 1, 2);
  rows->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1, 1, 2);

  // Storage.
  QWidget* storage = tab(tabWidget, "dataStorageTab", t("Storage"));
  auto* storageGrid = new QGridLayout(storage);
  storageGrid->setObjectName(QStringLiteral("gridLayout_8"));
  const UserPolicy& policy = ProfileManager::instance()->profile().Policy;
  // The frame is given the vault's own type along with the policy's provider limits, so that an
  // existing vault keeps its type on offer even when the policy no longer lists it. It starts
  // without a parent; adding it to the grid below gives it one.
  locationFrame = new DestinationLocationFrame(quint64(destination.location.DestinationType),
                                               policy.StorageVaultProviders, QIcon(applicationIconPath()),
                                               productName(), nullptr);
  storageGrid->addWidget(locationFrame, 0, 0);

  // Command.
  QWidget* commands = tab(tabWidget, "commandTab", t("Command"));
  auto* commandGrid = new QGridLayout(commands);
  commandGrid->setObjectName(QStringLiteral("gridLayout_7"));
  commandEditor = new CommandEditor(commands);
  commandEditor->setObjectName(QStringLiteral("commandEditor"));
  commandGrid->addWidget(commandEditor, 0, 0);

  // Encryption: how the data is stored, shown only.
  QWidget* encryption = tab(tabWidget, "encryptionTab", t("Encryption"));
  auto* encryptionGrid = new QGridLayout(encryption);
  encryptionGrid->setObjectName(QStringLiteral("gridLayout_10"));
  auto* form = new QFormLayout;
  form->setObjectName(QStringLiteral("formLayout_8"));
  encryptionGrid->addLayout(form, 0, 0);
  QCheckBox* compression = shownOnly(encryption, "checkBox_2");
  QCheckBox* deduplication = shownOnly(encryption, "checkBox_3");
  QCheckBox* encrypted = shownOnly(encryption, "checkBox");
  form->addRow(t("Compression:"), compression);
  form->addRow(t("Deduplication:"), deduplication);
  form->addRow(t("Encryption:"), encrypted);
  // Left empty here; loadFromConfig writes either the time of initialization or "No".
  encryptionInitialisedLabel = new QLabel(encryption);
  encryptionInitialisedLabel->setObjectName(QStringLiteral("encryptionInitialisedLabel"));
  form->addRow(t("Initialized:"), encryptionInitialisedLabel);
  encryptionKey = new QLineEdit(encryption);
  encryptionKey->setObjectName(QStringLiteral("encryptionKey"));
  encryptionKey->setEnabled(false);
  form->addRow(t("Key:"), encryptionKey);

  // Sets the Tab key's path by hand, following the order in which the fields are laid out.
  setTabOrder(tabWidget, descriptionBox);
  setTabOrder(descriptionBox, retentionButton);
  setTabOrder(retentionButton, compression);
  setTabOrder(compression, deduplication);
  setTabOrder(deduplication, encrypted);
  setTabOrder(encrypted, encryptionKey);

  // Connects the two on_... slots through the object names "descriptionBox" and "retentionButton",
  // so it must follow the naming of both widgets.
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
  tabWidget->setCurrentIndex(0);
  // No text has changed yet, so the slot is called by hand to give the window its first title.
  on_descriptionBox_textChanged(descriptionBox->text());
  // Treats the vault as an existing one until the owner says otherwise; a creation flow calls
  // applyEditPolicy(true) afterwards.
  applyEditPolicy(false);
  // Kept out of applyEditPolicy, which never touches this button, so enforced retention stays
  // locked for new and existing vaults alike.
  if (policy.EnforceStorageVaultRetention) retentionButton->setEnabled(false);
}

// Can be called again with another answer: both the button's state and its tooltip are set on each
// call, so a tooltip from an earlier refusal doesn't linger. Only the flag that fits the kind of
// vault counts; a ban on adding vaults leaves Save enabled for an existing one.
void DestinationEditorDialog::applyEditPolicy(bool newVault) {
  isNew = newVault;
  const UserPolicy& p = ProfileManager::instance()->profile().Policy;
  const bool prevented = isNew ? p.PreventAddCustomStorageVault : p.PreventEditStorageVault;
  saveButton->setEnabled(!prevented);
  saveButton->setToolTip(prevented ? t("Unauthorized to make changes.") : QString());
}

void DestinationEditorDialog::on_descriptionBox_textChanged(const QString&) {
  const QString name = descriptionBox->text();
  // "Office NAS" gives "Office NAS | Storage Vault", an empty name just "Storage Vault". Both
  // values go into one arg() call, so a name that itself contains "%2" is shown as typed; chained
  // calls would replace it.
  setDialogTitle(this, name.isEmpty() ? t("Storage Vault") : QStringLiteral("%1 | %2").arg(name, t("Storage Vault")));
}

// Overwrites what the widgets hold, so edits not yet taken over by saveToConfig are lost.
void DestinationEditorDialog::loadFromConfig() {
  descriptionBox->setText(destination.Description);
  locationFrame->setLocation(destination.location);
  commandEditor->setCommands(destination.PreExec, destination.PostExec);
  encryptionInitialisedLabel->setText(
      destination.RepoInitTimestamp != 0
          ? formatDateTime(QDateTime::fromSecsSinceEpoch(destination.RepoInitTimestamp))
          : t("No"));
  // The stored key never reaches the widget: a fixed 36-character mask is shown as password dots
  // in its place. The echo mode is set in both branches because the function can run more than
  // once on the same dialog.
  if (!destination.EncryptedEncryptionKey.isEmpty()) {
    encryptionKey->setEchoMode(QLineEdit::Password);
    encryptionKey->setText(QLatin1String(kKeyMask));
  } else {
    encryptionKey->setEchoMode(QLineEdit::Normal);
    encryptionKey->setText(t("Automatic"));
  }
  retentionText->setText(retentionPolicyText(destination.DefaultRetention));
}

// Writes only what the widgets can edit. Other fields, such as the storage limits and the
// encryption key, keep the values the vault was given with, and retention is already up to date in
// the copy.
void DestinationEditorDialog::saveToConfig() {
  destination.PreExec = commandEditor->preCommands();
  destination.PostExec = commandEditor->postCommands();
  // Replaces the location as a whole, so settings of a storage type the user switched away from
  // don't survive.
  destination.location = locationFrame->location();
  destination.Description = descriptionBox->text();
  // Read once, so that a vault without a creation time gets exactly the same value for both times.
  // An existing creation time is left alone.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  destination.ModifyTime = now;
  if (destination.CreateTime == 0) destination.CreateTime = now;
}

void DestinationEditorDialog::on_retentionButton_clicked() {
  auto* editor = new RetentionPolicyEditor(this);
  editor->setPolicy(destination.DefaultRetention);
  editor->setWindowModality(Qt::ApplicationModal);
  connect(editor, &QDialog::finished, this, [this, editor](int result) {
    if (result == QDialog::Accepted) {
      // The order matters. Pending edits are first saved into the copy, because loadFromConfig
      // refills every widget from it; without this step a name typed before the click would be
      // lost. The new policy is set in between, so that the reload shows its text. A cancelled
      // editor changes nothing.
      saveToConfig();
      destination.DefaultRetention = editor->policy();
      loadFromConfig();
    }
    editor->deleteLater();
  });
  editor->show();
}

}  // namespace pellory::vaults

/*
 * Builds and runs the form for choosing where a storage vault keeps its data, and converts between
 * that form and a DestinationLocation record. DestinationLocationFrame creates a page for each
 * kind of storage, wires its slots by object name, then fills the type combo with the kinds the
 * provider policy allows; the combo's entry decides which page is shown. setLocation() spreads a
 * record over the pages, and location() builds a new record from the shown page alone. A spanned
 * location holds further locations as SpanTargetItem rows, each edited in a
 * DestinationLocationDialog that wraps another frame. A saved network share password is tied to
 * the share it came with and is dropped when the path moves to another share.
 */
#include "pellory/vaults/destinationlocation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libquarn/storage/ftp/defaults.h"
#include "pellory/dialogs.h"
#include "pellory/editors/networkpaths.h"
#include "pellory/vaults/bucketbrowser.h"
#include "pellory/widgets.h"

namespace pellory::vaults {
namespace {

// The SFTP verification box: the account's known_hosts files, or a file of one's own.
constexpr int kKnownHostsCustom = 1;

// Looks text up in the frame's translation context, so the free functions and the caption tables
// share the one context. A table holds plain literals and passes each through here when its row is
// built.
QString t(const char* text) { return QCoreApplication::translate("DestinationLocationFrame", text); }

// The Azure realms offered, public cloud first; and the identity endpoints of two Swift
// hosting providers.
constexpr const char* kAzureRealms[] = {"core.windows.net", "core.cloudapi.de", "core.chinacloudapi.cn",
                                        "core.usgovcloudapi.net"};
// These only fill the drop-down of the endpoint box, which is editable, so an address outside the
// lists can still be typed.
constexpr const char* kRackspaceEndpoints[] = {"https://auth.api.rackspacecloud.com/v1.0",
                                               "https://lon.auth.api.rackspacecloud.com/v1.0",
                                               "https://identity.api.rackspacecloud.com/v2.0"};
constexpr const char* kMemsetEndpoints[] = {"https://auth.storage.memset.com/v1.0",
                                            "https://auth.storage.memset.com/v2.0"};

// Shown in place of a stored share password whose format is not 0, because that text is not the
// plain password. While the password is kept for its share, location() copies storedPassword and
// not the text of the box.
constexpr char kMaskedPassword[] = "********";

// The object name does more than label the widget: connectSlotsByName() pairs it with slots such
// as on_localcopyPathBox_editingFinished, so renaming a box here without renaming its slot
// silently disconnects it.
QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& placeholder = QString()) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  if (!placeholder.isEmpty()) e->setPlaceholderText(placeholder);
  return e;
}

// Password echo hides the characters on screen only; text() still returns what was typed, which is
// how location() reads it.
QLineEdit* secretEdit(QWidget* parent, const char* name) {
  QLineEdit* e = lineEdit(parent, name);
  e->setEchoMode(QLineEdit::Password);
  return e;
}

QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(QLatin1String(name));
  return l;
}

// The stack takes ownership of the page and makes the first page added its current one, so
// pageAmazonS3 is current until the type combo selects another.
QWidget* page(QStackedWidget* stack, const char* name) {
  auto* p = new QWidget(stack);
  p->setObjectName(QLatin1String(name));
  stack->addWidget(p);
  return p;
}

// Lets the fields stretch to the width of the page on every platform, since the default growth
// policy of a form layout depends on the style.
QFormLayout* formOf(QWidget* page) {
  auto* f = new QFormLayout(page);
  f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  return f;
}

// Disabled only to draw the hint in the muted colour of the style; the label takes no input either
// way.
QLabel* note(QWidget* parent, const QString& text) {
  QLabel* l = label(parent, text);
  l->setEnabled(false);
  l->setWordWrap(true);
  return l;
}

// The network share a UNC path names: "\\server\share", compared without case as the
// file servers compare them.
QString shareOf(const QString& path) {
  // Both slash styles are brought to one form first, so that the split below sees a single
  // separator and paths that differ only in slashes give the same share.
  QString p = path;
  p.replace(QLatin1Char('/'), QLatin1Char('\\'));
  // mid(2) drops the two leading separators, so that the server becomes part 0 and the share part
  // 1.
  const QStringList parts = p.mid(2).split(QLatin1Char('\\'));
  if (!isUncPath(path) || parts.isEmpty()) return QString();
  // Folders below the share are cut off. For example, \\NAS\Backup\daily splits into NAS, Backup
  // and daily, the first two are joined again, and the result is \\nas\backup, the same as for
  // \\nas\backup\weekly. A path that is not UNC has already returned an empty string.
  return (QStringLiteral("\\\\") + parts.mid(0, 2).join(QLatin1Char('\\'))).toLower();
}

}  // namespace

// A row of the spanned list that carries its own full copy of a location, so the list itself is
// the store from which location() collects the targets.
SpanTargetItem::SpanTargetItem(const DestinationLocation& target) { setTarget(target); }

// Replaces the record and the visible text together; changing one without the other would leave a
// row that names a different target from the one it saves.
void SpanTargetItem::setTarget(const DestinationLocation& target) {
  location = target;
  setText(0, destinationLocationDisplayName(target));
}

// The list counts only while the restriction flag is set: without the flag every type passes, and
// with the flag and an empty list none does.
bool isProviderAllowed(qint64 type, const StorageVaultProviderPolicy& policy) {
  return !policy.ShouldRestrictProviderList || policy.AllowedProvidersWhenRestricted.contains(type);
}

// Gives the one-line name used for the rows of the spanned list. S3 locations share one type, so
// the service is told from the host name; the other types need only the type, with some connection
// details added for SFTP, FTP and local paths. An unknown type falls back to a general name.
QString destinationLocationDisplayName(const DestinationLocation& l) {
  auto tp = [](const char* text) { return QCoreApplication::translate("utilQuarnPolicy", text); };
  switch (l.DestinationType) {
    case kStorageS3:
      // The Google host must match exactly, while Amazon is recognised by the end of the host,
      // which also covers hosts with a region in front. Anything left is called S3-compatible.
      if (l.S3Server == QLatin1String(kGoogleCloudStorageHost)) return tp("Google Cloud Storage");
      if (l.S3Server.endsWith(QLatin1String(kAmazonS3DomainSuffix)) ||
          l.S3Server.endsWith(QLatin1String(kAmazonS3ChinaDomainSuffix)))
        return tp("Amazon S3");
      return tp("S3-compatible");
    // The two-argument form of arg() fills both places in one pass. With two chained calls, a user
    // name that itself contained %2 would be taken for the place of the server.
    case kStorageSFTP: return QStringLiteral("sftp://%1@%2").arg(l.SFTPUsername, l.SFTPServer);
    case kStorageLocal: return tp("Local Path: [%1]").arg(l.LocalcopyPath);
    case kStorageQuarnServer: return productName();
    case kStorageFTP: return QStringLiteral("ftp://%1@%2").arg(l.FTPUsername, l.FTPServer);
    case kStorageAzure: return tp("Azure Blob Storage");
    case kStorageSpanned: return tp("Spanned");
    case kStorageSwift: return tp("OpenStack Swift");
    case kStorageB2: return tp("Backblaze B2 Cloud Storage");
    default: return tp("Storage");
  }
}

// currentType only makes sure that the type is among the entries. It does not select it: the combo
// starts on its first entry until setLocation() picks the one that fits the record.
DestinationLocationFrame::DestinationLocationFrame(quint64 currentType, const StorageVaultProviderPolicy& p,
                                                   const QIcon& icon, const QString& name, QWidget* parent)
    : QFrame(parent), policy(p), serverIcon(icon), serverName(name) {
  // The order of these three calls matters. The children must exist and have names before
  // connectSlotsByName() looks for them, since it runs once and does not see widgets added later.
  // The combo is filled last, when its signal is already connected.
  buildForm();
  QMetaObject::connectSlotsByName(this);
  buildTypeCombo(currentType);
}

// Creates every page, also those of types that will not be offered, so setLocation() can write to
// all boxes without testing for null. No slot is connected by name yet, so filling the combos here
// triggers none of the handlers.
void DestinationLocationFrame::buildForm() {
  setObjectName(QStringLiteral("DestinationLocationFrame"));
  resize(400, 300);
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->setContentsMargins(0, 0, 0, 0);
  comboBox = new QComboBox(this);
  comboBox->setObjectName(QStringLiteral("comboBox"));
  // The kind of storage, chosen without a caption: the editor's tab names it.
  comboBox->setAccessibleName(QCoreApplication::translate("DestinationEditorDialog", "Storage"));
  grid->addWidget(comboBox, 0, 0);
  stackedWidget = new QStackedWidget(this);
  stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
  grid->addWidget(stackedWidget, 1, 0);
  line = new QFrame(this);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  grid->addWidget(line, 2, 0);

  // Amazon S3.
  pageAmazonS3 = page(stackedWidget, "pageAmazonS3");
  {
    auto* g = new QGridLayout(pageAmazonS3);
    amzs3Region = new QComboBox(pageAmazonS3);
    amzs3Region->setObjectName(QStringLiteral("amzs3Region"));
    amzs3Access = lineEdit(pageAmazonS3, "amzs3Access");
    amzs3Secret = secretEdit(pageAmazonS3, "amzs3Secret");
    amzs3Bucket = lineEdit(pageAmazonS3, "amzs3Bucket");
    amzs3Subdir = lineEdit(pageAmazonS3, "amzs3Subdir", QStringLiteral("backup-data"));
    // The table copies the widget pointers, so the boxes have to be created before it; a pointer
    // assigned afterwards would not reach the table.
    const std::pair<const char*, QWidget*> rows[] = {{"Region:", amzs3Region},
                                                     {"Access key:", amzs3Access},
                                                     {"Secret key:", amzs3Secret},
                                                     {"Bucket:", amzs3Bucket},
                                                     {"Subdirectory:", amzs3Subdir}};
    int r = 0;
    for (const auto& [text, w] : rows) {
      g->addWidget(label(pageAmazonS3, t(text)), r, 0);
      g->addWidget(w, r++, 1);
    }
    // The loop leaves r at 5 after its five rows, so the stretching spacer takes row 5 and the
    // note row 6. The spacer absorbs the spare height and keeps the fields together at the top.
    g->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), r++, 0, 1, 2);
    g->addWidget(note(pageAmazonS3, t("If the bucket does not exist, it will be automatically created in the "
                                      "\"US East (N. Virginia)\" region.")),
                 r, 0, 1, 2);
  }

  // The backup server's own storage.
  pageQuarnServer = page(stackedWidget, "pageQuarnServer");
  {
    QFormLayout* f = formOf(pageQuarnServer);
    quarnHostnameBox = lineEdit(pageQuarnServer, "quarnHostnameBox");
    quarnBucketIDBox = lineEdit(pageQuarnServer, "quarnBucketIDBox");
    quarnBucketKeyBox = secretEdit(pageQuarnServer, "quarnBucketKeyBox");
    f->addRow(t("Hostname:"), quarnHostnameBox);
    f->addRow(t("Bucket ID:"), quarnBucketIDBox);
    f->addRow(t("Bucket Key:"), quarnBucketKeyBox);
  }

  // Google Cloud Storage and Wasabi: the same four rows.
  auto s3Page = [this](const char* name, const char* prefix, QLineEdit*& access, QLineEdit*& secret,
                       QLineEdit*& bucket, QLineEdit*& subdir) {
    // The box pointers come in as references to the frame's members, so the assignments below set
    // the members themselves, for instance gcsAccess when the prefix is gcs.
    QWidget* p = page(stackedWidget, name);
    QFormLayout* f = formOf(p);
    const QString pre = QLatin1String(prefix);
    // The temporary Latin-1 bytes live until the end of the full statement, which is long enough
    // because lineEdit() copies the name into the widget before it returns.
    access = lineEdit(p, (pre + QLatin1String("Access")).toLatin1().constData());
    secret = secretEdit(p, (pre + QLatin1String("Secret")).toLatin1().constData());
    bucket = lineEdit(p, (pre + QLatin1String("Bucket")).toLatin1().constData());
    subdir = lineEdit(p, (pre + QLatin1String("Subdir")).toLatin1().constData(), QStringLiteral("backup-data"));
    f->addRow(t("Access key:"), access);
    f->addRow(t("Secret key:"), secret);
    f->addRow(t("Bucket:"), bucket);
    f->addRow(t("Subdirectory:"), subdir);
    return p;
  };
  pageGCS = s3Page("pageGCS", "gcs", gcsAccess, gcsSecret, gcsBucket, gcsSubdir);
  pageWasabi = s3Page("pageWasabi", "wasabi", wasabiAccess, wasabiSecret, wasabiBucket, wasabiSubdir);

  // Local or network path.
  pageLocalCopy = page(stackedWidget, "pageLocalCopy");
  {
    auto* g = new QGridLayout(pageLocalCopy);
    localcopyPathBox = lineEdit(pageLocalCopy, "localcopyPathBox");
    localCopyBrowseButton = new QPushButton(t("Browse..."), pageLocalCopy);
    localCopyBrowseButton->setObjectName(QStringLiteral("localCopyBrowseButton"));
    g->addWidget(label(pageLocalCopy, t("Path:")), 0, 0);
    g->addWidget(localcopyPathBox, 0, 1);
    g->addWidget(localCopyBrowseButton, 0, 2);
    winSmbHeaderLabel = label(pageLocalCopy, t("Network share authentication"), "winSmbHeaderLabel");
    g->addWidget(winSmbHeaderLabel, 1, 0, 1, 2);
    winSmbUsernameLabel = label(pageLocalCopy, t("Username:"), "winSmbUsernameLabel");
    localCopyUsername = lineEdit(pageLocalCopy, "localCopyUsername");
    g->addWidget(winSmbUsernameLabel, 2, 0);
    g->addWidget(localCopyUsername, 2, 1);
    winSmbPasswordLabel = label(pageLocalCopy, t("Password:"), "winSmbPasswordLabel");
    localCopyPassword = secretEdit(pageLocalCopy, "localCopyPassword");
    winSmbPasswordClear = new QPushButton(t("Clear"), pageLocalCopy);
    winSmbPasswordClear->setObjectName(QStringLiteral("winSmbPasswordClear"));
    g->addWidget(winSmbPasswordLabel, 3, 0);
    g->addWidget(localCopyPassword, 3, 1);
    g->addWidget(winSmbPasswordClear, 3, 2);
    g->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0, 1, 3);
    // A password typed over the kept one replaces it.
    connect(localCopyPassword, &QLineEdit::textEdited, this, [this] {
      // textEdited is sent for typing by the user but not for setText(), so setLocation() can fill
      // the box without losing the password it has just kept.
      keepStoredPassword = false;
      storedPasswordFormat = 0;
      storedPassword.clear();
    });
  }

  // S3-compatible.
  pageS3Compatible = page(stackedWidget, "pageS3Compatible");
  {
    auto* g = new QGridLayout(pageS3Compatible);
    s3Encrypted = new QComboBox(pageS3Compatible);
    s3Encrypted->setObjectName(QStringLiteral("s3Encrypted"));
    // The order is part of the meaning: index 0 is read and written as S3UsesTLS being true, index
    // 1 as false.
    s3Encrypted->addItem(QStringLiteral("https://"));
    s3Encrypted->addItem(QStringLiteral("http://"));
    s3HostnameBox = lineEdit(pageS3Compatible, "s3HostnameBox");
    auto* host = new QHBoxLayout;
    host->addWidget(s3Encrypted);
    host->addWidget(s3HostnameBox, 1);
    g->addWidget(label(pageS3Compatible, t("Hostname:")), 0, 0);
    // The caption's buddy is the scheme box before the field; the field says it too.
    s3HostnameBox->setAccessibleName(t("Hostname:"));
    g->addLayout(host, 0, 1);
    s3AccessKeyBox = lineEdit(pageS3Compatible, "s3AccessKeyBox");
    s3SecretKeyBox = secretEdit(pageS3Compatible, "s3SecretKeyBox");
    s3BucketBox = lineEdit(pageS3Compatible, "s3BucketBox");
    s3Subdir = lineEdit(pageS3Compatible, "s3Subdir", QStringLiteral("backup-data"));
    // Row 0 is already taken by the host name with its scheme box, so these rows are counted from
    // 1.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Access key:", s3AccessKeyBox}, {"Secret key:", s3SecretKeyBox}, {"Bucket:", s3BucketBox},
        {"Subdirectory:", s3Subdir}};
    int r = 1;
    for (const auto& [text, w] : rows) {
      g->addWidget(label(pageS3Compatible, t(text)), r, 0);
      g->addWidget(w, r++, 1);
    }
    s3UsesV2Signing = new QCheckBox(t("Use V2 signing"), pageS3Compatible);
    s3UsesV2Signing->setObjectName(QStringLiteral("s3UsesV2Signing"));
    g->addWidget(s3UsesV2Signing, r++, 1);
    g->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), r, 0, 1, 2);
  }

  // SFTP.
  pageSFTP = page(stackedWidget, "pageSFTP");
  {
    auto* g = new QGridLayout(pageSFTP);
    sftpHostnameBox = lineEdit(pageSFTP, "sftpHostnameBox", QStringLiteral("hostname:22"));
    sftpUsernameBox = lineEdit(pageSFTP, "sftpUsernameBox");
    sftpRemotePathBox = lineEdit(pageSFTP, "sftpRemotePathBox");
    sftpAuthModeBox = new QComboBox(pageSFTP);
    sftpAuthModeBox->setObjectName(QStringLiteral("sftpAuthModeBox"));
    // The positions are the stored values of SFTPAuthMode: 0 for the native login, 1 for the
    // password, 2 for the private key. Reordering the entries or inserting one before the end
    // would change what saved records mean.
    sftpAuthModeBox->addItems({t("Native (external ~/.ssh/config file)"), t("Password"), t("Private key")});
    sftpPasswordBox = secretEdit(pageSFTP, "sftpPasswordBox");
    sftpPublicKeyBox = new QPlainTextEdit(pageSFTP);
    sftpPublicKeyBox->setObjectName(QStringLiteral("sftpPublicKeyBox"));
    // Without this the Tab key would insert a tab character into the key text instead of moving to
    // the next field.
    sftpPublicKeyBox->setTabChangesFocus(true);
    sftpKnownHostsBox = new QComboBox(pageSFTP);
    sftpKnownHostsBox->setObjectName(QStringLiteral("sftpKnownHostsBox"));
    // No "any host key" entry: the storage always checks the host, against the account's
    // known_hosts files or the chosen one, and an entry that did nothing would mislead.
    sftpKnownHostsBox->addItems({t("Native (external ~/.ssh/known_hosts file)"), t("Custom path to known_hosts file...")});
    const std::pair<const char*, QWidget*> rows[] = {
        {"Address:", sftpHostnameBox},       {"Username:", sftpUsernameBox}, {"Remote path:", sftpRemotePathBox},
        {"Authentication:", sftpAuthModeBox}, {"Password:", sftpPasswordBox}, {"Private key:", sftpPublicKeyBox},
        {"Verification:", sftpKnownHostsBox}};
    int r = 0;
    for (const auto& [text, w] : rows) {
      QLabel* l = label(pageSFTP, t(text));
      // The key box is several lines high; its caption is aligned with the first line instead of
      // the middle of the box.
      if (w == sftpPublicKeyBox) l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      g->addWidget(l, r, 0);
      // Each field spans columns 1 and 2. The row after the loop, row 7, uses the two columns
      // separately, for the known_hosts path and its browse button.
      g->addWidget(w, r++, 1, 1, 2);
    }
    sftpKnownHostPathBox = lineEdit(pageSFTP, "sftpKnownHostPathBox");
    sftpKnownHostBrowse = new QPushButton(t("Browse..."), pageSFTP);
    sftpKnownHostBrowse->setObjectName(QStringLiteral("sftpKnownHostBrowse"));
    g->addWidget(sftpKnownHostPathBox, r, 1);
    sftpKnownHostPathBox->setAccessibleName(t("Custom path to known_hosts file..."));
    g->addWidget(sftpKnownHostBrowse, r, 2);
  }

  // FTP.
  pageFTP = page(stackedWidget, "pageFTP");
  {
    auto* g = new QGridLayout(pageFTP);
    ftpAddressBox = lineEdit(pageFTP, "ftpAddressBox", QStringLiteral("hostname:21"));
    ftpTLSBrowse = new QComboBox(pageFTP);
    ftpTLSBrowse->setObjectName(QStringLiteral("ftpTLSBrowse"));
    // The positions are the stored values of FTPSMode, 0, 1 and 2 in this order, and the index is
    // also what is passed to DefaultPort().
    ftpTLSBrowse->addItems({t("Plaintext"), t("Implicit FTPS"), t("Explicit FTPS")});
    ftpPortBox = new QSpinBox(pageFTP);
    ftpPortBox->setObjectName(QStringLiteral("ftpPortBox"));
    ftpPortBox->setRange(0, 65535);
    ftpUsernameBox = lineEdit(pageFTP, "ftpUsernameBox");
    ftpPasswordBox = secretEdit(pageFTP, "ftpPasswordBox");
    ftpDefaultHomeBox = new QCheckBox(t("Store in default home directory"), pageFTP);
    ftpDefaultHomeBox->setObjectName(QStringLiteral("ftpDefaultHomeBox"));
    ftpCustomDirBox = lineEdit(pageFTP, "ftpCustomDirBox", t("Custom directory"));
    ftpCustomDirBox->setAccessibleName(t("Custom directory"));
    ftpConnectionsBox = new QSpinBox(pageFTP);
    ftpConnectionsBox->setObjectName(QStringLiteral("ftpConnectionsBox"));
    // A spin box pulls a value outside its range to the nearer end, so a record that asks for 20
    // connections is shown, and then saved, with 10.
    ftpConnectionsBox->setRange(0, 10);
    const std::pair<const char*, QWidget*> rows[] = {{"Address:", ftpAddressBox},   {"Security:", ftpTLSBrowse},
                                                     {"Port:", ftpPortBox},         {"Username:", ftpUsernameBox},
                                                     {"Password:", ftpPasswordBox}, {"Directory:", ftpDefaultHomeBox},
                                                     {nullptr, ftpCustomDirBox},    {"Connections:", ftpConnectionsBox}};
    int r = 0;
    for (const auto& [text, w] : rows) {
      // The row without a caption is the custom directory, which sits under the home directory
      // check box and belongs to the same Directory caption.
      if (text) g->addWidget(label(pageFTP, t(text)), r, 0);
      g->addWidget(w, r++, 1);
    }
    ftpAcceptInvalidSSLBox = new QCheckBox(t("Accept invalid SSL certificate from the FTP server"), pageFTP);
    ftpAcceptInvalidSSLBox->setObjectName(QStringLiteral("ftpAcceptInvalidSSLBox"));
    g->addWidget(ftpAcceptInvalidSSLBox, r, 0, 1, 2);
  }

  // Azure Blob Storage.
  pageAzureBlob = page(stackedWidget, "pageAzureBlob");
  {
    auto* g = new QGridLayout(pageAzureBlob);
    azbRealmAddress = new QComboBox(pageAzureBlob);
    azbRealmAddress->setObjectName(QStringLiteral("azbRealmAddress"));
    // Editable so that a realm outside the list can be entered. Both directions therefore work
    // with the text of the box and not with an index.
    azbRealmAddress->setEditable(true);
    for (const char* realm : kAzureRealms) {
      azbRealmAddress->addItem(QIcon(QStringLiteral(":/rsrc/svg/windows.svg")), QLatin1String(realm));
    }
    azbRealmAddress->setCurrentIndex(0);
    azbAccountName = lineEdit(pageAzureBlob, "azbAccountName");
    azbAccountKey = secretEdit(pageAzureBlob, "azbAccountKey");
    azbContainer = lineEdit(pageAzureBlob, "azbContainer");
    azbPrefix = lineEdit(pageAzureBlob, "azbPrefix", t("Default (none)"));
    const std::pair<const char*, QWidget*> rows[] = {{"Realm address:", azbRealmAddress},
                                                     {"Account name:", azbAccountName},
                                                     {"Account key:", azbAccountKey},
                                                     {"Container:", azbContainer},
                                                     {"Subdirectory:", azbPrefix}};
    int r = 0;
    for (const auto& [text, w] : rows) {
      g->addWidget(label(pageAzureBlob, t(text)), r, 0);
      g->addWidget(w, r++, 1);
    }
    g->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), r++, 0, 1, 2);
    g->addWidget(note(pageAzureBlob, t("The container will be automatically created if it does not exist.")), r, 0,
                 1, 2);
  }

  // Backblaze B2.
  pageB2 = page(stackedWidget, "pageB2");
  {
    auto* g = new QGridLayout(pageB2);
    b2AccountID = lineEdit(pageB2, "b2AccountID");
    b2ApplicationKey = secretEdit(pageB2, "b2ApplicationKey");
    b2BucketName = lineEdit(pageB2, "b2BucketName");
    b2BrowseBuckets = new QToolButton(pageB2);
    b2BrowseBuckets->setObjectName(QStringLiteral("b2BrowseBuckets"));
    b2BrowseBuckets->setText(QStringLiteral("..."));
    g->addWidget(label(pageB2, t("Key ID:")), 0, 0);
    g->addWidget(b2AccountID, 0, 1, 1, 2);
    g->addWidget(label(pageB2, t("Application key:")), 1, 0);
    g->addWidget(b2ApplicationKey, 1, 1, 1, 2);
    g->addWidget(label(pageB2, t("Bucket name:")), 2, 0);
    g->addWidget(b2BucketName, 2, 1);
    g->addWidget(b2BrowseBuckets, 2, 2);
    auto* rule = new QFrame(pageB2);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    g->addWidget(rule, 3, 0, 1, 3);
    QLabel* optional = label(pageB2, t("Optional settings"));
    QFont bold = optional->font();
    bold.setBold(true);
    optional->setFont(bold);
    g->addWidget(optional, 4, 0, 1, 3);
    b2Prefix = lineEdit(pageB2, "b2Prefix");
    g->addWidget(label(pageB2, t("Subdirectory:")), 5, 0);
    g->addWidget(b2Prefix, 5, 1, 1, 2);
    b2Connections = new QSpinBox(pageB2);
    b2Connections->setObjectName(QStringLiteral("b2Connections"));
    // Zero is a real choice here and is stored as zero, unlike on the FTP page, where
    // setLocation() replaces a zero with the default before showing it.
    b2Connections->setRange(0, 250);
    g->addWidget(label(pageB2, t("Connections:")), 6, 0);
    g->addWidget(b2Connections, 6, 1, 1, 2);
    g->addWidget(note(pageB2, t("Set to zero to use the default connection limit.")), 7, 1, 1, 2);
    g->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0, 1, 3);
  }

  // OpenStack Swift.
  pageOpenstack = page(stackedWidget, "pageOpenstack");
  {
    auto* outer = new QGridLayout(pageOpenstack);
    outer->setContentsMargins(0, 0, 0, 0);
    opsTabArea = new QTabWidget(pageOpenstack);
    opsTabArea->setObjectName(QStringLiteral("opsTabArea"));
    outer->addWidget(opsTabArea, 0, 0);
    opsTabBasic = new QWidget(opsTabArea);
    opsTabBasic->setObjectName(QStringLiteral("opsTabBasic"));
    opsTabArea->addTab(opsTabBasic, t("Connection"));
    opsTabAdvanced = new QWidget(opsTabArea);
    opsTabAdvanced->setObjectName(QStringLiteral("opsTabAdvanced"));
    opsTabArea->addTab(opsTabAdvanced, t("Advanced"));

    QFormLayout* f = formOf(opsTabBasic);
    opsAuthURL = new QComboBox(opsTabBasic);
    opsAuthURL->setObjectName(QStringLiteral("opsAuthURL"));
    opsAuthURL->setEditable(true);
    // The blank first entry keeps a new form from starting with one provider's endpoint already
    // filled in.
    opsAuthURL->addItem(QString());
    for (const char* url : kRackspaceEndpoints) {
      opsAuthURL->addItem(QIcon(QStringLiteral(":/rsrc/svg/rackspace.svg")), QLatin1String(url));
    }
    for (const char* url : kMemsetEndpoints) {
      opsAuthURL->addItem(QIcon(QStringLiteral(":/rsrc/svg/memset.svg")), QLatin1String(url));
    }
    opsUsername = lineEdit(opsTabBasic, "opsUsername");
    opsApiKey = secretEdit(opsTabBasic, "opsApiKey");
    opsContainer = lineEdit(opsTabBasic, "opsContainer");
    f->addRow(t("Auth Endpoint:"), opsAuthURL);
    f->addRow(t("Username:"), opsUsername);
    f->addRow(t("API Key:"), opsApiKey);
    f->addRow(t("Container:"), opsContainer);

    auto* g = new QGridLayout(opsTabAdvanced);
    // Describes one row of the advanced tab. A null hint leaves the third column empty. edit
    // points to the member and not to the widget, because the widgets do not exist yet when the
    // table is built.
    struct Row {
      const char* text;
      const char* name;
      const char* placeholder;
      const char* hint;
      QLineEdit** edit;
    };
    // The hints in the fourth column name the versions of the authentication service to which a
    // field applies; they are not passed through t().
    const Row rows[] = {{"Subdirectory:", "opsPrefix", "None", nullptr, &opsPrefix},
                        {"Domain name:", "opsDomain", "Optional", nullptr, &opsDomain},
                        {"Region:", "opsRegion", "Default", "v2 / v3", &opsRegion},
                        {"Tenant name:", "opsTenant", "Optional", "v2 / v3", &opsTenant},
                        {"Tenant ID:", "opsTenantID", "Optional", "v2 / v3", &opsTenantID},
                        {"Tenant Domain:", "opsTenantDomain", "If different from user domain", "v3", &opsTenantDomain},
                        {"Trust ID:", "opsTrustID", "Optional", "v3", &opsTrustID},
                        {"Container Policy:", "opsContainerPolicy", "If container does not exist", nullptr,
                         &opsContainerPolicy}};
    int r = 0;
    for (const Row& row : rows) {
      *row.edit = lineEdit(opsTabAdvanced, row.name, t(row.placeholder));
      g->addWidget(label(opsTabAdvanced, t(row.text)), r, 0);
      g->addWidget(*row.edit, r, 1);
      if (row.hint) g->addWidget(note(opsTabAdvanced, QLatin1String(row.hint)), r, 2);
      ++r;
    }
  }

  // Spanned: the targets and their buttons.
  pageSpanned = page(stackedWidget, "pageSpanned");
  {
    auto* row = new QHBoxLayout(pageSpanned);
    spanList = new QTreeWidget(pageSpanned);
    spanList->setObjectName(QStringLiteral("spanList"));
    spanList->setColumnCount(1);
    spanList->setHeaderLabels({QStringLiteral("#")});
    spanList->setHeaderHidden(true);
    spanList->setIndentation(0);
    spanList->setRootIsDecorated(false);
    // Several targets can be selected and removed together, while editing needs exactly one;
    // on_spanList_itemSelectionChanged() keeps the buttons in line with that.
    spanList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    row->addWidget(spanList, 1);
    auto* buttons = new QVBoxLayout;
    // As with the advanced Swift fields, the table stores the addresses of the member pointers,
    // and the loop creates each button and stores it through them.
    const std::tuple<const char*, const char*, QToolButton**> defs[] = {
        {"spanAdd", ":/rsrc/svg/plus.svg", &spanAdd},
        {"spanEdit", ":/rsrc/svg/pencil.svg", &spanEdit},
        {"spanDel", ":/rsrc/svg/minus.svg", &spanDel}};
    for (const auto& [name, icon, button] : defs) {
      *button = new QToolButton(pageSpanned);
      (*button)->setObjectName(QLatin1String(name));
      (*button)->setIcon(QIcon(QLatin1String(icon)));
      nameByIcon(*button, icon);
      (*button)->setAutoRaise(true);
      buttons->addWidget(*button);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
  }
}

// Adds the permitted kinds of storage and notes the combo index of each in positions. The indices
// depend on the policy, so the rest of the class has to go through positions and must not assume a
// fixed index.
void DestinationLocationFrame::buildTypeCombo(quint64 currentType) {
  // The type passed in is offered even if the policy forbids it; otherwise a location saved
  // earlier with that type could not be shown on its own page.
  auto offered = [&](qint64 type) { return isProviderAllowed(type, policy) || quint64(type) == currentType; };
  auto add = [this](const QIcon& icon, const QString& text) {
    // The count before the insertion is the index the new entry will get: the first entry gets 0,
    // the next 1.
    const int at = comboBox->count();
    comboBox->addItem(icon, text);
    return at;
  };
  auto svg = [](const char* name) { return QIcon(QStringLiteral(":/rsrc/svg/") + QLatin1String(name)); };
  for (qint64 type : {kStorageQuarnServer, kStorageS3, kStorageFTP, kStorageLocal, kStorageSFTP, kStorageAzure,
                      kStorageB2, kStorageSwift, kStorageSpanned}) {
    if (!offered(type)) continue;
    switch (type) {
      case kStorageQuarnServer: positions.quarnServer = add(serverIcon, serverName); break;
      case kStorageS3: {
        // One storage type yields four entries here, since these services share the S3 record and
        // differ in their hosts. A policy that allows or forbids S3 therefore affects all four at
        // once.
        positions.amazonS3 = add(svg("amazon.svg"), t("Amazon S3"));
        positions.googleCloudStorage = add(svg("google-cloud-platform.svg"), t("Google Cloud Storage"));
        positions.wasabi = add(svg("wasabi.svg"), t("Wasabi"));
        positions.s3Compatible = add(svg("server-network.svg"), t("S3-compatible"));
        // Links an S3 host to a combo entry and, for Amazon, to a region. setLocation() searches
        // it from host to entry, and location() from entry to host. The Amazon presets must come
        // last and in the order of their region index, because the region box is filled from them
        // by position.
        presets = {
            S3Preset{positions.googleCloudStorage, 0, QString(), {QLatin1String(kGoogleCloudStorageHost)}},
            S3Preset{positions.wasabi, 0, QString(), {QLatin1String(kWasabiHost)}},
            S3Preset{positions.amazonS3, 0, t("Amazon S3"), {QLatin1String(kAmazonS3Host)}},
            S3Preset{positions.amazonS3, 1, t("Amazon S3 China (Beijing) Isolated Region"),
                     {QLatin1String(kAmazonS3BeijingHost)}},
        };
        amzs3Region->clear();
        // Starts at 2 to skip the Google and Wasabi presets. Preset 2 becomes region entry 0 and
        // preset 3 entry 1, matching their regionIndex. Another preset placed before the Amazon
        // ones would require a higher start.
        for (int i = 2; i < presets.size(); ++i) amzs3Region->addItem(presets[i].regionLabel);
        break;
      }
      case kStorageFTP: positions.ftp = add(svg("server-network.svg"), t("FTP")); break;
      case kStorageLocal: positions.localPath = add(svg("harddisk.svg"), t("Local Path")); break;
      case kStorageSFTP: positions.sftp = add(svg("server-network.svg"), t("SFTP")); break;
      case kStorageAzure: positions.azureBlob = add(svg("windows.svg"), t("Azure Blob Storage")); break;
      case kStorageB2: positions.b2 = add(svg("backblaze.svg"), t("Backblaze B2 Cloud Storage")); break;
      case kStorageSwift: positions.swift = add(svg("openstack.svg"), t("OpenStack Swift")); break;
      case kStorageSpanned: positions.spanned = add(svg("call-split.svg"), t("Spanned")); break;
    }
  }
  // With no type to offer there is nothing to choose, so the frame closes and no page is selected.
  if (comboBox->count() == 0) {
    close();
    return;
  }
  // A single entry leaves no choice, so the combo and the rule are hidden; the entry stays current
  // and still determines the page.
  if (comboBox->count() == 1) {
    comboBox->hide();
    line->hide();
  }
  // Needed although the slot is connected: the first addItem() already makes entry 0 current and
  // sends the signal, but at that moment add() has not returned and the position of the entry is
  // not yet stored. Later insertions do not change the current entry, so without this call its
  // page might not be shown.
  on_comboBox_currentIndexChanged(comboBox->currentIndex());
}

// Finds the page whose stored position equals the current entry. The argument is ignored and the
// combo read instead, so a direct call gives the same result as the signal. If nothing matches,
// the page stays as it is.
void DestinationLocationFrame::on_comboBox_currentIndexChanged(int) {
  const int at = comboBox->currentIndex();
  const std::pair<int, QWidget*> order[] = {
      {positions.amazonS3, pageAmazonS3},       {positions.s3Compatible, pageS3Compatible},
      {positions.googleCloudStorage, pageGCS},  {positions.wasabi, pageWasabi},
      {positions.sftp, pageSFTP},               {positions.quarnServer, pageQuarnServer},
      {positions.localPath, pageLocalCopy},     {positions.ftp, pageFTP},
      {positions.azureBlob, pageAzureBlob},     {positions.b2, pageB2},
      {positions.swift, pageOpenstack},         {positions.spanned, pageSpanned}};
  for (const auto& [position, shown] : order) {
    if (position == at) {
      stackedWidget->setCurrentWidget(shown);
      return;
    }
  }
}

// First selects the entry that fits the record and moves the focus there, then fills the pages
// from the record. Setting a widget may run its slot, or may not if the value is unchanged, so
// several steps below depend on their order or call the slot directly.
void DestinationLocationFrame::setLocation(const DestinationLocation& l) {
  // The entry of the location's type.
  const quint64 type = quint64(l.DestinationType);
  auto select = [this](int position) {
    // A negative position means the kind is not in the combo, and the selection then stays where
    // it is.
    if (position >= 0) comboBox->setCurrentIndex(position);
  };
  if (type == quint64(kStorageS3)) {
    // An exact host from the presets is tried first, then the Amazon suffix. A host that fits
    // neither goes to the S3-compatible page, where the host name itself can be seen and edited.
    const S3Preset* match = nullptr;
    for (const S3Preset& p : presets) {
      if (p.hosts.contains(l.S3Server)) {
        match = &p;
        break;
      }
    }
    // Declared outside the branch that uses it because match may point to it until the fields have
    // been filled. It stands for an Amazon host without a preset and selects region entry 0.
    S3Preset amazonDefault{positions.amazonS3, 0, QString(), {}};
    if (!match && l.S3Server.endsWith(QLatin1String(kAmazonS3DomainSuffix)) && positions.amazonS3 >= 0) {
      match = &amazonDefault;
    }
    if (match && match->typeIndex >= 0) {
      select(match->typeIndex);
      // Starts with the Amazon boxes and swaps in those of Google or Wasabi when needed, so that
      // the filling below is written once for all three.
      QLineEdit *access = amzs3Access, *secret = amzs3Secret, *bucket = amzs3Bucket, *subdir = amzs3Subdir;
      if (match->typeIndex == positions.amazonS3) {
        amzs3Region->setCurrentIndex(match->regionIndex);
      } else if (match->typeIndex == positions.googleCloudStorage) {
        access = gcsAccess, secret = gcsSecret, bucket = gcsBucket, subdir = gcsSubdir;
      } else {
        access = wasabiAccess, secret = wasabiSecret, bucket = wasabiBucket, subdir = wasabiSubdir;
      }
      access->setText(l.S3AccessKey);
      secret->setText(l.S3SecretKey);
      bucket->setText(l.S3BucketName);
      subdir->setText(l.S3Subdir);
      access->setFocus();
    } else {
      select(positions.s3Compatible);
      s3HostnameBox->setText(l.S3Server);
      s3AccessKeyBox->setText(l.S3AccessKey);
      s3SecretKeyBox->setText(l.S3SecretKey);
      s3BucketBox->setText(l.S3BucketName);
      s3Subdir->setText(l.S3Subdir);
      s3UsesV2Signing->setChecked(l.S3UsesV2Signing);
      s3Encrypted->setCurrentIndex(l.S3UsesTLS ? 0 : 1);
      s3HostnameBox->setFocus();
    }
  } else if (type > quint64(kStorageS3) && type <= quint64(kStorageB2)) {
    // The surrounding range test uses the unsigned type, so a negative type turns into a very
    // large number and reaches neither branch. The selection then stays, but the pages are still
    // filled below.
    switch (l.DestinationType) {
      case kStorageSFTP: select(positions.sftp), sftpHostnameBox->setFocus(); break;
      case kStorageLocal: select(positions.localPath), localcopyPathBox->setFocus(); break;
      case kStorageQuarnServer: select(positions.quarnServer), quarnHostnameBox->setFocus(); break;
      case kStorageFTP: select(positions.ftp), ftpAddressBox->setFocus(); break;
      case kStorageAzure: select(positions.azureBlob), azbAccountName->setFocus(); break;
      case kStorageSpanned: select(positions.spanned), spanList->setFocus(); break;
      case kStorageSwift:
        select(positions.swift);
        opsTabArea->setCurrentWidget(opsTabBasic);
        opsAuthURL->setFocus();
        break;
      case kStorageB2: select(positions.b2), b2AccountID->setFocus(); break;
    }
  }

  // Every page from the record, whatever its type.
  sftpHostnameBox->setText(l.SFTPServer);
  sftpUsernameBox->setText(l.SFTPUsername);
  sftpRemotePathBox->setText(l.SFTPRemotePath);
  int auth = 0;
  // A mode of 0 to 2 is used directly. Any other value is replaced by a guess from the
  // credentials, with the password taking precedence: mode 7 with only a private key gives 2,
  // while with both a password and a key it gives 1.
  if (l.SFTPAuthMode >= 0 && l.SFTPAuthMode <= 2) {
    auth = int(l.SFTPAuthMode);
  } else if (!l.SFTPPassword.isEmpty()) {
    auth = 1;
  } else if (!l.SFTPPrivateKey.isEmpty()) {
    auth = 2;
  }
  sftpAuthModeBox->setCurrentIndex(auth);
  // Called directly because setCurrentIndex() sends no signal when the index is unchanged. A new
  // form stands at 0, so for a record with mode 0 the boxes would otherwise keep their initial
  // enabled state.
  on_sftpAuthModeBox_currentIndexChanged(auth);
  sftpPublicKeyBox->setPlainText(l.SFTPPrivateKey);
  sftpPasswordBox->setText(l.SFTPPassword);
  // In mode 0 the slot above has already reset the choice to the account's files and cleared the
  // path. The path must be set after the choice, since a change back to entry 0 clears it.
  if (auth != 0) {
    // Without a file of its own the storage checks the host against the account's
    // known_hosts files: that is what the record's "false" means.
    sftpKnownHostsBox->setCurrentIndex(l.SFTPCustomAuth_UseKnownHostsFile ? kKnownHostsCustom : 0);
    sftpKnownHostPathBox->setText(l.SFTPCustomAuth_KnownHostsFile);
  }

  quarnHostnameBox->setText(l.QuarnServer);
  quarnBucketIDBox->setText(l.QuarnBucket);
  quarnBucketKeyBox->setText(l.QuarnBucketKey);

  ftpAddressBox->setText(l.FTPServer);
  ftpUsernameBox->setText(l.FTPUsername);
  ftpPasswordBox->setText(l.FTPPassword);
  // Has to come before the port is set: a change of the mode runs a slot that writes the default
  // port, which would overwrite the port from the record if the lines were swapped.
  ftpTLSBrowse->setCurrentIndex(int(l.FTPSMode));
  // A zero stands for the storage's default: the box shows what will be used.
  ftpPortBox->setValue(l.FTPPort != 0 ? int(l.FTPPort) : libquarn::storage::ftp::DefaultPort(l.FTPSMode));
  ftpConnectionsBox->setValue(l.FTPMaxConnections != 0 ? int(l.FTPMaxConnections)
                                                       : libquarn::storage::ftp::kDefaultMaxConnections);
  ftpAcceptInvalidSSLBox->setChecked(l.FTPAcceptInvalidSSL);
  ftpDefaultHomeBox->setChecked(l.FTPBaseUseHomeDirectory);
  // setChecked() sends toggled only when the state changes, so the slot is called directly to
  // bring the custom directory box in line in either case.
  on_ftpDefaultHomeBox_toggled(l.FTPBaseUseHomeDirectory);
  if (!l.FTPBaseUseHomeDirectory) ftpCustomDirBox->setText(l.FTPCustomBaseDirectory);

  // An empty realm is shown as the first one in the list, the public cloud, and location() then
  // saves that realm by name.
  if (l.AZBRealm.isEmpty()) {
    azbRealmAddress->setCurrentIndex(0);
  } else {
    azbRealmAddress->setCurrentText(l.AZBRealm);
  }
  azbAccountName->setText(l.AZBAccountName);
  azbAccountKey->setText(l.AZBAccountKey);
  azbContainer->setText(l.AZBContainer);
  azbPrefix->setText(l.AZBPrefix);

  localcopyPathBox->setText(l.LocalcopyPath);
  // Reset before the update below, which would otherwise compare the new path with the share of a
  // password kept from an earlier record.
  keepStoredPassword = false;
  updateNetworkAuthenticationFields();
  // A kept password is set up only for a record with a user name. Its format and value are held
  // exactly as stored, so location() can return them unchanged even if the form cannot show the
  // password.
  if (!l.LocalcopyWinSMBUsername.isEmpty()) {
    localCopyUsername->setText(l.LocalcopyWinSMBUsername);
    keepStoredPassword = true;
    storedPasswordFormat = l.LocalcopyWinSMBPasswordFormat;
    storedPassword = l.LocalcopyWinSMBPassword;
    // Taken from the box and not from the record, because updateNetworkAuthenticationFields() may
    // have rewritten a drive letter path. Later comparisons also start from the text of the box.
    storedShare = shareOf(localcopyPathBox->text());
    const bool encrypted = storedPasswordFormat != 0;
    localCopyPassword->setText(encrypted ? QLatin1String(kMaskedPassword) : storedPassword);
    // The mask cannot be edited character by character. The Clear button is the way to enter a new
    // password, as it empties the box and enables it again.
    if (encrypted) localCopyPassword->setEnabled(false);
  }

  b2AccountID->setText(l.B2.AccountID);
  b2ApplicationKey->setText(l.B2.Key);
  b2BucketName->setText(l.B2.Bucket);
  b2Prefix->setText(l.B2.Prefix);
  b2Connections->setValue(int(l.B2.MaxConnections));

  opsAuthURL->setCurrentText(l.Swift.AuthURL);
  opsUsername->setText(l.Swift.Username);
  opsApiKey->setText(l.Swift.APIKey);
  opsContainer->setText(l.Swift.Container);
  opsPrefix->setText(l.Swift.Prefix);
  opsDomain->setText(l.Swift.Domain);
  opsRegion->setText(l.Swift.Region);
  opsTenant->setText(l.Swift.Tenant);
  opsTenantID->setText(l.Swift.TenantID);
  opsTenantDomain->setText(l.Swift.TenantDomain);
  opsTrustID->setText(l.Swift.TrustID);
  opsContainerPolicy->setText(l.Swift.DefaultContainerPolicy);

  // clear() deletes the old rows, and the list takes ownership of each new one.
  spanList->clear();
  for (const DestinationLocation& target : l.SpanTargets) spanList->addTopLevelItem(new SpanTargetItem(target));
  // Called directly so that the edit and delete buttons start disabled for a list with nothing
  // selected, whether or not clear() caused a selection signal.
  on_spanList_itemSelectionChanged();
}

// Only the fields of the shown page are set; everything else keeps the defaults of a new record.
// Text left on other pages, for example after trying another type, is therefore not saved. It
// changes nothing in the form and can be called repeatedly.
DestinationLocation DestinationLocationFrame::location() const {
  DestinationLocation l;
  QWidget* shown = stackedWidget->currentWidget();
  auto s3 = [&l](const QString& host, const QLineEdit* access, const QLineEdit* secret, const QLineEdit* bucket,
                 const QLineEdit* subdir) {
    l.DestinationType = kStorageS3;
    l.S3Server = host;
    l.S3AccessKey = access->text();
    l.S3SecretKey = secret->text();
    l.S3BucketName = bucket->text();
    l.S3Subdir = subdir->text();
    // These two values are fixed for the preset services. The S3-compatible page calls the same
    // helper and has to set its own choices afterwards, or they would be overwritten.
    l.S3UsesTLS = true;
    l.S3UsesV2Signing = false;
  };
  auto presetHost = [this](int typeIndex, int regionIndex) {
    for (const S3Preset& p : presets) {
      // The region matters for Amazon only, so Google and Wasabi match on the entry alone. For
      // Amazon, region entry 1 skips the preset with index 0 and returns the Beijing host. Without
      // a match the host is empty.
      if (p.typeIndex == typeIndex && (typeIndex != positions.amazonS3 || p.regionIndex == regionIndex)) {
        return p.hosts.value(0);
      }
    }
    return QString();
  };
  if (shown == pageAmazonS3) {
    s3(presetHost(positions.amazonS3, amzs3Region->currentIndex()), amzs3Access, amzs3Secret, amzs3Bucket,
       amzs3Subdir);
  } else if (shown == pageGCS) {
    s3(presetHost(positions.googleCloudStorage, 0), gcsAccess, gcsSecret, gcsBucket, gcsSubdir);
  } else if (shown == pageWasabi) {
    s3(presetHost(positions.wasabi, 0), wasabiAccess, wasabiSecret, wasabiBucket, wasabiSubdir);
  } else if (shown == pageS3Compatible) {
    s3(s3HostnameBox->text(), s3AccessKeyBox, s3SecretKeyBox, s3BucketBox, s3Subdir);
    l.S3UsesTLS = s3Encrypted->currentIndex() == 0;
    l.S3UsesV2Signing = s3UsesV2Signing->isChecked();
  } else if (shown == pageSFTP) {
    l.DestinationType = kStorageSFTP;
    l.SFTPServer = sftpHostnameBox->text();
    l.SFTPUsername = sftpUsernameBox->text();
    l.SFTPRemotePath = sftpRemotePathBox->text();
    l.SFTPAuthMode = sftpAuthModeBox->currentIndex();
    l.SFTPPassword = sftpPasswordBox->text();
    l.SFTPPrivateKey = sftpPublicKeyBox->toPlainText();
    // The custom file is recorded only for the built-in logins. Otherwise the flag keeps its
    // default and the path in the box is not read.
    if (l.SFTPAuthMode != 0 && sftpKnownHostsBox->currentIndex() == kKnownHostsCustom) {
      l.SFTPCustomAuth_UseKnownHostsFile = true;
      l.SFTPCustomAuth_KnownHostsFile = sftpKnownHostPathBox->text();
    }
  } else if (shown == pageQuarnServer) {
    l.DestinationType = kStorageQuarnServer;
    l.QuarnServer = quarnHostnameBox->text();
    l.QuarnBucket = quarnBucketIDBox->text();
    l.QuarnBucketKey = quarnBucketKeyBox->text();
  } else if (shown == pageFTP) {
    l.DestinationType = kStorageFTP;
    l.FTPServer = ftpAddressBox->text();
    l.FTPUsername = ftpUsernameBox->text();
    l.FTPPassword = ftpPasswordBox->text();
    l.FTPBaseUseHomeDirectory = ftpDefaultHomeBox->isChecked();
    l.FTPCustomBaseDirectory = ftpCustomDirBox->text();
    l.FTPSMode = ftpTLSBrowse->currentIndex();
    l.FTPPort = ftpPortBox->value();
    l.FTPMaxConnections = ftpConnectionsBox->value();
    l.FTPAcceptInvalidSSL = ftpAcceptInvalidSSLBox->isChecked();
  } else if (shown == pageAzureBlob) {
    l.DestinationType = kStorageAzure;
    l.AZBRealm = azbRealmAddress->currentText();
    l.AZBAccountName = azbAccountName->text();
    l.AZBAccountKey = azbAccountKey->text();
    l.AZBContainer = azbContainer->text();
    l.AZBPrefix = azbPrefix->text();
  } else if (shown == pageLocalCopy) {
    l.DestinationType = kStorageLocal;
    l.LocalcopyPath = localcopyPathBox->text();
    // User name and password are stored for network paths only; for a local folder, text left in
    // those boxes is ignored.
    if (isUncPath(l.LocalcopyPath)) {
      l.LocalcopyWinSMBUsername = localCopyUsername->text();
      // Also when the path was changed without leaving its box: the kept password goes
      // to its own share only.
      const bool sameShare = shareOf(l.LocalcopyPath) == storedShare;
      // An encrypted password kept for this share goes back as stored, together with its format. A
      // plain or newly typed one is taken from the box in the other branch. If a password is kept
      // but the share has changed, neither branch runs: with \\nas\backup stored and \\nas\other
      // entered, the record gets no password.
      if (keepStoredPassword && sameShare && storedPasswordFormat != 0) {
        l.LocalcopyWinSMBPassword = storedPassword;
        l.LocalcopyWinSMBPasswordFormat = storedPasswordFormat;
      } else if (!keepStoredPassword || sameShare) {
        l.LocalcopyWinSMBPassword = localCopyPassword->text();
      }
    }
  } else if (shown == pageB2) {
    l.DestinationType = kStorageB2;
    l.B2.AccountID = b2AccountID->text();
    l.B2.Key = b2ApplicationKey->text();
    l.B2.Bucket = b2BucketName->text();
    l.B2.Prefix = b2Prefix->text();
    l.B2.MaxConnections = b2Connections->value();
  } else if (shown == pageOpenstack) {
    l.DestinationType = kStorageSwift;
    l.Swift.AuthURL = opsAuthURL->currentText();
    l.Swift.Username = opsUsername->text();
    l.Swift.APIKey = opsApiKey->text();
    l.Swift.Container = opsContainer->text();
    l.Swift.Prefix = opsPrefix->text();
    l.Swift.Domain = opsDomain->text();
    l.Swift.Region = opsRegion->text();
    l.Swift.Tenant = opsTenant->text();
    l.Swift.TenantID = opsTenantID->text();
    l.Swift.TenantDomain = opsTenantDomain->text();
    l.Swift.TrustID = opsTrustID->text();
    l.Swift.DefaultContainerPolicy = opsContainerPolicy->text();
  } else if (shown == pageSpanned) {
    l.DestinationType = kStorageSpanned;
    // The targets are saved in the order of the rows, each as the copy held by its item.
    for (int i = 0; i < spanList->topLevelItemCount(); ++i) {
      if (auto* item = dynamic_cast<SpanTargetItem*>(spanList->topLevelItem(i))) l.SpanTargets.append(item->target());
    }
  }
  return l;
}

// Enables the boxes that fit the chosen login. Text in disabled boxes is kept, so switching
// between password and key and back loses nothing.
void DestinationLocationFrame::on_sftpAuthModeBox_currentIndexChanged(int) {
  const int auth = sftpAuthModeBox->currentIndex();
  sftpPasswordBox->setEnabled(auth == 1);
  sftpPublicKeyBox->setEnabled(auth == 2);
  // The external ssh program checks host keys by its own configuration; the built-in
  // logins check them against the account's known_hosts files or the chosen one.
  sftpKnownHostsBox->setEnabled(auth != 0);
  sftpKnownHostPathBox->setEnabled(auth != 0);
  sftpKnownHostBrowse->setEnabled(auth != 0);
  if (auth == 0) sftpKnownHostsBox->setCurrentIndex(0);
  // Must come last: it sets the path box and its browse button by the verification choice, so they
  // end up enabled only for the custom entry. The direct call also covers the case where the index
  // did not change.
  on_sftpKnownHostsBox_currentIndexChanged(sftpKnownHostsBox->currentIndex());
}

void DestinationLocationFrame::on_sftpKnownHostsBox_currentIndexChanged(int) {
  const bool custom = sftpKnownHostsBox->currentIndex() == kKnownHostsCustom;
  sftpKnownHostBrowse->setEnabled(custom);
  sftpKnownHostPathBox->setEnabled(custom);
  // Clearing happens on every return to the account's files, so a path chosen earlier has to be
  // entered again after switching back to the custom entry.
  if (!custom) sftpKnownHostPathBox->clear();
}

void DestinationLocationFrame::on_sftpKnownHostBrowse_clicked() {
  const QString file = QFileDialog::getOpenFileName(this);
  // A cancelled file dialog returns an empty string, which leaves the earlier path in place.
  if (!file.isEmpty()) sftpKnownHostPathBox->setText(file);
}

void DestinationLocationFrame::on_ftpTLSBrowse_currentIndexChanged(int) {
  const int port = libquarn::storage::ftp::DefaultPort(ftpTLSBrowse->currentIndex());
  // Changing the security mode replaces the port, also one typed by hand, so that port and mode
  // agree; a special port has to be entered after the mode. A result of 0 leaves the box alone.
  if (port != 0) ftpPortBox->setValue(port);
}

void DestinationLocationFrame::on_ftpDefaultHomeBox_toggled(bool) {
  ftpCustomDirBox->setEnabled(!ftpDefaultHomeBox->isChecked());
}

// Brings the share login boxes in line with the path. It runs when editing of the path ends, after
// browsing and while a record is loaded, and it may both rewrite the path and drop a kept
// password.
void DestinationLocationFrame::updateNetworkAuthenticationFields() {
  QString path = localcopyPathBox->text();
  // A path with a drive letter, such as D:\data, is converted first and written back, so the box,
  // the test below and the saved record agree. The size test guards the access to the second
  // character. setText() does not send editingFinished, so this does not call itself again.
  if (path.size() > 1 && path[1] == QLatin1Char(':')) {
    path = toUniversalPath(path);
    localcopyPathBox->setText(path);
  }
  const bool network = isUncPath(path);
  // A kept password belongs to the share it was stored for: it never goes to another.
  if (keepStoredPassword && shareOf(path) != storedShare) on_winSmbPasswordClear_clicked();
  for (QWidget* w : std::initializer_list<QWidget*>{winSmbHeaderLabel, winSmbUsernameLabel, localCopyUsername,
                                                    winSmbPasswordLabel, localCopyPassword, winSmbPasswordClear}) {
    w->setEnabled(network);
  }
  // The loop has just enabled every box of the group for a network path, so the masked password
  // has to be disabled again after it.
  if (network && keepStoredPassword && storedPasswordFormat != 0) localCopyPassword->setEnabled(false);
}

void DestinationLocationFrame::on_localCopyBrowseButton_clicked() {
  const QString folder = QFileDialog::getExistingDirectory(this);
  if (!folder.isEmpty()) localcopyPathBox->setText(folder);
  // setText() does not send editingFinished, so a folder chosen by browsing would otherwise leave
  // the login boxes in their old state.
  updateNetworkAuthenticationFields();
}

void DestinationLocationFrame::on_localcopyPathBox_editingFinished() { updateNetworkAuthenticationFields(); }

// Forgets the kept password completely and makes the box editable; the user name stays.
// updateNetworkAuthenticationFields() uses it for a changed share, and calls it before setting the
// enabled states, because this turns the password box on even for a local path.
void DestinationLocationFrame::on_winSmbPasswordClear_clicked() {
  keepStoredPassword = false;
  storedPasswordFormat = 0;
  storedPassword.clear();
  storedShare.clear();
  localCopyPassword->clear();
  localCopyPassword->setEnabled(true);
}

// Opens the bucket list with the key details currently typed, without waiting for it: show()
// returns at once and the result arrives through finished. The chosen name replaces the box only
// after acceptance and only if it is not empty.
void DestinationLocationFrame::on_b2BrowseBuckets_clicked() {
  auto* browser = new B2BucketBrowserDialog(this, b2AccountID->text(), b2ApplicationKey->text());
  browser->setWindowModality(Qt::ApplicationModal);
  connect(browser, &QDialog::finished, this, [this, browser](int result) {
    if (result == QDialog::Accepted) {
      const QString name = browser->chosenBucket();
      if (!name.isEmpty()) b2BucketName->setText(name);
    }
    // deleteLater() is used because this code runs inside a signal of the dialog itself; deleting
    // it at once would destroy the sender while it is still at work.
    browser->deleteLater();
  });
  browser->show();
  browser->on_refresh_clicked();
}

// Also called directly after rows are added, changed or removed, because those steps do not always
// change the selection and so may send no signal.
void DestinationLocationFrame::on_spanList_itemSelectionChanged() {
  const int selected = spanList->selectedItems().size();
  spanEdit->setEnabled(selected == 1);
  spanDel->setEnabled(selected >= 1);
}

void DestinationLocationFrame::on_spanAdd_clicked() {
  // Passing the local type as the current one makes sure that Local Path is offered in the dialog,
  // even where the policy leaves it out.
  auto* dialog = new DestinationLocationDialog(quint64(kStorageLocal), policy, serverIcon, serverName, this);
  dialog->setWindowModality(Qt::ApplicationModal);
  DestinationLocation fresh;
  fresh.DestinationType = kStorageLocal;
  // Needed although the type was given to the constructor, which only offers it; this call selects
  // Local Path and fills the boxes with their defaults.
  dialog->setLocation(fresh);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    if (result == QDialog::Accepted) {
      // The record is read from the dialog before deleteLater() takes effect, and a row is added
      // only after acceptance, so cancelling leaves the list unchanged.
      spanList->addTopLevelItem(new SpanTargetItem(dialog->location()));
      on_spanList_itemSelectionChanged();
    }
    dialog->deleteLater();
  });
  dialog->show();
}

void DestinationLocationFrame::on_spanEdit_clicked() {
  // Takes the first selected row. The button is enabled only for a single selection, so normally
  // there is just one.
  for (int i = 0; i < spanList->topLevelItemCount(); ++i) {
    if (auto* item = dynamic_cast<SpanTargetItem*>(spanList->topLevelItem(i)); item && item->isSelected()) {
      editSpanTarget(item->target(), i);
      return;
    }
  }
}

void DestinationLocationFrame::on_spanList_itemDoubleClicked(QTreeWidgetItem* item, int) {
  // indexOfTopLevelItem() gives -1 for an item that is not a top-level row, and nothing is opened
  // then.
  const int row = spanList->indexOfTopLevelItem(item);
  auto* target = dynamic_cast<SpanTargetItem*>(item);
  if (row < 0 || !target) return;
  editSpanTarget(target->target(), row);
}

// Opens a dialog on a copy of the target. The list changes only on acceptance, when the row is
// looked up again by number. The dialog is application modal, so the user cannot add or remove
// rows meanwhile and the number still fits.
void DestinationLocationFrame::editSpanTarget(const DestinationLocation& target, int row) {
  auto* dialog =
      new DestinationLocationDialog(quint64(target.DestinationType), policy, serverIcon, serverName, this);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setLocation(target);
  // Captures the row but not target, since that reference need not remain valid after this
  // function returns, while the dialog stays open.
  connect(dialog, &QDialog::finished, this, [this, dialog, row](int result) {
    if (result == QDialog::Accepted) {
      if (auto* item = dynamic_cast<SpanTargetItem*>(spanList->topLevelItem(row))) {
        item->setTarget(dialog->location());
      }
      on_spanList_itemSelectionChanged();
    }
    dialog->deleteLater();
  });
  dialog->show();
}

// Asks first, as the data on a removed target is not moved by this code; only the rows disappear
// from the list.
void DestinationLocationFrame::on_spanDel_clicked() {
  if (spanList->selectedItems().isEmpty()) return;
  const QString text = t("WARNING: Removing a target location from the Spanned group may prevent the application "
                         "from finding data. When removing a target location, please ensure that all data is moved "
                         "into one of the remaining target locations.") +
                       QStringLiteral("\n\n") + t("Are you sure you want to continue?");
  if (QMessageBox::question(this, titleOrProductName(t("Spanned")), text, QMessageBox::Yes | QMessageBox::No) !=
      QMessageBox::Yes)
    return;
  // Goes from the last row to the first, so a removal shifts only rows already visited. With rows
  // 1 and 3 selected, 3 goes first and 1 keeps its number. takeTopLevelItem() hands the item over
  // to the caller, which has to delete it.
  for (int i = spanList->topLevelItemCount() - 1; i >= 0; --i) {
    if (spanList->topLevelItem(i)->isSelected()) delete spanList->takeTopLevelItem(i);
  }
  on_spanList_itemSelectionChanged();
}

// A window with OK and Cancel around one DestinationLocationFrame. Callers set a record, show the
// dialog and read location() after acceptance; until then nothing outside the dialog changes.
DestinationLocationDialog::DestinationLocationDialog(quint64 currentType, const StorageVaultProviderPolicy& policy,
                                                     const QIcon& serverIcon, const QString& serverName,
                                                     QWidget* parent)
    : QDialog(parent) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("DestinationLocationDialog"));
  resize(400, 300);
  setWindowTitle(QCoreApplication::translate("DestinationLocationDialog", "Storage Location"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  parentFrame = new QFrame(this);
  parentFrame->setObjectName(QStringLiteral("parentFrame"));
  parentFrame->setFrameShape(QFrame::NoFrame);
  parentFrame->setFrameShadow(QFrame::Raised);
  auto* inner = new QGridLayout(parentFrame);
  inner->setObjectName(QStringLiteral("gridLayout_2"));
  inner->setSpacing(0);
  inner->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(parentFrame, 0, 0);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  grid->addWidget(buttonBox, 1, 0);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The frame builds its pages and fills its type combo in its constructor, so it is ready for
  // setLocation() as soon as this dialog has been constructed.
  locationFrame = new DestinationLocationFrame(currentType, policy, serverIcon, serverName, parentFrame);
  inner->addWidget(locationFrame, 0, 0);
  prepareDialog(this);
}

void DestinationLocationDialog::setLocation(const DestinationLocation& location) {
  locationFrame->setLocation(location);
}

// Reads the widgets at the time of the call and caches nothing, so it also works in a finished
// handler, while the closed dialog still exists.
DestinationLocation DestinationLocationDialog::location() const { return locationFrame->location(); }

}  // namespace pellory::vaults

// Where a Storage Vault lives, as the user edits it: the frame with one page of fields
// per storage provider (only the types the account's policy allows, plus the type of
// the location being edited), the list of a spanned vault's targets on its own page, the
// small dialog that edits one target, and the one-line name a location is listed under.
// The frame validates nothing: a wrong setting shows when torvik opens the storage.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include "pellory/core/profilerecords.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace pellory::vaults {

// The S3 endpoints the frame knows by name. A location on Amazon's domain that is no
// preset host still shows on the Amazon page (and is written back as the global host).
inline constexpr char kGoogleCloudStorageHost[] = "storage.googleapis.com";
inline constexpr char kWasabiHost[] = "s3.wasabisys.com";
inline constexpr char kAmazonS3Host[] = "s3.amazonaws.com";
inline constexpr char kAmazonS3BeijingHost[] = "s3.cn-north-1.amazonaws.com.cn";
inline constexpr char kAmazonS3DomainSuffix[] = ".amazonaws.com";
inline constexpr char kAmazonS3ChinaDomainSuffix[] = ".amazonaws.com.cn";

// Whether the policy lets the user choose a storage type.
bool isProviderAllowed(qint64 type, const StorageVaultProviderPolicy& policy);

// The name a location is listed under ("Local Path: [D:\Backups]", "sftp://user@host",
// "Amazon S3", ...).
QString destinationLocationDisplayName(const DestinationLocation& location);

// An S3 provider of the type combo: its entry, its place in the Amazon region combo and
// its hosts (the first is the one written).
struct S3Preset {
  int typeIndex = -1;
  int regionIndex = 0;
  QString regionLabel;
  QStringList hosts;
};

// One target of a spanned vault in the span list: the whole location rides along.
class SpanTargetItem : public QTreeWidgetItem {
 public:
  explicit SpanTargetItem(const DestinationLocation& target);

  const DestinationLocation& target() const { return location; }
  // Replaces the target and the name it is listed under.
  void setTarget(const DestinationLocation& target);

 private:
  DestinationLocation location;
};

class DestinationLocationFrame : public QFrame {
  Q_OBJECT

 public:
  // currentType is the type of the location setLocation will load: it is offered even
  // when the policy no longer allows it.
  DestinationLocationFrame(quint64 currentType, const StorageVaultProviderPolicy& policy, const QIcon& serverIcon,
                           const QString& serverName, QWidget* parent = nullptr);

  void setLocation(const DestinationLocation& location);
  // The record of the page on display; every field that page does not show keeps its
  // default.
  DestinationLocation location() const;

  // The combo position of each type entry; -1 when it is not offered.
  struct EntryPositions {
    int quarnServer = -1, amazonS3 = -1, googleCloudStorage = -1, wasabi = -1, s3Compatible = -1, ftp = -1,
        localPath = -1, sftp = -1, azureBlob = -1, b2 = -1, swift = -1, spanned = -1;
  };
  const EntryPositions& entryPositions() const { return positions; }
  const QList<S3Preset>& s3Presets() const { return presets; }
  bool keepsStoredPassword() const { return keepStoredPassword; }

 public slots:
  void on_comboBox_currentIndexChanged(int index);
  void on_localCopyBrowseButton_clicked();
  void on_ftpTLSBrowse_currentIndexChanged(int index);
  void on_sftpAuthModeBox_currentIndexChanged(int index);
  void on_ftpDefaultHomeBox_toggled(bool checked);
  void on_spanAdd_clicked();
  void on_spanEdit_clicked();
  void on_spanDel_clicked();
  void on_spanList_itemDoubleClicked(QTreeWidgetItem* item, int column);
  void on_spanList_itemSelectionChanged();
  void on_sftpKnownHostBrowse_clicked();
  void on_sftpKnownHostsBox_currentIndexChanged(int index);
  void on_b2BrowseBuckets_clicked();
  void on_localcopyPathBox_editingFinished();
  void on_winSmbPasswordClear_clicked();

 private:
  void buildForm();
  void buildTypeCombo(quint64 currentType);
  void updateNetworkAuthenticationFields();
  void editSpanTarget(const DestinationLocation& target, int row);

  QComboBox* comboBox = nullptr;
  QStackedWidget* stackedWidget = nullptr;
  QFrame* line = nullptr;

  QWidget* pageAmazonS3 = nullptr;
  QComboBox* amzs3Region = nullptr;
  QLineEdit* amzs3Access = nullptr;
  QLineEdit* amzs3Secret = nullptr;
  QLineEdit* amzs3Bucket = nullptr;
  QLineEdit* amzs3Subdir = nullptr;

  QWidget* pageQuarnServer = nullptr;
  QLineEdit* quarnHostnameBox = nullptr;
  QLineEdit* quarnBucketIDBox = nullptr;
  QLineEdit* quarnBucketKeyBox = nullptr;

  QWidget* pageGCS = nullptr;
  QLineEdit* gcsAccess = nullptr;
  QLineEdit* gcsSecret = nullptr;
  QLineEdit* gcsBucket = nullptr;
  QLineEdit* gcsSubdir = nullptr;

  QWidget* pageWasabi = nullptr;
  QLineEdit* wasabiAccess = nullptr;
  QLineEdit* wasabiSecret = nullptr;
  QLineEdit* wasabiBucket = nullptr;
  QLineEdit* wasabiSubdir = nullptr;

  QWidget* pageLocalCopy = nullptr;
  QLineEdit* localcopyPathBox = nullptr;
  QPushButton* localCopyBrowseButton = nullptr;
  QLabel* winSmbHeaderLabel = nullptr;
  QLabel* winSmbUsernameLabel = nullptr;
  QLineEdit* localCopyUsername = nullptr;
  QLabel* winSmbPasswordLabel = nullptr;
  QLineEdit* localCopyPassword = nullptr;
  QPushButton* winSmbPasswordClear = nullptr;

  QWidget* pageS3Compatible = nullptr;
  QComboBox* s3Encrypted = nullptr;
  QLineEdit* s3HostnameBox = nullptr;
  QLineEdit* s3AccessKeyBox = nullptr;
  QLineEdit* s3SecretKeyBox = nullptr;
  QLineEdit* s3BucketBox = nullptr;
  QLineEdit* s3Subdir = nullptr;
  QCheckBox* s3UsesV2Signing = nullptr;

  QWidget* pageSFTP = nullptr;
  QLineEdit* sftpHostnameBox = nullptr;
  QLineEdit* sftpUsernameBox = nullptr;
  QLineEdit* sftpRemotePathBox = nullptr;
  QComboBox* sftpAuthModeBox = nullptr;
  QLineEdit* sftpPasswordBox = nullptr;
  QPlainTextEdit* sftpPublicKeyBox = nullptr;
  QComboBox* sftpKnownHostsBox = nullptr;
  QLineEdit* sftpKnownHostPathBox = nullptr;
  QPushButton* sftpKnownHostBrowse = nullptr;

  QWidget* pageFTP = nullptr;
  QLineEdit* ftpAddressBox = nullptr;
  QComboBox* ftpTLSBrowse = nullptr;
  QSpinBox* ftpPortBox = nullptr;
  QLineEdit* ftpUsernameBox = nullptr;
  QLineEdit* ftpPasswordBox = nullptr;
  QCheckBox* ftpDefaultHomeBox = nullptr;
  QLineEdit* ftpCustomDirBox = nullptr;
  QSpinBox* ftpConnectionsBox = nullptr;
  QCheckBox* ftpAcceptInvalidSSLBox = nullptr;

  QWidget* pageAzureBlob = nullptr;
  QComboBox* azbRealmAddress = nullptr;
  QLineEdit* azbAccountName = nullptr;
  QLineEdit* azbAccountKey = nullptr;
  QLineEdit* azbContainer = nullptr;
  QLineEdit* azbPrefix = nullptr;

  QWidget* pageB2 = nullptr;
  QLineEdit* b2AccountID = nullptr;
  QLineEdit* b2ApplicationKey = nullptr;
  QLineEdit* b2BucketName = nullptr;
  QToolButton* b2BrowseBuckets = nullptr;
  QLineEdit* b2Prefix = nullptr;
  QSpinBox* b2Connections = nullptr;

  QWidget* pageOpenstack = nullptr;
  QTabWidget* opsTabArea = nullptr;
  QWidget* opsTabBasic = nullptr;
  QWidget* opsTabAdvanced = nullptr;
  QComboBox* opsAuthURL = nullptr;
  QLineEdit* opsUsername = nullptr;
  QLineEdit* opsApiKey = nullptr;
  QLineEdit* opsContainer = nullptr;
  QLineEdit* opsPrefix = nullptr;
  QLineEdit* opsDomain = nullptr;
  QLineEdit* opsRegion = nullptr;
  QLineEdit* opsTenant = nullptr;
  QLineEdit* opsTenantID = nullptr;
  QLineEdit* opsTenantDomain = nullptr;
  QLineEdit* opsTrustID = nullptr;
  QLineEdit* opsContainerPolicy = nullptr;

  QWidget* pageSpanned = nullptr;
  QTreeWidget* spanList = nullptr;
  QToolButton* spanAdd = nullptr;
  QToolButton* spanEdit = nullptr;
  QToolButton* spanDel = nullptr;

  StorageVaultProviderPolicy policy;
  QIcon serverIcon;
  QString serverName;
  EntryPositions positions;
  QList<S3Preset> presets;

  // The network-share password loaded with the location, returned as it was unless the
  // user clears it, edits it or points the path at another share.
  bool keepStoredPassword = false;
  qint64 storedPasswordFormat = 0;
  QString storedPassword;
  QString storedShare;
};

// Edits one storage location (a target of a spanned vault) in a frame of its own.
class DestinationLocationDialog : public QDialog {
  Q_OBJECT

 public:
  DestinationLocationDialog(quint64 currentType, const StorageVaultProviderPolicy& policy, const QIcon& serverIcon,
                            const QString& serverName, QWidget* parent = nullptr);

  void setLocation(const DestinationLocation& location);
  // The location as the frame reads it from the page on display.
  DestinationLocation location() const;

 private:
  QFrame* parentFrame = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
  DestinationLocationFrame* locationFrame = nullptr;
};

}  // namespace pellory::vaults

// The frame of disk-image Protected Items ("engine1/windisk"): the machine's disks as
// the elevated "windisk-browse" lists them, one checkable tree of all disks, each disk
// and each of its partitions, and forensic mode. The tree and the item's EngineProps
// ("FORENSIC_MODE", "INCLUDE-n" and "EXCLUDE-n" with the paths "/", "/<disk ID>" and
// "/<disk ID>/<partition index>") are translated into each other; the backup job reads
// the same keys.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "pellory/core/commandworker.h"
#include "pellory/editors/sourceengine.h"
#include "pellory/core/profilejson.h"

class QCheckBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pellory {

// One disk of the list "windisk-browse" prints.
struct WinDisk {
  // One stretch of the disk: a partition, or space outside every partition (on the
  // whole-disk device, whose name ends in "\Partition0").
  struct Partition {
    QString DeviceName;
    QString Filesystem;
    QString VolumeName;
    QString VolumeGuid;
    QString VolumeSerial;
    QString DriveLetter;
    qint64 ReadOffset = 0;
    qint64 Size = 0;
    qint64 UsedSize = 0;
    qint64 Flags = 0;
    qint64 BytesPerFilesystemCluster = 0;  // 0: the used size is not known
    PELLORY_JSON_RECORD(Partition)
    static auto jsonMembers() {
      using namespace pellory::json;
      using T = Partition;
      return members(member("DeviceName", &T::DeviceName), member("Filesystem", &T::Filesystem),
                     member("VolumeName", &T::VolumeName), member("VolumeGuid", &T::VolumeGuid),
                     member("VolumeSerial", &T::VolumeSerial), member("DriveLetter", &T::DriveLetter),
                     member("ReadOffset", &T::ReadOffset), member("Size", &T::Size),
                     member("UsedSize", &T::UsedSize), member("Flags", &T::Flags),
                     member("BytesPerFilesystemCluster", &T::BytesPerFilesystemCluster));
    }
  };

  QString ID;  // the disk part of every include and exclude path
  QString DeviceName;
  QString Caption;
  QString Model;
  QString SerialNumber;
  qint64 Size = 0;
  QList<Partition> Partitions;
  qint64 Flags = 0;
  qint64 Cylinders = 0;
  qint64 Heads = 0;
  qint64 Sectors = 0;
  qint64 SectorSize = 0;
  PELLORY_JSON_RECORD(WinDisk)
  static auto jsonMembers() {
    using namespace pellory::json;
    using T = WinDisk;
    return members(member("ID", &T::ID), member("DeviceName", &T::DeviceName), member("Caption", &T::Caption),
                   member("Model", &T::Model), member("SerialNumber", &T::SerialNumber), member("Size", &T::Size),
                   member("Partitions", &T::Partitions), member("Flags", &T::Flags),
                   member("Cylinders", &T::Cylinders), member("Heads", &T::Heads), member("Sectors", &T::Sectors),
                   member("SectorSize", &T::SectorSize));
  }
};

// The disks of a "windisk-browse" output, in its order. False, with the JSON parser's
// error text, when the output is not JSON; a document that is not an array lists none.
bool parseDiskList(const QByteArray& output, QList<WinDisk>& disks, QString& error);

// The label of a partition row: the volume name (with the drive letter in brackets),
// else the drive letter, else "<file system> volume", else "Unlabelled partition".
QString partitionLabel(const WinDisk::Partition& p);

// One include or exclude path read: all disks ("/"), one disk, or one partition.
struct DiskPath {
  enum Kind { All, Disk, Partition };
  Kind kind = All;
  QString disk;
  int partition = -1;
};
// The path, or false with the reason (untranslated, as it is shown in the details).
bool parseDiskPath(const QString& value, DiskPath& path, QString& reason);

class WinDiskEngineFrame : public ISourceEngine {
  Q_OBJECT

 public:
  static constexpr int ListIndexRole = Qt::UserRole;
  static constexpr int LastCheckStateRole = Qt::UserRole + 1;

  explicit WinDiskEngineFrame(QWidget* parent);

  void setEngineProps(const EngineProps& props) override;
  EngineProps getEngineProps() const override;

  // The disks of the last successful listing.
  const QList<WinDisk>& listedDisks() const { return disks; }

 public slots:
  void on_refresh_clicked();
  void on_diskTree_itemChanged(QTreeWidgetItem* item, int column);
  void gotDiskList(const pellory::CommandOutput& output);

 private:
  QList<WinDisk> disks;
  bool hasPendingProps = false;
  EngineProps pendingProps;
  bool updatingChecks = false;

  void buildTree();
  QTreeWidgetItem* diskRow(const QString& id) const;

  QTreeWidget* diskTree;
  QToolButton* refresh;
  QCheckBox* forensicMode;
};

}  // namespace pellory

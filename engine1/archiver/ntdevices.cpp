// Disk-image mode: each chosen entry of a disk read from its device once, front to
// back, into an extent file; the disk's descriptor lays the entries end to end.
#include <algorithm>

#include "engine1/archiver/archiver.h"
#include "engine1/repoaccess.h"
#include "engine1/tree.h"
#include "lib/fmt/sprintf.h"
#include "lib/lineproto/control.h"
#include "lib/ntapi/lcnskip.h"
#include "lib/ntapi/ntapi.h"
#include "quarnc/sz/sz.h"

namespace engine1::archiver {

namespace control = lib::lineproto::control;

namespace errors = lib::errors;
using ntDeviceParams::Partition;
using ntDeviceParams::WinDisk;

namespace {

void ErrLine(const std::string& s) { filter::WriteWhole(2, s + "\n"); }
void OutLine(const std::string& s) { filter::WriteWhole(1, s + "\n"); }

// Removes all trailing dots, since the messages that use it put their own full stop after the
// error text.
std::string TrimDots(std::string s) {
  while (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Picks the mode for OpenForBackup from the device name, then from the filesystem and drive
// letter. The shadow copy test must come first, because such a name also contains
// "\HarddiskVolume". An NTFS volume with a drive letter gets 5, and a device such as
// \Device\Harddisk0\Partition0 falls through to 1.
int OpenMode(const Partition& e) {
  if (e.DeviceName.find("HarddiskVolumeShadowCopy") != std::string::npos) return 6;
  if (e.DeviceName.find("\\HarddiskVolume") != std::string::npos) {
    if (e.Filesystem == "NTFS") return e.DriveLetter.empty() ? 4 : 5;
    return e.Filesystem.empty() ? 2 : 3;
  }
  return 1;
}

// A small system partition is read whole without a warning when its bitmap fails.
bool SmallSystemPartition(const Partition& e) {
  return e.DriveLetter.empty() && e.Filesystem == "NTFS" &&
         ((e.Flags & ntDeviceParams::kFlagRecovery) != 0 || e.VolumeName == "Recovery" ||
          e.VolumeName == "System Reserved") &&
         e.Size <= int64_t{1073741824};
}

// Gives exactly the entry's bytes: a device that ends first is an error, since an extent
// shorter than its descriptor line would restore as a disk cut short.
class WholeEntryReader final : public lib::io::Reader {
 public:
  WholeEntryReader(lib::io::Reader& r, int64_t size) : r_(r), size_(size), left_(size) {}
  lib::Result<size_t> Read(std::span<uint8_t> p) override {
    // The stream ends at the entry's size even when the device has more data.
    if (left_ <= 0) return lib::Fail(lib::io::Eof());
    // Keeps a read from running into what follows the entry: with 512 bytes left, a 4096-byte
    // buffer is cut to 512.
    if (static_cast<int64_t>(p.size()) > left_) p = p.first(static_cast<size_t>(left_));
    auto got = r_.Read(p);
    if (!got) {
      // Bytes are still owed here, so the device's end of file is turned into an ordinary error
      // that cannot pass for the normal end of the stream.
      if (errors::Is(got.error(), lib::io::Eof())) {
        return lib::Fail(errors::Errorf("the device ends after %d of the entry's %d bytes", size_ - left_, size_));
      }
      return got;
    }
    left_ -= static_cast<int64_t>(*got);
    return got;
  }

 private:
  lib::io::Reader& r_;
  int64_t size_, left_;
};

}  // namespace

// Builds one folder per disk that has a chosen entry, holding the extent files and disk.vmdk, and
// collects the folders under one root. An entry that cannot be opened, positioned or stored is
// reported and the loop goes on with the next; an error while inserting into or saving a tree ends
// the callback.
SnapshotResult Archiver::SnapshotNTDevices(const Context& ctx, engine1::Progress* p, const std::vector<WinDisk>& disks,
                                           const std::string& sourceRef, uint64_t quota, bool forensic) {
  // A child context, so that the callback can cancel the rest of this backup without cancelling
  // the caller's context.
  auto [runCtx, abandon] = lib::context::WithCancel(ctx);
  size_t chosen = 0;
  for (const auto& d : disks) chosen += std::count_if(d.Partitions.begin(), d.Partitions.end(),
                                                      [](const Partition& e) { return e.Chosen(); });
  OutLine(control::Number(control::kTotalDirs, 0) + "\n" + control::Number(control::kTotalFiles, chosen));

  return snapshotCommon(runCtx, p, sourceRef, quota, [&, abandon = abandon](const Context& sctx, engine1::Snapshot& sn) -> Error {
    RepositoryAccess access(repo_);
    Tree root;
    root.Nodes.emplace();
    size_t begun = 0, taking = 0, storedAll = 0;
    for (const auto& disk : disks) {
      if (!disk.TakesPart()) continue;
      ++taking;
      // Once the context is done, each remaining disk that takes part is still named and counted
      // as an error.
      if (sctx.Done()) {
        ErrLine(lib::fmt::Sprintf("Skipping backing up disk '%s': %s", disk.Caption, sctx.Err().Text()));
        engine1::Report(p, Stat{.Errors = 1});
        continue;
      }
      Tree folder;
      folder.Nodes.emplace();
      std::vector<std::string> lines;
      uint64_t storedBytes = 0, storedExtents = 0;
      for (size_t k = 0; k < disk.Partitions.size(); ++k) {
        const Partition& e = disk.Partitions[k];
        // k counts every entry, chosen or not: if only entries 0 and 2 are chosen, the files are
        // disk-f0000.vmdk and disk-f0002.vmdk.
        const std::string name = ntDeviceParams::ExtentName(k);
        if (e.Size % 512 != 0) {
          ErrLine(lib::fmt::Sprintf("Partition <%s/%s> does not contain an integral number of sectors", disk.Caption,
                                    name));
        }
        // Every entry starts as a zero extent and becomes a flat one only after its data is
        // stored. Entries left out or failed thus keep their room, and the ones after them stay at
        // the right offset of the disk.
        lines.push_back(ntDeviceParams::ZeroExtentLine(e.Size));
        if (!e.Chosen()) continue;
        auto failed = [&](const Error& err) {
          ErrLine(lib::fmt::Sprintf("Error backing up disk '%s' partition '%s': %s", disk.Caption, name, err.Text()));
          engine1::Report(p, Stat{.Errors = 1});
        };

        bool rolling = false;
        auto opened = lib::ntapi::OpenForBackup(e.DeviceName, OpenMode(e));
        if (!opened) {
          auto shared = lib::ntapi::OpenSharedUnsafe(e.DeviceName);
          if (!shared) {
            // Reports why the first open failed, not the error of the shared attempt.
            failed(opened.error());
            continue;
          }
          // This is a notice, not a counted error; it goes to the error output only for a volume
          // with a drive letter.
          std::string line = lib::fmt::Sprintf(
              "Couldn't get exclusive read access to disk '%s' partition '%s': %s. Continuing with backup in a "
              "rolling way",
              disk.Caption, name, TrimDots(opened.error().Text()));
          (e.DriveLetter.empty() ? OutLine : ErrLine)(line);
          rolling = true;
          opened = std::move(shared);
        }
        std::shared_ptr<lib::fs::File> device(std::move(*opened));
        // Closes the device on every way out of this iteration, continue and return included. It
        // is declared after device, so it is destroyed first, while the file object still exists.
        struct CloseDevice {
          lib::fs::File& f;
          ~CloseDevice() { f.Close().Ignore(); }
        } closeDevice{*device};
        // Together with the size limit below, the seek lets an entry be a slice of a larger
        // device.
        if (e.ReadOffset != 0) {
          if (auto at = device->Seek(e.ReadOffset, lib::io::Whence::Start); !at) {
            failed(at.error());
            continue;
          }
        }

        // A volume read while in use is read whole: its bitmap, read before the data,
        // could mark clusters free that are allocated meanwhile.
        std::shared_ptr<lib::io::Reader> reader = device;
        // Cluster numbers count from the start of the volume, so skipping needs a read from offset
        // 0 and a known cluster size. A forensic backup keeps the content of free clusters too.
        if (!forensic && !rolling && e.ReadOffset == 0 && e.BytesPerFilesystemCluster > 0) {
          int64_t base = 0;
          // The base is the sector at which cluster 0 begins; times the sector size it gives
          // bytes, so base 8 with 512-byte sectors is 4096. On NTFS cluster 0 is the start of the
          // volume, so 0 is right there even when the query fails.
          if (auto b = lib::ntapi::GetRetrievalPointerBase(*device)) {
            base = *b;
          } else if (e.Filesystem != "NTFS") {
            return errors::Wrap(b.error(), "GetRetrievalPointerBase");
          }
          // Stays empty when the bitmap cannot be read; then nothing marks clusters as free.
          std::vector<std::shared_ptr<lib::ntapi::LCNSkipDataSource>> sources;
          if (auto bitmap = lib::ntapi::NewLCNSkipUnusedSpace(device)) {
            sources.push_back(*bitmap);
          } else if (!SmallSystemPartition(e)) {
            ErrLine(lib::fmt::Sprintf(
                "Failed to read free disk space extents from volume '%s' <%s/%s>: %s. Volume backup may be "
                "unexpectedly large",
                e.DeviceName, disk.Caption, name, TrimDots(bitmap.error().Text())));
          }
          auto skipping = lib::ntapi::NewLCNSkipReader(device, e.BytesPerFilesystemCluster, disk.SectorSize * base,
                                                       std::move(sources));
          if (skipping) {
            reader = *skipping;
          } else {
            // reader still points at the plain device here, so the volume is read in full.
            ErrLine(lib::fmt::Sprintf(
                "Failed to skip LCN extents from volume '%s' <%s/%s>: %s. Volume backup may be unexpectedly large",
                e.DeviceName, disk.Caption, name, skipping.error().Text()));
          }
        }
        WholeEntryReader limited(*reader, e.Size);
        auto node = SaveStream(sctx, p, name, limited);
        ++begun;
        if (!node) {
          failed(node.error());
          // A device error concerns one entry, but a vault that cannot be written concerns all
          // that follow, so the run is cancelled.
          if (errors::As<vaultWriteError>(node.error())) abandon();
          continue;
        }
        engine1::Report(p, Stat{.Files = 1});
        if (Error err = folder.Insert(*node)) return errors::Wrap(err, "Error saving tree");
        // Done only after the file is stored and in the folder, so a flat line never names an
        // extent that is absent from it.
        lines[k] = ntDeviceParams::FlatExtentLine(e.Size, k);
        storedBytes += static_cast<uint64_t>(e.Size);
        ++storedExtents;
      }
      storedAll += storedExtents;

      // Has to wait for the end of the loop, when each line has its final form.
      const std::string descriptor = ntDeviceParams::DescriptorText(disk, lines);
      lib::io::BytesReader text(descriptor);
      if (auto node = SaveStream(sctx, p, "disk.vmdk", text)) {
        if (Error err = folder.Insert(*node)) return errors::Wrap(err, "Error saving tree");
      } else {
        ErrLine(lib::fmt::Sprintf("Error backing up disk '%s': %s", disk.Caption, node.error().Text()));
        engine1::Report(p, Stat{.Errors = 1});
      }
      engine1::Report(p, Stat{.Files = 1});

      // The folder's tree is saved before its node is made, because the node refers to it through
      // Subtree.
      auto subtree = SaveTree(sctx, access, folder);
      if (!subtree) {
        engine1::Report(p, Stat{.Errors = 1});
        return errors::Wrap(subtree.error(), "Error saving tree");
      }
      auto dir = std::make_shared<Node>();
      dir->Name = disk.ID;
      dir->Type = "dir";
      dir->DirRecursiveCountKnown = true;
      // Entries count with their full size, skipped clusters included: one extent of 1048576 bytes
      // and a descriptor of 600 give 1049176.
      dir->DirRecursiveBytes = storedBytes + descriptor.size();
      dir->DirRecursiveFiles = storedExtents + 1;
      dir->DirRecursiveDirectories = 0;
      dir->ModTime = dir->ChangeTime = dir->AccessTime = lib::json::Time::Local(std::chrono::system_clock::now());
      dir->Subtree = *subtree;
      if (Error err = root.Insert(dir)) {
        engine1::Report(p, Stat{.Errors = 1});
        return errors::Wrap(err, "Error saving tree");
      }
      engine1::Report(p, Stat{.Dirs = 1});
    }

    std::string summary = lib::fmt::Sprintf("Backed up %d partition(s) from %d disk(s)", begun, taking);
    (begun > 0 && taking > 0 ? OutLine : ErrLine)(summary);
    // The condition holds when entries were chosen but none was stored; one stored extent on any
    // disk is enough to clear it.
    return finishRoot(sctx, p, root, chosen > 0 && storedAll == 0,
                      quarnc::sz::Tr("None of the chosen partitions could be backed up"), sn);
  });
}

}  // namespace engine1::archiver

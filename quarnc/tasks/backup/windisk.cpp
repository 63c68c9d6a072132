/*
 * Builds the disk list for an image backup and feeds it to the engine as JSON on standard input.
 * Settings are parsed without looking at the machine, then applied to a freshly browsed list by
 * setting or clearing a flag bit on disks and partitions. For each selected partition with a
 * mounted volume the step tries a shadow copy and swaps the partition's device name for the
 * copy's, falling back to the live volume with a warning. The copies must outlive the engine run,
 * so a local guard frees them when the step returns.
 */
#include "quarnc/tasks/backup/windisk.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "quarnc/job/runners.h"
#include "quarnc/tasks/backup/vss.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::backup {

namespace errors = lib::errors;
using libquarn::Severity;
using windiskbrowse::kFlagSelected;

namespace {

Error Malformed(std::string detail) { return errors::Make<windiskMalformedEnginePropsError>(std::move(detail)); }

// The result has at least one piece. "/" gives two empty pieces, and "/a/2" gives "", "a" and "2",
// so a leading slash shows as an empty first piece.
std::vector<std::string> SplitSlash(const std::string& v) {
  std::vector<std::string> out(1);
  for (char c : v) {
    if (c == '/') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// Accepts the whole string or nothing: "2x", an empty string and a value beyond 64 bits give
// nullopt. A negative number parses here and is refused later by InRange.
std::optional<int64_t> SignedDecimal(const std::string& s) {
  int64_t v = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars does not take a plus sign, so it is skipped first.
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e || b == e) return std::nullopt;
  return v;
}

// Changes only the selection bit, on the disk and its partitions alike; other flag bits survive.
// With bit 0, flags of 6 become 7 when on and 6 again when off.
void Mark(WinDisk& d, bool on) {
  auto set = [on](int64_t& flags) { flags = on ? (flags | kFlagSelected) : (flags & ~kFlagSelected); };
  set(d.Flags);
  for (auto& p : d.Partitions) set(p.Flags);
}

// The pointer refers into the vector, so it holds only while the list is not resized.
WinDisk* FindDisk(std::vector<WinDisk>& disks, const std::string& id) {
  auto it = std::find_if(disks.begin(), disks.end(), [&](const WinDisk& d) { return d.ID == id; });
  return it == disks.end() ? nullptr : &*it;
}

Error NoSuchDisk(const std::string& id) {
  return errors::Errorf("Disk '%s' selected, but does not exist on the local system", id);
}

// Checked while still signed: -1 cast to size_t would become a huge index. Three records allow 0
// to 2.
bool InRange(const WinDisk& d, int64_t index) {
  return index >= 0 && index < static_cast<int64_t>(d.Partitions.size());
}

}  // namespace

std::string windiskMalformedEnginePropsError::Text() const {
  return sz::Tr("Protected Item using unsupported setting or feature") + ": " + detail;
}

Result<windiskEngineProps> windisk_parseEngineProps(const std::map<std::string, std::string>& props) {
  windiskEngineProps out;
  for (const auto& [key, value] : props) {
    // substr returns a shorter key whole, so short keys simply fail to match.
    const std::string head = key.substr(0, 7);
    if (head == "INCLUDE" || head == "EXCLUDE") {
      const bool include = head == "INCLUDE";
      auto pieces = SplitSlash(value);
      // "a/1" would leave "a" in the first piece, which must be empty.
      if (!pieces[0].empty()) return lib::Fail(Malformed(lib::fmt::Sprintf("Missing leading slash in %s", key)));
      if (pieces.size() == 2) {
        if (pieces[1].empty()) {
          // No setting excludes every disk; "EXCLUDE" of "/" is a fault, not a
          // selection of everything.
          if (!include) return lib::Fail(Malformed(lib::fmt::Sprintf("Unknown property '%s'", key)));
          out.includeAllDisks = true;
        } else {
          (include ? out.includeDisks : out.excludeDisks).push_back(pieces[1]);
        }
      } else if (pieces.size() == 3) {
        // "/a/2" selects partition 2 of disk "a". Whether that record exists is checked only when
        // the selection is applied.
        auto index = SignedDecimal(pieces[2]);
        if (!index) {
          return lib::Fail(Malformed(lib::fmt::Sprintf("Expected numeric partition index in '%s'", key)));
        }
        (include ? out.includePartitions : out.excludePartitions).push_back({pieces[1], *index});
      }
      continue;
    }
    if (key == "FORENSIC_MODE") {
      // Any value but "1" leaves the mode off without an error.
      out.forensicMode = value == "1";
      continue;
    }
    return lib::Fail(Malformed(lib::fmt::Sprintf("Unknown property '%s'", key)));
  }
  return out;
}

Error windiskEngineProps::applySelections(std::vector<WinDisk>& disks) const {
  // Starting from cleared flags makes the outcome depend on the settings alone.
  for (auto& d : disks) Mark(d, false);
  if (includeAllDisks) {
    for (auto& d : disks) Mark(d, true);
  }
  for (const auto& id : includeDisks) {
    WinDisk* d = FindDisk(disks, id);
    // A missing included disk is an error, since the backup would lack data that was asked for. A
    // missing excluded disk is skipped below, as there is nothing to leave out.
    if (!d) return NoSuchDisk(id);
    Mark(*d, true);
  }
  for (const auto& id : excludeDisks) {
    if (WinDisk* d = FindDisk(disks, id)) Mark(*d, false);
  }
  for (const auto& sel : includePartitions) {
    WinDisk* d = FindDisk(disks, sel.Disk);
    if (!d) return NoSuchDisk(sel.Disk);
    if (!InRange(*d, sel.Partition)) return errors::New("Selected partition outside of disk range");
    // Only the partition is marked; the disk's own flag stays as the earlier steps left it.
    d->Partitions[static_cast<size_t>(sel.Partition)].Flags |= kFlagSelected;
  }
  for (const auto& sel : excludePartitions) {
    WinDisk* d = FindDisk(disks, sel.Disk);
    if (!d) continue;
    if (!InRange(*d, sel.Partition)) return errors::New("Selected partition outside of disk range");
    d->Partitions[static_cast<size_t>(sel.Partition)].Flags &= ~kFlagSelected;
  }
  return nullptr;
}

job::CommandCompletion runBackupset_windiskType_call(const lib::context::Context& ctx, const config::CommandLineArguments&,
                                                     job::JobInProgress& jip, const backupParameters& p) {
  job::CommandCompletion cc;
  cc.Sev = Severity::Info;
  std::vector<windiskbrowse::ClippedPartition> clipped;
  auto disks = windiskbrowse::Browse(ctx, {}, &clipped);
  if (!disks) return jip.TaskError(cc, "Browsing disks: " + disks.error().Text());
  auto props = windisk_parseEngineProps(p.EngineProps);
  if (!props) return jip.TaskError(cc, props.error().Text());
  if (Error err = props->applySelections(*disks)) return jip.TaskError(cc, err.Text());
  // Less than the partition table promises is stored: the job says so.
  for (const auto& c : clipped) {
    const WinDisk& d = (*disks)[c.disk];
    const auto& part = d.Partitions[c.partition];
    // Clipped entries are indexes into the browsed list, and this runs after the selection so that
    // unselected partitions raise no warning.
    if (part.Flags & kFlagSelected) jip.LogCC(windiskbrowse::ClippedText(d, part, c.tableSize), Severity::Warning, cc);
  }

  // Every shadow copy made below is released once, after the engine (flag 1 only when
  // the engine's own result is clean), on every way out.
  VssLog log = JobLog(jip);
  struct Release {
    std::vector<vssSnapshotAttempt> kept;
    const VssLog& log;
    // Stays false until the engine reports, so an early return frees the copies as not clean.
    bool clean = false;
    ~Release() {
      for (auto& a : kept) {
        // The messages are pumped after Free so that those it causes reach the log too. Errors are
        // dropped because a destructor has no result to put them in.
        a.ss->Free(clean ? 1 : 0).Ignore();
        a.PumpVSSMessagesToJob(log).Ignore();
      }
    }
  } release{{}, log};

  // Imaged live: a volume in use may change while it is read, so the image is not a
  // clean success.
  auto live = [&](const windiskbrowse::Partition& part) {
    jip.LogCC(lib::fmt::Sprintf(sz::Tr("Backing up volume [%s] without VSS."), part.DriveLetter), Severity::Warning,
              cc);
  };
  for (auto& disk : *disks) {
    for (auto& part : disk.Partitions) {
      if (ctx.Done()) return jip.TaskError(cc, ctx.Err().Text());
      // Skipped partitions keep their device name and stay in the list that goes to the engine.
      if (!(part.Flags & kFlagSelected) || part.DeviceName.find("HarddiskVolume") == std::string::npos ||
          part.DriveLetter.empty()) {
        continue;
      }
      vssSnapshotTarget target;
      // A mount folder ends in a separator already; a drive letter does not.
      const char last = part.DriveLetter.back();
      // "C:" becomes "C:\", while a mount folder such as "D:\mnt\" is left alone.
      target.Volumes = {last == '\\' || last == '/' ? part.DriveLetter : part.DriveLetter + "\\"};
      auto a = NewVSSSnapshotAttemptWithRetry(ctx, log, target);
      if (!a) {
        live(part);
        continue;
      }
      std::string device = a->vssSnapshotMountPaths.front();
      // The prefix is 14 characters long. "\\?\GLOBALROOT\Device\HarddiskVolumeShadowCopy3\" ends
      // up as "\Device\HarddiskVolumeShadowCopy3".
      for (size_t at; (at = device.find("\\\\?\\GLOBALROOT")) != std::string::npos;) device.erase(at, 14);
      while (!device.empty() && device.back() == '\\') device.pop_back();
      // Kept before the check below, so a copy that turns out to be unusable is released as well.
      // The device string was copied out first, because the attempt is moved from here.
      release.kept.push_back(std::move(*a));
      // A shadow copy that is not a device of the native namespace (a library that
      // "copies" a volume as its own folder) cannot be read as a disk: image live.
      if (device.rfind("\\Device\\", 0) != 0) {
        live(part);
        continue;
      }
      part.DeviceName = device;
    }
  }

  // Marshalled only after the loop, so the JSON carries the shadow copy device names.
  auto list = lib::json::Marshal(*disks);
  if (!list) return jip.TaskError(cc, list.error().Text());
  std::vector<std::string> args = {"engine", "backup", "--save-nt-devices", "-c", p.SourceID};
  if (props->forensicMode) args.push_back("--forensic-mode");
  job::CommandCompletion engine =
      job::Message2_torvik_into_stdin(ctx, jip, sz::Tr("backup engine"), *list, p.RepoEnv, args);
  // Uses the engine's own severity, since cc may already hold warnings about live or clipped
  // volumes.
  release.clean = engine.Sev == Severity::Info;
  cc.Update(engine);
  return cc;
}

}  // namespace quarnc::tasks::backup

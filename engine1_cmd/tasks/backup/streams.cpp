// The backup verb's multi-stream and disk-image modes: their request comes on standard
// input, and the archiver makes the snapshot from it.
#include "engine1/archiver/archiver.h"
#include "engine1/archiver/multiStreamParams/multiStreamParams.h"
#include "engine1_cmd/progress/progress.h"
#include "engine1_cmd/tasks/backup/backup.h"
#include "engine1_cmd/tasks/restore/restorer.h"
#include "lib/fmt/sprintf.h"
#include "lib/format/format.h"
#include "lib/lineproto/control.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::tasks::backup {

namespace control = lib::lineproto::control;

using quarnc::sz::Tr;

namespace {

// Ends a backup for both modes here. A failed result prints nothing, so the snapshot ID line
// appears on standard output only for a result without an error.
Error SavedLines(const engine1::archiver::SnapshotResult& res) {
  if (res.err) return res.err;
  Out(control::Text(control::kSnapshotID, res.id.String()) + "\n");
  Out(lib::fmt::Sprintf(Tr("Backup job saved (%s)."), res.id.Str()) + "\n");
  return {};
}

}  // namespace

// Checks the whole request before any repository is involved: arguments first, then the read, the
// parse and each chosen name. The first failure ends it, and no object is made.
Result<std::unique_ptr<stdinMultiBackup>> newStdinMultiBackup(const std::vector<std::string>& args) {
  // The request comes on standard input, never as arguments.
  if (!args.empty()) return Fail(lib::errors::New("wrong number of parameters"));
  auto in = quarnc::stdio::ReadAllFromFd(0);
  if (!in) return Fail(in.error());
  // Each program's output becomes an item of the snapshot's root under its name: a
  // name that the restore refuses would be stored for nothing, so nothing is stored.
  engine1::archiver::multiStreamParams::MultiStreamParams params;
  if (Error e = params.LoadFrom(*in)) return Fail(e);
  for (const auto& cmd : params.Commands) {
    if (cmd.SaveAsName.empty()) continue;  // given a name of its own
    // Only the success of this call matters; the path it makes is dropped.
    if (auto safe = restore::SafeTargetPath(".", cmd.SaveAsName, cmd.SaveAsName); !safe) return Fail(safe.error());
  }
  auto m = std::make_unique<stdinMultiBackup>();
  // The raw text is kept, not the parsed form, which served the name check alone. StreamMulti gets
  // this text in Exec.
  m->multiParams = std::move(*in);
  return m;
}

Error stdinMultiBackup::Exec(const Context& ctx, engine1::repository::Repository& repo, const std::string& sourceRef,
                             const std::optional<engine1::ID>&, int concurrency, bool, uint64_t protectionLimit) {
  // The size of the programs' output is not known beforehand, so progress starts from empty totals
  // and there is no early quota check as for disk images. The limit is handed to StreamMulti
  // instead.
  auto p = progress::NewArchiveProgress(engine1::Stat{}, progress::TrackBackend(repo.Backend()));
  auto a = engine1::archiver::New(repo, concurrency);
  auto res = a->StreamMulti(ctx, p.get(), multiParams, sourceRef, protectionLimit);
  if (res.err) return res.err;
  didActuallyTryToWriteThingsToTheVault = true;
  return SavedLines(res);
}

// Unlike the multi-stream request, this one is kept in parsed form, since Exec walks the disks to
// add up sizes before it starts.
Result<std::unique_ptr<ntdeviceBackup>> newNtDeviceBackup(const std::vector<std::string>& args, bool forensicMode) {
  if (!args.empty()) return Fail(lib::errors::New("wrong number of parameters"));
  auto in = quarnc::stdio::ReadAllFromFd(0);
  if (!in) return Fail(in.error());
  auto disks = engine1::archiver::ntDeviceParams::LoadFrom(*in);
  if (!disks) return Fail(disks.error());
  auto m = std::make_unique<ntdeviceBackup>();
  m->ntDevParams = std::move(*disks);
  m->forensicMode = forensicMode;
  return m;
}

Error ntdeviceBackup::Exec(const Context& ctx, engine1::repository::Repository& repo, const std::string& sourceRef,
                           const std::optional<engine1::ID>&, int concurrency, bool hasProtectionLimit,
                           uint64_t protectionLimit) {
  // The totals come from the request alone, without reading a disk. Two disks taking part, with
  // three chosen partitions of 100, 200 and -1 bytes between them, give 3 folders, 5 files and 300
  // bytes.
  engine1::Stat expected;
  for (const auto& disk : ntDevParams) {
    if (!disk.TakesPart()) continue;
    expected.Dirs++;
    expected.Files++;
    for (const auto& part : disk.Partitions) {
      if (!part.Chosen()) continue;
      expected.Files++;
      // A negative size counts as 0. Cast directly, -1 would become 18446744073709551615 and push
      // the total over nearly any limit.
      expected.Bytes += static_cast<uint64_t>(std::max<int64_t>(part.Size, 0));
    }
  }
  expected.Dirs++;
  // A total equal to the limit still passes: with 300 bytes expected, a limit of 300 goes on and
  // 299 is refused. The check stands before the archiver is made, so a refused job starts no
  // snapshot.
  if (hasProtectionLimit && protectionLimit < expected.Bytes) {
    ErrOut(lib::fmt::Sprintf(Tr("Found %s to back up - backup would exceed Protected Item quota limit (%s remaining)."),
                             lib::format::Bytes(expected.Bytes), lib::format::Bytes(protectionLimit)) +
           "\n");
    Out(control::Flag(control::kQuotaFail) + "\n");
    return lib::errors::New(Tr("Abandoning backup job (Protected Item quota exceeded)"));
  }
  auto p = progress::NewArchiveProgress(expected, progress::TrackBackend(repo.Backend()));
  // Set before the snapshot call, so it stays set even when that call fails; the quota refusal
  // above leaves it untouched.
  didActuallyTryToWriteThingsToTheVault = true;
  auto a = engine1::archiver::New(repo, concurrency);
  // Without a limit the archiver gets 0, whatever protectionLimit holds. SavedLines then passes on
  // the error or prints the new ID.
  return SavedLines(a->SnapshotNTDevices(ctx, p.get(), ntDevParams, sourceRef,
                                         hasProtectionLimit ? protectionLimit : 0, forensicMode));
}

}  // namespace engine1_cmd::tasks::backup

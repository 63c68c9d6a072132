// Multi-stream mode: the programs of the request run one after another, each one's
// standard output stored as it arrives as one file of the snapshot's root.
#include "engine1/archiver/archiver.h"
#include "engine1/archiver/multiStreamParams/multiStreamParams.h"
#include "engine1/repoaccess.h"
#include "engine1/tree.h"
#include "lib/fmt/sprintf.h"
#include "lib/lineproto/control.h"
#include "quarnc/sz/sz.h"

namespace engine1::archiver {

namespace control = lib::lineproto::control;

namespace errors = lib::errors;

// A command that fails is reported on stderr and counted, and the next one still runs, so a
// snapshot may hold only some of the streams.
SnapshotResult Archiver::StreamMulti(const Context& ctx, engine1::Progress* p, std::string_view request,
                                     const std::string& sourceRef, uint64_t quota) {
  // Cancelling through abandon ends this backup only and leaves the caller's ctx as it is.
  auto [runCtx, abandon] = lib::context::WithCancel(ctx);
  multiStreamParams::MultiStreamParams params;
  if (Error err = params.LoadFrom(request)) return {nullptr, {}, err};
  // Has to come before the first command runs, as each name becomes an entry of the same root
  // folder.
  params.FixDuplicateNames();
  filter::WriteWhole(1, control::Number(control::kTotalDirs, 0) + "\n" +
                            control::Number(control::kTotalFiles, params.Commands.size()) + "\n");

  return snapshotCommon(runCtx, p, sourceRef, quota, [&, abandon = abandon](const Context& sctx, engine1::Snapshot& sn) -> Error {
    Tree tree;
    tree.Nodes.emplace();
    size_t stored = 0;
    for (const auto& cmd : params.Commands) {
      // The loop goes on after a cancel so that each command left over is named and counted as an
      // error.
      if (sctx.Done()) {
        filter::WriteWhole(2, lib::fmt::Sprintf("Skipping backing up item '%s': %s\n", cmd.SaveAsName,
                                                sctx.Err().Text()));
        engine1::Report(p, Stat{.Errors = 1});
        continue;
      }
      NodePtr node;
      Error err = cmd.Run(sctx, [&](lib::io::Reader& out) -> Error {
        auto made = SaveStream(sctx, p, cmd.SaveAsName, out);
        if (!made) return made.error();
        node = *made;
        return {};
      });
      if (err) {
        filter::WriteWhole(2, lib::fmt::Sprintf("Error backing up item '%s': %s\n", cmd.SaveAsName, err.Text()));
        engine1::Report(p, Stat{.Errors = 1});
        // After a failed write to the vault the remaining commands are not started: the cancel
        // makes the check at the top of the loop skip them.
        if (errors::As<vaultWriteError>(err)) abandon();
        continue;
      }
      engine1::Report(p, Stat{.Files = 1});
      if (Error e = tree.Insert(node)) return errors::Wrap(e, "Error saving tree");
      ++stored;
    }
    // True only if commands were asked for and none was stored: one success out of three gives
    // false, and so does an empty request.
    return finishRoot(sctx, p, tree, !params.Commands.empty() && stored == 0,
                      quarnc::sz::Tr("None of the commands could be backed up"), sn);
  });
}

}  // namespace engine1::archiver

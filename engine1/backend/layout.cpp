#include "engine1/backend/layout.h"

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "libquarn/storage/common/common.h"

namespace engine1::backend {

const std::vector<FileType>& GetAllFileTypesWithTopLevelFolders() {
  static const std::vector<FileType> types = {DataFile, SnapshotFile, IndexFile, LockFile,
                                              KeyFile,  PackIndexFile, TmpFile};
  return types;
}

Result<std::string> PathOf(const Handle& h) {
  if (Error err = h.Valid()) return lib::Fail(err);
  std::string p = lib::fs::Clean(h.Type.Path(h.Name));
  if (h.Type == ConfigFile) return p;
  // A name such as "../x" or "a/../../b" must not reach outside its type's folder.
  const std::string dir = h.Type.Dirpath() + "/";
  if (p.size() <= dir.size() || p.compare(0, dir.size(), dir) != 0) return lib::Fail(lib::errors::New("invalid Name"));
  return p;
}

ListPlan ListPlanFor(const FileType& t) {
  if (t == ConfigFile) return ListPlan{"", false};
  return ListPlan{t.Dirpath(), true};
}

std::string ListedName(const FileType& t, std::string_view reported) {
  if (t == ConfigFile) return std::string(reported);
  size_t slash = reported.rfind('/');
  return std::string(slash == std::string_view::npos ? reported : reported.substr(slash + 1));
}

Error CreateLayout(const Context& ctx, const TestFunc& test, const AssertDirFunc& assertDir) {
  if (Error err = ctx.Err()) return err;
  // A question that fails tells nothing: the vault may well hold a config file.
  auto exists = test(ctx, "config");
  if (!exists) return exists.error();
  if (*exists) return ErrConfigFileAlreadyExists();
  // A store without folders refuses every folder and has nothing half made.
  auto made = [&](std::string_view dir) -> Error {
    Error err = assertDir(ctx, dir);
    if (err && lib::errors::Is(err, libquarn::storage::common::ErrInvalidOperation())) return {};
    return err;
  };
  for (const FileType& t : GetAllFileTypesWithTopLevelFolders()) {
    if (Error err = made(t.Dirpath())) return err;
  }
  for (int i = 0; i < 256; i++) {
    if (Error err = made(lib::fmt::Sprintf("data/%02x", i))) return err;
  }
  return {};
}

}  // namespace engine1::backend

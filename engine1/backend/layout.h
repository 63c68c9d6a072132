// How the engine's storage adapter lays a repository out on a storage location: the
// path of each repository file, how a file type's folder is listed, and the folders of
// a new repository. Written once here and used by every implementation of the
// repository's Backend (the adapter over a storage location, the test stores).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine1/handle.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace engine1::backend {

using lib::Error;
using lib::Result;
using lib::context::Context;

// The file types that have a folder of their own, in this order: data, snapshot,
// index, lock, key, packindex, tmp.
const std::vector<FileType>& GetAllFileTypesWithTopLevelFolders();

// The path of a repository file: its type's folder and its path within the folder
// (data files in the sub-folder of their first two characters; config at the root,
// whatever the name), joined with "/" and cleaned. The handle is checked with Valid
// first, and a name that would lead out of its folder is refused with "invalid Name".
Result<std::string> PathOf(const Handle& h);

// The folder "tmp", where backends that write under a temporary name put their copies.
inline constexpr std::string_view kTempFolder = "tmp";

// What List and StatList of a file type ask the storage for: config lists the root
// without descending; every other type lists its folder with its sub-folders.
struct ListPlan {
  std::string dir;
  bool recursive = false;
};
ListPlan ListPlanFor(const FileType& t);
// The name handed to a listing callback for a path that the storage reported: as it
// came for config, else its last "/"-separated element.
std::string ListedName(const FileType& t, std::string_view reported);

// Lays out a new repository: the context's error when it has ended;
// ErrConfigFileAlreadyExists() when test finds the config file (a failed test counts as
// absence); else the folder of every type of GetAllFileTypesWithTopLevelFolders and
// the 256 folders "data/%02x", in that order. The first folder that cannot be made
// ends the work with that folder's error: a half-made vault is not reported as made.
// A store without folders (ErrInvalidOperation of every folder) passes.
using TestFunc = std::function<Result<bool>(const Context& ctx, std::string_view path)>;
using AssertDirFunc = std::function<Error(const Context& ctx, std::string_view dir)>;
Error CreateLayout(const Context& ctx, const TestFunc& test, const AssertDirFunc& assertDir);

}  // namespace engine1::backend

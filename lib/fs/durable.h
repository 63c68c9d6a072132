// Writing a file that must survive a crash or a power loss, one way for every writer:
// the bytes go to a new temporary file in the folder of the file (created exclusively,
// never through a link, with the mode given), its data is synced, it is moved into place
// (or linked, where an existing file must not be replaced), and the folder is synced,
// for the new name is in the folder's data and not in the file's. A reader sees the old
// whole file or the new one; once the write returns, the new one survives; a failed
// write leaves the old one and no temporary file; every descriptor is closed on every
// way out. The steps are here one by one too, for the vault's large files, which are
// streamed into a temporary file elsewhere and then placed the same way.
//
// Every step passes the fault layer of test builds (faults.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/fs/fs.h"

namespace lib::fs {

// Whether the move into place may replace a file of that name.
enum class Place { Replace, NoReplace };

struct DurableWrite {
  // The permission bits of the file, as they are (the umask does not narrow them).
  unsigned mode = 0600;
  Place place = Place::Replace;
  // Called with the temporary file's descriptor before any byte is written: a lock is
  // taken there that holds from the moment the file appears under its name.
  std::function<Error(int fd)> prepare;
  // When set, the placed file's descriptor is handed here, open, instead of closed; it
  // is closed on every failure.
  int* keepOpen = nullptr;
};

// Writes data as the file at path, durably (see above).
[[nodiscard]] Error WriteFileDurably(std::string_view path, std::string_view data, const DurableWrite& how);
// The same with the mode given and nothing else asked for.
[[nodiscard]] Error WriteFileDurably(std::string_view path, std::string_view data, unsigned mode = 0600);

// The steps.

// Syncs the data of the open file fd (named path); forPath is the name it is written
// for, which the fault layer matches (path when empty).
[[nodiscard]] Error SyncData(int fd, const std::string& path, std::string_view forPath = {});
// Moves the temporary file tmp (its data synced) to dst: true when moved, false when the
// fault layer dropped the move while reporting it done. With Place::NoReplace an
// existing dst fails the move (IsExist), even one that appears meanwhile. On failure
// tmp is removed.
[[nodiscard]] Result<bool> PlaceFile(const std::string& tmp, const std::string& dst, Place place);
// Makes the names a folder holds durable. A file system that cannot sync a folder at
// all (network shares among them) passes, as its saves always did.
[[nodiscard]] Error SyncFolder(std::string_view dir);
// The same with the sync itself done by how (a test records which folders were synced
// and when, or makes a sync fail); the fault layer still sees it.
[[nodiscard]] Error SyncFolderWith(std::string_view dir, const std::function<Error(const std::string&)>& how);
// The sync of the folder on disk, without the fault layer.
[[nodiscard]] Error SyncFolderOnDisk(const std::string& dir);
// Removes the file at path and syncs its folder: once this returns, the removal is
// durable; a removal whose folder cannot be synced fails.
[[nodiscard]] Error RemoveDurably(std::string_view path);
// Notes that the folder at path was just made, for the fault layer (its name is durable
// once its parent is synced).
void FolderMade(const std::string& path);

// The first steps of the streamed form: CopyToTempfile and LinkToTempfile (fs.h) for a
// file that will be named forPath, which the fault layer matches (the whole write is
// one of its calls). *settled is set when the outcome is final: the layer chose the
// write (it failed, or was dropped while reported done: no path and no error), or the
// linked file's data could not be synced (a copy of bytes whose sync failed is no
// sounder); a link refused (across file systems) leaves it unset, for a copy instead.
[[nodiscard]] CopyToTempfileResult CopyToTempfileFor(std::string_view dir, io::Reader& r, std::string_view forPath,
                                                     bool* settled);
[[nodiscard]] CopyToTempfileResult LinkToTempfileFor(std::string_view dir, const std::string& src, int fd,
                                                     std::string_view forPath, bool* settled);

// The folder holding a path: "/" for a name at the top, "." for a bare name.
std::string FolderOf(std::string_view path);

}  // namespace lib::fs

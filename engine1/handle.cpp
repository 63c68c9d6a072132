/*
 * Maps a file's kind and name to its place in the repository and checks handles before use. Path
 * joins the folder from Dirpath with the name from Filepath, while Valid relies on IsKnown to turn
 * away kinds that have no agreed folder.
 */
#include "engine1/handle.h"

#include "lib/fmt/sprintf.h"

namespace engine1 {

namespace {
// Created when the package starts, so that the value exists before any engine code runs.
const Error& kConfigExists = ErrConfigFileAlreadyExists();
}  // namespace

const Error& ErrConfigFileAlreadyExists() {
  static const Error e = lib::errors::New("config file already exists");
  return e;
}

const std::array<FileType, 8>& AllFileTypes() {
  static const std::array<FileType, 8> all = {DataFile,   SnapshotFile, IndexFile,     LockFile,
                                              KeyFile,    ConfigFile,   PackIndexFile, TmpFile};
  return all;
}

std::string FileType::Dirpath() const {
  if (value == "config") return "";
  if (value == "snapshot") return "snapshots";
  if (value == "lock") return "locks";
  if (value == "key") return "keys";
  return value;
}

std::string FileType::Filepath(std::string_view name) const {
  if (value == "config") return "config";
  // A data file named "abcdef" becomes "ab/abcdef", and Path then gives "data/ab/abcdef". A name
  // of two characters or fewer gets no subfolder.
  if (value == "data" && name.size() > 2) {
    std::string p(name.substr(0, 2));
    p += '/';
    p += name;
    return p;
  }
  return std::string(name);
}

std::string FileType::Path(std::string_view name) const {
  std::string dir = Dirpath();
  std::string file = Filepath(name);
  if (dir.empty()) return file;
  return dir + "/" + file;
}

bool FileType::IsNamedByHash() const { return value != "config"; }

bool FileType::IsKnown() const {
  // This kind is not in AllFileTypes, so the loop below would not find it.
  if (*this == SuspectFile) return true;
  for (const FileType& t : AllFileTypes()) {
    if (t == *this) return true;
  }
  return false;
}

std::string Handle::String() const {
  std::string_view n = Name;
  if (n.size() > 10) n = n.substr(0, 10);
  return lib::fmt::Sprintf("<%s/%s>", Type.value, n);
}

Error Handle::Valid() const {
  if (Type.empty()) return lib::errors::New("type is empty");
  if (!Type.IsKnown()) return lib::errors::Errorf("invalid Type %q", Type.value);
  // The config file is accepted before the name is looked at, because Filepath ignores the name
  // for this kind.
  if (Type == ConfigFile) return nullptr;
  if (Name.empty()) return lib::errors::New("invalid Name");
  return nullptr;
}

}  // namespace engine1

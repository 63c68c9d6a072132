// Repository files: their kinds, the folder layout on storage, and the handle that
// names one file in every storage operation.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace engine1 {

using lib::Error;

// The kind of a repository file, a text. Texts other than the eight kinds can be held
// (a handle is checked with Handle::Valid before use).
struct FileType {
  std::string value;

  FileType() = default;
  FileType(std::string v) : value(std::move(v)) {}
  FileType(const char* v) : value(v) {}

  const std::string& String() const { return value; }
  bool empty() const { return value.empty(); }

  // The kind's folder: "" for "config", "snapshots", "locks" and "keys" for their
  // kinds, the text itself otherwise.
  std::string Dirpath() const;
  // The path of a file within its folder: data files lie in a subfolder named by the
  // first two characters of the name; "config" is always "config".
  std::string Filepath(std::string_view name) const;
  // Dirpath and Filepath joined with "/" (the config file lies at the root).
  std::string Path(std::string_view name) const;
  bool IsNamedByHash() const;
  bool AllowRecurseDuringList() const { return !Dirpath().empty(); }
  // One of the eight kinds, or the record of suspect packs.
  bool IsKnown() const;

  friend bool operator==(const FileType& a, const FileType& b) = default;
  friend auto operator<=>(const FileType& a, const FileType& b) = default;
};

inline const FileType DataFile{"data"};
inline const FileType SnapshotFile{"snapshot"};
inline const FileType IndexFile{"index"};
inline const FileType LockFile{"lock"};
inline const FileType KeyFile{"key"};
inline const FileType ConfigFile{"config"};
inline const FileType PackIndexFile{"packindex"};
inline const FileType TmpFile{"tmp"};
// The record of suspect packs (engine1/repository/suspect.h): a kind beside the eight,
// in a folder of its own, made when first written.
inline const FileType SuspectFile{"suspect"};

// The eight kinds in their order.
const std::array<FileType, 8>& AllFileTypes();

// Names one repository file. For every kind but "config" and "tmp" the name is the
// 64-digit text of the file's ID.
struct Handle {
  FileType Type;
  std::string Name;

  // "<%s/%s>" with the kind and the first 10 characters of the name.
  std::string String() const;
  // Checked before every storage operation.
  Error Valid() const;

  friend bool operator==(const Handle& a, const Handle& b) = default;
  friend auto operator<=>(const Handle& a, const Handle& b) = default;
};

// "config file already exists": a new repository is refused where a config file lies.
const Error& ErrConfigFileAlreadyExists();

}  // namespace engine1

// Network (UNC) forms of paths, for the files-and-folders item and the local-path
// Storage Vault location.
#pragma once

#include <QString>

namespace pellory {

// The UNC form (backslashes) of a path on a drive mapped to a network share; any other
// path, or one that cannot be resolved, comes back exactly as given.
QString toUniversalPath(const QString& path);

// Whether the path is already in UNC form: it begins with two backslashes or "//".
bool isUncPath(const QString& path);

}  // namespace pellory

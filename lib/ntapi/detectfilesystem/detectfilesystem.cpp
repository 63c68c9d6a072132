/*
 * Asks for the volume's information and passes on its file system name, or the error unchanged.
 */
#include "lib/ntapi/detectfilesystem/detectfilesystem.h"

namespace lib::ntapi::detectfilesystem {

Result<std::string> DetectFilesystem(std::string_view root, VolumeApi& api) {
  auto v = GetVolumeInformation(root, api);
  if (!v) return Fail(v.error());
  return v->Filesystem;
}

}  // namespace lib::ntapi::detectfilesystem

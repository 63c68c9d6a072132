// The name of the file system of a volume (such as NTFS, FAT32 or ReFS on Windows).
#pragma once

#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/ntapi/ntapi.h"

namespace lib::ntapi::detectfilesystem {

Result<std::string> DetectFilesystem(std::string_view root, VolumeApi& api = PlatformVolumeApi());

}  // namespace lib::ntapi::detectfilesystem

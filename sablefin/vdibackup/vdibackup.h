// Backup mode: one backup of one database streamed to standard output through SQL
// Server's virtual-device interface. The BACKUP statement runs on a second thread; the
// main thread serves the device's commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sablefin/console/console.h"
#include "sablefin/options/options.h"
#include "sablefin/platform/platform.h"

namespace sablefin::vdibackup {

using winsys::Hresult;

// The Windows code a command is completed with when it is not supported or its stream
// moved no bytes.
inline constexpr std::uint32_t kNotSupported = winsys::kErrorNotSupported;

// The statement for the options' mode, database and device set name.
std::u16string BackupStatement(const options::DumpOptions& o);

// The run's result: 0, 2 to 6, or the failing HRESULT (as its 32 bits).
std::uint32_t RunVirtualDeviceBackup(options::DumpOptions& o, const platform::Platform& p,
                                     const std::shared_ptr<console::Console>& console);

// The statement thread's body: 0, or the status of the failed connection or statement.
Hresult ExecuteBackupStatement(const options::DumpOptions& o, const platform::Platform& p, console::Console& console);

// Serves the device's commands against the stream until the server closes the device
// set (0) or a call fails (its status).
Hresult TransferCommands(platform::VirtualDevice& device, platform::ByteStream& stream, const platform::Platform& p,
                         console::Console& console);

}  // namespace sablefin::vdibackup

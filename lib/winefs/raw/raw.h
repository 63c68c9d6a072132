// The raw EFS functions (export and import of a file in its encrypted raw form) and the
// two callbacks that they call. The system's functions sit behind EfsApi; on Linux the
// stand-in exports and imports the raw form of files marked by an extended attribute
// (see lib/winefs/marker.h and linux_api.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace lib::winefs::raw {

// Flags of OpenEncryptedFileRawW.
using EfsFlag = uint32_t;
inline constexpr EfsFlag kOpenForExport = 0;
inline constexpr EfsFlag kCreateForImport = 1;

// The code of our own with which the import callback stops an import after a read
// error of its stream.
inline constexpr uint32_t kImportReadFailed = 0x10000000;

using ExportCallback = uint32_t (*)(const uint8_t* data, void* key, uint32_t length);
using ImportCallback = uint32_t (*)(uint8_t* data, void* key, uint32_t* length);

// The four system functions, with Windows' calling shape: results are Windows error
// codes (0 success); the callbacks are called on the calling thread.
class EfsApi {
 public:
  virtual ~EfsApi() = default;
  // Whether paths are given with backslashes (Windows) or as they are (Linux).
  virtual bool WantsBackslashes() const = 0;
  virtual uint32_t OpenEncryptedFileRawW(std::span<const uint8_t> path16, EfsFlag flags, void** context) = 0;
  virtual uint32_t ReadEncryptedFileRaw(ExportCallback cb, void* key, void* context) = 0;
  virtual uint32_t WriteEncryptedFileRaw(ImportCallback cb, void* key, void* context) = 0;
  virtual void CloseEncryptedFileRaw(void* context) = 0;
};
EfsApi& PlatformEfsApi();

// The program's export function: one piece of raw data (the function may keep it) in,
// a Windows error code out.
using PfeExportFunc = std::function<uint32_t(std::vector<uint8_t> piece)>;

class EncryptedFile {
 public:
  EncryptedFile(EfsApi& api, void* context) : api_(&api), efsContext_(context) {}
  EncryptedFile(EncryptedFile&& o) noexcept : api_(o.api_), efsContext_(o.efsContext_) { o.efsContext_ = nullptr; }
  EncryptedFile& operator=(EncryptedFile&&) = delete;
  ~EncryptedFile() { Close(); }

  // The whole export, calling f once per piece.
  Error ReadAll(PfeExportFunc f);
  // The whole import, reading r to its end.
  Error WriteAll(io::Reader& r);
  // Releases the context (once).
  void Close();

 private:
  EfsApi* api_;
  void* efsContext_;
};

// Opens path for export (kOpenForExport) or import (kCreateForImport). An empty path
// fails with ERROR_BAD_ARGUMENTS without calling the system.
Result<EncryptedFile> Open(std::string_view path, EfsFlag flag, EfsApi& api = PlatformEfsApi());

// The callbacks handed to the system functions; the key names an entry of the
// process-wide context table.
uint32_t winefs_export_callback(const uint8_t* data, void* key, uint32_t length);
uint32_t winefs_import_callback(uint8_t* data, void* key, uint32_t* length);

// The raw form that the Linux stand-in exports: "QEFSRAW1", the content length as
// unsigned 64-bit little-endian, the content.
inline constexpr std::string_view kRawMagic = "QEFSRAW1";
inline constexpr size_t kRawHeaderSize = 16;

}  // namespace lib::winefs::raw

// The Windows services sablefin calls, each behind an interface shaped after the calls it
// makes: the COM run time with the classes it creates (an ADO connection, SQL Server's
// virtual-device set), logon and impersonation, the system's message texts and the
// process's byte streams. LinuxPlatform answers as a machine without SQL Server; the
// scripted layer (scripted.h) answers from a fixture.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sablefin/winsys/winsys.h"

namespace sablefin::platform {

using winsys::Hresult;

// A failed COM call as ADO reports it: the status and the description that came with it.
struct ComError {
  Hresult status = 0;
  std::u16string description;
  bool failed() const { return winsys::Failed(status); }
};

// ADO's status for a provider that is not installed.
inline constexpr Hresult kProviderNotFound = winsys::Status(0x800A0E7A);
// ADO's option for a command that returns no records.
inline constexpr long kExecuteNoRecords = 128;
inline constexpr long kUnspecified = -1;

class Recordset {
 public:
  virtual ~Recordset() = default;
  virtual ComError MoveFirst() = 0;
  virtual ComError MoveNext() = 0;
  virtual bool Eof() = 0;
  // The column's value, converted to text.
  virtual ComError Field(std::u16string_view column, std::u16string& value) = 0;
};

// ADODB.Connection.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual ComError SetConnectionString(const std::u16string& s) = 0;
  virtual ComError SetConnectionTimeout(long seconds) = 0;
  virtual ComError SetCommandTimeout(long seconds) = 0;
  virtual ComError Open(const std::u16string& connectionString, const std::u16string& user,
                        const std::u16string& password, long options) = 0;
  // rows stays empty for a command that returns none.
  virtual ComError Execute(const std::u16string& command, long options, std::unique_ptr<Recordset>& rows) = 0;
  virtual ComError Close() = 0;
};

// The device set configuration; sablefin asks for one device and leaves the rest to the
// server, which fills them in.
struct VDConfig {
  std::uint32_t deviceCount = 0;
  std::uint32_t features = 0;
  std::uint32_t blockSize = 0;
  std::uint32_t maxTransferSize = 0;
  std::uint32_t bufferAreaSize = 0;
};

// A command the server hands to the device; buffer points into memory the server owns.
struct VdcCommand {
  std::uint32_t commandCode = 0;
  std::uint32_t size = 0;
  std::uint64_t position = 0;
  std::uint8_t* buffer = nullptr;
};

inline constexpr std::uint32_t kVdcRead = 1;
inline constexpr std::uint32_t kVdcWrite = 2;
inline constexpr std::uint32_t kVdcFlush = 3;
inline constexpr std::uint32_t kVdcClearError = 12;

inline constexpr Hresult kVdTimedOut = winsys::Status(0x80770003);
inline constexpr Hresult kVdAborted = winsys::Status(0x80770004);
inline constexpr Hresult kVdUnknownInstance = winsys::Status(0x80770007);
inline constexpr Hresult kVdClosed = winsys::Status(0x8077000E);

class VirtualDevice {
 public:
  virtual ~VirtualDevice() = default;
  virtual Hresult GetCommand(std::uint32_t timeoutMs, VdcCommand*& command) = 0;
  virtual Hresult CompleteCommand(VdcCommand* command, std::uint32_t completionCode, std::uint32_t bytesTransferred,
                                  std::uint64_t position) = 0;
};

class VirtualDeviceSet {
 public:
  virtual ~VirtualDeviceSet() = default;
  virtual Hresult CreateEx(const std::u16string& instance, const std::u16string& setName, const VDConfig& config) = 0;
  virtual Hresult GetConfiguration(std::uint32_t timeoutMs, VDConfig& config) = 0;
  // The device stays the set's; it lives until the set is released.
  virtual Hresult OpenDevice(const std::u16string& setName, VirtualDevice*& device) = 0;
  virtual Hresult Close() = 0;
};

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0, data3 = 0;
  std::array<std::uint8_t, 8> data4{};
};

// The registry form: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper case, 38 characters.
std::u16string GuidText(const Guid& g);

class Com {
 public:
  virtual ~Com() = default;
  // COM for the whole process, multithreaded.
  virtual Hresult InitializeMultithreaded() = 0;
  virtual Hresult CreateConnection(std::unique_ptr<Connection>& connection) = 0;
  virtual Hresult CreateDeviceSet(std::unique_ptr<VirtualDeviceSet>& set) = 0;
  virtual Hresult NewGuid(Guid& g) = 0;
};

using Token = std::uint64_t;

// Logon under another Windows account. Both give 0 or the Windows error code.
class Logon {
 public:
  virtual ~Logon() = default;
  // A batch logon of the user name as given, with the default provider.
  virtual std::uint32_t LogonUser(const std::u16string& user, const std::u16string& password, Token& token) = 0;
  // Impersonates the token on the calling thread.
  virtual std::uint32_t Impersonate(Token token) = 0;
};

// A process stream; both give the bytes moved, 0 at its end or on an error.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  virtual size_t Read(void* buf, size_t n) = 0;
  virtual size_t Write(const void* buf, size_t n) = 0;
};

// A file descriptor, retrying interrupted calls.
class FdStream : public ByteStream {
 public:
  explicit FdStream(int fd) : fd_(fd) {}
  size_t Read(void* buf, size_t n) override;
  size_t Write(const void* buf, size_t n) override;

 private:
  int fd_;
};

// The waits of a backup run, in milliseconds.
struct Timeouts {
  std::uint32_t statementStart = 500;   // before the statement thread is judged to have started
  std::uint32_t configuration = 45000;  // one GetConfiguration
  std::uint32_t command = 900000;       // one GetCommand, and the statement's end after the stream
  std::uint32_t afterFailure = 5000;    // the statement's end after a failed transfer
};

struct Platform {
  std::shared_ptr<Com> com;
  std::shared_ptr<Logon> logon;
  std::shared_ptr<const winsys::MessageTable> messages;
  Timeouts timeouts;
};

// A machine without SQL Server: no provider is installed, the device-set class is not
// registered and no other account can be logged on.
Platform LinuxPlatform();

}  // namespace sablefin::platform

#include "sablefin/platform/platform.h"

#include <unistd.h>

#include <cerrno>
#include <random>

namespace sablefin::platform {

namespace {

class AbsentProviders : public Connection {
 public:
  ComError SetConnectionString(const std::u16string&) override { return {}; }
  ComError SetConnectionTimeout(long) override { return {}; }
  ComError SetCommandTimeout(long) override { return {}; }
  ComError Open(const std::u16string&, const std::u16string&, const std::u16string&, long) override {
    return {kProviderNotFound, u"Provider cannot be found. It may not be properly installed."};
  }
  ComError Execute(const std::u16string&, long, std::unique_ptr<Recordset>&) override {
    return {winsys::Status(0x800A0E78), u"Operation is not allowed when the object is closed."};
  }
  ComError Close() override { return {}; }
};

class LinuxCom : public Com {
 public:
  Hresult InitializeMultithreaded() override { return winsys::kOk; }
  Hresult CreateConnection(std::unique_ptr<Connection>& c) override {
    c = std::make_unique<AbsentProviders>();
    return winsys::kOk;
  }
  Hresult CreateDeviceSet(std::unique_ptr<VirtualDeviceSet>&) override { return winsys::kClassNotRegistered; }
  Hresult NewGuid(Guid& g) override {
    std::random_device rd;
    g.data1 = rd();
    g.data2 = static_cast<std::uint16_t>(rd());
    g.data3 = static_cast<std::uint16_t>((rd() & 0x0FFF) | 0x4000);
    std::uint32_t a = rd(), b = rd();
    for (int i = 0; i < 4; ++i) {
      g.data4[i] = static_cast<std::uint8_t>(a >> (8 * i));
      g.data4[4 + i] = static_cast<std::uint8_t>(b >> (8 * i));
    }
    g.data4[0] = static_cast<std::uint8_t>((g.data4[0] & 0x3F) | 0x80);
    return winsys::kOk;
  }
};

class NoLogon : public Logon {
 public:
  std::uint32_t LogonUser(const std::u16string&, const std::u16string&, Token&) override {
    return winsys::kErrorNotSupported;
  }
  std::uint32_t Impersonate(Token) override { return 6; }
};

}  // namespace

std::u16string GuidText(const Guid& g) {
  std::u16string s = u"{" + winsys::Hex(g.data1, 8, true) + u"-" + winsys::Hex(g.data2, 4, true) + u"-" +
                     winsys::Hex(g.data3, 4, true) + u"-";
  for (int i = 0; i < 8; ++i) {
    if (i == 2) s += u"-";
    s += winsys::Hex(g.data4[i], 2, true);
  }
  return s + u"}";
}

size_t FdStream::Read(void* buf, size_t n) {
  for (;;) {
    ssize_t r = ::read(fd_, buf, n);
    if (r >= 0) return static_cast<size_t>(r);
    if (errno != EINTR) return 0;
  }
}

size_t FdStream::Write(const void* buf, size_t n) {
  for (;;) {
    ssize_t r = ::write(fd_, buf, n);
    if (r >= 0) return static_cast<size_t>(r);
    if (errno != EINTR) return 0;
  }
}

Platform LinuxPlatform() {
  return Platform{std::make_shared<LinuxCom>(), std::make_shared<NoLogon>(),
                  std::make_shared<winsys::BuiltInMessages>(), Timeouts{}};
}

}  // namespace sablefin::platform

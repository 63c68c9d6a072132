// The desktop shell's automation objects that lowstep walks to start a program from the
// desktop's own process, one call per step, objects as handles. LinuxShell answers as a
// machine without a desktop shell; ScriptedShell answers from a fixture
// (QUARN_DESKTOP_SHELL_FILE), fails the steps it names and records every call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sablefin/fixture/fixture.h"
#include "sablefin/winsys/winsys.h"
#include "lib/sync/thread_safety.h"

namespace lowstep::shell {

using sablefin::winsys::Hresult;

// An interface pointer; 0 is none.
using Object = std::uint64_t;

struct Variant {
  enum Type { kEmpty, kI4, kBstr } type = kEmpty;
  std::int32_t i4 = 0;
  std::u16string text;
  static Variant I4(std::int32_t v) { return {kI4, v, {}}; }
  static Variant Text(std::u16string s) { return {kBstr, 0, std::move(s)}; }
};

inline constexpr const char* kClsidShellWindows = "{9BA05972-F6A8-11CF-A442-00A0C90A8F39}";
inline constexpr const char* kSidTopLevelBrowser = "{4C96BE40-915C-11CF-99D3-00AA004AE837}";
inline constexpr int kSwcDesktop = 8;
inline constexpr int kSwfoNeedDispatch = 1;
inline constexpr unsigned kSvgioBackground = 0;

// Interfaces are named ("IShellView"); the Windows layer maps a name to its identifier.
class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // COM for the thread, apartment-threaded.
  virtual Hresult Initialize() = 0;
  virtual void Uninitialize() = 0;
  virtual Hresult CreateInstance(std::string_view clsid, std::string_view iid, Object& out) = 0;
  // Can succeed without a window (no desktop shell runs).
  virtual Hresult FindWindowSW(Object windows, const Variant& location, const Variant& root, int windowClass,
                               int options, Object& window) = 0;
  virtual Hresult QueryInterface(Object o, std::string_view iid, Object& out) = 0;
  virtual Hresult QueryService(Object provider, std::string_view service, std::string_view iid, Object& out) = 0;
  virtual Hresult QueryActiveShellView(Object browser, Object& view) = 0;
  virtual Hresult GetItemObject(Object view, unsigned item, std::string_view iid, Object& out) = 0;
  virtual Hresult GetApplication(Object folderView, Object& application) = 0;
  virtual Hresult ShellExecute(Object shellDispatch, const std::u16string& file, const Variant& parameters,
                               const Variant& directory, const Variant& verb, const Variant& show) = 0;
  virtual void Release(Object o) = 0;
};

// No shell runs: the window list's class is not registered.
std::unique_ptr<DesktopShell> LinuxShell();

// The steps a script can fail, by name: "coinitialize", "shellwindows", "findwindow",
// "serviceprovider", "topbrowser", "activeview", "viewinterface", "itemobject",
// "folderview", "application", "shelldispatch", "shellexecute".
struct ShellScript {
  std::map<std::string, Hresult> failures;
  bool noWindow = false;  // the window search succeeds without a window
  std::string recordPath;
};

std::optional<ShellScript> ParseShellScript(std::string_view text, std::string& why);

class ScriptedShell : public DesktopShell {
 public:
  explicit ScriptedShell(ShellScript s) : script_(std::move(s)), record_(script_.recordPath) {}
  Hresult Initialize() override;
  void Uninitialize() override;
  Hresult CreateInstance(std::string_view clsid, std::string_view iid, Object& out) override;
  Hresult FindWindowSW(Object windows, const Variant& location, const Variant& root, int windowClass, int options,
                       Object& window) override;
  Hresult QueryInterface(Object o, std::string_view iid, Object& out) override;
  Hresult QueryService(Object provider, std::string_view service, std::string_view iid, Object& out) override;
  Hresult QueryActiveShellView(Object browser, Object& view) override;
  Hresult GetItemObject(Object view, unsigned item, std::string_view iid, Object& out) override;
  Hresult GetApplication(Object folderView, Object& application) override;
  Hresult ShellExecute(Object shellDispatch, const std::u16string& file, const Variant& parameters,
                       const Variant& directory, const Variant& verb, const Variant& show) override;
  void Release(Object o) override;

  std::vector<std::string> Calls() const;
  // Objects handed out and not yet released.
  size_t Live() const;

 private:
  // The object of a kind, unless the step fails.
  Hresult Give(const std::string& step, const std::string& kind, Object& out);
  bool Is(Object o, const std::string& kind) const;
  void Record(const std::string& line);

  ShellScript script_;
  mutable lib::sync::Mutex mu_;
  sablefin::fixture::Recorder record_;
  std::map<Object, std::string> live_ GUARDED_BY(mu_);
  Object next_ GUARDED_BY(mu_) = 1;
};

// The shell of a whole-program run: the script of QUARN_DESKTOP_SHELL_FILE, else
// LinuxShell. A fixture that cannot be read gives nullptr and says why.
std::unique_ptr<DesktopShell> FromEnvironment(std::string& why);

// A variant as the record shows it: "empty", "i4:N" or "bstr:TEXT".
std::string Describe(const Variant& v);

}  // namespace lowstep::shell

/*
 * Answers the shell's object calls either as a machine with no desktop shell or from a parsed text
 * script. The scripted shell hands out numbered handles and remembers the kind of object behind
 * each one. A call checks the kind of handle it is given before it yields the next, so a walk
 * works only in order: window list, window, provider, browser, view, folder view, application,
 * dispatch object. Calls are recorded before they are checked, so refused ones show up too;
 * releases are not recorded. A mutex guards the handle table, while the script stays unchanged
 * once the shell is built.
 */
#include "lowstep/shell/shell.h"

#include <cstdlib>

#include "lib/sync/thread_safety.h"

namespace lowstep::shell {

namespace sw = sablefin::winsys;

namespace {

// Initialize succeeds so that a caller gets past the COM setup and meets the failure at the window
// list, as on a machine where that class is missing. No method writes its output handle.
class NoShell : public DesktopShell {
 public:
  Hresult Initialize() override { return sw::kOk; }
  void Uninitialize() override {}
  Hresult CreateInstance(std::string_view, std::string_view, Object&) override { return sw::kClassNotRegistered; }
  Hresult FindWindowSW(Object, const Variant&, const Variant&, int, int, Object&) override { return sw::kUnexpected; }
  Hresult QueryInterface(Object, std::string_view, Object&) override { return sw::kNoInterface; }
  Hresult QueryService(Object, std::string_view, std::string_view, Object&) override { return sw::kNoInterface; }
  Hresult QueryActiveShellView(Object, Object&) override { return sw::kUnexpected; }
  Hresult GetItemObject(Object, unsigned, std::string_view, Object&) override { return sw::kUnexpected; }
  Hresult GetApplication(Object, Object&) override { return sw::kUnexpected; }
  Hresult ShellExecute(Object, const std::u16string&, const Variant&, const Variant&, const Variant&,
                       const Variant&) override {
    return sw::kUnexpected;
  }
  void Release(Object) override {}
};

// The interfaces one object kind answers to, and the step that asking makes.
struct Cast {
  const char* from;
  const char* iid;
  const char* step;
  const char* to;
};
// QueryInterface picks a row by interface name and by the kind of the handle it is asked on.
// Asking a "window" for IServiceProvider runs the step "serviceprovider" and yields a "provider".
// A view asked for IShellView yields a second "view" handle, which has to be released separately
// from the first.
constexpr Cast kCasts[] = {
    {"window", "IServiceProvider", "serviceprovider", "provider"},
    {"view", "IShellView", "viewinterface", "view"},
    {"viewdispatch", "IShellFolderViewDual", "folderview", "folderview"},
    {"application", "IShellDispatch2", "shelldispatch", "shelldispatch"},
};

// The parser refuses a fail line whose step is not listed here, so a new step name used with Give
// or looked up in the failures must be added here as well.
constexpr const char* kSteps[] = {"coinitialize", "shellwindows", "findwindow",   "serviceprovider",
                                  "topbrowser",   "activeview",   "viewinterface", "itemobject",
                                  "folderview",   "application",  "shelldispatch", "shellexecute"};

}  // namespace

std::unique_ptr<DesktopShell> LinuxShell() { return std::make_unique<NoShell>(); }

std::string Describe(const Variant& v) {
  switch (v.type) {
    case Variant::kI4: return "i4:" + std::to_string(v.i4);
    case Variant::kBstr: return "bstr:" + sw::ToUtf8(v.text);
    default: return "empty";
  }
}

// Parsing stops at the first bad line and returns nothing but the reason. A line "fail findwindow
// 0x80004005" stores that status under "findwindow"; a later fail line for the same step replaces
// it.
std::optional<ShellScript> ParseShellScript(std::string_view text, std::string& why) {
  ShellScript s;
  for (const sablefin::fixture::Line& l : sablefin::fixture::Lines(text)) {
    const auto& w = l.words;
    if (l.key == "record" && !w.empty()) {
      s.recordPath = l.Rest(0);
    } else if (l.key == "nowindow" && w.empty()) {
      s.noWindow = true;
    } else if (l.key == "fail") {
      bool known = false;
      for (const char* step : kSteps) known = known || (!w.empty() && w[0] == step);
      char* end = nullptr;
      // Base 0 takes decimal, 0x and leading-zero octal numbers. With a word count other than two,
      // end stays null, so the size test below has to come before *end is read.
      unsigned long v = w.size() == 2 ? std::strtoul(w[1].c_str(), &end, 0) : 0;
      if (!known || w.size() != 2 || *end || v > 0xFFFFFFFFul) {
        why = l.Bad("a step and a status are expected");
        return std::nullopt;
      }
      s.failures[w[0]] = sw::Status(static_cast<std::uint32_t>(v));
    } else {
      why = l.Bad("unknown line");
      return std::nullopt;
    }
  }
  return s;
}

void ScriptedShell::Record(const std::string& line) { record_.Add(line); }

std::vector<std::string> ScriptedShell::Calls() const { return record_.Lines(); }

size_t ScriptedShell::Live() const {
  lib::sync::MutexLock lock(mu_);
  return live_.size();
}

// A scripted failure returns before a handle is made, so out keeps its old value and there is
// nothing to release. Handles count up from 1 and are not reused, so a released handle cannot come
// to mean a newer object.
Hresult ScriptedShell::Give(const std::string& step, const std::string& kind, Object& out) {
  if (auto f = script_.failures.find(step); f != script_.failures.end()) return f->second;
  lib::sync::MutexLock lock(mu_);
  out = next_++;
  live_[out] = kind;
  return sw::kOk;
}

// False for 0 and for released handles as well as for one of another kind. The lock is dropped on
// return, so Give can take it afterwards.
bool ScriptedShell::Is(Object o, const std::string& kind) const {
  lib::sync::MutexLock lock(mu_);
  auto it = live_.find(o);
  return it != live_.end() && it->second == kind;
}

// Looks up its failure directly instead of through Give, because this step has no object to hand
// out.
Hresult ScriptedShell::Initialize() {
  Record("CoInitialize");
  auto f = script_.failures.find("coinitialize");
  return f == script_.failures.end() ? sw::kOk : f->second;
}

void ScriptedShell::Uninitialize() { Record("CoUninitialize"); }

// Class and interface are checked before the script, so a scripted "shellwindows" failure shows
// only when the request itself is right.
Hresult ScriptedShell::CreateInstance(std::string_view clsid, std::string_view iid, Object& out) {
  Record("CoCreateInstance " + std::string(clsid) + " " + std::string(iid));
  if (clsid != kClsidShellWindows) return sw::kClassNotRegistered;
  if (iid != "IShellWindows") return sw::kNoInterface;
  return Give("shellwindows", "windows", out);
}

Hresult ScriptedShell::FindWindowSW(Object windows, const Variant& location, const Variant& root, int windowClass,
                                    int options, Object& window) {
  Record("FindWindowSW " + Describe(location) + " " + Describe(root) + " " + std::to_string(windowClass) + " " +
         std::to_string(options));
  if (!Is(windows, "windows")) return sw::kUnexpected;
  // Only the desktop search is answered: location i4 0, an empty root, the desktop window class
  // and the dispatch option. Other arguments return kFalse and leave window as the caller had it.
  if (location.type != Variant::kI4 || location.i4 != 0 || root.type != Variant::kEmpty || windowClass != kSwcDesktop ||
      options != kSwfoNeedDispatch) {
    return sw::kFalse;
  }
  // Comes before Give, so "nowindow" wins over a scripted "findwindow" failure. COM counts S_FALSE
  // as success, so a caller has to look at the handle as well as the status.
  if (script_.noWindow) {
    window = 0;
    return sw::kFalse;
  }
  return Give("findwindow", "window", window);
}

Hresult ScriptedShell::QueryInterface(Object o, std::string_view iid, Object& out) {
  Record("QueryInterface " + std::string(iid));
  for (const Cast& c : kCasts) {
    // Both the name and the kind must match; a known interface asked on the wrong kind of object
    // ends in kNoInterface.
    if (iid == c.iid && Is(o, c.from)) return Give(c.step, c.to, out);
  }
  return sw::kNoInterface;
}

Hresult ScriptedShell::QueryService(Object provider, std::string_view service, std::string_view iid, Object& out) {
  Record("QueryService " + std::string(service) + " " + std::string(iid));
  if (!Is(provider, "provider") || service != kSidTopLevelBrowser || iid != "IShellBrowser") return sw::kNoInterface;
  return Give("topbrowser", "browser", out);
}

Hresult ScriptedShell::QueryActiveShellView(Object browser, Object& view) {
  Record("QueryActiveShellView");
  if (!Is(browser, "browser")) return sw::kUnexpected;
  return Give("activeview", "view", view);
}

Hresult ScriptedShell::GetItemObject(Object view, unsigned item, std::string_view iid, Object& out) {
  Record("GetItemObject " + std::to_string(item) + " " + std::string(iid));
  if (!Is(view, "view") || item != kSvgioBackground || iid != "IDispatch") return sw::kNoInterface;
  return Give("itemobject", "viewdispatch", out);
}

Hresult ScriptedShell::GetApplication(Object folderView, Object& application) {
  Record("get_Application");
  if (!Is(folderView, "folderview")) return sw::kUnexpected;
  return Give("application", "application", application);
}

Hresult ScriptedShell::ShellExecute(Object shellDispatch, const std::u16string& file, const Variant& parameters,
                                    const Variant& directory, const Variant& verb, const Variant& show) {
  // Tabs separate the fields because paths and parameters may contain spaces.
  Record("ShellExecute\t" + sw::ToUtf8(file) + "\t" + Describe(parameters) + "\t" + Describe(directory) + "\t" +
         Describe(verb) + "\t" + Describe(show));
  if (!Is(shellDispatch, "shelldispatch")) return sw::kUnexpected;
  auto f = script_.failures.find("shellexecute");
  return f == script_.failures.end() ? sw::kOk : f->second;
}

// Releasing 0 or a handle that is already gone changes nothing.
void ScriptedShell::Release(Object o) {
  lib::sync::MutexLock lock(mu_);
  live_.erase(o);
}

std::unique_ptr<DesktopShell> FromEnvironment(std::string& why) {
  auto text = sablefin::fixture::ReadNamedFile("QUARN_DESKTOP_SHELL_FILE", why);
  // No text with an empty why means that no fixture is named; no text with a reason means that
  // reading it failed. Since why tells the two apart, it should be empty on entry, as it is in
  // main.
  if (!text) return why.empty() ? LinuxShell() : nullptr;
  std::string err;
  auto s = ParseShellScript(*text, err);
  if (!s) {
    why = "QUARN_DESKTOP_SHELL_FILE: " + err;
    return nullptr;
  }
  return std::make_unique<ScriptedShell>(std::move(*s));
}

}  // namespace lowstep::shell

/*
 * Turns command-line arguments into a start request and hands it to the desktop shell, walking
 * from the shell's window list to its application object one interface at a time. Run initializes,
 * builds the request, lets ShellExecuteViaDesktop do the walk and the call, and uninitializes; the
 * first half of the walk is FindDesktopShellView. A status is checked before the next step uses
 * its result, and the first failure travels back as a Failure, which Run writes as one line before
 * returning 1. Objects taken on the way sit in a Held until the walk ends.
 */
#include "lowstep/launcher/launcher.h"

#include <climits>
#include <deque>

namespace lowstep::launcher {

namespace sw = sablefin::winsys;
using shell::Object;
using shell::Variant;

namespace {

// Releases what a walk took on its way, on every path out of it but a failure (which
// ends the process at once).
class Held {
 public:
  explicit Held(shell::DesktopShell& sh) : sh_(sh) {}
  ~Held() {
    if (!failed_) {
      for (Object o : objects_) sh_.Release(o);
    }
  }
  Object& Take() {
    // A slot starts as 0, the value that the window check in FindDesktopShellView reads as
    // "nothing found".
    objects_.push_back(0);
    return objects_.back();
  }
  // Marks the walk as failed, which keeps the destructor from releasing anything. Only the
  // pointers are stored, so label and text must outlive the Failure; string literals do.
  std::optional<Failure> Fail(const char* label, Hresult status, const char16_t* text = nullptr) {
    failed_ = true;
    return Failure{label, status, text};
  }

 private:
  shell::DesktopShell& sh_;
  std::deque<Object> objects_;  // Take hands out references that must stay valid
  bool failed_ = false;
};

}  // namespace

// Reading stops at the first character that is no digit: "  -3x" gives -3 and "abc" gives 0.
std::int32_t ParseShow(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  long long v = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    v = v * 10 + (s[i] - u'0');
    // Held at one past INT_MAX after each digit, so a long number cannot overflow v, while
    // -2147483648 can still be reached. 99999999999 stops at 2147483648 here and becomes
    // 2147483647 below.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<std::int32_t>(v);
}

Request FromArguments(const std::vector<std::u16string>& args, const std::u16string& currentDirectory) {
  Request r;
  // Throws std::out_of_range on an empty list; Run returns before it would get here with one.
  r.file = args.at(0);
  if (args.size() > 1) r.parameters = args[1];
  // A third argument that is present but empty counts as given: the directory stays empty and the
  // current one is not used.
  if (args.size() > 2) {
    r.directory = args[2];
  } else if (currentDirectory.size() < kDirectoryBuffer) {
    // The longest folder taken is 2047 characters, one less than kDirectoryBuffer.
    r.directory = currentDirectory;
  }
  if (args.size() > 3) r.verb = args[3];
  if (args.size() > 4) r.show = ParseShow(args[4]);
  return r;
}

std::u16string FormatHresult(const sw::MessageTable& messages, Hresult status) {
  // The cast matters because a failure status is negative: -2147467259 has to print as 0x80004005.
  return u"0x" + sw::Hex(static_cast<std::uint32_t>(status), 8, false) + u": " + sw::StatusText(messages, status);
}

std::optional<Failure> FindDesktopShellView(shell::DesktopShell& sh, std::string_view iid, Object& view) {
  Held held(sh);
  Object& windows = held.Take();
  if (Hresult hr = sh.CreateInstance(shell::kClsidShellWindows, "IShellWindows", windows); sw::Failed(hr)) {
    return held.Fail("CoCreateInstance(CLSID_ShellWindows)", hr);
  }
  Object& window = held.Take();
  Hresult hr = sh.FindWindowSW(windows, Variant::I4(0), Variant{}, shell::kSwcDesktop, shell::kSwfoNeedDispatch, window);
  if (sw::Failed(hr)) return held.Fail("FindWindowSW()", hr);
  // Without a desktop shell the search succeeds (S_FALSE) and finds nothing: a failure
  // of this step, not the success status read as an error code.
  if (hr != sw::kOk || window == 0) return held.Fail("FindWindowSW()", sw::kFail, u"No desktop window was found.");
  Object& provider = held.Take();
  if (hr = sh.QueryInterface(window, "IServiceProvider", provider); sw::Failed(hr)) {
    return held.Fail("QueryInterface(IServiceProvider)", hr);
  }
  Object& browser = held.Take();
  if (hr = sh.QueryService(provider, shell::kSidTopLevelBrowser, "IShellBrowser", browser); sw::Failed(hr)) {
    return held.Fail("QueryService(SID_STopLevelBrowser)", hr);
  }
  Object& active = held.Take();
  if (hr = sh.QueryActiveShellView(browser, active); sw::Failed(hr)) return held.Fail("QueryActiveShellView()", hr);
  // view is not in held, so it survives the return as the caller's own reference, while the
  // objects that led to it are released.
  if (hr = sh.QueryInterface(active, iid, view); sw::Failed(hr)) return held.Fail("spView->QueryInterface(riid)", hr);
  return std::nullopt;
}

std::optional<Failure> ShellExecuteViaDesktop(shell::DesktopShell& sh, const Request& r) {
  Held held(sh);
  Object& view = held.Take();
  // The inner failure goes through this function's own Held as well, so that it too releases
  // nothing.
  if (auto f = FindDesktopShellView(sh, "IShellView", view)) return held.Fail(f->label, f->status, f->text);
  Object& background = held.Take();
  Hresult hr = sh.GetItemObject(view, shell::kSvgioBackground, "IDispatch", background);
  if (sw::Failed(hr)) return held.Fail("GetItemObject()", hr);
  Object& folderView = held.Take();
  if (hr = sh.QueryInterface(background, "IShellFolderViewDual", folderView); sw::Failed(hr)) {
    return held.Fail("spdispView->QueryInterface(riid)", hr);
  }
  Object& application = held.Take();
  if (hr = sh.GetApplication(folderView, application); sw::Failed(hr)) return held.Fail("get_Application()", hr);
  Object& dispatch = held.Take();
  if (hr = sh.QueryInterface(application, "IShellDispatch2", dispatch); sw::Failed(hr)) {
    return held.Fail("QueryInterface(IShellDispatch2)", hr);
  }
  // Parameters, directory and verb are passed as strings even when empty; they are not left out of
  // the call.
  hr = sh.ShellExecute(dispatch, r.file, Variant::Text(r.parameters), Variant::Text(r.directory),
                       Variant::Text(r.verb), Variant::I4(r.show));
  if (sw::Failed(hr)) return held.Fail("ShellExecute()", hr);
  return std::nullopt;
}

int Run(const std::vector<std::u16string>& args, const std::u16string& currentDirectory, shell::DesktopShell& sh,
        const sw::MessageTable& messages, std::u16string& out) {
  if (args.empty()) return 0;
  // Returns the exit code, so that a failing step can report and leave in one statement.
  auto report = [&](const Failure& f) {
    const std::u16string what = f.text ? u"0x" + sw::Hex(static_cast<std::uint32_t>(f.status), 8, false) + u": " + f.text
                                       : FormatHresult(messages, f.status);
    out += u"Call to " + sw::FromUtf8(f.label) + u" failed: " + what + u"\n";
    return 1;
  };
  if (Hresult hr = sh.Initialize(); sw::Failed(hr)) return report({"CoInitialize()", hr});
  if (auto f = ShellExecuteViaDesktop(sh, FromArguments(args, currentDirectory))) return report(*f);
  // By now the walk has returned and its objects are released, which has to happen before COM is
  // shut down.
  sh.Uninitialize();
  return 0;
}

}  // namespace lowstep::launcher

/*
 * Builds a QuarnQT whose hooks write into this object's lists, makes it the shell that the windows
 * reach, and undoes both at the end.
 */
#include "pellory/testing/shell_test_app.h"

namespace pellory::testing {

ShellTestApp::ShellTestApp() {
  qputenv("QUARN_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.json")));
  QuarnQT::Hooks h;
  h.endProcess = [this](int status) { exits.append(status); };
  h.startDetached = [this](const QString& program) {
    started.append(program);
    return QString();
  };
  h.errorBox = [this](const QString& message, const QString& details, QWidget*) { errorBoxes << message << details; };
  h.readStdinLine = [] { return std::optional<QByteArray>(); };
  app = std::make_unique<QuarnQT>(QStringList{QStringLiteral("pellory")}, h);
  door = std::make_unique<ShellAccess>(app.get());
  setShell(door.get());
}

ShellTestApp::~ShellTestApp() {
  // The shell is withdrawn first: door was made from app's raw pointer, which dangles after the
  // reset.
  setShell(nullptr);
  app.reset();
  qunsetenv("QUARN_REGISTRY_FILE");
  setInterfaceLanguage(QStringLiteral("en_US"));
}

}  // namespace pellory::testing

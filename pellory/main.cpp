// pellory's entry point: prepares the toolkit, makes the application object, checks that
// the engine is installed beside the GUI and joins the single-instance fence.
#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <cstdlib>

#include "pellory/core/commandworker.h"
#include "pellory/quarnqt.h"
#include "pellory/startup.h"

int main(int argc, char** argv) {
  // The toolkit's plug-ins shipped beside the program: its full path with the program's
  // Windows file name taken out.
  const QString exe = pellory::runningExecutablePath();
  if (!exe.isEmpty()) QCoreApplication::addLibraryPath(pellory::pluginFolderFor(exe));
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
  QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
  QApplication app(argc, argv);
  if (QStyleFactory::keys().contains(QStringLiteral("WindowsVista"))) {
    QApplication::setStyle(QStringLiteral("WindowsVista"));
  }
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::PreferAntialias);
  QApplication::setFont(font);
  pellory::initCore();

  pellory::QuarnQT* shell = pellory::QuarnQT::instance();
  // The application object lives in a static and owns windows: the process ends through
  // exit, as quit does, so that the toolkit is still there when it goes.
  if (!pellory::engineFoundOrReported()) std::exit(1);
  shell->followSessionEnd();
  // The toolkit ends the process itself when the display's connection breaks, through
  // exit: the held changes are kept, and then nothing more may run. The windows cannot
  // be destroyed without their display, and the statics' destructors would try.
  std::atexit([] {
    if (!pellory::QuarnQT::instance()->endingWithoutQuit()) return;
    std::fflush(nullptr);
    std::_Exit(1);
  });
  shell->startFence();
  const int status = app.exec();
  // An event loop that ended without a quit keeps what a quit keeps; its windows go
  // while the toolkit is whole.
  shell->endingWithoutQuit();
  shell->tearDown();
  std::exit(status);
}

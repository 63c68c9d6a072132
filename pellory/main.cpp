// pellory's entry point. The windows, the single-instance fence and the sign-in are not
// part of this build yet: the program prepares the toolkit, checks that the engine is
// installed beside it and says plainly that there is nothing more to show.
#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <cstdio>

#include "pellory/commandworker.h"
#include "pellory/startup.h"

int main(int argc, char** argv) {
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

  if (!pellory::engineFoundOrReported()) return 1;
  std::fputs("pellory: the main window is not available in this build yet\n", stderr);
  return 1;
}

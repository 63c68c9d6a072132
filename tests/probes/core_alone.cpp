// The GUI's core alone: every object of its library, linked into a program with Qt Core
// and Qt Network and nothing else. A widget or Gui class that a core file uses is then an
// undefined symbol, and the build fails where the compiler could not see it (the
// toolkit's include root holds every module's headers).
#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return 0;
}

// Must not build: a unit of the GUI's core that uses a widget. Built, with the core's
// own compile line, only by the test BuildRules.AWidgetInThePelloryCoreFailsTheBuild,
// which passes when the compiler refuses it for exactly that reason.
#include <QPushButton>

int MakesAButton() {
  QPushButton b;
  return b.isVisible() ? 1 : 0;
}

// Must not link: a unit of the GUI's core that includes a widget header by its module
// path and calls it. It compiles with the core's own line; linked into the core-alone
// program by the test BuildRules.AWidgetCallInThePelloryCoreFailsTheLink, it fails for
// exactly that reason. With QUARN_PROBE_GUI it calls a class of Qt Gui instead.
#ifdef QUARN_PROBE_GUI
#include <QtGui/QImage>

int ProbeUsesTheGui() { return QImage(4, 4, QImage::Format_RGB32).isNull() ? 0 : 1; }
#else
#include <QtWidgets/QMessageBox>

int ProbeUsesTheGui() { return QMessageBox::information(nullptr, QString(), QString()); }
#endif

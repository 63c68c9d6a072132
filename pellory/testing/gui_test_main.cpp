// The GUI tests' main: one application object for all of them, on the offscreen
// platform unless a display is there (the "Display" suites run under xvfb-run).
#include <gtest/gtest.h>

#include <QApplication>

#include "pellory/commandworker.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  pellory::initCore();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

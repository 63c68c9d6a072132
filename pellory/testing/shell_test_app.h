// An application object for the windows' tests: its way out of the process and its
// restarts are recorded instead of done, its registry is a temporary file, and the
// windows reach it as they reach the program's own.
#pragma once

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "pellory/mainwindow/shellaccess.h"
#include "pellory/quarnqt.h"

namespace pellory::testing {

class ShellTestApp {
 public:
  ShellTestApp();
  ~ShellTestApp();

  QList<int> exits;
  QStringList started;
  QStringList errorBoxes;  // message, then details
  std::unique_ptr<QuarnQT> app;

 private:
  QTemporaryDir home;
  std::unique_ptr<ShellAccess> door;
};

}  // namespace pellory::testing

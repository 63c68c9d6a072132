#include "pellory/startup.h"

#include <QCoreApplication>
#include <QDir>

#include "pellory/commandworker.h"
#include "pellory/widgets.h"

namespace pellory {

bool engineFoundOrReported() {
  if (!findEngineExecutable().isEmpty()) return true;
  showErrorBox(QCoreApplication::translate("QuarnQT", "Couldn't find application component!"),
               QStringLiteral("Search path: %1").arg(QDir::currentPath()), nullptr);
  return false;
}

}  // namespace pellory

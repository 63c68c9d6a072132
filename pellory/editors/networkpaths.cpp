/*
 * Turns slashes into backslashes before asking winsmb for the UNC name, and hands back the
 * caller's untouched string when there is none.
 */
#include "pellory/editors/networkpaths.h"

#include "lib/winsmb/winsmb.h"

namespace pellory {

QString toUniversalPath(const QString& path) {
  QString windows = path;
  windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
  auto got = lib::winsmb::UniversalName(windows.toStdString());
  return got ? QString::fromStdString(*got) : path;
}

bool isUncPath(const QString& path) {
  return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

}  // namespace pellory

/*
 * Startup helpers that check the engine executable can be found, telling the user if not, and work
 * out file paths from the running program's location.
 */
#include "pellory/startup.h"

#include <QCoreApplication>
#include <QDir>

#include <unistd.h>

#include "pellory/core/commandworker.h"
#include "pellory/widgets.h"

namespace pellory {

bool engineFoundOrReported() {
  if (!findEngineExecutable().isEmpty()) return true;
  showErrorBox(QCoreApplication::translate("QuarnQT", "Couldn't find application component!"),
               QStringLiteral("Search path: %1").arg(QDir::currentPath()), nullptr);
  return false;
}

QString runningExecutablePath() {
  char buf[261];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  // A longer name would be cut short, which names another file: none is better.
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return QString();
  // readlink adds no terminating null, so the length must be passed; at most 260 bytes get here.
  return QString::fromLocal8Bit(buf, static_cast<int>(n));
}

QString pluginFolderFor(const QString& executablePath) {
  QString dir = executablePath;
  dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // The slash before the name stays, so "C:\app\pellory.exe" gives "C:/app/vendor/qt".
  dir.remove(QStringLiteral("pellory.exe"));
  return dir + QStringLiteral("vendor/qt");
}

}  // namespace pellory

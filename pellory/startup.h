// The start-up steps of the program that the windows' Parts do not own.
#pragma once

#include <QString>

namespace pellory {

// Whether the engine is installed beside the GUI; when it is not, the error box says so
// with the folder that was searched.
bool engineFoundOrReported();

// The running program's full path as the system names it (at most 260 characters),
// empty when it cannot be told.
QString runningExecutablePath();
// Where the toolkit's plug-ins shipped with the program are: the program's path with
// backslashes made slashes and its Windows file name taken out, then "vendor/qt".
QString pluginFolderFor(const QString& executablePath);

}  // namespace pellory

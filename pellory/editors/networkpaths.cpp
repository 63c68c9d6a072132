#include "pellory/editors/networkpaths.h"

namespace pellory {

QString toUniversalPath(const QString& path) { return path; }

bool isUncPath(const QString& path) {
  return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

}  // namespace pellory

#include "pellory/editors/fileicons.h"

#include <QFileInfo>

#include "pellory/core/format.h"

namespace pellory {

FileTypeIconCache::FileTypeIconCache() {
  iconProvider.setOptions(iconProvider.options() | QFileIconProvider::DontUseCustomDirectoryIcons);
}

QIcon FileTypeIconCache::iconFor(const QString& fileName) {
  const QString extension = fileExtension(fileName);
  auto it = iconsByExtension.find(extension);
  if (it == iconsByExtension.end()) it = iconsByExtension.insert(extension, shellTypeIcon(extension));
  return it.value();
}

QIcon FileTypeIconCache::shellTypeIcon(const QString& extension) {
  ++lookups_;
  // Only the name is consulted: the provider picks the icon by the file's type.
  return iconProvider.icon(QFileInfo(QStringLiteral("foo.") + extension));
}

}  // namespace pellory

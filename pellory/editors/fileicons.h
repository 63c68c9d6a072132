// The icon of a file by its extension, asked for once per extension and kept. The
// desktop shell's per-type icons do not exist on this platform: the toolkit's file icon
// provider answers for a made-up name with that extension, without touching the disk.
#pragma once

#include <QFileIconProvider>
#include <QIcon>
#include <QMap>
#include <QString>
#include <QStringList>

namespace pellory {

class FileTypeIconCache {
 public:
  FileTypeIconCache();

  QIcon iconFor(const QString& fileName);

  // The extensions whose icons are kept, in order (letter case counts).
  QStringList extensions() const { return iconsByExtension.keys(); }
  // How many extensions were looked up (each at most once per cache).
  int lookups() const { return lookups_; }

 private:
  QIcon shellTypeIcon(const QString& extension);

  // Extension (case-sensitive) to icon.
  QMap<QString, QIcon> iconsByExtension;
  QFileIconProvider iconProvider;
  int lookups_ = 0;
};

}  // namespace pellory

// The GUI's window folders are layers: the editors lie below the vault windows, and the
// vault windows below the main window, which opens them. An include goes downwards only,
// so that no two window folders include each other (a wizard that reached into the
// main window would be that: it gets what it needs through the job list or a flow it is
// handed). The core (this folder's own files) opens no window, and includes none, but
// for the application object, which builds the sign-in and main windows.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "pellory/testing/gui_test.h"

namespace pellory {
namespace {

const QMap<QString, int> kWindowLayer = {
    {QStringLiteral("editors"), 1},
    {QStringLiteral("vaults"), 2},
    {QStringLiteral("mainwindow"), 3},
};
// The core's files that may include a window folder.
const QSet<QString> kCoreOpeners = {QStringLiteral("quarnqt.cpp"), QStringLiteral("main.cpp")};

bool isTestCode(const QString& name) {
  return name.endsWith(QLatin1String("_test.cpp")) || name.startsWith(QLatin1String("testing/"));
}

// The layer of a file of this folder: 0 for the core.
int layerOf(const QString& name) {
  const int slash = name.indexOf(QLatin1Char('/'));
  return slash < 0 ? 0 : kWindowLayer.value(name.left(slash), -1);
}

struct Scan {
  QStringList against;  // "from -> included"
  QSet<QString> edges;  // "folder -> folder" of every include between two layers seen
  QStringList scanned;
};

Scan scanTree(const QString& top) {
  static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"pellory/(\w+)/)re"));
  Scan out;
  QDirIterator it(top, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = QDir(top).relativeFilePath(path);
    const int from = layerOf(name);
    if (from < 0 || isTestCode(name)) continue;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    out.scanned << name;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
      const QRegularExpressionMatch m = include.match(line);
      if (!m.hasMatch() || !kWindowLayer.contains(m.captured(1))) continue;
      const int to = kWindowLayer.value(m.captured(1));
      const QString fromFolder = from == 0 ? QStringLiteral("core") : name.left(name.indexOf(QLatin1Char('/')));
      if (fromFolder != m.captured(1)) out.edges.insert(fromFolder + QStringLiteral(" -> ") + m.captured(1));
      const bool ok = from == 0 ? kCoreOpeners.contains(name) : to <= from;
      if (!ok) out.against << name + QStringLiteral(" -> ") + line.trimmed();
    }
  }
  return out;
}

TEST(WindowLayers, VaultsAndMainWindowIncludeNoFolderAboveThemAndTheCoreOpensNoWindow) {
  const QString top =
      QFileInfo(QDir(testing::buildDir()).filePath(QStringLiteral(__FILE__))).dir().absolutePath();
  const Scan scan = scanTree(top);
  ASSERT_TRUE(scan.scanned.contains(QStringLiteral("vaults/backupwizard.cpp"))) << top.toStdString();
  ASSERT_TRUE(scan.scanned.contains(QStringLiteral("mainwindow/itemactions.cpp"))) << top.toStdString();
  // The scan sees the includes that are allowed, so that a silent one cannot pass for a
  // clean tree.
  EXPECT_TRUE(scan.edges.contains(QString("mainwindow -> vaults"))) << QStringList(scan.edges.values()).join(", ").toStdString();
  EXPECT_TRUE(scan.edges.contains(QString("vaults -> editors")));
  EXPECT_FALSE(scan.edges.contains(QString("vaults -> mainwindow")));
  EXPECT_FALSE(scan.edges.contains(QString("editors -> vaults")));
  EXPECT_TRUE(scan.against.isEmpty()) << scan.against.join(QLatin1Char('\n')).toStdString();
}

// The scan on a small tree: what goes downwards passes, anything else is named.
TEST(WindowLayers, TheScanNamesEveryUpwardInclude) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto put = [&](const QString& name, const QByteArray& text) {
    QDir(dir.path()).mkpath(QFileInfo(name).path());
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  put("profilemanager.cpp", "#include \"pellory/vaults/creationflows.h\"\n#include \"pellory/runningjobs.h\"\n");
  put("quarnqt.cpp", "#include \"pellory/mainwindow/mainwindow.h\"\n");
  put("vaults/wizard.cpp", "#include \"pellory/editors/a.h\"\n  #  include \"pellory/mainwindow/mainwindow.h\"\n");
  put("vaults/wizard_test.cpp", "#include \"pellory/mainwindow/mainwindow.h\"\n");
  put("mainwindow/w.cpp", "#include \"pellory/vaults/wizard.h\"\n#include \"pellory/mainwindow/w.h\"\n");
  put("testing/t.cpp", "#include \"pellory/mainwindow/mainwindow.h\"\n");
  Scan scan = scanTree(dir.path());
  scan.against.sort();
  EXPECT_EQ(scan.against, (QStringList{"profilemanager.cpp -> #include \"pellory/vaults/creationflows.h\"",
                                       "vaults/wizard.cpp -> #  include \"pellory/mainwindow/mainwindow.h\""}));
}

}  // namespace
}  // namespace pellory

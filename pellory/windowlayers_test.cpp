// The GUI's folders are layers. At the bottom the core (core/), which is no window: it
// includes nothing of the windows, not even the shared widgets, so that what it does
// can be built and tested without them. Above it the shared widgets and the application
// object at the top of this folder, then the editors, the vault windows, and the main
// window, which opens them. An include goes downwards only, so that no two window
// folders include each other (a wizard that reached into the main window would be that:
// it gets what it needs through the job list or a flow it is handed). The shared widgets
// open no window, but for the application object, which builds the sign-in and main
// windows.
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

// By folder; "" is the top of this folder.
const QMap<QString, int> kLayer = {
    {QStringLiteral("core"), 0},
    {QString(), 1},
    {QStringLiteral("editors"), 2},
    {QStringLiteral("vaults"), 3},
    {QStringLiteral("mainwindow"), 4},
};
// The files at the top that may include any window folder.
const QSet<QString> kOpeners = {QStringLiteral("quarnqt.cpp"), QStringLiteral("main.cpp")};

bool isTestCode(const QString& name) {
  return name.endsWith(QLatin1String("_test.cpp")) || name.startsWith(QLatin1String("testing/"));
}

QString folderOf(const QString& name) {
  const int slash = name.indexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : name.left(slash);
}

// The layer of a file of this folder, by its path below it; -1 outside the layers.
int layerOf(const QString& name) { return kLayer.value(folderOf(name), -1); }

QString labelOf(const QString& folder) { return folder.isEmpty() ? QStringLiteral("top") : folder; }

struct Scan {
  QStringList against;  // "from -> included"
  QSet<QString> edges;  // "folder -> folder" of every include between two layers seen
  QStringList scanned;
};

Scan scanTree(const QString& top) {
  static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"pellory/([^"]+)")re"));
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
      if (!m.hasMatch()) continue;
      const QString included = m.captured(1);
      const int to = layerOf(included);
      if (to < 0) continue;
      if (folderOf(name) != folderOf(included)) {
        out.edges.insert(labelOf(folderOf(name)) + QStringLiteral(" -> ") + labelOf(folderOf(included)));
      }
      const bool ok = to <= from || (from == kLayer.value(QString()) && kOpeners.contains(name));
      if (!ok) out.against << name + QStringLiteral(" -> ") + line.trimmed();
    }
  }
  return out;
}

TEST(WindowLayers, EveryIncludeGoesDownwardsAndTheCoreIncludesNoWindow) {
  const QString top =
      QFileInfo(QDir(testing::buildDir()).filePath(QStringLiteral(__FILE__))).dir().absolutePath();
  const Scan scan = scanTree(top);
  ASSERT_TRUE(scan.scanned.contains(QStringLiteral("core/profilemanager.cpp"))) << top.toStdString();
  ASSERT_TRUE(scan.scanned.contains(QStringLiteral("vaults/backupwizard.cpp"))) << top.toStdString();
  ASSERT_TRUE(scan.scanned.contains(QStringLiteral("mainwindow/itemactions.cpp"))) << top.toStdString();
  // The scan sees the includes that are allowed, so that a silent one cannot pass for a
  // clean tree.
  const std::string edges = QStringList(scan.edges.values()).join(", ").toStdString();
  for (const char* seen : {"mainwindow -> vaults", "vaults -> editors", "editors -> top", "top -> core",
                           "mainwindow -> core", "top -> mainwindow"}) {
    EXPECT_TRUE(scan.edges.contains(QString(seen))) << seen << " in " << edges;
  }
  for (const char* unseen : {"vaults -> mainwindow", "editors -> vaults", "core -> top", "core -> editors",
                             "core -> vaults", "core -> mainwindow"}) {
    EXPECT_FALSE(scan.edges.contains(QString(unseen))) << unseen << " in " << edges;
  }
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
  put("core/profilemanager.cpp",
      "#include \"pellory/vaults/creationflows.h\"\n#include \"pellory/core/runningjobs.h\"\n"
      "#include \"pellory/testing/gui_test.h\"\n");
  put("core/format.h", "#include \"pellory/widgets.h\"\n#include \"pellory/core/linebuffer.h\"\n");
  put("core/format_test.cpp", "#include \"pellory/widgets.h\"\n");
  put("quarnqt.cpp", "#include \"pellory/mainwindow/mainwindow.h\"\n#include \"pellory/core/format.h\"\n");
  put("widgets.cpp", "#include \"pellory/editors/a.h\"\n#include \"pellory/dialogs.h\"\n");
  put("editors/a.cpp", "#include \"pellory/widgets.h\"\n#include \"pellory/core/format.h\"\n");
  put("vaults/wizard.cpp", "#include \"pellory/editors/a.h\"\n  #  include \"pellory/mainwindow/mainwindow.h\"\n");
  put("vaults/wizard_test.cpp", "#include \"pellory/mainwindow/mainwindow.h\"\n");
  put("mainwindow/w.cpp", "#include \"pellory/vaults/wizard.h\"\n#include \"pellory/mainwindow/w.h\"\n");
  put("testing/t.cpp", "#include \"pellory/mainwindow/mainwindow.h\"\n");
  Scan scan = scanTree(dir.path());
  scan.against.sort();
  EXPECT_EQ(scan.against, (QStringList{"core/format.h -> #include \"pellory/widgets.h\"",
                                       "core/profilemanager.cpp -> #include \"pellory/vaults/creationflows.h\"",
                                       "vaults/wizard.cpp -> #  include \"pellory/mainwindow/mainwindow.h\"",
                                       "widgets.cpp -> #include \"pellory/editors/a.h\""}));
}

}  // namespace
}  // namespace pellory

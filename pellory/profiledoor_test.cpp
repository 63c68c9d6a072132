// The profile has one door: the windows read it through the manager and change it only
// through the manager's named operations, which record what the user changed. A window
// that wrote into the profile itself would make a change nobody records: it would be
// lost at the next refresh, or undo another computer's change at the next save.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "pellory/testing/gui_test.h"

namespace pellory {
namespace {

TEST(ProfileDoor, NothingOutsideTheManagerWritesIntoItsProfile) {
  const QString top =
      QFileInfo(QDir(testing::buildDir()).filePath(QStringLiteral(__FILE__))).dir().absolutePath();
  // An assignment to the profile or to any member of it, or a list or map operation
  // that changes one; or a way round the const reference the manager hands out.
  static const QRegularExpression write(
      QStringLiteral(R"(ProfileManager::instance\(\)->profile\b(\(\))?((\.|->)\w+|\[[^\]]*\])*\s*)"
                     R"((=(?!=)|\+=|\.(insert|remove|clear|erase|append|take|swap)\())"
                     R"(|\bprofile\(\)((\.|->)\w+|\[[^\]]*\])*\s*(=(?!=)|\+=|\.(insert|remove|clear|erase|append|take|swap)\())"
                     R"(|const_cast<\s*UserProfileConfig)"));
  // Taking a whole profile as the server's drops what the user changed and nobody
  // recorded: only the sign-in and the refresh do that, inside the manager, and the
  // tests' set-up of server states.
  static const QRegularExpression replace(QStringLiteral(R"((\.|->)\s*adopt\s*\()"));
  QStringList found, scanned;
  QDirIterator it(top, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = QDir(top).relativeFilePath(path);
    if (name == QLatin1String("core/profilemanager.cpp") || name == QLatin1String("profiledoor_test.cpp")) continue;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    scanned << name;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const bool setsUpTests = name.startsWith(QLatin1String("testing/")) || name.endsWith(QLatin1String("_test.cpp"));
    for (int i = 0; i < lines.size(); ++i) {
      if (write.match(lines[i]).hasMatch() || (!setsUpTests && replace.match(lines[i]).hasMatch())) {
        found << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(lines[i].trimmed());
      }
    }
  }
  ASSERT_TRUE(scanned.contains(QStringLiteral("mainwindow/itemactions.cpp"))) << top.toStdString();
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace pellory

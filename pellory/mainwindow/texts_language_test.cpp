// Every text a window shows, listed once in English and once in German: a text that is
// the same in both is still the English source, unless it is a name or a number (which
// no catalogue changes). Each window is built afresh in each language, as its users
// open it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeView>

#include <functional>
#include <memory>

#include "pellory/mainwindow/logindialog.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/usersettingsdialog.h"
#include "pellory/profilemanager.h"
#include "pellory/progressbardialog.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/shell_test_app.h"
#include "pellory/progressbarmodel.h"
#include "pellory/testing/gui_test.h"

namespace pellory {
namespace {

// The texts of a window by where they stand (object path and kind), empty ones left out.
QMap<QString, QString> windowTexts(QWidget* window) {
  QMap<QString, QString> out;
  auto put = [&](const QString& where, const QString& text) {
    if (!text.trimmed().isEmpty()) out.insert(where, text);
  };
  put(QStringLiteral("title"), window->windowTitle());
  for (QWidget* w : window->findChildren<QWidget*>()) {
    QString path;
    for (QObject* o = w; o && o != window; o = o->parent()) path.prepend(o->objectName() + QLatin1Char('/'));
    if (auto* l = qobject_cast<QLabel*>(w)) put(path + QStringLiteral("text"), l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) put(path + QStringLiteral("text"), b->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) put(path + QStringLiteral("placeholder"), e->placeholderText());
    if (auto* g = qobject_cast<QGroupBox*>(w)) put(path + QStringLiteral("title"), g->title());
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i) put(path + QStringLiteral("item%1").arg(i), c->itemText(i));
    }
    if (auto* t = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < t->count(); ++i) put(path + QStringLiteral("tab%1").arg(i), t->tabText(i));
    }
    if (auto* v = qobject_cast<QTreeView*>(w); v && v->model()) {
      for (int i = 0; i < v->model()->columnCount(); ++i) {
        put(path + QStringLiteral("column%1").arg(i), v->model()->headerData(i, Qt::Horizontal).toString());
      }
    }
    if (!w->toolTip().isEmpty()) put(path + QStringLiteral("tooltip"), w->toolTip());
  }
  return out;
}

// Words that German writes as English does: names and the few shared words.
bool sameInGerman(const QString& text) {
  static const QStringList shared = {QStringLiteral("Server"), QStringLiteral("OK"), QStringLiteral("Name"),
                                     QStringLiteral("Status"), QStringLiteral("Details")};
  QString bare = text;
  bare.remove(QLatin1Char('&'));
  bare = bare.trimmed();
  if (bare.endsWith(QLatin1Char(':'))) bare.chop(1);
  if (shared.contains(bare)) return true;
  // Numbers, sizes, addresses and other texts without a word of three letters.
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
  return !word.match(bare).hasMatch();
}

// The texts of the window that the factory makes which German leaves English.
QStringList untranslated(const std::function<std::unique_ptr<QWidget>()>& make) {
  QMap<QString, QString> english, german;
  testing::inEnglishAndGerman([&](const QString& language) {
    std::unique_ptr<QWidget> w = make();
    (language == QLatin1String("en") ? english : german) = windowTexts(w.get());
  });
  QStringList left;
  for (auto it = german.cbegin(); it != german.cend(); ++it) {
    if (english.value(it.key()) == it.value() && !sameInGerman(it.value())) left << it.key() + QStringLiteral(": ") + it.value();
  }
  return left;
}

void expectGerman(const QStringList& left) { EXPECT_TRUE(left.isEmpty()) << left.join('\n').toStdString(); }

TEST(GermanTexts, TheSignInAndTheNewDeviceWindowsAreGerman) {
  expectGerman(untranslated([] {
              auto d = std::make_unique<LoginDialog>(false, false);
              d->setWindowTitle(QCoreApplication::translate("LoginDialog", "Sign in"));
              d->setSigningIn(false);
              return d;
            }));
  expectGerman(untranslated([] {
              auto d = std::make_unique<LoginDialog>(false, false);
              d->setSigningIn(true);
              return d;
            }));
  expectGerman(untranslated([] { return std::make_unique<RegisterDeviceDialog>(nullptr); }));
}

TEST(GermanTexts, TheProgressAccountAndMainWindowsAreGerman) {
  testing::ShellTestApp shell;
  testing::changeServerProfile([](UserProfileConfig& p) {
    p.Sources["I1"].Description = "Dokumente";
    p.Destinations["V1"].Description = "NAS";
  });
  expectGerman(untranslated([] {
              auto m = std::make_shared<ProgressBarModel>(QStringLiteral("Dokumente"), QStringLiteral("NAS"));
              return std::make_unique<ProgressBarDialog>(m);
            }));
  expectGerman(untranslated([] { return std::make_unique<UserSettingsDialog>(); }));
  // The main window's title is the product's name.
  QStringList main = untranslated([] { return std::make_unique<MainWindow>(nullptr); });
  main.removeAll(QStringLiteral("title: ") + shell.app->ProductName);
  EXPECT_TRUE(main.isEmpty()) << main.join('\n').toStdString();
}

// The progress window's lines are made by its model, not its form.
TEST(GermanTexts, TheProgressLinesAreGerman) {
  QStringList english, german;
  testing::inEnglishAndGerman([&](const QString& language) {
    ProgressBarModel m;
    m.commandStarted();
    m.handleOutputLine(QStringLiteral("CONTROL PROGRESS 12|50%|1.5 MB|10|100|1|2|1|2048|1024|00:10"));
    (language == QLatin1String("en") ? english : german) = QStringList{m.itemsText, m.transferText, m.statusText};
  });
  for (int i = 0; i < english.size(); ++i) EXPECT_NE(german.value(i), english.at(i)) << english.at(i).toStdString();
}

}  // namespace
}  // namespace pellory

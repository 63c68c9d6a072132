/*
 * Collects the texts of a window into a map keyed by place, and compares two such maps to find
 * what German leaves in English. untranslatedInGerman has the factory build the window for each
 * language, reads it with windowTexts, and keeps the entries that are equal in both maps unless
 * sameInGerman excuses them. Places are made of object names and positions, so that the two
 * languages' entries can be matched.
 */
#include "pellory/testing/window_texts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeView>

#include "pellory/testing/gui_test.h"
#include "pellory/widgets.h"

namespace pellory::testing {

QMap<QString, QString> windowTexts(QWidget* window) {
  QMap<QString, QString> out;
  // Blank texts are dropped here. A second text under the same key replaces the first.
  auto put = [&](const QString& where, const QString& text) {
    if (!text.trimmed().isEmpty()) out.insert(where, text);
  };
  put(QStringLiteral("title"), window->windowTitle());
  for (QWidget* w : window->findChildren<QWidget*>()) {
    QString path;
    // Names run from the window's child down to the widget: a label "hint" in a group "box" gives
    // "box/hint/text". The window's own name is left out, and an unnamed object adds just a slash.
    for (QObject* o = w; o && o != window; o = o->parent()) path.prepend(o->objectName() + QLatin1Char('/'));
    // ElidedLabel is tried first, so that such a label is read through its own type rather than as
    // a QLabel.
    if (auto* l = qobject_cast<ElidedLabel*>(w)) put(path + QStringLiteral("text"), l->text());
    else if (auto* l = qobject_cast<QLabel*>(w)) put(path + QStringLiteral("text"), l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) put(path + QStringLiteral("text"), b->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) put(path + QStringLiteral("placeholder"), e->placeholderText());
    if (auto* g = qobject_cast<QGroupBox*>(w)) put(path + QStringLiteral("title"), g->title());
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i) put(path + QStringLiteral("item%1").arg(i), c->itemText(i));
    }
    if (auto* t = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < t->count(); ++i) put(path + QStringLiteral("tab%1").arg(i), t->tabText(i));
    }
    if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
      const QAbstractItemModel* m = v->model();
      if (qobject_cast<QTreeView*>(v)) {
        for (int i = 0; i < m->columnCount(); ++i) {
          put(path + QStringLiteral("column%1").arg(i), m->headerData(i, Qt::Horizontal).toString());
        }
      }
      // Only top-level rows are read, 20 at the most; the children of a tree's rows are not
      // visited.
      for (int r = 0; r < std::min(m->rowCount(), 20); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
          put(path + QStringLiteral("cell%1,%2").arg(r).arg(c), m->index(r, c).data().toString());
        }
      }
    }
    if (!w->toolTip().isEmpty()) put(path + QStringLiteral("tooltip"), w->toolTip());
  }
  return out;
}

namespace {

// Words that German writes as English does, the names the test gave, and texts without
// a word of three letters (numbers, sizes, addresses).
bool sameInGerman(const QString& text, const QStringList& names) {
  static const QStringList shared = {QStringLiteral("Server"),   QStringLiteral("OK"),       QStringLiteral("Name"),
                                     QStringLiteral("Status"),   QStringLiteral("Details"),  QStringLiteral("Software"),
                                     QStringLiteral("Filter"),   QStringLiteral("Import"),   QStringLiteral("Version"),
                                     QStringLiteral("Container"), QStringLiteral("Optional")};
  // Addresses: web addresses, host names and "host:port" examples.
  static const QRegularExpression address(QStringLiteral(R"(^([a-z]+://.*|[\w-]+(\.[\w-]+)+|[a-z]+:\d+)$)"));
  if (address.match(text.trimmed()).hasMatch()) return true;
  // The mnemonic mark and the colon go before the lookup, as the shared words are written without
  // them: "&Name:" becomes "Name".
  QString bare = text;
  bare.remove(QLatin1Char('&'));
  bare = bare.trimmed();
  if (bare.endsWith(QLatin1Char(':'))) bare.chop(1);
  if (shared.contains(bare)) return true;
  // Names are taken out wherever they stand, even inside a longer word, and the rest decides: with
  // the name "user01", "user01 (3)" leaves no word, while "Delete user01" leaves "Delete" and is
  // not excused.
  for (const QString& name : names) bare.remove(name);
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
  return !word.match(bare).hasMatch();
}

}  // namespace

QStringList untranslatedInGerman(const std::function<std::unique_ptr<QWidget>()>& make, const QStringList& names) {
  QMap<QString, QString> english, german;
  inEnglishAndGerman([&](const QString& language) {
    // The window is made inside the callback, so that texts set while it is built come in the
    // current language.
    std::unique_ptr<QWidget> w = make();
    (language == QLatin1String("en") ? english : german) = windowTexts(w.get());
  });
  QStringList left;
  for (auto it = german.cbegin(); it != german.cend(); ++it) {
    // A place found only in German has no English text to equal, so it is not reported.
    if (english.value(it.key()) == it.value() && !sameInGerman(it.value(), names)) {
      left << it.key() + QStringLiteral(": ") + it.value();
    }
  }
  return left;
}

}  // namespace pellory::testing

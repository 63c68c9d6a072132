// Finding a window's widgets as the tests reach them: by object name and type, under a
// root. The windows keep their forms private; a test sees what a user or a screen reader
// sees, named widgets, and a renamed or missing widget fails the test that needs it.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <source_location>
#include <stdexcept>
#include <string>

namespace pellory::testing {

// Thrown after the failure is recorded, so that the test stops where the widget is
// missing instead of going on with a null pointer.
struct NoSuchWidget : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Of `found`, what belongs to the window of `root`: a dialog that the window opened is a
// window of its own, and its widgets are found under it (a menu's submenu is not).
template <class T>
QList<T*> inWindowOf(const QObject* root, const QList<T*>& found) {
  const auto* rootWidget = qobject_cast<const QWidget*>(root);
  if (rootWidget == nullptr) return found;
  QList<T*> mine;
  for (T* o : found) {
    const auto* w = qobject_cast<const QWidget*>(static_cast<const QObject*>(o));
    if (w == nullptr || w->window() == rootWidget->window() || !qobject_cast<const QDialog*>(w->window())) mine << o;
  }
  return mine;
}

// The one T named `name` among the descendants of `root` in its window. None, or more
// than one, fails the test at the caller's line, naming what was found under that name
// instead.
template <class T>
T* widget(const QObject* root, const char* name, std::source_location where = std::source_location::current()) {
  const QString wanted = QString::fromLatin1(name);
  std::string problem;
  if (root == nullptr) {
    problem = "no root to look for \"" + std::string(name) + "\" under";
  } else {
    const QList<T*> found = inWindowOf(root, root->findChildren<T*>(wanted));
    if (found.size() == 1) return found.first();
    QStringList seen;
    for (const QObject* o : inWindowOf(root, root->findChildren<QObject*>(wanted))) {
      seen << QLatin1String(o->metaObject()->className());
    }
    problem = (found.isEmpty() ? "no " : "more than one ") + std::string(T::staticMetaObject.className()) + " named \"" +
              name + "\" under " + root->metaObject()->className() + " \"" + root->objectName().toStdString() +
              "\" (named so: " + (seen.isEmpty() ? std::string("nothing") : seen.join(", ").toStdString()) + ")";
  }
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << problem;
  throw NoSuchWidget(problem);
}

// The same under a window that a test holds by a std::unique_ptr.
template <class T, class W>
T* widget(const std::unique_ptr<W>& root, const char* name,
          std::source_location where = std::source_location::current()) {
  return widget<T>(static_cast<const QObject*>(root.get()), name, where);
}

}  // namespace pellory::testing

#include "pellory/testing/accessible_tree.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMap>
#include <QSet>

#include <functional>

namespace pellory::testing {
namespace {

bool actedOn(QAccessible::Role role) {
  switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::Slider:
      return true;
    default:
      return false;
  }
}

bool row(QAccessible::Role role) {
  return role == QAccessible::ListItem || role == QAccessible::TreeItem || role == QAccessible::Cell;
}

QString roleName(QAccessible::Role role) {
  switch (role) {
    case QAccessible::PushButton: return QStringLiteral("button");
    case QAccessible::CheckBox: return QStringLiteral("check box");
    case QAccessible::RadioButton: return QStringLiteral("radio button");
    case QAccessible::EditableText: return QStringLiteral("field");
    case QAccessible::SpinBox: return QStringLiteral("spin box");
    case QAccessible::ComboBox: return QStringLiteral("combo box");
    case QAccessible::ButtonMenu: return QStringLiteral("menu button");
    case QAccessible::ButtonDropDown: return QStringLiteral("drop-down button");
    case QAccessible::PageTab: return QStringLiteral("tab");
    case QAccessible::Slider: return QStringLiteral("slider");
    case QAccessible::ListItem: return QStringLiteral("list row");
    case QAccessible::TreeItem: return QStringLiteral("tree row");
    case QAccessible::Cell: return QStringLiteral("table row");
    default: return QStringLiteral("role %1").arg(int(role));
  }
}

QString step(QAccessibleInterface* iface) {
  QObject* o = iface->object();
  if (!o) return roleName(iface->role());
  const QString name = o->objectName();
  return QString::fromLatin1(o->metaObject()->className()) + (name.isEmpty() ? QString() : QLatin1Char('#') + name);
}

// The name a reader speaks: a combo box's own text is its value, so it is named by its
// own name or the label that the tree relates to it, as a reader on this platform reads it.
QString nameOf(QAccessibleInterface* iface) {
  if (iface->role() != QAccessible::ComboBox) return iface->text(QAccessible::Name).trimmed();
  if (auto* w = qobject_cast<QWidget*>(iface->object()); w && !w->accessibleName().trimmed().isEmpty())
    return w->accessibleName().trimmed();
  for (const auto& [other, relation] : iface->relations(QAccessible::Label)) {
    if (other && !other->text(QAccessible::Name).trimmed().isEmpty()) return other->text(QAccessible::Name).trimmed();
  }
  return QString();
}

struct Control {
  QAccessible::Role role;
  QString path;
  QString name;
  bool noSpace;
};

// Every visible control under the interface; the rows of one view count once per row,
// named when any of its cells is.
void walk(QAccessibleInterface* iface, const QString& path, QList<Control>& out) {
  if (!iface || !iface->isValid()) return;
  const QAccessible::State state = iface->state();
  if (state.invisible) return;
  const QAccessible::Role role = iface->role();
  const QString here = path.isEmpty() ? step(iface) : path + QLatin1Char('/') + step(iface);
  if (actedOn(role)) out.append({role, here, nameOf(iface), iface->rect().isEmpty()});
  // A combo box's list and field are its values, read as the box's value.
  if (role == QAccessible::ComboBox) return;
  // A view's rows: one entry per row, with the first named cell's name.
  QMap<int, Control> rows;
  const int n = iface->childCount();
  for (int i = 0; i < n; ++i) {
    QAccessibleInterface* child = iface->child(i);
    if (!child || !child->isValid()) continue;
    const QAccessible::Role r = child->role();
    if (row(r) && child->tableCellInterface()) {
      if (child->state().invisible) continue;
      const int at = child->tableCellInterface()->rowIndex();
      const QString name = child->text(QAccessible::Name).trimmed();
      auto it = rows.find(at);
      if (it == rows.end()) {
        rows.insert(at, {r, here + QStringLiteral("/row %1").arg(at), name, false});
      } else if (it->name.isEmpty()) {
        it->name = name;
      }
      continue;
    }
    if (row(r)) {
      out.append({r, here + QStringLiteral("/row %1").arg(i), child->text(QAccessible::Name).trimmed(), false});
      // A row may hold controls of its own (an item widget's buttons).
    }
    walk(child, here, out);
  }
  for (const Control& c : rows) out.append(c);
}

QList<Control> controls(QWidget* window) {
  QList<Control> out;
  walk(QAccessible::queryAccessibleInterface(window), QString(), out);
  return out;
}

}  // namespace

QStringList unnamedControls(QWidget* window) {
  QStringList found;
  for (const Control& c : controls(window)) {
    if (c.name.isEmpty()) found << roleName(c.role) + QLatin1Char(' ') + c.path;
    if (c.noSpace) found << QStringLiteral("hidden but in the tree: ") + roleName(c.role) + QLatin1Char(' ') + c.path;
  }
  return found;
}

QStringList controlNames(QWidget* window) {
  QStringList names;
  for (const Control& c : controls(window)) names << roleName(c.role) + QStringLiteral(": ") + c.name;
  return names;
}

}  // namespace pellory::testing

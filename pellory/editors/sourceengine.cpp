/*
 * Turns the keyed rows of a frame's list into an EngineProps map and writes a path into a row for
 * display. The protected class helper passes straight on to the free function, so both follow the
 * same rule.
 */
#include "pellory/editors/sourceengine.h"

#include <QDir>

#include <QTreeWidget>

#include "pellory/core/format.h"

namespace pellory {

ISourceEngine::ISourceEngine(QWidget* parent) : QWidget(parent, Qt::WindowFlags()) {}

EngineProps ISourceEngine::itemsToProps(const QTreeWidget* tree) { return collectItemProps(tree); }

EngineProps collectItemProps(const QTreeWidget* tree) {
  EngineProps props;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = tree->topLevelItem(i);
    const QVariant key = row->data(0, ItemKeyRole);
    // A row without a key would otherwise be stored under an empty key.
    if (!key.isValid()) continue;
    props.insert(key.toString(), row->data(0, ItemValueRole).toString());
  }
  return props;
}

void setItemPathText(QTreeWidgetItem* row, const QString& value, bool windowsHost) {
  // The stored value stays as it is.
  QString shown = QDir::toNativeSeparators(value);
  // toNativeSeparators changes slashes only when running on Windows, so a Windows host's path
  // needs this on other systems.
  if (windowsHost) shown.replace(QLatin1Char('/'), QLatin1Char('\\'));
  row->setText(1, leftToRight(shown));
  row->setToolTip(1, leftToRight(shown));
}

}  // namespace pellory

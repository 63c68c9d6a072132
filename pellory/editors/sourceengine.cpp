#include "pellory/editors/sourceengine.h"

#include <QDir>

#include <QTreeWidget>

namespace pellory {

ISourceEngine::ISourceEngine(QWidget* parent) : QWidget(parent, Qt::WindowFlags()) {}

EngineProps ISourceEngine::itemsToProps(const QTreeWidget* tree) { return collectItemProps(tree); }

EngineProps collectItemProps(const QTreeWidget* tree) {
  EngineProps props;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = tree->topLevelItem(i);
    const QVariant key = row->data(0, ItemKeyRole);
    if (!key.isValid()) continue;
    props.insert(key.toString(), row->data(0, ItemValueRole).toString());
  }
  return props;
}

void setItemPathText(QTreeWidgetItem* row, const QString& value) {
  // This platform's form, but a path under a drive letter is one of a Windows computer
  // (a Hyper-V host's disks) and keeps that computer's form; the stored value stays.
  const bool drivePath = value.size() >= 2 && value[1] == QLatin1Char(':') && value[0].isLetter();
  QString shown = QDir::toNativeSeparators(value);
  if (drivePath) shown.replace(QLatin1Char('/'), QLatin1Char('\\'));
  row->setText(1, shown);
  row->setToolTip(1, shown);
}

}  // namespace pellory

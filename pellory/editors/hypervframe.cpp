#include "pellory/editors/hypervframe.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QIcon>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pellory/editors/databaseitems.h"
#include "pellory/editors/sqlbrowserdialog.h"

namespace pellory {
namespace {

QString hypervText(const char* text) { return QCoreApplication::translate("HyperVEngineFrame", text); }

QToolButton* toolButton(QWidget* parent, const char* name, const char* icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setIcon(QIcon(QLatin1String(icon)));
  b->setAutoRaise(true);
  return b;
}

}  // namespace

HyperVEngineFrame::HyperVEngineFrame(QWidget* parent) : ISourceEngine(parent) {
  setObjectName(QStringLiteral("HyperVEngineFrame"));
  resize(400, 300);
  setWindowTitle(hypervText("Form"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->setContentsMargins(0, 0, 0, 0);
  hypervTree = new QTreeWidget(this);
  hypervTree->setObjectName(QStringLiteral("hypervTree"));
  hypervTree->setFrameShape(QFrame::NoFrame);
  hypervTree->setIndentation(0);
  hypervTree->setRootIsDecorated(false);
  hypervTree->setUniformRowHeights(true);
  hypervTree->setSelectionMode(QAbstractItemView::SingleSelection);
  hypervTree->setColumnCount(2);
  hypervTree->setHeaderLabels({hypervText("Action"), hypervText("Virtual Machine")});
  grid->addWidget(hypervTree, 0, 0);
  auto* buttons = new QVBoxLayout;
  hypervAdd = toolButton(this, "hypervAdd", ":/rsrc/svg/plus.svg");
  hypervAdd->setPopupMode(QToolButton::MenuButtonPopup);
  hypervDel = toolButton(this, "hypervDel", ":/rsrc/svg/minus.svg");
  hypervDel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  buttons->addWidget(hypervAdd);
  buttons->addWidget(hypervDel);
  buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  grid->addLayout(buttons, 0, 1);
  actionChoose_VMs = new QAction(QIcon(QStringLiteral(":/rsrc/svg/plus-box.svg")), hypervText("Choose VMs..."), this);
  actionChoose_VMs->setObjectName(QStringLiteral("actionChoose_VMs"));
  actionHyperVExclude_file =
      new QAction(QIcon(QStringLiteral(":/rsrc/svg/filter-outline.svg")), hypervText("Exclude file..."), this);
  actionHyperVExclude_file->setObjectName(QStringLiteral("actionHyperVExclude_file"));
  menu.addAction(actionChoose_VMs);
  menu.addSeparator();
  menu.addAction(actionHyperVExclude_file);
  hypervAdd->setMenu(&menu);
  QMetaObject::connectSlotsByName(this);
}

void HyperVEngineFrame::setEngineProps(const EngineProps& props) {
  hypervTree->clear();
  QMap<QString, QString> names;
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    if (it.key().startsWith(QLatin1String("DisplayName"))) names.insert(it.key().mid(11), it.value());
  }
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    const QString& key = it.key();
    const QString& value = it.value();
    QTreeWidgetItem* row = nullptr;
    if (key == QLatin1String("ALL_VMS")) {
      row = new QTreeWidgetItem(hypervTree, QStringList{hypervText("Include"), hypervText("All VMs")});
    } else if (key.startsWith(QLatin1String("VM-"))) {
      row = new QTreeWidgetItem(hypervTree,
                                QStringList{hypervText("Include"), hypervText("VM '%1'").arg(names.value(value, value))});
    } else if (key.startsWith(QLatin1String("EXCEPT-VM-"))) {
      row = new QTreeWidgetItem(hypervTree,
                                QStringList{hypervText("Exclude"), hypervText("VM '%1'").arg(names.value(value, value))});
    } else if (key.startsWith(QLatin1String("EXCLUDE-FILE"))) {
      row = new QTreeWidgetItem(hypervTree, QStringList{hypervText("Exclude")});
      setItemPathText(row, value, true);
    } else {
      continue;
    }
    row->setData(0, ItemKeyRole, key);
    row->setData(0, ItemValueRole, value);
  }
}

EngineProps HyperVEngineFrame::getEngineProps() const { return itemsToProps(hypervTree); }

void HyperVEngineFrame::openVmBrowser() { openBrowser(this, new HyperVBrowserDialog(this)); }

void HyperVEngineFrame::on_hypervAdd_clicked() { openVmBrowser(); }
void HyperVEngineFrame::on_actionChoose_VMs_triggered() { openVmBrowser(); }
void HyperVEngineFrame::on_hypervDel_clicked() { removeSelectedItems(this, hypervTree, QStringLiteral("VM")); }

void HyperVEngineFrame::on_actionHyperVExclude_file_triggered() {
  chooseOneFile(this, hypervText("Select file..."), [this](const QString& file) {
    EngineProps props = getEngineProps();
    props.insert(QStringLiteral("EXCLUDE-FILE-") + QString::number(QDateTime::currentMSecsSinceEpoch()), file);
    setEngineProps(props);
  });
}

}  // namespace pellory

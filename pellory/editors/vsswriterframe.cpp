/*
 * Lets the user pick shadow-copy writers and components and converts the choice to and from an
 * item's key map. The frame owns one selection object, loaded by setEngineProps and shown by
 * refreshDisplay; the browser gets a pointer to it. A refresh in the browser runs torvik, turns
 * its output lines into a tree and checks the rows that match the selection. When the browser is
 * accepted, the frame empties the three selection lists, has the browser append its checked rows
 * and redraws. The mode is the exception to this path: getEngineProps reads it from the combo box,
 * so props.mode can lag behind what the user has chosen.
 */
#include "pellory/editors/vsswriterframe.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pellory/core/commandworker.h"
#include "pellory/dialogs.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {

// The translation context is given by hand because these are free functions without a class's
// tr(). It is part of the lookup key, so a changed context string loses the existing translations.
QString propsText(const char* text) { return QCoreApplication::translate("VSSWriterEngineProps", text); }
QString frameText(const char* text) { return QCoreApplication::translate("VSSWriterEngineFrame", text); }
QString browserText(const char* text) { return QCoreApplication::translate("VSSComponentBrowser", text); }

// "MODE" values by entry of vssWriterType.
const char* const kModes[] = {"FULL", "COPY", "INCREMENTAL", "DIFFERENTIAL", "LOG", "OTHER"};

// JSON quoting keeps backslashes and quotes in component paths intact: the texts {w} and a\b
// become ["{w}","a\\b"]. The compact form adds no line breaks to the stored value.
QString compactArray(const QStringList& texts) {
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

// Cuts the text at the first zero byte, so "error\0rest" gives "error"; without a zero byte
// indexOf returns -1 and the whole array is decoded.
QString streamText(const QByteArray& bytes) {
  const int zero = bytes.indexOf('\0');
  return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

}  // namespace

// The warnings are deliberately left alone: refreshDisplay empties them when it shows them.
void VSSWriterEngineProps::clear() {
  displayNames.clear();
  writers.clear();
  componentNames.clear();
  components.clear();
  mode = QStringLiteral("FULL");
}

// The lookup uses the lower-case ID, but the fallback text shows the ID in the case it was passed
// in.
QString VSSWriterEngineProps::displayName(const QString& writerId) const {
  const auto it = displayNames.constFind(writerId.toLower());
  return it != displayNames.constEnd() ? *it : propsText("Unknown (%1)").arg(writerId);
}

// ---- the browser

VSSComponentBrowser::VSSComponentBrowser(QWidget* parent, VSSWriterEngineProps* selection_)
    : QDialog(parent), selection(selection_) {
  setObjectName(QStringLiteral("VSSComponentBrowser"));
  // Wide enough for a writer's component paths, which run long; a longer one still scrolls.
  resize(600, 385);
  setWindowTitle(browserText("VSS Writer components"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  label = new QLabel(browserText("Select VSS Writer components for backup..."), this);
  label->setObjectName(QStringLiteral("label"));
  grid->addWidget(label, 0, 0);
  refresh = new QToolButton(this);
  refresh->setObjectName(QStringLiteral("refresh"));
  refresh->setIcon(QIcon(QStringLiteral(":/rsrc/svg/refresh.svg")));
  grid->addWidget(refresh, 0, 1);
  treeWidget = new QTreeWidget(this);
  treeWidget->setObjectName(QStringLiteral("treeWidget"));
  treeWidget->setUniformRowHeights(true);
  treeWidget->setColumnCount(1);
  treeWidget->header()->setVisible(false);
  // Component paths are long: the column grows with them and the list scrolls sideways.
  treeWidget->header()->setStretchLastSection(false);
  treeWidget->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  grid->addWidget(treeWidget, 1, 0, 1, 2);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  grid->addWidget(buttonBox, 2, 0, 1, 2);
  // OK merely ends the dialog here; the frame reacts to the finished signal and collects the rows
  // while the browser still exists.
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // This binds on_refresh_clicked to the child named "refresh", so the object names must be set
  // before this call and must match the slot's name.
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
}

void VSSComponentBrowser::on_refresh_clicked() {
  // The button stays disabled until gotComponents has read the whole output, so a second click
  // cannot start another worker alongside this one. A failure does not enable it again, because it
  // closes the dialog.
  refresh->setEnabled(false);
  treeWidget->clear();
  treeWidget->setEnabled(false);
  showWaitingSpinner(treeWidget);
  // The worker is the browser's child: a browser closed while the listing runs ends the
  // child with it.
  auto* worker = new CommandWorker;
  worker->setParent(this);
  connect(worker, &CommandWorker::gotCommandCompleted, this, [this, worker](const CommandOutput& out) {
    // A non-zero exit code discards stdout, even if some rows were already printed, and reports
    // stderr.
    if (out.exitCode != 0) {
      browseFailed(streamText(out.stderrBytes));
    } else {
      gotComponents(out.stdoutBytes);
    }
    worker->deleteLater();
  });
  CommandInput in;
  in.args = QStringList{QStringLiteral("cmd"), QStringLiteral("-Action=browse-vss-components"),
                        QStringLiteral("-ValidateConfig=false"), QStringLiteral("-Elevate")};
  worker->runCommand(in);
}

void VSSComponentBrowser::gotComponents(const QByteArray& output) {
  hideWaitingSpinner(treeWidget);
  treeWidget->clear();
  // Keyed by lower-case writer ID, so that a component line finds its writer even if the two lines
  // spell the ID in different case.
  QMap<QString, QTreeWidgetItem*> writerRows;
  for (const QByteArray& line : output.split('\n')) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    // A line that is neither empty, a # comment nor an array counts as an error message of the
    // action, even with exit code 0, and its text becomes the details of the box.
    if (!line.startsWith('[')) {
      browseFailed(QString::fromUtf8(line));
      return;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
    if (err.error != QJsonParseError::NoError) {
      browseFailed(err.errorString());
      return;
    }
    const QJsonArray a = doc.array();
    // The array's length tells the kind of line: two elements are a writer's ID and name, five are
    // a component's writer ID, path, name, type and whether it can be selected. Other lengths are
    // skipped.
    if (a.size() == 2) {
      const QString id = a[0].toString();
      const QString name = a[1].toString();
      // The name goes straight into the frame's selection, so it stays known even if the browser
      // is cancelled later; it affects labels and the DisplayName keys, not what is backed up.
      selection->displayNames.insert(id.toLower(), name);
      auto* row = new QTreeWidgetItem(treeWidget, QStringList{name});
      row->setToolTip(0, id);
      row->setData(0, EntryKindRole, 0);
      row->setData(0, WriterIdRole, id);
      row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
      bool chosen = false;
      // Both sides are lowered because the selection can hold either spelling: loading lowers the
      // IDs, while collectSelection stores them as the action printed them.
      for (const QString& w : selection->writers) chosen = chosen || w.toLower() == id.toLower();
      row->setCheckState(0, chosen ? Qt::Checked : Qt::Unchecked);
      writerRows.insert(id.toLower(), row);
    } else if (a.size() == 5) {
      const ComponentRef c{a[0].toString(), a[1].toString(), a[2].toString(), a[3].toString()};
      QTreeWidgetItem* writer = writerRows.value(c.writerId.toLower());
      // The action lists every component after its writer; one without it has no place.
      if (!writer) continue;
      // Without a path the label is the bare name, so no leading backslash appears: an empty path
      // and "Db" give Db, the path "Store" and "Db" give Store\Db.
      auto* row = new QTreeWidgetItem(QStringList{c.path.isEmpty() ? c.name : c.path + QLatin1Char('\\') + c.name});
      row->setData(0, EntryKindRole, 2);
      row->setData(0, WriterIdRole, c.writerId);
      row->setData(0, ComponentPathRole, c.path);
      row->setData(0, ComponentNameRole, c.name);
      row->setData(0, ComponentTypeRole, c.type);
      if (a[4].toBool()) {
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
      } else {
        // Such a component is shown greyed out and without a check box of its own.
        row->setFlags(row->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
      }
      // This runs after the flags are set and for unselectable rows too, so a stored component
      // shows as checked even if the user could not tick it, and OK keeps it. The writer ID
      // ignores letter case; path, name and type must match exactly.
      for (const ComponentRef& s : selection->components) {
        if (s.writerId.toLower() == c.writerId.toLower() && s.path == c.path && s.name == c.name && s.type == c.type) {
          row->setCheckState(0, Qt::Checked);
          writer->setExpanded(true);
        }
      }
      writer->addChild(row);
    }
  }
  // By now the components are attached to their writers, so a writer with a checked child is
  // opened and the choice is visible without searching.
  for (auto* row : writerRows) {
    for (int i = 0; i < row->childCount(); ++i) {
      if (row->child(i)->checkState(0) == Qt::Checked) row->setExpanded(true);
    }
  }
  refresh->setEnabled(true);
  treeWidget->setEnabled(true);
}

void VSSComponentBrowser::browseFailed(const QString& details) {
  hideWaitingSpinner(treeWidget);
  // The box comes before reject, since reject emits finished and the frame then schedules the
  // browser for deletion.
  showErrorBox(browserText("Failed to browse VSS components."), details, this);
  reject();
}

void VSSComponentBrowser::collectSelection() {
  for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) collectSelection(treeWidget->topLevelItem(i));
}

// A checked row is recorded and its children are not visited: a checked writer already stands for
// its components, so a writer with two checked components adds one entry, not three. Only below an
// unchecked writer do the single components count. The entries are appended, so the caller has to
// empty the lists first.
void VSSComponentBrowser::collectSelection(QTreeWidgetItem* row) {
  if (row->checkState(0) != Qt::Checked) {
    for (int i = 0; i < row->childCount(); ++i) collectSelection(row->child(i));
    return;
  }
  const QString writer = row->data(0, WriterIdRole).toString();
  switch (row->data(0, EntryKindRole).toInt()) {
    case 0:
      selection->writers.append(writer);
      break;
    case 1:
      selection->componentNames.append(ComponentNameRef{writer, row->data(0, ComponentPathRole).toString()});
      break;
    case 2:
      selection->components.append(ComponentRef{writer, row->data(0, ComponentPathRole).toString(),
                                                row->data(0, ComponentNameRole).toString(),
                                                row->data(0, ComponentTypeRole).toString()});
      break;
    default:
      break;
  }
}

// ---- the frame

VSSWriterEngineFrame::VSSWriterEngineFrame(QWidget* parent) : ISourceEngine(parent) {
  props.clear();
  setObjectName(QStringLiteral("VSSWriterEngineFrame"));
  resize(400, 300);
  setWindowTitle(frameText("Form"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->setContentsMargins(0, 0, 0, 0);
  vssWriterTree = new QTreeWidget(this);
  vssWriterTree->setObjectName(QStringLiteral("vssWriterTree"));
  vssWriterTree->setFrameShape(QFrame::NoFrame);
  vssWriterTree->setIndentation(0);
  vssWriterTree->setRootIsDecorated(false);
  vssWriterTree->setColumnCount(2);
  vssWriterTree->setHeaderLabels({frameText("VSS Writer"), frameText("Component")});
  grid->addWidget(vssWriterTree, 1, 1, 2, 1);
  auto* column = new QVBoxLayout;
  column->setObjectName(QStringLiteral("verticalLayout"));
  vssWriterAdd = new QToolButton(this);
  vssWriterAdd->setObjectName(QStringLiteral("vssWriterAdd"));
  vssWriterAdd->setIcon(QIcon(QStringLiteral(":/rsrc/svg/pencil.svg")));
  vssWriterAdd->setAutoRaise(true);
  column->addWidget(vssWriterAdd);
  column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  grid->addLayout(column, 1, 2);
  auto* modeRow = new QGridLayout;
  modeRow->setObjectName(QStringLiteral("gridLayout_18"));
  auto* modeLabel = new QLabel(frameText("Mode:"), this);
  modeLabel->setObjectName(QStringLiteral("label_19"));
  modeRow->addWidget(modeLabel, 0, 0);
  vssWriterType = new QComboBox(this);
  vssWriterType->setObjectName(QStringLiteral("vssWriterType"));
  vssWriterType->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The index of an entry is used directly in kModes, so both lists must keep the same order and
  // length. An entry added here alone would be saved as FULL.
  vssWriterType->addItems({frameText("VSS Full"), frameText("VSS Copy"), frameText("VSS Incremental"),
                           frameText("VSS Differential"), frameText("VSS Log"), frameText("VSS Other")});
  modeRow->addWidget(vssWriterType, 0, 1);
  grid->addLayout(modeRow, 3, 1, 1, 2);
  // Needs the object name vssWriterAdd set above to bind the pencil button to
  // on_vssWriterAdd_clicked.
  QMetaObject::connectSlotsByName(this);
}

void VSSWriterEngineFrame::setEngineProps(const EngineProps& map) {
  props.clear();
  vssWriterTree->clear();
  const QString malformed = propsText("Malformed property '%1', skipping");
  // The map is walked in string order, so INCLUDE-10 is read before INCLUDE-2. The numbers
  // themselves are not kept; saving counts again from 2.
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    const QString& key = it.key();
    if (key.startsWith(QLatin1String("DisplayName"))) {
      // 11 is the length of "DisplayName"; the rest of the key is the writer ID.
      props.displayNames.insert(key.mid(11), it.value());
    } else if (key.startsWith(QLatin1String("INCLUDE"))) {
      // Text that is not a JSON array yields an empty array here, so it lands in the warning
      // branch together with arrays of a wrong length. Loading goes on with the next key.
      const QJsonArray a = QJsonDocument::fromJson(it.value().toUtf8()).array();
      if (a.size() == 1) {
        props.writers.append(a[0].toString().toLower());
      } else if (a.size() == 4) {
        props.components.append(
            ComponentRef{a[0].toString().toLower(), a[1].toString(), a[2].toString(), a[3].toString()});
      } else {
        // Two elements (a component by name) included: the backup job cannot run them.
        props.warnings += malformed.arg(key) + QLatin1Char('\n');
      }
    } else if (key == QLatin1String("MODE")) {
      props.mode = it.value();
    }
  }
  refreshDisplay();
}

EngineProps VSSWriterEngineFrame::getEngineProps() const {
  EngineProps out;
  for (auto it = props.displayNames.cbegin(); it != props.displayNames.cend(); ++it) {
    out.insert(QStringLiteral("DisplayName") + it.key(), it.value());
  }
  const int entry = vssWriterType->currentIndex();
  // The test covers both index 0 and -1, the value of a box without a current entry; either one
  // gives FULL.
  out.insert(QStringLiteral("MODE"), QLatin1String(entry > 0 && entry < int(std::size(kModes)) ? kModes[entry] : "FULL"));
  int n = 2;
  // One counter runs through the three loops, which keeps the keys distinct: two writers and one
  // component become INCLUDE-2, INCLUDE-3 and INCLUDE-4.
  auto include = [&](const QStringList& texts) { out.insert(QStringLiteral("INCLUDE-%1").arg(n++), compactArray(texts)); };
  for (const QString& w : props.writers) include({w});
  for (const ComponentNameRef& c : props.componentNames) include({c.writerId, c.name});
  for (const ComponentRef& c : props.components) include({c.writerId, c.path, c.name, c.type});
  return out;
}

void VSSWriterEngineFrame::refreshDisplay() {
  vssWriterTree->clear();
  if (!props.warnings.isEmpty()) {
    // The text is copied and the member emptied before the box opens, so a later redraw does not
    // report the same warnings again.
    const QString warnings = props.warnings;
    props.warnings.clear();
    showErrorBox(frameText("A warning occurred while loading this backup."), warnings, this);
  }
  for (const QString& w : props.writers) {
    new QTreeWidgetItem(vssWriterTree, QStringList{props.displayName(w), frameText("All writer components")});
  }
  for (const ComponentNameRef& c : props.componentNames) {
    new QTreeWidgetItem(vssWriterTree, QStringList{props.displayName(c.writerId), QStringLiteral("%1\\*").arg(c.name)});
  }
  for (const ComponentRef& c : props.components) {
    new QTreeWidgetItem(vssWriterTree, QStringList{props.displayName(c.writerId),
                                                   QStringLiteral("%1\\%2 (%3)").arg(c.path, c.name, c.type)});
  }
  for (int i = 0; i < vssWriterTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = vssWriterTree->topLevelItem(i);
    row->setToolTip(0, row->text(0));
    row->setToolTip(1, row->text(1));
  }
  vssWriterTree->resizeColumnToContents(0);
  // A mode that matches no entry leaves index 0, so an unknown value shows as VSS Full and is
  // written back as FULL on the next save.
  int entry = 0;
  for (int i = 0; i < int(std::size(kModes)); ++i) {
    if (props.mode == QLatin1String(kModes[i])) entry = i;
  }
  vssWriterType->setCurrentIndex(entry);
}

VSSComponentBrowser* VSSWriterEngineFrame::openComponentBrowser() {
  auto* browser = new VSSComponentBrowser(this, &props);
  // Connected before the browser is shown, so its end reaches the frame whether it comes from OK,
  // Cancel or a failed listing.
  connect(browser, &QDialog::finished, this, [this, browser](int result) { componentBrowserFinished(browser, result); });
  browser->setWindowModality(Qt::ApplicationModal);
  browser->show();
  return browser;
}

// The browser is already visible when the listing starts, so the user sees the spinner while
// torvik runs.
void VSSWriterEngineFrame::on_vssWriterAdd_clicked() { openComponentBrowser()->on_refresh_clicked(); }

void VSSWriterEngineFrame::componentBrowserFinished(VSSComponentBrowser* browser, int result) {
  if (result == QDialog::Accepted) {
    // Keep the mode the user has chosen meanwhile: refreshDisplay sets the box from it.
    const int entry = vssWriterType->currentIndex();
    props.mode = QLatin1String(entry > 0 && entry < int(std::size(kModes)) ? kModes[entry] : "FULL");
    // The lists must be emptied before the rows are collected, because collectSelection appends;
    // otherwise the old entries would be doubled, and unticked ones would remain. The display
    // names are kept, as refreshDisplay needs them for the new rows.
    props.writers.clear();
    props.componentNames.clear();
    props.components.clear();
    browser->collectSelection();
    refreshDisplay();
  }
  // Deferred, because this runs inside the browser's own finished signal, where deleting it at
  // once would pull the object away from under its caller.
  browser->deleteLater();
}

}  // namespace pellory

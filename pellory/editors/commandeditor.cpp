/*
 * Shows two ordered command lists in one table and lets the user add, edit and delete entries
 * through buttons and a small modal dialog. The lists pre_ and post_ are the state that counts:
 * fillCommandList rebuilds the table from them after a change, and a row carries its list and
 * index as the way back. The add and edit slots open the dialog and return at once; its finished
 * signal later brings the result to addCommandFinished or editCommandFinished, which update the
 * lists. Deleting changes the lists directly, without a dialog.
 */
#include "pellory/editors/commandeditor.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "pellory/dialogs.h"
#include "pellory/editors/editorforms.h"

namespace pellory {
namespace {

// The two helpers look strings up under different translation contexts, so a text used by both
// classes needs an entry in each context.
QString dialogText(const char* text) { return QCoreApplication::translate("PrePostCommandEditorDialog", text); }
QString editorText(const char* text) { return QCoreApplication::translate("CommandEditor", text); }

}  // namespace

PrePostCommandEditorDialog::PrePostCommandEditorDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PrePostCommandEditorDialog"));
  resize(430, 129);
  setWindowTitle(dialogText("Command"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  auto* form = new QFormLayout;
  form->setObjectName(QStringLiteral("formLayout"));
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  auto* runAt = new QLabel(dialogText("Run at:"), this);
  runAt->setObjectName(QStringLiteral("label"));
  auto* moments = new QVBoxLayout;
  moments->setObjectName(QStringLiteral("verticalLayout"));
  checkBefore = new QRadioButton(dialogText("Before task"), this);
  checkBefore->setObjectName(QStringLiteral("checkBefore"));
  // Gives runAt() a definite answer from the start. Both radio buttons share this dialog as
  // parent, which makes them exclusive: checking one unchecks the other.
  checkBefore->setChecked(true);
  checkAfter = new QRadioButton(dialogText("After task"), this);
  checkAfter->setObjectName(QStringLiteral("checkAfter"));
  moments->addWidget(checkBefore);
  moments->addWidget(checkAfter);
  form->addRow(runAt, moments);
  auto* commandLabel = new QLabel(dialogText("Command:"), this);
  commandLabel->setObjectName(QStringLiteral("label_2"));
  commandText = new QLineEdit(this);
  commandText->setObjectName(QStringLiteral("commandText"));
  form->addRow(commandLabel, commandText);
  grid->addLayout(form, 0, 0);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttons->setObjectName(QStringLiteral("buttonBox"));
  grid->addWidget(buttons, 1, 0);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  prepareDialog(this);
  commandText->setFocus();
}

// The text is handed back as typed, without trimming, so leading and trailing spaces stay part of
// the command.
QString PrePostCommandEditorDialog::command() const { return commandText->text(); }

int PrePostCommandEditorDialog::runAt() const { return checkBefore->isChecked() ? 0 : 1; }

// Prefills the dialog for an edit. Any runAt other than 0 selects "After task".
void PrePostCommandEditorDialog::setCommand(int runAt, const QString& command) {
  (runAt == 0 ? checkBefore : checkAfter)->setChecked(true);
  commandText->setText(command);
}

CommandEditor::CommandEditor(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("CommandEditor"));
  resize(400, 300);
  setFrameShape(QFrame::NoFrame);
  setLineWidth(0);
  setWindowTitle(editorText("Frame"));
  auto* row = new QHBoxLayout(this);
  row->setObjectName(QStringLiteral("horizontalLayout"));
  row->setContentsMargins(0, 0, 0, 0);
  commandList = new QTreeWidget(this);
  commandList->setObjectName(QStringLiteral("commandList"));
  // Several rows may be selected for one deletion; editing is held to a single row by the
  // selection slot.
  commandList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  commandList->setIndentation(0);
  commandList->setRootIsDecorated(false);
  commandList->setUniformRowHeights(true);
  commandList->setColumnCount(2);
  commandList->setHeaderLabels({editorText("Run"), editorText("Command")});
  row->addWidget(commandList);
  const ListButtons buttons = listButtons(this, "addCommandBtn", "delCommandBtn", "editCmdBtn");
  buttons.layout->setObjectName(QStringLiteral("verticalLayout"));
  addCommandBtn = buttons.add;
  delCommandBtn = buttons.del;
  editCmdBtn = buttons.edit;
  row->addLayout(buttons.layout);
  // Connects the on_<name>_<signal> slots, which works only for children that already exist and
  // bear their object names, so it has to follow the creation of the table and the buttons.
  QMetaObject::connectSlotsByName(this);
  setFlat(false);
  // No selection signal has fired yet, so the slot is called by hand to start with edit and delete
  // disabled.
  on_commandList_itemSelectionChanged();
}

void CommandEditor::setCommands(const QStringList& pre, const QStringList& post) {
  pre_ = pre;
  post_ = post;
  fillCommandList();
}

void CommandEditor::setFlat(bool flat) {
  for (QToolButton* b : {addCommandBtn, delCommandBtn, editCmdBtn}) b->setAutoRaise(flat);
  commandList->setFrameShape(flat ? QFrame::NoFrame : QFrame::StyledPanel);
}

// Rebuilds the table from both lists, before commands first. The indexes stored on the rows hold
// only as long as the lists stay unchanged, so a change to pre_ or post_ must be followed by this
// call. With pre {b1, b2} and post {a1} the rows carry (0,0), (0,1) and (1,0) as kind and index.
void CommandEditor::fillCommandList() {
  commandList->clear();
  auto addRows = [this](const QStringList& list, int kind, const QString& moment) {
    for (int i = 0; i < list.size(); ++i) {
      auto* item = new QTreeWidgetItem(commandList, {moment, list[i]});
      // The kind is stored as a number because the text in column 0 is translated and can't be
      // compared reliably.
      item->setData(0, RunAtRole, kind);
      item->setData(0, CommandIndexRole, i);
    }
  };
  addRows(pre_, 0, editorText("Before"));
  addRows(post_, 1, editorText("After"));
  // The rebuilt rows are unselected; the direct call brings the buttons in line without relying on
  // a signal from clear().
  on_commandList_itemSelectionChanged();
}

void CommandEditor::on_commandList_itemSelectionChanged() {
  const int selected = commandList->selectedItems().size();
  editCmdBtn->setEnabled(selected == 1);
  delCommandBtn->setEnabled(selected >= 1);
  addCommandBtn->setEnabled(true);
}

void CommandEditor::on_addCommandBtn_clicked() {
  auto* dialog = new PrePostCommandEditorDialog(this);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) { addCommandFinished(dialog, result); });
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

void CommandEditor::on_editCmdBtn_clicked() {
  const QList<QTreeWidgetItem*> selected = commandList->selectedItems();
  if (selected.size() != 1) return;
  const QTreeWidgetItem* row = selected.first();
  // Kind and index are copied out here and captured by value, since the row item is destroyed by
  // the next rebuild.
  const int kind = row->data(0, RunAtRole).toInt();
  const int index = row->data(0, CommandIndexRole).toInt();
  auto* dialog = new PrePostCommandEditorDialog(this);
  dialog->setCommand(kind, row->text(1));
  connect(dialog, &QDialog::finished, this,
          [this, dialog, kind, index](int result) { editCommandFinished(dialog, result, kind, index); });
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

void CommandEditor::on_delCommandBtn_clicked() {
  // Every selected row's place is read before anything moves; each list then loses its
  // commands from the highest index down, so no removal shifts one still to be removed.
  QList<int> pre, post;
  for (const QTreeWidgetItem* row : commandList->selectedItems()) {
    const int kind = row->data(0, RunAtRole).toInt();
    const int index = row->data(0, CommandIndexRole).toInt();
    if (kind == 0 && index >= 0 && index < pre_.size()) pre << index;
    if (kind == 1 && index >= 0 && index < post_.size()) post << index;
  }
  // Takes the indexes by value so it can sort its own copy. std::unique drops only neighbouring
  // duplicates and therefore needs the sort first; a repeated index would otherwise remove a
  // second command. Indexes {0, 2} on b0, b1, b2 remove b2, then b0, and leave b1.
  auto removeAll = [](QStringList& list, QList<int> indexes) {
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (int i : indexes) list.removeAt(i);
  };
  removeAll(pre_, pre);
  removeAll(post_, post);
  fillCommandList();
}

void CommandEditor::addCommandFinished(PrePostCommandEditorDialog* dialog, int result) {
  if (result == QDialog::Accepted && !dialog->command().isEmpty()) {
    (dialog->runAt() == 0 ? pre_ : post_).append(dialog->command());
    fillCommandList();
  }
  // Runs for Cancel as well. Deletion is deferred because the dialog is still emitting finished
  // while this handler runs.
  dialog->deleteLater();
}

// Applies an accepted edit: the same moment replaces the text in place, a changed moment removes
// the command from its old list and appends it to the other. An empty text leaves both lists as
// they are, including the moment. The index is checked against the list again because the lists
// may have been replaced since the dialog opened.
void CommandEditor::editCommandFinished(PrePostCommandEditorDialog* dialog, int result, int oldKind, int oldIndex) {
  if (result == QDialog::Accepted && !dialog->command().isEmpty()) {
    const int newKind = dialog->runAt();
    QStringList& oldList = oldKind == 0 ? pre_ : post_;
    if (newKind == oldKind) {
      if (oldIndex >= 0 && oldIndex < oldList.size()) oldList[oldIndex] = dialog->command();
    } else {
      if (oldIndex >= 0 && oldIndex < oldList.size()) oldList.removeAt(oldIndex);
      (newKind == 0 ? pre_ : post_).append(dialog->command());
    }
    fillCommandList();
  }
  dialog->deleteLater();
}

}  // namespace pellory

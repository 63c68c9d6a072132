#include "pellory/editors/sourceeditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pellory/editors/commandeditor.h"

namespace pellory {

bool engineTypeAllowed(const QString& engine, const ProtectedItemEngineTypePolicy& policy) {
  return !policy.ShouldRestrictEngineTypeList || policy.AllowedEngineTypeWhenRestricted.contains(engine);
}

QStringList editorEngineTypes() {
  return {"engine1/file",  "engine1/vsswriter", "engine1/exchangeedb",   "engine1/hyperv",
          "engine1/mssql", "engine1/mysql",     "engine1/mongodb",       "engine1/stdout",
          "engine1/systemstate", "engine1/windowssystem", "engine1/windisk"};
}

bool isWorkstationEdition() { return false; }

SourceEditorDialog::SourceEditorDialog(const QString& id, const SourceConfig& s, QWidget* parent)
    : QDialog(parent), source(s), sourceId(id) {
  buildForm();
  enginePropsCache.insert(source.Engine, source.EngineProps);
}

SourceEditorDialog::~SourceEditorDialog() = default;

void SourceEditorDialog::buildForm() {
  auto* layout = new QVBoxLayout(this);
  frameList = new QListWidget(this);
  vertLine1Top = new QFrame(this);
  vertLine2Selected = new QFrame(this);
  vertLine3Bottom = new QFrame(this);
  stackedWidget = new QStackedWidget(this);
  generalPage = new QWidget(stackedWidget);
  itemsPage = new QWidget(stackedWidget);
  commandsPage = new QWidget(stackedWidget);
  schedulesPage = new QWidget(stackedWidget);
  retentionPage = new QWidget(stackedWidget);
  for (QWidget* page : {generalPage, itemsPage, commandsPage, schedulesPage, retentionPage}) {
    stackedWidget->addWidget(page);
  }
  descriptionBox = new QLineEdit(generalPage);
  engineTypeSelect = new QComboBox(generalPage);
  commandEditor = new CommandEditor(commandsPage);
  scheduleList = new QTreeWidget(schedulesPage);
  addScheduleButton = new QToolButton(schedulesPage);
  delScheduleButton = new QToolButton(schedulesPage);
  editScheduleButton = new QToolButton(schedulesPage);
  retentionList = new QTreeWidget(retentionPage);
  delRetentionButton = new QToolButton(retentionPage);
  editRetentionButton = new QToolButton(retentionPage);
  horzLine = new QFrame(this);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(frameList);
  layout->addWidget(stackedWidget);
  layout->addWidget(horzLine);
  layout->addWidget(buttonBox);
}

void SourceEditorDialog::fillEngineTypes() {}
void SourceEditorDialog::fillScheduleList() {}
void SourceEditorDialog::createEngineFrame() {}
void SourceEditorDialog::commitEngineProps() {}
void SourceEditorDialog::showPage(int) {}
void SourceEditorDialog::fillRetentionList() {}
void SourceEditorDialog::commitGeneralFields() {}
void SourceEditorDialog::onEngineTypeChanged(int) {}
void SourceEditorDialog::alignHeaderToFrameList() {}
void SourceEditorDialog::on_frameList_itemSelectionChanged() {}
void SourceEditorDialog::on_frameList_currentItemChanged(QListWidgetItem*, QListWidgetItem*) {}
void SourceEditorDialog::on_descriptionBox_textChanged(const QString&) {}
void SourceEditorDialog::on_addScheduleButton_clicked() {}
void SourceEditorDialog::on_delScheduleButton_clicked() {}
void SourceEditorDialog::on_editScheduleButton_clicked() {}
void SourceEditorDialog::on_scheduleList_doubleClicked(const QModelIndex&) {}
void SourceEditorDialog::on_scheduleList_itemSelectionChanged() {}
void SourceEditorDialog::on_editRetentionButton_clicked() {}
void SourceEditorDialog::on_retentionList_doubleClicked(const QModelIndex&) {}
void SourceEditorDialog::on_delRetentionButton_clicked() {}
void SourceEditorDialog::on_retentionList_itemSelectionChanged() {}
void SourceEditorDialog::addScheduleFinished(BackupRuleEditorDialog*, int) {}
void SourceEditorDialog::editScheduleFinished(BackupRuleEditorDialog*, const QString&, int) {}
void SourceEditorDialog::editRetentionFinished(RetentionPolicyEditor*, const QString&, int) {}

}  // namespace pellory

#include "pellory/editors/firstcreationwizard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QSpacerItem>
#include <QTimer>
#include <QWizardPage>

#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"

namespace pellory {
namespace {

QString wizardText(const char* text) { return QCoreApplication::translate("SourceEditorFirstCreationWizard", text); }

QFrame* container(QWidget* page, const char* name) {
  auto* frame = new QFrame(page);
  frame->setObjectName(QLatin1String(name));
  frame->setFrameShape(QFrame::NoFrame);
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  return frame;
}

QWizardPage* makePage(QWizard* wizard, const char* name, const QString& title, const QString& subtitle) {
  auto* p = new QWizardPage(wizard);
  p->setObjectName(QLatin1String(name));
  p->setTitle(title);
  p->setSubTitle(subtitle);
  new QGridLayout(p);
  return p;
}

}  // namespace

SourceEditorFirstCreationWizard::SourceEditorFirstCreationWizard(QWidget* parent)
    : QWizard(parent), newItemId_(newGuid()) {
  buildForm();
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);

  SourceConfig item;
  const QDateTime now = QDateTime::currentDateTime();
  item.Description =
      QCoreApplication::translate("utilQuarn", "New Protected Item (%1)").arg(formatDateTime(now));
  item.CreateTime = item.ModifyTime = now.toMSecsSinceEpoch() / 1000;
  // Every commit of the editor sets it again; an item finished at once has it too.
  item.OwnerDevice = ownerDeviceId(ProfileManager::instance()->profile());
  editor = new SourceEditorDialog(newItemId_, item, nullptr);

  editor->showPagesOnly();
  connect(this, &QWizard::currentIdChanged, this, &SourceEditorFirstCreationWizard::onCurrentIdChanged);
  // The editor is a dialog of its own: it would take Enter and Escape for its hidden
  // buttons, so a key its fields leave unused comes to the wizard instead.
  editor->installEventFilter(this);
  on_chkExtraCommands_stateChanged(chkExtraCommands->checkState());
}

SourceEditorFirstCreationWizard::~SourceEditorFirstCreationWizard() {
  // Until the first page shows it the editor belongs to no page.
  if (editor && !editor->parent()) delete editor;
}

bool SourceEditorFirstCreationWizard::runNow() const { return chkRunNow->isChecked(); }

void SourceEditorFirstCreationWizard::buildForm() {
  setObjectName(QStringLiteral("SourceEditorFirstCreationWizard"));
  // Room for a frame with its own tabs below the item list (the database frames).
  resize(640, 540);
  setMinimumSize(500, 400);
  setWizardStyle(QWizard::ModernStyle);
  setTitleFormat(Qt::PlainText);
  setSubTitleFormat(Qt::PlainText);
  setWindowTitle(wizardText("New Protected Item"));

  infoPage = makePage(this, "infoPage", wizardText("New Protected Item"), wizardText("Configure settings for the new Protected Item"));
  infoContainer = container(infoPage, "infoContainer");
  infoContainer->setMinimumHeight(150);
  static_cast<QGridLayout*>(infoPage->layout())->addWidget(infoContainer, 0, 0);

  itemsPage = makePage(this, "itemsPage", wizardText("New Protected Item"), wizardText("Select items to be backed up"));
  itemsContainer = container(itemsPage, "itemsContainer");
  itemsContainer->setMinimumHeight(150);
  static_cast<QGridLayout*>(itemsPage->layout())->addWidget(itemsContainer, 0, 0);

  commandsPage = makePage(this, "commandsPage", wizardText("Commands"), wizardText("Add commands to run before or after the backup job"));
  auto* commandsGrid = static_cast<QGridLayout*>(commandsPage->layout());
  chkExtraCommands = new QCheckBox(wizardText("Default (no extra commands)"), commandsPage);
  chkExtraCommands->setObjectName(QStringLiteral("chkExtraCommands"));
  chkExtraCommands->setChecked(true);
  commandsGrid->addWidget(chkExtraCommands, 0, 0);
  commandsContainer = container(commandsPage, "commandsContainer");
  commandsGrid->addWidget(commandsContainer, 1, 0);
  commandsGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

  schedulePage = makePage(this, "schedulePage", wizardText("Schedules"), wizardText("Choose when the backup job should run"));
  scheduleContainer = container(schedulePage, "scheduleContainer");
  static_cast<QGridLayout*>(schedulePage->layout())->addWidget(scheduleContainer, 0, 0);

  retentionPage =
      makePage(this, "retentionPage", wizardText("Retention"), wizardText("Configure how many older backup snapshots to keep"));
  retentionContainer = container(retentionPage, "retentionContainer");
  static_cast<QGridLayout*>(retentionPage->layout())->addWidget(retentionContainer, 0, 0);

  finishPage = makePage(this, "finishPage", wizardText("Finish"), wizardText("Process completed"));
  auto* finishGrid = static_cast<QGridLayout*>(finishPage->layout());
  auto* done = new QLabel(wizardText("You have completed setting up the new Protected Item."), finishPage);
  done->setObjectName(QStringLiteral("label"));
  done->setWordWrap(true);
  finishGrid->addWidget(done, 0, 0);
  finishGrid->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);
  chkRunNow = new QCheckBox(wizardText("Run a backup now"), finishPage);
  chkRunNow->setObjectName(QStringLiteral("chkRunNow"));
  chkRunNow->setChecked(true);
  finishGrid->addWidget(chkRunNow, 2, 0);
  finishGrid->setRowStretch(3, 1);

  for (QWizardPage* p : {infoPage, itemsPage, commandsPage, schedulePage, retentionPage, finishPage}) addPage(p);
}

void SourceEditorFirstCreationWizard::on_chkExtraCommands_stateChanged(int state) {
  commandsContainer->setVisible(state == Qt::Unchecked);
}

void SourceEditorFirstCreationWizard::onCurrentIdChanged(int id) {
  QFrame* const containers[] = {infoContainer, itemsContainer, commandsContainer, scheduleContainer,
                                retentionContainer};
  if (id < 0 || id >= 5) return;
  QFrame* target = containers[id];
  if (editor->parentWidget() != target) {
    if (QWidget* old = editor->parentWidget(); old && old->layout()) old->layout()->removeWidget(editor);
    target->layout()->addWidget(editor);
  }
  editor->show();
  editor->showPage(id);
  // The page opens with the focus in its first field, not on Next, where a blank typed
  // into a name would press the button. The wizard gives its own button the focus as it
  // switches pages, so this comes once the switch is over.
  QTimer::singleShot(0, this, [this, id] {
    QWidget* page = editor->currentPage();
    if (currentId() != id || !page) return;
    // The tab order runs through the whole window: its first stop on this page.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
      if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
        w->setFocus(Qt::TabFocusReason);
        return;
      }
    }
  });
}

bool SourceEditorFirstCreationWizard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != editor || event->type() != QEvent::KeyPress) return QWizard::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  if (key->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Next when the page is complete, Finish on the last page; a disabled button is not
    // pressed.
    QAbstractButton* go = button(nextId() == -1 ? QWizard::FinishButton : QWizard::NextButton);
    if (go && go->isEnabled() && go->isVisible()) go->click();
    return true;
  }
  return false;
}

}  // namespace pellory

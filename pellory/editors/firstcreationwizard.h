// The wizard that makes a new Protected Item step by step. It edits nothing itself: it
// holds one Protected Item editor for the new item and moves it, page by page, into its
// own pages (General, Items, Commands, Schedules, Retention), showing the editor's
// matching page; the last page asks whether to back the item up at once. The profile
// manager reads the editor and runNow() when the wizard finishes.
#pragma once

#include <QString>
#include <QWizard>

class QCheckBox;
class QFrame;
class QWizardPage;

namespace pellory {

class SourceEditorDialog;

class SourceEditorFirstCreationWizard : public QWizard {
  Q_OBJECT

 public:
  explicit SourceEditorFirstCreationWizard(QWidget* parent = nullptr);
  ~SourceEditorFirstCreationWizard() override;

  // Whether the user asked to back the new item up at once.
  bool runNow() const;

  // The new item's ID, fixed when the wizard opens.
  const QString& newItemId() const { return newItemId_; }
  // The editor of the new item; a child of whichever page shows it (deleted with the
  // wizard).
  SourceEditorDialog* itemEditor() const { return editor; }

 public slots:
  void on_chkExtraCommands_stateChanged(int state);
  void onCurrentIdChanged(int id);

 protected:
  // Enter and Escape that the embedded editor leaves unused are the wizard's.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildForm();

  const QString newItemId_;
  SourceEditorDialog* editor;

  QWizardPage* infoPage;
  QWizardPage* itemsPage;
  QWizardPage* commandsPage;
  QWizardPage* schedulePage;
  QWizardPage* retentionPage;
  QWizardPage* finishPage;
  QFrame* infoContainer;
  QFrame* itemsContainer;
  QFrame* commandsContainer;
  QFrame* scheduleContainer;
  QFrame* retentionContainer;
  QCheckBox* chkExtraCommands;
  QCheckBox* chkRunNow;
};

}  // namespace pellory

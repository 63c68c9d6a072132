// The commands a job runs before ("PreExec") and after ("PostExec") its task, as one
// table of an item's, a vault's or a backup rule's editor, and the dialog that edits
// one command and its moment. The owner hands the two lists in with setCommands and
// reads preCommands() and postCommands() back when it saves.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QStringList>

class QLineEdit;
class QRadioButton;
class QToolButton;
class QTreeWidget;

namespace pellory {

class PrePostCommandEditorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PrePostCommandEditorDialog(QWidget* parent = nullptr);
  QString command() const;
  // When the command runs: 0 before the job, 1 after it.
  int runAt() const;
  void setCommand(int runAt, const QString& command);

 private:
  QRadioButton* checkBefore;
  QRadioButton* checkAfter;
  QLineEdit* commandText;
};

class CommandEditor : public QFrame {
  Q_OBJECT

 public:
  // The roles of a row's column 0: which list it shows (0 before, 1 after) and where.
  static constexpr int RunAtRole = Qt::UserRole + 1;
  static constexpr int CommandIndexRole = Qt::UserRole + 2;

  explicit CommandEditor(QWidget* parent = nullptr);

  void setCommands(const QStringList& pre, const QStringList& post);
  void setFlat(bool flat);
  // The commands as the table shows them, in their order.
  const QStringList& preCommands() const { return pre_; }
  const QStringList& postCommands() const { return post_; }

 public slots:
  void on_addCommandBtn_clicked();
  void on_editCmdBtn_clicked();
  void on_delCommandBtn_clicked();
  void on_commandList_itemSelectionChanged();

 private:
  void fillCommandList();
  void addCommandFinished(PrePostCommandEditorDialog* dialog, int result);
  void editCommandFinished(PrePostCommandEditorDialog* dialog, int result, int oldKind, int oldIndex);

  QStringList pre_;
  QStringList post_;

  QTreeWidget* commandList;
  QToolButton* addCommandBtn;
  QToolButton* delCommandBtn;
  QToolButton* editCmdBtn;
};

}  // namespace pellory

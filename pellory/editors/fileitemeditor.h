// The small dialog in which the files-and-folders frame adds or edits one exclusion: a
// path or name pattern, or a regular expression.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace pellory {

class FileItemEditorDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FileItemEditorDialog(QWidget* parent = nullptr);

  QLineEdit* excludeText;
  QCheckBox* regexp;
  QLabel* syntaxHelp;
  // Says why OK did nothing: a blank pattern would exclude every file.
  QLabel* emptyError;

  void accept() override;

 public slots:
  // The examples describe the plain form only: shown exactly while `regexp` is off.
  void on_regexp_stateChanged(int checkState);
};

}  // namespace pellory

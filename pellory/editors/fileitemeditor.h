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

  // The exclusion shown: its pattern, and whether it is a regular expression.
  void setExclusion(const QString& pattern, bool regularExpression);
  QString pattern() const;
  bool isRegularExpression() const;

  void accept() override;

 public slots:
  // The examples describe the plain form only: shown exactly while `regexp` is off.
  void on_regexp_stateChanged(int checkState);

 private:
  QLineEdit* excludeText;
  QCheckBox* regexp;
  QLabel* syntaxHelp;
  // Says why OK did nothing: a blank pattern would exclude every file.
  QLabel* emptyError;
};

}  // namespace pellory

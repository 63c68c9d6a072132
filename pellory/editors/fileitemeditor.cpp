/*
 * Builds the dialog's widgets in code and guards its OK button. A caller fills it with
 * setExclusion, runs it, and reads pattern and isRegularExpression back once it is accepted. The
 * widgets themselves hold the state, so both getters answer with whatever is on screen, even while
 * the user is still typing.
 */
#include "pellory/editors/fileitemeditor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "pellory/dialogs.h"

namespace pellory {
namespace {

QString text(const char* s) { return QCoreApplication::translate("FileItemEditorDialog", s); }

}  // namespace

FileItemEditorDialog::FileItemEditorDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FileItemEditorDialog"));
  resize(426, 196);
  setSizeGripEnabled(true);
  setWindowTitle(text("Exclude"));
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout_2"));
  auto* body = new QVBoxLayout;
  body->setObjectName(QStringLiteral("verticalLayout"));
  excludeText = new QLineEdit(this);
  excludeText->setObjectName(QStringLiteral("excludeText"));
  excludeText->setPlaceholderText(text("Exclude..."));
  body->addWidget(excludeText);
  regexp = new QCheckBox(text("Regular expression"), this);
  regexp->setObjectName(QStringLiteral("regexp"));
  body->addWidget(regexp);
  emptyError = new QLabel(text("Enter a path or a pattern to exclude."), this);
  emptyError->setObjectName(QStringLiteral("emptyError"));
  emptyError->setStyleSheet(QStringLiteral("color:#c00000;"));
  emptyError->setWordWrap(true);
  emptyError->hide();
  body->addWidget(emptyError);
  // textEdited fires for the user's typing only, so a setText from setExclusion leaves the message
  // as it is.
  connect(excludeText, &QLineEdit::textEdited, emptyError, &QWidget::hide);
  syntaxHelp = new QLabel(this);
  syntaxHelp->setObjectName(QStringLiteral("syntaxHelp"));
  syntaxHelp->setTextFormat(Qt::PlainText);
  syntaxHelp->setWordWrap(true);
  syntaxHelp->setStyleSheet(QStringLiteral("color:#888;"));
  syntaxHelp->setText(
      // The examples are this system's own paths: a hidden folder and an absolute folder.
      text("e.g.\n- single-file.doc\n- path/to/a/single-file.doc\n- .cache\n- /var/tmp\n- *.avi\n- "
           "download.r[0-9][0-9]"));
  body->addWidget(syntaxHelp);
  body->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
  outer->addLayout(body);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttons->setObjectName(QStringLiteral("buttonBox"));
  outer->addWidget(buttons);
  // QDialog::accept is virtual, so this connection reaches the override below and its check for
  // blank text.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Binds on_regexp_stateChanged through the object name "regexp", so it must run after the
  // children are named. Renaming either one breaks the link without a compile error.
  QMetaObject::connectSlotsByName(this);
  prepareDialogWithGrip(this, true);
  excludeText->setFocus();
}

void FileItemEditorDialog::accept() {
  // Trimming serves this test only: "   " is refused, while " a " is accepted and pattern returns
  // it with its spaces.
  if (excludeText->text().trimmed().isEmpty()) {
    emptyError->show();
    excludeText->setFocus();
    return;
  }
  QDialog::accept();
}

void FileItemEditorDialog::setExclusion(const QString& pattern, bool regularExpression) {
  regexp->setChecked(regularExpression);
  // setChecked signals only when the state changes, so the help is set here as well.
  syntaxHelp->setVisible(!regularExpression);
  excludeText->setText(pattern);
}

QString FileItemEditorDialog::pattern() const { return excludeText->text(); }

bool FileItemEditorDialog::isRegularExpression() const { return regexp->isChecked(); }

// 0 is Qt::Unchecked.
void FileItemEditorDialog::on_regexp_stateChanged(int checkState) { syntaxHelp->setVisible(checkState == 0); }

}  // namespace pellory

// Building blocks that every window uses: the label that elides, the waiting spinner
// and the one error box of the GUI.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace pellory {

// A label that fills as many lines as its height holds and ends the last one with an
// ellipsis when the text goes on; the full text is then its tool tip.
class ElidedLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText)
  Q_PROPERTY(bool isElided READ isElided)

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return content; }
  bool isElided() const { return elided; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void elisionChanged(bool elided);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString content;
  bool elided = false;
};

// Gives every control of every window the name a screen reader speaks for it, as each
// control is first shown: a label without a buddy is linked to the field, spin box or
// combo box beside it in its layout (the cell to its right in a grid, the next widget
// of its row, the field of a form row), and a button that shows only an icon is named
// by its tool tip. Installed once on the application; a name a window set itself stays.
void nameControlsByTheirLabels();

// Names a button that shows only its icon by what the icon means ("Add" for the plus,
// "Remove", "Edit", "Refresh"), in the window's language; other icons leave it as it is.
void nameByIcon(QAbstractButton* button, const char* icon);

// The turning arc put over a list while a torvik child is working.
class WaitingSpinnerWidget : public QWidget {
  Q_OBJECT

 public:
  // A hidden spinner, a square of twice the radius.
  explicit WaitingSpinnerWidget(QWidget* parent = nullptr, int radius = 40);

  int angleCounter() const { return counter; }
  bool isSpinning() const { return spinning; }

 public slots:
  void start();
  void stop();
  void rotate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void centre();

  // The colour of every spinner, set once at program start.
  static const QColor kColour;
  QColor color = kColour;
  int lineWidth = 6;
  bool centerOnParent = true;
  QTimer timer;
  int counter = 0;
  bool spinning = false;
};

// Puts a new, started spinner over the widget; several calls stack several spinners.
void showWaitingSpinner(QWidget* widget);
// Removes one spinner of the widget, if it has one.
void hideWaitingSpinner(QWidget* widget);

// The modal error box: the message, the details behind the details button. Returns
// when the user has closed it.
void showErrorBox(const QString& message, const QString& details, QWidget* parent = nullptr);

// The reason a torvik child gave for its failure: its last "ERROR: " line without the
// prefix (the lines before it are warnings and retries), else the last line of its
// output unless that is a warning; empty when it said nothing more.
QString failureReason(const QString& output);

// The error box of a refused operation: the message and, below it, the reason the child
// gave, so that the user reads why without opening the details, which hold all it said.
// A reason given here stands in for the child's own.
void showFailureBox(const QString& message, const QString& output, QWidget* parent = nullptr,
                    const QString& reason = QString());

}  // namespace pellory

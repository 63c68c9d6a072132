// Answering the modal boxes and dialogs that a window opens with a nested event loop:
// a timer looks for the box without blocking (so that several can wait at once, each
// for its own box), runs the check on it and closes it.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

#include <QString>
#include <QStringList>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("\", \"").toStdString() << ']'; }

namespace pellory::testing {

// Runs check on the next modal T to come up (within 20 s), then answers it with
// done(result) unless check closed it already.
template <typename T>
void onModal(std::function<void(T*)> check, int result = 0) {
  auto* timer = new QTimer;
  const QDeadlineTimer deadline(20000);
  QObject::connect(timer, &QTimer::timeout, [timer, check, result, deadline] {
    auto* box = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!box) {
      if (!deadline.hasExpired()) return;
      ADD_FAILURE() << "no modal " << T::staticMetaObject.className();
      timer->deleteLater();
      timer->stop();
      return;
    }
    timer->stop();
    timer->deleteLater();
    check(box);
    if (box->isVisible()) static_cast<QDialog*>(box)->done(result);
  });
  timer->start(10);
}

inline void onModalBox(std::function<void(QMessageBox*)> check) { onModal<QMessageBox>(std::move(check)); }

// Answers every modal message box that comes up while it lives, keeping their texts: for
// a step after which no box is expected, which would otherwise wait on one for good.
class AnsweredBoxes {
 public:
  AnsweredBoxes() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts << box->text().trimmed() + QLatin1Char(' ') + box->detailedText();
        box->done(QMessageBox::Ok);
      }
    });
    timer.start(10);
  }
  int count() const { return texts.size(); }
  QStringList texts;

 private:
  QTimer timer;
};

// The newest visible top-level window of type T, waited for (a few seconds); null when
// none comes up.
template <typename T>
T* shownWindow() {
  T* found = nullptr;
  const bool shown = QTest::qWaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) found = d;
    }
    return found != nullptr;
  });
  return shown ? found : nullptr;
}

// Closes every message box that comes up while it lives and keeps its text (trimmed)
// and details as "text | details": for a check that a box came, or that none did.
class BoxCloser {
 public:
  BoxCloser() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes << box->text().trimmed() + QStringLiteral(" | ") + box->detailedText();
        box->done(0);
      }
    });
    timer.start(10);
  }
  QStringList boxes;

 private:
  QTimer timer;
};

}  // namespace pellory::testing

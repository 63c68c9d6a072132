// What the editors' tests share: this computer's zone set for one test, instants from
// UTC fields (independent of the toolkit's local-time code), and the dialog an editor
// opened.
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QList>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>

// Failure messages show texts as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace pellory::testing {

class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

// The instant of a UTC date and time.
inline qint64 utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
}

// The newest dialog of type T that `owner` opened and that has not finished; dialogs
// that finished are deleted first.
template <typename T>
T* openedDialog(QObject* owner) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QList<T*> all = owner->findChildren<T*>();
  for (int i = all.size() - 1; i >= 0; --i) {
    if (all[i]->isVisible()) return all[i];
  }
  return nullptr;
}

}  // namespace pellory::testing

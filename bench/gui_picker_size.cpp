// The file picker's size worker over a tree of 100,000 files beside "du -sb" of the same
// tree (the worker may take at most three times as long), and the picker's answer to a
// click while its worker counts that tree (within 100 ms).
//
//   gui_picker_size [FOLDER]   the tree is made in FOLDER (default a temporary folder,
//                              removed at the end); exit status 1 when a goal is missed
//   gui_picker_size --measure FOLDER   prints the worker's size of FOLDER, for timing
//                                      the whole process beside "du -sb FOLDER"
//
// Each figure is the median of five runs after a warm-up; the machine may be shared,
// so the ratio matters more than the times.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "pellory/editors/filepicker.h"

namespace {

constexpr int kFiles = 100000;

// 100 folders of 10 folders of 100 files of 1 to 4096 bytes.
bool makeTree(const QString& root) {
  int n = 0;
  for (int a = 0; a < 100; ++a) {
    for (int b = 0; b < 10; ++b) {
      const QString dir = QStringLiteral("%1/d%2/e%3").arg(root).arg(a).arg(b);
      if (!QDir().mkpath(dir)) return false;
      for (int c = 0; c < 100; ++c, ++n) {
        QFile f(QStringLiteral("%1/f%2").arg(dir).arg(c));
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(QByteArray(1 + (n * 7919) % 4096, 'x'));
      }
    }
  }
  return n == kFiles;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double timeDu(const QString& root) {
  QElapsedTimer t;
  t.start();
  const pid_t pid = fork();
  if (pid == 0) {
    const QByteArray path = QFile::encodeName(root);
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execlp("du", "du", "-sb", path.constData(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return t.nsecsElapsed() / 1e6;
}

double timeWorker(const QString& root, qint64* bytes) {
  QElapsedTimer t;
  t.start();
  *bytes = pellory::measurePath(root, [] { return false; });
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--measure") {
    std::printf("%lld\n", static_cast<long long>(pellory::measurePath(QString::fromLocal8Bit(argv[2]), [] { return false; })));
    return 0;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir temporary(QDir::tempPath() + "/56-picker-bench-XXXXXX");
  const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path() + "/tree";
  if (!QFileInfo::exists(root + "/d99/e9/f99") && !makeTree(root)) {
    std::fprintf(stderr, "cannot make the tree in %s\n", qPrintable(root));
    return 2;
  }
  qint64 bytes = 0;
  timeDu(root);
  timeWorker(root, &bytes);
  std::vector<double> du, worker;
  for (int i = 0; i < 5; ++i) {
    du.push_back(timeDu(root));
    worker.push_back(timeWorker(root, &bytes));
  }
  const double ratio = median(worker) / median(du);
  std::printf("tree: %d files, %lld bytes\n", kFiles, static_cast<long long>(bytes));
  std::printf("du -sb: median %.1f ms; size worker: median %.1f ms; worker/du %.2f (goal at most 3)\n", median(du),
              median(worker), ratio);

  // A click while the worker counts: the button's handler runs within 100 ms of the
  // click reaching the event queue.
  pellory::TreeFileFolderPicker picker({root}, {});
  picker.show();
  auto* button = new QPushButton(QStringLiteral("probe"), &picker);
  QElapsedTimer sinceClick;
  std::vector<double> latencies;
  QObject::connect(button, &QPushButton::clicked, [&] { latencies.push_back(sinceClick.nsecsElapsed() / 1e6); });
  int counting = 0;
  while (picker.isMeasuring() && latencies.size() < 50) {
    ++counting;
    sinceClick.start();
    QTimer::singleShot(0, button, &QPushButton::click);
    const size_t before = latencies.size();
    if (!QTest::qWaitFor([&] { return latencies.size() > before; }, 1000)) latencies.push_back(1000);
    QTest::qWait(5);
  }
  const bool measured = QTest::qWaitFor([&] { return !picker.isMeasuring(); }, 60000);
  const double worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
  std::printf("clicks while counting: %zu, slowest answer %.2f ms (goal under 100); label \"%s\"\n", latencies.size(),
              worst, qPrintable(picker.findChild<QLabel*>(QStringLiteral("sizeCalc"))->text()));
  const bool ok = ratio <= 3 && worst < 100 && counting > 0 && measured;
  return ok ? 0 : 1;
}

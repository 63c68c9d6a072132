// The GUI's reading of its children's lines: the line framing of a child's stream
// (pellory/core/linebuffer.h) and the dispatcher listener's lines ("DCONTROL JOBSTART",
// "JOBMSG", "JOBTERMKEY", "JOBEND", "ALLOWFILENAMES"), whose job text the server chose
// and the job models read. The input is a chunking byte, then the stream. Whatever the
// chunks, both ways of framing hand over the same lines, the lines a whole read gives;
// and the listener's handling of them ends in a state it can go on from.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fuzz/fuzz.h"
#include "lib/lineproto/dcontrol.h"
#include "pellory/core/linebuffer.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/core/profilemanager.h"
#include "pellory/quarnqt.h"

namespace {

using pellory::LineBuffer;

// The lines of a whole stream: each ended by a line feed, then the rest if any.
QList<QByteArray> WholeLines(const QByteArray& s) {
  QList<QByteArray> out;
  qsizetype from = 0;
  for (;;) {
    qsizetype lf = s.indexOf('\n', from);
    if (lf < 0) break;
    out.append(s.mid(from, lf - from));
    from = lf + 1;
  }
  if (from < s.size()) out.append(s.mid(from));
  return out;
}

QList<QByteArray> Chunks(const QByteArray& s, uint8_t step) {
  QList<QByteArray> out;
  const qsizetype n = step == 0 ? s.size() + 1 : step;
  for (qsizetype at = 0; at < s.size(); at += n) out.append(s.mid(at, n));
  return out;
}

template <bool InPlace>
QList<QByteArray> Framed(const QList<QByteArray>& chunks) {
  LineBuffer b;
  QList<QByteArray> out;
  // A line handed over in place is copied at once, as a callee that keeps it must.
  auto keep = [&](const QByteArray& line) { out.append(QByteArray(line.constData(), line.size())); };
  for (const QByteArray& c : chunks) {
    if constexpr (InPlace) {
      b.feedInPlace(c, keep);
    } else {
      b.feed(c, keep);
    }
  }
  if (b.hasRest()) out.append(b.takeRest());
  FUZZ_CHECK(!b.hasRest(), "a rest after it was taken");
  return out;
}

// The process the GUI runs in, once: no display, a registry and a data folder of its
// own, and an installation folder whose engine fails every child at once.
struct Gui {
  QTemporaryDir home;
  std::unique_ptr<QApplication> app;
  Gui() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUARN_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.json")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    static int argc = 1;
    static char name[] = "fuzz_guilines";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
    QDir::setCurrent(home.path());
    QFile f(home.filePath("torvik"));
    FUZZ_CHECK(f.open(QIODevice::WriteOnly), "engine");
    f.write("#!/bin/sh\nexit 1\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
};

pellory::QuarnQT::Hooks QuietHooks() {
  pellory::QuarnQT::Hooks h;
  h.endProcess = [](int) {};
  h.startDetached = [](const QString&) { return QString(); };
  h.errorBox = [](const QString&, const QString&, QWidget*) {};
  h.readStdinLine = [] { return std::optional<QByteArray>(); };
  return h;
}

// Lines that only start a child of their own (a profile, news or sign-out request) and
// read nothing of the line are left out: each would start a process.
std::string_view View(const QByteArray& line) { return {line.constData(), static_cast<size_t>(line.size())}; }

bool StartsAChild(const QByteArray& line) {
  namespace dcontrol = lib::lineproto::dcontrol;
  const std::string_view l = View(line);
  return dcontrol::IsFlag(l, dcontrol::kProfileUpdate) || dcontrol::IsFlag(l, dcontrol::kNewsUpdate) ||
         dcontrol::IsFlag(l, dcontrol::kLogout);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Gui gui;
  fuzz::Input in(data, size);
  const uint8_t step = in.Byte();
  std::string_view rest = in.Rest();
  const QByteArray stream(rest.data(), static_cast<qsizetype>(rest.size()));

  const QList<QByteArray> whole = WholeLines(stream);
  const QList<QByteArray> chunks = Chunks(stream, step);
  FUZZ_CHECK(Framed<false>(chunks) == whole, "the lines of feed differ from the stream's");
  FUZZ_CHECK(Framed<true>(chunks) == whole, "the lines of feedInPlace differ from the stream's");

  QByteArray kept;
  QList<QByteArray> started;  // the references as the job lines carry them
  for (const QByteArray& l : whole) {
    if (StartsAChild(l)) continue;
    kept += l;
    kept += '\n';
    if (auto job = lib::lineproto::dcontrol::ParseJob(View(l), lib::lineproto::dcontrol::kJobStart)) {
      started.append(QByteArray(job->ref.data(), static_cast<qsizetype>(job->ref.size())));
    }
  }
  pellory::ProfileManager::instance()->credentials = pellory::SessionCredentials{};
  pellory::ProfileManager::instance()->adopt(pellory::UserProfileConfig{}, QString());
  // In the background, as the listener runs before any window is asked for.
  pellory::QuarnQT app({"pellory", "--background"}, QuietHooks());
  // The listener's own fence has settled: its lines change nothing of it here.
  app.setFenceState(pellory::QuarnQT::FencePrimary);
  for (const QByteArray& c : Chunks(kept, step)) app.onDispatcherStdout(c);
  app.flushJobOutput();
  for (const QByteArray& ref : app.jobs().relayedRefs()) FUZZ_CHECK(ref.size() <= 36, ref.toStdString());
  // Every job still running ends, and its model reads what it was sent.
  for (const QByteArray& ref : started) {
    app.handleDispatcherLine(QByteArray::fromStdString(
        lib::lineproto::dcontrol::FormatJob(lib::lineproto::dcontrol::kJobEnd, View(ref), "0")));
  }
  FUZZ_CHECK(app.jobs().relayedRefs().isEmpty(), "a job that did not end");
  delete app.mainWindow();
  return 0;
}

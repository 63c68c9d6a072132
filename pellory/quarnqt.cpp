/*
 * Runs the GUI from start to exit by way of child commands started through CommandWorker.
 * startFence asks for this process's role; the answer for a first GUI leads to
 * startDelegateStatus, which settles the credentials, makes the tray icon and may open the
 * sign-in. An accepted sign-in makes the main window and starts the dispatcher listener, whose
 * lines drive jobs, profile refreshes and sign-out. fenceState_ records how far this has come, and
 * the steps share the credentials held by ProfileManager. quit() acts once, guarded by the
 * quitting flag.
 */
#include "pellory/quarnqt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <cstdlib>
#include <iostream>
#include <string>

#include "lib/lineproto/dcontrol.h"
#include "lib/registry/registry.h"
#include "pellory/dialogs.h"
#include "pellory/core/displaytexts.h"
#include "pellory/core/format.h"
#include "pellory/heldchangesbox.h"
#include "pellory/mainwindow/dashboardframe.h"
#include "pellory/mainwindow/logindialog.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/core/profilemanager.h"
#include "pellory/widgets.h"

namespace pellory {

namespace {

// Texts are looked up under a fixed context name. It has to match the one in the catalogues, or
// the texts stay untranslated.
QString trShell(const char* text) { return QCoreApplication::translate("QuarnQT", text); }
QString trTray(const char* text) { return QCoreApplication::translate("BackgroundedTrayIcon", text); }

constexpr const char* kLanguageKey = "Software\\quarnbackup";
constexpr const char* kLanguageValue = "InstallerLanguage";
constexpr const char* kExperimentalKey = "SOFTWARE\\torvik";
constexpr const char* kExperimentalValue = "ExperimentalOptions";

// Ties the identifier stored in the registry to the code used inside the program and to the
// toolkit's own catalogue.
struct Language {
  const char* identifier;
  const char* code;
  const char* toolkitFile;  // empty: none
};

// Lookups take the first match, so identifiers and codes must stay unique. An empty file name
// sends hr_HR and nl_NL to the platform's catalogue in setLanguage, while en_US is left without
// one.
constexpr Language kLanguages[] = {
    {"1033", "en_US", ""},           {"1031", "de_DE", "qtbase_de.qm"}, {"1034", "es_ES", "qtbase_es.qm"},
    {"1036", "fr_FR", "qtbase_fr.qm"}, {"1050", "hr_HR", ""},           {"1040", "it_IT", "qtbase_it.qm"},
    {"1043", "nl_NL", ""},           {"1046", "pt_BR", "qt_pt.qm"},     {"2070", "pt_PT", "qt_pt.qm"},
    {"1049", "ru_RU", "qtbase_ru.qm"}, {"1037", "he_IL", "qtbase_he.qm"},
};

// The match is exact, so "de" does not find "de_DE". The pointer leads into the constant table and
// stays valid for the whole run; null means an unknown code.
const Language* languageByCode(const QString& code) {
  for (const Language& l : kLanguages) {
    if (code == QLatin1String(l.code)) return &l;
  }
  return nullptr;
}

// A key that cannot be opened and a value that cannot be read both come back as empty text, just
// like an empty value. Callers cannot tell these apart.
QString readRegistryText(const char* key, const char* value) {
  auto k = lib::registry::Key::Open(lib::registry::Root::kLocalMachine, key, lib::registry::kRead);
  if (!k) return QString();
  auto v = k->GetStringValue(value);
  return v ? QString::fromStdString(*v) : QString();
}

void writeRegistryText(const char* key, const char* value, const QString& text) {
  auto k = lib::registry::Key::Create(lib::registry::Root::kLocalMachine, key, lib::registry::kWrite);
  // An account that may not write the machine's settings keeps its choice for this run.
  if (k) (void)k->SetStringValue(value, text.toStdString());
}

// One line of standard input, read a byte at a time so that nothing after it is taken.
std::optional<QByteArray> readOneStdinLine() {
  std::string line;
  // An int, because EOF must stay distinct from the byte 0xFF.
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  // Input that ends before its first byte is no line at all, whereas a lone newline is an empty
  // line and comes back as an empty array.
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return QByteArray::fromStdString(line);
}

// A file cut short gives empty fields instead of an access past the end of the list.
QString lineAt(const QList<QByteArray>& lines, int i) {
  return i < lines.size() ? QString::fromUtf8(lines[i]) : QString();
}

}  // namespace

// --- free helpers ---------------------------------------------------------------------

DelegateStatus parseDelegateStatus(const QByteArray& json) {
  // Anything but a JSON object returns the defaults of DelegateStatus, so a caller who must know
  // whether the command worked has to look at its exit code.
  DelegateStatus s;
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  if (!doc.isObject()) return s;
  const QJsonObject o = doc.object();
  // The number is read as a double and cut to a whole one. A missing state, or one given as text,
  // leaves the default in place.
  if (o.value("CurrentState").isDouble()) s.CurrentState = static_cast<qint64>(o.value("CurrentState").toDouble());
  // A missing "Creds" becomes an empty object, which leaves the texts below empty and AutoLogin
  // false.
  const QJsonObject creds = o.value("Creds").toObject();
  s.Username = creds.value("Username").toString();
  s.Password = creds.value("Password").toString();
  s.Server = creds.value("Server").toString();
  s.AutoLogin = creds.value("AutoLogin").toBool();
  s.PreventViewFilenames = o.value("PreventViewFilenames").toBool();
  s.AutoLoginLapsed = o.value("AutoLoginLapsed").toBool();
  return s;
}

// Moves ASCII letters 13 places round the alphabet, so "Uryyb" becomes "Hello": 'U' is letter 20,
// and (20 + 13) % 26 = 7 is 'H'. Doing it twice gives the text back. The bytes of other UTF-8
// characters lie outside both ranges and pass through unchanged.
QString decodeLegacyText(const QString& text) {
  QByteArray b = text.toUtf8();
  for (char& c : b) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>('A' + (c - 'A' + 13) % 26);
    else if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + 13) % 26);
  }
  return QString::fromUtf8(b);
}

QString legacyConfigFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/pellory");
}

QString legacyConfigPath() { return legacyConfigFolder() + QStringLiteral("/config.sys"); }

// The first line names the format: C and D keep one field to a line, E keeps a JSON object. An
// unknown tag gives nothing, while a C or D file with lines missing still gives a result with
// empty fields.
std::optional<LegacyCredentials> readLegacyConfig(const QByteArray& content) {
  QList<QByteArray> lines = content.split('\n');
  for (QByteArray& l : lines) {
    // Without this a file with CRLF endings would match no tag, and its fields would end in a
    // stray character.
    if (l.endsWith('\r')) l.chop(1);
  }
  const QByteArray tag = lines.value(0);
  LegacyCredentials c;
  if (tag == "QUARN_FMT_C" || tag == "QUARN_FMT_D") {
    c.Username = decodeLegacyText(lineAt(lines, 1));
    c.Password = decodeLegacyText(lineAt(lines, 2));
    c.Server = decodeLegacyText(lineAt(lines, 3));
    // Compared as stored, undecoded.
    c.AutoLogin = lineAt(lines, 4) == QStringLiteral("Y");
    // The C format has no language line, so its Language stays at the default.
    if (tag == "QUARN_FMT_D") c.Language = decodeLegacyText(lineAt(lines, 5));
    return c;
  }
  if (tag == "QUARN_FMT_E") {
    // Taken from the raw content and not from the split lines, so the JSON may run over several
    // lines. A tag with nothing after it leaves an empty text, which fails to parse and gives no
    // credentials.
    const qsizetype firstLf = content.indexOf('\n');
    const QByteArray rest = firstLf < 0 ? QByteArray() : content.mid(firstLf + 1);
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(rest, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    c.Username = decodeLegacyText(o.value("u").toString());
    c.Password = decodeLegacyText(o.value("p").toString());
    c.Server = decodeLegacyText(o.value("s").toString());
    c.Language = decodeLegacyText(o.value("l").toString());
    // Here the flag is a JSON boolean; a text such as "Y" would read as false.
    c.AutoLogin = o.value("a").toBool();
    return c;
  }
  return std::nullopt;
}

// Turns "1031" into "de_DE". An unknown identifier gives empty text, on which the constructor
// keeps the default language.
QString languageCodeOf(const QString& identifier) {
  for (const Language& l : kLanguages) {
    if (identifier == QLatin1String(l.identifier)) return QString::fromLatin1(l.code);
  }
  return QString();
}

// The way back, from "de_DE" to "1031". For an unknown code the text is empty, and setLanguage
// then writes nothing to the registry.
QString languageIdentifierOf(const QString& code) {
  const Language* l = languageByCode(code);
  return l ? QString::fromLatin1(l->identifier) : QString();
}

// Empty text can mean an unknown code or a language without a file; setLanguage separates the two
// with languageByCode.
QString toolkitTranslationFile(const QString& code) {
  const Language* l = languageByCode(code);
  return l ? QString::fromLatin1(l->toolkitFile) : QString();
}

// --- the application object -----------------------------------------------------------

QuarnQT::Hooks QuarnQT::defaultHooks() {
  // Gathers the effects that reach outside this object, so that another set can be passed to the
  // constructor. endProcess works on instance(), so this set belongs to that one object.
  Hooks h;
  h.endProcess = [](int status) {
    QCoreApplication::exit(status);
    // The windows go while the toolkit is whole: the statics it makes on the way are
    // gone before the application object's own destructor would run.
    instance()->tearDown();
    std::exit(status);
  };
  h.startDetached = [](const QString& program) {
    QProcess p;
    p.setProgram(program);
    p.setArguments({});
    // Empty text stands for success, and restart() depends on that.
    return p.startDetached() ? QString() : p.errorString();
  };
  h.errorBox = [](const QString& message, const QString& details, QWidget* parent) {
    showErrorBox(message, details, parent);
  };
  h.readStdinLine = readOneStdinLine;
  return h;
}

QuarnQT* QuarnQT::instance() {
  // Built on first use, which must come after the QApplication exists, since the arguments and the
  // icons depend on it. As a static it is destroyed during std::exit, after endProcess has already
  // run tearDown.
  static QuarnQT app(QCoreApplication::arguments(), defaultHooks());
  return &app;
}

QuarnQT::QuarnQT(const QStringList& arguments, Hooks h) : hooks(std::move(h)) {
  // The GUI lives on in the tray, so closing its last window must not end it.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  nameControlsByTheirLabels();

  const QString installed = readRegistryText(kLanguageKey, kLanguageValue);
  const QString code = installed.isEmpty() ? QString() : languageCodeOf(installed);
  if (!code.isEmpty()) setLanguage(code);
  // setLanguage does nothing when the code is already the current one, and is not called without a
  // stored language, so the interface language is set here in either case.
  setInterfaceLanguage(language_);

  // Looked for in the working directory; a file there takes the place of the built-in icon.
  iconPath_ = QFileInfo::exists(QStringLiteral("branding.img")) ? QStringLiteral("branding.img")
                                                                : QStringLiteral(":/rsrc/svg/cloud-download.svg");
  appIcon_ = QIcon(iconPath_);
  QApplication::setWindowIcon(appIcon_);

  readBranding();
  setProductName(branding_.ProductName);
  experimentalOptions_ = readRegistryText(kExperimentalKey, kExperimentalValue);
  // The editors ask the display settings whether the disk-image type is on.
  displaySettings().experimentalOptions = experimentalOptions_;
  // Comes last because "--configure" copies the branding's server and the current language into
  // the credentials.
  readArguments(arguments);
}

namespace {

// The write end of the session-end pipe: all a signal handler may touch.
volatile sig_atomic_t sessionEndWriteFd = -1;

}  // namespace

QuarnQT::~QuarnQT() {
  if (sessionEndFd >= 0) {
    // The default handling returns before the pipe is closed. A signal after the close would
    // otherwise write to a descriptor number that may already belong to something else.
    for (int sig : {SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
    // The notifier must be gone before the descriptor it watches is closed.
    delete sessionEndWatch;
    ::close(sessionEndFd);
    ::close(sessionEndWriteFd);
    sessionEndWriteFd = -1;
  }
  // When endProcess has been here before, the worker and tray pointers are already null and are
  // passed over.
  tearDown();
}

namespace {

// Runs in signal context, where few calls are allowed; write() is one of them. It only puts the
// signal's number into the pipe, and the notifier set up in followSessionEnd does the real work
// from the event loop.
void onSessionEndSignal(int sig) {
  // write() may change errno under the very code that the signal interrupted.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  // The result can be ignored: if the pipe is full, the bytes waiting in it wake the notifier
  // anyway.
  if (sessionEndWriteFd >= 0) static_cast<void>(::write(sessionEndWriteFd, &byte, 1));
  errno = saved;
}

}  // namespace

void QuarnQT::followSessionEnd() {
  // A second call would put a new pipe over the first and leave its descriptors open.
  if (sessionEndFd >= 0) return;
  int fds[2];
  // Neither end may block: the handler has to return even from a full pipe, and the reading loop
  // below has to stop at an empty one. Close-on-exec keeps both ends out of child programs. If no
  // pipe can be made, the signals keep their default effect.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  sessionEndFd = fds[0];
  sessionEndWriteFd = fds[1];
  auto* watch = new QSocketNotifier(sessionEndFd, QSocketNotifier::Read);
  sessionEndWatch = watch;
  connect(watch, &QSocketNotifier::activated, this, [this] {
    unsigned char byte;
    // Bytes left in the pipe would fire the notifier again. A SIGTERM and a SIGHUP that arrive
    // together are read in one go and lead to one quit.
    while (::read(sessionEndFd, &byte, 1) > 0) {
    }
    quit(0);
  });
  struct sigaction sa {};
  sa.sa_handler = onSessionEndSignal;
  sigemptyset(&sa.sa_mask);
  // System calls that the signal interrupts are resumed where possible, instead of failing with
  // EINTR in code that does not expect it.
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // The end of a session can still be called off at this point, so the changes are kept but the
    // GUI goes on running.
    connect(gui, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) {
      ProfileManager* pm = ProfileManager::instance();
      if (pm->hasHeldChanges()) pm->keepHeldChanges();
    });
  }
}

// For an end that does not pass through quit(): it sets the same flag, so a later quit() does
// nothing, and keeps the held changes. False means that an end was already under way.
bool QuarnQT::endingWithoutQuit() {
  if (quitting) return false;
  quitting = true;
  ProfileManager* pm = ProfileManager::instance();
  if (pm->hasHeldChanges()) pm->keepHeldChanges();
  return true;
}

// Runs from endProcess and again from the destructor, so it has to cope with being called twice.
// The workers are closed before they are deleted, and their pointers are cleared for the second
// call.
void QuarnQT::tearDown() {
  jobs_.clear();
  for (CommandWorker** w : {&fenceWorker_, &dispatcherWorker_}) {
    if (*w) {
      (*w)->close();
      delete *w;
      *w = nullptr;
    }
  }
  delete trayIcon_;
  trayIcon_ = nullptr;
  delete mainWindow_.data();
  delete loginDialog_.data();
}

// A file that is absent or does not parse leaves the branding untouched. One that parses replaces
// all the fields below, and those it lacks become empty or false.
void QuarnQT::readBranding() {
  QFile f(QStringLiteral("branding.props"));
  if (f.open(QIODevice::ReadOnly)) {
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (doc.isObject()) {
      const QJsonObject o = doc.object();
      branding_.ProductName = o.value("ProductName").toString();
      branding_.CompanyName = o.value("CompanyName").toString();
      branding_.HelpURL = o.value("HelpURL").toString();
      branding_.HelpIsPopup = o.value("HelpIsPopup").toBool();
      branding_.DefaultLoginServerURL = o.value("DefaultLoginServerURL").toString();
      branding_.TileBackgroundColor = o.value("TileBackgroundColor").toString();
      branding_.AccountRegisterURL = o.value("AccountRegisterURL").toString();
      branding_.HideBackgroundLogo = o.value("HideBackgroundLogo").toBool();
    }
  }
  // The name goes into window titles, so an empty one is replaced, whether it was missing or blank
  // in the file.
  if (branding_.ProductName.isEmpty()) branding_.ProductName = QStringLiteral("Backup");
  if (branding_.CompanyName.isEmpty()) branding_.CompanyName = QStringLiteral("-");
}

MainWindow* QuarnQT::mainWindow() const { return mainWindow_; }
LoginDialog* QuarnQT::loginDialog() const { return loginDialog_; }

// Takes the values as given, without the fallbacks of readBranding for empty names. The window
// icon is not changed.
void QuarnQT::setBranding(const Branding& b) {
  branding_ = b;
  setProductName(branding_.ProductName);
}

void QuarnQT::readArguments(const QStringList& arguments) {
  for (const QString& arg : arguments) {
    if (arg == QLatin1String("--background")) {
      backgroundMode_ = true;
    } else if (arg == QLatin1String("--configure")) {
      backgroundMode_ = true;
      const std::optional<QByteArray> line = hooks.readStdinLine ? hooks.readStdinLine() : std::nullopt;
      // Without a line, or without a colon in it, "--configure" does no more than switch on
      // background mode.
      if (!line) continue;
      QStringList parts = QString::fromUtf8(*line).split(QLatin1Char(':'));
      if (parts.size() < 2) continue;
      SessionCredentials& c = ProfileManager::instance()->credentials;
      // Only the first colon separates. "ann:x:y" splits into three parts; the first is the name,
      // and the rest is joined again to the password "x:y".
      c.Username = parts.takeFirst();
      c.Password = parts.join(QLatin1Char(':'));
      c.Server = branding_.DefaultLoginServerURL;
      c.AutoLogin = true;
      c.Language = language_;
      // Makes onDelegateStatus leave these credentials alone when the delegate's answer comes in.
      configuredFromCommandLine_ = true;
    }
  }
}

void QuarnQT::quit(int status) {
  if (quitting) return;
  // Set before the fence worker is closed: should its exit be reported, reportLostConnection sees
  // the flag and opens no box.
  quitting = true;
  // A way out the user did not choose (a restart, a lost connection) loses nothing
  // either: the held changes wait for the next sign-in.
  ProfileManager* pm = ProfileManager::instance();
  if (pm->hasHeldChanges()) pm->keepHeldChanges();
  if (fenceWorker_) fenceWorker_->close();
  if (trayIcon_) trayIcon_->hide();
  hooks.endProcess(status);
}

// The way out that the user picks. With nothing held it quits at once; otherwise quit(0) is left
// to the callback, and returning from here does not mean that the GUI is ending.
void QuarnQT::quitAsked() {
  if (!ProfileManager::instance()->hasHeldChanges()) {
    quit(0);
    return;
  }
  // A hidden main window is not handed over as the parent of the question.
  askAboutHeldChanges(mainWindow_ && mainWindow_->isVisible() ? mainWindow_.data() : nullptr, [this] { quit(0); });
}

// The new process gets the program's name alone: the default hook starts it with an empty argument
// list, so "--background" and "--configure" do not carry over.
void QuarnQT::restart() {
  const QStringList args = QCoreApplication::arguments();
  const QString program = args.isEmpty() ? QCoreApplication::applicationFilePath() : args.first();
  const QString failure = hooks.startDetached(program);
  if (!failure.isEmpty()) {
    // Ending as if the restart had worked would leave the computer without a GUI and
    // nobody told.
    hooks.errorBox(trShell("Couldn't start the application again."), program + QStringLiteral(": ") + failure, nullptr);
    quit(1);
    return;
  }
  quit(0);
}

// The restart waits for the delegate's answer but does not depend on it; a refusal restarts the
// GUI too.
void QuarnQT::applicationLock() {
  setUnlockAutomatically(false, [this](bool, const QString&) { restart(); });
}

void QuarnQT::setLanguage(const QString& code) {
  if (code == language_) return;
  language_ = code;
  setInterfaceLanguage(code);
  // Dates and clock times in the words and order of the language the windows speak.
  useLocaleOfLanguage(code);
  // Qt asks the newest translator first and then the older ones. If the old ones stayed, a text
  // missing from the new catalogue would show up in the previous language.
  while (!translators_.isEmpty()) {
    QTranslator* t = translators_.takeLast();
    QCoreApplication::removeTranslator(t);
    delete t;
  }
  // The suffix is left out, since QTranslator also tries the name with ".qm" added.
  installTranslation(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(code));
  const QString toolkit = toolkitTranslationFile(code);
  // For hr_HR this looks for qtbase_hr.qm. An unknown code is not in the table and gets no toolkit
  // catalogue at all.
  if (toolkit.isEmpty() && code != QLatin1String("en_US") && languageByCode(code)) {
    // No catalogue of the toolkit comes with the program for this language; this
    // platform's own, where it has one, still speaks the standard buttons ("Cancel").
    const QString system = QLibraryInfo::location(QLibraryInfo::TranslationsPath) +
                           QStringLiteral("/qtbase_%1.qm").arg(code.left(2));
    if (QFileInfo::exists(system)) installTranslation(system);
  } else if (!toolkit.isEmpty()) {
    const QString vendor = QCoreApplication::applicationDirPath() + QStringLiteral("/vendor/qt/translations/") + toolkit;
    if (QFileInfo::exists(vendor)) {
      installTranslation(vendor);
    } else {
      // This platform's toolkit keeps its catalogues in its own folder, one per country
      // where the language has two.
      const QString system = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QLatin1Char('/');
      // For pt_BR the name in the table is qt_pt.qm; where the system folder lacks it, qt_pt_BR.qm
      // is tried.
      if (QFileInfo::exists(system + toolkit)) installTranslation(system + toolkit);
      else installTranslation(system + QStringLiteral("qt_%1.qm").arg(code));
    }
  }
  const QString identifier = languageIdentifierOf(code);
  // Kept for the next start. A code without an identifier is not written, so the last stored
  // language stays.
  if (!identifier.isEmpty()) writeRegistryText(kLanguageKey, kLanguageValue, identifier);
}

// A file that does not load is dropped without a message. Those that do are listed, because
// setLanguage has to remove them at the next change.
void QuarnQT::installTranslation(const QString& file) {
  auto* t = new QTranslator(this);
  if (!t->load(file)) {
    delete t;
    return;
  }
  translators_.append(t);
  QCoreApplication::installTranslator(t);
}

// For a command that runs once. The caller only fills in the input and starts it, and must not
// delete the worker. With this object as the context of the connection, done is not called after
// the object is gone. It may be empty, as logout() shows.
CommandWorker* QuarnQT::oneShotWorker(std::function<void(const CommandOutput&)> done) {
  auto* worker = new CommandWorker();
  if (done) connect(worker, &CommandWorker::gotCommandCompleted, this, std::move(done));
  // The worker goes once it has reported, also when the application object went first.
  connect(worker, &CommandWorker::gotCommandCompleted, worker, &QObject::deleteLater);
  return worker;
}

// --- fence and sign-in ----------------------------------------------------------------

void QuarnQT::startFence() {
  // This command is meant to outlast the start: for a first GUI its exit counts as a lost
  // connection. Both signals are connected before it runs, so that an early answer is not missed.
  fenceWorker_ = new CommandWorker();
  connect(fenceWorker_, &CommandWorker::gotCommandCompleted, this, &QuarnQT::onFenceExit);
  connect(fenceWorker_, &CommandWorker::gotStdout, this, &QuarnQT::onFenceStdout);
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "fence", "-ValidateConfig=false"};
  fenceWorker_->runCommand(in);
  // Until the fence answers no window may show; without a bound a service that never
  // answers would leave the user with nothing at all.
  QTimer::singleShot(fenceWaitLimitMs_, this, [this] {
    // The timer is not stopped when the answer comes, so it fires in any case and has to check
    // whether anything is still awaited.
    if (fenceState_ != FenceWaiting || lostConnectionReported || quitting) return;
    // Set before the box opens, so that the fence's exit while it is up does not open a second
    // one.
    lostConnectionReported = true;
    hooks.errorBox(trShell("The local service did not answer in time."),
                   trShell("No answer came within %1 seconds.").arg(fenceWaitLimitMs_ / 1000), nullptr);
    quit(1);
  });
}

void QuarnQT::onFenceStdout(QByteArray chunk) {
  // A chunk can end in the middle of a line. What is left without a line end is fetched by
  // onFenceExit.
  fenceLines.feed(chunk, [this](const QByteArray& line) { handleFenceLine(line); });
}

// The role is accepted once, while the state is still waiting; a later role line changes nothing.
void QuarnQT::handleFenceLine(const QByteArray& line) {
  if (line.startsWith("PING")) return;
  if (line.startsWith("YOUARE CLIENT") && fenceState_ == FenceWaiting) {
    // Set before quitting, because onFenceExit reads it to tell an expected exit from a lost
    // service.
    fenceState_ = FenceSecondary;
    quit(0);
    return;
  }
  if (line.startsWith("YOUARE SERVER") && fenceState_ == FenceWaiting) {
    fenceState_ = FencePrimary;
    startDelegateStatus();
    return;
  }
  if (line.startsWith("SHOWMAINWINDOW") && !backgroundMode_) showInterface();
}

void QuarnQT::onFenceExit(pellory::CommandOutput output) {
  // The last line may lack its line end. It is handled before the state is tested, since it may be
  // the very answer that makes this exit an expected one.
  const QByteArray rest = fenceLines.takeRest();
  if (!rest.isEmpty()) handleFenceLine(rest);
  if (fenceState_ == FenceSecondary) return;
  reportLostConnection(QString::fromUtf8(output.stderrBytes), nullptr);
}

void QuarnQT::startDelegateStatus() {
  CommandWorker* w = oneShotWorker([this](const CommandOutput& out) {
    // A failed command counts as a status with default values, so the start goes on to the sign-in
    // instead of stopping here.
    onDelegateStatus(out.exitCode == 0 ? parseDelegateStatus(out.stdoutBytes) : DelegateStatus{});
  });
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "delegate-status", "-ValidateConfig=false"};
  w->runCommand(in);
}

// Takes the credentials from the first source that applies: the command line, the delegate in
// state 2, the old configuration file, the delegate's name and server in state 1, what logout()
// left in the environment, and last the branding's server. The tray icon and the sign-in come
// after this because they use the result.
void QuarnQT::onDelegateStatus(const DelegateStatus& status) {
  SessionCredentials& c = ProfileManager::instance()->credentials;
  // Remembered so that unlockAtTheServiceAsChosen can skip a command that would change nothing.
  serviceUnlocks = status.CurrentState == 2 && status.AutoLogin;
  // The service says it only once: kept until a sign-in dialog shows it.
  if (status.AutoLoginLapsed) autoLoginLapsed = true;
  // What the GUI before this one kept for its sign-in; gone before any child inherits it.
  const QString keptUsername = QString::fromUtf8(qgetenv(kSignInUsernameVariable));
  const QString keptServer = QString::fromUtf8(qgetenv(kSignInServerVariable));
  qunsetenv(kSignInUsernameVariable);
  qunsetenv(kSignInServerVariable);
  if (configuredFromCommandLine_) {
    // The credentials of "--configure" stand.
  } else if (status.CurrentState == 2) {
    c.Username = status.Username;
    c.Password = status.Password;
    c.Server = status.Server;
    c.AutoLogin = status.AutoLogin;
  } else {
    QFile f(legacyConfigPath());
    std::optional<LegacyCredentials> legacy;
    if (f.open(QIODevice::ReadOnly)) legacy = readLegacyConfig(f.readAll());
    if (legacy) {
      c.Username = legacy->Username;
      c.Password = legacy->Password;
      c.Server = legacy->Server;
      c.AutoLogin = legacy->AutoLogin;
      c.Language = legacy->Language;
    } else if (status.CurrentState == 1) {
      // In this state the name and server are taken over and the password is left empty, so it has
      // to be typed.
      c.Username = status.Username;
      c.Server = status.Server;
      c.Password.clear();
      c.AutoLogin = true;
    } else if (status.CurrentState == 0 && !keptUsername.isEmpty()) {
      // Signed out for a new password: only the password is to be typed again.
      c.Username = keptUsername;
      c.Server = keptServer.isEmpty() ? branding_.DefaultLoginServerURL : keptServer;
      c.Password.clear();
      c.AutoLogin = true;
    } else if (status.CurrentState == 0) {
      c.Server = branding_.DefaultLoginServerURL;
      c.AutoLogin = true;
    }
  }
  // The old file holds the password barely disguised: it goes whether it was read or not.
  if (QDir(legacyConfigFolder()).exists() && QFileInfo::exists(legacyConfigPath())) QFile::remove(legacyConfigPath());

  createTrayIcon(status);
  // A background start without a password would have to ask for one. Only the tray icon appears,
  // and showInterface opens the sign-in later.
  if (c.Password.isEmpty() && backgroundMode_) return;
  signIn();
}

// Does nothing once signed in, and brings an open dialog to the front instead of making a second.
// The credentials decide where the new dialog starts: at the name, at the password, or with the
// sign-in already under way.
void QuarnQT::signIn() {
  if (fenceState_ == FenceSignedIn) return;
  if (loginDialog_) {
    bringToFront(loginDialog_);
    return;
  }
  auto* dialog = new LoginDialog(configuredFromCommandLine_, backgroundMode_);
  prepareDialog(dialog);
  dialog->setWindowTitle(QCoreApplication::translate("LoginDialog", "Sign in") + QStringLiteral(" - ") + branding_.ProductName);
  dialog->setBranding(!branding_.AccountRegisterURL.isEmpty(), !branding_.HideBackgroundLogo);
  dialog->on_showAdvanced_stateChanged();
  dialog->setBusy(false);
  if (autoLoginLapsed) {
    dialog->showAutoLoginLapsed();
    autoLoginLapsed = false;
  }

  ProfileManager* pm = ProfileManager::instance();
  // Connected before the sign-in may begin below, so that the dialog hears how the refresh ended.
  connect(pm, &ProfileManager::refreshComplete, dialog, &LoginDialog::netLoginSuccess);
  connect(pm, &ProfileManager::refreshError, dialog, &LoginDialog::netLoginFailure);

  SessionCredentials& c = pm->credentials;
  bool signingInAlready = false;
  if (c.Username.isEmpty()) {
    dialog->focusUsername();
    c.AutoLogin = true;
    dialog->setAccount(QString(), branding_.DefaultLoginServerURL);
  } else {
    dialog->setAccount(c.Username, c.Server);
    if (c.Password.isEmpty()) {
      // Nothing can sign in by itself without a password. The cleared flag also gets the dialog
      // shown in background mode, where an automatic sign-in stays hidden.
      c.AutoLogin = false;
      dialog->focusPassword();
    } else if (c.AutoLogin) {
      dialog->focusUsername();
      // The stored password is filled in and the button pressed on the user's behalf, so this
      // takes the same path as a sign-in by hand.
      dialog->setPassword(c.Password);
      dialog->on_loginButton_clicked();
      signingInAlready = true;
    } else {
      dialog->focusPassword();
    }
  }
  if (!signingInAlready) dialog->checkLegacyServices();

  loginDialog_ = dialog;
  connect(dialog, &QDialog::finished, this, &QuarnQT::onSignInFinished);
  // An automatic sign-in in the background stays out of sight; the dialog exists and reports
  // through finished.
  if (backgroundMode_ && c.AutoLogin) return;
  dialog->show();
}

void QuarnQT::onSignInFinished(int result) {
  ProfileManager* pm = ProfileManager::instance();
  // An accepted dialog counts only when a profile with a user name has been loaded. Any other
  // outcome, a cancelled dialog included, ends the GUI with status 1.
  if (result == QDialog::Accepted && !pm->profile().Username.isEmpty()) {
    setLanguage(pm->profile().LanguageCode);
    // A dialog that was on the screen means that somebody is there, so the main window may be
    // shown as well.
    if (loginDialog_ && loginDialog_->wasShown()) {
      backgroundMode_ = false;
      configuredFromCommandLine_ = false;
    }
    if (loginDialog_) loginDialog_->deleteLater();
    loginDialog_ = nullptr;
    fenceState_ = FenceSignedIn;
    ensureMainWindow();
    // The window exists even when background mode or the policy keeps it hidden, and the listener
    // starts either way.
    if (!backgroundMode_ && !pm->profile().Policy.PreventOpenAppUI && fenceState_ == FenceSignedIn) showMainWindow();
    startDispatcherListener();
    return;
  }
  quit(1);
}

// Makes the window on the first call without showing it; a job that starts in the background needs
// it only for its list.
MainWindow* QuarnQT::ensureMainWindow() {
  if (!mainWindow_) {
    mainWindow_ = new MainWindow(this, &jobs_);
    // Closing the main window leaves the GUI in the tray.
    connect(mainWindow_, &MainWindow::quarnMainWindowClosed, this, [] {});
    mainWindow_->alignProfileTimeZone();
  }
  return mainWindow_;
}

void QuarnQT::showMainWindow() {
  MainWindow* w = ensureMainWindow();
  // Looked up on each call, because a profile refresh can change the policy while the window is
  // open.
  if (ProfileManager::instance()->profile().Policy.PreventOpenAppUI) {
    w->hide();
    return;
  }
  bringToFront(w);
}

void QuarnQT::showInterface() {
  // Cleared first, as signIn() would otherwise leave the dialog of an automatic sign-in hidden.
  backgroundMode_ = false;
  if (fenceState_ == FenceSignedIn) showMainWindow();
  else signIn();
}

// Sends the choice to the delegate and returns at once. The flags change only when the answer
// comes in, just before completion is called with the success and the command's error text
// followed by its output.
void QuarnQT::setUnlockAutomatically(bool unlock, std::function<void(bool, const QString&)> completion) {
  CommandWorker* w = oneShotWorker([this, unlock, completion = std::move(completion)](const CommandOutput& out) {
    // Kept only when the delegate took it: the flag says what the delegate will do.
    if (out.exitCode == 0) ProfileManager::instance()->credentials.AutoLogin = serviceUnlocks = unlock;
    if (completion) completion(out.exitCode == 0, QString::fromUtf8(out.stderrBytes + out.stdoutBytes));
  });
  CommandInput in;
  // The action's value says whether to lock; either way the delegate asks for the
  // account's password of anyone but an administrator of this computer.
  in.args = QStringList{"cmd", "-Action", "delegate-set-autologin", "-ValidateConfig=false", "-ExtraData",
                        unlock ? "false" : "true", "-PasswordOnStdin"};
  // Arguments can be read in the system's process list, so the password goes through standard
  // input, closed off by a newline.
  in.stdinBytes = ProfileManager::instance()->credentials.Password.toUtf8() + '\n';
  w->runCommand(in);
}

void QuarnQT::unlockAtTheServiceAsChosen() {
  if (serviceUnlocks || !ProfileManager::instance()->credentials.AutoLogin) return;
  // Set before the answer, so that a second admission meanwhile does not send the command again; a
  // refusal takes it back.
  serviceUnlocks = true;
  setUnlockAutomatically(true, [this](bool ok, const QString&) {
    if (ok) return;
    serviceUnlocks = false;
    ProfileManager::instance()->credentials.AutoLogin = false;
  });
}

void QuarnQT::logout() {
  // Only begins the sign-out. When the listener then ends, onDispatcherExit finds this flag and
  // restarts the GUI instead of reporting a lost connection.
  restartOnDispatcherExit_ = true;
  // The sign-in of the GUI that the sign-out restarts (it inherits this environment)
  // opens with the account's name and server, as the user last typed them.
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  if (!c.Username.isEmpty()) {
    // Read and removed by onDelegateStatus in the next GUI. The password is not passed on.
    qputenv(kSignInUsernameVariable, c.Username.toUtf8());
    qputenv(kSignInServerVariable, c.Server.toUtf8());
  }
  CommandWorker* w = oneShotWorker(nullptr);
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "unauth-delegate", "-ValidateConfig=false"};
  w->runCommand(in);
}

// --- dispatcher listener --------------------------------------------------------------

void QuarnQT::startDispatcherListener() {
  // A new listener has to be admitted afresh. onDispatcherExit uses the flag to tell a refused
  // sign-in from a connection lost later.
  listenerAdmitted = false;
  dispatcherWorker_ = new CommandWorker();
  // The listener stays up while the GUI is signed in, so output that was also collected would keep
  // growing.
  dispatcherWorker_->accumulateStdout = false;
  connect(dispatcherWorker_, &CommandWorker::gotCommandCompleted, this, &QuarnQT::onDispatcherExit);
  connect(dispatcherWorker_, &CommandWorker::gotStdout, this, &QuarnQT::onDispatcherStdout);
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  in.stdinBytes = c.Password.toUtf8();
  in.args = QStringList{"cmd", "-Action", "dispatch-proxy-listen", "-Username", c.Username, "-Server", c.Server,
                        "-PasswordOnStdin"};
  dispatcherWorker_->runCommand(in);
}

void QuarnQT::onDispatcherStdout(QByteArray chunk) {
  // No line is kept beyond its handling (the bytes a job's line carries are copied).
  dispatcherLines.feedInPlace(chunk, [this](const QByteArray& line) { handleDispatcherLine(line); });
  // Checked after the whole chunk, so that the GUI does not end while a handler is still working
  // on the line buffer.
  if (quitAfterChunk) quit(1);
}

void QuarnQT::handleDispatcherLine(const QByteArray& line) {
  namespace dcontrol = lib::lineproto::dcontrol;
  const std::string_view l(line.constData(), static_cast<size_t>(line.size()));
  // Makes a real copy, for values that have to outlast the line.
  auto bytes = [](std::string_view v) { return QByteArray(v.data(), static_cast<int>(v.size())); };

  // The prefixes exclude one another, so the busiest line is tested first.
  if (auto msg = dcontrol::ParseJob(l, dcontrol::kJobMsg)) {
    // The reference is looked up in place: this is the line a busy job repeats.
    if (msg->text.empty()) return;
    // fromRawData copies nothing: this reference points into the line and is good only for the
    // length of the call.
    jobs_.relayOutput(QByteArray::fromRawData(msg->ref.data(), static_cast<int>(msg->ref.size())), msg->text.data(),
                     static_cast<qsizetype>(msg->text.size()));
    return;
  }
  if (line.startsWith("PING")) return;
  if (dcontrol::IsFlag(l, dcontrol::kProfileUpdate)) {
    ProfileManager::instance()->refresh();
  } else if (dcontrol::IsFlag(l, dcontrol::kYouAreListening)) {
    // From here on an exit is no longer read as a refused sign-in.
    listenerAdmitted = true;
    unlockAtTheServiceAsChosen();
    return;
  } else if (dcontrol::IsFlag(l, dcontrol::kNewsUpdate)) {
    if (mainWindow_ && mainWindow_->dashboard()) mainWindow_->dashboard()->refreshNews();
  } else if (dcontrol::IsFlag(l, dcontrol::kLogout)) {
    logout();
  } else if (auto start = dcontrol::ParseJob(l, dcontrol::kJobStart)) {
    // The main window lists the job.
    ensureMainWindow();
    jobs_.addRelayed(bytes(start->ref), QString::fromUtf8(bytes(start->text)));
  } else if (auto allow = dcontrol::ParseText(l, dcontrol::kAllowFilenames)) {
    // Two words are known. Anything else ends the GUI with status 1 once the chunk is done.
    if (*allow == dcontrol::kPrevent) allowFilenames_ = false;
    else if (*allow == dcontrol::kAllow) allowFilenames_ = true;
    else quitAfterChunk = true;
  } else if (auto key = dcontrol::ParseJob(l, dcontrol::kJobTermKey)) {
    // A key for a job that is not listed is passed over.
    if (const ProgressBarModelPtr m = jobs_.relayed(bytes(key->ref))) m->terminationKey = QString::fromUtf8(bytes(key->text));
  } else if (auto end = dcontrol::ParseJob(l, dcontrol::kJobEnd)) {
    bool ok = false;
    // Empty or non-numeric text fails to convert. The job then ends without a code, not with the 0
    // that toInt returns on failure.
    const int code = bytes(end->text).toInt(&ok);
    jobs_.endRelayed(bytes(end->ref), ok ? std::optional<int>(code) : std::nullopt);
  }
}

void QuarnQT::onDispatcherExit(pellory::CommandOutput output) {
  // The last line comes before the tests below, because it can still set the flags they read: a
  // sign-out line, for instance, turns this exit into a restart.
  const QByteArray rest = dispatcherLines.takeRest();
  if (!rest.isEmpty()) handleDispatcherLine(rest);
  flushJobOutput();
  if (quitAfterChunk) {
    quit(1);
    return;
  }
  if (restartOnDispatcherExit_) {
    restart();
    return;
  }
  // Recognised by the command's own wording, so this text has to follow any change there. After
  // admission the same words are not taken as a refusal.
  if (!listenerAdmitted && output.stderrBytes.contains("Couldn't log in: not authorised")) {
    signInRefused();
    return;
  }
  if (!listenerAdmitted && output.stderrBytes.contains("Couldn't log in: Too many attempts")) {
    signInRefused(true);
    return;
  }
  const QString details = QString::fromUtf8(output.stdoutBytes + output.stderrBytes);
  if (!listenerAdmitted) {
    reportLostConnection(details, mainWindow_);
    return;
  }
  // The delegate ends every listener when the computer is signed out, also by an
  // administrator in another account: only its state tells that from a lost service.
  CommandWorker* w = oneShotWorker([this, details](const CommandOutput& out) {
    // The exit code is tested first, because parseDelegateStatus answers unreadable output with
    // default values.
    if (out.exitCode == 0 && parseDelegateStatus(out.stdoutBytes).CurrentState == 0) signedOutElsewhere();
    else reportLostConnection(details, mainWindow_);
  });
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "delegate-status", "-ValidateConfig=false"};
  w->runCommand(in);
}

void QuarnQT::signedOutElsewhere() {
  if (lostConnectionReported || quitting) return;
  if (dispatcherWorker_) dispatcherWorker_->deleteLater();
  dispatcherWorker_ = nullptr;
  listenerAdmitted = false;
  // The dispatcher went with the sign-in, and with it every job it ran for this GUI.
  for (const QByteArray& ref : jobs_.relayedRefs()) jobs_.endRelayed(ref, std::nullopt);
  if (mainWindow_) mainWindow_->hide();
  // signIn() returns at once while the state says signed in, so it has to go back first.
  fenceState_ = FencePrimary;
  SessionCredentials& c = ProfileManager::instance()->credentials;
  // The account's name and server stay for the sign-in; its password is no longer the
  // delegate's to hand out.
  c.Password.clear();
  c.AutoLogin = false;
  serviceUnlocks = false;
  // signIn() hands the mode to the dialog it makes. It is switched off for that one call and then
  // put back.
  const bool background = backgroundMode_;
  backgroundMode_ = false;
  signIn();
  backgroundMode_ = background;
  if (loginDialog_) loginDialog_->showSignedOut();
}

void QuarnQT::reportLostConnection(const QString& details, QWidget* parent) {
  // The fence and the listener both lose the local service when it stops; the second
  // to notice ends while the first one's box is up, and that box's OK ends the GUI.
  if (lostConnectionReported || quitting) return;
  lostConnectionReported = true;
  hooks.errorBox(trShell("Lost connection to local service."), details, parent);
  quit(1);
}

void QuarnQT::signInRefused(bool tooMany) {
  // This runs inside the worker's own signal, so deleting it outright would destroy the sender in
  // the middle of its call.
  if (dispatcherWorker_) dispatcherWorker_->deleteLater();
  dispatcherWorker_ = nullptr;
  if (mainWindow_) mainWindow_->hide();
  fenceState_ = FencePrimary;
  SessionCredentials& c = ProfileManager::instance()->credentials;
  // Set aside for the dialog: with AutoLogin off, signIn() puts the cursor in the password field
  // but does not fill it.
  const QString typed = c.Password;
  // Signed in again only when the user says so.
  c.AutoLogin = false;
  signIn();
  if (!loginDialog_) return;
  loginDialog_->setPassword(typed);
  loginDialog_->showSignInRefused(tooMany);
}

// --- tray icon ------------------------------------------------------------------------

void QuarnQT::createTrayIcon(const DelegateStatus& status) {
  // One icon serves the whole run. Later sign-ins change its text through the profile refresh.
  if (trayIcon_) return;
  trayIcon_ = new BackgroundedTrayIcon(this, status);
  trayIcon_->setVisible(true);
}

BackgroundedTrayIcon::BackgroundedTrayIcon(QuarnQT* app, const DelegateStatus& status)
    : QSystemTrayIcon(app), menu_(new QMenu()), app(app) {
  statusAction = menu_->addAction(status.CurrentState != 0 ? trTray("Logged in as %1").arg(leftToRight(status.Username))
                                                          : trTray("Not logged in"));
  statusAction->setObjectName(QStringLiteral("statusAction"));
  statusAction->setEnabled(false);
  menu_->addSeparator();
  // The lock stands for an account that is known but still has to be signed in to: state 1, or
  // state 2 without AutoLogin. State 2 with AutoLogin shows none.
  if ((status.CurrentState == 1 || (status.CurrentState == 2 && !status.AutoLogin)) && !locked) {
    locked = true;
    statusAction->setIcon(QIcon(QStringLiteral(":/rsrc/svg/lock.svg")));
  }
  showInterfaceAction = menu_->addAction(trTray("Show interface..."));
  showInterfaceAction->setObjectName(QStringLiteral("showInterfaceAction"));
  quitAction = menu_->addAction(trTray("Quit"));
  quitAction->setObjectName(QStringLiteral("quitAction"));
  connect(showInterfaceAction, &QAction::triggered, this, &BackgroundedTrayIcon::onShowInterfaceClicked);
  connect(quitAction, &QAction::triggered, this, &BackgroundedTrayIcon::onShutdownSchedulerClicked);
  setIcon(app->appIcon());
  setToolTip(titleOrProductName(QString()));
  connect(this, &QSystemTrayIcon::activated, this, &BackgroundedTrayIcon::onMainIconClicked);
  // Changes that a failed save left held are not in force until the server has them.
  connect(ProfileManager::instance(), &ProfileManager::waitingChanged, this, [this] {
    const QString product = titleOrProductName(QString());
    setToolTip(ProfileManager::instance()->changesWait()
                   ? product + QLatin1Char('\n') + trTray("Your changes wait to be sent to the server.")
                   : product);
  });
  connect(ProfileManager::instance(), &ProfileManager::refreshComplete, this, &BackgroundedTrayIcon::onProfileRefreshed);
}

// A widget cannot be the child of the icon, which is a plain QObject, so the menu has no parent
// and is deleted here along with its actions.
BackgroundedTrayIcon::~BackgroundedTrayIcon() { delete menu_; }

void BackgroundedTrayIcon::onShowInterfaceClicked() { app->showInterface(); }

// Asks about held changes first, unlike a direct quit().
void BackgroundedTrayIcon::onShutdownSchedulerClicked() { app->quitAsked(); }

// The menu is not registered as the icon's context menu, so it is opened here at the pointer. A
// single click does nothing.
void BackgroundedTrayIcon::onMainIconClicked(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::DoubleClick) app->showInterface();
  else if (reason == QSystemTrayIcon::Context) menu_->popup(QCursor::pos());
}

// A completed refresh shows that the sign-in worked, so the lock goes. It does not come back,
// since locked is set only in the constructor.
void BackgroundedTrayIcon::onProfileRefreshed() {
  statusAction->setText(trTray("Logged in as %1").arg(leftToRight(ProfileManager::instance()->credentials.Username)));
  if (locked) {
    locked = false;
    statusAction->setIcon(QIcon());
  }
  // The policy can come or go with each refresh. The entry for quitting stays visible either way.
  showInterfaceAction->setVisible(!ProfileManager::instance()->profile().Policy.PreventOpenAppUI);
}

void BackgroundedTrayIcon::onLockStateRefreshed() {}

}  // namespace pellory

// The application object of pellory: branding, interface language, the modes of the
// command line, the single-instance fence and the sign-in, the dispatcher listener that
// follows every job of this computer, the tray icon, and the two ways out of the process.
// One per process (`instance`); everything runs on the main thread.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QHash>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "pellory/branding.h"
#include "pellory/core/commandworker.h"
#include "pellory/core/linebuffer.h"
#include "pellory/core/progressbarmodel.h"
#include "pellory/core/runningjobs.h"

class QAction;
class QMenu;
class QTranslator;
class QWidget;

namespace pellory {

class LoginDialog;
class MainWindow;
class BackgroundedTrayIcon;

// What the delegate says of the sign-in on this computer ("delegate-status").
struct DelegateStatus {
  qint64 CurrentState = 0;  // 0 nobody, 1 signed in but locked, 2 unlocked for every GUI
  QString Username;
  QString Password;
  QString Server;
  bool AutoLogin = false;
  bool PreventViewFilenames = false;
  // This account's automatic unlock did not survive an upgrade (said once).
  bool AutoLoginLapsed = false;
};

// The reply of "delegate-status"; anything missing or unreadable keeps the defaults.
DelegateStatus parseDelegateStatus(const QByteArray& json);

// The saved sign-in of an older GUI version.
struct LegacyCredentials {
  QString Username;
  QString Password;
  QString Server;
  bool AutoLogin = false;
  QString Language = QStringLiteral("en_US");
};

// ROT13 of the text's ASCII letters; every other byte stays.
QString decodeLegacyText(const QString& text);
// The GUI's per-user application-data folder and the legacy file in it.
QString legacyConfigFolder();
QString legacyConfigPath();
// The legacy file's content, or none for an unknown first line or a broken format E.
std::optional<LegacyCredentials> readLegacyConfig(const QByteArray& content);

// The language code of a Windows language identifier ("1033" -> "en_US"), and back;
// empty for values outside the table.
QString languageCodeOf(const QString& identifier);
QString languageIdentifierOf(const QString& code);
// The toolkit's own translation file of a language code, empty when there is none.
QString toolkitTranslationFile(const QString& code);

class QuarnQT : public QObject {
  Q_OBJECT

 public:
  // The process's application object, made on first use from the program's arguments.
  static QuarnQT* instance();

  // How the object leaves the process and shows its error box; tests replace them.
  struct Hooks {
    std::function<void(int)> endProcess;
    // Empty on success, else why the program did not start.
    std::function<QString(const QString& program)> startDetached;
    std::function<void(const QString& message, const QString& details, QWidget* parent)> errorBox;
    std::function<std::optional<QByteArray>()> readStdinLine;
  };
  static Hooks defaultHooks();

  QuarnQT(const QStringList& arguments, Hooks hooks);
  ~QuarnQT() override;
  // Ends the children and deletes the windows and the tray icon; the process's way out
  // runs it before the toolkit's statics go.
  void tearDown();

  enum FenceState { FenceWaiting = 300, FencePrimary = 301, FenceSignedIn = 302, FenceSecondary = 303 };

  // What the branding file set (its defaults where it has none), and a branding put in
  // its place: the windows read it when they open.
  const Branding& branding() const { return branding_; }
  void setBranding(const Branding& b);
  // The program's icon: the branding's picture beside the program, else the cloud.
  const QString& iconPath() const { return iconPath_; }
  const QIcon& appIcon() const { return appIcon_; }
  // The registry's experimental options, as read at the start.
  const QString& experimentalOptions() const { return experimentalOptions_; }
  // The interface language and how many translation catalogues it installed.
  const QString& language() const { return language_; }
  int installedTranslations() const { return static_cast<int>(translators_.size()); }
  // The modes of the command line: "--background" (until a window is asked for) and
  // "--configure" (until the first sign-in that shows its window).
  bool inBackground() const { return backgroundMode_; }
  bool configuredFromCommandLine() const { return configuredFromCommandLine_; }
  // What the fence said of this GUI. A caller that begins past the fence (a test with no
  // fence child) puts it where it starts from.
  FenceState fenceState() const { return fenceState_; }
  void setFenceState(FenceState state) { fenceState_ = state; }
  // Whether the dispatcher listener's end restarts the GUI (a setting the delegate takes
  // ends the listener on purpose) rather than being a lost connection.
  bool restartsOnDispatcherExit() const { return restartOnDispatcherExit_; }
  void setRestartOnDispatcherExit(bool on) { restartOnDispatcherExit_ = on; }
  // Whether the delegate announced that file names may be shown to the server.
  bool allowsFileNames() const { return allowFilenames_; }
  // The dispatcher listener while it runs (else null).
  CommandWorker* dispatcherListener() const { return dispatcherWorker_; }
  // The windows and the tray icon while they stand (else null).
  MainWindow* mainWindow() const;
  LoginDialog* loginDialog() const;
  BackgroundedTrayIcon* trayIcon() const { return trayIcon_; }
  // Every job the GUI follows, its own and the dispatcher's.
  RunningJobs& jobs() { return jobs_; }

  // Ends the process with the status; in a test whose hook returns, callers return too.
  void quit(int status);
  // The user's Quit: with profile changes held that no save stored, asks first whether
  // to send, keep or discard them.
  void quitAsked();
  // The desktop session's end (a log-out or shutdown sends SIGTERM, a closed terminal
  // SIGHUP; the session manager asks the program to save first) ends the GUI as a quit
  // it did not choose: held profile changes are kept for the next sign-in. Until this
  // is called the signals keep their default action; the object's end restores it.
  void followSessionEnd();
  // The process ends without a quit (the display's connection broke and the toolkit
  // exits): held changes are kept as a quit would keep them. False when a quit came
  // first, which kept them already.
  bool endingWithoutQuit();
  // Starts a new instance of the program, then quits with 0 (1 when it cannot start).
  void restart();
  void applicationLock();
  void setLanguage(const QString& code);
  void installTranslation(const QString& file);

  // The fence child, for the whole life of the process. A fence that has not said
  // within the wait limit (15 s unless set) whether this GUI is the first ends it with
  // one box.
  void startFence();
  void setFenceWaitLimit(int ms) { fenceWaitLimitMs_ = ms; }
  void onDelegateStatus(const DelegateStatus& status);
  void signIn();
  void onSignInFinished(int result);
  void showMainWindow();
  void showInterface();
  void setUnlockAutomatically(bool unlock, std::function<void(bool, const QString&)> completion);
  void logout();

  void startDispatcherListener();
  void createTrayIcon(const DelegateStatus& status);
  // One line of the dispatcher listener, without its line feed.
  void handleDispatcherLine(const QByteArray& line);

  MainWindow* ensureMainWindow();
  // The dispatcher listener runs and the delegate let it in.
  bool listening() const { return dispatcherWorker_ && listenerAdmitted; }
  // Hands the job output read so far to the jobs' models (it is otherwise handed over
  // once per display interval).
  void flushJobOutput() { jobs_.flushOutput(); }

 public slots:
  void onFenceExit(pellory::CommandOutput output);
  void onFenceStdout(QByteArray chunk);
  void onDispatcherExit(pellory::CommandOutput output);
  void onDispatcherStdout(QByteArray chunk);

 private:
  void readBranding();
  void readArguments(const QStringList& arguments);
  void handleFenceLine(const QByteArray& line);
  void startDelegateStatus();
  // "Lost connection to local service." once, then the exit with 1.
  void reportLostConnection(const QString& details, QWidget* parent);
  // The computer was signed out while this GUI listened (an administrator of another
  // account, or the service's own sign-out): the sign-in shows again and says so.
  void signedOutElsewhere();
  // A parentless worker for one request, released after its completion.
  CommandWorker* oneShotWorker(std::function<void(const CommandOutput&)> done);

  Hooks hooks;
  Branding branding_;
  QString iconPath_;
  QIcon appIcon_;
  QString experimentalOptions_;
  QList<QTranslator*> translators_;
  QString language_ = QStringLiteral("en_US");
  bool backgroundMode_ = false;
  bool configuredFromCommandLine_ = false;
  FenceState fenceState_ = FenceWaiting;
  int fenceWaitLimitMs_ = 15000;
  bool restartOnDispatcherExit_ = false;
  bool allowFilenames_ = true;
  CommandWorker* fenceWorker_ = nullptr;
  CommandWorker* dispatcherWorker_ = nullptr;
  QPointer<MainWindow> mainWindow_;
  BackgroundedTrayIcon* trayIcon_ = nullptr;
  QPointer<LoginDialog> loginDialog_;
  RunningJobs jobs_;
  LineBuffer fenceLines;
  LineBuffer dispatcherLines;
  bool quitAfterChunk = false;
  bool quitting = false;
  // Whether the delegate signs this account in by itself: as its status said at the
  // start, or since this GUI told it so.
  bool serviceUnlocks = false;
  // The service said this account's automatic unlock ended with an upgrade; the next
  // sign-in dialog says so.
  bool autoLoginLapsed = false;
  // The listener is in, so the delegate holds this sign-in: a session that is to unlock
  // by itself (a first sign-in's default) tells the delegate, whose "/auth" signed it in
  // locked; the account window's box then says what the delegate does.
  void unlockAtTheServiceAsChosen();
  // The read end of the pipe the session-end signals write to, and its watcher.
  int sessionEndFd = -1;
  QObject* sessionEndWatch = nullptr;
  bool lostConnectionReported = false;
  // The running listener was let in (its first line came).
  bool listenerAdmitted = false;
  // The delegate refused the sign-in: only an administrator may sign this computer in
  // to another account. Back to the sign-in window, with what was typed.
  // Back to the sign-in with what was typed, and why it was refused: tooMany, the
  // account of this computer tried too many wrong passwords of late.
  void signInRefused(bool tooMany = false);
};

// The tray icon of a GUI that runs in the background: who is signed in, the way back to
// the windows, and the way out of the GUI.
class BackgroundedTrayIcon : public QSystemTrayIcon {
  Q_OBJECT

 public:
  BackgroundedTrayIcon(QuarnQT* app, const DelegateStatus& status);
  ~BackgroundedTrayIcon() override;

  // The menu of the icon; its actions are named statusAction, showInterfaceAction and
  // quitAction.
  QMenu* menu() const { return menu_; }

 public slots:
  void onShowInterfaceClicked();
  void onShutdownSchedulerClicked();
  void onMainIconClicked(QSystemTrayIcon::ActivationReason reason);
  void onProfileRefreshed();
  void onLockStateRefreshed();

 private:
  QMenu* menu_;
  QAction* statusAction;
  QAction* showInterfaceAction;
  QAction* quitAction;
  bool locked = false;
  QuarnQT* app;
};

}  // namespace pellory

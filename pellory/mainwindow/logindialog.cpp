/*
 * Shows the sign-in window and takes the user from typed account details to a finished sign-in.
 * The Sign in button completes the server address, locks the fields, stores the details in the
 * shared ProfileManager credentials and starts a refresh; netLoginSuccess and netLoginFailure
 * handle the outcome. A failure that names an unknown device leads to registering this computer,
 * under its host name or one the user enters, and a successful registration starts the sign-in
 * again. A failed registration goes through netLoginFailure too, with two flags telling it what
 * kind of failure it was. Once the dialog has finished, late outcomes are ignored.
 */
#include "pellory/mainwindow/logindialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QShowEvent>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

#include "pellory/dialogs.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/core/profilemanager.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {
// The texts are looked up in the context of the class name as the catalogues know it.
QString trc(const char* text) { return QCoreApplication::translate("LoginDialog", text); }
}  // namespace
}  // namespace pellory

namespace pellory {

QString normaliseServerAddress(const QString& typed) {
  QString url = typed;
  if (!url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
  const bool hasScheme = url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                         url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
  if (!hasScheme) url.prepend(QStringLiteral("https://"));
  return url;
}

// Removes carriage returns and line feeds wherever they stand, so "a\r\nb" becomes "ab". Spaces
// are kept, since they may be part of a password.
QString withoutLineBreaks(const QString& text) {
  QString t = text;
  t.remove(QLatin1Char('\r'));
  t.remove(QLatin1Char('\n'));
  return t;
}

// Tells whether the list has a running service with one of the two name prefixes. An unset
// variable, a file that can't be opened and text that isn't JSON all count as "not running".
bool legacyDispatcherRunning() {
  // The service list of this computer comes from the fixture the service stand-ins
  // share; without one there is no list to look at.
  const QString file = qEnvironmentVariable("QUARN_SERVICES_FILE");
  if (file.isEmpty()) return false;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
  // The list may be the whole document or sit under "Services" in an object. Anything else turns
  // into an empty array, and the loop has nothing to do.
  const QJsonArray services = doc.isArray() ? doc.array() : doc.object().value(QLatin1String("Services")).toArray();
  for (const QJsonValue& v : services) {
    const QJsonObject s = v.toObject();
    const QString name = s.value(QLatin1String("Name")).toString();
    // The prefixes must match in case, whereas the state below may be written "Running" or
    // "running".
    if (!name.startsWith(QLatin1String("quarndispatch.")) && !name.startsWith(QLatin1String("ordwyn.dispatch.")))
      continue;
    if (s.value(QLatin1String("State")).toString().compare(QLatin1String("running"), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

// Builds the command without running it. The password travels in stdinBytes and not in the
// arguments, because other processes may be able to read a command line.
CommandInput makeDeviceRegisterCommand(const QString& username, const QString& server, const QString& password,
                                       const QString& deviceName) {
  CommandInput in;
  in.args = QStringList{QStringLiteral("cmd"),
                        QStringLiteral("-Action"),
                        QStringLiteral("device-register"),
                        QStringLiteral("-Username"),
                        username,
                        QStringLiteral("-Server"),
                        server,
                        QStringLiteral("-PasswordOnStdin"),
                        QStringLiteral("-EnsureConnectionForValidation=false"),
                        QStringLiteral("-FriendlyName"),
                        deviceName};
  // Sent as UTF-8 with no line feed after it.
  in.stdinBytes = password.toUtf8();
  return in;
}

namespace {

// Keeps what stands before the first zero byte, so "abc\0def" gives "abc". Latin-1 maps each byte
// to one character, so no input is refused.
QString latin1UpToZero(const QByteArray& bytes) {
  const int zero = bytes.indexOf('\0');
  return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

}  // namespace

LoginDialog::LoginDialog(bool configuredFromCommandLine_, bool backgroundMode_)
    : QDialog(nullptr), configuredFromCommandLine(configuredFromCommandLine_), backgroundMode(backgroundMode_) {
  setObjectName(QStringLiteral("LoginDialog"));
  resize(308, 317);
  setWindowTitle(trc("Sign in"));
  QPalette pal = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::Base, QColor(255, 255, 255));
    pal.setColor(group, QPalette::Window, QColor(225, 225, 225));
  }
  // Disabled fields take the grey of the window as their background, which sets the fields locked
  // during a sign-in apart from editable ones.
  pal.setColor(QPalette::Disabled, QPalette::Base, QColor(225, 225, 225));
  pal.setColor(QPalette::Disabled, QPalette::Window, QColor(225, 225, 225));
  setPalette(pal);
  setAutoFillBackground(true);
  setStyleSheet(QStringLiteral("QLineEdit {\n padding: 3px;\n border: 1px solid #cccccc;\n border-radius: 4px;\n}\n"
                               "QLineEdit:focus {\n border: 1px solid #888888;\n}"));

  auto* outer = new QGridLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* inner = new QGridLayout;
  outer->addLayout(inner, 0, 0);

  ui.headerFrame = new QFrame(this);
  ui.headerFrame->setObjectName(QStringLiteral("headerFrame"));
  ui.headerFrame->setFrameShape(QFrame::NoFrame);
  ui.headerFrame->setFixedHeight(55);
  ui.headerFrame->setAutoFillBackground(true);
  QPalette hp = ui.headerFrame->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    hp.setColor(group, QPalette::WindowText, group == QPalette::Disabled ? QColor(120, 120, 120) : QColor(Qt::white));
    hp.setColor(group, QPalette::Base, Qt::white);
    hp.setColor(group, QPalette::Window, QColor(25, 29, 42));
  }
  ui.headerFrame->setPalette(hp);
  auto* header = new QHBoxLayout(ui.headerFrame);
  header->setSpacing(0);
  header->setContentsMargins(0, 0, 0, 0);
  ui.frame = new QFrame(ui.headerFrame);
  ui.frame->setObjectName(QStringLiteral("frame"));
  ui.frame->setFixedHeight(55);
  auto* frameLayout = new QHBoxLayout(ui.frame);
  ui.label = new QLabel(trc("Sign in"), ui.frame);
  ui.label->setObjectName(QStringLiteral("label"));
  ui.label->setStyleSheet(QStringLiteral("color:white;\nfont-size:15px;"));
  ui.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  frameLayout->addWidget(ui.label);
  header->addWidget(ui.frame);
  ui.quarnBackgroundLogo = new QLabel(ui.headerFrame);
  ui.quarnBackgroundLogo->setObjectName(QStringLiteral("quarnBackgroundLogo"));
  ui.quarnBackgroundLogo->setPixmap(QPixmap(QStringLiteral(":/resource/header_bar_v1.png")));
  header->addWidget(ui.quarnBackgroundLogo);
  inner->addWidget(ui.headerFrame, 0, 0);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(18, 9, 18, 9);
  body->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
  // Adds a field to the layout as it is created, so the order of the calls below is the order on
  // screen and the default Tab order.
  auto input = [&](const char* name, const QString& placeholder) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setPlaceholderText(placeholder);
    // The hint is all the field shows of what it asks, so it is the field's name too.
    e->setAccessibleName(placeholder);
    body->addWidget(e);
    return e;
  };
  ui.notice = new QLabel(this);
  ui.notice->setObjectName(QStringLiteral("notice"));
  ui.notice->setWordWrap(true);
  // Hidden until showAutoLoginLapsed or showSignedOut has something to say; a hidden widget takes
  // no room in the layout.
  ui.notice->hide();
  body->addWidget(ui.notice);
  ui.usernameInput = input("usernameInput", trc("Username"));
  ui.passwordInput = input("passwordInput", trc("Password"));
  ui.passwordInput->setEchoMode(QLineEdit::Password);
  ui.serverInput = input("serverInput", trc("Server"));
  // Names, passwords and addresses read left to right whatever the language.
  for (QLineEdit* e : {ui.usernameInput, ui.passwordInput, ui.serverInput}) e->setLayoutDirection(Qt::LeftToRight);
  auto* buttons = new QGridLayout;
  buttons->setObjectName(QStringLiteral("gridLayout_3"));
  // This spacer and its twin in column 2 span both rows and stretch equally, which keeps the
  // buttons in the middle.
  buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0, 2, 1);
  // Gets no caption here: setSigningIn writes it, with one text at rest and another while a
  // sign-in runs.
  ui.loginButton = new QPushButton(this);
  ui.loginButton->setObjectName(QStringLiteral("loginButton"));
  ui.loginButton->setDefault(true);
  buttons->addWidget(ui.loginButton, 0, 1);
  ui.registerButton = new QPushButton(trc("Register"), this);
  ui.registerButton->setObjectName(QStringLiteral("registerButton"));
  // An auto-default button takes over the Enter key when it has the focus. With this off, Enter
  // keeps meaning Sign in.
  ui.registerButton->setAutoDefault(false);
  buttons->addWidget(ui.registerButton, 1, 1);
  buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2, 2, 1);
  body->addLayout(buttons);
  body->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
  ui.line = new QFrame(this);
  ui.line->setObjectName(QStringLiteral("line"));
  ui.line->setFrameShape(QFrame::HLine);
  ui.line->setFrameShadow(QFrame::Sunken);
  body->addWidget(ui.line);
  ui.showAdvanced = new QCheckBox(trc("Show advanced options"), this);
  ui.showAdvanced->setObjectName(QStringLiteral("showAdvanced"));
  body->addWidget(ui.showAdvanced);
  inner->addLayout(body, 1, 0);


  // Connects the on_<object name>_<signal> slots to the children with those names. It must run
  // after the widgets have been created and named; renaming an object breaks its slot without a
  // compile error.
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
  // However the dialog ends, this flag makes netLoginSuccess and netLoginFailure return at once
  // afterwards.
  connect(this, &QDialog::finished, this, [this] { over = true; });
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::showEvent(QShowEvent* event) {
  shown = true;
  QDialog::showEvent(event);
}

// Brings the window up, unless the program runs in the background and a dispatcher service from
// legacyDispatcherRunning's list is active: then the program quits and no window appears.
void LoginDialog::present() {
  if (backgroundMode && legacyDispatcherRunning()) {
    shell()->quit(0);
    return;
  }
  bringToFront(this);
  shown = true;
}

// The register button can be switched both ways, but the logo can only be hidden: a later call
// with logoShown set doesn't bring it back.
void LoginDialog::setBranding(bool registerLinkShown, bool logoShown) {
  ui.registerButton->setVisible(registerLinkShown);
  if (!logoShown) ui.quarnBackgroundLogo->hide();
}

void LoginDialog::setAccount(const QString& username, const QString& server) {
  ui.usernameInput->setText(username);
  ui.serverInput->setText(server);
}

void LoginDialog::setPassword(const QString& password) { ui.passwordInput->setText(password); }

void LoginDialog::focusUsername() { ui.usernameInput->setFocus(); }

void LoginDialog::focusPassword() { ui.passwordInput->setFocus(); }

void LoginDialog::setSigningIn(bool busy) { ui.loginButton->setText(busy ? trc("&Signing in...") : trc("&Sign in")); }

// The register button and the advanced box stay usable while a sign-in runs.
void LoginDialog::setInputsLocked(bool locked) {
  // The casts give the list one element type, as it mixes line edits with a button.
  for (QWidget* w : {static_cast<QWidget*>(ui.usernameInput), static_cast<QWidget*>(ui.passwordInput),
                     static_cast<QWidget*>(ui.serverInput), static_cast<QWidget*>(ui.loginButton)}) {
    w->setEnabled(!locked);
  }
}

// Writes into the one credentials object that the whole program shares, so commands started
// afterwards use these values.
void LoginDialog::storeCredentials() {
  SessionCredentials& c = ProfileManager::instance()->credentials;
  c.Username = withoutLineBreaks(ui.usernameInput->text());
  c.Password = withoutLineBreaks(ui.passwordInput->text());
  c.Server = withoutLineBreaks(ui.serverInput->text());
}

void LoginDialog::on_loginButton_clicked() {
  if (withoutLineBreaks(ui.serverInput->text()).trimmed().isEmpty()) {
    // No address to sign in to: the field comes up for one rather than "https:///".
    ui.showAdvanced->setChecked(true);
    // Set directly as well, because ticking a box that is already ticked sends no stateChanged and
    // the slot wouldn't run.
    ui.serverInput->setVisible(true);
    ui.serverInput->setFocus();
    return;
  }
  setInputsLocked(true);
  // The completed address goes back into the field because storeCredentials reads it from there.
  // Storing first would keep the address as typed.
  ui.serverInput->setText(normaliseServerAddress(ui.serverInput->text()));
  storeCredentials();
  setSigningIn(true);
  ProfileManager::instance()->refresh();
}

void LoginDialog::netLoginSuccess() {
  if (over) return;
  // Set before accept(), which emits finished(), so that whoever listens already finds the result.
  succeeded = true;
  accept();
}

// Sorts a failure three ways. An unknown device is registered at once under the host name if the
// account came from the command line, or after asking for a name otherwise. Any other message is
// shown in a box, and the user can try again.
void LoginDialog::netLoginFailure(QString message) {
  if (over) return;
  // Unlocked first, since a disabled field couldn't take the focus that it gets after the box.
  setInputsLocked(false);
  present();
  setSigningIn(false);
  if (!message.contains(QLatin1String("ERR_UNKNOWN_DEVICE"))) {
    // exchange() reads the flag and clears it in one step, so the next failure of a plain sign-in
    // isn't taken for one of a registration.
    const bool registering = std::exchange(failureOfRegistration, false);
    if (std::exchange(failureIsReply, false)) {
      showErrorBox(trc("Couldn't log in."), message, this);
    } else {
      // The server refuses a wrong user name or password in its own English words, the
      // whole of its answer: the user reads why in the window's language, the server's
      // words stay in the details. Any other answer of the server is shown as it came.
      QString reason = failureReason(message);
      // The clearer sentence is used for a plain sign-in alone. The same words in answer to a
      // registration are shown as they came.
      if (!registering && reason.compare(QLatin1String("Bad login"), Qt::CaseInsensitive) == 0)
        reason = trc("The server did not accept this user name and password.");
      showFailureBox(trc("Couldn't log in."), message, this, reason);
    }
    ui.passwordInput->setFocus();
    return;
  }
  if (configuredFromCommandLine) {
    registerDevice(QSysInfo::machineHostName());
    return;
  }
  show();
  shown = true;
  openRegistrationDialog();
}

// Ends a sign-in that was turned down without a message from the server. The fields are usable
// again before the box appears, and the focus goes to the password afterwards.
void LoginDialog::showSignInRefused(bool tooMany) {
  setInputsLocked(false);
  setSigningIn(false);
  present();
  showErrorBox(tooMany ? trc("Too many wrong passwords were tried from your account on this computer. Please try again "
                             "in a few minutes.")
                       : trc("Only an administrator of this computer can sign it in to another account."),
               QString(), this);
  ui.passwordInput->setFocus();
}

// Just fills in the notice and doesn't bring the window up, unlike showSignedOut.
void LoginDialog::showAutoLoginLapsed() {
  ui.notice->setText(
      trc("Since the update, each account of this computer chooses automatic unlocking for itself. To unlock "
          "automatically again, sign in and turn it on in your account settings."));
  ui.notice->show();
}

void LoginDialog::showSignedOut() {
  ui.notice->setText(trc("This computer was signed out. Sign in again to go on backing it up."));
  ui.notice->show();
  present();
  ui.passwordInput->setFocus();
}

// Asks for a device name without blocking: show() returns at once and the answer arrives through
// finished(). After Cancel nothing is registered, and the sign-in window stays open for another
// try.
void LoginDialog::openRegistrationDialog() {
  auto* dialog = new RegisterDeviceDialog(this);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    if (result == QDialog::Accepted) {
      QString name = dialog->deviceName();
      // An emptied field falls back to the host name, so a device is never registered without a
      // name as long as the system knows its own.
      if (name.isEmpty()) name = QSysInfo::machineHostName();
      registerDevice(name);
    }
    // Deferred, because this code runs inside a signal of the dialog that is to be deleted.
    dialog->deleteLater();
  });
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

void LoginDialog::on_showAdvanced_stateChanged(int) { ui.serverInput->setVisible(ui.showAdvanced->isChecked()); }

void LoginDialog::on_registerButton_clicked() {
  QDesktopServices::openUrl(QUrl(shell()->branding().AccountRegisterURL, QUrl::TolerantMode));
}

// Locks the window as a sign-in does and runs the register command in a worker that is deleted
// once its result has been handled. The fields are stored again first, as the command takes its
// account from the shared credentials.
void LoginDialog::registerDevice(const QString& deviceName) {
  setInputsLocked(true);
  setSigningIn(true);
  storeCredentials();
  auto* worker = new CommandWorker;
  // Connected before the command starts, so that its completion can't be missed.
  connect(worker, &CommandWorker::gotCommandCompleted, this, [this, worker](const CommandOutput& out) {
    gotRegistration(out);
    worker->deleteLater();
  });
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  worker->runCommand(makeDeviceRegisterCommand(c.Username, c.Server, c.Password, deviceName));
}

// Registration counts as done if the command exits with 0 and prints exactly "OK" and a line feed.
// The sign-in is then repeated, now that the server knows this device.
void LoginDialog::gotRegistration(const CommandOutput& out) {
  if (out.exitCode == 0 && out.stdoutBytes == "OK\n") {
    on_loginButton_clicked();
    return;
  }
  // Exit code 0 with other output means that the server answered and refused, so its text is shown
  // as it is. Another code means that the command itself failed. Both flags must be set before
  // netLoginFailure, which reads them.
  failureIsReply = out.exitCode == 0;
  failureOfRegistration = true;
  netLoginFailure(latin1UpToZero(out.stderrBytes + out.stdoutBytes));
}

// Asks for the name of a new device. It does nothing with the name itself: openRegistrationDialog
// reads it through deviceName() after the dialog was accepted.
RegisterDeviceDialog::RegisterDeviceDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("RegisterDeviceDialog"));
  resize(381, 232);
  setWindowTitle(QCoreApplication::translate("RegisterDeviceDialog", "New Device"));
  auto* grid = new QGridLayout(this);
  ui.label = new QLabel(QCoreApplication::translate("RegisterDeviceDialog", "This new device must be registered into your backup account.\n\nEnter a name for the new device:"), this);
  ui.label->setObjectName(QStringLiteral("label"));
  // As plain text the two line feeds show as a blank line, and nothing in a translation is taken
  // for markup.
  ui.label->setTextFormat(Qt::PlainText);
  ui.label->setWordWrap(true);
  grid->addWidget(ui.label, 0, 0, 1, 2);
  ui.deviceName = new QLineEdit(this);
  ui.deviceName->setObjectName(QStringLiteral("deviceName"));
  ui.deviceName->setPlaceholderText(QCoreApplication::translate("RegisterDeviceDialog", "Device name"));
  grid->addWidget(ui.deviceName, 1, 0, 1, 2);
  grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0, 1, 2);
  ui.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  ui.buttonBox->setObjectName(QStringLiteral("buttonBox"));
  grid->addWidget(ui.buttonBox, 3, 0, 1, 2);
  connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  prepareDialog(this);
  // Changes the caption only. The button keeps its Ok role, so it still triggers accepted().
  ui.buttonBox->button(QDialogButtonBox::Ok)->setText(QCoreApplication::translate("RegisterDeviceDialog", "Register"));
  // Offers the host name as a start, so the user can simply confirm.
  ui.deviceName->setText(QSysInfo::machineHostName());
}

}  // namespace pellory

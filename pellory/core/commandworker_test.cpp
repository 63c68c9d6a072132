/*
 * Drives CommandWorker and CommandWorkerDispatcher with real child processes and checks what comes
 * back through their signals. Most tests create an InstallFolder first, because the engine is
 * looked up relative to the current folder, then put a small shell script there as the engine. A
 * RunLog attached to the worker gathers completions and output chunks over all runs of that
 * worker, so later checks index completions by run. Tests that alter process-wide state, such as
 * the interface language or environment variables, put it back for the tests that follow.
 */
#include "pellory/core/commandworker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "pellory/testing/gui_test.h"
#include "tests/support/fake_torvik.h"

namespace pellory {
namespace {

using testing::InstallFolder;
using testing::RunLog;
using testing::runAndWait;
using testing::watch;

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// name=value lines of the environment the script recorded.
QMap<QString, QString> recordedEnv(const QString& path) {
  QMap<QString, QString> env;
  // The script writes its environment with "env -0", which ends each entry with a zero byte, so
  // values containing line breaks stay whole. The empty piece after the last zero byte has no "="
  // and is dropped below.
  for (const QByteArray& line : readFile(path).split('\0')) {
    const int eq = line.indexOf('=');
    // Only the first "=" separates name from value: "A=b=c" is stored as "A" with "b=c". An entry
    // without a name is skipped.
    if (eq > 0) env.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
  }
  return env;
}

// Each call builds a new record and therefore a new cancel key, even for equal arguments.
CommandInput input(const QStringList& args, const QByteArray& in = {}) {
  CommandInput i;
  i.args = args;
  i.stdinBytes = in;
  return i;
}

TEST(CommandInput, EveryRecordHasItsOwnCancelKeyAndCopiesKeepIt) {
  const CommandInput a, b;
  // Upper-case hexadecimal in groups of 8, 4, 4, 4 and 12 digits; the anchors also reject braces
  // around the key.
  const QRegularExpression guid(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"));
  EXPECT_TRUE(guid.match(a.env.value("QUARN_TERMINATE")).hasMatch());
  EXPECT_NE(a.env.value("QUARN_TERMINATE"), b.env.value("QUARN_TERMINATE"));
  const CommandInput copy = a;
  CommandInput assigned;
  // The target already has a key of its own from its constructor; assignment must replace it with
  // the key of b.
  assigned = b;
  EXPECT_EQ(copy.env.value("QUARN_TERMINATE"), a.env.value("QUARN_TERMINATE"));
  EXPECT_EQ(assigned.env.value("QUARN_TERMINATE"), b.env.value("QUARN_TERMINATE"));
  EXPECT_EQ(a.env.value("QUARN_LANG"), "en_US");
  EXPECT_TRUE(a.args.isEmpty());
  EXPECT_TRUE(a.stdinBytes.isEmpty());

  // The language is read when a record is constructed, so only records made after this call carry
  // it. It is a process-wide value and is set back below, since other tests rely on "en_US".
  setInterfaceLanguage(QStringLiteral("fr_FR"));
  EXPECT_EQ(CommandInput().env.value("QUARN_LANG"), "fr_FR");
  setInterfaceLanguage(QStringLiteral("en_US"));
}

TEST(CommandWorker, FindsOnlyARegularEngineFileInTheCurrentFolder) {
  InstallFolder folder;
  EXPECT_EQ(findEngineExecutable(), "");
  // A folder satisfies exists() but not isFile(), so this covers the second half of the lookup's
  // condition.
  QDir(folder.path()).mkdir(QFileInfo(folder.engineFile()).fileName());  // a folder of that name
  EXPECT_EQ(findEngineExecutable(), "");
  QDir(folder.path()).rmdir(QFileInfo(folder.engineFile()).fileName());
  folder.installScript("exit 0\n");
  EXPECT_EQ(findEngineExecutable(), QFileInfo(folder.engineFile()).fileName());
}

TEST(CommandWorker, MissingEngineCompletesOnceWithTheLaunchFailure) {
  InstallFolder folder;
  CommandWorker worker;
  RunLog* run = watch(worker);
  // Standard input is supplied although no child will start, so that the check below can show that
  // it never ends up in the error text.
  CommandInput in = input({"cmd", "-Action", "get-profile", "-PasswordOnStdin"}, "secret-password\n");
  // Reported from inside the start call, before it returns.
  worker.runCommand(in);
  // Stops the test here when nothing was reported, because the next line indexes the list.
  ASSERT_EQ(run->completions.size(), 1);
  const CommandOutput& out = run->completions[0];
  EXPECT_EQ(out.exitCode, 255);
  EXPECT_TRUE(out.stdoutBytes.isEmpty());
  EXPECT_TRUE(out.stderrBytes.startsWith("Failed to launch helper binary: ")) << out.stderrBytes.toStdString();
  // The number in brackets is the QProcess::ProcessError value; FailedToStart is 0.
  EXPECT_TRUE(out.stderrBytes.endsWith(" (0)")) << out.stderrBytes.toStdString();
  EXPECT_FALSE(out.stderrBytes.contains("secret-password"));
  // No child is running at this point, so close() has nothing to kill. The event loop then gets a
  // turn, so that a second, late completion would show up in the count.
  worker.close();
  QTest::qWait(0);
  EXPECT_EQ(run->completions.size(), 1);

  // A second run on the same worker reports again, with fresh buffers.
  worker.runCommand(in);
  ASSERT_EQ(run->completions.size(), 2);
  EXPECT_EQ(run->completions[1].stderrBytes, out.stderrBytes);

  // An engine file that cannot be executed fails the same way, once.
  folder.installScript("exit 0\n");
  // The lookup asks only for a regular file and still finds this one. The failure therefore comes
  // from executing it, not from an empty program name as in the runs above.
  QFile(folder.engineFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  worker.runCommand(in);
  QTest::qWait(0);
  ASSERT_EQ(run->completions.size(), 3);
  EXPECT_EQ(run->completions[2].exitCode, 255);
  EXPECT_TRUE(run->completions[2].stderrBytes.startsWith("Failed to launch helper binary: "));
  EXPECT_TRUE(run->completions[2].stderrBytes.endsWith(" (0)"));
}

TEST(CommandWorker, LaunchFailureTextFollowsTheInterfaceLanguage) {
  InstallFolder folder;
  QTranslator german;
  // The catalogue is read from the compiled resources, so these must be registered before this
  // test runs.
  ASSERT_TRUE(german.load(QStringLiteral(":/locale/de_DE/LC_MESSAGES/quarnqt")));
  QCoreApplication::installTranslator(&german);
  CommandWorker worker;
  RunLog* run = watch(worker);
  worker.runCommand(input({"cmd"}));
  // The text is translated while runCommand() is still executing, so the translator can go as soon
  // as the call has returned.
  QCoreApplication::removeTranslator(&german);
  ASSERT_EQ(run->completions.size(), 1);
  EXPECT_TRUE(run->completions[0].stderrBytes.startsWith("Hilfsprogramm konnte nicht gestartet werden: "))
      << run->completions[0].stderrBytes.toStdString();
}

TEST(CommandWorker, RecordsTravelThroughQueuedConnections) {
  // QMetaType::type() returns 0 for a name that is not registered; the short names are registered
  // separately from the types themselves.
  EXPECT_NE(QMetaType::type("CommandInput"), 0);
  EXPECT_NE(QMetaType::type("CommandOutput"), 0);
  InstallFolder folder;
  folder.installScript("printf queued; exit 7\n");
  CommandWorker worker;
  QList<CommandOutput> got;
  QObject receiver;
  // A queued connection stores a copy of the argument in an event, which Qt can do only for a
  // registered type.
  QObject::connect(&worker, &CommandWorker::gotCommandCompleted, &receiver,
                   [&](const CommandOutput& out) { got.append(out); }, Qt::QueuedConnection);
  // The slot is found by its name and argument type at run time, so the type is spelled with its
  // namespace exactly as in the slot's declaration. Nothing runs until the wait below turns the
  // event loop.
  QMetaObject::invokeMethod(&worker, "runCommand", Qt::QueuedConnection, Q_ARG(pellory::CommandInput, input({"cmd"})));
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 1; }, 20000));
  EXPECT_EQ(got[0].exitCode, 7);
  EXPECT_EQ(got[0].stdoutBytes, "queued");
}

TEST(CommandWorker, ChildGetsArgumentsCancelKeyLanguageAndStandardInput) {
  InstallFolder folder;
  ASSERT_TRUE(tests::support::InstallFakeTorvik(folder.path().toStdString()));
  const QString record = folder.file(QStringLiteral("record.jsonl"));
  CommandWorker worker;
  RunLog* run = watch(worker);
  CommandInput in = input({"cmd", "-Action", "x", "-PasswordOnStdin"}, "pw\n{}");
  // Replaces the language the constructor put in, showing that a caller can choose another one for
  // a single run.
  in.env.insert(QStringLiteral("QUARN_LANG"), QStringLiteral("de_DE"));
  // The fake engine's own settings travel in the record's environment, so the test process itself
  // stays unchanged.
  for (const auto& [k, v] : tests::support::FakeTorvikEnv(record.toStdString())) {
    in.env.insert(QString::fromStdString(k), QString::fromStdString(v));
  }
  ASSERT_TRUE(runAndWait(worker, in, run));
  EXPECT_EQ(run->completions[0].exitCode, 0) << run->completions[0].stderrBytes.toStdString();

  const auto calls = tests::support::ReadFakeTorvikCalls(record.toStdString());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"cmd", "-Action", "x", "-PasswordOnStdin"}));
  EXPECT_EQ(calls[0].stdinData, "pw\n{}");
  EXPECT_EQ(calls[0].env.at("QUARN_TERMINATE"), in.env.value("QUARN_TERMINATE").toStdString());
  EXPECT_EQ(calls[0].env.at("QUARN_LANG"), "de_DE");
  // The worker starts the child in the engine's folder. The canonical path is compared because a
  // process sees its current folder with symbolic links resolved.
  EXPECT_EQ(calls[0].cwd, QDir(folder.path()).canonicalPath().toStdString());
  // The password went to the child only.
  EXPECT_FALSE(run->completions[0].stdoutBytes.contains("pw"));
  EXPECT_FALSE(run->completions[0].stderrBytes.contains("pw"));
}

TEST(CommandWorker, ChildEnvironmentIsTheGuisThenTheTemporaryFolderThenTheRecord) {
  InstallFolder folder;
  // Both files are written with relative names and land in the install folder, which is the
  // child's working directory.
  folder.installScript("env -0 > env.bin\ncat > stdin.bin\n");
  qputenv("QUARN_TEST_FROM_GUI", "gui-value");
  // A value that differs from kChildTempFolder, so that the check below can tell replacement from
  // inheritance.
  qputenv("TEMP", "/somewhere/else");
  CommandWorker worker;
  RunLog* run = watch(worker);
  ASSERT_TRUE(runAndWait(worker, input({"cmd"}), run));
  const auto env = recordedEnv(folder.file("env.bin"));
  EXPECT_EQ(env.value("QUARN_TEST_FROM_GUI"), "gui-value");  // the GUI's own environment
  EXPECT_EQ(env.value("TEMP"), kChildTempFolder);           // the platform's, not the GUI's
  EXPECT_EQ(env.value("TMPDIR"), kChildTempFolder);
  // Empty standard input: nothing written, end of file at once.
  EXPECT_EQ(readFile(folder.file("stdin.bin")), "");

  // An entry of the record wins over the platform's folder and over the system.
  CommandInput over = input({"cmd"});
  // Only TEMP is overridden here; TMPDIR keeps the platform's folder, which shows that entries are
  // applied one by one.
  over.env.insert(QStringLiteral("TEMP"), QStringLiteral("/var/tmp/own"));
  over.env.insert(QStringLiteral("QUARN_TEST_FROM_GUI"), QStringLiteral("record-value"));
  ASSERT_TRUE(runAndWait(worker, over, run));
  const auto env2 = recordedEnv(folder.file("env.bin"));
  EXPECT_EQ(env2.value("TEMP"), "/var/tmp/own");
  EXPECT_EQ(env2.value("TMPDIR"), kChildTempFolder);
  EXPECT_EQ(env2.value("QUARN_TEST_FROM_GUI"), "record-value");
  qunsetenv("QUARN_TEST_FROM_GUI");
  qunsetenv("TEMP");
}

TEST(CommandWorker, StartsTheInstalledEngineNotOneOnThePath) {
  InstallFolder folder;
  folder.installScript("printf installed\n");
  QTemporaryDir other;
  // A decoy with the engine's file name in another folder, made executable below so that a lookup
  // on PATH would really start it.
  QFile f(other.filePath(QFileInfo(folder.engineFile()).fileName()));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\nprintf 'from PATH'\n");
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  // The decoy's folder goes in front, so it would win over any other program of that name on PATH.
  qputenv("PATH", other.path().toLocal8Bit() + ":" + path);
  CommandWorker worker;
  RunLog* run = watch(worker);
  // The result is kept and checked later because a failing ASSERT leaves the test at once, and
  // PATH has to be restored first.
  const bool ok = runAndWait(worker, input({"cmd"}), run);
  qputenv("PATH", path);
  ASSERT_TRUE(ok);
  EXPECT_EQ(run->completions[0].stdoutBytes, "installed");
}

TEST(CommandWorker, ExitCodesCrashesAndRawBytes) {
  InstallFolder folder;
  // The first argument selects the behaviour, so one worker can go through all three cases in
  // turn.
  folder.installScript(
      "case \"$1\" in\n"
      "  fail) printf 'partial' ; printf 'ERROR: broken\\n' >&2 ; exit 1 ;;\n"
      "  crash) printf 'before' ; kill -SEGV $$ ;;\n"
      "  bytes) printf '\\377\\376\\000\\300' ; printf '\\351t\\351' >&2 ;;\n"
      "esac\n");
  CommandWorker worker;
  RunLog* run = watch(worker);
  ASSERT_TRUE(runAndWait(worker, input({"fail"}), run));
  EXPECT_EQ(run->completions[0].exitCode, 1);
  EXPECT_EQ(run->completions[0].stdoutBytes, "partial");
  EXPECT_EQ(run->completions[0].stderrBytes, "ERROR: broken\n");

  ASSERT_TRUE(runAndWait(worker, input({"crash"}), run));
  EXPECT_EQ(run->completions.size(), 2);
  // For a child ended by a signal, QProcess on Unix gives the signal number as exit code. The
  // crash also raises errorOccurred, which the worker ignores, so the count stays at one
  // completion per run.
  EXPECT_EQ(run->completions[1].exitCode, SIGSEGV);
  EXPECT_EQ(run->completions[1].stdoutBytes, "before");

  ASSERT_TRUE(runAndWait(worker, input({"bytes"}), run));
  // The length is given explicitly because the data contains a zero byte, at which the array would
  // otherwise end.
  EXPECT_EQ(run->completions[2].stdoutBytes, QByteArray("\xff\xfe\x00\xc0", 4));
  EXPECT_EQ(run->completions[2].stderrBytes, QByteArray("\xe9t\xe9"));
  // The log keeps the chunks of all three runs in order, while each completion holds only its own
  // run's output.
  EXPECT_EQ(run->stdoutChunks, QByteArray("partialbefore") + QByteArray("\xff\xfe\x00\xc0", 4));
}

TEST(CommandWorker, ChildThatLeavesItsInputUnreadStillCompletes) {
  InstallFolder folder;
  folder.installScript("printf 'not reading'; exit 3\n");
  CommandWorker worker;
  RunLog* run = watch(worker);
  // More than a pipe holds: the writes after the child has gone fail, the GUI lives on.
  ASSERT_TRUE(runAndWait(worker, input({"cmd"}, QByteArray(4 << 20, 'x')), run));
  // A failed write is not FailedToStart, so the worker reports nothing for it and the child's own
  // exit code arrives through finished().
  EXPECT_EQ(run->completions[0].exitCode, 3);
  EXPECT_EQ(run->completions[0].stdoutBytes, "not reading");
}

TEST(CommandWorker, WithoutAccumulationEveryByteGoesOutAsChunks) {
  InstallFolder folder;
  // 1 MB in 1024 writes of 1 KB, each line numbered so that order is checked too.
  folder.installScript(
      "i=0\n"
      "while [ $i -lt 1024 ]; do printf '%07d%01017d\\n' $i 0; i=$((i+1)); done\n");
  CommandWorker worker;
  // Set before the run, because chunks that have already been appended stay in the buffer.
  worker.accumulateStdout = false;
  RunLog* run = watch(worker);
  ASSERT_TRUE(runAndWait(worker, input({"cmd"}), run));
  const CommandOutput& out = run->completions[0];
  // Bytes still unread when the child ends go into the completion record and not out as a chunk,
  // even with accumulation off. Chunks and record together therefore make up the whole output,
  // with nothing twice.
  const QByteArray all = run->stdoutChunks + out.stdoutBytes;
  // One line is 7 + 1017 digits and a line break, 1025 bytes; 1024 lines give 1,049,600 bytes.
  ASSERT_EQ(all.size(), 1024 * 1025);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(all.mid(i * 1025, 7).toInt(), i);
  EXPECT_LT(out.stdoutBytes.size(), all.size());
  EXPECT_GT(run->stdoutChunkCount, 1);
}

TEST(CommandWorker, CloseAbandonsARunAndTheWorkerRunsAgain) {
  InstallFolder folder;
  // With exec the sleep takes the shell's place, so killing the child ends the sleep itself and
  // leaves no grandchild holding the pipes open.
  folder.installScript(
      "if [ \"$1\" = wait ]; then printf 'waiting\\n'; exec sleep 600; fi\n"
      "cat\n");
  CommandWorker worker;
  RunLog* run = watch(worker);
  worker.runCommand(input({"wait"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return run->stdoutChunks == "waiting\n"; }, 10000));
  // close() marks the worker as closing before it kills the child, so the resulting finished()
  // emits no completion.
  worker.close();
  EXPECT_EQ(worker.process().state(), QProcess::NotRunning);
  QTest::qWait(0);
  EXPECT_TRUE(run->completions.isEmpty());

  // Starting again clears the closing mark. The script's cat ends because runCommand() closes
  // standard input after writing.
  ASSERT_TRUE(runAndWait(worker, input({"echo"}, "again"), run));
  ASSERT_EQ(run->completions.size(), 1);
  EXPECT_EQ(run->completions[0].stdoutBytes, "again");

  // A run started while another still goes abandons the older one: its child does not
  // get the new standard input, and only the new run completes.
  worker.runCommand(input({"wait"}));
  // The log still holds the output of the earlier runs, so only its end is compared.
  ASSERT_TRUE(QTest::qWaitFor([&] { return run->stdoutChunks.endsWith("waiting\n"); }, 10000));
  ASSERT_TRUE(runAndWait(worker, input({"echo"}, "second"), run));
  ASSERT_EQ(run->completions.size(), 2);
  EXPECT_EQ(run->completions[1].stdoutBytes, "second");
}

TEST(CommandWorker, KeepStdinOpenTakesLaterRequests) {
  InstallFolder folder;
  folder.installScript("while read line; do printf 'got %s\\n' \"$line\"; done\n");
  CommandWorker worker;
  RunLog* run = watch(worker);
  worker.runCommand_KeepStdinOpen(input({"cmd"}, "first\n"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return run->stdoutChunks == "got first\n"; }, 10000));
  // Written straight to the process; the worker has no part in requests after the first.
  worker.process().write("second\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return run->stdoutChunks == "got first\ngot second\n"; }, 10000));
  EXPECT_TRUE(run->completions.isEmpty());
  // The script's loop ends when read meets the end of input, and only then does the run complete.
  worker.process().closeWriteChannel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return run->completions.size() == 1; }, 10000));
  EXPECT_EQ(run->completions[0].exitCode, 0);
}

TEST(CommandWorker, RealEngineVersion) {
  InstallFolder folder;
  folder.installRealEngine();
  CommandWorker worker;
  RunLog* run = watch(worker);
  ASSERT_TRUE(runAndWait(worker, input({"version"}), run));
  EXPECT_EQ(run->completions[0].exitCode, 0) << run->completions[0].stderrBytes.toStdString();
  // Tied to the version of the installed engine: a new engine version needs a new value here. The
  // line end is trimmed off.
  EXPECT_EQ(run->completions[0].stdoutBytes.trimmed(), "20.2.0");
}

TEST(CommandWorkerDispatcher, EachRequestGetsItsOwnWorker) {
  InstallFolder folder;
  // The argument serves as output, error text and exit code at once, so each result can be traced
  // to its request.
  folder.installScript("printf 'out %s' \"$1\"; printf 'err %s' \"$1\" >&2; exit \"$1\"\n");
  CommandWorkerDispatcher dispatcher;
  QList<CommandOutput> done;
  QByteArray out, err;
  QObject::connect(&dispatcher, &CommandWorkerDispatcher::gotCommandFinished,
                   [&](const CommandOutput& o) { done.append(o); });
  QObject::connect(&dispatcher, &CommandWorkerDispatcher::gotStdout, [&](const QByteArray& c) { out += c; });
  QObject::connect(&dispatcher, &CommandWorkerDispatcher::gotStderr, [&](const QByteArray& c) { err += c; });
  // The workers delete themselves, so guarded pointers are used; they turn null when that has
  // happened.
  QPointer<CommandWorker> first = dispatcher.dispatch(input({"3"}));
  QPointer<CommandWorker> second = dispatcher.dispatch(input({"4"}));
  EXPECT_NE(first, second);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }, 20000));
  // Either child may finish first, so the codes are sorted before they are compared.
  QList<int> codes{done[0].exitCode, done[1].exitCode};
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (QList<int>{3, 4}));
  // Chunks of both children share one signal and may arrive in any order, so the test looks for
  // each text rather than for one exact string.
  EXPECT_TRUE(out.contains("out 3") && out.contains("out 4"));
  EXPECT_TRUE(err.contains("err 3") && err.contains("err 4"));
  // The workers let themselves go once they have reported.
  EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull() && second.isNull(); }, 5000));
}

}  // namespace
}  // namespace pellory

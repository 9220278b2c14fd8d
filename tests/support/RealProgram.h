#pragma once
// Real processes of the built programs for the tests that need them: a
// program folder whose study program starts without a box or a splash, the
// environment that keeps a run inside the test's folders, and one run with
// its output in a log.
#include "controller/ProgramController.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestModelServices.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace realprogram {

// True when some process holds a lock on `path`, as /proc/locks tells; the
// program's locks are open-file locks, which name no process but the inode.
inline bool isLocked(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QString inodeSuffix = QStringLiteral(":%1").arg(quint64(info.st_ino));
    const QStringList lines = QString::fromLatin1(locks.readAll()).split(u'\n');
    for (const QString &line : lines) {
        const QStringList f = line.simplified().split(u' ');
        if (f.size() >= 6 && f[5].endsWith(inodeSuffix))
            return true;
    }
    return false;
}

// One program run; its output, merged, goes to `log`.
struct Run
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString log;

    qint64 pid() const { return process->processId(); }
    bool running() const { return process->state() != QProcess::NotRunning; }
    bool finishedCleanly() const
    {
        return !running() && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }
    QString output() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
    QString tail() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(3000)) : QString();
    }
};

// Makes `home` a program folder whose study program starts without greeting
// boxes or a splash (nobody answers them offscreen), reopening the latest
// layout with its chapters, and `runtime` a private runtime folder.
inline void prepareQuietStart(const QString &home, const QString &runtime)
{
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ProgramController settings(home);
    ASSERT_TRUE(settings.folders().LoadInstanceData());
    settings.folders().Data().SplashScreen = false;
    settings.folders().Data().ShowTipsAtStartup = false;
    settings.folders().Data().ShowTutorialAtStartupTF = false;
    settings.folders().Settings().StartupLoadOption = 1; // the latest layout, with its chapters
    ASSERT_TRUE(settings.folders().SaveInstanceData());
}

// The test's environment with the program folder and the runtime folder
// set, offscreen, and no leak report from the sanitised programs.
inline QProcessEnvironment environmentFor(const QString &home, const QString &runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLARBOR_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
    return env;
}

// Starts `program` with `arguments` in `env`, its output to `log`.
inline Run start(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                 const QString &log, int capMs)
{
    Run run;
    run.log = log;
    run.process->setProcessEnvironment(env);
    run.process->setProcessChannelMode(QProcess::MergedChannels);
    run.process->setStandardOutputFile(run.log);
    run.process->start(program, arguments);
    EXPECT_TRUE(run.process->waitForStarted(capMs)) << program.toStdString();
    return run;
}

// A case that runs the built programs: the model's services and the boxes of
// the test's own process recorded, and a fresh folder holding the program
// folder ("program/") and the runtime folder ("run"), made ready for a quiet
// start. Each run's output goes to its own "run-N.log" in the folder.
struct RealProgramTest : ::testing::Test
{
    ScopedModelServices services;
    platform::ScopedRecordingUi ui;
    QString folder;
    QString home = folder + QStringLiteral("program/");
    QString runtime = folder + QStringLiteral("run");
    int runs = 0;

    explicit RealProgramTest(const QString &name) : folder(testenv::freshFolder(name)) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(prepareQuietStart(home, runtime)); }

    realprogram::Run startRun(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                              int capMs)
    {
        return realprogram::start(program, arguments, env, folder + QStringLiteral("run-%1.log").arg(++runs), capMs);
    }
};

} // namespace realprogram

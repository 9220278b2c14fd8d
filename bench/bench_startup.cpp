// How long a learner waits, from the program's start, for the study
// program's main window, with the splash switched off: the real program
// (app/Quillarbor) started as a child process under the offscreen platform
// on a program folder it has run in before (mcf.ini says: no splash, no
// tutorial question, no tip of the day), timed to its "the main window is
// shown" line, then ended with SIGTERM (it saves and exits 0).
// The baseline is a bare Qt program built beside this one
// (StartupBareWindow.cpp: a QMainWindow with a menu bar and a status bar,
// nothing else) started the same way and timed to the same kind of line.
// Runs alternate, program then baseline, and the ratio is the median of the
// pairs' ratios. The first argument is the number of pairs (default 9);
// "--write FOLDER" only prepares FOLDER as the program folder, for a run by
// hand (under a profiler).
#include "controller/ProgramController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Start
{
    double ms = -1; // to the shown line; negative when it never came
    bool cleanEnd = false;
};

// Starts `program` in `env`, waits for its shown line, then ends it with
// SIGTERM and waits for it to go.
Start timeStart(const QString &program, const QProcessEnvironment &env)
{
    Start result;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(30000))
        return result;
    while (clock.elapsed() < 60000) {
        if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning)
            break;
        output += process.readAll();
        if (output.contains("the main window is shown")) {
            result.ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    output += process.readAll();
    result.cleanEnd = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (result.ms < 0 || !result.cleanEnd)
        std::fprintf(stderr, "%s:\n%s\n", qPrintable(program), output.right(2000).constData());
    return result;
}

// The settings of a program folder whose program starts with no box to
// answer and no splash.
bool prepareProgramFolder(const QString &folder)
{
    QDir().mkpath(folder);
    ProgramController settings(folder);
    if (!settings.folders().LoadInstanceData())
        return false;
    settings.folders().Data().SplashScreen = false;
    settings.folders().Data().ShowTipsAtStartup = false;
    settings.folders().Data().ShowTutorialAtStartupTF = false;
    return settings.folders().SaveInstanceData();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc == 2 ? std::max(1, QCoreApplication::arguments()[1].toInt()) : 9;
    const QString here = QCoreApplication::applicationDirPath();
    const QString program = QDir(here).absoluteFilePath(QStringLiteral("../app/Quillarbor"));
    const QString bare = QDir(here).absoluteFilePath(QStringLiteral("startup_bare_window"));

    QTemporaryDir home;
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == u"--write")
        return prepareProgramFolder(QDir(arguments[2]).absolutePath() + u'/') ? 0 : 1;
    if (!prepareProgramFolder(home.path() + u'/'))
        return 1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLARBOR_HOME"), home.path() + u'/');
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QT_DEBUG_PLUGINS"));

    // Not counted: the first run puts the program folder's files in place,
    // and both programs' files come into the disk cache.
    if (timeStart(program, env).ms < 0 || timeStart(bare, env).ms < 0)
        return 1;
    std::vector<double> programMs, bareMs, ratios;
    for (int i = 0; i < pairs; ++i) {
        const Start a = timeStart(program, env);
        const Start b = timeStart(bare, env);
        if (a.ms < 0 || b.ms < 0 || !a.cleanEnd)
            return 1;
        programMs.push_back(a.ms);
        bareMs.push_back(b.ms);
        ratios.push_back(a.ms / b.ms);
    }
    std::printf("%-48s %10.2f ms\n", "bare Qt main window shown (baseline)", median(bareMs));
    std::printf("%-48s %10.2f ms   ratio to baseline %8.2f (median of %d pairs)\n",
                "study program's main window shown, no splash", median(programMs), median(ratios), pairs);
    return 0;
}

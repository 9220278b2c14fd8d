#include "tests/support/TestEnv.h"

#include "platform/canvas/PictureFormat.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {
QString g_home;
int g_fresh = 0;
} // namespace

namespace testenv {

QString home() { return g_home; }

QString freshFolder(const QString &name)
{
    const QString path = g_home + QStringLiteral("fresh/%1-%2/").arg(name).arg(++g_fresh);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString fixture(const QString &relative) { return QStringLiteral(QB_FIXTURES "/") + relative; }

} // namespace testenv

int main(int argc, char **argv)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qbtest-XXXXXX"));
    if (!dir.isValid())
        return 2;
    g_home = dir.path() + u'/';
    const QByteArray root = QFile::encodeName(dir.path());
    const auto setDir = [&](const char *name, const char *sub) {
        const QByteArray path = root + sub;
        QDir().mkpath(QFile::decodeName(path));
        qputenv(name, path);
    };
    setDir("HOME", "/home");
    setDir("XDG_CONFIG_HOME", "/home/.config");
    setDir("XDG_DATA_HOME", "/home/.local/share");
    setDir("XDG_CACHE_HOME", "/home/.cache");
    setDir("XDG_STATE_HOME", "/home/.local/state");
    setDir("XDG_RUNTIME_DIR", "/runtime");
    QFile::setPermissions(QFile::decodeName(root + "/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setDir("QUILLARBOR_HOME", "/program");
    qputenv("XDG_CONFIG_DIRS", root + "/etc-xdg");
    qputenv("XDG_DATA_DIRS", root + "/usr-share");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    platform::canvas::PictureFormat::initImageReading();
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwickvale"));
    QCoreApplication::setApplicationName(QStringLiteral("QuillarborTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

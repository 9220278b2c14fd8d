#pragma once
// Files a test lays out before the code under test reads them.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace testenv {

// `bytes` become the whole file at `path`, its folders made first, with
// the permissions `mode` when it names any; a file that cannot be opened
// for writing fails the test.
inline void writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions mode = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
    f.close();
    if (mode)
        QFile::setPermissions(path, mode);
}

} // namespace testenv

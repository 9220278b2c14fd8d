#pragma once
// The bytes of the study program's built-in docking layout ("#107").
#include <QByteArray>
#include <QFile>

namespace testenv {

inline QByteArray builtInLayout()
{
    QFile file(QStringLiteral(QB_SOURCE_DIR "/resources/module/RT_LAYOUT/107"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testenv

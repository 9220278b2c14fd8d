#include "RtfFixtures.h"

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>

namespace richedittest {

QStringList fixtureNames()
{
    QStringList names;
    const QDir dir(testenv::fixture(QStringLiteral("platform/richedit/fixtures")));
    for (const QString &file : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
        names.append(file.chopped(4));
    return names;
}

QString fixtureText(const QString &name, const QString &ext)
{
    QFile file(testenv::fixture(QStringLiteral("platform/richedit/fixtures/%1.%2").arg(name, ext)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace richedittest

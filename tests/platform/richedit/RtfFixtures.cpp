/*
 * Finds the fixtures on disk and turns them into names, texts, documents and pictures for the RTF
 * tests. Text and document loading share one byte loader, so a file that cannot be opened gives
 * empty content there, not an error of its own.
 */
#include "RtfFixtures.h"

#include "platform/richedit/RtfReader.h"
#include "tests/support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace richedittest {

QStringList fixtureNames()
{
    QStringList names;
    const QDir dir(testenv::fixture(QStringLiteral("platform/richedit/fixtures")));
    // Cuts the four characters of ".rtf": "table.rtf" gives "table", the form the loaders take.
    for (const QString &file : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
        names.append(file.chopped(4));
    return names;
}

namespace {

QByteArray fixtureBytes(const QString &name, const QString &ext)
{
    QFile file(testenv::fixture(QStringLiteral("platform/richedit/fixtures/%1.%2").arg(name, ext)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QString fixtureText(const QString &name, const QString &ext)
{
    return QString::fromUtf8(fixtureBytes(name, ext));
}

std::unique_ptr<QTextDocument> readFixture(const QString &name)
{
    platform::richedit::RtfReader reader;
    auto doc = name.startsWith(QLatin1String("bytes_")) ? reader.read(fixtureBytes(name, QStringLiteral("rtf")))
                                                         : reader.read(fixtureText(name, QStringLiteral("rtf")));
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A null document
    // still goes back, so callers must test it.
    EXPECT_TRUE(doc) << qPrintable(name) << ": " << qPrintable(reader.errorString());
    return doc;
}

QByteArray solidPng(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    // The buffer writes into png itself, which must outlive it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace richedittest

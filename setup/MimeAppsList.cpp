/*
 * Edits the user's list as plain text lines: the file is read whole, the lines of one MIME type
 * are changed, and the result is written back whole. Lines are found by section header and key, so
 * entries of other programs pass through untouched. The helpers hand each other positions in the
 * list, which hold only until a line is inserted or removed.
 */
#include "setup/MimeAppsList.h"

#include "platform/system/AtomicFile.h"
#include "setup/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {

const QString kDefaults = QStringLiteral("[Default Applications]");
const QString kAdded = QStringLiteral("[Added Associations]");

QStringList readLines()
{
    QFile file(MimeAppsList::path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Text ending in a line feed splits into an empty last element. Dropping it keeps the file
    // from growing by a blank line with each save, since writeLines adds a line feed.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeLines(const QStringList &lines, QString *error)
{
    const QString p = MimeAppsList::path();
    bool empty = true;
    for (const QString &l : lines)
        empty = empty && l.trimmed().isEmpty();
    if (empty) {
        // Only a plain file of the user's own goes; a link of that name (a
        // list kept elsewhere) or another user's file stays as it is.
        return !ownfiles::isOwnRegularFile(p) || ownfiles::removeOwnFile(p);
    }
    QDir().mkpath(QFileInfo(p).absolutePath());
    return platform::saveAtomically(p, (lines.join(u'\n') + u'\n').toUtf8(), error);
}

// The range [begin, end) of the section's body; begin is -1 when the section
// is missing.
std::pair<qsizetype, qsizetype> section(const QStringList &lines, const QString &header)
{
    // For the lines "[A]", "x=1", "", "[B]" the body of "[A]" is [1, 3): the blank line before the
    // next header belongs to it.
    const qsizetype at = lines.indexOf(header);
    if (at < 0)
        return {-1, -1};
    qsizetype end = at + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(u'['))
        ++end;
    return {at + 1, end};
}

qsizetype lineOf(const QStringList &lines, std::pair<qsizetype, qsizetype> body, const QString &mimeType)
{
    // A missing section comes in as -1, fails the first test and so gives -1 too.
    for (qsizetype i = body.first; i >= 0 && i < body.second; ++i)
        if (lines[i].section(u'=', 0, 0).trimmed() == mimeType)
            return i;
    return -1;
}

// Skips the empty piece behind the closing ";", so "a/b=x.desktop;y.desktop;" gives two ids.
QStringList idsOf(const QString &line)
{
    return line.section(u'=', 1).split(u';', Qt::SkipEmptyParts);
}

// Puts `desktopId` first in the section's line for the type.
void putFirst(QStringList &lines, const QString &header, const QString &mimeType, const QString &desktopId)
{
    auto body = section(lines, header);
    if (body.first < 0) {
        if (!lines.isEmpty())
            lines << QString();
        lines << header;
        // An empty body just past the new header, so the search below finds nothing and the insert
        // appends.
        body = {lines.size(), lines.size()};
    }
    const qsizetype at = lineOf(lines, body, mimeType);
    QStringList ids = at >= 0 ? idsOf(lines[at]) : QStringList();
    // Removing before adding keeps the id from being listed twice: putting "a" first turns "b;a;"
    // into "a;b;".
    ids.removeAll(desktopId);
    ids.prepend(desktopId);
    const QString line = mimeType + u'=' + ids.join(u';') + u';';
    if (at >= 0)
        lines[at] = line;
    else
        lines.insert(body.second, line);
}

void removeFrom(QStringList &lines, const QString &header, const QString &mimeType, const QString &desktopId)
{
    const auto body = section(lines, header);
    const qsizetype at = lineOf(lines, body, mimeType);
    if (at < 0)
        return;
    QStringList ids = idsOf(lines[at]);
    ids.removeAll(desktopId);
    if (ids.isEmpty())
        lines.removeAt(at);
    else
        lines[at] = mimeType + u'=' + ids.join(u';') + u';';
    // Measured again, because removeAt may have moved the end of the section.
    const auto after = section(lines, header);
    bool emptyBody = true;
    for (qsizetype i = after.first; i < after.second; ++i)
        emptyBody = emptyBody && lines[i].trimmed().isEmpty();
    if (emptyBody) {
        // The header stands one line before the body, hence the - 1; it goes together with its
        // blank lines.
        lines.erase(lines.begin() + (after.first - 1), lines.begin() + after.second);
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
    }
}

} // namespace

QString MimeAppsList::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

bool MimeAppsList::setDefault(const QString &mimeType, const QString &desktopId, QString *error)
{
    QStringList lines = readLines();
    putFirst(lines, kDefaults, mimeType, desktopId);
    putFirst(lines, kAdded, mimeType, desktopId);
    return writeLines(lines, error);
}

bool MimeAppsList::remove(const QString &mimeType, const QString &desktopId, QString *error)
{
    if (!QFileInfo::exists(path()))
        return true;
    QStringList lines = readLines();
    removeFrom(lines, kDefaults, mimeType, desktopId);
    removeFrom(lines, kAdded, mimeType, desktopId);
    return writeLines(lines, error);
}

QString MimeAppsList::defaultFor(const QString &mimeType)
{
    const QStringList lines = readLines();
    const qsizetype at = lineOf(lines, section(lines, kDefaults), mimeType);
    // A line without ids gives an empty string, the same answer as no line.
    return at < 0 ? QString() : idsOf(lines[at]).value(0);
}

#pragma once
// The layouts saved for the Layout Library since it last looked: the file
// "NewLLFiles.ini" in the program folder, which WorkspaceLayouts appends to
// (raw UTF-16LE, one <NewLLFilename>path</NewLLFilename> per saved layout,
// the path escaped). The library takes the file in by claiming it first: it
// renames it to "NewLLFiles.ini.importing", so a layout saved meanwhile
// starts a new file, adds the rows, saves its own row file and only then
// removes the claim. A claim that a crash left is taken in before anything
// else, its paths already listed skipped, so nothing is lost and nothing
// doubled.
//
// Reading is one linear pass; it never throws and never grows without bound.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace layoutlibrary {

// Far above any list of layouts a learner saves (the writer starts anew
// past the same size); a larger file is not read.
constexpr qint64 kMaxEntriesBytes = 16 << 20;

struct Entries
{
    QStringList paths; // in saving order, unescaped, none empty
    int skipped = 0;   // elements that held no usable path
    bool torn = false; // the text ended inside an element (a save cut short)
};

// The paths of the file's bytes: every element's value, whatever its tag.
// A value that is empty or badly escaped is skipped, as is whatever follows
// the last whole element; an odd last byte is dropped.
Entries readEntries(const QByteArray &bytes);

// "NewLLFiles.ini.importing" beside `entriesPath`.
QString claimPath(const QString &entriesPath);

// Renames the file at `entriesPath` to its claim. False when there is no
// regular file to claim or the rename fails (then the file stays).
bool claimEntries(const QString &entriesPath);

// Reads the file at `path`. Nothing, with `error` set, when it is no regular
// file, is larger than kMaxEntriesBytes or cannot be read.
std::optional<Entries> readEntriesFile(const QString &path, QString *error = nullptr);

} // namespace layoutlibrary

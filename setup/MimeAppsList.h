#pragma once
// The user's mimeapps.list ($XDG_CONFIG_HOME/mimeapps.list): which desktop
// entry opens a MIME type by default. Only the lines this program owns are
// touched; everything else in the file stays as it was.
#include <QString>

class MimeAppsList
{
public:
    // The user's list.
    static QString path();

    // Makes `desktopId` the default for `mimeType` (and an added association).
    // False with `error` set when the file cannot be written.
    static bool setDefault(const QString &mimeType, const QString &desktopId, QString *error = nullptr);
    // Removes `desktopId` from the lines of `mimeType`; a line left empty goes,
    // a section left empty goes, and a file left empty is deleted.
    static bool remove(const QString &mimeType, const QString &desktopId, QString *error = nullptr);
    // The default desktop entry of `mimeType`; empty when there is none.
    static QString defaultFor(const QString &mimeType);
};

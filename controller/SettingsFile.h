#pragma once
// The one reader and writer of the settings file "mcf.ini": one UTF-16LE text
// of tag-text elements, no byte-order mark, no line breaks, keys in a fixed
// order. Numbers never pass through the locale. Saves are atomic, so a crash
// during a save leaves the former file whole.
#include "controller/InstanceData.h"

#include <QString>
#include <QStringView>

class SettingsFile
{
public:
    static constexpr qint64 kMaxBytes = 1 << 20; // far above any real file
    static constexpr int kMaxRecentFiles = 10;

    enum class Status {
        Loaded,  // read in full
        Mended,  // read, but part of it was no setting: `error` says so
        Missing, // no file: a first run
        Damaged, // empty, cut short or too large: nothing was read
        Refused, // not a regular file, or it cannot be read
    };

    // "mcf.ini"
    static QString FileName();

    // The whole file text for `settings`, in the writer's key order. O(size).
    static QString Write(const ProgramSettings &settings);
    // Reads `text` over `settings`, which keeps its value for every key the
    // text lacks as the rules of each key say. Never fails; O(keys x length).
    static void Read(QStringView text, ProgramSettings &settings);
    // True when the text ends with its last key written whole, as every save
    // does; a text cut short by a crash or a full disk of an older program
    // does not.
    static bool IsComplete(QStringView text);

    // Reads the file at `path` over `settings`. Anything but Loaded and
    // Mended leaves `settings` unchanged; `error` (when given) then says why
    // in words.
    static Status Load(const QString &path, ProgramSettings &settings, QString *error = nullptr);
    // Writes the file atomically; false with `error` set when that fails,
    // and the former file stays as it was.
    static bool Save(const QString &path, const ProgramSettings &settings, QString *error = nullptr);
};

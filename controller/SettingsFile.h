#pragma once
// The one reader and writer of the settings file "mcf.ini": one UTF-16LE text
// of tag-text elements, no byte-order mark, no line breaks, written in a fixed
// key order and read in any. One table gives every key its type and valid
// range (the defaults are those of a fresh ProgramSettings); reading and
// writing both hold values to it. Numbers never pass through the locale.
// Saves are atomic, so a crash during a save leaves the former file whole.
#include "controller/InstanceData.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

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

    // The whole file text for `settings`, in the writer's key order, each
    // value held to its range as Read would. O(size).
    static QString Write(const ProgramSettings &settings);
    // Reads `text` over `settings`, which keeps its value for every key the
    // text lacks as the rules of each key say. A value that is no number
    // (also one too large for 64 bits, "nan" or "inf") takes the key's
    // default; one out of range is clamped or takes the default as the key's
    // rule says; `corrected` (when given) receives the names of those keys,
    // once each. Never fails; O(keys x length).
    static void Read(QStringView text, ProgramSettings &settings, QStringList *corrected = nullptr);
    // The valid range of a whole-number key, ends included, as Read and
    // Write hold it (and so as the options sheet takes it); nothing for a
    // key that is unknown or holds no whole number.
    struct Range
    {
        std::int64_t minimum = 0;
        std::int64_t maximum = 0;
    };
    static std::optional<Range> rangeOf(QStringView key);
    // The keys whose values in `settings` lie outside their ranges.
    static QStringList outOfRange(const ProgramSettings &settings);
    // True unless the text ends inside a tag or a value, as a text cut short
    // by a crash or a full disk of an older program does; the keys may stand
    // in any order.
    static bool IsComplete(QStringView text);

    // Reads the file at `path` over `settings`. Anything but Loaded and
    // Mended leaves `settings` unchanged; `error` (when given) then says why
    // in words. `corrected` as for Read.
    static Status Load(const QString &path, ProgramSettings &settings, QString *error = nullptr,
                       QStringList *corrected = nullptr);
    // Writes the file atomically; false with `error` set when that fails,
    // and the former file stays as it was.
    static bool Save(const QString &path, const ProgramSettings &settings, QString *error = nullptr);
};

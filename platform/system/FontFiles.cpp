/*
 * Answers font lookups from a table of family name to file path. The first call builds it by
 * listing the fonts fontconfig knows; later calls share it under a mutex.
 */
#include "platform/system/FontFiles.h"

#include <QHash>
#include <QMutex>

#include <fontconfig/fontconfig.h>

namespace platform {

namespace {

QHash<QString, QString> readFamilyFiles()
{
    QHash<QString, QString> files;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_STYLE, nullptr);
    FcFontSet *set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        FcChar8 *style = nullptr;
        const bool regular = FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style) == FcResultMatch && style &&
                             QString::fromUtf8(reinterpret_cast<const char *>(style)) == u"Regular";
        FcChar8 *family = nullptr;
        // A face can carry several family names; each gets an entry for the same file.
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(family));
            // The first face listed holds the place until a Regular one replaces it: Bold, then
            // Regular, ends with the Regular file.
            if (regular || !files.contains(name))
                files.insert(name, QString::fromUtf8(reinterpret_cast<const char *>(file)));
        }
    }
    // The table holds QString copies, so the strings that belong to the set may go with it.
    if (set)
        FcFontSetDestroy(set);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return files;
}

} // namespace

QString fontFileOf(const QString &family)
{
    static QMutex mutex;
    // A flag of its own, so that an empty table is not read again at every call.
    static bool read = false;
    static QHash<QString, QString> files;
    const QMutexLocker lock(&mutex);
    if (!read) {
        files = readFamilyFiles();
        read = true;
    }
    return files.value(family);
}

} // namespace platform

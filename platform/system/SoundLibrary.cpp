/*
 * Loads the sound library on demand and hands out its backend. Results, failures included, are
 * kept per folder for the whole run, so repeated calls cost one hash lookup and return the same
 * pointer or reason.
 */
#include "platform/system/SoundLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QTextStream>

namespace platform::soundlibrary {

namespace {

struct Loaded
{
    SoundBackend *backend = nullptr;
    QString error;
};

} // namespace

QString fileName() { return QStringLiteral("libquillarbor-sound.so"); }

SoundBackend *load(const QString &folder, QString *error)
{
    // A library once loaded (or found missing) stays so: its backend's
    // objects live in it, and a second look would not change the answer.
    static QHash<QString, Loaded> loaded;
    auto it = loaded.find(folder);
    if (it == loaded.end()) {
        Loaded result;
        const QString path = folder + fileName();
        if (!QFileInfo(path).isFile()) {
            result.error = QStringLiteral("the sound library \"%1\" is missing").arg(path);
        } else {
            // Destroying a QLibrary does not unload the library, so the backend stays usable after
            // this local object goes.
            QLibrary library(path);
            using Entry = SoundBackend *(*)();
            // resolve loads the library itself when needed, and gives null if either the loading
            // or the symbol lookup fails.
            const auto entry = reinterpret_cast<Entry>(library.resolve(kEntry));
            if (entry)
                result.backend = entry();
            if (!result.backend)
                result.error = QStringLiteral("the sound library \"%1\" cannot be used: %2")
                                   .arg(path, entry ? QStringLiteral("it gives no sound") : library.errorString());
        }
        it = loaded.insert(folder, result);
    }
    // Success stores an empty text, so this also clears an old message in the caller's string.
    if (error)
        *error = it->error;
    return it->backend;
}

SoundBackend *besideProgram()
{
    static bool said = false;
    QString error;
    SoundBackend *backend = load(QCoreApplication::applicationDirPath() + u'/', &error);
    if (!backend && !said) {
        said = true;
        QTextStream(stderr) << QCoreApplication::applicationName() << ": no sound: " << error << Qt::endl;
    }
    return backend;
}

} // namespace platform::soundlibrary

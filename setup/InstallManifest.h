#pragma once
// The installer's record of what it made in the install folder, so the
// uninstaller removes exactly that and a reinstall knows its own files from
// the learner's. It is the file "Quillarbor-install.manifest" in the install
// folder, UTF-8 text with "\n" line ends:
//
//   QUILLARBOR-INSTALL-MANIFEST 1
//   D resources
//   F 5120 <sha-256 of the file, 64 lower-case hex digits> resources/Tips.tip
//
// The first line names the format and its version. Then one line per
// folder ("D", path) or file ("F", size in bytes, SHA-256, path) the
// installer made, the path relative to the install folder with "/" between
// components and last on its line, so it may hold blanks. A path is never
// absolute and holds no ".", ".." or empty component and no control
// character; each path appears once as "D" or "F". A file whose size and
// digest still match is the installer's own, unchanged; anything else is
// the learner's.
//
// While an install runs, the record is saved before each file is written,
// with a line "N", size, SHA-256, path for the bytes that file is about to
// get (beside the "F" line of what an earlier install put there, if any),
// so that a stop at any moment leaves every file the installer made known
// to it: a file holding either is the installer's. A finished install's
// record holds no "N" line.
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

#include <functional>
#include <vector>

class InstallManifest
{
public:
    // Caps shared by the writer and the reader.
    static constexpr qint64 kMaxBytes = 8LL * 1024 * 1024;
    static constexpr int kMaxEntries = 50000;

    struct Entry
    {
        bool folder = false;
        QString path; // relative to the install folder
        qint64 size = 0;
        QByteArray digest; // hex, files only
    };

    enum class Status { Read, Missing, Damaged };

    static QString FileName();
    static QString formatLine();

    // Reads the manifest of `installFolder` (ending in "/"); the reason in
    // `error` when it is damaged. The manifest must be a regular file, not
    // a link, and within the caps.
    static Status Load(const QString &installFolder, InstallManifest &out, QString *error = nullptr);
    // The same from the manifest's bytes.
    static Status Parse(const QByteArray &bytes, InstallManifest &out, QString *error = nullptr);
    // The manifest's bytes as Save writes them.
    QByteArray toBytes() const;
    // Saves it there atomically; false with `error` when it cannot be
    // written or is past the caps.
    bool Save(const QString &installFolder, QString *error = nullptr) const;

    // Adds or replaces the record of `path`; AddFile settles a pending
    // record of it.
    void addFolder(const QString &path);
    void AddFile(const QString &path, qint64 size, const QByteArray &digest);
    // Records the bytes the installer is about to write at `path`.
    void addPending(const QString &path, qint64 size, const QByteArray &digest);
    // Drops every record whose path `drop` takes, in one pass.
    void forgetWhere(const std::function<bool(const QString &path)> &drop);
    const Entry *Find(const QString &path) const;
    const Entry *findPending(const QString &path) const;
    const std::vector<Entry> &Entries() const { return m_entries; }
    const QMap<QString, Entry> &pending() const { return m_pending; }
    // True when the regular file at `root` + `path` holds what this record
    // says the installer put or was putting there.
    bool isInstallersFile(const QString &root, const QString &path) const;
    // After an install that stopped: each pending file that holds its new
    // bytes becomes the installer's, every other pending record goes.
    void settlePending(const QString &root);
    // Removes what saves of the recorded files (and of this record) that a
    // stop cut short left beside them under `root`: regular files of the
    // learner's own with a temporary save's name, never a link, a folder or
    // another user's file, and none a running save holds.
    void removeLeftoverSaves(const QString &root) const;

    // True when `path` can stand in a manifest.
    static bool isRecordablePath(const QString &path);
    // The size and digest of the regular file at `path`, read in pieces;
    // false when it is not a regular file (a link is not followed) or
    // cannot be read.
    static bool DigestOf(const QString &path, qint64 &size, QByteArray &digest);
    // True when the regular file at `path` is still what `entry` recorded.
    static bool Unchanged(const QString &path, const Entry &entry);

private:
    void add(Entry entry);

    std::vector<Entry> m_entries;
    QHash<QString, size_t> m_index; // path to its place in m_entries
    QMap<QString, Entry> m_pending; // "N" lines by path
};

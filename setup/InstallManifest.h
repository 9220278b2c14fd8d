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
// character; each path appears once. A file whose size and digest still
// match is the installer's own, unchanged; anything else is the learner's.
#include <QByteArray>
#include <QHash>
#include <QString>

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

    // Adds or replaces the record of `path`.
    void addFolder(const QString &path);
    void AddFile(const QString &path, qint64 size, const QByteArray &digest);
    const Entry *Find(const QString &path) const;
    const std::vector<Entry> &Entries() const { return m_entries; }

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
};

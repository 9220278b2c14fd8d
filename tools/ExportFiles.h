#pragma once
// The files of one export, put into the learner's folder all together or
// not at all: each is written whole into a fresh private folder inside the
// destination (so on the same file system), and only when every one was
// written are they moved into place, each over the file of its name. When a
// move fails, those already moved go back, so the folder holds either its
// old files or the whole new set, never a mix. A name in the folder that is
// a link is replaced as a link: nothing is ever written through it. What is
// not committed goes with the object, the private folder included; such a
// folder that a killed export left is removed by the next export there.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ExportFiles
{
public:
    // Files go into `folder` ("" for the current folder).
    explicit ExportFiles(const QString &folder);
    ~ExportFiles();
    ExportFiles(const ExportFiles &) = delete;
    ExportFiles &operator=(const ExportFiles &) = delete;

    // The `names` that already stand in `folder`, as files, links or
    // anything else, in the order given.
    static QStringList existing(const QString &folder, const QStringList &names);

    // Writes `bytes` as the file `name` (a plain name, no folder) of the
    // set; false with `error` set when it cannot be written.
    bool add(const QString &name, const QByteArray &bytes, QString *error = nullptr);
    // Whether any file added would replace one that stands in the folder.
    bool replacesAny() const;
    // Moves every file added into the folder; false, with the folder as it
    // was, `failedName` and `error` set, when one cannot be put in place.
    bool commit(QString *failedName = nullptr, QString *error = nullptr);

private:
    bool open(QString *error);
    void removeStaging();

    QString m_folder;
    int m_folderFd = -1;
    int m_stagingFd = -1;
    QByteArray m_stagingName;
    QString m_openError;
    bool m_opened = false;
    QStringList m_names;    // written into the private folder, in order
    QList<QByteArray> m_leftOver; // the learner's old files moved aside by a commit
};

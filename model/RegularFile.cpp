#include "model/RegularFile.h"

#include <QFile>

#include <sys/stat.h>

bool checkRegularFile(const QString &path, QString *error)
{
    // stat rather than QFileInfo: it follows links and never opens the file.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return true;
    if (error)
        *error = QStringLiteral("'%1' is not a regular file, so it cannot be read.").arg(path);
    return false;
}

#include "tools/ExportPages.h"

#include "model/MakerAddresses.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <algorithm>

namespace exportpages {

namespace {

// A settings file larger than this is no settings file of ours.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

// Where the file name of `path` begins: after its last "/" or "\".
qsizetype nameStart(const QString &path) { return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1; }

// A file name as the target of href or src: every byte outside the
// unreserved set is percent-encoded, so "#", "?", blanks and quotes stay
// part of the name.
QString linkTarget(const QString &fileName) { return QString::fromLatin1(QUrl::toPercentEncoding(fileName)); }

QString fileName(const QString &base, int k, const char *extension)
{
    const QString ext = QLatin1String(extension);
    return k > 0 ? QStringLiteral("%1_%2.%3").arg(base).arg(k).arg(ext) : QStringLiteral("%1.%2").arg(base, ext);
}

} // namespace

Destination splitDestination(const QString &path)
{
    const qsizetype start = nameStart(path);
    Destination d;
    d.folder = path.left(start);
    const QString name = path.mid(start);
    // A leading dot starts the name, not an extension: cutting there would
    // leave no base and write hidden ".htm" and ".jpg" files.
    const qsizetype dot = name.lastIndexOf(u'.');
    d.base = dot <= 0 ? name : name.left(dot);
    return d;
}

QString defaultDestination(const QString &chapterText)
{
    // Only the file name's own suffix is replaced: a dot in a folder's name
    // is no extension, and cutting there would send the export into the
    // folder above.
    const qsizetype dot = chapterText.lastIndexOf(u'.');
    if (dot <= nameStart(chapterText))
        return chapterText;
    return chapterText.left(dot + 1) + QStringLiteral("htm");
}

QString chapterTitle(const QString &chapterPath)
{
    const QString name = chapterPath.mid(nameStart(chapterPath));
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString pageFileName(const QString &base, int k) { return fileName(base, k, "htm"); }
QString pictureFileName(const QString &base, int k) { return fileName(base, k, "jpg"); }

PageSettings defaultPageSettings() { return {QStringLiteral("Quillarbor - Exported Card"), maker::supportPage()}; }

PageSettings loadPageSettings(const QString &resourceFolder)
{
    PageSettings settings = defaultPageSettings();
    const QString path = resourceFolder + QStringLiteral("export/ExportPage.ini");
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxSettingsBytes)
        return settings;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return settings;
    const QString title = file.value(QStringLiteral("Page/Title")).toString();
    const QString close = file.value(QStringLiteral("Page/CloseLink")).toString();
    if (!title.isEmpty())
        settings.title = title;
    // Only a web address: the link must never open a local file or run script.
    if (close.startsWith(u"https://") || close.startsWith(u"http://"))
        settings.closeLink = close;
    return settings;
}

QByteArray buildPage(const PageSettings &settings, const QString &chapterText, const QString &cardText,
                     const QString &base, int k, bool last)
{
    QString page;
    page += QStringLiteral("<html><head><meta charset=\"utf-8\">\r\n");
    page += QStringLiteral("<style type=text/css>TABLE{FONT-FAMILY:Arial;FONT-SIZE:11pt }P{FONT-FAMILY:Arial;"
                           "FONT-SIZE:11pt }.Title{FONT-FAMILY:Arial;FONT-SIZE:14pt;font-weight:bold}</style>\r\n");
    page += QStringLiteral("<title>%1</title></head>\r\n").arg(escaped(settings.title));
    page += QStringLiteral("<body><p align=\"center\" class=\"Title\">Chapter:<u>%1</u>&nbsp;&nbsp;Card:<u>%2</u></p>\r\n")
                .arg(escaped(chapterText), escaped(cardText));
    page += QStringLiteral("<table width=\"100%\"><tr><td>&nbsp;</td>");
    if (k > 0) {
        if (!last)
            page += QStringLiteral("<td width=130><a href=\"%1\">Next Card &gt;&gt;</a></td>")
                        .arg(linkTarget(pageFileName(base, k + 1)));
        if (k > 1)
            page += QStringLiteral("<td width=130><a href=\"%1\">&lt;&lt; Previous Card</a></td>")
                        .arg(linkTarget(pageFileName(base, k - 1)));
    }
    page += QStringLiteral("</tr></table><p>&nbsp;<br></p>\r\n");
    page += QStringLiteral("<p align=center><img src=\"%1\"></p>\r\n").arg(linkTarget(pictureFileName(base, k)));
    // Close closes the page's window by its own click handler; the maker's
    // site stands as its address only once it is published, so a page never
    // leads to a site that is not there.
    const QString address = maker::isPublished(settings.closeLink) ? escaped(settings.closeLink) : QStringLiteral("#");
    page += QStringLiteral("<p align=center><a href=\"%1\" onclick=\"window.close();return false;\">Close</a></p>\r\n")
                .arg(address);
    page += QStringLiteral("</body></html>\r\n");
    return page.toUtf8();
}

} // namespace exportpages

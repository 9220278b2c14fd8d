#pragma once
// The maker's addresses that the help windows open. One place, so that a
// change of web site is one edit.
//
// The maker's site is not published yet: its host is under ".example",
// which never resolves. Every link to it is shown greyed with
// notPublishedReason() as its tip, so no control leads nowhere; once the
// addresses are real, isPublished() lets the links work again.
#include <QString>
#include <QUrl>

namespace maker {

inline QString siteAddress() { return QStringLiteral("https://www.tarnwickworks.example/quillarbor/"); }
inline QString supportPage() { return siteAddress() + QStringLiteral("support/"); }
inline QString licencePage() { return siteAddress() + QStringLiteral("licence/"); }
inline QString contactAddress() { return QStringLiteral("mailto:contact@tarnwickworks.example"); }
inline QString memoryPage() { return siteAddress() + QStringLiteral("memory/"); }
// The page on screens set to another resolution (the start-up screen check).
inline QString screenResolutionPage() { return siteAddress() + QStringLiteral("OtherResolutionSettings.asp"); }

// False for an address on a host that cannot exist (".example", ".invalid",
// the reserved names) and for one that is no address at all.
inline bool isPublished(const QString &address)
{
    const QUrl url(address);
    QString host = url.scheme() == u"mailto" ? url.path().section(u'@', -1) : url.host();
    host = host.toLower();
    if (host.isEmpty())
        return false;
    for (const char *reserved : {".example", ".invalid", ".test", ".localhost"})
        if (host.endsWith(QLatin1String(reserved)) || host == QLatin1String(reserved + 1))
            return false;
    return true;
}

inline QString notPublishedReason()
{
    return QStringLiteral("The maker's web site is not published yet, so this link leads nowhere.");
}

} // namespace maker

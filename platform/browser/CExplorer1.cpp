#include "platform/browser/CExplorer1.h"

#include "platform/system/Shell.h"

#include <QFileInfo>

namespace platform {

CExplorer1::CExplorer1(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &CExplorer1::followLink);
}

CExplorer1::~CExplorer1() = default;

bool CExplorer1::Create(const QString &windowName, const QRect &rect, QWidget *parent, int id)
{
    setParent(parent);
    setObjectName(windowName);
    setGeometry(rect);
    m_id = id;
    show();
    return true;
}

bool CExplorer1::Navigate(const QString &target)
{
    if (Shell::isAddress(target)) {
        Shell::instance().openUrl(Shell::urlFor(target));
        return false;
    }
    const QUrl asUrl(target);
    const QString path = asUrl.isLocalFile() ? asUrl.toLocalFile() : Shell::localPath(target);
    const QFileInfo info(path);
    if (!info.exists()) {
        showProblem(tr("The page \"%1\" cannot be found.").arg(path));
        return false;
    }
    if (!info.isFile()) {
        showProblem(tr("\"%1\" is not a page.").arg(path));
        return false;
    }
    if (info.suffix().compare(QLatin1String("swf"), Qt::CaseInsensitive) == 0) {
        showProblem(tr("Flash content cannot be shown on Linux."));
        return false;
    }
    if (info.size() > kMaxPageBytes) {
        showProblem(tr("The page \"%1\" is too large to show.").arg(path));
        return false;
    }
    setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    return true;
}

void CExplorer1::ShowHtml(const QString &html, const QUrl &base)
{
    document()->setBaseUrl(base);
    setHtml(html);
}

void CExplorer1::showProblem(const QString &text)
{
    setPlainText(text);
}

void CExplorer1::followLink(const QUrl &url)
{
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
        url.scheme() == QLatin1String("mailto") || url.scheme() == QLatin1String("ftp")) {
        Shell::instance().openUrl(url);
        return;
    }
    if (url.isRelative() && url.path().isEmpty() && !url.fragment().isEmpty()) {
        scrollToAnchor(url.fragment());
        return;
    }
    const QUrl resolved = source().isValid() ? source().resolved(url) : document()->baseUrl().resolved(url);
    if (resolved.isLocalFile())
        Navigate(resolved.toLocalFile());
}

} // namespace platform

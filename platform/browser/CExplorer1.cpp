/*
 * Shows local pages and given HTML in a text browser and passes web addresses to the Shell. A
 * clicked link reaches followLink, which hands local files to Navigate; Navigate checks the file
 * and calls setSource, which comes back through loadResource for the page's text. The loader's
 * verdict travels back in m_pageRefusal. Refusals appear as plain text in the view itself.
 */
#include "platform/browser/CExplorer1.h"

#include "platform/system/Shell.h"

#include <QFileInfo>

namespace platform {

CExplorer1::CExplorer1(QWidget *parent) : QTextBrowser(parent)
{
    // With the browser's own link handling off, a click only emits anchorClicked, and followLink
    // alone decides where it leads.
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
    // An address opens outside this view, so the result is false although nothing went wrong: true
    // means a page is shown here.
    if (Shell::isAddress(target)) {
        Shell::instance().openUrl(Shell::urlFor(target));
        return false;
    }
    const QUrl asUrl(target);
    const QString path = asUrl.isLocalFile() ? asUrl.toLocalFile() : Shell::localPath(target);
    // The quick answers first, from the file's stat alone; the loader reads
    // the page and checks it again (it may have changed in between).
    using Refusal = PageResourceLoader::Refusal;
    const QFileInfo info(path);
    if (!info.exists()) {
        showProblem(PageResourceLoader::refusalText(Refusal::Missing, path));
        return false;
    }
    if (!info.isFile()) {
        showProblem(PageResourceLoader::refusalText(Refusal::NotAFile, path));
        return false;
    }
    if (info.suffix().compare(QLatin1String("swf"), Qt::CaseInsensitive) == 0) {
        showProblem(tr("Flash content cannot be shown on Linux."));
        return false;
    }
    if (info.size() > m_resources.limits().pageBytes) {
        showProblem(PageResourceLoader::refusalText(Refusal::TooLarge, path));
        return false;
    }
    // Reset before setSource, which runs loadResource before it returns; otherwise the refusal of
    // an earlier page could be taken for this one's.
    m_pageRefusal = Refusal::None;
    setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    return m_pageRefusal == Refusal::None;
}

void CExplorer1::ShowHtml(const QString &html, const QUrl &base)
{
    m_resources.beginPage();
    using Refusal = PageResourceLoader::Refusal;
    Refusal refusal = Refusal::None;
    const QString shown = m_resources.fitText(html, false, &refusal);
    if (refusal != Refusal::None) {
        document()->setBaseUrl(QUrl());
        showProblem(PageResourceLoader::refusalText(refusal, QString()));
        return;
    }
    // The base must be set before setHtml, as parsing already asks loadResource for linked style
    // sheets, and their relative names resolve against it.
    document()->setBaseUrl(base);
    setHtml(shown);
}

QVariant CExplorer1::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::HtmlResource || type == QTextDocument::MarkdownResource)
        return m_resources.loadPage(name, type == QTextDocument::MarkdownResource, &m_pageRefusal);
    // A picture or style sheet: its name comes resolved against the page
    // when the page has a place; one that is still relative has none to be
    // read from (never the program's working folder).
    QUrl url = document()->baseUrl().resolved(name);
    if (url.isRelative() && source().isValid())
        url = source().resolved(name);
    return m_resources.loadResource(type, url);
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
    // A bare "#part" stays on the page and only scrolls, with no reload.
    if (url.isRelative() && url.path().isEmpty() && !url.fragment().isEmpty()) {
        scrollToAnchor(url.fragment());
        return;
    }
    const QUrl resolved = source().isValid() ? source().resolved(url) : document()->baseUrl().resolved(url);
    // A link that resolves to anything but a local file has no effect here.
    if (resolved.isLocalFile())
        Navigate(resolved.toLocalFile());
}

} // namespace platform

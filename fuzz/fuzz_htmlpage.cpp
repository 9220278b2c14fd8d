// The HTML view's page loading over any bytes: a page read through the
// bounded loader, checked for nesting and, when it passes, laid out by Qt's
// engine with every picture and style sheet it names taken through the same
// loader, from a folder that holds a picture, a style sheet, a FIFO and the
// page itself. The first byte picks the entry: bit 0 clear, the rest is a
// page (bit 1 set: Markdown); bit 0 set, the rest is a picture (bit 1 clear)
// or a style sheet (bit 1 set). Nothing may block, no result may be null,
// and nothing read may pass the caps.
#include "platform/browser/HtmlNesting.h"
#include "platform/browser/PageResourceLoader.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdlib>
#include <sys/stat.h>

using platform::PageResourceLoader;

namespace {

// A document that reads as the view does: only through the loader.
class LoaderDocument final : public QTextDocument
{
public:
    explicit LoaderDocument(PageResourceLoader &loader) : m_loader(loader) {}

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        const QVariant got = m_loader.loadResource(type, name);
        if (got.isNull())
            std::abort(); // a null would let the engine read the file itself
        return got;
    }

private:
    PageResourceLoader &m_loader;
};

QTemporaryDir *g_folder = nullptr;

QString inFolder(const QString &name) { return g_folder->path() + u'/' + name; }

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes);
}

void checkWithinCaps(const PageResourceLoader &loader)
{
    if (loader.bytesRead() > loader.limits().totalBytes)
        std::abort();
}

void loadPage(PageResourceLoader &loader, const QByteArray &bytes, bool markdown)
{
    const QString path = inFolder(markdown ? QStringLiteral("page.md") : QStringLiteral("page.htm"));
    writeFile(path, bytes);
    PageResourceLoader::Refusal refusal = PageResourceLoader::Refusal::None;
    const QString text = loader.loadPage(QUrl::fromLocalFile(path), markdown, &refusal);
    checkWithinCaps(loader);
    if (refusal != PageResourceLoader::Refusal::None && refusal != PageResourceLoader::Refusal::TooDeep)
        std::abort(); // a regular file within the page cap is always read
    // What goes to the engine is within both nesting caps and the caps on
    // its cells and tags; its text may pass its cap by the line that says
    // where the page was cut.
    const PageResourceLoader::Limits &limits = loader.limits();
    const platform::HtmlNesting caps{limits.depth, limits.tableDepth};
    const platform::LayoutCaps layout{limits.cellWork, limits.tags + 8, limits.text + 200};
    platform::HtmlCut cut;
    const platform::HtmlNesting nesting = markdown ? platform::markdownNesting(text, caps, layout, &cut)
                                                   : platform::htmlNesting(text, caps, layout, &cut);
    if (refusal == PageResourceLoader::Refusal::None &&
        (nesting.elements > caps.elements || nesting.tables > caps.tables || cut.at >= 0))
        std::abort();
    LoaderDocument document(loader);
    document.setBaseUrl(QUrl::fromLocalFile(g_folder->path() + u'/'));
    if (markdown)
        document.setMarkdown(text);
    else
        document.setHtml(text);
    document.setTextWidth(400);
    document.documentLayout()->documentSize();
    checkWithinCaps(loader);
}

void loadResource(PageResourceLoader &loader, const QByteArray &bytes, bool styleSheet)
{
    const QString path = inFolder(QStringLiteral("resource"));
    writeFile(path, bytes);
    loader.beginPage();
    const int type = styleSheet ? QTextDocument::StyleSheetResource : QTextDocument::ImageResource;
    const QVariant got = loader.loadResource(type, QUrl::fromLocalFile(path));
    if (got.isNull())
        std::abort();
    checkWithinCaps(loader);
    if (!styleSheet) {
        const QSize size = got.userType() == QMetaType::QPixmap ? got.value<QPixmap>().size() : got.value<QImage>().size();
        if (size.isEmpty() || qint64(size.width()) * size.height() > loader.limits().imagePixels)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static QTemporaryDir folder;
    g_folder = &folder;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.save(inFolder(QStringLiteral("a.png")));
    writeFile(inFolder(QStringLiteral("s.css")), "p { color: red } @import url(s.css); @import url(pipe);");
    ::mkfifo(QFile::encodeName(inFolder(QStringLiteral("pipe"))).constData(), 0600);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Caps small enough for the fuzzer's inputs to reach them.
    PageResourceLoader::Limits limits;
    limits.resourceBytes = 2048;
    limits.totalBytes = 8192;
    limits.resources = 16;
    limits.imagePixels = 64 * 64;
    limits.totalPixels = 128 * 128;
    PageResourceLoader loader(limits);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool second = data[0] & 2;
    if (data[0] & 1)
        loadResource(loader, bytes, second);
    else
        loadPage(loader, bytes, second);
    return 0;
}

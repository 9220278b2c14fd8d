#include "platform/browser/PageResourceLoader.h"

#include "platform/browser/HtmlNesting.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStringDecoder>
#include <QTextDocument>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

constexpr qint64 kChunkBytes = 64 * 1024;

// The sign the engine itself shows for a picture it cannot find, so that a
// refused picture looks like a missing one.
const QImage &missingPicture()
{
    static const QImage picture = [] {
        QImage own(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        if (!own.isNull())
            return own;
        QImage drawn(16, 16, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setPen(Qt::gray);
        painter.drawRect(1, 1, 13, 13);
        return drawn;
    }();
    return picture;
}

bool onGuiThread()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The engine draws pixmaps on the user-interface thread and images elsewhere.
QVariant pictureVariant(const QImage &image)
{
    if (onGuiThread())
        return QPixmap::fromImage(image);
    return image;
}

// The payload of a data: URL, as the engine decodes it.
std::optional<QByteArray> dataUrlPayload(const QUrl &url)
{
    const QByteArray whole = url.path(QUrl::FullyEncoded).toLatin1();
    const qsizetype comma = whole.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray payload = QByteArray::fromPercentEncoding(whole.mid(comma + 1));
    if (whole.left(comma).toLower().endsWith(";base64"))
        return QByteArray::fromBase64(payload);
    return payload;
}

// Whether an SVG picture draws from itself alone. Qt's SVG reader opens
// every file an element names (an <image> of a path, however the picture
// came), past every check of this loader: a FIFO there blocks the window for
// good. So a picture that names anything but a place inside itself ("#id")
// or bytes of its own (a data: URL) is refused, as is a compressed one,
// whose names cannot be seen without unpacking it, and one that is not
// well-formed XML. It is read as Qt's reader reads it, without namespaces,
// so that "xlink:href" and any other spelling of the name are seen.
bool svgIsSelfContained(const QByteArray &bytes)
{
    if (bytes.startsWith("\x1f\x8b"))
        return false;
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute &attribute : xml.attributes()) {
            if (!attribute.qualifiedName().endsWith(QLatin1String("href"), Qt::CaseInsensitive))
                continue;
            const QStringView target = attribute.value().trimmed();
            if (!target.startsWith(u'#') && !target.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
                return false;
        }
    }
    return !xml.hasError();
}

QString messagePage(const QString &text)
{
    return QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace

PageResourceLoader::FileBytes PageResourceLoader::readRegularFile(const QString &path, qint64 cap)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0)
        return {{}, Refusal::Missing};
    if (!S_ISREG(st.st_mode))
        return {{}, Refusal::NotAFile};
    if (st.st_size > cap)
        return {{}, Refusal::TooLarge};
    const Fd fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return {{}, Refusal::Unreadable};
    if (::fstat(fd.get(), &st) != 0)
        return {{}, Refusal::Unreadable};
    if (!S_ISREG(st.st_mode))
        return {{}, Refusal::NotAFile};
    if (st.st_size > cap)
        return {{}, Refusal::TooLarge};
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    for (;;) {
        const qint64 room = std::min(kChunkBytes, cap + 1 - bytes.size());
        const qsizetype before = bytes.size();
        bytes.resize(before + qsizetype(room));
        const ssize_t got = ::read(fd.get(), bytes.data() + before, size_t(room));
        if (got < 0 && errno == EINTR) {
            bytes.resize(before);
            continue;
        }
        if (got < 0)
            return {{}, Refusal::Unreadable};
        bytes.resize(before + got);
        if (bytes.size() > cap)
            return {{}, Refusal::TooLarge}; // it grew since its stat
        if (got == 0)
            return {bytes, Refusal::None};
    }
}

QString PageResourceLoader::refusalText(Refusal refusal, const QString &path)
{
    if (path.isEmpty())
        return refusal == Refusal::TooDeep ? QStringLiteral("The page is too deeply nested to show.")
                                           : QStringLiteral("The page cannot be shown.");
    switch (refusal) {
    case Refusal::Missing:
        return QStringLiteral("The page \"%1\" cannot be found.").arg(path);
    case Refusal::NotAFile:
        return QStringLiteral("\"%1\" is not a page.").arg(path);
    case Refusal::TooLarge:
    case Refusal::PageFull:
        return QStringLiteral("The page \"%1\" is too large to show.").arg(path);
    case Refusal::TooDeep:
        return QStringLiteral("The page \"%1\" is too deeply nested to show.").arg(path);
    case Refusal::Unreadable:
    case Refusal::None:
        break;
    }
    return QStringLiteral("The page \"%1\" cannot be read.").arg(path);
}

PageResourceLoader::PageResourceLoader(Limits limits) : m_limits(limits) {}

void PageResourceLoader::beginPage()
{
    m_cut = false;
    m_bytes = 0;
    m_pixels = 0;
    m_resources = 0;
    m_refusals = 0;
}

QString PageResourceLoader::loadPage(const QUrl &url, bool markdown, Refusal *refusal)
{
    beginPage();
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    const FileBytes page = url.isLocalFile()
                               ? readRegularFile(path, std::min(m_limits.pageBytes, m_limits.totalBytes))
                               : FileBytes{{}, Refusal::Missing};
    Refusal why = page.refusal;
    QString text;
    if (why == Refusal::None) {
        m_bytes += page.bytes.size();
        if (markdown) {
            text = QString::fromUtf8(page.bytes);
        } else {
            QStringDecoder decode(QStringConverter::encodingForHtml(page.bytes).value_or(QStringConverter::Utf8));
            text = decode(page.bytes);
        }
        text = fitText(text, markdown, &why);
    }
    if (refusal)
        *refusal = why;
    return why == Refusal::None ? text : messagePage(refusalText(why, path));
}

QString PageResourceLoader::cutText()
{
    return QStringLiteral("The page is cut here: the rest is more than can be shown.");
}

QString PageResourceLoader::fitText(const QString &text, bool markdown, Refusal *refusal)
{
    const HtmlNesting caps{m_limits.depth, m_limits.tableDepth};
    HtmlCut cut;
    const LayoutCaps layout{m_limits.cellWork, m_limits.tags, m_limits.text};
    const HtmlNesting nesting =
        markdown ? markdownNesting(text, caps, layout, &cut) : htmlNesting(text, caps, layout, &cut);
    const bool tooDeep = nesting.elements > caps.elements || nesting.tables > caps.tables;
    if (refusal)
        *refusal = tooDeep ? Refusal::TooDeep : Refusal::None;
    if (tooDeep)
        return {};
    m_cut = cut.at >= 0;
    if (!m_cut)
        return text;
    if (markdown)
        return text.left(cut.at) + QStringLiteral("\n\n") + cutText() + u'\n';
    return text.left(cut.at) + cut.closing + QStringLiteral("<hr><p><i>%1</i></p>").arg(cutText().toHtmlEscaped());
}

PageResourceLoader::FileBytes PageResourceLoader::take(const QUrl &url, qint64 cap)
{
    if (m_resources >= m_limits.resources)
        return {{}, Refusal::PageFull};
    ++m_resources;
    const qint64 left = std::max<qint64>(0, m_limits.totalBytes - m_bytes);
    FileBytes got;
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        // The bytes are in the page already; they count all the same, so
        // that a page cannot multiply them.
        const std::optional<QByteArray> payload = dataUrlPayload(url);
        if (!payload)
            got.refusal = Refusal::Unreadable;
        else if (payload->size() > cap)
            got.refusal = Refusal::TooLarge;
        else if (payload->size() > left)
            got.refusal = Refusal::PageFull;
        else
            got.bytes = *payload;
    } else if (url.isLocalFile()) {
        got = readRegularFile(url.toLocalFile(), std::min(cap, left));
        if (got.refusal == Refusal::TooLarge && left < cap)
            got.refusal = Refusal::PageFull;
    } else {
        got.refusal = Refusal::Missing; // nothing is fetched from the network
    }
    m_bytes += got.bytes.size();
    return got;
}

QVariant PageResourceLoader::loadResource(int type, const QUrl &url)
{
    if (type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource)
        return refusedResource(type);
    const FileBytes got = take(url, m_limits.resourceBytes);
    if (got.refusal != Refusal::None)
        return refusedResource(type);
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(got.bytes);
    return loadImage(got.bytes);
}

QVariant PageResourceLoader::loadImage(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader picks its format by the bytes, whatever the name says.
    if (reader.format().startsWith("svg") && !svgIsSelfContained(bytes))
        return refusedResource(QTextDocument::ImageResource);
    // The size from the picture's header, before a pixel is decoded: a
    // small file can claim a huge picture.
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (!size.isValid() || size.isEmpty() || pixels > m_limits.imagePixels ||
        pixels > m_limits.totalPixels - m_pixels)
        return refusedResource(QTextDocument::ImageResource);
    const QImage image = reader.read();
    if (image.isNull() || qint64(image.width()) * image.height() > pixels)
        return refusedResource(QTextDocument::ImageResource);
    m_pixels += pixels;
    return pictureVariant(image);
}

QVariant PageResourceLoader::refusedResource(int type)
{
    ++m_refusals;
    if (type == QTextDocument::ImageResource)
        return pictureVariant(missingPicture());
    if (type == QTextDocument::StyleSheetResource)
        return QString();
    return QByteArray();
}

} // namespace platform

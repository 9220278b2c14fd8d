#pragma once
// Everything an HTML view takes from the disk for a page: the page itself
// and what it refers to (pictures, style sheets). Pages come from outside
// (the tutorials, the installer's pages, the help, exported cards, pages a
// learner links to), so nothing they name is trusted: only regular files
// are read, refused before they are opened when they are anything else (a
// FIFO would block the window for good, a device such as /dev/zero would
// fill the memory), each file has a cap, and so has the whole of a page with
// all it refers to. A page nested deeper than the HTML engine can lay out in
// good time (a few thousand elements, or a handful of tables in tables) is
// refused before the engine sees it; one with more table cells, tags or
// text than it lays out in a second or so is cut there, with a line saying
// so. A picture is
// decoded from the bytes the loader read; an SVG picture that names any file
// or address of its own (which Qt's SVG reader would open itself, a FIFO
// among them) is refused.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QVariant>

namespace platform {

// What one page may take in.
struct PageLimits
{
    qint64 pageBytes = 16 * 1024 * 1024;    // the page itself
    qint64 resourceBytes = 8 * 1024 * 1024; // one picture or style sheet
    qint64 totalBytes = 32 * 1024 * 1024;   // the page with all it refers to
    int resources = 1000;                   // pictures and style sheets of one page
    qint64 imagePixels = 4096 * 4096;       // one picture, decoded
    qint64 totalPixels = 32 * 1024 * 1024;  // all of a page's pictures, decoded
    int depth = 100;                        // nesting of elements
    int tableDepth = 8;                     // nesting of tables in tables
    qint64 cellWork = 8000;                 // table cells and rows, each as cellWork() weighs it
    qint64 tags = 50000;                    // tags of one page
    qint64 text = 1500 * 1000;              // characters of text of one page
};

class PageResourceLoader
{
public:
    using Limits = PageLimits;

    enum class Refusal {
        None,
        Missing,     // nothing there, or not a local file
        NotAFile,    // a folder, FIFO, device or socket
        TooLarge,    // over its own cap
        PageFull,    // over what is left of the page's budget
        Unreadable,  // could not be opened or read, or not a picture
        TooDeep,     // nested past the cap
    };

    struct FileBytes
    {
        QByteArray bytes;
        Refusal refusal = Refusal::None;
    };

    // The whole of the regular file at `path` when it holds at most `cap`
    // bytes. Anything else is refused by its stat before it is opened; the
    // file is then opened without blocking and checked again, so that a FIFO
    // or device put in its place meanwhile is refused too, and never more
    // than `cap` + 1 bytes are read, however the file grows.
    static FileBytes readRegularFile(const QString &path, qint64 cap);

    // The text the user sees for a refusal of the page `path` (a page shown
    // from its text when `path` is empty).
    static QString refusalText(Refusal refusal, const QString &path);

    explicit PageResourceLoader(Limits limits = Limits());

    const Limits &limits() const { return m_limits; }

    // A new page: its budgets start afresh.
    void beginPage();

    // Begins a new page and gives the page `url` (a local file) as text for
    // the engine, decoded as the engine decodes it. A page that is refused or nested
    // past the cap gives a short page saying why instead; `refusal` tells
    // which, when given.
    QString loadPage(const QUrl &url, bool markdown, Refusal *refusal = nullptr);

    // The text of a page as it may go to the engine: as it is, or cut where
    // its table cells, tags or text pass their caps, with cutText() below. Empty, with
    // `refusal` TooDeep, when it is nested past the caps before that.
    QString fitText(const QString &text, bool markdown, Refusal *refusal);
    // Whether the current page was cut.
    bool pageCut() const { return m_cut; }
    static QString cutText();

    // A picture or style sheet the page refers to, by its absolute URL (a
    // local file or a data: URL). Never a null variant, which would let the
    // engine read the file itself: a picture that is refused is the engine's
    // own sign for a missing picture, a style sheet that is refused is empty.
    QVariant loadResource(int type, const QUrl &url);

    // Bytes taken in for the current page, the page included.
    qint64 bytesRead() const { return m_bytes; }
    // Pictures and style sheets of the current page that were refused.
    int refusals() const { return m_refusals; }

private:
    QVariant loadImage(const QByteArray &bytes);
    QVariant refusedResource(int type);
    FileBytes take(const QUrl &url, qint64 cap);

    Limits m_limits;
    qint64 m_bytes = 0;
    qint64 m_pixels = 0;
    int m_resources = 0;
    int m_refusals = 0;
    bool m_cut = false;
};

} // namespace platform

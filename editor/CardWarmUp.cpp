#include "editor/CardWarmUp.h"

#include "model/Idea.h"
#include "model/IdeaTextRenderer.h"
#include "model/ModelServices.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/Drawing.h"
#include "platform/canvas/PixelPool.h"
#include "platform/canvas/Renderer.h"
#include "platform/system/Guard.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace platform::canvas;

namespace {

constexpr int kGuardPlace = 1203;
// The pictures' memory is touched in a few steps, each short enough for
// input that arrives meanwhile: what a card of a few hundred short ideas
// draws its texts into at the pictures' scale. A block serves pictures from
// half its size up, so the blocks come in sizes from a short line's picture
// shown at half its size to two lines of text at twice it; a single size
// left every text shorter than half of it to fresh memory, a fault a page.
struct ReserveShare
{
    qint64 blockBytes;
    qint64 bytes;
};
constexpr ReserveShare kReserve[] = {
    {32 * 1024, 4LL << 20}, {64 * 1024, 6LL << 20}, {96 * 1024, 8LL << 20},
    {128 * 1024, 8LL << 20}, {192 * 1024, 6LL << 20},
};
constexpr int kReserveSteps = int(std::size(kReserve));
// The first card's objects, texts and layouts are made on heap memory the
// process has never written, and every page of it costs a fault on its first
// write (thousands for a card of a few hundred ideas, several times the
// card's own drawing on a busy machine). The heap is grown and written here
// in a few steps and kept: what is freed stays with the process up to
// kKeptHeapBytes rather than going back to the system, so the first card
// and those after it find it ready.
constexpr int kHeapSteps = 4;
constexpr size_t kHeapBytes = 16u << 20;
constexpr size_t kHeapBlockBytes = 64 * 1024; // below the size malloc maps on its own
constexpr int kKeptHeapBytes = 64 << 20;
constexpr int kMappedFromBytes = 32 << 20; // what glibc would have grown to by itself
constexpr int kStepCount = 4 + kReserveSteps + kHeapSteps;

// Every printable ASCII character, so the glyphs most texts use are drawn
// once at the pictures' scale.
QString sampleText()
{
    QString text;
    for (char16_t c = u' '; c <= u'~'; ++c)
        text.append(QChar(c));
    return text;
}

QString newIdeaFace()
{
    const QString face = currentModelSettings().TextNewIdeaTextFontFace;
    return face.isEmpty() ? QStringLiteral("Arial") : face;
}

// The fonts of the system are listed once per process; the first list is
// the costly one (every font file is looked at). The new-idea font's engine
// and its shaping are made with it.
void prepareFonts()
{
    (void)QFontDatabase::families();
    QFont font(newIdeaFace());
    font.setPointSize(std::max(1, currentModelSettings().TextNewIdeaTextSize));
    (void)QFontMetricsF(font).horizontalAdvance(sampleText());
}

// Keeps freed heap memory in the process (see kKeptHeapBytes) and allocates
// and writes a share of the heap's reserve into `blocks`.
void growHeap(std::vector<void *> &blocks)
{
#ifdef __GLIBC__
    if (blocks.empty()) {
        mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
        mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
    }
    for (size_t i = 0; i < kHeapBytes / kHeapBlockBytes / kHeapSteps; ++i) {
        void *block = std::malloc(kHeapBlockBytes);
        if (!block)
            return;
        PixelPool::touch(block, kHeapBlockBytes);
        blocks.push_back(block);
    }
#else
    (void)blocks;
#endif
}

void freeBlocks(std::vector<void *> &blocks)
{
    for (void *block : blocks)
        std::free(block);
    blocks.clear();
}

} // namespace

// A card of its own for the warm-up: one idea's shape, the picture slot
// beside it and an arrow, as a card shows them.
struct CardWarmUp::WarmUpCard
{
    platform::CMetaDraw canvas;
    Idea idea;
    int shape = 0;
    int slot = 0;

    WarmUpCard()
    {
        shape = canvas.AddObject(kTypeRoundedRectangle, 10, 10, 230, 45);
        canvas.SetFillColor(0xA0E0FF);
        slot = canvas.AddObject(kTypeRectangle, 14, 14, 15, 15);
        idea.SetHandles(shape, slot);
        const int arrow = canvas.AddObject(kTypeCurve, 60, 45, 160, 150);
        canvas.SetCurrentHandle(arrow);
        canvas.SetObjectPoints(0, 4, {{60, 45}, {80, 90}, {130, 120}, {160, 150}});
        canvas.SetLineEndStyle(1, kLineEndArrow);
        canvas.SetLineEndLength(1, 6);
        canvas.SetLineEndWidth(1, 6);
    }
};

namespace {

using WarmUpCard = CardWarmUp::WarmUpCard;

// The text through the program's own renderer and the hidden control it
// keeps: its first layout, the RTF reader for a rich text, the glyphs at the
// pictures' scale. The picture goes into the warm-up card's slot.
void renderText(WarmUpCard &card, const QString &text)
{
    IdeaTextRenderer *renderer = IdeaTextRenderer::instance();
    if (!renderer)
        return;
    card.idea.SetText(text);
    card.idea.setTextArea(0, 0); // measured, as a new idea's text is
    QImage picture;
    platform::COLORREF background = 0;
    if (renderer->RenderIdeaText(card.idea, card.canvas, picture, background))
        card.idea.SetTextPicture(card.canvas, picture, background, true);
}

QString richSample();

// The renderer's share of a card's pictures made on a thread of its own: the
// thread, its document and its fonts and glyphs at the pictures' scale are
// made for a few ideas here (plain and rich texts), rather than on the first
// card's open. The pictures go nowhere.
void prepareShared(WarmUpCard &card)
{
    IdeaTextRenderer *renderer = IdeaTextRenderer::instance();
    if (!renderer)
        return;
    constexpr int kIdeas = 8; // enough for the renderer to share them
    std::vector<std::unique_ptr<Idea>> ideas;
    QList<Idea *> asked;
    for (int i = 0; i < kIdeas; ++i) {
        auto idea = std::make_unique<Idea>();
        idea->SetHandles(card.shape, card.slot);
        idea->SetText(QString::number(i) + (i % 2 ? richSample() : sampleText()));
        asked.append(idea.get());
        ideas.push_back(std::move(idea));
    }
    renderer->prepareIdeaTexts(asked, card.canvas);
    renderer->prepareIdeaTexts({}, card.canvas); // nothing of them is kept
}

QString richSample()
{
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 %1;}}{\\colortbl;\\red200\\green0\\blue0;}"
                          "\\f0\\fs24 \\b %2\\b0 \\i %2\\i0 \\cf1 %2\\cf0\\par}")
        .arg(newIdeaFace(), sampleText().remove(u'\\').remove(u'{').remove(u'}'));
}

// The renderer's paths for a shown card at the screen's ratio: the scaled
// picture, the filled shape and the anti-aliased arrow; then the same
// drawing through its stored bytes, so the picture codec is ready too.
void renderCard(WarmUpCard &card)
{
    const double ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    for (const double zoom : {1.0, 1.5}) {
        QImage frame(QSize(240, 160) * (ratio * zoom), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        PictureCache pictures;
        StrokeCache strokes;
        RenderOptions options;
        options.source = Bounds{0, 0, 240, 160};
        options.zoom = zoom;
        options.pictures = &pictures;
        options.strokes = &strokes;
        Renderer::render(card.canvas.drawing(), painter, options);
    }
    QByteArray stored;
    card.canvas.SetCurrentHandle(kWholeDrawing);
    if (!card.canvas.SaveObjects(stored, kSaveAll, kFormatDrawing))
        return;
    platform::CMetaDraw again;
    if (again.LoadObjects(stored, 0, kFormatDrawing) != 1)
        return;
    QImage frame(QSize(240, 160), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    RenderOptions options;
    options.source = Bounds{0, 0, 240, 160};
    Renderer::render(again.drawing(), painter, options); // decodes the stored picture
}

} // namespace

CardWarmUp::CardWarmUp(QObject *parent) : QObject(parent) {}

CardWarmUp::~CardWarmUp() { freeBlocks(m_heap); }

bool CardWarmUp::isDone() const { return m_next >= kStepCount; }

void CardWarmUp::start()
{
    if (isDone() || m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        m_queued = false;
        runNext();
        start();
    });
}

void CardWarmUp::runAll()
{
    while (!isDone())
        runNext();
}

// The warm-up card lives from the first text step to the drawing step.
void CardWarmUp::runNext()
{
    if (isDone())
        return;
    const int step = m_next++;
    platform::guarded(kGuardPlace, [&] {
        switch (step) {
        case 0: prepareFonts(); break;
        case 1:
            m_card = std::make_unique<WarmUpCard>();
            renderText(*m_card, sampleText());
            break;
        case 2:
            if (m_card) {
                renderText(*m_card, richSample());
                prepareShared(*m_card);
            }
            break;
        case 3:
            if (m_card)
                renderCard(*m_card);
            m_card.reset();
            break;
        default:
            if (step < 4 + kReserveSteps) {
                // The pool grows by a share a step, up to the whole reserve;
                // what it already keeps counts towards it.
                qint64 upTo = 0;
                for (int share = 0; share <= step - 4; ++share)
                    upTo += kReserve[share].bytes;
                PixelPool::reserve(upTo, kReserve[step - 4].blockBytes);
                break;
            }
            growHeap(m_heap);
            if (step == kStepCount - 1)
                freeBlocks(m_heap); // written and free, for the first card
            break;
        }
    });
}

#include "editor/IdeaTextCapture.h"

#include "model/Idea.h"
#include "model/ModelServices.h"
#include "platform/canvas/CMetaDraw.h"

#include <QSemaphore>
#include <QSet>
#include <QTextDocument>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Fewer pictures than this are made on the program's thread alone: the
// hand-over to the helper would cost about what it spares.
constexpr qsizetype kWorthSharing = 8;

} // namespace

// A thread of its own that makes pictures in a document of its own, as the
// capture makes them in its document; the document, and the thread's fonts
// and glyphs, are kept from card to card.
class IdeaTextCapture::Helper
{
public:
    explicit Helper(std::unique_ptr<QTextDocument> doc) : m_doc(doc.release())
    {
        m_doc->moveToThread(&m_thread);
        m_thread.start();
    }
    ~Helper()
    {
        m_doc->deleteLater(); // on its own thread, once what was posted has run
        m_thread.quit();
        m_thread.wait();
    }
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

    // Runs `job` with the document on the thread, after what was posted
    // before; false when it could not be posted.
    bool post(std::function<void(QTextDocument &)> job)
    {
        return QMetaObject::invokeMethod(
            m_doc, [doc = m_doc, job = std::move(job)] { job(*doc); }, Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    QTextDocument *m_doc;
};

namespace {

// What prepareIdeaTexts makes: each job is taken by whichever thread is free
// first, so a thread that is held up leaves its share to the other. Shared
// with the helper, which may start after this thread has taken every job.
struct PictureBatch
{
    struct Job
    {
        DlgOffscreenCapture::IdeaLook look; // as asked for: the rendering may measure a copy
        QImage picture;
        platform::COLORREF background = 0;
        int right = 0;
        int bottom = 0;
    };
    std::vector<Job> jobs;
    std::atomic<std::size_t> next{0};
    QSemaphore madeThere;        // one for each job the helper took, once it is done
    std::exception_ptr failure; // what the helper threw, written before its release

    // The next job for the calling thread, or null when all are taken.
    Job *take()
    {
        const std::size_t i = next++;
        return i < jobs.size() ? &jobs[i] : nullptr;
    }
    template <typename Render>
    static void make(Job &job, Render render)
    {
        DlgOffscreenCapture::IdeaLook look = job.look;
        job.picture = render(look, job.background);
        job.right = look.right;
        job.bottom = look.bottom;
    }
};

} // namespace

IdeaTextCapture::IdeaTextCapture() = default;
IdeaTextCapture::~IdeaTextCapture() = default;

DlgOffscreenCapture::Settings IdeaTextCapture::currentSettings()
{
    const ModelSettings settings = currentModelSettings();
    DlgOffscreenCapture::Settings s;
    if (!settings.TextNewIdeaTextFontFace.isEmpty())
        s.newIdeaFontFace = settings.TextNewIdeaTextFontFace;
    if (settings.TextNewIdeaTextSize > 0)
        s.newIdeaFontSize = settings.TextNewIdeaTextSize;
    s.newIdeaFontColor = settings.TextNewIdeaTextFontColor & 0xFFFFFF;
    s.resizableEdge = settings.ResizableEdgeToEditTextTF;
    return s;
}

DlgOffscreenCapture &IdeaTextCapture::capture()
{
    // One hidden control serves every idea; it is made again only when the
    // settings it was made with have changed.
    const DlgOffscreenCapture::Settings s = currentSettings();
    const bool same = m_capture && s.newIdeaFontFace == m_settings.newIdeaFontFace
                      && s.newIdeaFontSize == m_settings.newIdeaFontSize
                      && s.newIdeaFontColor == m_settings.newIdeaFontColor && s.resizableEdge == m_settings.resizableEdge;
    if (!same) {
        m_helper.reset();
        m_capture = std::make_unique<DlgOffscreenCapture>(s);
        m_settings = s;
        m_rendered.clear();
        m_prepared.clear();
    }
    return *m_capture;
}

IdeaTextCapture::Key IdeaTextCapture::keyOf(const DlgOffscreenCapture::IdeaLook &look)
{
    return Key{look, DlgOffscreenCapture::PictureScale()};
}

bool IdeaTextCapture::lookOf(const Idea &idea, const platform::CMetaDraw &canvas, DlgOffscreenCapture::IdeaLook &look)
{
    // The fill is read from the shape itself: the current object is the
    // caller's (it is about to receive the picture) and stays as it was.
    const platform::canvas::CanvasObject *shape = canvas.readDrawing().find(idea.GetHandles());
    if (!shape)
        return false;
    look.text = idea.GetText();
    look.right = idea.Right();
    look.bottom = idea.Bottom();
    look.fillColor = shape->attr.fillColor;
    look.fillColor2 = shape->attr.secondFillColor;
    look.fillStyle = shape->attr.fillStyle;
    return true;
}

void IdeaTextCapture::keep(const Key &key, const Rendered &rendered)
{
    m_rendered.insert(key, new Rendered(rendered), std::max<qsizetype>(1, rendered.picture.sizeInBytes() / 1024));
}

bool IdeaTextCapture::RenderIdeaText(Idea &idea, platform::CMetaDraw &canvas, QImage &picture,
                                     platform::COLORREF &background)
{
    DlgOffscreenCapture::IdeaLook look;
    if (!lookOf(idea, canvas, look))
        return false;
    DlgOffscreenCapture &control = capture();
    const Key key = keyOf(look);
    if (const Rendered *kept = m_rendered.object(key)) {
        picture = kept->picture;
        background = kept->background;
        idea.setTextArea(kept->right, kept->bottom);
        return true;
    }
    if (const auto made = m_prepared.constFind(key); made != m_prepared.cend()) {
        const Rendered rendered = *made;
        m_prepared.erase(made);
        picture = rendered.picture;
        background = rendered.background;
        idea.setTextArea(rendered.right, rendered.bottom);
        keep(key, rendered);
        return true;
    }
    picture = control.RenderIdeaText(look, background);
    if (picture.isNull())
        return false;
    idea.setTextArea(look.right, look.bottom);
    keep(key, Rendered{picture, background, look.right, look.bottom});
    return true;
}

void IdeaTextCapture::prepareIdeaTexts(const QList<Idea *> &ideas, const platform::CMetaDraw &canvas)
{
    m_prepared.clear();
    if (ideas.size() < kWorthSharing)
        return;
    DlgOffscreenCapture &control = capture();
    auto batch = std::make_shared<PictureBatch>();
    batch->jobs.reserve(std::size_t(ideas.size()));
    // Ideas that look the same (a template's prompts) share one picture, as
    // the cache gives them when they are made one at a time.
    QSet<Key> asked;
    for (const Idea *idea : ideas) {
        DlgOffscreenCapture::IdeaLook look;
        if (!lookOf(*idea, canvas, look))
            continue;
        const Key key = keyOf(look);
        if (!m_rendered.contains(key) && !asked.contains(key)) {
            asked.insert(key);
            batch->jobs.emplace_back().look = std::move(look);
        }
    }
    if (qsizetype(batch->jobs.size()) < kWorthSharing)
        return;
    if (!m_helper)
        m_helper = std::make_unique<Helper>(control.newPictureDocument());
    const DlgOffscreenCapture::Settings settings = m_settings;
    const double scale = DlgOffscreenCapture::PictureScale();
    m_helper->post([batch, settings, scale](QTextDocument &doc) {
        while (PictureBatch::Job *job = batch->take()) {
            try {
                PictureBatch::make(*job, [&](DlgOffscreenCapture::IdeaLook &look, platform::COLORREF &background) {
                    return DlgOffscreenCapture::renderIdeaTextOn(doc, settings, look, background, scale);
                });
            } catch (...) {
                batch->failure = std::current_exception();
                batch->madeThere.release();
                return; // what is left is this thread's or made when asked for
            }
            batch->madeThere.release();
        }
    });
    std::size_t madeHere = 0;
    try {
        while (PictureBatch::Job *job = batch->take()) {
            PictureBatch::make(*job, [&](DlgOffscreenCapture::IdeaLook &look, platform::COLORREF &background) {
                return control.RenderIdeaText(look, background);
            });
            ++madeHere;
        }
    } catch (...) {
        batch->next = batch->jobs.size(); // the helper takes no more; it keeps the batch while it finishes
        throw;
    }
    batch->madeThere.acquire(int(batch->jobs.size() - madeHere));
    if (batch->failure)
        std::rethrow_exception(batch->failure);
    for (const PictureBatch::Job &job : batch->jobs)
        if (!job.picture.isNull())
            m_prepared.insert(keyOf(job.look), Rendered{job.picture, job.background, job.right, job.bottom});
}

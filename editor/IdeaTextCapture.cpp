#include "editor/IdeaTextCapture.h"

#include "model/Idea.h"
#include "model/ModelServices.h"
#include "platform/canvas/CMetaDraw.h"

#include <QSemaphore>
#include <QTextDocument>
#include <QThread>

#include <exception>
#include <functional>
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
        m_doc->deleteLater(); // on its own thread, as the thread finishes
        m_thread.quit();
        m_thread.wait();
    }
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

    // Runs `job` with the document on the thread; wait() returns once it has
    // run, and rethrows what it threw, so the program's guard reports it.
    void start(std::function<void(QTextDocument &)> job)
    {
        m_failure = nullptr;
        const bool queued = QMetaObject::invokeMethod(
            m_doc,
            [this, job = std::move(job)] {
                try {
                    job(*m_doc);
                } catch (...) {
                    m_failure = std::current_exception();
                }
                m_done.release();
            },
            Qt::QueuedConnection);
        if (!queued)
            m_done.release(); // nothing made there: each picture is made when asked for
    }
    void wait() { m_done.acquire(); }
    void rethrow() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    QThread m_thread;
    QTextDocument *m_doc;
    QSemaphore m_done;
    std::exception_ptr m_failure;
};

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
    struct Job
    {
        Key key;
        Rendered rendered;
    };
    std::vector<Job> jobs;
    jobs.reserve(std::size_t(ideas.size()));
    for (const Idea *idea : ideas) {
        DlgOffscreenCapture::IdeaLook look;
        if (lookOf(*idea, canvas, look)) {
            Key key = keyOf(look);
            if (!m_rendered.contains(key))
                jobs.push_back({std::move(key), {}});
        }
    }
    if (qsizetype(jobs.size()) < kWorthSharing)
        return;
    if (!m_helper)
        m_helper = std::make_unique<Helper>(control.newPictureDocument());
    // Each job is made from its key's look: the measured size goes into the
    // rendering, the key keeps the look as it was asked for.
    const auto make = [](Job &job, const std::function<QImage(DlgOffscreenCapture::IdeaLook &, platform::COLORREF &)> &render) {
        DlgOffscreenCapture::IdeaLook look = job.key.look;
        job.rendered.picture = render(look, job.rendered.background);
        job.rendered.right = look.right;
        job.rendered.bottom = look.bottom;
    };
    // The helper takes the second half; this thread makes the first.
    const std::size_t half = jobs.size() / 2;
    Job *const theirs = jobs.data() + half;
    const std::size_t count = jobs.size() - half;
    const DlgOffscreenCapture::Settings settings = m_settings;
    const double scale = DlgOffscreenCapture::PictureScale();
    m_helper->start([theirs, count, settings, scale, make](QTextDocument &doc) {
        for (std::size_t i = 0; i < count; ++i)
            make(theirs[i], [&](DlgOffscreenCapture::IdeaLook &look, platform::COLORREF &background) {
                return DlgOffscreenCapture::renderIdeaTextOn(doc, settings, look, background, scale);
            });
    });
    {
        // The helper writes into the jobs until it is done, whatever happens here.
        struct WaitForHelper
        {
            Helper &helper;
            ~WaitForHelper() { helper.wait(); }
        } waitForHelper{*m_helper};
        for (std::size_t i = 0; i < half; ++i)
            make(jobs[i], [&](DlgOffscreenCapture::IdeaLook &look, platform::COLORREF &background) {
                return control.RenderIdeaText(look, background);
            });
    }
    m_helper->rethrow();
    for (Job &job : jobs)
        if (!job.rendered.picture.isNull())
            m_prepared.insert(job.key, job.rendered);
}

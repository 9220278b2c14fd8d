#include "editor/IdeaTextCapture.h"

#include "model/Idea.h"
#include "model/ModelServices.h"
#include "platform/canvas/CMetaDraw.h"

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
        ++m_pending;
        const bool posted = QMetaObject::invokeMethod(
            m_doc,
            [doc = m_doc, job = std::move(job), pending = &m_pending] {
                struct Done
                {
                    std::atomic<int> *pending;
                    ~Done()
                    {
                        --*pending;
                        pending->notify_all();
                    }
                } done{pending};
                job(*doc);
            },
            Qt::QueuedConnection);
        if (!posted)
            --m_pending;
        return posted;
    }
    // Waits until what was posted has run.
    void waitIdle()
    {
        for (int pending = m_pending.load(); pending > 0; pending = m_pending.load())
            m_pending.wait(pending);
    }

private:
    QThread m_thread;
    QTextDocument *m_doc;
    std::atomic<int> m_pending{0};
};

namespace {

// What prepareIdeaTexts makes: each job is taken by whichever thread is free
// first, so a thread that is held up leaves its share to the other. Shared
// with the helper, which may start after this thread has taken every job.
// A job the helper has taken and not finished when this thread has made the
// rest is made here too, rather than waited for: on a busy machine the
// helper may be off its core for a whole time slice. Whichever finishes it
// first gives the job its picture; the other's goes unused.
struct PictureBatch
{
    struct Made
    {
        QImage picture;
        platform::COLORREF background = 0;
        int right = 0;
        int bottom = 0;
    };
    struct Job
    {
        DlgOffscreenCapture::IdeaLook look; // as asked for: the rendering may measure a copy
        Made made;
    };
    // How far the helper is with a job it took; this thread's own jobs stay open.
    enum State : int { kOpen, kHelperWriting, kHelperMade, kHelperFailed, kMadeHere };

    std::vector<Job> jobs;
    std::unique_ptr<std::atomic<int>[]> states; // one for each job, once the jobs are known
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure; // what the helper threw, written before its job says kHelperFailed

    // The next job for the calling thread, or null when all are taken.
    Job *take()
    {
        const std::size_t i = next++;
        return i < jobs.size() ? &jobs[i] : nullptr;
    }
    std::atomic<int> &stateOf(const Job &job) { return states[std::size_t(&job - jobs.data())]; }
    template <typename Render>
    static Made make(const Job &job, Render render)
    {
        DlgOffscreenCapture::IdeaLook look = job.look;
        Made made;
        made.picture = render(look, made.background);
        made.right = look.right;
        made.bottom = look.bottom;
        return made;
    }
    // The helper's picture for `job`, unless this thread made it first.
    void publish(Job &job, Made made)
    {
        std::atomic<int> &state = stateOf(job);
        int open = kOpen;
        if (!state.compare_exchange_strong(open, kHelperWriting))
            return;
        job.made = std::move(made);
        state.store(kHelperMade, std::memory_order_release);
        state.notify_all();
    }
    // The helper could not make `job`: what it threw goes to this thread,
    // unless this thread has made the job itself.
    void helperFailed(Job &job, std::exception_ptr error)
    {
        std::atomic<int> &state = stateOf(job);
        int open = kOpen;
        if (!state.compare_exchange_strong(open, kHelperWriting))
            return;
        failure = std::move(error);
        state.store(kHelperFailed, std::memory_order_release);
        state.notify_all();
    }
    // Claims a job the helper took for this thread; false when the helper
    // has made it. Throws what the helper threw for it.
    bool claimHere(Job &job)
    {
        std::atomic<int> &state = stateOf(job);
        int seen = kOpen;
        while (!state.compare_exchange_strong(seen, kMadeHere)) {
            if (seen == kHelperWriting) {
                state.wait(kHelperWriting, std::memory_order_acquire); // a few stores away
                seen = kOpen;
                continue;
            }
            std::atomic_thread_fence(std::memory_order_acquire);
            if (seen == kHelperFailed)
                std::rethrow_exception(failure);
            return false;
        }
        return true;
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
    // The helper may still be finishing a picture of the last batch that
    // this thread made too; its memory is back in the pool once it is done.
    if (m_helper)
        m_helper->waitIdle();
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
    batch->states = std::make_unique<std::atomic<int>[]>(batch->jobs.size());
    if (!m_helper)
        m_helper = std::make_unique<Helper>(control.newPictureDocument());
    const DlgOffscreenCapture::Settings settings = m_settings;
    const double scale = DlgOffscreenCapture::PictureScale();
    m_helper->post([batch, settings, scale](QTextDocument &doc) {
        while (PictureBatch::Job *job = batch->take()) {
            try {
                batch->publish(*job, PictureBatch::make(*job, [&](DlgOffscreenCapture::IdeaLook &look,
                                                                   platform::COLORREF &background) {
                    return DlgOffscreenCapture::renderIdeaTextOn(doc, settings, look, background, scale);
                }));
            } catch (...) {
                batch->helperFailed(*job, std::current_exception());
                return; // what is left is this thread's or made when asked for
            }
        }
    });
    const auto renderHere = [&](DlgOffscreenCapture::IdeaLook &look, platform::COLORREF &background) {
        return control.RenderIdeaText(look, background);
    };
    std::vector<bool> madeHere(batch->jobs.size(), false);
    try {
        while (PictureBatch::Job *job = batch->take()) {
            job->made = PictureBatch::make(*job, renderHere);
            madeHere[std::size_t(job - batch->jobs.data())] = true;
        }
        // What the helper took and has not finished.
        for (std::size_t i = 0; i < batch->jobs.size(); ++i)
            if (!madeHere[i] && batch->claimHere(batch->jobs[i]))
                batch->jobs[i].made = PictureBatch::make(batch->jobs[i], renderHere);
    } catch (...) {
        batch->next = batch->jobs.size(); // the helper takes no more; it keeps the batch while it finishes
        throw;
    }
    for (const PictureBatch::Job &job : batch->jobs)
        if (!job.made.picture.isNull())
            m_prepared.insert(keyOf(job.look),
                              Rendered{job.made.picture, job.made.background, job.made.right, job.made.bottom});
}

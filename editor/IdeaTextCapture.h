#pragma once
// Puts the off-screen rich-text capture behind the card model's idea text
// renderer, reading the idea's fill from its shape on the canvas and the
// new-idea font from the settings. The program installs one at start.
#include "platform/widgets/DlgOffscreenCapture.h"
#include "model/IdeaTextRenderer.h"

#include <QCache>
#include <QHash>
#include <QHashFunctions>
#include <QString>

#include <memory>

class IdeaTextCapture final : public IdeaTextRenderer
{
public:
    IdeaTextCapture();
    ~IdeaTextCapture() override;

    // False, with no picture, when the idea has no shape on the canvas or a
    // rendering is already running.
    bool RenderIdeaText(Idea &idea, platform::CMetaDraw &canvas, QImage &picture,
                        platform::COLORREF &background) override;
    // Makes the pictures of `ideas` not yet kept, a share of them on a
    // thread of its own while this thread makes the rest: RenderIdeaText
    // then hands each out once. Few ideas are left to RenderIdeaText.
    void prepareIdeaTexts(const QList<Idea *> &ideas, const platform::CMetaDraw &canvas) override;

private:
    // A rendering: the picture, the colour behind it and the measured size.
    struct Rendered
    {
        QImage picture;
        platform::COLORREF background = 0;
        int right = 0;
        int bottom = 0;
    };
    // What a rendering depends on. Compared field by field and hashed once:
    // a key spelt out as text cost a formatting pass per number on every idea.
    struct Key
    {
        DlgOffscreenCapture::IdeaLook look;
        double scale = 1;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0) noexcept
        {
            const DlgOffscreenCapture::IdeaLook &l = key.look;
            return qHashMulti(seed, l.text, l.right, l.bottom, l.fillColor, l.fillColor2, l.fillStyle, key.scale);
        }
    };
    class Helper;
    static DlgOffscreenCapture::Settings currentSettings();
    static Key keyOf(const DlgOffscreenCapture::IdeaLook &look);
    // What the picture of `idea` is made from; false when it has no shape.
    static bool lookOf(const Idea &idea, const platform::CMetaDraw &canvas, DlgOffscreenCapture::IdeaLook &look);
    DlgOffscreenCapture &capture();
    void keep(const Key &key, const Rendered &rendered);

    std::unique_ptr<DlgOffscreenCapture> m_capture;
    DlgOffscreenCapture::Settings m_settings;
    // The same text on the same fill at the same size renders the same
    // picture: opening a card again, or another card with the same ideas,
    // takes it from here. Costs are kilobytes; cleared with the settings.
    // What it holds keeps its pool blocks from the next card, so it stays
    // within what the warm-up reserves beside one large card's pictures:
    // a larger cache only left each new card to fault in fresh memory.
    QCache<Key, Rendered> m_rendered{16 * 1024};
    // The pictures prepareIdeaTexts made, each handed out once, whatever
    // the cache above keeps; the next preparing drops what was not asked for.
    QHash<Key, Rendered> m_prepared;
    // The thread that makes a share of them, with its own document, made
    // with the hidden control and kept as long as it is.
    std::unique_ptr<Helper> m_helper;
};

// Installs an IdeaTextCapture for the lifetime of the scope.
class ScopedIdeaTextCapture
{
public:
    ScopedIdeaTextCapture() { IdeaTextRenderer::setInstance(&m_capture); }
    ~ScopedIdeaTextCapture() { IdeaTextRenderer::setInstance(nullptr); }
    ScopedIdeaTextCapture(const ScopedIdeaTextCapture &) = delete;
    ScopedIdeaTextCapture &operator=(const ScopedIdeaTextCapture &) = delete;

private:
    IdeaTextCapture m_capture;
};

#pragma once
// A hyperlink: the small "wormhole" picture attached to an idea, leading to a
// place on a card or to a web page or file that the desktop opens.
#include "model/ObjectFields.h"
#include "model/TabledObject.h"

struct UnboundCanvasEntry;

class Hyperlink : public TabledObject<Hyperlink>
{
public:
    Hyperlink();
    QString TypeName() const override { return QStringLiteral("Hyperlink"); }

    // The target. Each setter marks the hyperlink modified.
    // The target chapter's file, or the page or file the desktop opens.
    const QString &getChapterFileORWebpageName() const { return m_target; }
    void setChapterFileORWebpageName(const QString &target);
    // ChapterUID1 0: the target is a page or file, not a card.
    const CompUID &getChapterUID() const { return m_chapterUID; }
    void setChapterUID(const CompUID &uid);
    const CompUID &getCardUID() const { return m_cardUID; }
    void setCardUID(const CompUID &uid);
    std::int32_t getPtX() const { return m_ptX; }
    std::int32_t getPtY() const { return m_ptY; }
    void SetPoint(std::int32_t x, std::int32_t y);
    // 0: the view is centred on the point; 2: it is the view's top left.
    std::int32_t getWormHoleExitType() const { return m_exitType; }
    void setWormHoleExitType(std::int32_t type);

    // The stored fields: the record and the canvas data.
    static fields::Table<Hyperlink> fieldTable();

    // True when the link leads to a card rather than to a page or file.
    bool isWormhole() const { return m_chapterUID.uid1 != 0; }
    // The request that follows a wormhole ("ActivateCard" with the target
    // card and point); empty for a link to a page or file. Exit types other
    // than 0 and 2 are taken as 0, so a click always goes somewhere.
    QString followRequest() const;
    // Opens a page or file link with OpenWithShell, the one place that
    // decides what may be opened (addresses, documents; never programs) and
    // says why when it cannot. False when nothing opened.
    bool OpenTarget() const;

    // --- on the canvas
    // Draws the wormhole beside `parent` under a new UID and attaches the
    // link to it. False, with nothing left on the canvas, when it fails.
    bool DrawWormhole(CMetaDraw &canvas, CardObject &parent);
    // Draws the wormhole again, under the same UID and in place of the old
    // one, beside the idea it was last drawn for, else beside the idea of
    // its ParentUID; handle 0 when neither is there.
    int recreateOnCanvas(int which, const QRect *rect, CMetaDraw &canvas) override;
    // Makes the wormhole `picture` and its `caption` this hyperlink (the
    // adoption frame): the canvas data is read only while the target is
    // still empty, and the parent comes from the entry's Parent text.
    bool AdoptCanvasObjects(CMetaDraw &canvas, const UnboundCanvasEntry &picture, const UnboundCanvasEntry &caption);

    // The object the wormhole was last drawn for in this run; not stored,
    // not owned. It is only compared and asked for its handle while it is
    // still an object of the same card.
    const CardObject *ParentObject() const { return m_parentObject; }
    void forgetObject(const CardObject *gone) override
    {
        if (m_parentObject == gone)
            m_parentObject = nullptr;
    }

protected:
    bool loadedDataIsOwn() const override { return true; }

private:
    // Card::ReferencesToIndices and IndicesToReferences mark the link whose
    // CardUID1 holds a card position while a chapter renews its UIDs.
    friend class Card;

    bool drawBeside(CMetaDraw &canvas, int parentShape);

    // The initial values are the table's (fieldTable()).
    QString m_target;
    CompUID m_chapterUID;
    CompUID m_cardUID;
    std::int32_t m_ptX = 0;
    std::int32_t m_ptY = 0;
    std::int32_t m_exitType = 0;
    const CardObject *m_parentObject = nullptr;
    bool m_cardUIDIsPosition = false;
};

#pragma once
// A hyperlink: the small "wormhole" picture attached to an idea, leading to a
// place on a card or to a web page or file that the desktop opens.
#include "model/CardObject.h"

class Hyperlink : public CardObject
{
public:
    Hyperlink() : CardObject(KindHyperlink) {}
    QString TypeName() const override { return QStringLiteral("Hyperlink"); }

    // True when the link leads to a card rather than to a page or file.
    bool IsWormhole() const { return ChapterUID.uid1 != 0; }
    // The request that follows a wormhole ("ActivateCard" with the target
    // card and point); empty for a link to a page or file. Exit types other
    // than 0 and 2 are taken as 0, so a click always goes somewhere.
    QString FollowRequest() const;
    // Opens a page or file link through the desktop. Web and mail addresses
    // open at once; a local file only when it exists and is no program;
    // anything else after the learner confirms. False when nothing opened.
    bool OpenTarget() const;

    // --- on the canvas
    // Draws the wormhole beside `parent` and attaches the link to it.
    bool DrawWormhole(CMetaDraw &canvas, CardObject &parent);
    // Draws the wormhole again beside the idea it was last drawn for, else
    // beside the idea of its ParentUID; handle 0 when neither is there.
    int GetCanvasHandle(int which, const QRect *rect, CMetaDraw &canvas) override;

    QString ChapterFileORWebpageName;
    CompUID ChapterUID;
    CompUID CardUID;
    std::int32_t PtX = 0;
    std::int32_t PtY = 0;
    std::int32_t WormHoleExitType = 0;
    // Not stored: the object the wormhole was last drawn for in this run.
    CardObject *parentObject = nullptr;

    // While a chapter renews its UIDs: CardUID1 holds a card position.
    bool cardUIDIsPosition = false;

protected:
    void WriteOwnElements(QString &out) const override;
    void ReadElement(const QString &tag, const QString &value, LoadReport *report) override;
    void StoreOwnData(CMetaDraw &canvas) const override;
    bool LoadOwnData(CMetaDraw &canvas) override;

private:
    bool DrawBeside(CMetaDraw &canvas, int parentShape);
};

#include "model/Hyperlink.h"
#include "model/Requests.h"

#include "model/ObjectFieldWalks.h"
#include "model/SystemUtils.h"

Hyperlink::Hyperlink() : TabledObject(KindHyperlink) { fields::setInitial(*this, fieldTable()); }

fields::Table<Hyperlink> Hyperlink::fieldTable()
{
    using namespace fields;
    // In record order. The canvas data has its own order and names, and
    // keeps each UID pair as one UID text.
    static constexpr Field<Hyperlink> kFields[] = {
        // The inherited ParentUID: the idea the wormhole is attached to.
        {.tag = u"ParentUID1",
         .kind = Kind::UidPair,
         .where = InFile | InCanvasData,
         .uid = &Hyperlink::m_parentUID,
         .tag2 = u"ParentUID2",
         .canvasName = u"Parent",
         .canvasAt = 0},
        // Written escaped, read back unescaped.
        {.tag = u"ChapterFileORWebpageName",
         .kind = Kind::Text,
         .where = InFile | InCanvasData,
         .text = &Hyperlink::m_target,
         .canvasAt = 3},
        {.tag = u"CardUID1",
         .kind = Kind::UidPair,
         .where = InFile | InCanvasData,
         .uid = &Hyperlink::m_cardUID,
         .tag2 = u"CardUID2",
         .canvasName = u"CardUID",
         .canvasAt = 1},
        // ChapterUID1 0: the target is a page or file.
        {.tag = u"ChapterUID1",
         .kind = Kind::UidPair,
         .where = InFile | InCanvasData,
         .uid = &Hyperlink::m_chapterUID,
         .tag2 = u"ChapterUID2",
         .canvasName = u"ChapterUID",
         .canvasAt = 2},
        {.tag = u"PtX", .kind = Kind::Int, .where = InFile | InCanvasData, .i32 = &Hyperlink::m_ptX, .canvasName = u"X", .canvasAt = 4},
        {.tag = u"PtY", .kind = Kind::Int, .where = InFile | InCanvasData, .i32 = &Hyperlink::m_ptY, .canvasName = u"Y", .canvasAt = 5},
        // Any value is kept as read; following the link takes values other
        // than 0 and 2 as 0.
        {.tag = u"WormHoleExitType",
         .kind = Kind::Int,
         .where = InFile | InCanvasData,
         .i32 = &Hyperlink::m_exitType,
         .canvasAt = 6},
    };
    static_assert(wellFormed(kFields));
    return kFields;
}

void Hyperlink::setChapterFileORWebpageName(const QString &target) { setStored(m_target, target); }

void Hyperlink::setChapterUID(const CompUID &uid) { setStored(m_chapterUID, uid); }

void Hyperlink::setCardUID(const CompUID &uid) { setStored(m_cardUID, uid); }

void Hyperlink::SetPoint(std::int32_t x, std::int32_t y)
{
    setStored(m_ptX, x);
    setStored(m_ptY, y);
}

void Hyperlink::setWormHoleExitType(std::int32_t type) { setStored(m_exitType, type); }


QString Hyperlink::followRequest() const
{
    if (!isWormhole())
        return QString();
    requests::ActivateCard request{.cardUid = FormatCompUID(m_cardUID)};
    request.at = QPoint(m_ptX, m_ptY);
    if (m_exitType == 2)
        request.refersTo = QStringLiteral("TopLeft");
    return toRequest(request);
}

bool Hyperlink::OpenTarget() const
{
    // The target comes from a chapter file, which anyone may have written;
    // OpenWithShell is the one judge of what it may open.
    const QString target = m_target.trimmed();
    if (target.isEmpty() || isWormhole())
        return false;
    return OpenWithShell(target);
}

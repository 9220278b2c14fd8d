#include "model/Hyperlink.h"
#include "model/Requests.h"

#include "model/SystemUtils.h"
#include "model/TagText.h"
#include "platform/system/Numbers.h"

void Hyperlink::SetChapterFileORWebpageName(const QString &target)
{
    m_target = target;
    SetModified(true);
}

void Hyperlink::SetChapterUID(const CompUID &uid)
{
    m_chapterUID = uid;
    SetModified(true);
}

void Hyperlink::SetCardUID(const CompUID &uid)
{
    m_cardUID = uid;
    SetModified(true);
}

void Hyperlink::SetPoint(std::int32_t x, std::int32_t y)
{
    m_ptX = x;
    m_ptY = y;
    SetModified(true);
}

void Hyperlink::SetWormHoleExitType(std::int32_t type)
{
    m_exitType = type;
    SetModified(true);
}

void Hyperlink::WriteOwnElements(QString &out) const
{
    WriteParentElements(out);
    XmlWriteText(QStringLiteral("ChapterFileORWebpageName"), m_target, out);
    XmlWriteUInt(QStringLiteral("CardUID1"), m_cardUID.uid1, out);
    XmlWriteUInt(QStringLiteral("CardUID2"), m_cardUID.uid2, out);
    XmlWriteUInt(QStringLiteral("ChapterUID1"), m_chapterUID.uid1, out);
    XmlWriteUInt(QStringLiteral("ChapterUID2"), m_chapterUID.uid2, out);
    XmlWriteInt(QStringLiteral("PtX"), m_ptX, out);
    XmlWriteInt(QStringLiteral("PtY"), m_ptY, out);
    XmlWriteInt(QStringLiteral("WormHoleExitType"), m_exitType, out);
}

void Hyperlink::ReadElement(QStringView tag, QStringView value, LoadReport *)
{
    if (ReadParentElement(tag, value))
        return;
    if (tag == u"ChapterFileORWebpageName")
        m_target = Unescaped(value);
    else if (tag == u"CardUID1")
        m_cardUID.uid1 = ReadUInt(value);
    else if (tag == u"CardUID2")
        m_cardUID.uid2 = ReadUInt(value);
    else if (tag == u"ChapterUID1")
        m_chapterUID.uid1 = ReadUInt(value);
    else if (tag == u"ChapterUID2")
        m_chapterUID.uid2 = ReadUInt(value);
    else if (tag == u"PtX")
        m_ptX = ReadInt(value);
    else if (tag == u"PtY")
        m_ptY = ReadInt(value);
    else if (tag == u"WormHoleExitType")
        m_exitType = ReadInt(value);
}

QString Hyperlink::FollowRequest() const
{
    if (!IsWormhole())
        return QString();
    requests::ActivateCard request{FormatCompUID(m_cardUID)};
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
    if (target.isEmpty() || IsWormhole())
        return false;
    return OpenWithShell(target);
}

/*
 * Writes captured cards as <Card> records and reads a file of them back into plans from which
 * cards can be built. parse cuts the text into records, and planCard turns each into texts, grid
 * positions and parent-to-child associations. A record that is cut off, too large or malformed
 * goes to the damaged bytes instead, and reading carries on behind it where a closing tag was
 * found.
 */
#include "model/CapturedCard.h"

#include "model/TagText.h"

#include <algorithm>
#include <map>

namespace {

const QString kCard = QStringLiteral("Card");
const QString kChapterName = QStringLiteral("ChapterName");
const QString kTime = QStringLiteral("Time");
const QString kCount = QStringLiteral("Count");
const QString kMaxCx = QStringLiteral("MaxCX");
const QString kMaxCy = QStringLiteral("MaxCY");
const QString kIdea = QStringLiteral("Idea");
const QString kIdeaId = QStringLiteral("IdeaID");
const QString kChildId = QStringLiteral("ChildID");
const QString kBrotherId = QStringLiteral("BrotherID");
const QString kParentId = QStringLiteral("ParentID");
const QString kXPos = QStringLiteral("XPos");
const QString kYPos = QStringLiteral("YPos");
const QString kRtf = QStringLiteral("RTF");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

constexpr qint64 kFirstStep = 100;

void writeIdea(const CapturedIdeaRecord &idea, QString &out)
{
    out += QLatin1Char('<') + kIdea + QLatin1Char('>');
    XmlWriteInt(kIdeaId, idea.ideaId, out);
    XmlWriteInt(kChildId, idea.childId, out);
    XmlWriteInt(kBrotherId, idea.brotherId, out);
    XmlWriteInt(kParentId, idea.parentId, out);
    XmlWriteInt(kXPos, idea.xPos, out);
    XmlWriteInt(kYPos, idea.yPos, out);
    XmlWriteText(kRtf, idea.rtf, out);
    XmlWriteInt(kWidth, idea.width, out);
    XmlWriteInt(kHeight, idea.height, out);
    out += QStringLiteral("</") + kIdea + QLatin1Char('>');
}

// A number as the reader of the format takes it: 0 when it is not one, and
// cut into 32 bits.
qint64 number(QStringView text)
{
    // Clamped, not wrapped: 5000000000 becomes 2147483647, while digits too many for 64 bits fail
    // to convert and give 0. The 32-bit range keeps the position products in planCard within 64
    // bits.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    return std::clamp<qint64>(value, INT32_MIN, INT32_MAX);
}

qint64 elementNumber(QStringView idea, const QString &tag)
{
    return number(XmlGetElement(idea, tag, 0, false));
}

// An idea far off the grid lands on the card's edge instead of outside it.
int clampIntoCard(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, capturedcard::kCardDrawingSize - 1));
}

// The text of the file: UTF-8, CR LF back to LF.
QString fileText(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QByteArray toFile(const QString &text)
{
    // Expects bare LF line ends, as fileText leaves them; a CR LF passed in would come out as CR
    // CR LF.
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return crlf.toUtf8();
}

// Lays out one record's value; false when the record is malformed.
bool planCard(QStringView value, CapturedCardPlan &plan)
{
    struct Entry {
        int index;
        qint64 parentId;
    };
    // When an IdeaID repeats, the earlier idea keeps its text and position but loses its place in
    // the associations.
    std::map<qint64, Entry> ids; // IdeaID -> the idea made for it; later wins
    bool counted = false;
    plan.columnStep = kFirstStep;
    plan.rowStep = kFirstStep;
    qsizetype pos = 0, next = 0;
    QStringView tag, element;
    while (XmlNextElement(value, pos, tag, element, next)) {
        pos = next;
        if (tag == kChapterName) {
            plan.chapterPath = xmlUnescaped(element);
        } else if (tag == kCount) {
            // Exactly one Count is required, and it must precede the first Idea. Only its presence
            // matters; its value is not compared with the number of ideas.
            if (counted)
                return false;
            counted = true;
        } else if (tag == kMaxCx) {
            // The steps apply to ideas read after this element, so the sizes have to come before
            // the ideas. A MaxCX of 200 widens the columns to 300, and a MaxCY of 200 the rows to
            // 400; 40 leaves either at 100.
            const qint64 maxCx = number(element);
            if (2 * maxCx > plan.columnStep)
                plan.columnStep = maxCx * 3 / 2;
        } else if (tag == kMaxCy) {
            const qint64 maxCy = number(element);
            if (2 * maxCy > plan.rowStep)
                plan.rowStep = 2 * maxCy;
        } else if (tag == kIdea) {
            if (!counted || int(plan.rtfs.size()) >= capturedcard::kMaxIdeas)
                return false;
            // Grid positions count from 1: XPos 3 with a step of 300 lies 600 beyond the origin.
            const qint64 x = (elementNumber(element, kXPos) - 1) * plan.columnStep + capturedcard::kGridOrigin;
            const qint64 y = (elementNumber(element, kYPos) - 1) * plan.rowStep + capturedcard::kGridOrigin;
            // The index is taken before the push and is shared by rtfs and positions, which must
            // grow together.
            const int index = int(plan.rtfs.size());
            plan.rtfs.push_back(xmlUnescaped(XmlGetElement(element, kRtf, 0, false)));
            plan.positions.emplace_back(clampIntoCard(x), clampIntoCard(y));
            ids[elementNumber(element, kIdeaId)] = Entry{index, elementNumber(element, kParentId)};
        }
    }
    if (!counted)
        return false;
    // Links are resolved after the loop because a parent may follow its children in the record. A
    // ParentID that matches no idea makes no association. Pairs hold the parent's index first and
    // come in IdeaID order.
    for (const auto &[id, entry] : ids) {
        if (entry.parentId == id)
            continue; // its own parent: no association
        const auto parent = ids.find(entry.parentId);
        if (parent != ids.end())
            plan.associations.emplace_back(parent->second.index, entry.index);
    }
    return true;
}

} // namespace

// Count, MaxCX and MaxCY must stay ahead of the ideas: planCard refuses an Idea before Count and
// places each idea with the steps known so far.
QString CapturedCardRecord::toText() const
{
    QString out;
    out += QLatin1Char('<') + kCard + QLatin1Char('>');
    XmlWriteText(kChapterName, chapterName, out);
    XmlWriteInt(kTime, time, out);
    XmlWriteInt(kCount, std::int32_t(ideas.size()), out);
    XmlWriteInt(kMaxCx, maxCx, out);
    XmlWriteInt(kMaxCy, maxCy, out);
    for (const CapturedIdeaRecord &idea : ideas)
        writeIdea(idea, out);
    out += QStringLiteral("</") + kCard + QLatin1Char('>');
    return out;
}

QByteArray CapturedCardRecord::toFileBytes() const { return toFile(toText()); }

namespace capturedcard {

// Text in front of a "<Card>" that belongs to no record is skipped and appears in neither result.
CapturedCardParse parse(const QByteArray &fileBytes)
{
    CapturedCardParse result;
    const QString text = fileText(fileBytes);
    const QString open = QStringLiteral("<Card>");
    const QString close = QStringLiteral("</Card>");
    qsizetype pos = 0;
    for (;;) {
        qsizetype start = text.indexOf(open, pos);
        if (start < 0)
            break;
        const qsizetype end = text.indexOf(close, start + open.size());
        if (end < 0) {
            result.damaged += toFile(text.mid(start)); // cut off: a crash during a write
            break;
        }
        // A record starts at the last "<Card>" before its end (no record's
        // value holds one); what starts before it is a record a crash cut
        // off, kept as damaged, so that garbage in front of a good record
        // never takes it along.
        const qsizetype last = text.lastIndexOf(open, end - open.size());
        // In "<Card>ab<Card>cd</Card>" the search finds the second tag at 8, so "<Card>ab" is
        // damaged and the record starts at 8.
        if (last > start) {
            result.damaged += toFile(text.mid(start, last - start));
            start = last;
        }
        const qsizetype after = end + close.size();
        const QStringView record = QStringView(text).mid(start, after - start);
        CapturedCardPlan plan;
        // Set before planCard runs, so that a refused record can still be kept byte for byte in
        // its file form.
        plan.fileBytes = toFile(record.toString());
        // The limit counts UTF-8 bytes with CR LF line ends and is tested first, so an oversized
        // record is never laid out.
        const bool usable = plan.fileBytes.size() <= kMaxRecordBytes
                            && planCard(record.mid(open.size(), end - start - open.size()), plan);
        if (usable)
            result.cards.push_back(std::move(plan));
        else
            result.damaged += plan.fileBytes;
        pos = after;
    }
    return result;
}

} // namespace capturedcard

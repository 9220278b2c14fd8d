/*
 * Turns a layout's contents into tag-text and back. ToText writes the members out in a fixed
 * order, while fromText scans the elements by tag name, so it accepts them in another order and
 * passes over unknown tags. The expanded rows travel as one block of markup, which expandedKeys
 * splits into keys only when asked.
 */
#include "controller/LayoutFileText.h"

#include "model/TagText.h"

namespace {

// Writer and reader share these names; fromText looks for them only under tags starting with "QWR
// ", so a renamed one must keep that prefix.
const QString kTop = QStringLiteral("QWR Top");
const QString kLeft = QStringLiteral("QWR Left");
const QString kBottom = QStringLiteral("QWR Bottom");
const QString kRight = QStringLiteral("QWR Right");

// Text that is not a whole int, such as "12x" or "3000000000", gives 0 instead of failing the
// layout.
int toInt(QStringView value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString unescaped(QStringView value)
{
    QString out;
    XmlUnescape(value, out);
    return out;
}

// Gives false so a caller can return it directly; `error` may be null.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

QString LayoutContents::ToText() const
{
    QString out;
    XmlWriteInt(kTop, rect.top, out);
    XmlWriteInt(kLeft, rect.left, out);
    XmlWriteInt(kBottom, rect.bottom, out);
    XmlWriteInt(kRight, rect.right, out);
    out += QStringLiteral("\r\n");
    XmlWriteBinary(QStringLiteral("DSL"), docking.constData(), std::uint32_t(docking.size()), out);
    out += QStringLiteral("\r\n");
    // No more than the reader takes: past its limits it would refuse the
    // whole layout.
    for (const QString &path : chapterPaths.mid(0, kMaxChapters))
        XmlWriteText(QStringLiteral("chpt"), path, out);
    for (const QString &key : openCards.mid(0, kMaxOpenCards))
        XmlWriteText(QStringLiteral("OpenCard"), key, out);
    // The items are already escaped markup, so they go in raw; escaping them again would turn
    // "<E>" into "&lE>".
    if (!expandedItems.isEmpty())
        out += QStringLiteral("<ExpandedTreeItems>") + expandedItems + QStringLiteral("\r\n</ExpandedTreeItems>");
    return out;
}

bool LayoutContents::fromText(QStringView text, QString *error)
{
    // Values gather in locals, so a broken limit leaves the members untouched. An element the text
    // lacks ends as 0 or empty, not as its former value.
    int top = 0, left = 0, bottom = 0, right = 0;
    QByteArray dock;
    QStringList chapters, cards;
    QString expanded;
    QStringView tag, value;
    qsizetype pos = 0, next = 0;
    // One pass over the elements; each is looked at once.
    while (XmlNextElement(text, pos, tag, value, next)) {
        pos = next;
        if (tag.startsWith(u"QWR ")) {
            if (tag == kTop)
                top = toInt(value);
            else if (tag == kLeft)
                left = toInt(value);
            else if (tag == kBottom)
                bottom = toInt(value);
            else if (tag == kRight)
                right = toInt(value);
        } else if (tag == u"DSL") {
            // Every code unit stands for at least one byte: a value longer
            // than the limit is refused before it is decoded.
            if (value.size() <= kMaxDockingBytes)
                dock = xmlDecodeBinaryToBytes(value);
            // The length is tested again because a skipped decode leaves `dock` empty, which would
            // otherwise pass.
            if (value.size() > kMaxDockingBytes || dock.size() > kMaxDockingBytes)
                return fail(error, QStringLiteral("The layout's window arrangement is too large."));
        } else if (tag == u"chpt") {
            // Tested before adding: chapter 1000 is taken, chapter 1001 fails the whole read.
            if (chapters.size() >= kMaxChapters)
                return fail(error, QStringLiteral("The layout names more than %1 chapters.").arg(kMaxChapters));
            chapters << unescaped(value);
        } else if (tag == u"OpenCard") {
            if (cards.size() >= kMaxOpenCards)
                return fail(error, QStringLiteral("The layout names more than %1 open cards.").arg(kMaxOpenCards));
            cards << unescaped(value);
        } else if (tag == u"ExpandedTreeItems") {
            // The writer ends the items with a line break; without taking it
            // off again every save would add one.
            expanded = (value.endsWith(u"\r\n") ? value.chopped(2) : value).toString();
        }
    }
    // Left comes first here, whereas the file starts with top.
    rect = {left, top, right, bottom};
    docking = std::move(dock);
    chapterPaths = std::move(chapters);
    openCards = std::move(cards);
    expandedItems = std::move(expanded);
    return true;
}

QStringList LayoutContents::expandedKeys() const
{
    QStringList keys;
    QStringView tag, value;
    qsizetype pos = 0, next = 0;
    // Rows past the limit are dropped silently, unlike surplus chapters or cards, which make
    // fromText fail.
    while (keys.size() < kMaxExpandedItems && XmlNextElement(expandedItems, pos, tag, value, next)) {
        pos = next;
        if (tag == u"E")
            keys << unescaped(value);
    }
    return keys;
}


#include "model/RtfToPlainText.h"

namespace {

// Stands in for an escaped backslash while control words are removed, so that
// "\\\\" is not taken for the start of one.
const QString kBackslashPlaceholder = QStringLiteral(" !!###%%%%^^^^^&&&&&&&");

bool isBrace(QChar c) { return c == u'{' || c == u'}'; }

bool opensDestination(QStringView text, qsizetype pos)
{
    return pos + 1 < text.size() && text[pos + 1] == u'\\';
}

// The group walk after its first removal. The walk then restarts at position 1
// with depth 0 after every removal; since the text before the removed group is
// unchanged, that rescan ends where the removal left off, with one exception:
// a "{" just before the removed group now has a new neighbour, and when that
// is a backslash it opens a group itself. Building the result in `out` and
// resuming at the removal point gives the same text in one pass.
QString removeGroupsAfterRestart(QStringView text)
{
    QString out;
    out.reserve(text.size());
    if (text.isEmpty())
        return out;
    out.append(text[0]); // the walk never looks at position 0 again
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        // Copy the run up to the next brace in one piece.
        qsizetype brace = i;
        while (brace < text.size() && !isBrace(text[brace]))
            ++brace;
        out.append(text.mid(i, brace - i));
        if (brace == text.size())
            break;
        i = brace;
        const QChar c = text[i];
        if (out.back() == u'\\') {
            out.append(c);
            continue;
        }
        if (c == u'{') {
            if (opensDestination(text, i)) {
                if (depth == 0)
                    start = out.size();
                ++depth;
            }
            out.append(c);
            continue;
        }
        if (depth >= 1 && --depth == 0) {
            out.truncate(start);
            const qsizetype before = out.size() - 1;
            if (before >= 1 && out[before] == u'{' && out[before - 1] != u'\\' && opensDestination(text, i)) {
                start = before;
                depth = 1;
            }
            continue;
        }
        out.append(c);
    }
    return out;
}

// Step one: destination groups ("{\..." at depth 0 inside the document's own
// group) go, nested groups with them. The first pass starts at position 0 with
// depth -1, so the document's opening brace only brings the depth to 0.
QString removeDestinationGroups(const QString &text)
{
    int depth = -1;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isBrace(c) || (i > 0 && text[i - 1] == u'\\'))
            continue;
        if (c == u'{') {
            if (opensDestination(text, i)) {
                if (depth == 0)
                    start = i;
                ++depth;
            }
            continue;
        }
        if (depth >= 1 && --depth == 0)
            return removeGroupsAfterRestart(text.left(start) + text.mid(i + 1));
    }
    return text;
}

// Removes each control word from its backslash through the next blank. The text
// before a removed word holds no backslash, so searching again from the start
// finds the same backslash as searching on from the blank.
QString removeControlWords(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype slash = text.indexOf(u'\\', from);
        if (slash < 0)
            break;
        const qsizetype blank = text.indexOf(u' ', slash);
        if (blank < 0)
            break;
        out += QStringView(text).mid(from, slash - from);
        from = blank + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace

qsizetype FindFirstOfTokens(QStringView text, QStringView tokens, QChar &token, qsizetype start)
{
    for (qsizetype i = qMax<qsizetype>(start, 0); i < text.size(); ++i) {
        if (tokens.contains(text[i])) {
            token = text[i];
            return i;
        }
    }
    return -1;
}

QString RtfToPlainText(const QString &rtf)
{
    QString text = removeDestinationGroups(rtf);

    const qsizetype lineEnd = text.indexOf(QStringLiteral("\r\n"));
    if (lineEnd >= 0)
        text.remove(0, lineEnd + 2);
    else if (text.startsWith(u'{'))
        // RTF written on one line (the tutorial's) has no header line to cut:
        // its header runs straight into the text, and of it only the opening
        // brace would be left once the control words go.
        text.remove(0, 1);
    const qsizetype lastBrace = text.lastIndexOf(u'}');
    if (lastBrace >= 0)
        text.truncate(lastBrace);

    text.replace(QStringLiteral("\\\\"), kBackslashPlaceholder);
    text.replace(QStringLiteral("\\}"), QStringLiteral("}"));
    text.replace(QStringLiteral("\\{"), QStringLiteral("{"));
    text.replace(QStringLiteral("\\par\r\n"), QStringLiteral(" \r\n"));

    text = removeControlWords(text);
    if (text.startsWith(QStringLiteral("\r\n")))
        text.remove(0, 2);
    text.replace(kBackslashPlaceholder, QStringLiteral("\\"));
    return text;
}

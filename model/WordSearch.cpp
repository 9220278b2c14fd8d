/*
 * Splits a search text into required and excluded terms and tests texts against them. Tokenize
 * lowers A-Z, then walks the text with one position that skipToNextToken moves to the next quote,
 * sign or term character, storing each term with its kind. Matches lowers the tested text the same
 * way and looks the terms up with FindWholeWord, which compares exactly and so relies on both
 * sides being lowered already. IsUrl stands apart and uses no terms.
 */
#include "model/WordSearch.h"

#include "model/SystemUtils.h"

namespace {

// Letters, digits and the characters of an address, so that "www.x.org" and
// "http://x" stay one term.
const QString kTermCharacters = QStringLiteral("abcdefghijklmnopqrstuvwxyz1234567890://.");
const QString kSeparators = QStringLiteral("<,>.?/\\|$@#]}[{=_)(*&^%!~` ");

bool isWholeWordCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool isTermCharacter(QChar c) { return kTermCharacters.contains(c); }

// What the tokenizer can start a term or a sign with; anything else (an
// apostrophe, a tab, ";", a letter outside a-z) is skipped like a separator,
// so the tokenizer always advances.
bool startsSomething(QChar c) { return c == u'"' || c == u'+' || c == u'-' || isTermCharacter(c); }

qsizetype skipSeparators(QStringView text, qsizetype from)
{
    while (from < text.size() && kSeparators.contains(text[from]))
        ++from;
    return from;
}

qsizetype skipToNextToken(QStringView text, qsizetype from)
{
    while (from < text.size() && (kSeparators.contains(text[from]) || !startsSomething(text[from])))
        ++from;
    return from;
}

} // namespace

QString lowerAsciiLetters(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

QString StripLeadingSeparators(const QString &text)
{
    return text.mid(skipSeparators(text, 0));
}

CWordList::CWordList(const QString &searchText)
{
    Tokenize(searchText);
}

int CWordList::Tokenize(const QString &searchText)
{
    m_terms.clear();
    const QString text = lowerAsciiLetters(searchText);
    // A "-" holds until the next term that is not empty, across blanks and empty quotes: in '- ""
    // cat' the word cat is still excluded. Storing a term sets it back to Required.
    std::int32_t pending = Required;
    qsizetype pos = skipToNextToken(text, 0);
    while (pos < text.size()) {
        QString term;
        const QChar c = text[pos];
        if (c == u'"') {
            const qsizetype close = text.indexOf(u'"', pos + 1);
            if (close < 0) {
                ++pos; // no closing quote: an empty term, go on after the opening one
            } else {
                term = text.mid(pos + 1, close - pos - 1);
                pos = close + 1;
            }
        } else if (c == u'+' || c == u'-') {
            if (c == u'-')
                pending = Excluded;
            ++pos;
        } else {
            const qsizetype start = pos;
            while (pos < text.size() && isTermCharacter(text[pos]))
                ++pos;
            term = text.mid(start, pos - start);
        }
        if (!term.isEmpty()) {
            m_terms.push_back({pending, term});
            pending = Required;
        }
        pos = skipToNextToken(text, pos);
    }
    return Count();
}

bool CWordList::Matches(const QString &text, bool wholeWord) const
{
    if (m_terms.empty())
        return false;
    const QString lower = lowerAsciiLetters(text);
    for (const SearchTerm &t : m_terms)
        if (t.kind == Required && !FindWholeWord(lower, t.word, wholeWord))
            return false;
    // Reached with no required term missing, so a list of excluded terms alone matches every text
    // without them: "-cat" accepts "dog".
    for (const SearchTerm &t : m_terms)
        if (t.kind == Excluded && FindWholeWord(lower, t.word, wholeWord))
            return false;
    return true;
}

bool FindWholeWord(QStringView text, QStringView word, bool wholeWord)
{
    if (text.isEmpty() || word.isEmpty())
        return false;
    // The search goes on one unit after the last hit, not past the word, since hits may overlap:
    // in "xa a a" the phrase "a a" fails at 1 behind the x, but stands whole at 3.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        if (!wholeWord)
            return true;
        const qsizetype end = at + word.size();
        const bool startsWord = at == 0 || !isWholeWordCharacter(text[at - 1]);
        const bool endsWord = end == text.size() || !isWholeWordCharacter(text[end]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool IsUrl(const QString &word, QString &address)
{
    address.clear();
    static const QString prefixes[] = {QStringLiteral("www."), QStringLiteral("http:"), QStringLiteral("https:")};
    QString found;
    for (const QString &prefix : prefixes) {
        // The prefix may stand anywhere in the word, so a quote in front does no harm. The
        // comparison is case-sensitive.
        if (!word.contains(prefix))
            continue;
        const QString trimmed = word.trimmed();
        if (!trimmed.contains(u' ') && !trimmed.contains(u'\t')) {
            found = trimmed;
            break;
        }
    }
    if (found.isEmpty())
        return false;
    address = trimmedOf(found, u'"');
    if (!address.startsWith(QStringLiteral("http")))
        address.prepend(QStringLiteral("http:\\\\"));
    return true;
}

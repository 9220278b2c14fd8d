/*
 * Finds the ideas whose plain text matches a word list, and widens a text selection to whole
 * words. findIdeas opens a cache pass, asks for each live idea's text, then closes the pass.
 * Between passes the cache holds one map; during a pass a second collects what was visited and
 * finally replaces the first.
 */
#include "tools/IdeaSearch.h"

#include "model/Card.h"
#include "model/Chapter.h"
#include "model/Idea.h"
#include "model/RtfToPlainText.h"
#include "model/WordSearch.h"

namespace ideasearch {

namespace {

bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
        return true;
    switch (u) {
    case u'-':
    case u'+':
    case u':':
    case u'/':
    case u'\\':
    case u'.':
        return true;
    default:
        return false;
    }
}

} // namespace

QString extendToWholeWords(const QString &text, int start, int end)
{
    const int n = int(text.size());
    start = std::clamp(start, 0, n);
    // Clamping against the adjusted start turns a reversed range into an empty one at start. In
    // "say well-known Fact", [6, 7) grows to [4, 14), "well-known".
    end = std::clamp(end, start, n);
    while (start > 0 && isWordCharacter(text[start - 1]))
        --start;
    while (end < n && isWordCharacter(text[end]))
        ++end;
    return text.mid(start, end - start);
}

const QString &PlainTextCache::plainTextOf(const Idea &idea)
{
    const QString &rtf = idea.GetText();
    // The pointer serves only as a key; shared text skips the character comparison.
    auto found = m_entries.find(&idea);
    // The same address may be a new idea by now: the stored text decides.
    if (found == m_entries.end() || (!found->rtf.isSharedWith(rtf) && found->rtf != rtf))
        found = m_entries.insert(&idea, Entry{rtf, RtfToPlainText(rtf)});
    // Use the reference before the next call: another insert may move the entries.
    return m_visited.insert(&idea, *found)->plain;
}

void PlainTextCache::beginPass() { m_visited.clear(); }

void PlainTextCache::endPass()
{
    m_entries = std::move(m_visited);
    m_visited = {};
}

QList<CardObject *> findIdeas(const ChapterList &chapters, const CWordList &words, bool wholeWord,
                              PlainTextCache &cache)
{
    QList<CardObject *> hits;
    cache.beginPass();
    for (const auto &chapter : chapters) {
        if (!chapter)
            continue;
        for (Card *card : chapter->Cards()) {
            if (!card || card->IsDeleted())
                continue;
            for (CardObject *object : card->Objects()) {
                if (!object || object->IsDeleted() || object->Kind() != CardObject::KindIdea)
                    continue;
                if (!words.Matches(cache.plainTextOf(*static_cast<Idea *>(object)), wholeWord))
                    continue;
                // Written for hits only, so other ideas keep their earlier scratch values.
                object->scratch().owningCard = card;
                object->scratch().owningChapter = chapter.get();
                hits << object;
            }
        }
    }
    cache.endPass();
    return hits;
}

} // namespace ideasearch

#pragma once
// The search of the Search window, without the window: which ideas of the
// open chapters match a word list, and how a highlighted part of a text
// grows to the whole words around it.
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class CardObject;
class Chapter;
class CWordList;
class Idea;
using ChapterList = std::vector<std::unique_ptr<Chapter>>;

namespace ideasearch {

// `text[start, end)` with the word characters on either side added: the
// lower-case ASCII letters, the digits and "-+:/\." (a capital or any other
// letter ends a word). Empty when nothing is selected and no word character
// touches the caret. Positions out of range are clamped.
QString extendToWholeWords(const QString &text, int start, int end);

// The plain text of each idea, kept until the idea's text changes: a search
// runs over every idea of the open chapters, and turning rich text into
// plain text is most of its work. An entry is checked against the idea's
// current text at every use, so a changed text is never answered from an
// old entry; entries of ideas a pass did not visit are let go after it.
class PlainTextCache
{
public:
    const QString &plainTextOf(const Idea &idea);
    // Starts and ends one pass over the ideas.
    void beginPass();
    void endPass();
    int Size() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        QString rtf; // shares the idea's text while it is unchanged
        QString plain;
    };
    QHash<const Idea *, Entry> m_entries;
    QHash<const Idea *, Entry> m_visited;
};

// Every live idea of every live card of `chapters` whose plain text matches
// `words`, in chapter, card and object order, each told its card and chapter
// in its scratch. Linear in the ideas and their texts.
QList<CardObject *> findIdeas(const ChapterList &chapters, const CWordList &words, bool wholeWord,
                              PlainTextCache &cache);

} // namespace ideasearch

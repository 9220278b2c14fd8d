#pragma once
// The character entities the HTML label understands. Before the markup is
// walked, each entity name is replaced by the marker 0x0001 and the entity's
// private code, so that "&lt;B&gt;" can never be taken for a tag; the word
// wrapper turns the pair back into the character when it draws.
#include <QChar>
#include <QString>

class HtmlEntityTable
{
public:
    static constexpr char16_t kMarker = 0x0001;
    static constexpr int kCount = 13;

    struct Entry
    {
        const char16_t *name; // "&amp;"
        char16_t character;   // what is drawn
    };

    // The private code of entry `i`: i + 2, so that it is never 0 or the marker.
    static constexpr char16_t codeOf(int i) { return char16_t(i + 2); }
    // The character of a private code; a blank for a code no entry has.
    static QChar CharacterOf(char16_t code);
    // `text` with every exact (case-sensitive) entity name replaced by the
    // marker pair, entries taken in table order.
    static QString Substitute(const QString &text);
};

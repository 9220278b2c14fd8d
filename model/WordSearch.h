#pragma once
// The matching engine of the Search window: a search text split into required
// and excluded terms, each idea's plain text tested against all of them, as
// whole words or as plain substrings.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

struct SearchTerm
{
    std::int32_t kind = 0; // 0 required, 1 excluded
    QString word;          // lower case; a quoted phrase may hold blanks and anything else
};

class CWordList
{
public:
    enum Kind : std::int32_t { Required = 0, Excluded = 1 };

    explicit CWordList(const QString &searchText = QString());

    // Fills the list from `searchText`, emptying it first; gives the number of
    // terms. Ends on any input: a character that is neither a word character,
    // a quote nor a sign separates terms.
    int Tokenize(const QString &searchText);
    // True when `text` holds every required term and no excluded term; an
    // empty list matches nothing.
    bool Matches(const QString &text, bool wholeWord) const;

    const std::vector<SearchTerm> &Terms() const { return m_terms; }
    int Count() const { return int(m_terms.size()); }

private:
    std::vector<SearchTerm> m_terms;
};

// True when `word` occurs in `text`, as a whole word (no lower-case letter or
// digit on either side) when `wholeWord` is set. An empty text or word gives
// false.
bool FindWholeWord(QStringView text, QStringView word, bool wholeWord);
// `text` without its leading separator characters.
QString StripLeadingSeparators(const QString &text);
// True when `word` is a web address; `address` then holds what to open, with
// "http:\\" put in front when it does not begin with "http" (the opener
// understands that form). False leaves `address` empty.
bool IsUrl(const QString &word, QString &address);
// A-Z become a-z; nothing else changes.
QString lowerAsciiLetters(QStringView text);

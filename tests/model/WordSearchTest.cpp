/*
 * Checks how a search text is split into terms and how those terms are matched against a text,
 * then the helpers for whole words, addresses and leading separators. The cases are literals
 * compared with exact results, and no state passes from one test to the next.
 */
#include "model/WordSearch.h"

#include <gtest/gtest.h>

namespace {

// The kind is 1 for a term with a minus sign before it and 0 for any other, a plus sign included.
struct Expected
{
    std::int32_t kind;
    const char16_t *word;
};

void expectTerms(const QString &search, std::initializer_list<Expected> expected)
{
    const CWordList list(search);
    // The count is asserted before the loop because Terms() is then indexed up to the expected
    // size. A failure leaves only this helper, so the caller's next cases still run.
    ASSERT_EQ(list.Count(), int(expected.size())) << search.toStdString();
    int i = 0;
    for (const Expected &e : expected) {
        EXPECT_EQ(list.Terms()[i].kind, e.kind) << search.toStdString() << " term " << i;
        EXPECT_EQ(list.Terms()[i].word, QString::fromUtf16(e.word)) << search.toStdString() << " term " << i;
        ++i;
    }
}

} // namespace

TEST(WordSearch, TokenizeCases)
{
    expectTerms(u"apple -pie \"green tea\""_qs, {{0, u"apple"}, {1, u"pie"}, {0, u"green tea"}});
    expectTerms(u"Apple +PIE"_qs, {{0, u"apple"}, {0, u"pie"}});
    expectTerms(u"e-mail"_qs, {{0, u"e"}, {1, u"mail"}});          // a sign inside a word still counts
    expectTerms(u"-\"Green Tea\" x"_qs, {{1, u"green tea"}, {0, u"x"}});
    expectTerms(u"- -  apple"_qs, {{1, u"apple"}});                // a sign waits for a non-empty term
    expectTerms(u"\"open quote"_qs, {{0, u"open"}, {0, u"quote"}}); // unclosed quote: an empty term
    expectTerms(u"www.example.org/a:b"_qs, {{0, u"www.example.org/a:b"}});
    // Dots and slashes stay inside the address above, yet signs with no letter among them give no
    // term.
    expectTerms(u"<,>.?/\\|$@#]}[{=_)(*&^%!~` "_qs, {});
    expectTerms(u"apple -"_qs, {{0, u"apple"}});
    expectTerms(u""_qs, {});
}

TEST(WordSearch, TokenizeEndsOnCharactersOfNoClass)
{
    // Apostrophe, tab, a letter outside a-z and ";" separate terms.
    expectTerms(u"don't\tcafé;tea"_qs, {{0, u"don"}, {0, u"t"}, {0, u"caf"}, {0, u"tea"}});
    expectTerms(u"'\t;é"_qs, {});
    // The literal carries its length, so the NUL between x and y reaches the tokenizer and splits
    // them; the lone surrogate in front adds no term.
    expectTerms(QString(QChar(0xD800)) + u"x\u0000y"_qs, {{0, u"x"}, {0, u"y"}});
}

TEST(WordSearch, Matches)
{
    const CWordList list(u"apple -pie \"green tea\""_qs);
    EXPECT_TRUE(list.Matches(u"An Apple with Green Tea."_qs, true));
    // This text fails for holding pie, the next one for lacking apple although green tea is there.
    EXPECT_FALSE(list.Matches(u"An apple with green tea and pie"_qs, true));
    EXPECT_FALSE(list.Matches(u"green tea only"_qs, false));
    // Blanks give a list without terms, and such a list matches nothing rather than everything.
    EXPECT_FALSE(CWordList(u"   "_qs).Matches(u"anything"_qs, false));
}

TEST(WordSearch, FindWholeWord)
{
    // An empty word is expected to be not found even with whole off, where a plain substring
    // search would find it in any text.
    struct Case
    {
        const char16_t *text;
        const char16_t *word;
        bool whole;
        bool found;
    };
    const Case cases[] = {
        {u"pineapples", u"apple", true, false},
        {u"pineapples", u"apple", false, true},
        {u"an apple.", u"apple", true, true},
        {u"apples and apple", u"apple", true, true}, // a later occurrence counts
        {u"appleapple", u"apple", true, false},      // the one before is a boundary too
        {u"", u"apple", false, false},
        {u"apple", u"", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindWholeWord(QString::fromUtf16(c.text), QString::fromUtf16(c.word), c.whole), c.found)
            << QString::fromUtf16(c.text).toStdString() << " / " << QString::fromUtf16(c.word).toStdString();
}

TEST(WordSearch, IsUrl)
{
    struct Case
    {
        const char16_t *word;
        bool url;
        const char16_t *address;
    };
    const Case cases[] = {
        {u"www.example.org", true, u"http:\\\\www.example.org"},
        {u"  \"www.example.org\" ", true, u"http:\\\\www.example.org"},
        {u"http://example.org/x", true, u"http://example.org/x"},
        {u"https://example.org", true, u"https://example.org"},
        {u"see www.example.org", false, u""},
        {u"example.org", false, u""},
    };
    for (const Case &c : cases) {
        // Filled beforehand so that the two cases that are no address show the output being
        // emptied, not left as it was.
        QString address = u"stale"_qs;
        EXPECT_EQ(IsUrl(QString::fromUtf16(c.word), address), c.url) << QString::fromUtf16(c.word).toStdString();
        EXPECT_EQ(address, QString::fromUtf16(c.address)) << QString::fromUtf16(c.word).toStdString();
    }
}

TEST(WordSearch, StripLeadingSeparators)
{
    EXPECT_EQ(StripLeadingSeparators(u" ..,/apple. pie"_qs), u"apple. pie"_qs);
    // An apostrophe ends a term in the tokenizer but is not stripped here.
    EXPECT_EQ(StripLeadingSeparators(u"'apple"_qs), u"'apple"_qs);
}

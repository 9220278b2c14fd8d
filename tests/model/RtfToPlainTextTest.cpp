/*
 * Holds RtfToPlainText to the slower reference conversion on thousands of random inputs, then to
 * fixed texts whose results are written out. The random part finds where the two disagree, and the
 * fixed part guards against both being wrong in the same way. FindFirstOfTokens, which the
 * reference uses to find braces, has its own test.
 */
#include "model/RtfToPlainText.h"
#include "tests/model/RtfToPlainTextReference.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// RTF-like text built from the pieces the steps react to, so that escaped
// braces, groups meeting after a removal and unterminated words all occur.
QString randomRtfLike(std::mt19937 &rng)
{
    static const char *const pieces[] = {"{", "}", "\\", "{\\", "\\{", "\\}", "\\\\", "\\par\r\n", "\r\n", " ",
                                         "a", "bc", "\\b ", "\\f0", "{\\rtf1 ", "{\\fonttbl{\\f0 Arial;}}", "x y"};
    std::uniform_int_distribution<int> count(0, 40);
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1);
    QString out;
    // About half the texts open like a document. No blank follows the word, so the next piece may
    // become glued to it.
    if (rng() % 2)
        out += QStringLiteral("{\\rtf1");
    for (int n = count(rng); n > 0; --n)
        out += QLatin1String(pieces[pick(rng)]);
    return out;
}

} // namespace

TEST(RtfToPlainText, AgreesWithTheStepByStepReference)
{
    // A fixed seed lets a failing input come up again on the next run.
    std::mt19937 rng(20261215);
    for (int i = 0; i < 3000; ++i) {
        const QString input = randomRtfLike(rng);
        ASSERT_EQ(RtfToPlainText(input).toStdString(), testref::referenceRtfToPlain(input).toStdString()) << "input: " << input.toStdString();
    }
}

TEST(RtfToPlainText, Cases)
{
    struct Case
    {
        const char *name;
        QString rtf;
        QString plain;
    };
    // The first line goes with its line break, even in text that is not RTF: head is dropped
    // before tail. A control word then runs to the next blank, so \bbold is lost whole and only
    // rest remains.
    const Case cases[] = {
        {"empty", u""_qs, u""_qs},
        {"control word takes the word glued to it", u"{\\rtf1\r\n\\bbold rest}"_qs, u"rest"_qs},
        {"escapes", u"{\\rtf1\r\na\\\\b \\{c\\}}"_qs, u"a\\b {c}"_qs},
        {"font and colour tables go whole",
         u"{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}{\\f1 Times;}}{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
         "\\pard\\f0 Hello\\par\r\nworld}\r\n"_qs,
         u"Hello \r\nworld"_qs},
        {"paragraph mark before a line break", u"{\\rtf1\r\none\\par\r\ntwo}"_qs, u"one \r\ntwo"_qs},
        {"no line break keeps the first line", u"plain text"_qs, u"plain text"_qs},
        {"RTF on one line loses its opening brace",
         u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\b\\fs28 Where do I start?}"_qs,
         u"Where do I start?"_qs},
        {"no closing brace keeps the end", u"head\r\ntail"_qs, u"tail"_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RtfToPlainText(c.rtf).toStdString(), c.plain.toStdString()) << c.name;
}

TEST(RtfToPlainText, RichEditOutputGivesItsText)
{
    // The font and generator groups go first, then the first line. Of the two blanks after \b0,
    // one ends the control word and the other stays as the space between needs and light. Each
    // \par before a line break becomes a blank.
    const QString rtf = u"{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                        "{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\f0\\fs20 Photosynthesis\\par\r\n"
                        "\\b needs\\b0  light\\par\r\n}\r\n"_qs;
    EXPECT_EQ(RtfToPlainText(rtf), u"Photosynthesis \r\nneeds light \r\n"_qs);
}

TEST(RtfToPlainText, FindFirstOfTokens)
{
    QChar token = u'?';
    // The order in the text decides, not the order of the tokens: } stands at 2, before { at 4.
    EXPECT_EQ(FindFirstOfTokens(u"ab}c{", u"{}", token, 0), 2);
    EXPECT_EQ(token, u'}');
    EXPECT_EQ(FindFirstOfTokens(u"ab}c{", u"{}", token, 3), 4);
    EXPECT_EQ(token, u'{');
    // Reset so that the failed search can be seen to leave the token untouched; its start, 5, is
    // the length of the text.
    token = u'?';
    EXPECT_EQ(FindFirstOfTokens(u"ab}c{", u"{}", token, 5), -1);
    EXPECT_EQ(token, u'?');
}

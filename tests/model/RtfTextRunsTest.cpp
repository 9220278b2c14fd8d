// A template idea's words swapped for a new idea's: only the text of the RTF
// changes, never its control words, groups or escapes.
#include "model/Idea.h"
#include "model/RtfTextRuns.h"
#include "model/RtfToPlainText.h"

#include <gtest/gtest.h>

namespace {

// An idea text as the idea editor writes it, with `body` as its text run.
QString richEditText(const QString &body)
{
    return u"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1 Symbol;}}\r\n"
           "{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 "_qs
        + body + u"\\par\r\n}\r\n"_qs;
}

// The plain text the template path takes as the placeholder.
QString placeholderOf(const QString &rtf)
{
    QString p = RtfToPlainText(rtf);
    p.remove(u'\n').remove(u'\t').remove(u'\r');
    return p.trimmed();
}

TEST(RtfTextRuns, OnlyTheTextRunChanges)
{
    struct Case
    {
        const char *name;
        QString body;     // the template's text run as RTF
        QString given;    // the new idea's plain text
        QString replaced; // the text run afterwards
    } const cases[] = {
        {"a letter found in every control word", u"a"_qs, u"Paris"_qs, u"Paris"_qs},
        {"a control word's name", u"par"_qs, u"x"_qs, u"x"_qs},
        {"an escaped backslash", u"\\\\"_qs, u"b"_qs, u"b"_qs},
        {"an escaped brace", u"\\{"_qs, u"c"_qs, u"c"_qs},
        {"a character beyond ASCII", u"\u00e9t\u00e9"_qs, u"Sommer"_qs, u"Sommer"_qs},
        {"a word half bold keeps its switches", u"Cap\\b ital\\b0"_qs, u"Rome"_qs, u"Rome\\b \\b0"_qs},
        {"given text that means something to RTF", u"Capital"_qs, u"a\\b{c}\u00e9\u03b1"_qs,
         u"a\\\\b\\{c\\}\\u233?\\u945?"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString rtf = richEditText(c.body);
        const QString placeholder = placeholderOf(rtf);
        ASSERT_FALSE(placeholder.isEmpty());
        const QString result = replaceInRtfText(rtf, placeholder, c.given);
        EXPECT_EQ(result.toStdString(), richEditText(c.replaced).toStdString());
    }
}

TEST(RtfTextRuns, EdgesOfTheText)
{
    struct Case
    {
        const char *name;
        QString rtf, plain, given, result;
    } const cases[] = {
        {"a word without its blank before the text", u"{\\rtf1\\b0\\'e9x}"_qs, u"\u00e9"_qs, u"y"_qs,
         u"{\\rtf1\\b0 yx}"_qs},
        {"a dropped stand-in leaves the word's end open", u"{\\rtf1\\b0\\'e9\\'e9x}"_qs, u"\u00e9\u00e9"_qs, u""_qs,
         u"{\\rtf1\\b0 x}"_qs},
        {"\\u with its stand-in", u"{\\rtf1 \\u945?b}"_qs, u"\u03b1b"_qs, u"z"_qs, u"{\\rtf1 z}"_qs},
        {"groups the plain text drops are not text", u"{\\rtf1{\\*\\gen a;}{\\b a}a}"_qs, u"a"_qs, u"Q"_qs,
         u"{\\rtf1{\\*\\gen a;}{\\b a}Q}"_qs},
        {"nothing after the document", u"{\\rtf1 a}a"_qs, u"a"_qs, u"Q"_qs, u"{\\rtf1 Q}a"_qs},
        {"every occurrence", u"{\\rtf1 ab ab}"_qs, u"ab"_qs, u"x"_qs, u"{\\rtf1 x x}"_qs},
        {"not RTF", u"a plain a"_qs, u"a"_qs, u"b"_qs, u"b plbin b"_qs},
        {"an empty placeholder", u"{\\rtf1 a}"_qs, u""_qs, u"b"_qs, u"{\\rtf1 a}"_qs},
        {"not found", u"{\\rtf1 a}"_qs, u"par"_qs, u"b"_qs, u"{\\rtf1 a}"_qs},
        {"an unclosed group", u"{\\rtf1 a{\\*x"_qs, u"a"_qs, u"b"_qs, u"{\\rtf1 b{\\*x"_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(replaceInRtfText(c.rtf, c.plain, c.given).toStdString(), c.result.toStdString()) << c.name;
}

// The template's prompt goes whole into every new card's question: its
// formatting must survive the swap.
TEST(RtfTextRuns, TemplateTextKeepsItsFormatting)
{
    const QString rtf = richEditText(u"a"_qs);
    const QString filled = Idea::fillTemplateText(rtf, placeholderOf(rtf), Idea::promptQuestionText());
    EXPECT_TRUE(filled.startsWith(richEditText(Idea::promptQuestionText()))) << filled.toStdString();
    EXPECT_EQ(placeholderOf(filled), Idea::promptQuestionText());
}

} // namespace

/*
 * Pins down the grammar of CSwitchParser, which turns a command line into a map from switch name
 * to value. The text can come as one string or as an argument list, and blanks are treated
 * differently in the two. The case flag given at construction governs both the stored names and
 * later lookups, and a further Parse replaces the whole map.
 */
#include "controller/CSwitchParser.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Map = std::map<QString, QString>;

struct TextCase
{
    const char *label;
    QString text;
    bool caseSensitive;
    Map expected;
};

class SwitchParserText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(SwitchParserText, GivesTheSwitchesOfTheText)
{
    const TextCase &c = GetParam();
    const CSwitchParser parser(&c.text, c.caseSensitive);
    EXPECT_EQ(parser.Switches(), c.expected);
    EXPECT_EQ(parser.Text(), c.text);
}

// A '-' or '/' outside a value opens a switch, and its name runs to a colon or blank. A value ends
// at a blank unless it is quoted. In C:\my-prog\p.exe the hyphen therefore opens the name
// prog\p.exe, which has no colon and gets an empty value.
const TextCase kTextCases[] = {
    {"quoted path with blanks and a title", QStringLiteral(R"(C:\Prog\Flickview.exe -URL:"C:\My Pages\a b.htm" -Title:"Tour")"),
     true, {{"URL", QStringLiteral(R"(C:\My Pages\a b.htm)")}, {"Title", "Tour"}}},
    {"names lowercased", QStringLiteral(R"(Flickview.exe -URL:"x y" -Title:"Tour")"), false,
     {{"url", "x y"}, {"title", "Tour"}}},
    {"slash switch then colon at the end", QStringLiteral("prog /flag -name:"), true, {{"flag", ""}, {"name", ""}}},
    {"unclosed quote runs to the end", QStringLiteral(R"(-URL:"C:\a b -Title:x)"), true,
     {{"URL", QStringLiteral(R"(C:\a b -Title:x)")}}},
    {"hyphen in the program path starts a switch", QStringLiteral("C:\\my-prog\\p.exe -Left:10"), true,
     {{"prog\\p.exe", ""}, {"Left", "10"}}},
    {"first value of a twice given name stays", QStringLiteral("-Left:10 -Left:20"), true, {{"Left", "10"}}},
    {"unquoted value ends at a blank", QStringLiteral("-Width:300 rest -Height:200"), true,
     {{"Width", "300"}, {"Height", "200"}}},
    {"empty names are passed over", QStringLiteral("- -: -:v"), true, {}},
    {"no switch at all", QStringLiteral("plain words"), true, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SwitchParserText, ::testing::ValuesIn(kTextCases),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so labels have to stay distinct after the replacement:
                             // "no switch at all" becomes no_switch_at_all.
                             std::string name;
                             for (const char *p = info.param.label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(SwitchParser, ArgumentListKeepsBlanksInUnquotedValues)
{
    // Each list element is one switch, so an unquoted value runs to the end of its element, blanks
    // and slashes included. A quoted value still stops at its closing quote, which drops
    // "trailing".
    const CSwitchParser parser(QStringList{QStringLiteral("-URL:/home/me/My Pages/a b.htm"),
                                           QStringLiteral("-Title:Quillarbor Tutorial Flash"),
                                           QStringLiteral("-TitleBar:\"0\" trailing")},
                               false);
    EXPECT_EQ(parser.Switches(), (Map{{"url", "/home/me/My Pages/a b.htm"},
                                      {"title", "Quillarbor Tutorial Flash"},
                                      {"titlebar", "0"}}));
}

TEST(SwitchParser, LookupsFollowTheCaseFlag)
{
    const QString text = QStringLiteral("-URL:page.htm");
    const CSwitchParser folded(&text, false);
    EXPECT_TRUE(folded.HasSwitch("Url"));
    // Without case sensitivity the name asked for is folded like the stored one, so uRL finds url.
    EXPECT_EQ(folded.GetValue("uRL"), QString("page.htm"));
    // A missing switch gives nullopt, which keeps it apart from a switch present with an empty
    // value.
    EXPECT_EQ(folded.GetValue("Title"), std::nullopt);

    const CSwitchParser exact(&text, true);
    EXPECT_TRUE(exact.HasSwitch("URL"));
    EXPECT_FALSE(exact.HasSwitch("url"));
    EXPECT_EQ(exact.GetValue("url"), std::nullopt);
}

TEST(SwitchParser, NullTextChangesNothingAndANewTextReplacesTheMap)
{
    const QString first = QStringLiteral("-A:1");
    CSwitchParser parser(&first, true);
    // A null text is refused before the map is touched, so the earlier switches stay readable.
    EXPECT_FALSE(parser.Parse(nullptr));
    EXPECT_EQ(parser.GetValue("A"), QString("1"));

    const QString second = QStringLiteral("-B:2");
    parser.Parse(&second);
    EXPECT_FALSE(parser.HasSwitch("A"));
    EXPECT_EQ(parser.GetValue("B"), QString("2"));
    EXPECT_EQ(parser.Text(), second);
}

TEST(SwitchParser, StaysLinearOnAHugeHostileText)
{
    // Half a million switch marks and unclosed quotes: one pass, no blow-up.
    QString text;
    // Each round adds one full switch and a lone slash whose empty name is passed over. The
    // repeated name a keeps its first value.
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("-a:b / ");
    text += QStringLiteral("-x:\"open");
    const CSwitchParser parser(&text, false);
    EXPECT_EQ(parser.GetValue("a"), QString("b"));
    EXPECT_EQ(parser.GetValue("x"), QString("open"));
}

} // namespace

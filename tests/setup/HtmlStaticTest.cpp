/*
 * Checks the HTML label from its parts up to the widget: marked entities, colour texts, the layout
 * into text pieces, rules and link areas, and then painting, mouse and links. The layout tests use
 * a measurer with fixed character widths, so positions can be worked out by hand and do not depend
 * on installed fonts. Pieces are turned into short strings, which lets a table row state a whole
 * layout. In the widget tests a paint must come before the link areas are read, and the shell
 * recorder shows what was opened.
 */
#include "setup/CHtmlColor.h"
#include "setup/CHtmlStatic.h"
#include "setup/HtmlEntityTable.h"
#include "setup/HtmlLayout.h"

#include "tests/support/RecordingShell.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/FixedWidthMeasurer.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QMouseEvent>
#include <gtest/gtest.h>

using platform::rgb;

namespace {

// With the fixed-width measurer and a 12-pixel font: characters are 6 wide,
// a line is 15 high (ascent 12, descent 3).
HtmlLayoutParams params(int width = 300, int height = 200)
{
    HtmlLayoutParams p;
    p.client = QRect(0, 0, width, height);
    p.leftMargin = 10;
    p.rightMargin = 10;
    p.font.face = QStringLiteral("Sans");
    // Heights are negative, so a larger font has the lower number: eight units more turn -12 into
    // -20.
    p.font.height = -12;
    p.textColor = rgb(0, 0, 0);
    p.bkColor = rgb(255, 255, 255);
    return p;
}

// COLORREF keeps red in its lowest byte, so the value goes through QColor to come out as #RRGGBB.
// QColor writes lower-case digits, hence the conversion.
QString hex(platform::COLORREF c) { return QColor(platform::toQColor(c)).name().toUpper(); }

// "text@x,y" and whatever differs from the start font and colours.
QString describe(const HtmlTextPiece &piece)
{
    // The marks are appended in a fixed order: bold, italic, underline, strike, height, face, text
    // colour, background. Expected strings must list them in the same order.
    QString d = QStringLiteral("%1@%2,%3").arg(piece.text).arg(piece.pos.x()).arg(piece.pos.y());
    if (piece.font.weight == 700)
        d += u"+b"_qs;
    if (piece.font.italic)
        d += u"+i"_qs;
    if (piece.font.underline)
        d += u"+u"_qs;
    if (piece.font.strikeOut)
        d += u"+s"_qs;
    if (piece.font.height != -12)
        d += QStringLiteral(" h=%1").arg(piece.font.height);
    if (piece.font.face != u"Sans"_qs)
        d += QStringLiteral(" f=%1").arg(piece.font.face);
    if (piece.textColor != 0)
        d += QStringLiteral(" c=%1").arg(hex(piece.textColor));
    if (piece.bkColor != rgb(255, 255, 255))
        d += QStringLiteral(" bg=%1").arg(hex(piece.bkColor));
    return d;
}

// The pieces that show something (line breaks draw a lone blank).
QStringList describeAll(const HtmlLayout &layout)
{
    QStringList out;
    for (const HtmlTextPiece &p : layout.pieces)
        if (!p.text.trimmed().isEmpty())
            out << describe(p);
    return out;
}

// The width is that of the whole client area, margins included. Expected pieces stand in the order
// the layout produces them.
struct LayoutCase
{
    const char *name;
    const char16_t *markup;
    int width;
    QStringList expected;
};

} // namespace

TEST(HtmlLayout, MarkupCases)
{
    // In "runs", the first letter starts at the margin 10 and is 6 wide, so the next starts at 10
    // + 6 + 10 = 26 and the third at 42. In "font size", the larger letter is 10 wide, which puts
    // the next at 30, and the line moves down by its descent of 5. In "big and small", heights 13
    // and 11 give widths 6 and 5, hence 26 and 41. In "sub and sup", the offset is half the font
    // height, 6 down or up.
    const LayoutCase cases[] = {
        // Each run after another on a line starts one left margin after it.
        {"runs", u"a<b>b</b>c", 300, {"a@10,0", "b@26,0+b", "c@42,0"}},
        {"closing below zero", u"</b></b><B>x</b>", 300, {"x@10,0+b"}},
        {"all counters stay at zero", u"</i></u></strike></sub></sup></b>x", 300, {"x@10,0"}},
        {"styles", u"<u>a</u><i>b</i><strike>c</strike>", 300, {"a@10,0+u", "b@26,0+i", "c@42,0+s"}},
        {"entities are no tags", u"&lt;B&gt;x", 300, {"<B>x@10,0"}},
        {"entities drawn as their characters", u"&euro;&bull;&trade;&copy;&amp;&quot;", 300,
         {QStringLiteral(u"\u20AC\u2022\u2122\u00A9&\"@10,0")}},
        {"nbsp is a blank", u"a&nbsp;b", 300, {"a b@10,0"}},
        // The font grows 8 units, and its descent moves the line down after it.
        {"font size", u"<font size=\"+8\">x</font>y", 300, {"x@10,0 h=-20", "y@30,5"}},
        {"big and small", u"<big>x</big><small>y</small>z", 300, {"x@10,0 h=-13", "y@26,0 h=-11", "z@41,0"}},
        {"colours", u"<font color=\"0,0,255\" bgcolor=\"#FF0000\">x</font>y", 300,
         {"x@10,0 c=#0000FF bg=#FF0000", "y@26,0"}},
        {"face and code", u"<font face=\"Times New Roman\">x</font><code>y</code>z", 300,
         {"x@10,0 f=Times New Roman", "y@26,0 f=Courier New", "z@42,0"}},
        {"sub and sup", u"<sub>x</sub><sup>y</sup>", 300, {"x@10,6", "y@26,-6"}},
        {"unknown tag as text", u"a<xyz>b", 300, {"a@10,0", "<@26,0", "xyz>b@42,0"}},
        {"line break", u"a<br>b", 300, {"a@10,0", "b@10,15"}},
        // The test is against the right edge, so the line holds two words.
        {"wrap", u"aaaa bbbb cccc", 80, {"aaaa bbbb @10,0", "cccc@10,15"}},
        {"line feed breaks", u"ab\ncd", 300, {"ab @10,0", "cd@10,15"}},
        // A run with no room left on the line starts the next one instead of
        // disappearing past the right edge.
        {"run moves down", u"aaaaaa<b>bbbb cc</b>", 80, {"aaaaaa@10,0", "bbbb cc@10,15+b"}},
        {"font without >", u"ab<font color=\"red\"", 300, {"ab@10,0"}},
        {"link without >", u"ab<a href=x", 300, {"ab@10,0"}},
        {"rule without >", u"ab<hr", 300, {"ab@10,0"}},
    };
    for (const LayoutCase &c : cases) {
        FixedWidthMeasurer m;
        const HtmlLayout layout = layOutHtml(QString::fromUtf16(c.markup), params(c.width), m);
        EXPECT_EQ(describeAll(layout), c.expected) << c.name;
    }
}

TEST(HtmlLayout, RulesTakeTheTextColourAndMoveTheLine)
{
    FixedWidthMeasurer m;
    // Even without text before it, a rule stands one line height down, at 15. value(0) gives an
    // empty entry if there is no rule, so a failure is reported without reading past the list.
    EXPECT_EQ(layOutHtml(u"<hr>"_qs, params(), m).rules.value(0).rect, QRect(0, 15, 300, 2)); // 2 unless sized
    const HtmlLayout layout = layOutHtml(u"a<font color=\"blue\"><hr size=3></font>b<hr>"_qs, params(), m);
    ASSERT_EQ(layout.rules.size(), 2);
    // The first line is 15 high, so the rule starts there; its 3 pixels put the next text at 18,
    // and another line height puts the second rule at 33.
    EXPECT_EQ(layout.rules[0].rect, QRect(0, 15, 300, 3)); // the whole client width
    EXPECT_EQ(layout.rules[0].color, rgb(0, 0, 255));
    EXPECT_EQ(layout.rules[1].rect, QRect(0, 33, 300, 3)); // a width holds until the next sets one
    EXPECT_EQ(describeAll(layout), QStringList({"a@10,0", "b@10,18"}));
}

TEST(HtmlLayout, LinkAreasAndTargets)
{
    FixedWidthMeasurer m;
    HtmlLayout layout = layOutHtml(u"<a href=\"http://x\">ab</a>c"_qs, params(), m);
    ASSERT_EQ(layout.links.size(), 1);
    // Two characters of 6 pixels make the area 12 wide from the margin at 10. The text after it
    // starts one left margin further on, at 10 + 12 + 10 = 32.
    EXPECT_EQ(layout.links[0].rect, QRect(10, 0, 12, 15));
    EXPECT_EQ(layout.links[0].target, u"\"http://x\""_qs); // as written, quotes and all
    EXPECT_EQ(describeAll(layout), QStringList({"ab@10,0", "c@32,0"}));

    // A wrapped link's area ends with its last line and stands on that line.
    layout = layOutHtml(u"<a href=t>aaaa bbbb cccc</a>"_qs, params(80), m);
    ASSERT_EQ(layout.links.size(), 1);
    EXPECT_EQ(layout.links[0].rect.top(), 15);
    EXPECT_EQ(layout.links[0].rect.height(), 15);
    // The last line holds four characters, 24 pixels from x = 10, so it ends at 34. QRect::right()
    // gives the last column inside the rectangle, hence the + 1.
    EXPECT_EQ(layout.links[0].rect.right() + 1, 34);
}

TEST(HtmlLayout, HostileNumbersStayInRange)
{
    FixedWidthMeasurer m;
    // Both sizes are added to a font height that counts downwards, so the large negative one ends
    // at the positive limit and the large positive one at the negative limit. The nested tag must
    // not push the height past that limit. The client is 5000 high because layout stops at its
    // bottom and the rule has to be reached.
    const HtmlLayout layout =
        layOutHtml(u"<font size=\"-99999999999\">x</font><font size=\"2147483647\">y<big>z</big></font><hr size=99999999>"_qs,
                   params(300, 5000), m);
    ASSERT_GE(layout.pieces.size(), 3);
    EXPECT_EQ(layout.pieces[0].font.height, kHtmlMaxPixels);
    EXPECT_EQ(layout.pieces[1].font.height, -kHtmlMaxPixels);
    EXPECT_EQ(layout.pieces[2].font.height, -kHtmlMaxPixels);
    ASSERT_EQ(layout.rules.size(), 1);
    EXPECT_EQ(layout.rules[0].rect.height(), kHtmlMaxPixels);
}

TEST(HtmlLayout, LargeAndHostileMarkupStaysLinear)
{
    const QString chunk = u"<b>ab</b> cd <font size=\"+1\" color=\"red\">e</font><br>&amp;<a href=x>l m</a><zz>"_qs;
    // Each input repeats one thing that could be scanned or measured again and again: whole
    // markup, unclosed brackets, attributes, one endless word, open tags, and blanks after a run.
    const QStringList inputs = {
        chunk.repeated(4000),
        u"<"_qs.repeated(200000),
        u"<font "_qs + u"color "_qs.repeated(50000) + u">x"_qs,
        u"w"_qs.repeated(300000),
        u"<b>"_qs.repeated(100000) + u"x"_qs,
        u"x<b>"_qs + QString(200000, u' ') + u"y"_qs, // blanks that follow a run, with no room left
    };
    for (const QString &input : inputs) {
        FixedWidthMeasurer m;
        // The huge client height keeps the layout from stopping early, so the whole input is
        // worked through.
        const HtmlLayout layout = layOutHtml(input, params(300, 1 << 30), m);
        // The measurer's count stands for the work done, so the test does not depend on the
        // machine's speed. For the word of 300000 letters the limit is 1200000; measuring the
        // growing word anew at each letter would go far beyond it.
        EXPECT_LE(m.measured, 4 * input.size()) << input.left(20).toStdString();
        EXPECT_LE(layout.pieces.size(), input.size());
    }
}

TEST(HtmlLayout, StopsBelowTheBottom)
{
    FixedWidthMeasurer m;
    // Lines take 0 to 15 and 15 to 30; a third would end at 45, below the height of 40.
    const HtmlLayout layout = layOutHtml(u"a<br>b<br>c<br><a href=x>d</a>"_qs.repeated(10000), params(300, 40), m);
    EXPECT_EQ(describeAll(layout), QStringList({"a@10,0", "b@10,15"})); // a third line would not fit
    // The small count shows that layout ends there and does not measure the rest only to drop it.
    EXPECT_LT(m.measured, 100);
}

TEST(HtmlColor, ColourTexts)
{
    // Numbers keep their low eight bits, so 256 becomes 0, -1 becomes 255 and 300 becomes 44.
    // Missing parts and hex pairs that cannot be read count as 0. A text that is not recognised at
    // all gives 0, the same value as black, so the result does not tell the two apart.
    const struct
    {
        const char *text;
        platform::COLORREF expected;
    } cases[] = {
        {"0,0,255", rgb(0, 0, 255)}, {"#0000FF", rgb(0, 0, 255)},  {"blue", rgb(0, 0, 255)},
        {"BLUE", rgb(0, 0, 255)},    {"Blue", rgb(0, 0, 255)},     {"#00F", 0},
        {"nosuchcolour", 0},         {"255,128", rgb(255, 128, 0)}, {"256,-1,300", rgb(0, 255, 44)},
        {"#ff8000", rgb(255, 128, 0)}, {"#GG8000", rgb(0, 128, 0)}, {"", 0},
        {"LightGrey", rgb(211, 211, 211)}, {"LightGray", 0},       {"rebeccapurple", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CHtmlColor(QString::fromLatin1(c.text)).GetColor(), c.expected) << c.text;
}

TEST(HtmlColor, NamedTableIsTheHtmlListInOrder)
{
    // The empty string sorts before any name, so the first entry passes. The strict comparison
    // also rules out duplicates, including names that differ only in case.
    QString previous;
    for (int i = 0; i < CHtmlColor::kNamedColorCount; ++i) {
        const auto &entry = CHtmlColor::namedColorAt(i);
        const QString name = QString::fromUtf16(entry.name);
        EXPECT_LT(previous.compare(name, Qt::CaseInsensitive), 0) << name.toStdString();
        // Qt's own list of colour names serves as the independent source for each value.
        const QColor standard(name.toLower());
        ASSERT_TRUE(standard.isValid()) << name.toStdString();
        EXPECT_EQ(entry.color, platform::fromQColor(standard)) << name.toStdString();
        // LightGrey is the one name allowed to end in this spelling.
        EXPECT_FALSE(name.endsWith(u"Grey"_qs) && name != u"LightGrey"_qs) << name.toStdString();
        previous = name;
    }
    EXPECT_EQ(QString::fromUtf16(CHtmlColor::namedColorAt(0).name), u"AliceBlue"_qs);
    EXPECT_EQ(QString::fromUtf16(CHtmlColor::namedColorAt(CHtmlColor::kNamedColorCount - 1).name), u"YellowGreen"_qs);
}

TEST(HtmlEntities, SubstituteMarksEachEntityOnce)
{
    // An entity becomes the character 1 followed by a character that holds its code.
    const QString marked = HtmlEntityTable::Substitute(u"&amp;lt; &AMP; &trade;"_qs);
    // "&amp;" goes first, so "&amp;lt;" shows "&lt;" and is no "<"; names are case-sensitive.
    EXPECT_EQ(marked, QStringLiteral(u"\x01\x02lt; &AMP; \x01\x0E"));
    // Code 14 is the second character of the trade mark's pair above. A code outside the table is
    // drawn as a blank.
    EXPECT_EQ(HtmlEntityTable::CharacterOf(14), QChar(0x2122));
    EXPECT_EQ(HtmlEntityTable::CharacterOf(99), QChar(u' '));
}

namespace {

struct HtmlStaticFixture : ::testing::Test
{
    platform::ScopedRecordingShell shell;
    platform::ScopedRecordingUi ui;

    static void mouse(QWidget &w, QEvent::Type type, QPoint pos)
    {
        // The set of held buttons is empty for a move, so the label sees hovering and not
        // dragging. sendEvent returns only after the event has been handled, so the result can be
        // checked at once.
        QMouseEvent e(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
};

} // namespace

TEST_F(HtmlStaticFixture, LinkAreasAreRebuiltOnEveryPaint)
{
    CHtmlStatic label;
    label.resize(300, 60);
    label.SetHtmlText(u"see <a href=\"https://example.org/\">the page</a> and <a href=b>more</a>"_qs);
    // grab() paints the label without showing it, which lays out the text and fills the link
    // areas.
    label.grab();
    ASSERT_EQ(label.linkAreas().size(), 2);
    const QPoint onLink = label.linkAreas()[0].rect.center();
    // Areas added to the old ones instead of replacing them would grow with each round, and the
    // count after the loop would no longer be 2.
    for (int i = 0; i < 3; ++i) {
        mouse(label, QEvent::MouseMove, onLink); // the hand
        EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
        mouse(label, QEvent::MouseMove, QPoint(1, 55)); // off again: a repaint
        EXPECT_NE(label.cursor().shape(), Qt::PointingHandCursor);
        label.grab();
    }
    EXPECT_EQ(label.linkAreas().size(), 2);

    // The release alone follows the link; no press is sent before it.
    mouse(label, QEvent::MouseButtonRelease, onLink);
    ASSERT_EQ(shell->opened().size(), 1);
    EXPECT_EQ(shell->opened()[0], QUrl(u"https://example.org/"_qs)); // the quotes are gone
    EXPECT_TRUE(shell->started().isEmpty());
}

TEST_F(HtmlStaticFixture, LinksOpenOnlyThroughTheDesktopOpener)
{
    const QString folder = testenv::freshFolder(u"htmllinks"_qs);
    const QString page = folder + u"page.htm"_qs;
    const QString program = folder + u"tool.sh"_qs;
    for (const QString &path : {page, program}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(path == program ? "#!/bin/sh\necho hi\n" : "<html></html>");
    }
    // The script gets the execute permission, the page does not. Both exist, so this and the file
    // type are what tell them apart in the table below.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);

    CHtmlStatic label;
    const struct
    {
        QString target;
        bool opens;
        QUrl url;
    } cases[] = {
        {u"http://example.org/a"_qs, true, QUrl(u"http://example.org/a"_qs)},
        {u"\"https://example.org/b\""_qs, true, QUrl(u"https://example.org/b"_qs)},
        {u"mailto:someone@example.org"_qs, true, QUrl(u"mailto:someone@example.org"_qs)},
        {page, true, QUrl::fromLocalFile(page)},
        {program, false, {}},
        {folder + u"missing.htm"_qs, false, {}},
        {u"APP:Anything"_qs, false, {}}, // no command is registered
        {u"\"app:Anything\""_qs, false, {}},
    };
    // The return value and the recorder must agree: a link that opens adds exactly one entry, and
    // a refused one leaves the count as it was.
    for (const auto &c : cases) {
        const qsizetype before = shell->opened().size();
        EXPECT_EQ(label.OpenLink(c.target), c.opens) << c.target.toStdString();
        if (c.opens) {
            ASSERT_EQ(shell->opened().size(), before + 1) << c.target.toStdString();
            EXPECT_EQ(shell->opened().last(), c.url);
        } else {
            EXPECT_EQ(shell->opened().size(), before) << c.target.toStdString();
        }
    }
    // This covers the executable script too: it is neither opened nor started.
    EXPECT_TRUE(shell->started().isEmpty());

    int runs = 0;
    // The command is registered without the prefix and found without regard to case, so
    // "APP:anything" runs "Anything". The same kind of link was refused above, while no command
    // was set.
    label.setAppCommand(u"Anything"_qs, [&] { ++runs; });
    EXPECT_TRUE(label.OpenLink(u"APP:anything"_qs));
    EXPECT_EQ(runs, 1);
}

TEST_F(HtmlStaticFixture, SetHtmlTextResetsColours)
{
    CHtmlStatic label;
    label.SetBkColor(u"Red"_qs);
    // The setter returns the colour that held before, which at first is the palette's text colour.
    EXPECT_EQ(label.SetTextColor(u"0,128,0"_qs), platform::fromQColor(label.palette().color(QPalette::Text)));
    EXPECT_EQ(label.BkColor(), rgb(255, 0, 0));
    EXPECT_EQ(label.TextColor(), rgb(0, 128, 0));
    label.SetHtmlText(u"x"_qs);
    // Setting new text puts the background back to the palette's base colour, so a caller who
    // wants another background must set it after the text.
    EXPECT_EQ(label.BkColor(), platform::fromQColor(label.palette().color(QPalette::Base)));
}

#include "platform/widgets/DlgOffscreenCapture.h"

#include "platform/richedit/RenderRichTextToBitmap.h"
#include "platform/system/WorkCount.h"

#include <QDir>
#include <QLocale>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <memory>
#include <vector>

using platform::COLORREF;
using platform::rgb;

namespace {

QString helloBold(int halfPoints = 24)
{
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Liberation Sans;}}\r\n"
                          "\\viewkind4\\uc1\\pard\\b\\f0\\fs%1 Hello\\par\r\n}")
        .arg(halfPoints);
}

// An idea's text and its text area, for the tables of texts below.
struct TextCase
{
    QString text;
    int right, bottom;
};

DlgOffscreenCapture::IdeaLook idea(const QString &text, int right = 0, int bottom = 0)
{
    DlgOffscreenCapture::IdeaLook look;
    look.text = text;
    look.right = right;
    look.bottom = bottom;
    return look;
}

QImage render(DlgOffscreenCapture::IdeaLook &look, bool resizableEdge = false)
{
    DlgOffscreenCapture::Settings settings;
    settings.resizableEdge = resizableEdge;
    DlgOffscreenCapture capture(settings);
    COLORREF background = 0;
    return capture.RenderIdeaText(look, background);
}

} // namespace

// The picture of an idea must not change size between runs or with the
// locale: stored sizes of ideas are compared against it.
TEST(DlgOffscreenCapture, HelloBoldHasTheSameSizeEveryTimeAndInEveryLocale)
{
    auto first = idea(helloBold());
    const QImage picture = render(first);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(first.right, 30);
    EXPECT_GT(first.bottom, 10);
    const QLocale saved;
    for (const char *name : {"de_DE", "ar_EG", "C"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        std::setlocale(LC_ALL, name);
        auto again = idea(helloBold());
        const QImage next = render(again);
        EXPECT_EQ(next.size(), picture.size()) << name;
        EXPECT_EQ(again.right, first.right) << name;
        EXPECT_EQ(again.bottom, first.bottom) << name;
        EXPECT_EQ(next, picture) << name;
    }
    QLocale::setDefault(saved);
    std::setlocale(LC_ALL, "C");
    // 12 pt bold "Hello" at 96 DPI: the measured box holds the word and the
    // 17-pixel line of the rule (240 twips / 14), from the top margin of 1.
    EXPECT_EQ(first.bottom, 1 + 240 / 14);
}

TEST(DlgOffscreenCapture, MeasuresOnlyIdeasWithoutASize)
{
    for (int unmeasured : {0, 1}) {
        auto look = idea(helloBold(), unmeasured, 0);
        render(look);
        EXPECT_GT(look.right, 30) << unmeasured;
    }
    auto sized = idea(helloBold(), 200, 60);
    const QImage picture = render(sized);
    EXPECT_EQ(sized.right, 200);
    EXPECT_EQ(sized.bottom, 60);
    EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(200, 60)); // never smaller than the idea's area

    auto tiny = idea(helloBold(), 5, 3); // smaller than the text: the text's size wins
    EXPECT_GT(render(tiny).deviceIndependentSize().width(), 30);
}

TEST(DlgOffscreenCapture, ResizableEdgeAddsFourPixels)
{
    auto off = idea(helloBold());
    auto on = idea(helloBold());
    render(off, false);
    render(on, true);
    EXPECT_EQ(on.right - off.right, 4);
}

TEST(DlgOffscreenCapture, FixedWidthIdeasWrapAutoIdeasDoNot)
{
    const QString longText = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 one two three four five six\\par}");
    auto automatic = idea(longText, 0);
    const QImage wide = render(automatic);
    auto manual = idea(longText, -60, 10);
    const QImage narrow = render(manual);
    EXPECT_GT(wide.deviceIndependentSize().width(), 150);
    EXPECT_EQ(narrow.deviceIndependentSize().width(), 60);
    EXPECT_GT(narrow.height(), 3 * wide.height() / 2);
}

TEST(DlgOffscreenCapture, PlainTextGetsTheNewIdeaFont)
{
    DlgOffscreenCapture::Settings settings;
    settings.newIdeaFontFace = QStringLiteral("Liberation Serif");
    settings.newIdeaFontSize = 20;
    settings.newIdeaFontColor = rgb(200, 0, 0);
    DlgOffscreenCapture capture(settings);
    COLORREF background = 0;
    for (const QString &text : {QStringLiteral("*Click Here* add Data"), QStringLiteral("{not rtf}")}) {
        auto look = idea(text);
        capture.RenderIdeaText(look, background);
        const platform::CharFormat f = capture.Control().GetCharFormat();
        EXPECT_EQ(capture.Control().document()->toPlainText(), text);
        EXPECT_EQ(f.szFaceName, QStringLiteral("Liberation Serif"));
        EXPECT_EQ(f.yHeight, 400);
        EXPECT_EQ(f.crTextColor, rgb(200, 0, 0));
    }
}

TEST(DlgOffscreenCapture, BackgroundIsTheFillOrTheLargerGradientColour)
{
    struct Case
    {
        COLORREF fill, fill2;
        int style;
        COLORREF expected;
    };
    const Case cases[] = {
        {rgb(255, 255, 0), rgb(0, 0, 255), 0, rgb(255, 255, 0)},
        {rgb(255, 255, 0), rgb(0, 0, 255), 9, rgb(0, 0, 255)},  // 0xFF0000 > 0x00FFFF
        {rgb(0, 0, 255), rgb(255, 255, 0), 9, rgb(0, 0, 255)},
    };
    for (const Case &c : cases) {
        auto look = idea(helloBold(), 120, 40);
        look.fillColor = c.fill;
        look.fillColor2 = c.fill2;
        look.fillStyle = c.style;
        DlgOffscreenCapture capture{DlgOffscreenCapture::Settings{}};
        COLORREF background = 0;
        const QImage picture = capture.RenderIdeaText(look, background);
        EXPECT_EQ(background, c.expected);
        // The picture itself is clear there: the idea's own fill shows.
        const double r = picture.devicePixelRatio();
        EXPECT_EQ(picture.pixelColor(int(118 * r), int(38 * r)).alpha(), 0);
    }
}

// Pictures for a person to look at: written into the build folder.
TEST(DlgOffscreenCapture, SavesPicturesOfSomeIdeas)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/idea-pictures/");
    QDir().mkpath(folder);
    struct Case
    {
        const char *file;
        QString text;
        int right;
        COLORREF fill;
    };
    const Case cases[] = {
        {"hello-bold.png", helloBold(), 0, rgb(255, 255, 255)},
        {"mixed.png",
         QStringLiteral("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}{\\colortbl ;\\red200\\green0\\blue0;}"
                        "\\f0\\fs24 Plain, \\b bold\\b0 , \\i italic\\i0 , \\ul under\\ulnone , \\cf1 red\\cf0 , H\\dn6 2\\up0 O, x\\up6 2\\up0\\par"
                        "\\pard\\qc\\f1\\fs32 A centred heading\\par"
                        "\\pard{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}\\fi-4\\li4\\f0\\fs20 a bullet\\par"
                        "{\\pntext\\'B7\\tab}caf\\'e9 \\u8721? \\u945?\\par}"),
         0, rgb(255, 255, 192)},
        {"wrapped.png",
         QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 A fixed-width idea wraps its text at the width the learner gave it.\\par}"),
         -120, rgb(220, 235, 255)},
        {"plain-prompt.png", QStringLiteral("*Click Here* add Question/Prompt"), 0, rgb(255, 255, 255)},
    };
    for (const Case &c : cases) {
        auto look = idea(c.text, c.right, 20);
        look.fillColor = c.fill;
        const QImage picture = render(look);
        ASSERT_FALSE(picture.isNull()) << c.file;
        EXPECT_TRUE(picture.save(folder + QLatin1String(c.file))) << c.file;
    }
}

TEST(DlgOffscreenCapture, EveryCaptureStartsFromACleanDocument)
{
    // One hidden control serves every idea: a plain idea after a bold,
    // centred, indented one once came out bold, centred and wider.
    const QString styled = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\qc\\li600\\b\\i\\ul\\f0\\fs40 Big\\par}");
    DlgOffscreenCapture::Settings settings;
    settings.newIdeaFontFace = QStringLiteral("Liberation Sans");
    DlgOffscreenCapture shared(settings);
    DlgOffscreenCapture fresh(settings);
    COLORREF background = 0;
    auto first = idea(styled);
    shared.RenderIdeaText(first, background);
    auto after = idea(QStringLiteral("Plain idea"));
    const QImage reused = shared.RenderIdeaText(after, background);
    auto alone = idea(QStringLiteral("Plain idea"));
    const QImage clean = fresh.RenderIdeaText(alone, background);
    EXPECT_EQ(after.right, alone.right);
    EXPECT_EQ(after.bottom, alone.bottom);
    EXPECT_EQ(reused, clean);
    const platform::CharFormat f = shared.Control().GetCharFormat();
    EXPECT_FALSE(f.dwEffects & platform::CFE_BOLD);
    EXPECT_FALSE(f.dwEffects & platform::CFE_ITALIC);
}

TEST(DlgOffscreenCapture, MeasuringIsOnePassAndStaysWithinThePicture)
{
    // 100,000 paragraphs once took three minutes: every line walked from the start.
    QString rtf = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 ");
    for (int i = 0; i < 100000; ++i)
        rtf += QStringLiteral("line %1\\par ").arg(i % 10);
    rtf += u'}';
    DlgOffscreenCapture capture{DlgOffscreenCapture::Settings{}};
    auto many = idea(rtf);
    const platform::WorkCountScope work;
    COLORREF background = 0;
    const QImage picture = capture.RenderIdeaText(many, background);
    // The measure visits each paragraph and line once: a walk from the first
    // line for each line is five billion steps.
    EXPECT_LE(work.steps(), 8u * 100000u) << "measuring is not one pass";
    EXPECT_EQ(many.bottom, platform::kMaxTextPictureSide) << "clamped to what the picture can hold";
    EXPECT_EQ(picture.deviceIndependentSize().height(), many.bottom) << "the stored size is the picture's";

    auto wide = idea(QString(3000, u'W'));
    const QImage long_ = capture.RenderIdeaText(wide, background);
    EXPECT_EQ(wide.right, platform::kMaxTextPictureSide);
    EXPECT_EQ(long_.deviceIndependentSize().width(), wide.right);
}

TEST(DlgOffscreenCapture, PicturesAreTransparentAtTwiceTheScale)
{
    auto look = idea(helloBold());
    const QImage picture = render(look);
    EXPECT_TRUE(picture.hasAlphaChannel());
    EXPECT_GE(picture.devicePixelRatio(), 2.0);
    // Its logical size is in 96-DPI pixels, at least the idea's text area.
    EXPECT_EQ(picture.width(), int(picture.deviceIndependentSize().width() * picture.devicePixelRatio()));
    EXPECT_GE(picture.deviceIndependentSize().width(), look.right);
    EXPECT_GE(picture.deviceIndependentSize().height(), look.bottom);
    EXPECT_LT(picture.deviceIndependentSize().width(), look.right + 2);
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += picture.pixelColor(x, y).alpha() > 200;
    EXPECT_GT(ink, 100) << "the text itself is opaque";
}

// The capture lays a text out once, after it is loaded; the picture and the
// measured size must be exactly what loading it step by step, laid out after
// every step, gave: the reference below is that old sequence on a control
// of its own. Plain and rich, measured and sized, wrapped, aligned, several
// lines, each after the one before in the same capture.
TEST(DlgOffscreenCapture, PicturesAreExactlyThoseOfTheTextLaidOutStepByStep)
{
    const TextCase cases[] = {
        {QStringLiteral("12 photosynthesis: light and glucose"), 0, 0},
        {QStringLiteral("two lines\nof plain text"), 0, 0},
        {QStringLiteral("a line,\n\nan empty one and a last\n"), 0, 0},
        {helloBold(40), 0, 0},
        {QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\qc\\f0\\fs30 centred\\par right\\par}"), 0, 0},
        {QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 one two three four five six\\par}"), -60, 10},
        {QStringLiteral("an idea sized before"), 180, 30},
        {QStringLiteral("{not rtf}"), 0, 0},
    };
    DlgOffscreenCapture::Settings settings;
    settings.newIdeaFontFace = QStringLiteral("Liberation Sans");
    settings.newIdeaFontSize = 14;
    settings.newIdeaFontColor = rgb(0, 0, 160);
    DlgOffscreenCapture capture(settings);
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto look = idea(c.text, c.right, c.bottom);
        look.fillColor = rgb(255, 255, 200);
        COLORREF background = 0;
        const QImage picture = capture.RenderIdeaText(look, background);

        DlgOffscreenCapture reference(settings);
        platform::CIdeaRichEdit &control = reference.Control();
        control.SetBackgroundColor(background);
        if (!(c.text.startsWith(u'{') && control.SetRtf(c.text))) {
            QTextDocument *doc = control.document();
            doc->clear();
            QTextCursor cursor(doc);
            cursor.setBlockFormat(QTextBlockFormat());
            cursor.insertText(c.text, QTextCharFormat());
            control.setCurrentCharFormat(QTextCharFormat());
            control.ApplyFontToAll(settings.newIdeaFontFace, settings.newIdeaFontSize, settings.newIdeaFontColor);
        }
        control.SetLayoutWidth(c.right < 0 ? -c.right : -1);
        int right = c.right, bottom = c.bottom;
        if (right == 0 || right == 1)
            reference.MeasureText(right, bottom);
        platform::TextPictureOptions options;
        options.scale = DlgOffscreenCapture::PictureScale();
        options.transparent = true;
        const QImage expected = platform::RenderRichTextToBitmap(control, std::abs(right), bottom, options);

        EXPECT_EQ(look.right, right);
        EXPECT_EQ(look.bottom, bottom);
        ASSERT_EQ(picture.size(), expected.size());
        EXPECT_EQ(picture.devicePixelRatio(), expected.devicePixelRatio());
        EXPECT_TRUE(picture == expected) << "pixels differ";
    }
}

// A picture leaves the control at the picture's width; a measure that
// follows (the capture tool's) must still see its text at the width the
// picture's text was laid out at: no wrap for an idea that sizes itself,
// its own width for a fixed one, as on a control laid out so by hand.
TEST(DlgOffscreenCapture, MeasuringAfterAPictureIsAtTheWidthOfTheLastText)
{
    const QString centred =
        QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\pard\\qc\\f0\\fs24 short, then a longer line\\par}");
    const struct {
        QString text;
        int right;
    } shown[] = {
        {QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\pard\\qc\\f0\\fs24 a much longer centred line of text\\par}"), 0},
        {QStringLiteral("a plain idea that is wider than the measured one"), 0},
        {QStringLiteral("a fixed idea"), -90},
    };
    DlgOffscreenCapture::Settings settings;
    for (const auto &c : shown) {
        SCOPED_TRACE(c.text.toStdString());
        DlgOffscreenCapture reference(settings);
        reference.Control().SetLayoutWidth(c.right < 0 ? -c.right : -1);
        int expectedWidth = 0, expectedHeight = 0;
        reference.SetRtfAndMeasure(centred, expectedWidth, expectedHeight);
        ASSERT_GT(expectedWidth, 0);

        DlgOffscreenCapture capture(settings);
        auto look = idea(c.text, c.right, c.right < 0 ? 20 : 0);
        COLORREF background = 0;
        ASSERT_FALSE(capture.RenderIdeaText(look, background).isNull());
        int width = 0, height = 0;
        capture.SetRtfAndMeasure(centred, width, height);
        EXPECT_EQ(width, expectedWidth);
        EXPECT_EQ(height, expectedHeight);
    }
}

// Text that starts every line at the left edge is not laid out again at the
// picture's width; its picture must be exactly the one laid out at that
// width, as every text was, and text that the width moves (centred, right,
// right-to-left) still gets that layout.
TEST(DlgOffscreenCapture, PicturesAreThoseOfTheTextLaidOutAtThePicturesWidth)
{
    const QString texts[] = {
        QStringLiteral("12 photosynthesis: light and glucose"),
        QStringLiteral("two lines\nof plain text, the second longer"),
        QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 small \\fs36\\b large\\b0\\par"
                       "\\li400 indented\\tab tab\\par}"),
        QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\qc\\f0\\fs30 centred\\par a longer line\\par}"),
        QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}}\\pard\\qr\\f0\\fs24 right\\par a longer line\\par}"),
        QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d\nab"),
    };
    DlgOffscreenCapture::Settings settings;
    settings.newIdeaFontFace = QStringLiteral("Liberation Sans");
    DlgOffscreenCapture capture(settings);
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        auto look = idea(text);
        COLORREF background = 0;
        const QImage picture = capture.RenderIdeaText(look, background);
        ASSERT_FALSE(picture.isNull());

        DlgOffscreenCapture reference(settings);
        auto again = idea(text);
        reference.RenderIdeaText(again, background); // the same text in the same control
        QTextDocument *doc = reference.Control().document();
        const int width = std::max(int(std::ceil(doc->documentLayout()->documentSize().width())), look.right);
        doc->setTextWidth(width);
        platform::TextPictureOptions options;
        options.scale = DlgOffscreenCapture::PictureScale();
        options.transparent = true;
        const QImage expected = platform::RenderRichTextToBitmap(reference.Control(), look.right, look.bottom, options);
        ASSERT_EQ(picture.size(), expected.size());
        EXPECT_TRUE(picture == expected) << "pixels differ";
    }
}

// A card's pictures are made on two threads, each in a document of its own:
// those made on another thread in a document of the capture's must be the
// capture's own, pixel for pixel, with the same colour and measured size.
TEST(DlgOffscreenCapture, PicturesMadeOnAnotherThreadAreTheCapturesOwn)
{
    const TextCase cases[] = {
        {QStringLiteral("12 photosynthesis: light and glucose"), 0, 0},
        {QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}{\\f1 Liberation Serif;}}{\\colortbl;\\red200\\green0"
                        "\\blue0;\\red0\\green120\\blue0;}\\f0\\fs20 sans \\f1\\fs32\\cf1 serif \\cf2\\b bold\\b0\\cf0\\par"
                        "\\pard\\qc centred\\par}"),
         0, 0},
        {QString(), 0, 0},
        {QStringLiteral("A long idea wraps at the width the learner gave it, line after line, over several lines."), -90,
         20},
        {QStringLiteral("an idea sized before"), 180, 30},
    };
    DlgOffscreenCapture::Settings settings;
    settings.newIdeaFontFace = QStringLiteral("Liberation Sans");
    settings.newIdeaFontColor = rgb(0, 0, 160);
    DlgOffscreenCapture capture(settings);
    const double scale = DlgOffscreenCapture::PictureScale();
    struct Made
    {
        DlgOffscreenCapture::IdeaLook look;
        QImage picture;
        COLORREF background = 0;
    };
    std::vector<Made> here, there;
    for (const TextCase &c : cases) {
        auto look = idea(c.text, c.right, c.bottom);
        look.fillColor = rgb(255, 255, 200);
        here.push_back({look});
        there.push_back({look});
    }
    for (Made &m : here)
        m.picture = capture.RenderIdeaText(m.look, m.background);

    QTextDocument *doc = capture.newPictureDocument().release();
    std::unique_ptr<QThread> thread(QThread::create([&] {
        for (Made &m : there)
            m.picture = DlgOffscreenCapture::renderIdeaTextOn(*doc, settings, m.look, m.background, scale);
        delete doc; // on the thread it belongs to
    }));
    doc->moveToThread(thread.get());
    thread->start();
    ASSERT_TRUE(thread->wait(60000));
    for (std::size_t i = 0; i < here.size(); ++i) {
        SCOPED_TRACE(cases[i].text.toStdString());
        EXPECT_EQ(there[i].look.right, here[i].look.right);
        EXPECT_EQ(there[i].look.bottom, here[i].look.bottom);
        EXPECT_EQ(there[i].background, here[i].background);
        ASSERT_EQ(there[i].picture.size(), here[i].picture.size());
        EXPECT_TRUE(there[i].picture == here[i].picture) << "pixels differ";
    }
}

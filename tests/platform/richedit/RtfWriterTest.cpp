/*
 * Builds documents through a cursor or reads them from fixtures, writes them as RTF and checks
 * three things: the RTF itself, the plain text taken from it, and the document that reading it
 * again gives. The writer has two modes. Storage keeps characters as they are and writes links as
 * bare text; Interchange escapes what is not ASCII and writes links as fields. Where a round trip
 * is bound to change a dump, a helper strips that part before the comparison.
 */
#include "DocDump.h"
#include "RtfFixtures.h"

#include "model/RtfToPlainText.h"
#include "model/TagText.h"
#include "platform/richedit/RichTextDocument.h"
#include "platform/richedit/RichTextProperty.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <functional>

#include <gtest/gtest.h>

using platform::richedit::RichTextDocument;
using platform::richedit::RtfReader;
using platform::richedit::RtfWriter;
using richedittest::dump;
namespace prop = platform::richedit::prop;

namespace {

constexpr auto Storage = RtfWriter::Mode::Storage;
constexpr auto Interchange = RtfWriter::Mode::Interchange;

// A refusal is recorded as a failure and an empty document takes the place of the null pointer, so
// callers can use the result at once and the test goes on to its other checks.
std::unique_ptr<QTextDocument> read(const QString &rtf)
{
    RtfReader reader;
    auto doc = reader.read(rtf);
    EXPECT_TRUE(doc) << qPrintable(reader.errorString());
    return doc ? std::move(doc) : std::make_unique<RichTextDocument>();
}

// Family and size are both set, because text inserted with a format takes exactly that format and
// not the one around it. The default of 10 points is written as \fs20, in half points.
QTextCharFormat arial(qreal points = 10)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{QStringLiteral("Arial")});
    f.setFontPointSize(points);
    return f;
}

// Differs from arial() in weight alone, so a change between the two is a change of one property in
// the output.
QTextCharFormat bold()
{
    QTextCharFormat f = arial();
    f.setFontWeight(QFont::Bold);
    return f;
}

// A document built through a cursor, as the editor builds it.
using Build = std::function<void(QTextCursor &)>;
// The format set here holds for text inserted without one of its own. After a formatted insertion
// the cursor goes on with that format, which is why the builders pass arial() again to get back to
// normal text.
std::unique_ptr<QTextDocument> build(const Build &fn)
{
    auto doc = std::make_unique<RichTextDocument>();
    QTextCursor c(doc.get());
    c.setCharFormat(arial());
    fn(c);
    return doc;
}

// A picture made in the editor has no source type until it is written.
QString sansPictureSource(QString d)
{
    // The four backslashes come down to one literal backslash in the dump, as in " \pngblip 75
    // bytes". The picture's size and colour stay and are still compared.
    return d.remove(QRegularExpression(QStringLiteral(" \\\\pngblip \\d+ bytes")));
}

// Storage mode writes hyperlinks as their text only.
QString withoutLinks(QString d)
{
    // Takes the target up to the next space or line end, so the rest of the fragment's description
    // stays.
    return d.remove(QRegularExpression(QStringLiteral(" link=\\S*")));
}

} // namespace

// The plain text every consumer of stored idea texts takes from the writer's
// output: " \r\n" after each paragraph, nothing for the empty document.
TEST(RtfWriter, PlainTextOfTheOutputIsTheTextWithOneLineEachParagraph)
{
    struct Case
    {
        const char *what;
        Build fn;
        QString plain;
    };
    // Each case runs twice over: its output must convert to the given plain text, and must read
    // back as the document that was built. The builders therefore aim at places where the writer
    // has to put in control words, or leave them out, without touching the text.
    const Case cases[] = {
        {"empty", [](QTextCursor &) {}, QString()},
        {"one word", [](QTextCursor &c) { c.insertText(QStringLiteral("Hello")); }, QStringLiteral("Hello \r\n")},
        {"two paragraphs",
         [](QTextCursor &c) {
             c.insertText(QStringLiteral("one"));
             c.insertBlock();
             c.insertText(QStringLiteral("two"));
         },
         QStringLiteral("one \r\ntwo \r\n")},
        {"empty paragraphs",
         [](QTextCursor &c) {
             // One block before the "x" and one after it make three paragraphs. The empty first
             // and last ones still give a line each.
             c.insertBlock();
             c.insertText(QStringLiteral("x"));
             c.insertBlock();
         },
         QStringLiteral(" \r\nx \r\n \r\n")},
        {"format changes inside and at the edges",
         [](QTextCursor &c) {
             // Spaces that are text stand on both sides of the format changes, right where a
             // control word has its own closing space. If the two were taken for one, "add  Data"
             // would lose a space.
             c.insertText(QStringLiteral("*Click Here* "), bold());
             c.insertText(QStringLiteral("add "), arial());
             c.insertText(QStringLiteral(" Data"), arial(14));
         },
         QStringLiteral("*Click Here* add  Data \r\n")},
        {"centred empty paragraph then text",
         [](QTextCursor &c) {
             QTextBlockFormat centre;
             centre.setAlignment(Qt::AlignHCenter);
             c.setBlockFormat(centre);
             // The new block gets a plain format, so it does not inherit the centring. The empty
             // paragraph must keep its alignment although it has no text to carry it.
             c.insertBlock(QTextBlockFormat());
             c.insertText(QStringLiteral("after"));
         },
         QStringLiteral(" \r\nafter \r\n")},
        {"escapes", [](QTextCursor &c) { c.insertText(QStringLiteral("a\\b {c} \\\\ d")); },
         QStringLiteral("a\\b {c} \\\\ d \r\n")},
        {"tab and line break",
         [](QTextCursor &c) { c.insertText(QStringLiteral("a\tb") + QChar::LineSeparator + QStringLiteral("c")); },
         QStringLiteral("abc \r\n")},
        {"non-ASCII", [](QTextCursor &c) { c.insertText(QStringLiteral("café \u65E5\u672C \u03B1")); },
         QStringLiteral("café \u65E5\u672C \u03B1 \r\n")},
        {"bullets",
         [](QTextCursor &c) {
             c.insertText(QStringLiteral("first"));
             // Puts the current paragraph into a list; the block inserted next inherits the
             // membership. The bullets themselves are no text and must not show up in the plain
             // text.
             c.createList(QTextListFormat::ListDisc);
             c.insertBlock();
             c.insertText(QStringLiteral("second"));
         },
         QStringLiteral("first \r\nsecond \r\n")},
        {"picture between words",
         [](QTextCursor &c) {
             c.insertText(QStringLiteral("see "));
             QImage image(4, 4, QImage::Format_RGB32);
             image.fill(Qt::red);
             const QUrl name = RichTextDocument::newPictureName();
             // The document holds the picture under this name and the image format refers to it by
             // the same name. Without the resource there would be nothing to write.
             c.document()->addResource(QTextDocument::ImageResource, name, image);
             QTextImageFormat f;
             f.setName(name.toString());
             c.insertImage(f);
             // The format is given because the cursor's own is now that of the picture.
             c.insertText(QStringLiteral(" here"), arial());
         },
         QStringLiteral("see  here \r\n")},
        {"colours and offsets",
         [](QTextCursor &c) {
             QTextCharFormat red = arial();
             red.setForeground(QColor(255, 0, 0));
             // The offset is in twips, 20 to the point, so 120 raises the "2" by 6 points.
             red.setProperty(prop::OffsetTwips, 120);
             c.insertText(QStringLiteral("x"), arial());
             c.insertText(QStringLiteral("2"), red);
             c.insertText(QStringLiteral(" end"), arial());
         },
         QStringLiteral("x2 end \r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = build(c.fn);
        const QString rtf = RtfWriter(Storage).write(*doc);
        EXPECT_EQ(RtfToPlainText(rtf), c.plain) << qPrintable(rtf);
        // And the output reads back as the same document.
        EXPECT_EQ(sansPictureSource(dump(*read(rtf))).toStdString(), dump(*doc).toStdString());
    }
}

TEST(RtfWriter, OutputHasTheShapeOfTheStoredTexts)
{
    auto doc = build([](QTextCursor &c) {
        c.insertText(QStringLiteral("Hello "));
        QTextCharFormat red = bold();
        red.setForeground(QColor(255, 0, 0));
        c.insertText(QStringLiteral("world"), red);
        c.insertBlock();
        QTextBlockFormat centre;
        centre.setAlignment(Qt::AlignHCenter);
        c.setBlockFormat(centre);
        c.insertText(QStringLiteral("two"), arial());
    });
    // The colour table starts with an empty entry, the automatic colour, so red is \cf1 and \cf0
    // goes back to the default. \pard resets the paragraph's properties but not the characters',
    // so the second paragraph must end bold and red by itself with \b0\cf0. The font needs no \f0,
    // as \deff0 already names it. A change in order or spacing here changes the form of the stored
    // texts.
    EXPECT_EQ(RtfWriter(Storage).write(*doc),
              QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
                             "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                             "\\viewkind4\\uc1\\pard\\fs20 Hello \\b\\cf1 world\\par\r\n"
                             "\\pard\\qc\\b0\\cf0 two\\par\r\n"
                             "}"));
}

TEST(RtfWriter, StorageWritesCharactersAsThemselvesInterchangeEscapesThem)
{
    auto doc = build([](QTextCursor &c) { c.insertText(QStringLiteral("é\u65E5\U0001F600")); });
    const QString stored = RtfWriter(Storage).write(*doc);
    const QString clip = RtfWriter(Interchange).write(*doc);
    EXPECT_NE(stored.indexOf(QStringLiteral("\\fs20 é\u65E5\U0001F600\\par")), -1) << qPrintable(stored);
    EXPECT_NE(clip.indexOf(QStringLiteral("\\fs20\\u233?\\u26085?\\u-10179?\\u-8704?\\par")), -1) << qPrintable(clip);
    EXPECT_NE(clip.indexOf(QStringLiteral("\\uc1")), -1);
    // Header included, the clipboard form must be pure ASCII, so that no code page on the way can
    // change it.
    for (QChar ch : clip)
        EXPECT_LT(ch.unicode(), 0x80);
    EXPECT_EQ(read(clip)->toPlainText(), QStringLiteral("é\u65E5\U0001F600"));
}

// For every fixture: reading what the writer wrote gives the same document,
// and a second round changes nothing in the output.
TEST(RtfWriter, RoundTripsAndSettlesAfterOneRound)
{
    for (const QString &name : richedittest::fixtureNames()) {
        SCOPED_TRACE(name.toStdString());
        auto doc = richedittest::readFixture(name);
        ASSERT_TRUE(doc);
        for (RtfWriter::Mode mode : {Storage, Interchange}) {
            const QString once = RtfWriter(mode).write(*doc);
            auto again = read(once);
            // Storage loses the link targets by design, so they are taken out of the expected
            // dump. Interchange has to bring them back and is compared whole.
            const QString want = mode == Storage ? withoutLinks(dump(*doc)) : dump(*doc);
            EXPECT_EQ(dump(*again).toStdString(), want.toStdString()) << qPrintable(once);
            // Writes the document that was read back, not the first one. Equal output shows that
            // repeated loading and saving does not let a text grow or drift.
            EXPECT_EQ(RtfWriter(mode).write(*again).toStdString(), once.toStdString());
        }
    }
}

// Over the fixtures too: what the plain-text conversion takes from the
// writer's output is each paragraph's text (tabs, line breaks and pictures
// are control words and groups to it) and " \r\n".
TEST(RtfWriter, PlainTextOfEveryFixtureIsItsParagraphs)
{
    for (const QString &name : richedittest::fixtureNames()) {
        SCOPED_TRACE(name.toStdString());
        auto doc = richedittest::readFixture(name);
        ASSERT_TRUE(doc);
        if (!doc->rootFrame()->childFrames().isEmpty())
            continue; // rows are no paragraphs to the conversion
        QString plain;
        // Paragraphs are walked in document order, the empty ones included, since each of them has
        // its own line in the converted text.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            QString text = b.text();
            text.remove(u'\t').remove(QChar::LineSeparator).remove(QChar::ObjectReplacementCharacter);
            plain += text + QStringLiteral(" \r\n");
        }
        EXPECT_EQ(RtfToPlainText(RtfWriter(Storage).write(*doc)).toStdString(), plain.toStdString());
    }
}

TEST(RtfWriter, PicturesAndObjectsGoBackWithTheirOwnBytes)
{
    const QString pictures = richedittest::fixtureText(QStringLiteral("pictures"), QStringLiteral("rtf"));
    const QString out = RtfWriter(Storage).write(*read(pictures));
    // The WMF's hex as it stood in the fixture (there on one line).
    const qsizetype wmfAt = pictures.indexOf(QStringLiteral("\\wmetafile8\\picw53\\pich53\\picwgoal30\\pichgoal30 "));
    ASSERT_NE(wmfAt, -1);
    // From the control words on, the piece between the first space and the next closing brace is
    // the hex data.
    const QString wmfHex = pictures.mid(wmfAt).section(u' ', 1, 1).section(u'}', 0, 0);
    EXPECT_NE(out.indexOf(QStringLiteral("{\\pict\\wmetafile8\\picw53\\pich53\\picwgoal30\\pichgoal30 ") + wmfHex + u'}'), -1);
    EXPECT_NE(out.indexOf(QStringLiteral("{\\pict\\emfblip\\picw53\\pich53 ")), -1);
    // A scaled picture keeps its scale as written; it is not worked into the goal size.
    EXPECT_NE(out.indexOf(QStringLiteral("\\picscalex50\\picscaley50 ")), -1);

    const QString object = richedittest::fixtureText(QStringLiteral("object"), QStringLiteral("rtf"));
    const qsizetype start = object.indexOf(QStringLiteral("{\\object"));
    // The group runs from "{\object" to the last of its three closing braces: the + 3 takes those
    // in, and subtracting start turns the end position into a length. Everything between must come
    // out unchanged, line breaks included.
    const QString group = object.mid(start, object.indexOf(QStringLiteral("}}} after")) + 3 - start);
    EXPECT_NE(RtfWriter(Storage).write(*read(object)).indexOf(QStringLiteral("before ") + group + QStringLiteral(" after\\par")), -1);
}

TEST(RtfWriter, PastedPictureIsWrittenAsPng)
{
    auto doc = build([](QTextCursor &c) {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        const QUrl name = RichTextDocument::newPictureName();
        c.document()->addResource(QTextDocument::ImageResource, name, image);
        QTextImageFormat f;
        f.setName(name.toString());
        // Shown at twice the picture's own 3 x 2 pixels. At 15 twips to the pixel the goal size is
        // 6 x 15 = 90 by 4 x 15 = 60, while \picw and \pich keep the real 3 and 2.
        f.setWidth(6);
        f.setHeight(4);
        c.insertImage(f);
    });
    const QString rtf = RtfWriter(Storage).write(*doc);
    EXPECT_NE(rtf.indexOf(QStringLiteral("{\\pict\\pngblip\\picw3\\pich2\\picwgoal90\\pichgoal60 89504e47")), -1) << qPrintable(rtf);
    // The hex is the last thing in the output that follows a space, up to its closing brace. Two
    // digits make a byte, hence the division by 2. In the dump the first line is the paragraph and
    // the second the picture.
    EXPECT_EQ(dump(*read(rtf)).section(u'\n', 1, 1), QStringLiteral("  image 6x4 shows 3x2 top-left #0000ff \\pngblip %1 bytes")
                                                          .arg(rtf.section(u' ', -1).section(u'}', 0, 0).size() / 2));
}

TEST(RtfWriter, HyperlinksAreFieldsOnTheClipboardAndTextInStorage)
{
    auto doc = read(richedittest::fixtureText(QStringLiteral("hyperlink"), QStringLiteral("rtf")));
    const QString clip = RtfWriter(Interchange).write(*doc);
    // The target stands in the field's instruction and the visible text in its result. The
    // underline and colour are written inside the result group, so they end with it and do not
    // spill into the text behind.
    EXPECT_NE(clip.indexOf(QStringLiteral("{\\field{\\*\\fldinst{HYPERLINK \"http://example.org/a?b=1\"}}{\\fldrslt{\\ul\\cf1 the site}}}")), -1)
        << qPrintable(clip);
    EXPECT_EQ(RtfToPlainText(RtfWriter(Storage).write(*doc)), QStringLiteral("see the site and 7 end \r\n"));
}

TEST(RtfWriter, TablesGoOutAsRows)
{
    auto doc = read(richedittest::fixtureText(QStringLiteral("table"), QStringLiteral("rtf")));
    const QString rtf = RtfWriter(Storage).write(*doc);
    // \cell closes each cell and \row the row; the \trowd in front gives the right edges of the
    // cells, 1440 twips or one inch apart.
    EXPECT_NE(rtf.indexOf(QStringLiteral("\\trowd\\cellx1440\\cellx2880\\pard\\intbl a1\\cell b1\\cell\\row \r\n")), -1) << qPrintable(rtf);
    // Inside a cell \par parts two paragraphs, and the last one is closed by \cell alone. The
    // \pard without \intbl behind the last row is what takes "below" out of the table.
    EXPECT_NE(rtf.indexOf(QStringLiteral("a2\\par\r\nmore\\cell b2\\cell\\row \r\n\\pard below\\par\r\n")), -1) << qPrintable(rtf);
}

// Idea texts are stored in tag-text, whose escaping must not disturb RTF's.
TEST(RtfWriter, BackslashBracesAmpersandAndLessThanSurviveTagTextEscaping)
{
    // Holds the characters special to RTF, those special to tag-text, and pieces such as "&a",
    // "&l" and "\par" that look like finished escapes. Unescaping once too often, or in the wrong
    // order, would alter one of them.
    const QString text = QStringLiteral("\\ { } & < &a &l \\par <Text>");
    auto doc = build([&](QTextCursor &c) { c.insertText(text); });
    const QString rtf = RtfWriter(Storage).write(*doc);
    QString record;
    XmlWriteText(QStringLiteral("Text"), rtf, record);
    const QString back = XmlGetElement(record, QStringLiteral("Text"), 0, true);
    // The RTF must come out of the record unchanged, character for character, before it is worth
    // asking what it reads as.
    EXPECT_EQ(back, rtf);
    EXPECT_EQ(read(back)->toPlainText(), text);
    EXPECT_EQ(RtfToPlainText(back), text + QStringLiteral(" \r\n"));
}

TEST(RtfWriter, SelectionIsWrittenAlone)
{
    auto doc = build([](QTextCursor &c) {
        c.insertText(QStringLiteral("keep "));
        c.insertText(QStringLiteral("this"), bold());
        c.insertText(QStringLiteral(" out"), arial());
    });
    QTextCursor sel(doc.get());
    // "keep " takes positions 0 to 4, so "this" lies between 5 and 9, and the selection matches
    // the bold run exactly.
    sel.setPosition(5);
    sel.setPosition(9, QTextCursor::KeepAnchor);
    const QString rtf = RtfWriter(Interchange).write(sel);
    auto part = read(rtf);
    EXPECT_EQ(part->toPlainText(), QStringLiteral("this"));
    // The selected piece must bring its own formatting along, since the paste target knows nothing
    // of the document it came from.
    EXPECT_TRUE(part->begin().begin().fragment().charFormat().fontWeight() >= QFont::Bold);
}

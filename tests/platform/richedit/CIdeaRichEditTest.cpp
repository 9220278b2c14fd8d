/*
 * Drives the rich text control with RTF, clipboard and mouse input and checks what it reports back
 * as text, RTF or formats. A typical test loads a short RTF string, selects by character position,
 * calls one operation and compares. Formats come in Rich Edit terms: heights and offsets in twips,
 * twenty to a point, with a mask bit set where the selection agrees on a value. Paste and copy
 * share the application's one clipboard. The last test compares rendered pictures pixel by pixel.
 */
#include "DocDump.h"
#include "RtfFixtures.h"

#include "platform/richedit/CIdeaRichEdit.h"
#include "platform/richedit/RenderRichTextToBitmap.h"
#include "platform/richedit/RichEditStreams.h"
#include "platform/richedit/RichTextProperty.h"
#include "platform/richedit/RtfReader.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Reads "one two three" at 12 points (\fs24 counts half-points), with bold at positions 4 to 6. Of
// the two spaces after \b0 the first ends the control word and the second is text.
const QString kThreeWords = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs24 one \\b two\\b0  three\\par\r\n}\r\n");

// Positions count from 0 and a paragraph break takes one; equal values leave a bare cursor.
// textCursor() returns a copy, so the selection takes effect only through setTextCursor.
void select(CIdeaRichEdit &edit, int from, int to)
{
    QTextCursor c = edit.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
}

// A cursor reports the format of the character before it, hence pos + 1: for pos 4 it stands at 5
// and reads the "t" of "two".
bool boldAt(CIdeaRichEdit &edit, int pos)
{
    QTextCursor c(edit.document());
    c.setPosition(pos + 1);
    return c.charFormat().fontWeight() >= QFont::Bold;
}

QMimeData *mime(const QString &type, const QByteArray &bytes)
{
    auto *data = new QMimeData;
    data->setData(type, bytes);
    return data;
}

// QTextEdit's paste entry point is protected; the clipboard carries it here.
void paste(CIdeaRichEdit &edit, QMimeData *data)
{
    // The clipboard takes ownership of data, so the caller must not delete it.
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
}

} // namespace

// An unedited document gives back the loaded string itself, line ends included; after an edit the
// RTF is written anew. The header may then differ, so the changed RTF is searched for its body and
// not compared whole.
TEST(CIdeaRichEdit, UnchangedTextGoesBackByteForByte)
{
    CIdeaRichEdit edit;
    ASSERT_TRUE(edit.SetRtf(kThreeWords));
    EXPECT_EQ(edit.GetRtf(), kThreeWords);
    QTextCursor start(edit.document());
    start.insertText(QStringLiteral("new "));
    const QString changed = edit.GetRtf();
    EXPECT_NE(changed, kThreeWords);
    EXPECT_NE(changed.indexOf(QStringLiteral("new one \\b two\\b0  three\\par\r\n}")), -1) << qPrintable(changed);

    // A refused load must keep the current document, edit included, so the comparison is with
    // changed and not with kThreeWords.
    EXPECT_FALSE(edit.SetRtf(QStringLiteral("not rtf")));
    EXPECT_EQ(edit.GetRtf(), changed);
}

TEST(CIdeaRichEdit, ToggleSetsOnMixedSelectionAndInvertsOnUniform)
{
    struct Case
    {
        void (CIdeaRichEdit::*toggle)();
        const char *word; // the control word the writer puts before the first character
    };
    CIdeaRichEdit edit;
    edit.SetRtf(kThreeWords);
    select(edit, 0, 7); // "one tw": part bold
    // The range joins plain "one " with bold "two". A mixed range becomes bold throughout;
    // inverting each character would have cleared "two" instead.
    edit.ToggleBold();
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(boldAt(edit, i)) << i;
    EXPECT_FALSE(boldAt(edit, 8));
    edit.ToggleBold(); // now uniform: bold goes
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(boldAt(edit, i)) << i;

    for (const Case &c : {Case{&CIdeaRichEdit::ToggleItalic, "\\i"}, Case{&CIdeaRichEdit::ToggleUnderline, "\\ul"},
                          Case{&CIdeaRichEdit::ToggleStrikeout, "\\strike"}}) {
        // Reloading clears the previous toggle's effect, which could otherwise put a second
        // control word in front of "one".
        edit.SetRtf(kThreeWords);
        select(edit, 0, 3);
        (edit.*c.toggle)();
        EXPECT_NE(edit.GetRtf().indexOf(QLatin1String(c.word) + QStringLiteral(" one")), -1) << c.word;
    }
}

TEST(CIdeaRichEdit, SizesFacesAndBaselineOffsets)
{
    CIdeaRichEdit edit;
    edit.SetRtf(kThreeWords);
    select(edit, 0, 3);
    EXPECT_EQ(edit.GetFontSize(), 12);
    edit.SetBaselineOffset(0.5f);
    EXPECT_EQ(edit.GetCharFormat(CFM_OFFSET).yOffset, 120);
    EXPECT_NE(edit.GetRtf().indexOf(QStringLiteral("\\up12 one")), -1) << qPrintable(edit.GetRtf());
    edit.SetBaselineOffset(-0.5f);
    EXPECT_EQ(edit.GetCharFormat(CFM_OFFSET).yOffset, -120);
    edit.SetBaselineOffset(0);
    EXPECT_EQ(edit.GetCharFormat(CFM_OFFSET).yOffset, 0);
    EXPECT_EQ(edit.GetRtf().indexOf(QStringLiteral("\\up")), -1);
    EXPECT_EQ(edit.GetRtf().indexOf(QStringLiteral("\\dn")), -1);

    edit.SetFontSize(20);
    EXPECT_EQ(edit.GetFontSize(), 20);
    // Names are cut to 31 characters, what a 32-character Windows face field holds beside its
    // terminating null.
    edit.SetFontFace(QStringLiteral("A face name that is much longer than thirty-one"));
    EXPECT_EQ(edit.GetFontFace(), QStringLiteral("A face name that is much longer"));
    // Positions 0 to 2 have the long face at 20 points and the rest is still Arial at 12, so the
    // face and size bits must be clear.
    select(edit, 0, 9); // across two faces and sizes: neither agrees
    EXPECT_EQ(edit.GetCharFormat().dwMask & (CFM_FACE | CFM_SIZE), 0u);

    // Reaches the whole document although the selection covers just positions 0 to 8. 14 points
    // are 280 twips.
    edit.ApplyFontToAll(QStringLiteral("Times New Roman"), 14, rgb(0, 0, 255));
    select(edit, 0, edit.TextLength());
    const CharFormat all = edit.GetCharFormat();
    EXPECT_EQ(all.dwMask & (CFM_FACE | CFM_SIZE | CFM_COLOR), CFM_FACE | CFM_SIZE | CFM_COLOR);
    EXPECT_EQ(all.szFaceName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(all.yHeight, 280);
    EXPECT_EQ(all.crTextColor, rgb(0, 0, 255));
    EXPECT_FALSE(all.dwEffects & CFE_AUTOCOLOR);
}

TEST(CIdeaRichEdit, AlignmentAndBullets)
{
    CIdeaRichEdit edit;
    edit.SetRtf(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 one\\par two\\par}"));
    // The break after "one" is position 3, so a selection up to 5 reaches into "two" and the
    // paragraph calls cover both paragraphs.
    select(edit, 0, 5);
    edit.AlignCenter();
    EXPECT_EQ(edit.GetParaFormat().wAlignment, PFA_CENTER);
    edit.AlignRight();
    EXPECT_EQ(edit.GetParaFormat().wAlignment, PFA_RIGHT);
    edit.AlignLeft();
    EXPECT_EQ(edit.GetParaFormat().wAlignment, PFA_LEFT);

    edit.ToggleBullets();
    ParaFormat p = edit.GetParaFormat();
    EXPECT_EQ(p.wNumbering, PFN_BULLET);
    // dxOffset runs from the first line's indent to that of the later lines. Start 0 and offset 4
    // are written as \li4 for the later lines and \fi-4, which pulls the first line back to 0.
    EXPECT_EQ(p.dxOffset, 4);
    EXPECT_EQ(p.dxStartIndent, 0);
    EXPECT_NE(edit.GetRtf().indexOf(QStringLiteral("\\pard\\fi-4\\li4 {\\*\\pn\\pnlvlblt")), -1) << qPrintable(edit.GetRtf());
    auto back = richedit::RtfReader().read(edit.GetRtf());
    EXPECT_TRUE(back->begin().textList() && back->begin().next().textList());

    // The second toggle must also take back the hanging indent that came with the bullet, or the
    // text would stay shifted.
    edit.ToggleBullets();
    p = edit.GetParaFormat();
    EXPECT_EQ(p.wNumbering, 0);
    EXPECT_EQ(p.dxOffset, 0);
    EXPECT_EQ(p.dxStartIndent, 0);
    EXPECT_EQ(edit.GetRtf().indexOf(QStringLiteral("\\pn")), -1);
}

// A numbered paragraph reports its numbering, not bullets, so toggling
// bullets on it makes it a bullet (as Rich Edit does) instead of removing
// the list; its number goes back out with its fallback text.
TEST(CIdeaRichEdit, NumberedParagraphsReportTheirNumberingAndToggleToBullets)
{
    CIdeaRichEdit edit;
    // The list style comes from \pnlcrm, lower-case Roman, although the fallback texts say 1. and
    // 2. The second paragraph has no \pn group of its own and still continues the list.
    ASSERT_TRUE(edit.SetRtf(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard{\\pntext 1.\\tab}"
                                           "{\\*\\pn\\pnlvlbody\\pnstart1\\pnlcrm{\\pntxta .}}\\f0\\fs20 one\\par "
                                           "{\\pntext 2.\\tab}two\\par}")));
    select(edit, 0, 0);
    EXPECT_EQ(edit.GetParaFormat().wNumbering, PFN_LCROMAN);
    // Marks the document as changed so that the RTF is written anew. The loaded string has "2."
    // before "two", so finding "ii." shows that the number was worked out from the list.
    edit.document()->setModified(true);
    EXPECT_NE(edit.GetRtf().indexOf(QStringLiteral("{\\pntext ii.\\tab}two\\par")), -1) << qPrintable(edit.GetRtf());

    edit.ToggleBullets();
    EXPECT_EQ(edit.GetParaFormat().wNumbering, PFN_BULLET);
    // "two" starts at 4. The toggle was made with a bare cursor in "one", so it reached that
    // paragraph alone.
    select(edit, 5, 5);
    EXPECT_EQ(edit.GetParaFormat().wNumbering, PFN_LCROMAN) << "the other paragraph keeps its number";
}

TEST(CIdeaRichEdit, StreamsInAndOut)
{
    CIdeaRichEdit edit;
    ASSERT_TRUE(StreamInRtf(edit, kThreeWords));
    select(edit, 4, 7);
    ASSERT_TRUE(StreamInRtf(edit, QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\i x\\u8721?y}"), true));
    EXPECT_EQ(edit.document()->toPlainText(), QStringLiteral("one x\u2211y three"));
    EXPECT_FALSE(StreamInRtf(edit, QStringLiteral("plain"), true));

    // The inserted text is three characters long too, so the same positions select it, and they
    // show that the refused "plain" did not replace it.
    select(edit, 4, 7);
    const QString part = StreamOutRtf(edit, true);
    EXPECT_EQ(richedit::RtfReader().read(part)->toPlainText(), QStringLiteral("x\u2211y"));
    EXPECT_EQ(StreamOutRtf(edit, false), edit.GetRtf());
    select(edit, 2, 2);
    EXPECT_EQ(StreamOutRtf(edit, true), QString());

    // The cursor is at 2, so the text lands between "on" and "e". PlainText reports breaks as
    // \r\n, and the next call shows that a lone \r also counts as a break on input.
    ASSERT_TRUE(StreamInUnicodeText(edit, QStringLiteral("a\r\nb\u00E9"), true));
    EXPECT_EQ(edit.PlainText(), QStringLiteral("ona\r\nb\u00E9e x\u2211y three"));
    ASSERT_TRUE(StreamInUnicodeText(edit, QStringLiteral("all\rnew"), false));
    EXPECT_EQ(edit.PlainText(), QStringLiteral("all\r\nnew"));
}

TEST(CIdeaRichEdit, PastesRtfPicturesHtmlAndTextButNoFiles)
{
    CIdeaRichEdit edit;
    edit.SetRtf(kThreeWords);
    select(edit, 0, 0);
    paste(edit, mime(QStringLiteral("text/rtf"), "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b R }"));
    EXPECT_EQ(edit.document()->toPlainText(), QStringLiteral("R one two three"));
    EXPECT_TRUE(boldAt(edit, 0));

    // A picture, decoded within the limits and kept as PNG for the writer.
    paste(edit, mime(QStringLiteral("image/png"), richedittest::solidPng(QSize(5, 4), Qt::red)));
    // Goal sizes are twips at 96 DPI, 15 to a pixel: 5 x 15 = 75 and 4 x 15 = 60. The hex data
    // begins with the PNG signature.
    EXPECT_NE(edit.GetRtf().indexOf(QStringLiteral("{\\pict\\pngblip\\picw5\\pich4\\picwgoal75\\pichgoal60 89504e47")), -1);

    // HTML naming a real local file: the file is never read.
    const QString folder = testenv::freshFolder(QStringLiteral("paste"));
    {
        // The inner scope closes the file, so its bytes are on disk before the HTML names it.
        // Without a readable file the checks below would prove nothing.
        QFile secret(folder + QStringLiteral("secret.png"));
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write(richedittest::solidPng(QSize(5, 4), Qt::red));
    }
    auto *html = new QMimeData;
    html->setHtml(QStringLiteral("<p>see <img src=\"file://%1secret.png\"> <img src=\"%1secret.png\"></p>").arg(folder));
    paste(edit, html);
    EXPECT_NE(edit.document()->toPlainText().indexOf(QStringLiteral("see ")), -1);
    edit.document()->documentLayout()->documentSize(); // a layout pass must not load them either
    // Image fragments from the HTML may stay in the document, but one carrying PictHex would have
    // to come from picture data. The count after the loop confirms that a single picture is
    // written.
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                EXPECT_TRUE(it.fragment().charFormat().hasProperty(richedit::prop::PictHex)) << "only the pasted PNG";
    EXPECT_EQ(edit.GetRtf().count(QStringLiteral("{\\pict")), 1);

    const QString before = edit.document()->toPlainText();
    auto *files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(folder + QStringLiteral("secret.png"))});
    // Asked before paste(), because from then on the clipboard owns the object.
    EXPECT_FALSE(CIdeaRichEdit::acceptsMimeData(files));
    paste(edit, files);
    EXPECT_EQ(edit.document()->toPlainText(), before);

    auto *text = new QMimeData;
    text->setText(QStringLiteral("plain"));
    paste(edit, text);
    EXPECT_NE(edit.document()->toPlainText().indexOf(QStringLiteral("plain")), -1);
}

// Other programs put 8-bit characters on the clipboard as raw bytes of
// the document's code page; they were read as Latin-1, so cp1252 quotes and
// the euro sign became control characters and Russian became mojibake.
TEST(CIdeaRichEdit, PastedRtfBytesAreReadInTheirCodePage)
{
    CIdeaRichEdit edit;
    // 0x93, 0x94 and 0x80 are read as cp1252. After \f1 the font's \fcharset204 overrides the
    // document's code page, so 0xCF is read as cp1251 and gives U+041F.
    paste(edit, mime(QStringLiteral("text/rtf"),
                     "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial CYR;}}"
                     "\x93quoted\x94 \x80 \\f1 \xcf\xf0\xe8\xe2\xe5\xf2}"));
    EXPECT_EQ(edit.document()->toPlainText(), QStringLiteral("\u201Cquoted\u201D \u20AC \u041F\u0440\u0438\u0432\u0435\u0442"));
}

TEST(CIdeaRichEdit, CopyOffersInterchangeRtf)
{
    CIdeaRichEdit edit;
    edit.SetRtf(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 caf\\'e9 \\b bold}"));
    edit.selectAll();
    edit.copy();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
    EXPECT_NE(rtf.indexOf("caf\\u233? \\b bold"), -1) << rtf.constData();
    EXPECT_EQ(data->data(QStringLiteral("application/rtf")), rtf);
    EXPECT_EQ(data->text(), QStringLiteral("café bold"));
}

TEST(CIdeaRichEdit, RightDragMovesTheParentWindow)
{
    QWidget parent;
    parent.move(100, 100);
    auto *edit = new CIdeaRichEdit(&parent);
    edit->SetDragMove(true);
    QWidget *view = edit->viewport();
    // The local point stays at (5, 5), so movement shows in the global coordinates alone. Events
    // go to the viewport, the child that receives the mouse in a Qt scroll area.
    const auto send = [view](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(5, 5), QPointF(global), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    send(QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(edit->MovedByDrag());
    // From (10, 10) to (30, 25) is (20, 15), which takes the parent from (100, 100) to (120, 115).
    send(QEvent::MouseMove, {30, 25}, Qt::NoButton, Qt::RightButton);
    EXPECT_TRUE(edit->MovedByDrag());
    EXPECT_EQ(parent.pos(), QPoint(120, 115));
    // Covers a release that never arrived: the window must not follow the further 10 pixels.
    send(QEvent::MouseMove, {40, 25}, Qt::NoButton, Qt::NoButton); // button gone: the drag ends
    EXPECT_EQ(parent.pos(), QPoint(120, 115));

    edit->SetDragMove(false);
    send(QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, {30, 25}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(parent.pos(), QPoint(120, 115));
}

TEST(CIdeaRichEdit, ListsScalableFonts)
{
    QStringList fonts;
    CIdeaRichEdit::ListTrueTypeFonts(fonts);
    EXPECT_TRUE(fonts.contains(QStringLiteral("Liberation Sans"))) << qPrintable(fonts.join(u','));
}

// The font box lists each face once, by the name the learner knows, and
// finds a face this desktop lacks under the face it shows instead.
TEST(CIdeaRichEdit, FontFacesAreListedPlainAndFoundByTheirStandIns)
{
    QStringList fonts;
    CIdeaRichEdit::ListTrueTypeFonts(fonts);
    for (const QString &face : fonts)
        EXPECT_FALSE(face.contains(QStringLiteral(" ["))) << qPrintable(face);
    // A set drops duplicates, so equal sizes mean that no face is listed twice.
    EXPECT_EQ(QSet<QString>(fonts.begin(), fonts.end()).size(), fonts.size());

    // Qt can add a foundry in brackets to a family name. Such an ending is removed, while brackets
    // in the middle belong to the name and stay.
    const struct
    {
        const char *family, *plain;
    } names[] = {{"C059 [UKWN]", "C059"}, {"Liberation Sans", "Liberation Sans"}, {"Odd [Name] Here", "Odd [Name] Here"}};
    for (const auto &n : names)
        EXPECT_EQ(CIdeaRichEdit::PlainFaceName(QString::fromLatin1(n.family)), QString::fromLatin1(n.plain));

    // Arial is not in the list, so it is found as Liberation Sans at index 1. An empty name
    // matches nothing.
    const QStringList faces{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};
    EXPECT_EQ(CIdeaRichEdit::IndexOfFace(faces, QStringLiteral("Liberation Sans")), 1);
    EXPECT_EQ(CIdeaRichEdit::IndexOfFace(faces, QStringLiteral("Arial")), 1) << "metric-compatible stand-in";
    EXPECT_EQ(CIdeaRichEdit::IndexOfFace(faces, QString()), -1);
}

// Idea text pictures are drawn from a document set up like the control's own
// rather than from the control: the pixels must be the control's, for each
// kind of text, one after another in the same two documents, at a
// picture scale of 1 and of 2.
TEST(CIdeaRichEdit, ADocumentLikeTheControlsDrawsTheSamePictures)
{
    struct Case
    {
        QString text;
        int width; // the layout width; -1 lays out without wrapping
    };
    const Case cases[] = {
        {QStringLiteral("12 photosynthesis: light and glucose"), -1},
        {QStringLiteral("{\\rtf1{\\fonttbl{\\f0\\fswiss Liberation Sans;}{\\f1\\froman Liberation Serif;}{\\f2\\fmodern "
                        "Liberation Mono;}}{\\colortbl;\\red200\\green0\\blue0;\\red0\\green120\\blue0;}"
                        "\\f0\\fs20 sans \\f1\\fs32\\cf1 serif red \\f2\\fs24\\cf2\\b mono green\\b0\\cf0\\par"
                        "\\pard\\qc\\f1 centred\\par}"),
         -1},
        {QString(), -1},
        {QStringLiteral("{\\rtf1\\ansi\\par}"), -1},
        {QStringLiteral("A long idea wraps at the width the learner gave it, line after line, over several lines of "
                        "text, some of them with words longer than others."),
         120},
        {QStringLiteral("two lines\nof plain text"), -1},
    };
    CIdeaRichEdit control;
    control.SetUndoEnabled(false);
    // Kept for the whole test, as the control is, so formatting left over from one case would show
    // up in the next picture.
    const std::unique_ptr<QTextDocument> doc = control.documentLikeOwn();
    const QString face = QStringLiteral("Liberation Sans");
    const COLORREF colour = rgb(0, 0, 160);
    for (const double scale : {1.0, 2.0}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(scale));
            // Text that does not start with a brace, or that the reader refuses, is loaded as
            // plain text in the given face, size and colour. The document below repeats the same
            // choice, so both sides must take the same branch.
            if (!(c.text.startsWith(u'{') && control.SetRtf(c.text)))
                control.loadPlainText(c.text, face, 14, colour);
            control.SetLayoutWidth(c.width);
            if (!(c.text.startsWith(u'{') && richedit::RtfReader().readInto(*doc, c.text)))
                CIdeaRichEdit::loadPlainTextInto(*doc, c.text, face, 14, colour);
            CIdeaRichEdit::setDocumentLayoutWidth(*doc, c.width);
            TextPictureOptions options;
            options.scale = scale;
            options.transparent = true;
            // The layout's -1 for no wrapping becomes 0 for the renderers; 120 passes through as
            // it is.
            const QImage expected = RenderRichTextToBitmap(control, std::max(c.width, 0), 10, options);
            const QImage picture = renderDocumentToBitmap(*doc, control.BackgroundColor(), std::max(c.width, 0), 10, options);
            // Two null images would compare equal, so the expected one must exist before the
            // pixels count for anything.
            ASSERT_FALSE(expected.isNull());
            ASSERT_EQ(picture.size(), expected.size());
            EXPECT_EQ(picture.devicePixelRatio(), expected.devicePixelRatio());
            EXPECT_TRUE(picture == expected) << "pixels differ";
        }
    }
}

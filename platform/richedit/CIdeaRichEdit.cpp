/*
 * Formats, loads, measures and exchanges rich text on a QTextEdit whose document is replaced by
 * one pinned to 96 DPI. Formatting calls build a record whose mask names the fields to change and
 * pass it to SetCharFormat or SetParaFormat; the matching getters return such records for the
 * selection. Text comes in through the RTF reader, the plain-text loaders or insertFromMimeData,
 * and goes out through the RTF writer or PlainText. LineCount, LineIndex and PosFromChar force a
 * layout before they read lines. The right-button handlers share the drag state that also decides
 * whether the standard menu opens.
 */
#include "platform/richedit/CIdeaRichEdit.h"

#include "platform/richedit/AgreedMask.h"
#include "platform/richedit/CRichOleCallback.h"
#include "platform/richedit/FormatQuery.h"
#include "platform/richedit/RichTextDocument.h"
#include "platform/richedit/RichTextProperty.h"
#include "platform/richedit/RtfPicture.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QWindow>
#include <QTextList>

#include <algorithm>
#include <cmath>

namespace platform {

using richedit::FormatQuery;
namespace prop = richedit::prop;

namespace {

// Font sizes are kept in twentieths of a point in 16 bits (1638 points at
// most); any size asked for is held to that, worked out in 64 bits.
constexpr std::int64_t kMaxPoints = 1638;
constexpr float kMaxTwips = float(kMaxPoints * 20);

// The result lies between 20 and 32760 and so fits 16 signed bits: 12 points give 240, 0 is raised
// to 1 point and gives 20, 5000 is held to 1638 and gives 32760.
std::int32_t twips(std::int64_t points) { return std::int32_t(std::clamp<std::int64_t>(points, 1, kMaxPoints) * 20); }

const char *const kRtfTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// Pictures of pasted HTML name files or addresses. They are taken out
// before the text joins a document: Qt's image handler would otherwise load
// a picture named by a local path when it lays the text out.
void dropNamedPictures(QTextDocument &doc)
{
    // The places are collected first because removing text while walking the fragments would upset
    // the iterators.
    QList<QPair<int, int>> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid() && it.fragment().charFormat().isImageFormat())
                runs.append({it.fragment().position(), it.fragment().length()});
    QTextCursor cursor(&doc);
    // Removal runs from the last picture to the first, so the positions noted for earlier ones
    // stay right.
    for (qsizetype i = runs.size() - 1; i >= 0; --i) {
        cursor.setPosition(runs[i].first);
        cursor.setPosition(runs[i].first + runs[i].second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

// The record's numbering and Qt's list styles, one for one.
constexpr std::pair<std::uint16_t, QTextListFormat::Style> kNumbering[] = {
    {PFN_BULLET, QTextListFormat::ListDisc},         {PFN_ARABIC, QTextListFormat::ListDecimal},
    {PFN_LCLETTER, QTextListFormat::ListLowerAlpha}, {PFN_UCLETTER, QTextListFormat::ListUpperAlpha},
    {PFN_LCROMAN, QTextListFormat::ListLowerRoman},  {PFN_UCROMAN, QTextListFormat::ListUpperRoman},
};

// The fields a selection's paragraphs are compared on.
constexpr std::tuple kParaFields{
    richedit::MaskedField{&ParaFormat::wNumbering, PFM_NUMBERING},
    richedit::MaskedField{&ParaFormat::wAlignment, PFM_ALIGNMENT},
    richedit::MaskedField{&ParaFormat::dxStartIndent, PFM_STARTINDENT},
    richedit::MaskedField{&ParaFormat::dxOffset, PFM_OFFSET}};

std::uint16_t numberingOf(QTextListFormat::Style style)
{
    for (const auto &[numbering, listStyle] : kNumbering)
        if (listStyle == style)
            return numbering;
    return PFN_BULLET; // circles and squares are bullets too
}

QTextListFormat::Style listStyleOf(std::uint16_t numbering)
{
    for (const auto &[value, listStyle] : kNumbering)
        if (value == numbering)
            return listStyle;
    // Zero and any number not in the table end here; SetParaFormat takes this style as the order
    // to leave the list.
    return QTextListFormat::ListStyleUndefined;
}

qreal defaultPoints(const QTextDocument *doc)
{
    // Qt reports -1 for a font sized in pixels, so such a document counts as 10 points.
    const qreal p = doc->defaultFont().pointSizeF();
    return p > 0 ? p : 10;
}

CharFormat sizeRecord(int points)
{
    CharFormat c;
    c.dwMask = CFM_SIZE;
    c.yHeight = twips(points);
    return c;
}

CharFormat faceRecord(const QString &face)
{
    CharFormat c;
    c.dwMask = CFM_FACE;
    c.szFaceName = face.left(kMaxFaceLength);
    return c;
}

CharFormat colourRecord(COLORREF colour)
{
    CharFormat c; // without CFE_AUTOCOLOR: the colour given
    c.dwMask = CFM_COLOR;
    c.crTextColor = colour;
    return c;
}

} // namespace

CIdeaRichEdit::CIdeaRichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    auto *doc = new richedit::RichTextDocument(this);
    setDocument(doc);
    richedit::RichTextDocument::pinTo96Dpi(*doc);
    setAcceptRichText(true);
    setTabChangesFocus(false);
    // The layout belongs to the document, so this connection has to follow setDocument, and a
    // later change of document or layout would need it made again.
    connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &CIdeaRichEdit::requestResize);
}

CIdeaRichEdit::~CIdeaRichEdit() = default;

bool CIdeaRichEdit::SetRtf(const QString &rtf)
{
    richedit::RtfReader reader;
    if (!reader.readInto(*document(), rtf))
        return false;
    // The text is kept only after a successful read, so a failed one leaves the earlier copy in
    // force. The modified flag is cleared last because the loading itself edits the document, and
    // GetRtf relies on that flag to tell whether the copy still holds.
    m_loadedRtf = rtf;
    m_hasLoadedRtf = true;
    document()->setModified(false);
    return true;
}

QString CIdeaRichEdit::GetRtf() const
{
    // An unchanged text goes back exactly as it came: rewriting it would
    // drop what this control does not keep and change every stored text.
    if (m_hasLoadedRtf && !document()->isModified())
        return m_loadedRtf;
    return richedit::RtfWriter(richedit::RtfWriter::Mode::Storage).write(*document());
}

QString CIdeaRichEdit::PlainText() const
{
    QString text = document()->toPlainText();
    // toPlainText turns line breaks inside a paragraph into a newline as well, so those also come
    // out as "\r\n".
    return text.replace(u'\n', QLatin1String("\r\n"));
}

CharFormat CIdeaRichEdit::GetCharFormat(std::uint32_t mask) const
{
    CharFormat c = FormatQuery::over(textCursor(), defaultPoints(document()));
    // A bit survives only if the query set it and the caller asked for it. The values of the other
    // fields stay in the record but must not be relied on.
    c.dwMask &= mask;
    return c;
}

void CIdeaRichEdit::editCharFormats(const std::function<void(QTextCharFormat &)> &fn)
{
    QTextCursor sel = textCursor();
    if (!sel.hasSelection()) {
        QTextCharFormat f = sel.charFormat();
        fn(f);
        sel.setCharFormat(f);
        // textCursor() hands out a copy, so the new insertion format reaches the control only when
        // the cursor is set back.
        setTextCursor(sel);
        return;
    }
    const int from = sel.selectionStart(), to = sel.selectionEnd();
    // Collect the runs first: writing formats splits and merges fragments.
    struct Run
    {
        int start, end;
        QTextCharFormat format;
    };
    QList<Run> runs;
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Each fragment is cut to the selection: with 5 to 12 selected, fragments at 0 to 8
            // and 8 to 15 give the runs 5 to 8 and 8 to 12. Fragments outside give s >= e and are
            // passed over.
            const int s = std::max(from, frag.position()), e = std::min(to, frag.position() + frag.length());
            if (frag.isValid() && s < e)
                runs.append({s, e, frag.charFormat()});
        }
    QTextCursor edit(document());
    // One edit block makes all runs a single undo step. Formats do not change the text's length,
    // so the positions collected above hold throughout.
    edit.beginEditBlock();
    for (Run &run : runs) {
        fn(run.format);
        edit.setPosition(run.start);
        edit.setPosition(run.end, QTextCursor::KeepAnchor);
        // The format is set, not merged, so a property that fn removed really disappears from the
        // run.
        edit.setCharFormat(run.format);
    }
    edit.endEditBlock();
}

void CIdeaRichEdit::SetCharFormat(const CharFormat &format)
{
    const qreal points = defaultPoints(document());
    editCharFormats([&](QTextCharFormat &f) { FormatQuery::apply(format, f, points); });
}

void CIdeaRichEdit::ToggleEffect(std::uint32_t mask, std::uint32_t effect)
{
    CharFormat c = GetCharFormat(kCharReadMask | CFM_STRIKEOUT);
    // A set mask bit means the selection agrees, so the effect is flipped; otherwise it is
    // switched on for everything. A partly bold selection thus becomes all bold, and the next
    // toggle makes it all plain.
    if (c.dwMask & mask)
        c.dwEffects ^= effect;
    else
        c.dwEffects |= effect;
    // The record still carries every value read from the selection; narrowing the mask keeps the
    // write to this one effect.
    c.dwMask = mask;
    SetCharFormat(c);
}

void CIdeaRichEdit::SetFontSize(int points) { SetCharFormat(sizeRecord(points)); }

int CIdeaRichEdit::GetFontSize() const
{
    // Whole points only: a height of 210 twips gives 10. The mask is not looked at, so a selection
    // of mixed sizes still yields a number.
    return GetCharFormat().yHeight / 20;
}

void CIdeaRichEdit::SetBaselineOffset(float factor)
{
    CharFormat c;
    c.dwMask = CFM_OFFSET;
    // At 12 points a factor of 0.5 gives 240 * 0.5 = 120 twips. The product is held to the size
    // range while it is still a float, because converting an out-of-range float to int is
    // undefined. One offset goes to the whole selection, even where sizes differ.
    c.yOffset = int(std::clamp(float(twips(GetFontSize())) * factor, -kMaxTwips, kMaxTwips));
    SetCharFormat(c);
}

void CIdeaRichEdit::SetFontFace(const QString &face) { SetCharFormat(faceRecord(face)); }

QString CIdeaRichEdit::GetFontFace() const
{
    return GetCharFormat().szFaceName;
}

void CIdeaRichEdit::ApplyFontToAll(const QString &face, int points, COLORREF colour)
{
    // The selection stays on the whole text afterwards, and each record below is applied to all of
    // it in a pass of its own.
    selectAll();
    SetCharFormat(sizeRecord(points));
    SetCharFormat(faceRecord(face));
    SetCharFormat(colourRecord(colour));
}

namespace {

void fillWithPlainText(QTextDocument &doc, const QString &text)
{
    doc.clear();
    // Each step one edit: the cursor's place is worked out once, at its
    // end, rather than after every change.
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // insertText starts each further paragraph with the block format it finds at the cursor, so
    // this one reset covers the whole text.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.insertText(text, QTextCharFormat());
    cursor.endEditBlock();
}

// Every line's text has the one empty format, so the size, the face and the
// colour ApplyFontToAll gives it in three passes over the selection are
// given here at once, a line at a time: the paragraph ends keep theirs, as
// they do under a selection's passes.
void formatPlainText(QTextDocument &doc, const QString &face, int points, COLORREF colour)
{
    const qreal defaultSize = defaultPoints(&doc);
    QTextCharFormat format;
    // The three records are folded into one format; each apply adds its own masked field to what
    // the earlier ones left.
    for (const CharFormat &record : {sizeRecord(points), faceRecord(face), colourRecord(colour)})
        FormatQuery::apply(record, format, defaultSize);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // A block's length counts its paragraph end, so an empty paragraph has length 1 and holds
        // nothing to format. A block at 10 holding "abc" has length 4, and the selection below
        // runs from 10 to 13.
        if (b.length() <= 1)
            continue;
        cursor.setPosition(b.position());
        cursor.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    cursor.endEditBlock();
}

} // namespace

void CIdeaRichEdit::loadPlainText(const QString &text, const QString &face, int points, COLORREF colour)
{
    fillWithPlainText(*document(), text);
    setCurrentCharFormat(QTextCharFormat());
    formatPlainText(*document(), face, points, colour);
    selectAll(); // as ApplyFontToAll leaves it: what the control's format reads
}

void CIdeaRichEdit::loadPlainTextInto(QTextDocument &doc, const QString &text, const QString &face, int points,
                                      COLORREF colour)
{
    fillWithPlainText(doc, text);
    formatPlainText(doc, face, points, colour);
}

void CIdeaRichEdit::ListTrueTypeFonts(QStringList &fonts)
{
    // Seeded with the caller's names, so a face already in the list is not appended again. The set
    // holds plain names, which also folds two foundries' versions of one family into a single
    // entry.
    QSet<QString> listed(fonts.begin(), fonts.end());
    for (const QString &family : QFontDatabase::families())
        if (QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isPrivateFamily(family)) {
            const QString face = PlainFaceName(family);
            if (!listed.contains(face)) {
                listed.insert(face);
                fonts.append(face);
            }
        }
}

QString CIdeaRichEdit::PlainFaceName(const QString &family)
{
    // In "C059 [UKWN]" the bracket is found at 4 and the first four characters are kept. A name
    // that does not end in "]", or that has nothing before the bracket, is returned whole.
    const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
    return open > 0 && family.endsWith(u']') ? family.left(open) : family;
}

qsizetype CIdeaRichEdit::IndexOfFace(const QStringList &faces, const QString &face)
{
    // Without this, an empty name would go on to the last step and could match whatever family Qt
    // falls back to.
    if (face.isEmpty())
        return -1;
    qsizetype at = faces.indexOf(face);
    // Font names are matched without regard to case, as fontconfig does.
    for (qsizetype i = 0; at < 0 && i < faces.size(); ++i)
        if (faces[i].compare(face, Qt::CaseInsensitive) == 0)
            at = i;
    // QFontInfo names the family really used in place of the one asked for. It is stripped of its
    // foundry because the names from ListTrueTypeFonts are plain too.
    if (at < 0)
        at = faces.indexOf(PlainFaceName(QFontInfo(QFont(face)).family()));
    return at;
}

// ---- paragraphs

ParaFormat CIdeaRichEdit::GetParaFormat() const
{
    const QTextCursor sel = textCursor();
    const QTextDocument *doc = document();
    ParaFormat all;
    bool first = true;
    // A selection that ends right at the start of a paragraph includes that paragraph;
    // SetParaFormat finds its last block the same way, so both work on the same paragraphs.
    const QTextBlock last = doc->findBlock(sel.selectionEnd());
    for (QTextBlock b = doc->findBlock(sel.selectionStart()); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        const int li = prop::twipsOf(f, prop::LeftTwips, f.leftMargin());
        const int fi = prop::twipsOf(f, prop::FirstTwips, f.textIndent());
        ParaFormat one;
        one.dwMask = PFM_NUMBERING | PFM_ALIGNMENT | PFM_STARTINDENT | PFM_OFFSET;
        one.wNumbering = b.textList() ? numberingOf(b.textList()->format().style()) : 0;
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        // Anything that is neither right nor centred reads as left, justified text included.
        one.wAlignment = a & Qt::AlignRight ? PFA_RIGHT : a & Qt::AlignHCenter ? PFA_CENTER : PFA_LEFT;
        // Qt keeps the left margin and a first-line indent relative to it; the record keeps the
        // first line's place and how far the other lines stand from it. A margin of 720 with a
        // first line of -360 becomes start 360 and offset 360.
        one.dxStartIndent = li + fi;
        one.dxOffset = -fi;
        if (first) {
            all = one;
            first = false;
        } else {
            richedit::keepAgreedBits(all, one, kParaFields);
        }
        if (b == last)
            break;
    }
    return all;
}

void CIdeaRichEdit::SetParaFormat(const ParaFormat &format)
{
    const QTextCursor sel = textCursor();
    QTextDocument *doc = document();
    QTextCursor edit(doc);
    edit.beginEditBlock();
    const QTextBlock last = doc->findBlock(sel.selectionEnd());
    QTextList *list = nullptr;
    for (QTextBlock b = doc->findBlock(sel.selectionStart()); b.isValid(); b = b.next()) {
        edit.setPosition(b.position());
        QTextBlockFormat f = b.blockFormat();
        if (format.dwMask & PFM_ALIGNMENT) {
            // Indexed by the record's alignment value: 0 counts as left, and values above 3 are
            // held to the last entry, so the table is never overrun. AlignAbsolute keeps left and
            // right from being swapped in right-to-left paragraphs.
            static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
            f.setAlignment(kAlign[std::min<int>(format.wAlignment, 3)] | Qt::AlignAbsolute);
        }
        if (format.dwMask & (PFM_STARTINDENT | PFM_OFFSET)) {
            const int oldLi = prop::twipsOf(f, prop::LeftTwips, f.leftMargin());
            const int oldFi = prop::twipsOf(f, prop::FirstTwips, f.textIndent());
            // Whichever of the two the mask leaves out is worked out from the paragraph's present
            // indents. With margin 720 and first line -360, setting only the start to 720 keeps
            // the offset 360 and gives margin 1080, first line -360.
            const int start = format.dwMask & PFM_STARTINDENT ? format.dxStartIndent : oldLi + oldFi;
            const int offset = format.dwMask & PFM_OFFSET ? format.dxOffset : -oldFi;
            f.setProperty(prop::LeftTwips, start + offset);
            f.setProperty(prop::FirstTwips, -offset);
            // At 96 DPI a pixel is 15 twips, so 720 twips make a margin of 48. The layout uses
            // these pixel values; the properties above keep the twips unrounded.
            f.setLeftMargin((start + offset) / 15.0);
            f.setTextIndent(-offset / 15.0);
        }
        // This must come before the list changes: f was copied from the block with its old list
        // membership, and writing it afterwards would undo them.
        edit.setBlockFormat(f);
        if (format.dwMask & PFM_NUMBERING) {
            const QTextBlock block = edit.block();
            const QTextListFormat::Style style = listStyleOf(format.wNumbering);
            QTextList *current = block.textList();
            if (style != QTextListFormat::ListStyleUndefined && (!current || current->format().style() != style)) {
                // Numbered paragraphs asked for bullets (or the other way
                // round) change lists, as Rich Edit changes the numbering.
                if (current)
                    current->remove(block);
                // The first paragraph that needs a new list creates it and later ones join it, so
                // they number on from each other. Paragraphs already in a list of the wanted style
                // stay in their own.
                if (!list) {
                    QTextListFormat lf;
                    lf.setStyle(style);
                    lf.setIndent(1);
                    list = edit.createList(lf);
                } else {
                    list->add(block);
                }
            } else if (style == QTextListFormat::ListStyleUndefined && current) {
                block.textList()->remove(block);
                // The format is read afresh because remove has just changed it: Qt adds the list's
                // indent to a paragraph it takes out, and that indent is set back to 0 here.
                QTextBlockFormat plain = edit.blockFormat();
                plain.setIndent(0);
                edit.setBlockFormat(plain);
            }
        }
        if (b == last)
            break;
    }
    edit.endEditBlock();
}

void CIdeaRichEdit::align(std::uint16_t alignment)
{
    ParaFormat p;
    p.dwMask = PFM_ALIGNMENT;
    p.wAlignment = alignment;
    SetParaFormat(p);
}

void CIdeaRichEdit::ToggleBullets()
{
    ParaFormat p = GetParaFormat();
    // Only a selection whose paragraphs all have bullets loses them, along with its indents; a
    // mixed one becomes bulleted throughout.
    if ((p.dwMask & PFM_NUMBERING) && p.wNumbering == PFN_BULLET) {
        p.wNumbering = 0;
        p.dxStartIndent = 0;
        p.dxOffset = 0;
        p.dwMask = PFM_NUMBERING | PFM_OFFSET | PFM_STARTINDENT;
    } else {
        p.dwMask = PFM_NUMBERING;
        p.wNumbering = PFN_BULLET;
        // Values read from a selection are those of its first paragraph, so when the offset is
        // written, that paragraph's start indent goes to all of them. An existing offset is left
        // alone, as the mask then names the numbering only.
        if (p.dxOffset == 0) {
            p.dxOffset = 4; // as the original control, a hanging offset of 4 twips
            p.dwMask = PFM_NUMBERING | PFM_OFFSET | PFM_STARTINDENT;
        }
    }
    SetParaFormat(p);
}

// ---- pictures

void CIdeaRichEdit::InsertImage(const QImage &source)
{
    if (source.isNull())
        return;
    QImage image = source;
    const int side = richedit::RtfPicture::kMaxSide;
    // Either too long a side or too many pixels brings the picture down, in proportion, to a box
    // whose side is kMaxSide or 4096, whichever is smaller. The pixel count is multiplied in 64
    // bits so that it cannot overflow.
    if (image.width() > side || image.height() > side
        || qint64(image.width()) * image.height() > richedit::RtfPicture::kMaxPixels)
        image = image.scaled(QSize(side, side).boundedTo(QSize(4096, 4096)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QUrl name = richedit::RichTextDocument::newPictureName();
    // The picture has to be registered under its name before the format naming it is inserted,
    // since the document loads nothing from outside. The image is there for drawing, while the
    // properties below carry its PNG as hex digits.
    document()->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat f;
    f.setName(name.toString());
    f.setWidth(image.width());
    f.setHeight(image.height());
    f.setProperty(prop::PictWords, QStringLiteral("\\pngblip"));
    f.setProperty(prop::PictHex, QString::fromLatin1(png.toHex()));
    f.setProperty(prop::PictW, image.width());
    f.setProperty(prop::PictH, image.height());
    // The goal sizes are in twips, 15 to the pixel: a picture 200 pixels wide gets 3000.
    f.setProperty(prop::PictWGoal, image.width() * 15);
    f.setProperty(prop::PictHGoal, image.height() * 15);
    textCursor().insertImage(f);
}

// ---- look and layout

void CIdeaRichEdit::SetBackgroundColor(COLORREF colour)
{
    m_background = colour;
    QPalette p = palette();
    p.setColor(QPalette::Base, toQColor(colour));
    setPalette(p);
}

void CIdeaRichEdit::SetUndoEnabled(bool on)
{
    setUndoRedoEnabled(on);
}

void CIdeaRichEdit::SetLayoutWidth(int width)
{
    // Set on the document as well: a control that is never shown gets no
    // resize, so QTextEdit would not lay it out again by itself.
    if (width < 0) {
        setLineWrapMode(NoWrap);
    } else {
        setLineWrapMode(FixedPixelWidth);
        setLineWrapColumnOrWidth(width);
    }
    setDocumentLayoutWidth(*document(), width);
}

std::unique_ptr<QTextDocument> CIdeaRichEdit::documentLikeOwn() const
{
    const QTextDocument &own = *document();
    auto doc = std::make_unique<richedit::RichTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(own.defaultFont());
    // Whatever affects line breaks or positions has to be copied here; a setting changed on the
    // control's document but missed here would make the two lay out differently. The text width is
    // not copied and is left to setDocumentLayoutWidth.
    doc->setDefaultTextOption(own.defaultTextOption());
    doc->setDocumentMargin(own.documentMargin());
    doc->setIndentWidth(own.indentWidth());
    doc->setUseDesignMetrics(own.useDesignMetrics());
    doc->setDefaultStyleSheet(own.defaultStyleSheet());
    return doc;
}

void CIdeaRichEdit::setDocumentLayoutWidth(QTextDocument &doc, int width)
{
    QTextOption option = doc.defaultTextOption();
    // Words longer than a line are broken anywhere, so text keeps within the width. Without
    // wrapping, a text width of -1 removes the limit altogether.
    option.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    doc.setTextWidth(width < 0 ? -1 : width);
}

int CIdeaRichEdit::LineCount() const
{
    document()->documentLayout()->documentSize(); // lays everything out
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    return lines;
}

int CIdeaRichEdit::LineIndex(int line) const
{
    document()->documentLayout()->documentSize();
    int seen = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const int count = b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
        if (line < seen + count)
            return b.position() + (b.layout() && b.layout()->lineCount() ? b.layout()->lineAt(line - seen).textStart() : 0);
        seen += count;
    }
    return -1;
}

int CIdeaRichEdit::TextLength() const
{
    // Qt counts the final paragraph end as a character, so an empty document has a count of 1 and
    // a length of 0.
    return document()->characterCount() - 1;
}

QPoint CIdeaRichEdit::PosFromChar(int pos) const
{
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    layout->documentSize();
    pos = std::clamp(pos, 0, TextLength());
    const QTextBlock block = document()->findBlock(pos);
    if (!block.isValid() || !block.layout())
        return {};
    const QRectF box = layout->blockBoundingRect(block);
    const int inBlock = pos - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (!line.isValid())
        return box.topLeft().toPoint();
    // Line coordinates are relative to their block, so the block's own place in the document is
    // added.
    return QPointF(box.x() + line.cursorToX(inBlock), box.y() + line.y()).toPoint();
}

int CIdeaRichEdit::CharFromPos(QPoint point) const
{
    // The point is taken in document coordinates, as PosFromChar gives them; scrolling is not
    // added in. A fuzzy hit settles for the nearest position when the point is beside the text.
    return document()->documentLayout()->hitTest(point, Qt::FuzzyHit);
}

// ---- clipboard

bool CIdeaRichEdit::acceptsMimeData(const QMimeData *source)
{
    if (!source)
        return false;
    for (const char *type : kRtfTypes)
        if (source->hasFormat(QLatin1String(type)))
            return true;
    for (const QString &format : source->formats())
        if (format.startsWith(QLatin1String("image/")))
            return true;
    // Only real text: Qt also calls a list of file addresses text.
    return source->hasHtml() || source->hasFormat(QStringLiteral("text/plain"));
}

bool CIdeaRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // An attached callback decides alone; the built-in list of formats is used only without one.
    return m_callback ? m_callback->QueryAcceptData(source) : acceptsMimeData(source);
}

void CIdeaRichEdit::insertFromMimeData(const QMimeData *source)
{
    if (!canInsertFromMimeData(source))
        return;
    QTextCursor cursor = textCursor();
    // The richest form is tried first: RTF, then pictures, HTML and plain text. RTF that cannot be
    // read and pictures that cannot be decoded fall through to the next form.
    for (const char *type : kRtfTypes) {
        if (!source->hasFormat(QLatin1String(type)))
            continue;
        // Clipboard RTF is bytes: 8-bit characters in it are of the
        // document's code page, not Latin-1.
        richedit::RtfReader reader;
        if (reader.insert(cursor, source->data(QLatin1String(type)))) {
            setTextCursor(cursor);
            return;
        }
    }
    for (const QString &format : source->formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        // Decoded here within the picture limits, not by QMimeData.
        const QImage image = richedit::RtfPicture::decodeWithLimits(source->data(format), format.mid(6).toLatin1().constData());
        if (!image.isNull()) {
            InsertImage(image);
            return;
        }
    }
    if (source->hasHtml()) {
        // The HTML is read into a document of our own kind, which refuses
        // every resource it does not hold: no file or address is ever read.
        // (QTextDocumentFragment::fromHtml reads through a plain document,
        // which loads local files, and hands what it loaded on.)
        richedit::RichTextDocument html;
        html.setHtml(source->html());
        dropNamedPictures(html);
        QTextCursor all(&html);
        all.select(QTextCursor::Document);
        cursor.insertFragment(QTextDocumentFragment(all));
        setTextCursor(cursor);
        return;
    }
    if (source->hasFormat(QStringLiteral("text/plain")))
        cursor.insertText(source->text());
    setTextCursor(cursor);
}

QMimeData *CIdeaRichEdit::createMimeDataFromSelection() const
{
    QMimeData *data = QTextEdit::createMimeDataFromSelection();
    const QByteArray rtf = richedit::RtfWriter(richedit::RtfWriter::Mode::Interchange).write(textCursor()).toLatin1();
    // This joins what QTextEdit has already put there. Pasting back into this control tries RTF
    // first, so its own copies return through the RTF reader.
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("application/rtf"), rtf);
    return data;
}

QVariant CIdeaRichEdit::loadResource(int, const QUrl &)
{
    // QTextDocument asks the QTextEdit it belongs to for resources it does not hold, and the base
    // class would look for a local file.
    return {};
}

// ---- keys, mouse and the context menu

bool CIdeaRichEdit::event(QEvent *event)
{
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
    // firing the shortcut, which is how it comes to keyPressEvent and the key filter.
    if (event->type() == QEvent::ShortcutOverride && m_ownKeys && m_ownKeys(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

void CIdeaRichEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_keyFilter && m_keyFilter(event))
        return;
    QTextEdit::keyPressEvent(event);
}

void CIdeaRichEdit::mousePressEvent(QMouseEvent *event)
{
    if (m_mouseFilter && m_mouseFilter(event))
        return;
    if (event->button() == Qt::RightButton && m_dragMove) {
        m_dragging = true;
        // Global coordinates are needed because the control moves along with its parent, which
        // would falsify positions relative to it.
        m_lastDrag = event->globalPosition().toPoint();
        m_moved = false;
    }
    QTextEdit::mousePressEvent(event);
}

void CIdeaRichEdit::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    if (!m_dragging)
        return;
    // The button can be released without this control hearing of it, so the drag also ends at the
    // first move that shows it up.
    if (!(event->buttons() & Qt::RightButton)) {
        m_dragging = false;
        return;
    }
    const QPoint point = event->globalPosition().toPoint();
    if (point == m_lastDrag)
        return;
    // Taken before m_moved is set, so the window system is asked only once in a drag, at its first
    // real movement.
    const bool first = !m_moved;
    m_moved = true;
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // A top-level window is best moved by the window system, which knows
    // its frame and the screen edges; where it cannot (no window manager,
    // offscreen) the window follows the pointer itself.
    if (first && parent->isWindow() && parent->windowHandle() && parent->windowHandle()->startSystemMove()) {
        // The window system carries the drag from here on. m_moved stays true, so MovedByDrag
        // still reports the move.
        m_dragging = false;
        return;
    }
    // Only the step since the last event is added: a pointer going from (100, 100) to (110, 95)
    // moves the parent by (10, -5).
    parent->move(parent->pos() + (point - m_lastDrag));
    m_lastDrag = point;
}

void CIdeaRichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    m_dragging = false;
    // The menu opens on release, as on the original platform, so that a
    // right-button drag can tell it not to open.
    ShowContextMenu(event->position().toPoint());
}

void CIdeaRichEdit::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // A mouse request is dropped because the button's release already opens the menu, which would
    // otherwise appear twice. Requests from the keyboard open it at the caret.
    if (event->reason() != QContextMenuEvent::Mouse)
        ShowContextMenu(cursorRect().center());
}

void CIdeaRichEdit::ShowContextMenu(QPoint pos)
{
    std::unique_ptr<QMenu> menu;
    if (m_callback) {
        const QTextCursor sel = textCursor();
        const int length = sel.selectionEnd() - sel.selectionStart();
        // An empty selection gives SEL_EMPTY, one character SEL_TEXT, and three characters
        // SEL_TEXT with SEL_MULTICHAR.
        int type = length == 0 ? CRichOleCallback::SEL_EMPTY : CRichOleCallback::SEL_TEXT;
        if (length > 1)
            type |= CRichOleCallback::SEL_MULTICHAR;
        // The format is taken under the pointer rather than from the selection, so the callback
        // learns whether an object was clicked even when none is selected.
        const QTextCharFormat under = cursorForPosition(pos).charFormat();
        menu = m_callback->GetContextMenu(type, under.hasProperty(prop::ObjectGroup), sel);
    } else if (!(m_dragMove && m_moved)) {
        menu.reset(createStandardContextMenu());
    }
    // The callback may return no menu, and then nothing opens. exec waits until the menu closes,
    // so it is deleted only after use.
    if (menu)
        menu->exec(viewport()->mapToGlobal(pos));
}

} // namespace platform

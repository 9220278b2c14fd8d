/*
 * Turns a text document into plain lines that a test can compare as a string. Each block gives a
 * line starting with "P" that holds its paragraph, list and table properties, followed by one
 * indented line for each text run or picture in it. Measurements come from the twips properties
 * stored with the formats, not from Qt's own pixel values. Most properties are written only when
 * set or different from the default, which keeps the expected strings short.
 */
#include "DocDump.h"

#include "platform/richedit/RichTextProperty.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace richedittest {

namespace prop = platform::richedit::prop;

namespace {

// Keeps printable ASCII and writes other characters as four hex digits, so U+00E9 becomes <00e9>.
// Tab is tested first because it would also fall below 0x20. A character outside the basic plane
// gives two groups, one for each surrogate.
QString visible(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'\t')
            out += QLatin1String("<tab>");
        else if (c == QChar::LineSeparator)
            out += QLatin1String("<line>");
        else if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            out += QStringLiteral("<%1>").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// A missing property and a stored zero both give an empty string, so the dump does not tell them
// apart. A left indent of 720 gives " li=720".
QString twips(const QTextFormat &f, const char *name, int property)
{
    return f.hasProperty(property) && f.intProperty(property) != 0
        ? QStringLiteral(" %1=%2").arg(QLatin1String(name)).arg(f.intProperty(property))
        : QString();
}

QString listStyle(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return QStringLiteral("decimal");
    case QTextListFormat::ListLowerAlpha: return QStringLiteral("lower-alpha");
    case QTextListFormat::ListUpperAlpha: return QStringLiteral("upper-alpha");
    case QTextListFormat::ListLowerRoman: return QStringLiteral("lower-roman");
    case QTextListFormat::ListUpperRoman: return QStringLiteral("upper-roman");
    // Other styles show their Qt number, so an unexpected one is visible in the dump.
    default: return QStringLiteral("style%1").arg(int(style));
    }
}

// "row,column" of the cell at `position`, with its span and its own right
// edge when it has them; a cell of a table in a cell follows its outer
// cell's after a "/".
QString cellPath(const QTextTable *table, int position)
{
    // For a table inside a cell the function calls itself with the inner table's first position,
    // which lies in the outer cell. Row 1, column 0 inside the outer cell 0,1 gives "0,1 / 1,0".
    const QTextTableCell cell = table->cellAt(position);
    QString path = QStringLiteral("%1,%2").arg(cell.row()).arg(cell.column());
    if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
        path += QStringLiteral(" span=%1x%2").arg(cell.rowSpan()).arg(cell.columnSpan());
    const QTextCharFormat f = cell.format();
    if (f.hasProperty(prop::CellRightTwips))
        path += QStringLiteral(" right=%1").arg(f.intProperty(prop::CellRightTwips));
    QTextFrame *outer = table->parentFrame();
    // Steps over frames that are not tables; outer ends as null when no table encloses this one.
    while (outer && !qobject_cast<QTextTable *>(outer))
        outer = outer->parentFrame();
    if (const auto *parent = qobject_cast<QTextTable *>(outer))
        return cellPath(parent, table->firstPosition()) + QStringLiteral(" / ") + path;
    return path;
}

QString blockLine(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    QString line = QStringLiteral("P");
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    // Left alignment is the default and writes nothing.
    line += a & Qt::AlignRight ? QLatin1String(" right") : a & Qt::AlignHCenter ? QLatin1String(" center")
        : a & Qt::AlignJustify ? QLatin1String(" justify") : QLatin1String("");
    line += twips(f, "li", prop::LeftTwips) + twips(f, "ri", prop::RightTwips) + twips(f, "fi", prop::FirstTwips)
        + twips(f, "sb", prop::BeforeTwips) + twips(f, "sa", prop::AfterTwips) + twips(f, "sl", prop::LineTwips);
    for (const QVariant &t : f.property(prop::TabsTwips).toList())
        line += QStringLiteral(" tx=%1").arg(t.toInt());
    if (const QTextList *list = block.textList()) {
        const QTextListFormat lf = list->format();
        // Bullets need no item text. Numbered items show the number as Qt works it out, for
        // example number="ii." lower-roman, and both values are filled in by one arg() call, so a
        // percent sign in the first is not taken for a placeholder.
        if (lf.style() == QTextListFormat::ListDisc)
            line += QLatin1String(" bullet");
        else
            line += QStringLiteral(" number=\"%1\" %2").arg(list->itemText(block), listStyle(lf.style()));
        if (lf.hasProperty(prop::ListStart))
            line += QStringLiteral(" start=%1").arg(lf.intProperty(prop::ListStart));
        if (lf.indent() > 1)
            line += QStringLiteral(" level=%1").arg(lf.indent());
    }
    // Gives the innermost table around the block; cellPath adds the outer ones.
    if (QTextTable *table = QTextCursor(block).currentTable())
        line += QStringLiteral(" cell=") + cellPath(table, block.position());
    return line;
}

QString fragmentLine(const QTextDocument &doc, const QTextFragment &frag)
{
    const QTextCharFormat f = frag.charFormat();
    if (f.isImageFormat()) {
        const QTextImageFormat img = f.toImageFormat();
        // The format holds just a name, and the pixels come from the document's resources. If none
        // is found the image is null and its size reads as 0 by 0.
        const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
        // Without a size of its own a picture shows at the image's size.
        const int w = img.width() > 0 ? int(img.width()) : image.width();
        const int h = img.height() > 0 ? int(img.height()) : image.height();
        QString line = QStringLiteral("  image %1x%2 shows %3x%4").arg(w).arg(h)
                           .arg(image.width()).arg(image.height());
        // The mask drops alpha, so an opaque red corner reads #ff0000. A null image has no pixel
        // to read.
        if (!image.isNull())
            line += QStringLiteral(" top-left #%1").arg(image.pixel(0, 0) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        // Tested before PictHex, so a picture that has both is reported as an object. Hex text
        // takes two characters for each byte, hence the division by 2 below.
        if (img.hasProperty(prop::ObjectGroup))
            line += QStringLiteral(" object(%1 chars)").arg(img.stringProperty(prop::ObjectGroup).size());
        else if (img.hasProperty(prop::PictHex))
            line += QStringLiteral(" %1 %2 bytes").arg(img.stringProperty(prop::PictWords)).arg(img.stringProperty(prop::PictHex).size() / 2);
        return line;
    }
    QString line = QStringLiteral("  \"%1\"").arg(visible(frag.text()));
    const QStringList families = f.fontFamilies().toStringList();
    // value(0) gives an empty name when the run has no family, where plain indexing would be out
    // of range.
    line += QStringLiteral(" %1 %2pt").arg(families.value(0)).arg(f.fontPointSize());
    if (f.intProperty(prop::FontCharset) != 0)
        line += QStringLiteral(" charset=%1").arg(f.intProperty(prop::FontCharset));
    // Counts from DemiBold upwards, so weights just below Bold are reported as bold too.
    if (f.fontWeight() >= QFont::DemiBold)
        line += QLatin1String(" bold");
    if (f.fontItalic())
        line += QLatin1String(" italic");
    if (f.fontUnderline())
        line += QLatin1String(" underline");
    if (f.fontStrikeOut())
        line += QLatin1String(" strike");
    // Colours appear only when the run sets them; a run without "fg" uses the default text colour.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        line += QStringLiteral(" fg=%1").arg(f.foreground().color().name());
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        line += QStringLiteral(" bg=%1").arg(f.background().color().name());
    if (f.intProperty(prop::OffsetTwips) != 0)
        line += QStringLiteral(" offset=%1").arg(f.intProperty(prop::OffsetTwips));
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        line += QLatin1String(" super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        line += QLatin1String(" sub");
    if (f.isAnchor())
        line += QStringLiteral(" link=%1").arg(f.anchorHref());
    return line;
}

} // namespace

// Follows the document's own block order, which also passes through the paragraphs in table cells.
// An empty paragraph still gives its "P" line.
QString dump(const QTextDocument &doc)
{
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out += blockLine(b) + u'\n';
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                out += fragmentLine(doc, it.fragment()) + u'\n';
    }
    return out;
}

} // namespace richedittest

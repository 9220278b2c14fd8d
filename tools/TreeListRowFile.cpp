/*
 * Converts the rows of a tree list to tag text and back, and carries that text to and from disk as
 * UTF-16LE. Saving goes from exportRows through write to an atomic save; loading goes from a
 * size-capped file read through read and readRecord to importRows, which is reached only when the
 * whole text has parsed. The parser is strict: elements must follow each other without gaps, apart
 * from line ends between rows, and the first error ends it with a reason in `error`.
 */
#include "tools/TreeListRowFile.h"

#include "model/TagText.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Numbers.h"
#include "platform/treelist/CTList.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace treelistrowfile {

namespace {

const QString kHeaderTag = QStringLiteral("TreeListRows");
const QString kVersion = QStringLiteral("1");
const QString kRecordTag = QStringLiteral("R");
const QString kLineEnd = QStringLiteral("\r\n");

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// The element that starts exactly at `pos`, its value raw. Anything else at
// `pos` (text, a stray "<", an element found further on) is no row file.
bool elementAt(QStringView text, qsizetype pos, QString &tag, QString &raw, qsizetype &next)
{
    if (pos >= text.size() || text[pos] != u'<')
        return false;
    if (!XmlNextElement(text, pos, tag, raw, next, false))
        return false;
    // The tag twice, five characters of brackets and slash, and the value: tag P with value -1
    // takes 2 + 5 + 2 = 9. A longer stretch means XmlNextElement passed over something first.
    return next - pos == 2 * tag.size() + 5 + raw.size();
}

qsizetype skipLineEnds(QStringView text, qsizetype pos)
{
    while (pos < text.size() && (text[pos] == u'\r' || text[pos] == u'\n'))
        ++pos;
    return pos;
}

bool unescaped(const QString &raw, QString &out)
{
    out.clear();
    return XmlUnescape(raw, out);
}

// A whole number written with "%d", and nothing else.
bool parseWhole(const QString &raw, int &value)
{
    int digits = 0;
    const qsizetype sign = raw.startsWith(u'-') ? 1 : 0;
    value = platform::num::parseInt(raw, &digits);
    // At most nine digits keep the value within int. The length test refuses leftovers: "-12" has
    // 2 digits and a sign for 3 characters, while "12x" has only 2 digits for 3.
    return digits > 0 && digits <= 9 && digits + sign == raw.size();
}

// Elements may come in any order and a repeated one overwrites the earlier; only P is required. On
// failure `row` may be partly filled, so the caller has to discard it.
bool readRecord(QStringView body, int columns, platform::TreeListRow &row, QString *error)
{
    bool haveParent = false;
    qsizetype pos = 0;
    QString tag, raw;
    while (pos < body.size()) {
        qsizetype next = 0;
        if (!elementAt(body, pos, tag, raw, next))
            return fail(error, QStringLiteral("A row holds something that is not an element."));
        pos = next;
        if (tag == u"P") {
            if (!parseWhole(raw, row.parent))
                return fail(error, QStringLiteral("A row's parent is not a number."));
            haveParent = true;
        } else if (tag == u"T") {
            if (!unescaped(raw, row.text))
                return fail(error, QStringLiteral("A row's text is badly escaped."));
        } else if (tag == u"D") {
            if (!unescaped(raw, row.data))
                return fail(error, QStringLiteral("A row's data is badly escaped."));
        } else if (tag == u"X") {
            if (raw != u"0" && raw != u"1")
                return fail(error, QStringLiteral("A row's expanded flag is neither 0 nor 1."));
            row.expanded = raw == u"1";
        } else if (tag.size() >= 2 && tag[0] == u'C') {
            int column = 0;
            if (!parseWhole(tag.mid(1), column) || column < 1)
                return fail(error, QStringLiteral("A cell names no column."));
            QString cell;
            if (!unescaped(raw, cell))
                return fail(error, QStringLiteral("A cell is badly escaped."));
            // With 3 columns, C1 and C2 are kept and C3 is not. The test also bounds the resize
            // below: a file naming C999999999 cannot make the row huge.
            if (column < columns) { // cells past the list's columns are dropped
                // A gap in the numbering leaves empty cells: C2 alone gives two cells, the first
                // one empty.
                if (row.cells.size() < column)
                    row.cells.resize(column);
                row.cells[column - 1] = cell;
            }
        } else {
            return fail(error, QStringLiteral("A row holds the unknown element \"%1\".").arg(tag));
        }
    }
    if (!haveParent)
        return fail(error, QStringLiteral("A row has no parent."));
    return true;
}

} // namespace

QString write(const platform::TreeListRows &rows)
{
    QString out;
    XmlWriteElement(kHeaderTag, kVersion, out);
    out += kLineEnd;
    QString record;
    for (const platform::TreeListRow &row : rows) {
        record.clear();
        XmlWriteInt(QStringLiteral("P"), row.parent, record);
        XmlWriteText(QStringLiteral("T"), row.text, record);
        // Cell tags count from 1, so cells[0] becomes C1, which readRecord puts back at column -
        // 1.
        for (qsizetype c = 0; c < row.cells.size(); ++c)
            XmlWriteText(QStringLiteral("C%1").arg(c + 1), row.cells[c], record);
        XmlWriteText(QStringLiteral("D"), row.data, record);
        XmlWriteInt(QStringLiteral("X"), row.expanded ? 1 : 0, record);
        // The record's texts are escaped already and its own tags must stay readable, so it is
        // wrapped as it is.
        XmlWriteElement(kRecordTag, record, out);
        out += kLineEnd;
    }
    return out;
}

std::optional<platform::TreeListRows> read(QStringView text, int columns, QString *error)
{
    QString tag, raw;
    qsizetype pos = 0;
    // The header has to start at the very first character. `pos` can serve as input and output at
    // once because elementAt takes its start by value.
    if (!elementAt(text, pos, tag, raw, pos) || tag != kHeaderTag || raw != kVersion) {
        fail(error, QStringLiteral("The file is not a tree-list row file."));
        return std::nullopt;
    }
    platform::TreeListRows rows;
    for (pos = skipLineEnds(text, pos); pos < text.size(); pos = skipLineEnds(text, pos)) {
        // Tested before the next row is parsed, so exactly kMaxRows rows still pass.
        if (rows.size() >= kMaxRows) {
            fail(error, QStringLiteral("The file holds more than %1 rows.").arg(kMaxRows));
            return std::nullopt;
        }
        if (!elementAt(text, pos, tag, raw, pos) || tag != kRecordTag) {
            fail(error, QStringLiteral("Row %1 is cut short or is not a row.").arg(rows.size()));
            return std::nullopt;
        }
        platform::TreeListRow row;
        if (!readRecord(raw, columns, row, error))
            return std::nullopt;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool save(const platform::CTList &list, const QString &path, QString *error)
{
    const QString text = write(list.exportRows());
    // Two bytes per UTF-16 unit, low byte first whatever the host's own order; all of them are
    // overwritten, so they need no initial value.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return platform::saveAtomically(path, bytes, error);
}

bool load(platform::CTList &list, const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists())
        return fail(error, QStringLiteral("The file does not exist."));
    if (!info.isFile())
        return fail(error, QStringLiteral("The path does not name a regular file."));
    if (info.size() > kMaxFileBytes)
        return fail(error, QStringLiteral("The file is too large for a row file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    // The size may change after the test above: read no more than the cap.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    // The extra byte asked for reveals a file that grew past the cap, which would otherwise be cut
    // silently and parsed.
    if (bytes.size() > kMaxFileBytes)
        return fail(error, QStringLiteral("The file is too large for a row file."));
    if (bytes.size() % 2 != 0)
        return fail(error, QStringLiteral("The file is not UTF-16 text."));
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.constData(), text.size(), text.data());
    const std::optional<platform::TreeListRows> rows = read(text, list.columns(), error);
    // When read gives nothing, importRows is not called and the list stays as it was.
    return rows && list.importRows(*rows, error);
}

} // namespace treelistrowfile

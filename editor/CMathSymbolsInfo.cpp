/*
 * Turns a list of math symbols into a little-endian binary file and back. The format is four lists
 * in a row (characters, captions, fonts, offsets), and entry i of each list describes symbol i, so
 * reading and writing must keep the same order and field widths. Loading checks the file, parses
 * it through a bounded cursor and, when that yields no usable set, puts built-in defaults in its
 * place and writes them out. Saving measures the set against the same two caps that loading
 * applies, symbol count and file size, and updates only a file that is already there.
 */
#include "editor/CMathSymbolsInfo.h"

#include "model/RegularFile.h"
#include "platform/richedit/CodePage.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DamagedFile.h"

#include <QFile>
#include <QFileInfo>

#include <QtEndian>

#include <cmath>

namespace {

constexpr int kDpi = 96; // stored font sizes are pinned to 96 DPI

// Multiplies before dividing and rounds to the nearest integer: 14 points at 96 DPI give 14 * 96 /
// 72 = 18.67, so 19. Going through double keeps the product from overflowing an int.
int mulDiv(int number, int numerator, int denominator)
{
    return int(std::lround(double(number) * numerator / denominator));
}

// A bounded little-endian cursor over the file's bytes: every read checks
// what is left, and a failed read makes every later one fail too.
class ArchiveReader
{
public:
    // Keeps a reference, not a copy, so the byte array must outlive the reader.
    explicit ArchiveReader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    qsizetype left() const { return m_bytes.size() - m_pos; }
    const QString &error() const { return m_error; }

    // Keeps only the first reason, since later failures merely follow from it. Returns false so
    // that callers can fail and return in one expression.
    bool fail(const QString &why)
    {
        if (m_ok)
            m_error = why;
        m_ok = false;
        return false;
    }
    // The fixed-width reads give 0 once the cursor has failed, so callers may read several fields
    // in a row and check ok() afterwards.
    std::uint8_t u8() { return std::uint8_t(take(1) ? m_bytes[m_pos - 1] : 0); }
    std::uint16_t u16() { return take(2) ? qFromLittleEndian<std::uint16_t>(at(2)) : 0; }
    std::uint32_t u32() { return take(4) ? qFromLittleEndian<std::uint32_t>(at(4)) : 0; }
    QByteArray bytes(qsizetype n) { return take(n) ? m_bytes.mid(m_pos - n, n) : QByteArray(); }

    // A list count: 16 bits, or 0xFFFF and 32 bits. A count of items that
    // take at least `minItemBytes` each cannot exceed what is left.
    std::uint32_t count(qsizetype minItemBytes)
    {
        std::uint32_t n = u16();
        if (n == 0xFFFF)
            n = u32();
        return bounded(n, minItemBytes);
    }
    // Checks a count before anything is looped over or stored for it. Ten offsets of 4 bytes need
    // 40 bytes, so with 39 left the count is refused and 0 comes back, which leaves the caller's
    // loop with nothing to do.
    std::uint32_t bounded(std::uint32_t n, qsizetype minItemBytes)
    {
        if (!m_ok)
            return 0;
        if (n > CMathSymbolsInfo::kMaxSymbols)
            return fail(QStringLiteral("The file holds more symbols than a toolbar keeps.")), 0;
        if (qsizetype(n) * minItemBytes > left())
            return fail(QStringLiteral("The file ends before its symbols do.")), 0;
        return n;
    }
    // Reads a length prefix that widens in steps, then the text. A first byte below 0xFF is the
    // length itself; 0xFF means that 16 bits follow, and 0xFFFF there means that 32 bits follow.
    // An 8-bit text of 300 characters thus starts FF 2C 01.
    QString text()
    {
        bool wide = false;
        std::uint64_t length = u8();
        if (length == 0xFF) {
            length = u16();
            // 0xFFFE in the 16-bit place is a marker, not a length: the text is in 16-bit units
            // and its length prefix starts over from one byte.
            if (length == 0xFFFE) {
                wide = true;
                length = u8();
                if (length == 0xFF)
                    length = u16();
            }
            if (length == 0xFFFF)
                length = u32();
        }
        if (length == 0xFFFFFFFFu)
            return fail(QStringLiteral("A text of the file is longer than the file.")), QString();
        // The length counts units, so a wide text takes twice as many bytes. In 64 bits the
        // doubling of a 32-bit length cannot wrap round and slip past the check against what is
        // left.
        const std::uint64_t size = wide ? length * 2 : length;
        if (size > std::uint64_t(left()))
            return fail(QStringLiteral("A text of the file is longer than the file.")), QString();
        const QByteArray raw = bytes(qsizetype(size));
        // Texts without the marker are decoded as code page 1252; the writer here never produces
        // them, but the reader accepts them.
        if (!wide)
            return platform::richedit::CodePage::decode(raw, 1252);
        // The uninitialized string is filled completely by the loop. A failed read leaves the
        // length at 0, so the loop never runs past the end of raw.
        QString out(qsizetype(length), Qt::Uninitialized);
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = QChar(qFromLittleEndian<std::uint16_t>(raw.constData() + 2 * i));
        return out;
    }

private:
    // Moves the cursor past n bytes, or fails and leaves it where it is. Since it moves first, the
    // readers find their item just before m_pos, which is what at() computes.
    bool take(qsizetype n)
    {
        if (!m_ok || n > left())
            return fail(QStringLiteral("The file ends early.")), false;
        m_pos += n;
        return true;
    }
    const char *at(qsizetype n) const { return m_bytes.constData() + m_pos - n; }

    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
    QString m_error;
};

// The counterpart of ArchiveReader: it appends to a growing buffer and must use the same prefixes
// that the reader expects.
class ArchiveWriter
{
public:
    void u8(std::uint8_t v) { m_bytes.append(char(v)); }
    void u16(std::uint16_t v) { append(qToLittleEndian(v)); }
    void u32(std::uint32_t v) { append(qToLittleEndian(v)); }
    void count(std::uint32_t n)
    {
        // 0xFFFF itself has to take the long form, because the reader treats it as the sign that
        // 32 bits follow.
        if (n < 0xFFFF) {
            u16(std::uint16_t(n));
        } else {
            u16(0xFFFF);
            u32(n);
        }
    }
    // Writes every text in the wide form, so no character depends on a code page. A single U+03B1
    // becomes FF FE FF 01 B1 03: the marker, a length of 1, then the unit.
    void text(const QString &s)
    {
        u8(0xFF);
        u16(0xFFFE);
        const auto n = std::uint32_t(s.size());
        if (n < 0xFF) {
            u8(std::uint8_t(n));
        } else {
            u8(0xFF);
            // 0xFFFE and 0xFFFF are both kept out of the 16-bit length, as they have special
            // meanings in the prefix. A text of 300 units gets the length bytes FF 2C 01 after the
            // marker.
            if (n < 0xFFFE) {
                u16(std::uint16_t(n));
            } else {
                u16(0xFFFF);
                u32(n);
            }
        }
        for (QChar c : s)
            u16(c.unicode());
    }
    // Moves the buffer out, so this is the last call on a writer.
    QByteArray take() { return std::move(m_bytes); }

private:
    // Copies the value's bytes as they lie in memory; the callers have already put them in
    // little-endian order.
    template <typename T> void append(T v) { m_bytes.append(reinterpret_cast<const char *>(&v), sizeof v); }
    QByteArray m_bytes;
};

// Reads one fixed-size record: five 32-bit numbers, eight single bytes, then the face name. The
// order of the fields is the file format and must match writeLogFont.
LogFontW readLogFont(ArchiveReader &in)
{
    LogFontW f;
    f.height = std::int32_t(in.u32());
    f.width = std::int32_t(in.u32());
    f.escapement = std::int32_t(in.u32());
    f.orientation = std::int32_t(in.u32());
    f.weight = std::int32_t(in.u32());
    for (std::uint8_t *b : {&f.italic, &f.underline, &f.strikeOut, &f.charSet, &f.outPrecision,
                            &f.clipPrecision, &f.quality, &f.pitchAndFamily})
        *b = in.u8();
    // The face ends at its terminator, or after all 32 units when a writer
    // left none.
    bool ended = false;
    // The loop goes on after the terminator, because the unused units belong to the record and the
    // next font starts behind them.
    for (int i = 0; i < LogFontW::kFaceUnits; ++i) {
        const std::uint16_t unit = in.u16();
        ended = ended || unit == 0;
        if (!ended)
            f.faceName.append(QChar(unit));
    }
    return f;
}

void writeLogFont(ArchiveWriter &out, const LogFontW &f)
{
    // Negative numbers go out as two's complement and come back through the reader's cast: a
    // height of -19 is stored as 0xFFFFFFED.
    for (std::int32_t v : {f.height, f.width, f.escapement, f.orientation, f.weight})
        out.u32(std::uint32_t(v));
    for (std::uint8_t b : {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision,
                           f.clipPrecision, f.quality, f.pitchAndFamily})
        out.u8(b);
    // A name that fills every unit is written without a terminator, which readLogFont accepts; a
    // shorter one is padded with zeros.
    const QString face = f.faceName.left(LogFontW::kFaceUnits);
    for (int i = 0; i < LogFontW::kFaceUnits; ++i)
        out.u16(i < face.size() ? face[i].unicode() : 0);
}

constexpr char16_t kDefaultCharacters[] = {0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x2030, 0x2190, 0x2191,
                                           0x2192, 0x2193, 0x220F, 0x2211, 0x221A, 0x221E, 0x222B};

} // namespace

// Stores the size as a negative height in pixels at 96 DPI. Rounding to whole pixels can shift the
// size: 14 points become -19, which pointSize() gives back as 14.25.
LogFontW LogFontW::ofFace(const QString &face, int points)
{
    LogFontW f;
    f.height = -mulDiv(points, kDpi, 72);
    f.faceName = face.left(kFaceUnits);
    return f;
}

double LogFontW::pointSize() const
{
    return std::abs(height) * 72.0 / kDpi;
}

// A height or weight of 0 leaves QFont's own default in place. Weights above 1000 are clamped,
// since a file can hold any 32-bit number. Only face, size, weight and the three style flags carry
// over.
QFont LogFontW::toFont() const
{
    QFont font(faceName);
    if (height != 0)
        font.setPointSizeF(pointSize());
    if (weight > 0)
        font.setWeight(QFont::Weight(std::clamp(int(weight), 1, 1000)));
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    return font;
}

LogFontW LogFontW::fromFont(const QFont &font)
{
    // pointSizeF() is not positive when the font was sized in pixels, so the points are then
    // derived from the pixel size: 20 pixels give 15 points, and a height of -20.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / kDpi;
    LogFontW f;
    f.height = -std::int32_t(std::lround(points * kDpi / 72.0));
    f.weight = font.weight();
    f.italic = font.italic() ? 1 : 0;
    f.underline = font.underline() ? 1 : 0;
    f.strikeOut = font.strikeOut() ? 1 : 0;
    f.faceName = font.family().left(kFaceUnits);
    return f;
}

std::vector<MathSymbol> CMathSymbolsInfo::Defaults()
{
    std::vector<MathSymbol> symbols;
    for (char16_t c : kDefaultCharacters) {
        const QString text(QChar{c});
        symbols.push_back({text, text, LogFontW::ofFace(QStringLiteral("Arial"), 14), 0});
    }
    return symbols;
}

// Fills symbols only on ReadResult::Read; on the other results it stays empty, whatever it held
// before. The error text is set only for Damaged, not for Mismatched.
CMathSymbolsInfo::ReadResult CMathSymbolsInfo::Read(const QByteArray &bytes, std::vector<MathSymbol> &symbols,
                                                    QString *error)
{
    symbols.clear();
    ArchiveReader in(bytes);
    // The smallest text is one byte (an 8-bit text of length 0).
    QStringList characters, captions;
    for (QStringList *list : {&characters, &captions}) {
        const std::uint32_t n = in.count(1);
        for (std::uint32_t i = 0; i < n && in.ok(); ++i)
            list->append(in.text());
    }
    std::vector<LogFontW> fonts;
    // The font count is a plain 32-bit number without the 16-bit short form, so it skips count()
    // and goes straight to the bounds check.
    const std::uint32_t fontCount = in.bounded(in.u32(), LogFontW::kBytes);
    for (std::uint32_t i = 0; i < fontCount && in.ok(); ++i)
        fonts.push_back(readLogFont(in));
    std::vector<std::int32_t> offsets;
    const std::uint32_t offsetCount = in.count(4);
    for (std::uint32_t i = 0; i < offsetCount && in.ok(); ++i)
        offsets.push_back(std::int32_t(in.u32()));
    if (!in.ok()) {
        if (error)
            *error = in.error();
        return ReadResult::Damaged;
    }
    // The lists are joined by index, so all four must have the same length before the first symbol
    // is built.
    const auto n = std::size_t(characters.size());
    if (std::size_t(captions.size()) != n || fonts.size() != n || offsets.size() != n)
        return ReadResult::Mismatched;
    for (std::size_t i = 0; i < n; ++i)
        symbols.push_back({characters[qsizetype(i)], captions[qsizetype(i)], fonts[i], offsets[i]});
    return ReadResult::Read;
}

// Must mirror Read list by list, including the plain 32-bit count before the fonts.
QByteArray CMathSymbolsInfo::Write(const std::vector<MathSymbol> &symbols)
{
    ArchiveWriter out;
    out.count(std::uint32_t(symbols.size()));
    for (const MathSymbol &s : symbols)
        out.text(s.characters);
    out.count(std::uint32_t(symbols.size()));
    for (const MathSymbol &s : symbols)
        out.text(s.caption);
    out.u32(std::uint32_t(symbols.size()));
    for (const MathSymbol &s : symbols)
        writeLogFont(out, s.font);
    out.count(std::uint32_t(symbols.size()));
    for (const MathSymbol &s : symbols)
        out.u32(std::uint32_t(s.offset));
    return out.take();
}

// Returns a set in every case. A missing file gives the defaults without the damaged flag; one
// that cannot be read or parsed gives them with the flag and a reason; lists of unequal length
// give them without either.
CMathSymbolsInfo::Loaded CMathSymbolsInfo::Load(const QString &path)
{
    Loaded loaded;
    const QFileInfo info(path);
    if (info.exists()) {
        QByteArray bytes;
        QString error;
        QFile file(path);
        if (!checkRegularFile(path, &error) || !info.isFile()) {
            error = error.isEmpty() ? QStringLiteral("The file is not a regular file.") : error;
        } else if (info.size() > kMaxFileBytes) {
            error = QStringLiteral("The file is larger than a toolbar's symbols can be.");
        } else if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
        } else {
            // The cap bounds the memory used even if the file has grown since its size was
            // checked.
            bytes = file.read(kMaxFileBytes + 1);
        }
        // An error found before parsing counts as Damaged without calling Read.
        const ReadResult result = error.isEmpty() ? Read(bytes, loaded.symbols, &error) : ReadResult::Damaged;
        if (result == ReadResult::Read)
            return loaded;
        if (result == ReadResult::Damaged) {
            loaded.damaged = true;
            loaded.error = error;
        }
        // Lists of different lengths say the file is not whole either: keep
        // it before the defaults take its place.
        if (info.isFile())
            platform::keepDamagedFile(path, platform::KeepDamaged::Move);
    }
    loaded.symbols = Defaults();
    // The defaults are written at once, so that a later Save finds a file to update. A directory
    // at the path is left alone.
    if (!QFileInfo(path).isDir())
        platform::saveAtomically(path, Write(loaded.symbols));
    return loaded;
}

namespace {

QString tooManySymbolsText()
{
    return QStringLiteral("The toolbar keeps at most %1 symbols. Delete a symbol before adding another.")
        .arg(CMathSymbolsInfo::kMaxSymbols);
}

QString tooLargeText()
{
    return QStringLiteral("The toolbar's symbols would take more than %1 MB. Give the symbol shorter texts.")
        .arg(CMathSymbolsInfo::kMaxFileBytes / (1024 * 1024));
}

// The file's bytes for `symbols` into `bytes`, and why the reader would not
// take them back (empty when it would). A set over the count is not written
// out at all.
QString storableBytes(const std::vector<MathSymbol> &symbols, QByteArray &bytes)
{
    if (symbols.size() > CMathSymbolsInfo::kMaxSymbols)
        return tooManySymbolsText();
    bytes = CMathSymbolsInfo::Write(symbols);
    return bytes.size() > CMathSymbolsInfo::kMaxFileBytes ? tooLargeText() : QString();
}

} // namespace

// Builds the complete file contents just to measure them, so the answer comes from the same test
// that Save applies.
QString CMathSymbolsInfo::whyNotStorable(const std::vector<MathSymbol> &symbols)
{
    QByteArray bytes;
    return storableBytes(symbols, bytes);
}

// Returns true without writing when there is no file at the path, so true does not prove that the
// set was stored. On a refusal the existing file stays untouched.
bool CMathSymbolsInfo::Save(const QString &path, const std::vector<MathSymbol> &symbols, QString *error)
{
    if (!QFileInfo(path).isFile())
        return true;
    // The reader sets aside a file over its caps and starts again from the
    // defaults: such a file is never written.
    QByteArray bytes;
    const QString refused = storableBytes(symbols, bytes);
    if (!refused.isEmpty()) {
        if (error)
            *error = refused;
        return false;
    }
    return platform::saveAtomically(path, bytes, error);
}

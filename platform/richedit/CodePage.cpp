/*
 * Turns charset-dependent bytes into UTF-16 in steps that the caller combines: forCharset picks
 * the code page, isLeadByte tells whether a second byte belongs to the character, and decode
 * converts the collected bytes. Bytes of symbol fonts go through symbol and its tables instead of
 * iconv. The iconv converters are cached per thread and keep state between calls, which is why
 * decode resets one before using it.
 */
#include "platform/richedit/CodePage.h"

#include <QHash>

#include <array>
#include <cerrno>
#include <iconv.h>

namespace platform::richedit {

namespace {

struct CharsetRow
{
    int charset;
    int codePage;
};

constexpr std::array<CharsetRow, 16> kCharsets{{
    {0, 1252},   {77, 10000}, {128, 932},  {129, 949},  {134, 936},  {136, 950},
    {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
    {204, 1251}, {222, 874},  {238, 1250}, {2, CodePage::Symbol},
}};

// The standard Symbol encoding, 0x20..0x7E and 0xA0..0xFE; 0 means "no
// standard meaning", kept as U+F000 + byte.
constexpr std::array<char16_t, 95> kSymbolLow{
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C,
};
// Index 0 is byte 0xA0. The zero entry at index 80 is byte 0xF0, which symbol therefore returns as
// U+F0F0.
constexpr std::array<char16_t, 95> kSymbolHigh{
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
    0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0000, 0x232A, 0x222B, 0x2320,
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,
};

// Most pages follow the pattern, 1252 giving CP1252; the two handled first have names of their own
// in iconv.
QByteArray iconvName(int codePage)
{
    if (codePage == 10000)
        return QByteArrayLiteral("MACINTOSH");
    if (codePage == 65001)
        return QByteArrayLiteral("UTF-8");
    return "CP" + QByteArray::number(codePage);
}

// One converter per code page, opened on first use and kept: RTF texts use
// one or two code pages, and opening iconv is the slow part.
class Converters
{
public:
    ~Converters()
    {
        // A failed open is stored as -1 and must not be given to iconv_close.
        for (iconv_t cd : std::as_const(m_open))
            if (cd != iconv_t(-1))
                iconv_close(cd);
    }
    iconv_t get(int codePage)
    {
        auto it = m_open.find(codePage);
        // The result of a failed open is kept too, so an unknown page is tried only once per
        // thread. Naming the byte order keeps iconv from writing a byte order mark; decode reads
        // the units straight from memory, which relies on a little-endian machine.
        if (it == m_open.end())
            it = m_open.insert(codePage, iconv_open("UTF-16LE", iconvName(codePage).constData()));
        return *it;
    }

private:
    QHash<int, iconv_t> m_open;
};

iconv_t converter(int codePage)
{
    // An iconv descriptor holds conversion state and cannot serve two threads at once, so each
    // thread has its own set, closed when the thread ends.
    thread_local Converters converters;
    iconv_t cd = converters.get(codePage);
    return cd != iconv_t(-1) ? cd : converters.get(1252);
}

} // namespace

int CodePage::forCharset(int charset)
{
    for (const CharsetRow &row : kCharsets)
        if (row.charset == charset)
            return row.codePage;
    return Default;
}

// The answer depends on the page: 0xB1 is a whole character in 932 but starts a pair in 936, 949
// and 950.
bool CodePage::isLeadByte(int codePage, unsigned char byte)
{
    switch (codePage) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

QString CodePage::decode(const QByteArray &bytes, int codePage)
{
    QString out;
    if (bytes.isEmpty())
        return out;
    iconv_t cd = converter(codePage);
    // Puts the cached converter back in its initial state, so nothing left from an earlier text
    // affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.reserve(bytes.size());
    QByteArray in = bytes; // iconv wants a mutable input pointer
    char *src = in.data();
    size_t srcLeft = size_t(in.size());
    char16_t buffer[256];
    // Each pass converts up to 256 UTF-16 units. E2BIG only means the buffer is full: src and
    // srcLeft have moved on, and the next pass continues from there. Other errors skip one byte,
    // so the loop always ends.
    while (srcLeft > 0) {
        char *dst = reinterpret_cast<char *>(buffer);
        size_t dstLeft = sizeof buffer;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Appended before the error is looked at, so text converted ahead of a bad byte is kept
        // and in order. For the bytes 41 81 in page 932 this adds A, then the cut-off 81 adds
        // U+FFFD.
        out.append(reinterpret_cast<const QChar *>(buffer), qsizetype((sizeof buffer - dstLeft) / 2));
        if (r == size_t(-1) && errno != E2BIG) {
            // An unmappable or cut-off byte: show it as the replacement
            // character and go on with the next one.
            out.append(QChar::ReplacementCharacter);
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

QChar CodePage::symbol(unsigned char byte, bool symbolFace)
{
    char16_t mapped = byte == 0x20 ? u' ' : 0; // a blank is a blank in every font
    if (symbolFace) {
        if (byte >= 0x20 && byte <= 0x7E)
            mapped = kSymbolLow[byte - 0x20];
        else if (byte >= 0xA0 && byte <= 0xFE)
            mapped = kSymbolHigh[byte - 0xA0];
    }
    // Zero means no mapping was found, as for bytes outside both tables: 0x80 gives U+F080 even in
    // the Symbol face.
    return mapped ? QChar(mapped) : QChar(char16_t(0xF000 + byte));
}

} // namespace platform::richedit

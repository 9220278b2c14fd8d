#pragma once
// Legacy Windows code pages for the bytes of RTF "\'xx" escapes. Qt 6 has no
// legacy codecs, so decoding goes through glibc's iconv.
#include <QByteArray>
#include <QString>

namespace platform::richedit {

class CodePage
{
public:
    // The code page numbers for the symbol charset and for "use the default".
    static constexpr int Symbol = -2;
    static constexpr int Default = -1;

    // The code page of an RTF \fcharset value; Default for 1 and for values
    // the table does not know.
    static int forCharset(int charset);
    // True when `byte` starts a two-byte character in `codePage`.
    static bool isLeadByte(int codePage, unsigned char byte);
    // Decodes `bytes` of `codePage` (a Windows number, 10000 for Mac Roman).
    // Bytes the code page cannot map become U+FFFD; an unknown code page is
    // read as 1252. Never fails.
    static QString decode(const QByteArray &bytes, int codePage);
    // One byte of a symbol font. The "Symbol" face maps through the standard
    // Symbol encoding (0x61 is alpha); other faces keep U+F000 + byte.
    static QChar symbol(unsigned char byte, bool symbolFace);
};

} // namespace platform::richedit

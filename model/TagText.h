#pragma once
// The tag-text format: flat runs of "<tag>value</tag>" elements in UTF-16, the
// format of every stored file and request of the program. These functions
// work on code units and know nothing of files. Writers append to `out` and
// never clear it. Readers never throw: malformed text gives false or an empty
// value as documented per function.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <vector>

// Where the "<" of a text stand, in order, as one pass over the text found
// them: readers of the elements inside it find their end tags among these
// and search none of the text's units again (a card's drawing is most of its
// record and holds no "<"). A view; the positions count from `base`, the
// start of the text in their frame. Marks that do not fit the text they are
// read against are passed over, never followed out of it.
struct TagMarks
{
    const qsizetype *first = nullptr;
    const qsizetype *last = nullptr;
    qsizetype base = 0;

    // The marks of the part of this text that starts `offset` units into it
    // and is `length` units long.
    TagMarks within(qsizetype offset, qsizetype length) const;
    // The marks at or after `offset`, counted as these are. A reader going
    // through the elements in order keeps these as it goes, so that finding
    // the next element's marks costs about the marks passed over.
    TagMarks from(qsizetype offset) const;
};

// The marks one pass gathered. Past kMost of them (a record of nothing but
// tags) they are given up, so that they never hold much more than the text:
// `complete` is then false and readers search the text as they would
// without.
struct TagMarkList
{
    static constexpr std::size_t kMost = std::size_t(1) << 20;
    std::vector<qsizetype> positions;
    bool complete = false;

    // Where a search in a growing text that found no end stopped (see
    // xmlNextElementInGrowingText): the text it was made in, the element's
    // start, its opening tag's "<" and ">", and the first unit not looked at.
    struct Pending
    {
        const char16_t *text = nullptr;
        qsizetype start = -1, lt = 0, gt = 0, searchedTo = 0;
    } pending;

    TagMarks view() const { return {positions.data(), positions.data() + positions.size(), 0}; }
};

// Whether `tag` is the literal `name`: compared inline, as readers compare
// every element's tag with a dozen names, mostly of four units.
template <std::size_t N>
inline bool tagIs(QStringView tag, const char16_t (&name)[N])
{
    return tag.size() == qsizetype(N - 1) && std::memcmp(tag.utf16(), name, (N - 1) * sizeof(char16_t)) == 0;
}

// Whether two tags are the same, compared inline: a record reader looks a
// tag up in a table of names, most of them differ from it in length alone
// and the rest within their first units, which a call to the library's
// compare took longer to set out on.
inline bool sameTag(QStringView tag, QStringView name)
{
    if (tag.size() != name.size())
        return false;
    const char16_t *const a = tag.utf16();
    const char16_t *const b = name.utf16();
    for (qsizetype i = 0; i < tag.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Appends "<tag>value</tag>"; the value goes in unchanged.
void XmlWriteElement(const QString &tag, QStringView value, QString &out);
// Elements whose value is "%d", "%u" or "%f" (C locale).
void XmlWriteInt(const QString &tag, std::int32_t value, QString &out);
void XmlWriteUInt(const QString &tag, std::uint32_t value, QString &out);
void XmlWriteFloat(const QString &tag, float value, QString &out);
// Element whose value is the escaped text.
void XmlWriteText(const QString &tag, QStringView text, QString &out);
// Element whose value is the encoded bytes.
void XmlWriteBinary(const QString &tag, const void *bytes, std::uint32_t count, QString &out);

// Reads the element at or after `start`: its tag, its value (unescaped when
// `unescape`; a failed unescape gives the partial value) and the position just
// after its closing tag. False when no complete element follows.
// `tag` and `value` keep their buffers from call to call where they can.
bool XmlNextElement(QStringView text, qsizetype start, QString &tag, QString &value, qsizetype &next,
                    bool unescape);
// The same without copying: `tag` and `value` (still escaped) are views into
// `text`, valid as long as it is.
bool XmlNextElement(QStringView text, qsizetype start, QStringView &tag, QStringView &value, qsizetype &next);
// The same, gathering into `marks` (emptied first) where every "<" of the
// value stands, counted from the value's start.
bool XmlNextElement(QStringView text, qsizetype start, QStringView &tag, QStringView &value, qsizetype &next,
                    TagMarkList &marks);
// The same over a text that only grows at its end while it is read (a file
// read a part at a time; its units already read never change): after a
// call that found no end, the next call with the same text start and
// `start` goes on where that one stopped, keeping the marks gathered, so
// that no unit is searched twice however often it is tried again. Any other
// call starts afresh.
bool xmlNextElementInGrowingText(QStringView text, qsizetype start, QStringView &tag, QStringView &value,
                                 qsizetype &next, TagMarkList &marks);
// The same over a text whose every "<" `marks` names: the end tag is looked
// for only at those places.
bool XmlNextElement(QStringView text, qsizetype start, QStringView &tag, QStringView &value, qsizetype &next,
                    const TagMarks &marks);
// The same for a reader going through the elements of a text in order:
// `marks` names every "<" of the text at or after `start`, and the element's
// tags are found among them (only the few units up to the opening tag's ">"
// are looked at). After an element `marks` starts past it, and `valueMarks`,
// when given, names every "<" of its value, counted from the value's start.
// Marks that do not fit the text are passed over; on false `marks` is left
// as it was.
bool xmlNextMarkedElement(QStringView text, qsizetype start, QStringView &tag, QStringView &value, qsizetype &next,
                          TagMarks &marks, TagMarks *valueMarks = nullptr);
// The name inside the next opening tag at or after `start`, with `pos` set just
// after its ">"; empty when no ">" follows (then `pos` is left alone).
QString XmlNextTagName(QStringView text, qsizetype start, qsizetype &pos);
// The value of the first element named `tag` at or after `start`, anywhere in
// the text (also inside another element's value); empty when there is none.
QString XmlGetElement(QStringView text, const QString &tag, qsizetype start, bool unescape);

// "&" becomes "&a" and "<" becomes "&l"; nothing else changes.
void XmlEscape(QStringView in, QString &out);
// The reverse; an "&" followed by anything but a or l (or standing last) ends
// the conversion: false, with `out` holding what came before it.
bool XmlUnescape(QStringView in, QString &out);
// The same as a new text: what XmlUnescape gives in an empty one.
QString xmlUnescaped(QStringView in);

// Appends the binary-to-text form: marker E (even count) or O (odd), then one
// or two code units per 16-bit little-endian word. The result never holds "<"
// or a zero code unit, but may hold lone surrogates.
void XmlEncodeBinary(const void *bytes, std::uint32_t count, QString &out);
// Decodes into `out` of `capacity` bytes. On success sets `count` and gives
// true; false (count untouched) when the bytes would not fit.
bool XmlDecodeBinary(std::uint8_t *out, std::uint32_t &count, std::uint32_t capacity, QStringView encoded);

// Convenience over the two above for callers that hold bytes in a QByteArray.
QByteArray xmlDecodeBinaryToBytes(QStringView encoded);

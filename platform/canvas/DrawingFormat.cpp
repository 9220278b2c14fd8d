#include "platform/canvas/DrawingFormat.h"

#include "platform/canvas/Drawing.h"
#include "platform/canvas/PictureFormat.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCoreApplication>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::canvas::drawingformat {

// Layout: the 8-byte magic, then one CBOR map {version, objects: [object...]}.
// Objects and their attributes are maps with small integer keys; a reader
// skips keys it does not know, so later versions can add fields.
namespace {

const char kMagic[] = "QBDRAW\r\n";
constexpr qsizetype kMagicSize = 8;
constexpr int kMaxSkipDepth = 64;
// Far beyond any card (20000 units square), near enough to zero that widths
// and sums of coordinates never overflow.
constexpr int kMaxCoordinate = 1 << 28;
constexpr float kMaxSize = 10000; // line widths, font sizes, arrow heads

enum TopKey { kTopVersion = 1, kTopObjects = 2 };
enum ObjectKey {
    kHandle = 1, kType, kBounds, kPoints, kAttributes, kText, kPicture, kTag, kData, kVisible,
    kEnds, kConnectors, kPictureScale,
};
enum AttributeKey {
    kLineColor = 1, kLineWidth, kLineStyle, kFillColor, kSecondFill, kFillStyle, kFontName,
    kFontSize, kTextColor, kTextAngle, kAutoSize, kAlignH, kAlignV, kSingleLine, kProperty55,
    kFlags, kEnd0, kEnd1,
};

QString tr(const char *text) { return QCoreApplication::translate("DrawingFormat", text); }

// --- writing

void writeLineEnd(QCborStreamWriter &w, const LineEnd &e)
{
    w.startArray(4);
    w.append(qint64(e.style));
    w.append(e.length);
    w.append(e.width);
    w.append(qint64(e.option));
    w.endArray();
}

void writeAttributes(QCborStreamWriter &w, const Attributes &a)
{
    w.startMap(18);
    w.append(quint64(kLineColor)); w.append(quint64(a.lineColor));
    w.append(quint64(kLineWidth)); w.append(a.lineWidth);
    w.append(quint64(kLineStyle)); w.append(qint64(a.lineStyle));
    w.append(quint64(kFillColor)); w.append(quint64(a.fillColor));
    w.append(quint64(kSecondFill)); w.append(quint64(a.secondFillColor));
    w.append(quint64(kFillStyle)); w.append(qint64(a.fillStyle));
    w.append(quint64(kFontName)); w.append(a.fontName);
    w.append(quint64(kFontSize)); w.append(a.fontSize);
    w.append(quint64(kTextColor)); w.append(quint64(a.textColor));
    w.append(quint64(kTextAngle)); w.append(a.textAngle);
    w.append(quint64(kAutoSize)); w.append(a.autoSizeText);
    w.append(quint64(kAlignH)); w.append(qint64(a.textAlignH));
    w.append(quint64(kAlignV)); w.append(qint64(a.textAlignV));
    w.append(quint64(kSingleLine)); w.append(qint64(a.singleLine));
    w.append(quint64(kProperty55)); w.append(qint64(a.property55));
    w.append(quint64(kFlags)); w.append(qint64(a.flags));
    w.append(quint64(kEnd0)); writeLineEnd(w, a.ends[0]);
    w.append(quint64(kEnd1)); writeLineEnd(w, a.ends[1]);
    w.endMap();
}

QByteArray pointBytes(const QList<QPoint> &points)
{
    QByteArray bytes(points.size() * 8, Qt::Uninitialized);
    char *p = bytes.data();
    for (const QPoint &pt : points) {
        qToLittleEndian<qint32>(pt.x(), p);
        qToLittleEndian<qint32>(pt.y(), p + 4);
        p += 8;
    }
    return bytes;
}

// A named text is any run of code units: a card's record carries its
// drawing as encoded binary, which holds lone surrogates. CBOR's text
// strings are UTF-8 and would turn each into a replacement character, so
// such a text goes as a byte string of its UTF-16LE code units.
void writeNamedText(QCborStreamWriter &w, const QString &text)
{
    if (QStringView(text).isValidUtf16()) {
        w.append(text);
        return;
    }
    QByteArray units;
    units.reserve(text.size() * 2);
    for (const QChar c : text) {
        units.append(char(c.unicode() & 0xFF));
        units.append(char(c.unicode() >> 8));
    }
    w.append(units);
}

void writeObject(QCborStreamWriter &w, const CanvasObject &o)
{
    w.startMap();
    w.append(quint64(kHandle)); w.append(qint64(o.handle));
    w.append(quint64(kType)); w.append(qint64(o.type));
    w.append(quint64(kBounds));
    w.startArray(4);
    for (int v : {o.bounds.left, o.bounds.top, o.bounds.right, o.bounds.bottom})
        w.append(qint64(v));
    w.endArray();
    if (!o.points.isEmpty()) {
        w.append(quint64(kPoints)); w.append(pointBytes(o.points));
    }
    w.append(quint64(kAttributes)); writeAttributes(w, o.attr);
    if (!o.text.isEmpty()) {
        w.append(quint64(kText)); w.append(o.text);
    }
    if (!o.picture.isNull()) {
        // A picture read from bytes goes back as the bytes it came in, drawn
        // or not, decodable or not.
        const QByteArray &kept = o.picture.bytes();
        w.append(quint64(kPicture)); w.append(kept.isEmpty() ? pictureformat::encodePng(o.picture.image()) : kept);
        if (o.picture.scale() != 1) {
            w.append(quint64(kPictureScale)); w.append(o.picture.scale());
        }
    }
    if (!o.tagName.isEmpty()) {
        w.append(quint64(kTag)); w.append(o.tagName);
    }
    if (!o.data.isEmpty()) {
        w.append(quint64(kData));
        w.startArray(quint64(o.data.size()) * 2);
        for (const NamedValue &e : o.data) {
            w.append(e.name);
            if (e.value.typeId() == QMetaType::Int)
                w.append(qint64(e.value.toInt()));
            else
                writeNamedText(w, e.value.toString());
        }
        w.endArray();
    }
    w.append(quint64(kVisible)); w.append(o.visible);
    if (o.isConnector()) {
        w.append(quint64(kEnds));
        w.startArray(2);
        w.append(qint64(o.connectorEnds[0]));
        w.append(qint64(o.connectorEnds[1]));
        w.endArray();
    }
    if (!o.connectors.isEmpty()) {
        w.append(quint64(kConnectors));
        w.startArray(quint64(o.connectors.size()));
        for (int h : o.connectors)
            w.append(qint64(h));
        w.endArray();
    }
    w.endMap();
}

// --- reading

// What both readers below make of their 64-bit integer read: an int (the
// read refuses what does not fit) and a colour of its low 24 bits.
template <typename Self>
class IntegerReads {
public:
    bool readInt(int &out)
    {
        qint64 v = 0;
        if (!static_cast<Self &>(*this).readInt(v))
            return false;
        out = int(v);
        return true;
    }
    bool readColor(COLORREF &out)
    {
        int v = 0;
        if (!readInt(v))
            return false;
        out = COLORREF(v) & 0xFFFFFF;
        return true;
    }
};

// A reader over the CBOR stream that stops at the first fault: every read
// checks the item type, every container is walked with hasNext (never sized
// from what the bytes claim), and every string is capped.
class StreamParser : public IntegerReads<StreamParser> {
public:
    using IntegerReads::readInt;
    explicit StreamParser(const QByteArray &cbor) : r(cbor) {}

    QString error;
    QCborStreamReader r;

    bool fail(const QString &text)
    {
        if (error.isEmpty())
            error = text;
        return false;
    }
    bool damaged() { return fail(tr("The drawing is damaged.")); }

    bool readInt(qint64 &out)
    {
        if (r.isUnsignedInteger()) {
            const quint64 v = quint64(r.toUnsignedInteger());
            if (v > quint64(INT32_MAX))
                return damaged();
            out = qint64(v);
        } else if (r.isNegativeInteger()) {
            const quint64 v = quint64(r.toNegativeInteger()); // the value is -v
            if (v > quint64(INT32_MAX) + 1)
                return damaged();
            out = -qint64(v);
        } else
            return damaged();
        return r.next();
    }
    bool readFloat(float &out)
    {
        double v = 0;
        if (r.isFloat())
            v = r.toFloat();
        else if (r.isDouble())
            v = r.toDouble();
        else if (r.isFloat16())
            v = float(r.toFloat16());
        else if (r.isInteger()) {
            // Whole numbers obey the same bound as real ones, so whatever is
            // read here is written back in a form this reader accepts.
            qint64 i = 0;
            if (!readInt(i))
                return false;
            if (i > 1000000000 || i < -1000000000)
                return damaged();
            out = float(i);
            return true;
        } else
            return damaged();
        if (!std::isfinite(v) || std::abs(v) > 1e9)
            return damaged();
        out = float(v);
        return r.next();
    }
    bool readBool(bool &out)
    {
        if (!r.isBool())
            return damaged();
        out = r.toBool();
        return r.next();
    }
    // Reads a text or byte string chunk by chunk, stopping at `cap`.
    template <typename T, typename Next>
    bool readChunks(T &out, qsizetype cap, Next next, const QString &tooLarge)
    {
        out.clear();
        auto chunk = next();
        while (chunk.status == QCborStreamReader::Ok) {
            out += chunk.data;
            if (out.size() > cap)
                return fail(tooLarge);
            chunk = next();
        }
        return chunk.status == QCborStreamReader::EndOfString || damaged();
    }
    bool readString(QString &out)
    {
        if (!r.isString())
            return damaged();
        return readChunks(out, kMaxStringUnits, [this] { return r.readString(); },
                          tr("The drawing holds a text that is too long."));
    }
    bool readBytes(QByteArray &out, qsizetype cap)
    {
        if (!r.isByteArray())
            return damaged();
        return readChunks(out, cap, [this] { return r.readByteArray(); },
                          tr("The drawing holds data that is too large."));
    }
    bool skip() { return r.next(kMaxSkipDepth) || damaged(); }
    bool isInteger() const { return r.isInteger(); }
    bool isByteArray() const { return r.isByteArray(); }
    bool enter(bool map)
    {
        if (map ? !r.isMap() : !r.isArray())
            return damaged();
        return r.enterContainer() || damaged();
    }
    bool leave() { return r.leaveContainer() || damaged(); }
    // Walks a map with integer keys, calling `field(key)` for each value.
    template <typename F>
    bool readMap(F &&field)
    {
        if (!enter(true))
            return false;
        while (r.hasNext()) {
            if (!r.isUnsignedInteger()) {
                if (!skip() || !skip())
                    return false;
                continue;
            }
            const quint64 key = r.toUnsignedInteger();
            if (!r.next() || !field(key))
                return error.isEmpty() ? damaged() : false;
        }
        return leave();
    }
    template <typename F>
    bool readArray(F &&item)
    {
        if (!enter(false))
            return false;
        while (r.hasNext())
            if (!item())
                return error.isEmpty() ? damaged() : false;
        return leave();
    }
};

// A reader over the bytes in place for drawings as this program writes
// them (definite strings, integer keys, no tags): it reads what it knows
// without the stream reader's bookkeeping per item, and gives up at anything
// else. It refuses whatever the stream reader would refuse, and more, and
// reads alike what both take; a read it gives up on is done again by the
// stream reader, which says what is wrong.
class DirectParser : public IntegerReads<DirectParser> {
public:
    using IntegerReads::readInt;
    explicit DirectParser(const QByteArray &cbor)
        : at(reinterpret_cast<const uchar *>(cbor.constData())), end(at + cbor.size())
    {
    }

    bool atEnd() const { return at == end; }

    bool fail(const QString &) { return false; }
    bool damaged() { return false; }

    bool readInt(qint64 &out)
    {
        const int major = peekMajor();
        quint64 v = 0;
        if ((major != 0 && major != 1) || !readHead(major, v) || v > quint64(INT32_MAX))
            return false;
        out = major == 0 ? qint64(v) : -qint64(v) - 1;
        return true;
    }
    bool readFloat(float &out)
    {
        if (isInteger()) {
            qint64 i = 0;
            if (!readInt(i) || i > 1000000000 || i < -1000000000)
                return false;
            out = float(i);
            return true;
        }
        if (at >= end)
            return false;
        double v = 0;
        if (*at == 0xFA && end - at >= 5) {
            const quint32 bits = qFromBigEndian<quint32>(at + 1);
            float f;
            memcpy(&f, &bits, sizeof f);
            v = f;
            at += 5;
        } else if (*at == 0xFB && end - at >= 9) {
            const quint64 bits = qFromBigEndian<quint64>(at + 1);
            memcpy(&v, &bits, sizeof v);
            at += 9;
        } else
            return false;
        if (!std::isfinite(v) || std::abs(v) > 1e9)
            return false;
        out = float(v);
        return true;
    }
    bool readBool(bool &out)
    {
        if (at >= end || (*at != 0xF4 && *at != 0xF5))
            return false;
        out = *at++ == 0xF5;
        return true;
    }
    bool readString(QString &out)
    {
        const uchar *data = nullptr;
        qsizetype size = 0;
        if (!readSpan(3, data, size) || !decodeText(data, size, out) || out.size() > kMaxStringUnits)
            return false;
        return true;
    }
    bool readBytes(QByteArray &out, qsizetype cap)
    {
        const uchar *data = nullptr;
        qsizetype size = 0;
        if (!readSpan(2, data, size) || size > cap)
            return false;
        out = size ? QByteArray(reinterpret_cast<const char *>(data), size) : QByteArray();
        return true;
    }
    bool skip() { return skipItem(0); }
    bool isInteger() const { return peekMajor() == 0 || peekMajor() == 1; }
    bool isByteArray() const { return peekMajor() == 2; }

    template <typename F>
    bool readMap(F &&field)
    {
        return readContainer(5, [&] {
            if (peekMajor() != 0)
                return skip() && skip();
            quint64 key = 0;
            return readHead(0, key) && field(key);
        });
    }
    template <typename F>
    bool readArray(F &&item)
    {
        return readContainer(4, item);
    }

private:
    static constexpr uchar kBreak = 0xFF;

    int peekMajor() const { return at < end ? *at >> 5 : -1; }

    // The head of an item of `major` with its argument in the head; not an
    // indefinite length.
    bool readHead(int major, quint64 &arg)
    {
        if (at >= end || *at >> 5 != major)
            return false;
        const int info = *at & 31;
        if (info < 24) {
            arg = quint64(info);
            ++at;
            return true;
        }
        if (info > 27)
            return false;
        const int bytes = 1 << (info - 24);
        if (end - at - 1 < bytes)
            return false;
        arg = 0;
        for (int i = 1; i <= bytes; ++i)
            arg = arg << 8 | at[i];
        // Only the shortest form, as the writer writes it.
        if (arg < (info == 24 ? 24 : quint64(1) << (4 << (info - 24))))
            return false;
        at += 1 + bytes;
        return true;
    }
    bool readSpan(int major, const uchar *&data, qsizetype &size)
    {
        quint64 length = 0;
        if (!readHead(major, length) || length > quint64(end - at))
            return false;
        data = at;
        size = qsizetype(length);
        at += size;
        return true;
    }
    // UTF-8 as the stream reader decodes it; false for what it may not take.
    static bool decodeText(const uchar *data, qsizetype size, QString &out)
    {
        bool ascii = true;
        for (qsizetype i = 0; i < size && ascii; ++i)
            ascii = data[i] < 0x80;
        if (size == 0) {
            out = QString();
            return true;
        }
        if (ascii) {
            out = QString::fromLatin1(reinterpret_cast<const char *>(data), size);
            return true;
        }
        if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
            return false; // a leading byte-order mark
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = decoder.decode(QByteArrayView(data, size));
        return !decoder.hasError();
    }
    // Walks a container of `major`, definite or not, calling `item` for each
    // of its items (a map's pair counts as one).
    template <typename F>
    bool readContainer(int major, F &&item)
    {
        if (peekMajor() != major)
            return false;
        if ((*at & 31) == 31) {
            ++at;
            while (at < end && *at != kBreak)
                if (!item())
                    return false;
            if (at >= end)
                return false;
            ++at;
            return true;
        }
        quint64 count = 0;
        if (!readHead(major, count))
            return false;
        for (quint64 i = 0; i < count; ++i)
            if (at >= end || !item())
                return false;
        return true;
    }
    bool skipItem(int depth)
    {
        if (depth >= kMaxSkipDepth)
            return false;
        quint64 arg = 0;
        switch (peekMajor()) {
        case 0:
        case 1: return readHead(peekMajor(), arg);
        case 2: {
            const uchar *data = nullptr;
            qsizetype size = 0;
            return readSpan(2, data, size);
        }
        case 3: {
            const uchar *data = nullptr;
            qsizetype size = 0;
            QString text;
            return readSpan(3, data, size) && decodeText(data, size, text);
        }
        case 4: return readContainer(4, [&] { return skipItem(depth + 1); });
        case 5: return readContainer(5, [&] { return skipItem(depth + 1) && skipItem(depth + 1); });
        case 7: {
            const uchar head = *at;
            if (head >= 0xF4 && head <= 0xF7) { // false, true, null, undefined
                ++at;
                return true;
            }
            const int bytes = head == 0xFA ? 4 : head == 0xFB ? 8 : -1;
            if (bytes < 0 || end - at - 1 < bytes)
                return false;
            at += 1 + bytes;
            return true;
        }
        default: return false; // tags, and the end of the bytes
        }
    }

    const uchar *at;
    const uchar *end;
};

template <typename P>
bool readLineEnd(P &p, LineEnd &e)
{
    int i = 0;
    return p.readArray([&] {
        switch (i++) {
        case 0: return p.readInt(e.style);
        case 1: return p.readFloat(e.length);
        case 2: return p.readFloat(e.width);
        case 3: return p.readInt(e.option);
        default: return p.skip();
        }
    });
}

template <typename P>
bool readAttributes(P &p, Attributes &a)
{
    return p.readMap([&](quint64 key) {
        switch (key) {
        case kLineColor: return p.readColor(a.lineColor);
        case kLineWidth: return p.readFloat(a.lineWidth);
        case kLineStyle: return p.readInt(a.lineStyle);
        case kFillColor: return p.readColor(a.fillColor);
        case kSecondFill: return p.readColor(a.secondFillColor);
        case kFillStyle: return p.readInt(a.fillStyle);
        case kFontName: return p.readString(a.fontName);
        case kFontSize: return p.readFloat(a.fontSize);
        case kTextColor: return p.readColor(a.textColor);
        case kTextAngle: return p.readFloat(a.textAngle);
        case kAutoSize: return p.readBool(a.autoSizeText);
        case kAlignH: return p.readInt(a.textAlignH);
        case kAlignV: return p.readInt(a.textAlignV);
        case kSingleLine: return p.readInt(a.singleLine);
        case kProperty55: return p.readInt(a.property55);
        case kFlags: return p.readInt(a.flags);
        case kEnd0: return readLineEnd(p, a.ends[0]);
        case kEnd1: return readLineEnd(p, a.ends[1]);
        default: return p.skip();
        }
    });
}

template <typename P>
bool readPoints(P &p, QList<QPoint> &points)
{
    QByteArray bytes;
    if (!p.readBytes(bytes, qsizetype(kMaxPoints) * 8))
        return false;
    if (bytes.size() % 8)
        return p.damaged();
    points.resize(bytes.size() / 8);
    const char *d = bytes.constData();
    for (QPoint &pt : points) {
        pt = QPoint(qFromLittleEndian<qint32>(d), qFromLittleEndian<qint32>(d + 4));
        d += 8;
    }
    return true;
}

template <typename P>
bool readData(P &p, QList<NamedValue> &data)
{
    QString name;
    bool haveName = false;
    return p.readArray([&] {
        if (!haveName) {
            haveName = true;
            return p.readString(name);
        }
        haveName = false;
        if (data.size() >= kMaxNamedData)
            return p.fail(tr("The drawing holds too many named values."));
        NamedValue entry{name, {}};
        if (p.isInteger()) {
            int v = 0;
            if (!p.readInt(v))
                return false;
            entry.value = v;
        } else if (p.isByteArray()) {
            // A text with lone surrogates, as its UTF-16LE code units.
            QByteArray units;
            if (!p.readBytes(units, kMaxStringUnits * 2) || units.size() % 2 != 0)
                return p.damaged();
            QString s(units.size() / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < s.size(); ++i)
                s[i] = QChar(char16_t(quint8(units[2 * i]) | quint8(units[2 * i + 1]) << 8));
            entry.value = s;
        } else {
            QString s;
            if (!p.readString(s))
                return false;
            entry.value = s;
        }
        data.append(entry);
        return true;
    }) && (!haveName || p.damaged());
}

template <typename P>
bool readHandles(P &p, QList<int> &handles)
{
    return p.readArray([&] {
        if (handles.size() >= kMaxObjects)
            return p.damaged();
        int h = 0;
        if (!p.readInt(h))
            return false;
        handles.append(h);
        return true;
    });
}

// What a read keeps of an object's picture until the object is whole (its
// scale may come after it).
struct PictureRecord {
    QByteArray bytes;
    QSize pixels;     // from the header; invalid when the format only knows after decoding
    QImage decoded;   // only when the header gave no size
    bool withheld = false;
};

// A picture whose header gives its size is charged to the read's pixel budget
// and left encoded until it is drawn; one past the budget keeps its bytes and
// is drawn as a placeholder. Bytes that are no picture, or that claim more
// pixels than one picture may have and still fit the budget, refuse the
// drawing, as does a picture whose header gives no size and that does not
// decode now.
template <typename P>
bool readPicture(P &p, PictureRecord &picture, pictureformat::PixelBudget &budget)
{
    picture = PictureRecord();
    if (!p.readBytes(picture.bytes, 256 * 1024 * 1024))
        return false;
    const QSize size = pictureformat::peekSize(picture.bytes);
    if (size.isValid()) {
        picture.pixels = size;
        picture.withheld = !budget.take(size);
        if (!picture.withheld && qint64(size.width()) * size.height() > pictureformat::kMaxPixels)
            return p.fail(tr("The drawing holds a damaged picture."));
        return true;
    }
    QString error;
    QImage decoded = pictureformat::decode(picture.bytes, &error);
    if (decoded.isNull())
        return p.fail(tr("The drawing holds a damaged picture."));
    if (budget.take(decoded.size()))
        picture.decoded = std::move(decoded);
    else
        picture.withheld = true;
    return true;
}

Picture pictureOf(PictureRecord &record, float scale)
{
    // Text pictures are drawn at a finer scale than their logical size.
    const float kept = scale >= 1 && scale <= 8 ? scale : 1;
    if (record.withheld)
        return Picture::withheld(std::move(record.bytes), kept);
    if (record.pixels.isValid())
        return Picture::deferred(std::move(record.bytes), record.pixels, kept);
    record.decoded.setDevicePixelRatio(kept);
    return Picture(std::move(record.decoded), std::move(record.bytes));
}

int clampCoordinate(int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); }
float clampSize(float v) { return std::clamp(v, 0.0f, kMaxSize); }

void clampGeometry(CanvasObject &o)
{
    Bounds &b = o.bounds;
    b = {clampCoordinate(b.left), clampCoordinate(b.top), clampCoordinate(b.right), clampCoordinate(b.bottom)};
    for (QPoint &pt : o.points)
        pt = QPoint(clampCoordinate(pt.x()), clampCoordinate(pt.y()));
    Attributes &a = o.attr;
    a.lineWidth = clampSize(a.lineWidth);
    a.fontSize = std::max(0.5f, clampSize(a.fontSize));
    for (LineEnd &e : a.ends) {
        e.length = clampSize(e.length);
        e.width = clampSize(e.width);
    }
}

template <typename P>
bool readObject(P &p, CanvasObject &o, pictureformat::PixelBudget &budget)
{
    o.attr = Attributes();
    float scale = 1;
    PictureRecord picture;
    bool ok = p.readMap([&](quint64 key) {
        switch (key) {
        case kHandle: return p.readInt(o.handle);
        case kType: return p.readInt(o.type);
        case kBounds: {
            int v[4] = {0, 0, 0, 0};
            int i = 0;
            if (!p.readArray([&] { return i < 4 ? p.readInt(v[i++]) : p.skip(); }))
                return false;
            o.bounds = normalised(v[0], v[1], v[2], v[3]);
            return true;
        }
        case kPoints: return readPoints(p, o.points);
        case kAttributes: return readAttributes(p, o.attr);
        case kText: return p.readString(o.text);
        case kPicture: return readPicture(p, picture, budget);
        case kPictureScale: return p.readFloat(scale);
        case kTag: return p.readString(o.tagName);
        case kData: return readData(p, o.data);
        case kVisible: return p.readBool(o.visible);
        case kEnds: {
            int i = 0;
            return p.readArray([&] { return i < 2 ? p.readInt(o.connectorEnds[i++]) : p.skip(); });
        }
        case kConnectors: return readHandles(p, o.connectors);
        default: return p.skip();
        }
    });
    if (!ok)
        return false;
    clampGeometry(o);
    if (!picture.bytes.isEmpty())
        o.picture = pictureOf(picture, scale);
    // Objects the engine cannot draw as they claim become what it can.
    const bool hasPicture = !o.picture.isNull();
    if (o.type == kTypeUnrealised)
        o.type = hasPicture ? kTypePicture : kTypeRectangle;
    if (o.type == kTypePicture && !hasPicture)
        o.type = kTypeRectangle;
    if (o.isLine()) {
        if (o.points.isEmpty())
            o.points = {QPoint(o.bounds.left, o.bounds.top), QPoint(o.bounds.right, o.bounds.bottom)};
        o.fitBoundsToPoints();
    } else
        o.points.clear();
    return true;
}

// The objects of the drawing `p` reads, and its version.
template <typename P>
bool readDrawing(P &p, std::vector<CanvasObject> &objects, int &version, qint64 pixelBudget)
{
    pictureformat::PixelBudget budget(pixelBudget);
    return p.readMap([&](quint64 key) {
        switch (key) {
        case kTopVersion:
            if (!p.readInt(version))
                return false;
            return (version >= 1 && version <= kVersion)
                || p.fail(tr("The drawing was written by a newer version of this program."));
        case kTopObjects:
            return p.readArray([&] {
                if (int(objects.size()) >= kMaxObjects)
                    return p.fail(tr("The drawing holds too many objects."));
                objects.emplace_back();
                return readObject(p, objects.back(), budget);
            });
        default: return p.skip();
        }
    });
}

} // namespace

bool hasMagic(const QByteArray &bytes)
{
    return bytes.size() >= kMagicSize && memcmp(bytes.constData(), kMagic, kMagicSize) == 0;
}

QByteArray write(const Drawing &drawing, const QList<int> &handles)
{
    QByteArray cbor;
    QCborStreamWriter w(&cbor); // the writer truncates its array, so the magic goes on after
    w.startMap(2);
    w.append(quint64(kTopVersion));
    w.append(qint64(kVersion));
    w.append(quint64(kTopObjects));
    w.startArray(quint64(handles.size()));
    for (int h : handles)
        if (const CanvasObject *o = drawing.find(h))
            writeObject(w, *o);
    w.endArray();
    w.endMap();
    return QByteArray(kMagic, kMagicSize) + cbor;
}

std::optional<std::vector<CanvasObject>> read(const QByteArray &bytes, QString *error, qint64 pixelBudget)
{
    auto failed = [&](const QString &text) -> std::optional<std::vector<CanvasObject>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!hasMagic(bytes))
        return failed(tr("The bytes are not a drawing of this program."));
    const QByteArray cbor = QByteArray::fromRawData(bytes.constData() + kMagicSize, bytes.size() - kMagicSize);
    {
        DirectParser direct(cbor);
        std::vector<CanvasObject> objects;
        int version = 0;
        if (readDrawing(direct, objects, version, pixelBudget) && version != 0 && direct.atEnd())
            return objects;
    }
    StreamParser p(cbor);
    std::vector<CanvasObject> objects;
    int version = 0;
    const bool ok = readDrawing(p, objects, version, pixelBudget);
    if (!ok)
        return failed(p.error.isEmpty() ? tr("The drawing is damaged.") : p.error);
    if (version == 0)
        return failed(tr("The drawing is damaged."));
    if (p.r.lastError() != QCborError::NoError)
        return failed(tr("The drawing is damaged."));
    return objects;
}

} // namespace platform::canvas::drawingformat

// Drawing bytes: every field survives a round trip, inserts select exactly
// what they brought, pictures go in and out, and foreign or damaged bytes are
// refused without touching the drawing.
#include "CanvasFixture.h"

#include "platform/canvas/DrawingFormat.h"
#include "platform/canvas/PictureFormat.h"
#include "platform/canvas/Renderer.h"

#include "../../support/TestEnv.h"
#include "../../support/TestPictures.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QImageReader>
#include <QFile>
#include <QFileInfo>
#include <QFloat16>
#include <QRegularExpression>
#include <QPainter>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace platform;
using namespace platform::canvas;
using namespace canvastest;

namespace {

// Only the top left quarter is black, with w and h halved and rounded down, so a shifted, flipped
// or blank picture differs from the right one. 33 x 17 gets a black corner of 16 x 8; in 20 x 10
// the pixel (15, 7) keeps the given colour.
QImage testPicture(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::black);
    return image;
}

// A drawing that sets every stored field to something other than its default.
void buildRichDrawing(CMetaDraw &canvas)
{
    // While this handle is current the setters below change what new objects start with, so they
    // have to run before the first object is added.
    canvas.SetCurrentHandle(kNewObjectAttributes);
    canvas.SetLineColor(rgb(10, 20, 30));
    canvas.SetLineWidth(2.5f);
    canvas.SetLineStyle(kLineDashDot);
    canvas.SetFillColor(rgb(200, 100, 50));
    canvas.SetSecondFillColor(rgb(1, 2, 3));
    canvas.SetFillStyle(kFillGradient);
    canvas.SetFontName("Liberation Serif");
    canvas.SetFontSize(14.5f);
    canvas.SetTextColor(rgb(7, 8, 9));
    canvas.SetTextAngle(30);
    canvas.PutProperty72(3);
    canvas.PutProperty73(1);
    canvas.PutProperty74(0);
    canvas.PutProperty55(0);
    canvas.PutProperty84(5);
    canvas.SetLineEndStyle(1, kLineEndArrow);
    canvas.SetLineEndLength(1, 8);
    canvas.SetLineEndWidth(1, 6);
    canvas.SetLineEndOption(1, 2);

    const int shape = addBox(canvas, "uid-shape", -20, -10, 80, 40);
    canvas.SetObjectType(kTypeEllipse);
    canvas.SetObjectData("Type", "Idea");
    canvas.SetObjectData("EditMode", 3);
    canvas.SetObjectText("inner text");
    // Added as 1 x 1 on purpose of the steps after it: once the picture is set, realising it lays
    // the object out at the picture's own size.
    const int pict = canvas.AddObject(kTypeRectangle, 100, 100, 101, 101);
    canvas.SetObjectPicture(testPicture(33, 17, Qt::green));
    canvas.PutProperty77(kOpRealise);
    canvas.SetTagname(QStringLiteral("pict \u00e9\u4e2d"));
    canvas.AddObject(kTypeText, 0, 200, 100, 220);
    canvas.SetObjectText(QStringLiteral("Caption\nsecond line"));
    const int arrow = canvas.AddObject(kTypeCurve, 0, 0, 100, 100);
    canvas.SetObjectPoints(0, 4, {{0, 0}, {10, 40}, {60, 90}, {100, 100}});
    canvas.SetObjectVisible(false);
    // Touches the curve alone. The other objects keep the 5 set above for new objects, so the
    // drawing holds two different values of this property.
    canvas.PutProperty84(0);
    canvas.SetObjectData("dMP1X", -7);
    canvas.Connect(shape, pict, 0);
    // Connect leaves the new connector as the current object, so this value lands on the connector
    // and not on one of the objects it joins.
    canvas.SetObjectData("UIDLinkedTo", "uid-shape");
    canvas.Connect(pict, arrow, 0);
    canvas.drawing().selectAll(false);
}

// Position (0-based) of a handle in its drawing, -1 for none: links are
// compared by the objects they name, since every load gives fresh handles.
int positionOf(const CMetaDraw &canvas, int handle) { return canvas.drawing().indexOf(handle); }

// Keeps the order of the list and gives -1 for a handle outside the drawing, so comparing two
// results also catches reordered or dangling links.
QList<int> positionsOf(const CMetaDraw &canvas, const QList<int> &handles)
{
    QList<int> positions;
    for (int h : handles)
        positions.append(positionOf(canvas, h));
    return positions;
}

// Each object is looked up in its own canvas, because handles differ between the two drawings
// while positions agree. Handles and the selected state are left out of the comparison. The checks
// are EXPECTs, so one run reports every field that differs, and the trace names the object by its
// tag.
void expectSameObject(const CMetaDraw &ca, const CanvasObject &a, const CMetaDraw &cb, const CanvasObject &b)
{
    SCOPED_TRACE(a.tagName.toStdString());
    EXPECT_EQ(positionOf(ca, a.connectorEnds[0]), positionOf(cb, b.connectorEnds[0]));
    EXPECT_EQ(positionOf(ca, a.connectorEnds[1]), positionOf(cb, b.connectorEnds[1]));
    EXPECT_EQ(positionsOf(ca, a.connectors), positionsOf(cb, b.connectors));
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.bounds, b.bounds);
    EXPECT_EQ(a.points, b.points);
    EXPECT_TRUE(a.attr == b.attr);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.tagName, b.tagName);
    EXPECT_TRUE(a.data == b.data);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.picture.isNull(), b.picture.isNull());
    if (!a.picture.isNull()) {
        // QImage compares unequal when the pixel formats differ, and a decoded picture may come
        // back in another format than the one it was made in. Both sides are brought to one format
        // so that only the pixels count.
        EXPECT_EQ(a.picture.image().convertToFormat(QImage::Format_ARGB32),
                  b.picture.image().convertToFormat(QImage::Format_ARGB32));
    }
}

// The array starts out filled, so a save that appended instead of replacing would leave the old
// text in front and the bytes would no longer load. A failed save is reported by EXPECT, since
// ASSERT cannot be used in a function that returns a value; the caller then still gets whatever is
// in the array.
QByteArray save(CMetaDraw &canvas, int mode = kSaveAll, int format = kFormatDrawing)
{
    QByteArray bytes("old content that must go");
    EXPECT_TRUE(canvas.SaveObjects(bytes, mode, format)) << canvas.LastError().toStdString();
    return bytes;
}


// The same CBOR items in another valid form: integers and lengths wider
// than needed, texts in chunks, containers of unknown length, floats as
// halves where they fit, and a field the reader does not know.
struct CborForm
{
    // Used as the trace text. The test's table fills this struct by position, so a new flag
    // belongs at the end or every later entry shifts its meaning.
    const char *name;
    bool wideHeads = false;
    bool chunkedTexts = false;
    bool unknownLengths = false;
    bool halfFloats = false;
    bool unknownField = false;
};

// Writes the head that starts a CBOR item: the major type in the top three bits, then either a
// value below 24 or a code from 24 to 27 saying that 1, 2, 4 or 8 bytes follow, highest first.
// Major 3 with 300 gives 79 01 2C in the shortest form and 7A 00 00 01 2C when wide.
void cborHead(QByteArray &out, int major, quint64 v, bool wide)
{
    const auto put = [&](int info, int bytes) {
        out.append(char(major << 5 | info));
        for (int i = bytes - 1; i >= 0; --i)
            out.append(char(v >> (8 * i)));
    };
    // Wide means four bytes even for a value such as 3, and eight only when the value does not fit
    // in 32 bits.
    if (wide)
        v > 0xFFFFFFFFu ? put(27, 8) : put(26, 4);
    else if (v < 24)
        out.append(char(major << 5 | int(v)));
    else
        v <= 0xFF ? put(24, 1) : v <= 0xFFFF ? put(25, 2) : v <= 0xFFFFFFFFu ? put(26, 4) : put(27, 8);
}

// Writes one item and calls itself for the contents of arrays and maps. Only the outermost call
// passes top, so the unknown field is added once, to the drawing's own map and not to the maps
// inside it.
void cborWrite(QByteArray &out, const QCborValue &v, const CborForm &form, bool top = false)
{
    if (v.isInteger()) {
        const qint64 i = v.toInteger();
        // CBOR stores a negative number i as -1 - i under major type 1, so -7 is written as 6, the
        // single byte 26. The subtraction cannot overflow, even for the lowest 64-bit value.
        cborHead(out, i < 0 ? 1 : 0, i < 0 ? quint64(-1 - i) : quint64(i), form.wideHeads);
    } else if (v.isByteArray()) {
        const QByteArray b = v.toByteArray();
        cborHead(out, 2, quint64(b.size()), form.wideHeads);
        out.append(b);
    } else if (v.isString()) {
        const QString text = v.toString();
        // Every chunk has to be valid UTF-8 by itself, so the cut moves one unit back when it
        // would split a surrogate pair. Four units of letter, high, low, letter would be cut at 2,
        // which is the low half, so the cut goes to 1. The size check keeps at() inside an empty
        // text; a text of one unit simply gets an empty first chunk.
        const qsizetype half = text.size() / 2 - (text.size() > 1 && text.at(text.size() / 2).isLowSurrogate());
        const QStringList chunks = form.chunkedTexts ? QStringList{text.left(half), text.mid(half)} : QStringList{text};
        // 7F opens a text of unknown length; the chunks follow as ordinary texts with heads of
        // their own until the FF below ends the list.
        if (form.chunkedTexts)
            out.append(char(0x7F));
        for (const QString &chunk : chunks) {
            const QByteArray utf8 = chunk.toUtf8();
            cborHead(out, 3, quint64(utf8.size()), form.wideHeads);
            out.append(utf8);
        }
        if (form.chunkedTexts)
            out.append(char(0xFF));
    } else if (v.isArray() || v.isMap()) {
        const bool map = v.isMap();
        const qsizetype count = map ? v.toMap().size() : v.toArray().size();
        // Also counted in the map's head further down, which gives the number of pairs. Without
        // the extra one there, a reader would stop before the unknown field and find bytes left
        // over.
        const bool extra = map && top && form.unknownField;
        if (form.unknownLengths)
            out.append(char(map ? 0xBF : 0x9F));
        else
            cborHead(out, map ? 5 : 4, quint64(count + extra), form.wideHeads);
        if (map) {
            const QCborMap entries = v.toMap();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                cborWrite(out, it.key(), form);
                cborWrite(out, it.value(), form);
            }
        } else {
            const QCborArray entries = v.toArray();
            for (const QCborValue &item : entries)
                cborWrite(out, item, form);
        }
        // The value nests a map in an array and adds a null and a 64-bit float, so a reader gets
        // past it only by following its structure to the end. It has to be written before the FF
        // that closes a map of unknown length.
        if (extra)
            out.append(QByteArray::fromHex("186383a1016178f6fb4004000000000000")); // 99: [{1: "x"}, null, 2.5]
        if (form.unknownLengths)
            out.append(char(0xFF));
    } else if (v.isBool()) {
        out.append(char(v.isTrue() ? 0xF5 : 0xF4));
    } else {
        // Whatever is left must be a floating point number. Another kind of item, such as a null
        // or a tag, fails the test here instead of being written wrongly.
        ASSERT_TRUE(v.isDouble());
        const double d = v.toDouble();
        // A half is used only if it gives back exactly the same number: 2.5 and 14.5 do, 0.1 does
        // not. A number too large for a half turns into infinity, compares unequal and takes the
        // 32-bit form below.
        if (form.halfFloats && double(qfloat16(d)) == d) {
            const qfloat16 h(d);
            // The bits are copied out as an integer and then written highest byte first, so the
            // result does not depend on the byte order of the machine.
            quint16 bits;
            memcpy(&bits, &h, 2);
            out.append(char(0xF9)).append(char(bits >> 8)).append(char(bits));
        } else {
            const float f = float(d);
            quint32 bits;
            memcpy(&bits, &f, 4);
            out.append(char(0xFA));
            for (int i = 3; i >= 0; --i)
                out.append(char(bits >> (8 * i)));
        }
    }
}
} // namespace

// Loads the same drawing under each format and compares it object by object with the source, by
// position. The counts are asserted first, since the loop indexes both drawings with the source's
// count.
TEST(drawingformat, RoundTripKeepsEveryFieldAndLink)
{
    CMetaDraw source;
    buildRichDrawing(source);
    for (int format : {kFormatDrawing, kFormatPrint, kFormatSniff}) {
        // Sniffing is a way to load, so for that round the bytes are saved as a plain drawing and
        // the loader has to recognise them by itself.
        const QByteArray bytes = save(source, kSaveAll, format == kFormatSniff ? kFormatDrawing : format);
        CMetaDraw target;
        const QList<int> old = addBoxes(target, "XY"); // replaced by the load
        ASSERT_EQ(target.LoadObjects(bytes, kLoadReplace, format), 1) << target.LastError().toStdString();
        ASSERT_EQ(target.drawing().count(), source.drawing().count());
        for (int i = 0; i < source.drawing().count(); ++i)
            expectSameObject(source, source.drawing().at(i), target, target.drawing().at(i));
        // A replacing load leaves nothing selected and no current object, unlike the inserting
        // modes, which select what they brought and make the selection current.
        EXPECT_EQ(target.CountObjects(kCountSelected), 0);
        EXPECT_EQ(target.GetCurrentHandle(), 0);
        // A replacing load gives fresh handles too: a handle the card still
        // holds from before the load names nothing, never a loaded object.
        for (const CanvasObject &o : target.drawing().objects())
            EXPECT_GT(o.handle, old.last());
        target.SetCurrentHandle(old.first());
        EXPECT_EQ(target.GetCurrentHandle(), 0);
    }
}

// Any valid form of the writer's items reads the same drawing as the
// writer's own bytes.
TEST(drawingformat, EveryValidFormOfTheBytesReadsTheSameDrawing)
{
    CMetaDraw source;
    buildRichDrawing(source);
    const QByteArray bytes = save(source);
    // The first 8 bytes are the signature QBDRAW, CR, LF and not CBOR. They are skipped for
    // parsing here and copied unchanged in front of each rewritten form below.
    const QCborValue items = QCborValue::fromCbor(bytes.mid(8));
    ASSERT_TRUE(items.isMap());
    // Each entry switches on at most one flag, so a failure points at one feature of the encoding.
    // The first uses the shortest heads and known lengths throughout.
    const CborForm forms[] = {
        {"known lengths"},
        {"wide heads", true},
        {"chunked texts", false, true},
        {"unknown lengths", false, false, true},
        {"half floats", false, false, false, true},
        {"a field of a later version", false, false, false, false, true},
    };
    for (const CborForm &form : forms) {
        SCOPED_TRACE(form.name);
        QByteArray other = bytes.left(8);
        cborWrite(other, items, form, true);
        // Makes sure the rewritten bytes really are another form; if they matched the writer's
        // own, the load below would only repeat the plain round trip.
        EXPECT_NE(other, bytes);
        CMetaDraw target;
        ASSERT_EQ(target.LoadObjects(other, kLoadReplace, kFormatDrawing), 1) << target.LastError().toStdString();
        ASSERT_EQ(target.drawing().count(), source.drawing().count());
        for (int i = 0; i < source.drawing().count(); ++i)
            expectSameObject(source, source.drawing().at(i), target, target.drawing().at(i));
    }
}

// A named text is code units, whatever they are: a card's record carries
// its drawing as encoded binary, lone surrogates and all, and a template
// card made from it must get every unit back.
TEST(drawingformat, NamedTextsKeepEveryCodeUnitLoneSurrogatesToo)
{
    const QString plain = QStringLiteral("Paris \u00e9t\u00e9 \U0001F600");
    QString binary = QStringLiteral("<MetaDrawBinaryData>O");
    // No two neighbours form a pair: D8F6 stands before a letter, DC00 after one, and DBFF before
    // the closing tag. UTF-8 has no valid form for a lone surrogate, so a conversion through it
    // would lose these units.
    for (char16_t unit : {char16_t(0xD8F6), char16_t(0x0041), char16_t(0xDC00), char16_t(0xFFFF), char16_t(0xDBFF)})
        binary += QChar(unit);
    binary += QStringLiteral("</MetaDrawBinaryData>");
    CMetaDraw source;
    source.AddObject(kTypeRectangle, 10, 10, 60, 40);
    source.SetObjectData(QStringLiteral("CardXML"), binary);
    // An ordinary text with accents and a proper surrogate pair sits beside the binary one, so
    // both kinds are read from the same drawing.
    source.SetObjectData(QStringLiteral("Plain"), plain);
    const QByteArray bytes = save(source, kSaveAll, kFormatDrawing);
    CMetaDraw target;
    ASSERT_EQ(target.LoadObjects(bytes, kLoadReplace, kFormatDrawing), 1) << target.LastError().toStdString();
    ASSERT_EQ(target.drawing().count(), 1);
    EXPECT_EQ(target.drawing().at(0).value(QStringLiteral("CardXML")).toString(), binary);
    EXPECT_EQ(target.drawing().at(0).value(QStringLiteral("Plain")).toString(), plain);
    // Saved again, the same bytes.
    EXPECT_EQ(save(target, kSaveAll, kFormatDrawing), bytes);
}

TEST(drawingformat, HugeStoredHandlesOnlyRelinkTheLoadedSet)
{
    // Stored handles at the top of the range once pushed the counter into
    // negative handles that could never be found again.
    CMetaDraw source;
    const QList<int> h = addBoxes(source, "AB");
    source.Connect(h[0], h[1], 0);
    const QByteArray bytes = save(source);
    // Runs both the replacing and the adding insert, as both have to hand out fresh handles.
    for (int replace : {1, 0}) {
        SCOPED_TRACE(replace);
        CMetaDraw target;
        // Rewrite the stored handles as the largest ones there are.
        auto objects = drawingformat::read(bytes, nullptr);
        ASSERT_TRUE(objects);
        for (CanvasObject &o : *objects) {
            // 0 means no object and stays 0. Other handles keep their distance from each other:
            // the first possible one becomes INT_MAX - 100, the next INT_MAX - 99. The same
            // mapping is applied to the object's handle, its ends and its connector list, so the
            // set stays linked in itself.
            auto big = [](int v) { return v ? INT_MAX - 100 + (v - kFirstObjectHandle) : 0; };
            o.handle = big(o.handle);
            o.connectorEnds[0] = big(o.connectorEnds[0]);
            o.connectorEnds[1] = big(o.connectorEnds[1]);
            for (int &c : o.connectors)
                c = big(c);
        }
        ASSERT_TRUE(target.drawing().insert(std::move(*objects), replace != 0));
        const int a = target.FindObjectByData("*", "A", 0);
        const int b = target.FindObjectByData("*", "B", 0);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        target.SetCurrentHandle(a);
        ASSERT_EQ(target.GetConnectorCount(), 1);
        // GetConnector reads from the current object and GetConnectorEnd from the current
        // connector, so the current handle has to move from A to the connector between the two
        // calls.
        target.SetCurrentHandle(target.GetConnector(0));
        EXPECT_EQ(target.GetConnectorEnd(1), b) << "links follow the fresh handles";
        // Adding more objects shows that the counter went on from the fresh handles and not from
        // the stored ones near INT_MAX, where it would overflow after about a hundred.
        for (int i = 0; i < 3; ++i) {
            const int added = target.AddObject(kTypeRectangle, 0, 0, 5, 5);
            EXPECT_GT(added, b);
            target.SetCurrentHandle(added);
            EXPECT_EQ(target.GetCurrentHandle(), added) << "a new object can be found";
        }
    }
}

TEST(drawingformat, SavedFileIsTheSameBytes)
{
    CMetaDraw source;
    buildRichDrawing(source);
    const QString path = testenv::freshFolder("format-file") + "cb.ocx";
    ASSERT_TRUE(source.SaveObjects(path, kSaveAll, kFormatDrawing));
    CMetaDraw target;
    ASSERT_EQ(target.LoadObjects(path, kLoadReplace, kFormatDrawing), 1);
    EXPECT_EQ(target.drawing().count(), source.drawing().count());
    // A file that cannot be opened makes the load return 0, and the message quotes the full path
    // as it was passed.
    EXPECT_EQ(target.LoadObjects(path + ".missing", kLoadReplace, kFormatDrawing), 0);
    EXPECT_EQ(target.LastError(), "Unable to open \"" + path + ".missing\".");
}

TEST(drawingformat, InsertSelectsExactlyTheLoadedObjectsWithFreshHandles)
{
    CMetaDraw source;
    const QList<int> h = addBoxes(source, "AB");
    source.Connect(h[0], h[1], 0);
    addBoxes(source, "C");
    select(source, "AB");
    source.SetCurrentHandle(kSelection); // mode 0 with handle 2 saves the selection
    const QByteArray selectionBytes = save(source, kSaveAll);
    // Takes the selection handle away again, so that the next save can find the selected objects
    // only through its mode.
    source.SetCurrentHandle(0);
    EXPECT_EQ(selectionBytes, save(source, kSaveSelected)) << "mode 2 saves the selection";

    for (int mode : {kLoadInsert, kLoadInsertSelected}) {
        CMetaDraw target;
        addBoxes(target, "XYZ");
        select(target, "Y");
        ASSERT_EQ(target.LoadObjects(selectionBytes, mode, kFormatDrawing), 1);
        // The loaded objects are appended behind the existing ones in their saved order, and Y,
        // selected before the load, loses its selection.
        EXPECT_EQ(order(target), "XYZAB");
        EXPECT_EQ(selectedTags(target), "AB");
        EXPECT_EQ(target.GetCurrentHandle(), kSelection);
        int l, t, r, b;
        ASSERT_TRUE(target.GetObjectBounds(l, t, r, b));
        EXPECT_EQ(Bounds({l, t, r, b}), Bounds({0, 0, 50, 20})) << "the union of the loaded objects";
        const int a = target.FindObjectByData("*", "A", 0);
        // The handles in h belong to the source, where A and B came first. In the target X, Y and
        // Z took the first three, so h[1] + 1 is the handle of Z and the copy of A has to lie
        // above it.
        EXPECT_GT(a, h[1] + 1) << "fresh handles after the existing objects";
        // The connector was not selected, so it stayed behind; links in the
        // loaded set are remapped, links out of it are dropped.
        EXPECT_EQ(target.GetConnectorCount(), 0);
    }

    // With the connector in the set, its ends are remapped onto the copies.
    select(source, "AB");
    // The connector has no tag to select it by. It was made after A and B and before C, so it is
    // at position 2.
    source.drawing().setSelected(source.drawing().at(2).handle, true);
    CMetaDraw target;
    addBoxes(target, "X");
    target.LoadObjects(save(source, kSaveSelected), kLoadInsertSelected, kFormatDrawing);
    // FindObjectByData makes the object it finds current. A is looked up last, so the connector
    // count below is that of A and not of the whole selection.
    const int b = target.FindObjectByData("*", "B", 0);
    const int a = target.FindObjectByData("*", "A", 0);
    ASSERT_EQ(target.GetConnectorCount(), 1);
    target.SetCurrentHandle(target.GetConnector(0));
    EXPECT_EQ(target.GetConnectorEnd(0), a);
    EXPECT_EQ(target.GetConnectorEnd(1), b);
}

TEST(drawingformat, ConnectorSavedWithoutAnEndLosesThatEnd)
{
    CMetaDraw source;
    const QList<int> h = addBoxes(source, "AB");
    source.Connect(h[0], h[1], 0);
    // Connect left the connector current, so it is the connector that gets the tag C and can be
    // selected together with A while B stays behind.
    source.SetTagname("C");
    select(source, "AC");
    CMetaDraw target;
    target.LoadObjects(save(source, kSaveSelected), kLoadReplace, kFormatDrawing);
    // Needed for more than the check: a replacing load leaves no current object, and this search
    // makes the connector current for the calls below.
    ASSERT_GT(target.FindObjectByData("*", "C", 0), 0);
    // A is the first object in the loaded drawing, and its end is kept under the fresh handle. The
    // end at B, which was not saved, becomes 0.
    EXPECT_EQ(target.GetConnectorEnd(0), target.drawing().at(0).handle);
    EXPECT_EQ(target.GetConnectorEnd(1), 0);
    QList<QPoint> pts;
    EXPECT_EQ(target.GetObjectPoints(0, 2, pts), 2) << "it keeps its points";
}

TEST(drawingformat, PicturesOutAreDecodable)
{
    CMetaDraw canvas;
    addBox(canvas, "A", 10, 10, 60, 40);
    canvas.SetFillColor(rgb(255, 0, 0));
    for (int format : {kFormatPng, kFormatJpeg}) {
        const QByteArray bytes = save(canvas, kSaveAll, format);
        const QImage image = QImage::fromData(bytes, format == kFormatPng ? "PNG" : "JPEG");
        ASSERT_FALSE(image.isNull()) << format;
        // The box is 50 x 30, and 2 pixels on each side make it 54 x 34, which puts the centre at
        // (27, 17).
        EXPECT_EQ(image.size(), QSize(54, 34)) << "the union bounds and a margin for the outline";
        const QColor centre = image.pixelColor(27, 17);
        // Limits instead of an exact red, because JPEG is lossy and may shift the colour a little.
        EXPECT_GT(centre.red(), 200);
        EXPECT_LT(centre.green(), 60);
    }
    CMetaDraw empty;
    QByteArray bytes;
    // An empty drawing has no bounds to make a picture of, so the save fails with a message of its
    // own.
    EXPECT_FALSE(empty.SaveObjects(bytes, kSaveAll, kFormatPng));
    EXPECT_EQ(empty.LastError(), "There is nothing to save as a picture.");
}

// A load reads the pictures' headers only. A picture whose pixels are
// damaged loads with its drawing (it once refused the whole drawing), lays
// out at its header's size, draws as a placeholder and is written back as it
// came; the undo history shares what was decoded.
TEST(drawingformat, PicturesAreDecodedWhenFirstDrawn)
{
    CMetaDraw source;
    ASSERT_EQ(source.LoadObjects(pictureformat::encodePng(testPicture(20, 10, Qt::red)), kLoadInsertSelected,
                                 kFormatPng), 1);
    std::vector<CanvasObject> damaged(1);
    damaged[0].type = kTypePicture;
    damaged[0].bounds = {30, 0, 31, 1};
    // Built directly from bytes, header size and scale, since the pixels cannot be decoded. The
    // bounds stay at 1 x 1 until the picture is realised after the load.
    damaged[0].picture = Picture::deferred(testpictures::damagedPng(40, 20), QSize(40, 20), 2);
    ASSERT_TRUE(source.drawing().insert(std::move(damaged), false));
    // The picture load above made the selection current, and saving all with that handle writes
    // the selected objects only. The whole drawing has to be current for both pictures to be
    // saved.
    source.SetCurrentHandle(kWholeDrawing);
    const QByteArray bytes = save(source);

    CMetaDraw canvas;
    canvas.SetUndoLevels(5);
    ASSERT_EQ(canvas.LoadObjects(bytes, kLoadReplace, kFormatDrawing), 1) << canvas.LastError().toStdString();
    const Drawing &d = canvas.drawing();
    ASSERT_EQ(d.count(), 2);
    // Ends the undo step here, so that realising the picture becomes a step of its own. Undo(1)
    // then takes back only that and leaves both loaded objects in place.
    canvas.drawing().closeStep();
    canvas.SetCurrentHandle(d.at(1).handle);
    canvas.PutProperty77(kOpRealise);
    int l, t, r, b;
    canvas.GetObjectBounds(l, t, r, b);
    EXPECT_EQ(Bounds({l, t, r, b}), Bounds({30, 0, 50, 10})) << "40 x 20 pixels at scale 2";
    EXPECT_FALSE(d.at(0).picture.isDecoded() || d.at(1).picture.isDecoded()) << "decoded before drawn";

    QImage image(60, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before any pixel of the image is read.
        QPainter painter(&image);
        RenderOptions options;
        options.source = {0, 0, 60, 10};
        Renderer::render(d, painter, options);
    }
    // Lies outside the black corner, which covers 10 x 5 of this picture, so the colour shows that
    // the picture was really drawn.
    EXPECT_EQ(image.pixelColor(15, 7), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(33, 5), QColor(228, 228, 228)) << "the placeholder";
    EXPECT_TRUE(d.at(0).picture.isDecoded());
    ASSERT_EQ(canvas.Undo(1), 1);
    ASSERT_EQ(d.count(), 2);
    EXPECT_TRUE(d.at(0).picture.isDecoded()) << "the step taken before the draw shares the decoded picture";
    // Equal only because the undo also brought back the 1 x 1 bounds, and because the damaged
    // picture is written with the bytes it was loaded with.
    EXPECT_EQ(save(canvas), bytes);
}

// A picture's header and pixels are read as a reader that looks at the bytes
// for their format reads them: PNG bytes, whole or damaged, and the other
// formats a user may drop.
TEST(drawingformat, PicturesReadAsTheirContentSays)
{
    const QImage picture = testPicture(20, 10, Qt::red);
    auto encoded = [&](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(picture.save(&buffer, format)) << format;
        return bytes;
    };
    const QByteArray png = pictureformat::encodePng(picture);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"png", png},
        {"damaged png", testpictures::damagedPng(40, 20)},
        {"png header only", png.left(png.indexOf("IDAT") - 4)},
        {"png signature only", png.left(8)},
        {"jpeg", encoded("JPEG")},
        {"bmp", encoded("BMP")},
        {"not a picture", QByteArray("plain words")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        // This reader is the yardstick: peekSize and decode have to agree with it in every case,
        // including those where it finds a size but no usable pixels.
        QImageReader sniffing(&buffer);
        sniffing.setDecideFormatFromContent(true);
        const bool readable = sniffing.canRead();
        // Asked before the read below. Bytes that the reader does not recognise have to give the
        // invalid size of a default QSize, not 0 x 0.
        EXPECT_EQ(pictureformat::peekSize(c.bytes), readable ? sniffing.size() : QSize());
        const QImage expected = readable ? sniffing.read() : QImage();
        QString error;
        const QImage image = pictureformat::decode(c.bytes, &error);
        EXPECT_EQ(image, expected);
        // A message is set exactly when there is no image, so callers may go by either.
        EXPECT_EQ(error.isEmpty(), !expected.isNull());
    }
}

TEST(drawingformat, PendingPictureFeedsTheNextPictureObject)
{
    const QString folder = testenv::freshFolder("pending");
    const QString bmp = folder + "Hole.bmp";
    ASSERT_TRUE(testPicture(24, 16, Qt::white).save(bmp, "BMP"));

    CMetaDraw canvas;
    addBoxes(canvas, "A");
    // In this mode a picture is not placed at once; the canvas holds it until an object of type
    // kAddPicture is added.
    ASSERT_EQ(canvas.LoadObjects(bmp, kLoadInsert, kFormatSniff), 1) << canvas.LastError().toStdString();
    EXPECT_EQ(canvas.CountObjects(kCountAll), 1) << "a pending picture inserts nothing";

    // The picture is 24 x 16, so at (50, 60) its natural size ends at (74, 76). One load serves
    // all three cases: adding an object does not use up the pending picture.
    struct Case { Bounds asked, got; };
    const Case cases[] = {
        {{50, 60, 50, 60}, {50, 60, 74, 76}},   // zero size: natural size at (l, t)
        {{50, 60, 51, 61}, {50, 60, 74, 76}},   // 1 x 1 as well
        {{0, 0, 100, 50}, {0, 0, 100, 50}},     // a real rectangle: scaled into it
    };
    for (const Case &c : cases) {
        const int h = canvas.AddObject(kAddPicture, c.asked.left, c.asked.top, c.asked.right, c.asked.bottom);
        ASSERT_GT(h, 0);
        EXPECT_EQ(canvas.GetCurrentHandle(), h);
        EXPECT_TRUE(canvas.GetSelected()) << "callers unselect the new picture themselves";
        EXPECT_EQ(canvas.GetObjectType(), kTypePicture);
        int l, t, r, b;
        canvas.GetObjectBounds(l, t, r, b);
        EXPECT_EQ(Bounds({l, t, r, b}), c.got);
    }
}

TEST(drawingformat, PictureInsertModeTwoPlacesItAtTheTopLeftSelected)
{
    QByteArray png;
    CMetaDraw picSource;
    addBox(picSource, "A", 0, 0, 40, 30);
    ASSERT_TRUE(picSource.SaveObjects(png, kSaveAll, kFormatPng));

    CMetaDraw canvas;
    addBoxes(canvas, "X");
    select(canvas, "X");
    ASSERT_EQ(canvas.LoadObjects(png, kLoadInsertSelected, kFormatPng), 1);
    EXPECT_EQ(canvas.GetCurrentHandle(), kSelection);
    EXPECT_EQ(canvas.CountObjects(kCountCurrent), 1);
    int l, t, r, b;
    canvas.GetObjectBounds(l, t, r, b);
    // The saved picture is the 40 x 30 box plus 2 pixels on each side, 44 x 34, and it is placed
    // at the origin.
    EXPECT_EQ(Bounds({l, t, r, b}), Bounds({0, 0, 44, 34}));
    // Moves the current handle from the selection to the one object in it, so that the type is
    // read from the picture itself.
    canvas.WalkObjects(kWalkFirstSelected);
    EXPECT_EQ(canvas.GetObjectType(), kTypePicture);
}

TEST(drawingformat, ForeignAndDamagedBytesFailCleanly)
{
    CMetaDraw source;
    buildRichDrawing(source);
    const QByteArray good = save(source);

    // A null error accepts any message that is not empty; what a cut drawing reports depends on
    // where it was cut.
    struct Case { const char *name; QByteArray bytes; int format; const char *error; };
    // Binary cases pass their length, as the text of the old control holds a zero byte. The newer
    // version is the signature and a map of one pair, key 1 with value 99. The cuts added below
    // start right after the signature and stop short of the whole drawing: 1000 bytes give steps
    // of 10, at 8, 18 and so on up to 998.
    std::vector<Case> cases = {
        {"empty", QByteArray(), kFormatDrawing, "The bytes are not a drawing of this program."},
        {"old control", QByteArray("MDRAW30\0\x01\x02\x03", 11), kFormatDrawing,
         "The bytes are not a drawing of this program."},
        {"magic only", good.left(8), kFormatDrawing, "The drawing is damaged."},
        {"not a picture", QByteArray("plain words"), kFormatSniff,
         "The file is neither a drawing nor a picture this program can read."},
        {"newer version", QByteArray("QBDRAW\r\n\xa1\x01\x18\x63", 12), kFormatDrawing,
         "The drawing was written by a newer version of this program."},
    };
    // Every truncation of a good drawing.
    for (int n = 8; n < good.size(); n += std::max<int>(1, good.size() / 97))
        cases.push_back({"truncated", good.left(n), kFormatDrawing, nullptr});

    // One target serves all cases, so a trace left by any refused load would show up in the checks
    // that follow it.
    CMetaDraw target;
    addBoxes(target, "XY");
    select(target, "Y");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bytes.size()));
        for (int mode : {kLoadReplace, kLoadInsertSelected}) {
            EXPECT_EQ(target.LoadObjects(c.bytes, mode, c.format), 0);
            if (c.error)
                EXPECT_EQ(target.LastError(), QString::fromUtf8(c.error));
            else
                EXPECT_FALSE(target.LastError().isEmpty());
            EXPECT_EQ(order(target), "XY") << "a refused load changes nothing";
            EXPECT_EQ(selectedTags(target), "Y");
        }
    }
}

TEST(drawingformat, ReaderCapsWhatTheBytesClaim)
{
    CMetaDraw source;
    source.AddObject(kTypeLine, 0, 0, 1, 1);
    // One point above the limit. The writer has no objection to it, so the refusal comes from the
    // reader alone.
    QList<QPoint> many(drawingformat::kMaxPoints + 1);
    source.SetObjectPoints(0, int(many.size()), many);
    QString error;
    EXPECT_FALSE(drawingformat::read(save(source), &error));
    EXPECT_EQ(error, "The drawing holds data that is too large.");
}

// Files a user may drop or a chapter may hold that must be refused: each case
// is fixtures/refused/<name>.<ext> with the expected error in <name>.error.
TEST(drawingformat, RefusedFilesFixtures)
{
    const QDir folder(testenv::fixture("platform/canvas/fixtures/refused"));
    const QStringList errors = folder.entryList({"*.error"}, QDir::Files, QDir::Name);
    // Without this an empty or misplaced folder would let the test pass with no file tried.
    ASSERT_FALSE(errors.isEmpty());
    for (const QString &errorFile : errors) {
        const QString name = QFileInfo(errorFile).completeBaseName();
        // The pattern also finds the .error file itself, which the filter drops; exactly one input
        // has to remain. A name that continues another one after a dot, such as a and a.b, would
        // match twice and fail.
        const QStringList inputs = folder.entryList({name + ".*"}, QDir::Files).filter(QRegularExpression("^(?!.*\\.error$)"));
        ASSERT_EQ(inputs.size(), 1) << name.toStdString();
        QFile expected(folder.filePath(errorFile));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        CMetaDraw canvas;
        addBoxes(canvas, "X");
        for (int mode : {kLoadReplace, kLoadInsert, kLoadInsertSelected}) {
            SCOPED_TRACE(name.toStdString() + " mode " + std::to_string(mode));
            EXPECT_EQ(canvas.LoadObjects(folder.filePath(inputs.first()), mode, kFormatSniff), 0);
            EXPECT_EQ(canvas.LastError(), QString::fromUtf8(expected.readAll()).trimmed());
            // Reading moved the file to its end; without going back, the next mode would compare
            // with an empty text.
            expected.seek(0);
            EXPECT_EQ(order(canvas), "X");
            EXPECT_EQ(canvas.AddObject(kAddPicture, 0, 0, 0, 0), 0) << "no pending picture was set";
        }
    }
}

#include "model/SBuffer.h"
#include "model/TagText.h"
#include "platform/system/WorkCount.h"
#include "tests/support/TestEnv.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Element
{
    QString tag;
    QString value;
    qsizetype next;
};

std::vector<Element> walk(const QString &text, bool unescape = false)
{
    std::vector<Element> out;
    qsizetype pos = 0;
    QString tag, value;
    qsizetype next = 0;
    while (XmlNextElement(text, pos, tag, value, next, unescape)) {
        out.push_back({tag, value, next});
        pos = next;
    }
    return out;
}

QString encode(const QByteArray &bytes)
{
    QString out;
    XmlEncodeBinary(bytes.constData(), std::uint32_t(bytes.size()), out);
    return out;
}

} // namespace

TEST(TagText, WalksElements)
{
    struct Case
    {
        const char *name;
        QString text;
        std::vector<Element> expected;
    };
    const std::vector<Case> cases = {
        {"empty element", u"<A></A>"_qs, {{"A", "", 7}}},
        {"line break between elements is skipped", u"<A>1</A>\r\n<B>2</B>"_qs, {{"A", "1", 8}, {"B", "2", 18}}},
        {"inner element is part of the value", u"<A><B>x</B></A>"_qs, {{"A", "<B>x</B>", 15}}},
        {"same-name nesting truncates", u"<A>1<A>2</A>3</A>"_qs, {{"A", "1<A>2", 12}}},
        {"stray closing tag ends the walk", u"</A><B>1</B>"_qs, {}},
        {"> before any < gives nothing", u"x>y<A>1</A>"_qs, {}},
        {"missing closing tag", u"<A>1"_qs, {}},
        {"empty tag name", u"<>1</>"_qs, {}},
        {"empty text", QString(), {}},
        {"tag names are case-sensitive", u"<A>1</a>"_qs, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = walk(c.text);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].tag, c.expected[i].tag);
            EXPECT_EQ(got[i].value, c.expected[i].value);
            EXPECT_EQ(got[i].next, c.expected[i].next);
        }
    }
}

// The reading without copies finds exactly what the copying one finds, also
// where a closing tag is nearly but not quite the one looked for.
TEST(TagText, ViewsGiveWhatStringsGive)
{
    const QString texts[] = {
        u"<A></A>\r\n<B>x</B>"_qs,
        u"<A>1</AB></A ></A>tail"_qs,
        u"<A><B>1</B></A><A>2</A>"_qs,
        u"<A><A>in</A></A>"_qs,
        u"x>y<Name>v</Name"_qs,
        u"<Long>v</Lon"_qs,
        u"<A>v</A><>x</>"_qs,
        u"</A><A>v</A>"_qs,
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const std::vector<Element> expected = walk(text);
        std::vector<Element> got;
        qsizetype pos = 0, next = 0;
        QStringView tag, value;
        while (XmlNextElement(text, pos, tag, value, next)) {
            got.push_back({tag.toString(), value.toString(), next});
            pos = next;
        }
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].tag, expected[i].tag);
            EXPECT_EQ(got[i].value, expected[i].value);
            EXPECT_EQ(got[i].next, expected[i].next);
        }
    }
    const std::vector<Element> nested = walk(texts[2]);
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested[0].value, u"<B>1</B>"_qs);
    EXPECT_EQ(walk(texts[1]).front().value, u"1</AB></A >"_qs);
}

// One large case for the closing-tag search: a long name and a value full of
// closing tags that differ from it only in their last unit. Each near miss
// is compared no further than the next "<", so the search stays linear.
TEST(TagText, LongNameWithNearMissesStaysLinear)
{
    const QString name(1 << 16, u'a');
    const QString nearMiss = u"</"_qs + QString(name.size() - 1, u'a') + u"b>"_qs;
    QString text = u'<' + name + u'>';
    for (int i = 0; i < 64; ++i)
        text += nearMiss;
    const qsizetype valueEnd = text.size();
    text += u"</"_qs + name + u'>';
    const platform::WorkCountScope work;
    QStringView tag, value;
    qsizetype next = 0;
    ASSERT_TRUE(XmlNextElement(text, 0, tag, value, next));
    EXPECT_EQ(value.size(), valueEnd - name.size() - 2);
    EXPECT_EQ(next, text.size());
    EXPECT_EQ(XmlGetElement(text, name, 0, false).size(), value.size());
    // Two searches over the text, each looking at a unit at most about twice.
    EXPECT_LE(work.steps(), 8u * std::uint64_t(text.size())) << "the closing-tag search is not linear";
}

// The element walk against the rule it implements, written plainly: the
// opening tag is the last "<" before the first ">", the value ends at the
// first "</tag>". Random texts of tag characters, short and long enough to
// cross from the units looked at directly to the library's search.
TEST(TagText, WalkAgreesWithThePlainRuleOnRandomTexts)
{
    const auto plainNext = [](const QString &text, qsizetype start, QString &tag, QString &value,
                              qsizetype &next) {
        if (start >= text.size())
            return false;
        const qsizetype gt = text.indexOf(u'>', start);
        const qsizetype lt = gt < 0 ? -1 : text.lastIndexOf(u'<', gt);
        if (gt < 0 || lt < start || gt - lt <= 1)
            return false;
        tag = text.mid(lt + 1, gt - lt - 1);
        const qsizetype end = text.indexOf(QStringLiteral("</") + tag + u'>', gt + 1);
        if (end < 0)
            return false;
        value = text.mid(gt + 1, end - gt - 1);
        next = end + tag.size() + 3;
        return true;
    };
    QRandomGenerator random(11);
    // Also names about as long as the 32 units the search takes at a time,
    // whose closing tags fit only before the last units of a step.
    const QString n30(30, u'n'), n45(45, u'm');
    // And names of one length that differ only in their last unit, the
    // eighth or the tenth, which a compare of eight units at a time meets at
    // the end of its first step or in its second.
    const QString s7(7, u's'), s9(9, u's');
    const QStringList pieceSets[] = {
        {"<a>", "</a>", "<b>", "</b>", "<ab>", "</ab>", "<", ">", "</", "/", "a"},
        {"<a>", "</a>", "<" + n30 + ">", "</" + n30 + ">", "<" + n45 + ">", "</" + n45 + ">", "<", ">", "</", "a"},
        {"<" + s7 + "a>", "</" + s7 + "a>", "</" + s7 + "b>", "<" + s9 + "x>", "</" + s9 + "x>", "</" + s9 + "y>",
         "<", ">", "a"},
    };
    int elements = 0;
    for (int round = 0; round < 9000; ++round) {
        const QStringList &pieces = pieceSets[round / 3000];
        QString text;
        const int count = int(random.bounded(12));
        for (int i = 0; i < count; ++i) {
            text += pieces[int(random.bounded(pieces.size()))];
            if (random.bounded(4) == 0) // a run past the units looked at directly
                text += QString(int(random.bounded(80)), u'x');
        }
        // Where the "<" stand, as a pass over the text would have marked them.
        std::vector<qsizetype> everyLt;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'<')
                everyLt.push_back(i);
        }
        const TagMarks marks{everyLt.data(), everyLt.data() + everyLt.size(), 0};
        // The walk in order, keeping its marks from element to element.
        TagMarks walking = marks;
        qsizetype pos = 0, plainPos = 0;
        for (;;) {
            QStringView tag, value, markedTag, markedValue, walkedTag, walkedValue;
            QString plainTag, plainValue;
            qsizetype next = 0, plainNextPos = 0, markedNext = 0, walkedNext = 0;
            TagMarkList gathered;
            TagMarks walkedInValue;
            const bool found = XmlNextElement(text, pos, tag, value, next, gathered);
            ASSERT_EQ(found, plainNext(text, plainPos, plainTag, plainValue, plainNextPos)) << qPrintable(text);
            ASSERT_EQ(found, XmlNextElement(text, pos, markedTag, markedValue, markedNext, marks)) << qPrintable(text);
            ASSERT_EQ(found, xmlNextMarkedElement(text, pos, walkedTag, walkedValue, walkedNext, walking, &walkedInValue))
                << qPrintable(text);
            if (!found)
                break;
            ASSERT_EQ(tag, plainTag) << qPrintable(text);
            ASSERT_EQ(value, plainValue) << qPrintable(text);
            ASSERT_EQ(next, plainNextPos) << qPrintable(text);
            ASSERT_EQ(markedValue.data(), value.data()) << qPrintable(text);
            ASSERT_EQ(markedNext, next) << qPrintable(text);
            ASSERT_EQ(walkedTag, tag) << qPrintable(text);
            ASSERT_EQ(walkedValue.data(), value.data()) << qPrintable(text);
            ASSERT_EQ(walkedValue.size(), value.size()) << qPrintable(text);
            ASSERT_EQ(walkedNext, next) << qPrintable(text);
            // What the pass gathered are the marks of the value, and the
            // value's part of the text's marks; the walk in order gives the
            // same and goes on from the first mark after the element.
            const qsizetype offset = value.data() - QStringView(text).data();
            const TagMarks inValue = marks.within(offset, value.size());
            std::vector<qsizetype> expected, walked;
            for (const qsizetype *m = inValue.first; m != inValue.last; ++m)
                expected.push_back(*m - inValue.base);
            for (const qsizetype *m = walkedInValue.first; m != walkedInValue.last; ++m)
                walked.push_back(*m - walkedInValue.base);
            ASSERT_TRUE(gathered.complete);
            ASSERT_EQ(gathered.positions, expected) << qPrintable(text);
            ASSERT_EQ(walked, expected) << qPrintable(text);
            ASSERT_EQ(walking.first, marks.from(next).first) << qPrintable(text);
            pos = plainPos = next;
            ++elements;
        }
    }
    EXPECT_GT(elements, 300) << "the texts hardly hold elements";
}

// A value that is one long run without "<" (as a stored drawing is) ends
// where its end tag stands, at every length and however the text lies in
// memory; a lone "<" inside it is marked where it stands.
TEST(TagText, LongRunsEndAtTheirEndTagAtEveryLengthAndOffset)
{
    for (int shift = 0; shift < 8; ++shift) {
        for (int length = 0; length < 400; length += (length < 200 ? 1 : 37)) {
            const QString text = QString(shift, u' ') + QStringLiteral("<d>") + QString(length, u'x') + QStringLiteral("</d>");
            QStringView tag, value;
            qsizetype next = 0;
            TagMarkList marks;
            ASSERT_TRUE(XmlNextElement(QStringView(text).sliced(shift), 0, tag, value, next, marks)) << length;
            EXPECT_EQ(value.size(), length) << shift << ' ' << length;
            EXPECT_EQ(next, length + 7);
            EXPECT_TRUE(marks.positions.empty());
            if (length == 0)
                continue;
            QString lone = text;
            const int at = length - 1 - (length * 7 + shift) % length;
            lone[shift + 3 + at] = u'<';
            ASSERT_TRUE(XmlNextElement(QStringView(lone).sliced(shift), 0, tag, value, next, marks)) << length;
            EXPECT_EQ(value.size(), length) << shift << ' ' << length;
            EXPECT_EQ(marks.positions, std::vector<qsizetype>{at}) << shift << ' ' << length;
        }
    }
}

// Marks that do not describe the text (shifted, repeated, past either
// end, on units that are no "<") find no element the text does not hold and
// never lead a reader out of the text.
TEST(TagText, MarksThatDoNotFitAreNeverFollowedOutOfTheText)
{
    const QString text = QStringLiteral("<a>x<b>y</b></a><c>z</c>");
    const std::vector<std::vector<qsizetype>> cases = {
        {-50, -1, 0, 2, 3, 1000, 1 << 30}, {1, 4, 5, 9, 13, 18, 20}, {}, {0, 0, 0, 7, 7}, {0, 4, 8, 12, 16, 20}};
    for (const auto &positions : cases) {
        for (const qsizetype base : {qsizetype(0), qsizetype(-7), qsizetype(3), qsizetype(1) << 40}) {
            const TagMarks marks{positions.data(), positions.data() + positions.size(), base};
            QStringView tag, value;
            qsizetype pos = 0, next = 0;
            for (int guard = 0; guard < 10 && XmlNextElement(text, pos, tag, value, next, marks); ++guard) {
                ASSERT_GT(next, pos);
                ASSERT_LE(next, text.size());
                ASSERT_TRUE(text.mid(next - tag.size() - 3).startsWith(QStringLiteral("</") + tag.toString() + u'>'));
                pos = next;
            }
            TagMarks walking = marks, inValue;
            pos = 0;
            for (int guard = 0; guard < 10 && xmlNextMarkedElement(text, pos, tag, value, next, walking, &inValue);
                 ++guard) {
                ASSERT_GT(next, pos);
                ASSERT_LE(next, text.size());
                ASSERT_TRUE(text.mid(next - tag.size() - 3).startsWith(QStringLiteral("</") + tag.toString() + u'>'));
                ASSERT_TRUE(walking.first >= marks.first && walking.first <= marks.last);
                ASSERT_TRUE(inValue.first >= marks.first && inValue.last <= walking.first);
                pos = next;
            }
        }
    }
}

TEST(TagText, NextElementUnescapesAndKeepsPartialValue)
{
    QString tag, value;
    qsizetype next = 0;
    ASSERT_TRUE(XmlNextElement(u"<T>a&ab&lc</T>", 0, tag, value, next, true));
    EXPECT_EQ(value, "a&b<c");
    ASSERT_TRUE(XmlNextElement(u"<T>ab&xcd</T>", 0, tag, value, next, true));
    EXPECT_EQ(value, "ab");
    ASSERT_TRUE(XmlNextElement(u"<T>ab&xcd</T>", 0, tag, value, next, false));
    EXPECT_EQ(value, "ab&xcd");
}

TEST(TagText, StringsKeptFromElementToElementHoldOnlyTheLastValue)
{
    // Each element is read into the strings of the one before: values longer
    // and shorter than the last, escapes on either side of eight units and
    // one cut off at the very end.
    struct Case
    {
        QString text;
        QString tag;
        QString value;
    };
    const std::vector<Case> cases = {
        {"<LongerName>0123456789abcdef&a01234567</LongerName>", "LongerName", "0123456789abcdef&01234567"},
        {"<T>ab</T>", "T", "ab"},
        {"<T>0123456&l</T>", "T", "0123456<"},
        {"<T>01234567&a</T>", "T", "01234567&"},
        {"<T>0123456789abcde&</T>", "T", "0123456789abcde"},
        {"<T>&a&l&a&l&a&l&a&l&a</T>", "T", "&<&<&<&<&"},
        {"<T>0123456789&q0123456789</T>", "T", "0123456789"},
        {"<T></T>", "T", ""},
        {"<Tag>0123456789012345678901234567890</Tag>", "Tag", "0123456789012345678901234567890"},
    };
    QString tag, value, rawValue;
    QString lastValue;
    for (const Case &c : cases) {
        const QString held = value; // shares the buffer the next read writes
        QStringView viewTag, raw;
        qsizetype next = 0, viewNext = 0;
        ASSERT_TRUE(XmlNextElement(c.text, 0, viewTag, raw, viewNext)) << qPrintable(c.text);
        ASSERT_TRUE(XmlNextElement(c.text, 0, tag, value, next, true)) << qPrintable(c.text);
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(value, c.value) << qPrintable(c.text);
        EXPECT_EQ(next, c.text.size());
        EXPECT_EQ(held, lastValue);
        ASSERT_TRUE(XmlNextElement(c.text, 0, tag, rawValue, next, false));
        EXPECT_EQ(rawValue, raw);
        EXPECT_EQ(xmlUnescaped(raw), c.value);
        QString appended = "keep:";
        EXPECT_EQ(XmlUnescape(raw, appended), !raw.contains(u"&q") && !raw.endsWith(u"e&"));
        EXPECT_EQ(appended, "keep:" + c.value);
        lastValue = c.value;
    }
}

TEST(TagText, ReadsATextThatIsOneOfTheStringsItWrites)
{
    QString tag, value = "<A>0123&a456789</A>";
    qsizetype next = 0;
    ASSERT_TRUE(XmlNextElement(value, 0, tag, value, next, true));
    EXPECT_EQ(tag, "A");
    EXPECT_EQ(value, "0123&456789");
    tag = "<Bee>z&lz</Bee>";
    ASSERT_TRUE(XmlNextElement(tag, 0, tag, value, next, false));
    EXPECT_EQ(tag, "Bee");
    EXPECT_EQ(value, "z&lz");
    EXPECT_TRUE(XmlUnescape(value, value));
    EXPECT_EQ(value, "z&lzz<z");
}

TEST(TagText, GetElement)
{
    const QString text = u"<A><B>1</B></A><B>2</B><a>3</a><E></E><U>&a&l</U>"_qs;
    struct Case
    {
        QString tag;
        qsizetype start;
        bool unescape;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"B", 0, false, "1"},          // the first occurrence anywhere
        {"B", 11, false, "2"},         // from a later start
        {"A", 0, false, "<B>1</B>"},
        {"a", 0, false, "3"},          // names differ by case
        {"E", 0, false, ""},           // present and empty
        {"Missing", 0, false, ""},     // missing gives the same
        {"U", 0, true, "&<"},
        {"U", 0, false, "&a&l"},
        {"B", -1, false, ""},          // start outside the text
        {"B", text.size() + 1, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag.toStdString() + " from " + std::to_string(c.start));
        EXPECT_EQ(XmlGetElement(text, c.tag, c.start, c.unescape), c.expected);
    }
}

TEST(TagText, NextTagName)
{
    qsizetype pos = -1;
    EXPECT_EQ(XmlNextTagName(u"xx<Name>v</Name>", 0, pos), "Name");
    EXPECT_EQ(pos, 8);
    pos = -1;
    EXPECT_EQ(XmlNextTagName(u"<Name", 0, pos), "");
    EXPECT_EQ(pos, -1);
}

TEST(TagText, EscapeAndUnescape)
{
    struct Case
    {
        QString in;
        QString escaped;
    };
    const std::vector<Case> cases = {
        {"a&b<c>d", "a&ab&lc>d"},
        {"\"quotes\"\r\n", "\"quotes\"\r\n"},
        {"&&<<", "&a&a&l&l"},
        {"", ""},
    };
    for (const Case &c : cases) {
        QString escaped;
        XmlEscape(c.in, escaped);
        EXPECT_EQ(escaped, c.escaped);
        QString back;
        EXPECT_TRUE(XmlUnescape(escaped, back));
        EXPECT_EQ(back, c.in);
    }

    struct Bad
    {
        QString in;
        QString partial;
    };
    const std::vector<Bad> bad = {{"ab&xcd", "ab"}, {"abc&", "abc"}, {"&", ""}, {"a&ab&q", "a&b"}};
    for (const Bad &b : bad) {
        QString out = "keep:";
        EXPECT_FALSE(XmlUnescape(b.in, out)) << b.in.toStdString();
        EXPECT_EQ(out, "keep:" + b.partial);
    }
}

TEST(TagText, WritersAppend)
{
    QString out = "x";
    XmlWriteElement("A", u"raw<", out);
    XmlWriteInt("I", -5, out);
    XmlWriteUInt("U", 4294967295u, out);
    XmlWriteFloat("F", 1.5f, out);
    XmlWriteText("T", u"a&<", out);
    const QByteArray bytes("\x0A\x00", 2);
    XmlWriteBinary("B", bytes.constData(), 2, out);
    EXPECT_EQ(out, "x<A>raw<</A><I>-5</I><U>4294967295</U><F>1.500000</F><T>a&a&l</T><B>E&z</B>");
}

TEST(TagText, NumbersAreWrittenAsPrintfWritesThem)
{
    for (const std::int32_t value : {0, 7, -1, 10, -10, 2147483647, -2147483647 - 1}) {
        QString out;
        XmlWriteInt("I", value, out);
        EXPECT_EQ(out, QStringLiteral("<I>%1</I>").arg(QString::asprintf("%d", value)));
    }
    for (const std::uint32_t value : {0u, 9u, 100u, 4294967295u}) {
        QString out;
        XmlWriteUInt("U", value, out);
        EXPECT_EQ(out, QStringLiteral("<U>%1</U>").arg(QString::asprintf("%u", value)));
    }
}

TEST(TagText, EncodeBinary)
{
    struct Case
    {
        QByteArray bytes;
        QString encoded;
    };
    const std::vector<Case> cases = {
        {QByteArray(), "E"},
        {QByteArray("\x41", 1), QString::fromUtf16(u"O\u5041")},
        {QByteArray("\x30\x00", 2), "E&a"},
        {QByteArray("\x46\x00", 2), "E&l"},
        {QByteArray("\x0A\x00", 2), "E&z"},
        {QByteArray("\x00\x00", 2), QString::fromUtf16(u"E\uFFF6")},
        {QByteArray("\x0B\x00\xFF", 3), QString::fromUtf16(u"O\u0001\u50FF")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(encode(c.bytes), c.encoded) << c.bytes.toHex().toStdString();
        EXPECT_EQ(xmlDecodeBinaryToBytes(c.encoded), c.bytes);
    }
}

TEST(TagText, DecodeRespectsCapacity)
{
    std::uint8_t out[8] = {};
    std::uint32_t count = 77;
    // Two plain units need four bytes; the second word does not fit.
    EXPECT_FALSE(XmlDecodeBinary(out, count, 3, u"E\u0001\u0002"));
    EXPECT_EQ(count, 77u);
    EXPECT_TRUE(XmlDecodeBinary(out, count, 4, u"E\u0001\u0002"));
    EXPECT_EQ(count, 4u);
    // Odd: the last byte needs its own room.
    EXPECT_FALSE(XmlDecodeBinary(out, count, 2, u"O\u0001\u5041"));
    EXPECT_TRUE(XmlDecodeBinary(out, count, 3, u"O\u0001\u5041"));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(out[2], 0x41);
    // A lone odd marker has no last byte and is refused.
    EXPECT_FALSE(XmlDecodeBinary(out, count, 8, u"O"));
    EXPECT_TRUE(XmlDecodeBinary(out, count, 0, u""));
    EXPECT_EQ(count, 0u);
}

// Random texts and byte blocks survive escaping and encoding, and a document
// of them survives a trip through a file as raw UTF-16.
TEST(TagText, RoundTripsThroughAFile)
{
    QRandomGenerator rng(20261215);
    const QString alphabet = QString::fromUtf16(u"ab&<>\r\n \t\u00e9\u4e2d&a&l&z");
    QString document;
    std::vector<QString> texts;
    std::vector<QByteArray> blocks;
    bool sawLoneSurrogate = false;
    for (int i = 0; i < 300; ++i) {
        QString text;
        const int n = int(rng.bounded(40));
        for (int k = 0; k < n; ++k)
            text += alphabet[int(rng.bounded(int(alphabet.size())))];
        QString escaped;
        XmlEscape(text, escaped);
        QString back;
        ASSERT_TRUE(XmlUnescape(escaped, back));
        ASSERT_EQ(back, text);
        texts.push_back(text);
        XmlWriteText("T", text, document);

        QByteArray block(int(rng.bounded(64)), Qt::Uninitialized);
        for (char &b : block)
            b = char(rng.bounded(256));
        if (i % 7 == 0) // words that encode into the surrogate range
            block.append("\x0A\xD8\x0A\xDC\x14\xDF");
        const QString encoded = encode(block);
        ASSERT_FALSE(encoded.contains(u'<'));
        ASSERT_FALSE(encoded.contains(QChar(0)));
        for (QChar c : encoded)
            sawLoneSurrogate |= c.isSurrogate();
        blocks.push_back(block);
        XmlWriteBinary("B", block.constData(), std::uint32_t(block.size()), document);
        document += "\r\n";
    }
    EXPECT_TRUE(sawLoneSurrogate);

    const QString path = testenv::freshFolder("roundtrip") + "doc.txt";
    SBuffer out;
    ASSERT_TRUE(out.AppendText(document));
    ASSERT_TRUE(out.SaveFile(path));
    SBuffer in;
    ASSERT_TRUE(in.LoadFile(path));
    const QString read = in.ToText();
    ASSERT_EQ(read, document);

    qsizetype pos = 0, next = 0;
    QString tag, value;
    std::size_t t = 0, b = 0;
    while (XmlNextElement(read, pos, tag, value, next, false)) {
        pos = next;
        if (tag == "T") {
            QString unescaped;
            ASSERT_TRUE(XmlUnescape(value, unescaped));
            ASSERT_EQ(unescaped, texts[t++]);
        } else {
            ASSERT_EQ(xmlDecodeBinaryToBytes(value), blocks[b++]);
        }
    }
    EXPECT_EQ(t, texts.size());
    EXPECT_EQ(b, blocks.size());
}

#include "FuzzText.h"
#include "model/TagText.h"

#include <algorithm>
#include <vector>

namespace {

// The unescaping rule one unit at a time, to hold the fast one to.
QString unescapedSlowly(QStringView in)
{
    QString out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != u'&') {
            out += in[i];
            continue;
        }
        if (i + 1 >= in.size() || (in[i + 1] != u'a' && in[i + 1] != u'l'))
            break;
        out += in[i + 1] == u'a' ? u'&' : u'<';
        ++i;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    qsizetype pos = 0, next = 0;
    QString tag, value;
    int steps = 0;
    while (XmlNextElement(text, pos, tag, value, next, (steps & 1) != 0)) {
        if (next <= pos || next > text.size())
            __builtin_trap(); // the walk must always move forward inside the text
        // The strings, kept from the last element, hold what the views show.
        QStringView viewTag, viewValue;
        qsizetype viewNext = 0;
        if (!XmlNextElement(text, pos, viewTag, viewValue, viewNext) || viewNext != next || tag != viewTag
            || value != ((steps & 1) != 0 ? unescapedSlowly(viewValue) : viewValue.toString())
            || xmlUnescaped(viewValue) != unescapedSlowly(viewValue))
            __builtin_trap();
        pos = next;
        ++steps;
    }
    qsizetype after = 0;
    XmlNextTagName(text, 0, after);

    // The walk with every "<" marked, and the marks one element gathers,
    // must agree with the walk that searches the text.
    std::vector<qsizetype> everyLt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'<')
            everyLt.push_back(i);
    }
    const TagMarks marks{everyLt.data(), everyLt.data() + everyLt.size(), 0};
    QStringView plainTag, plainValue, markedTag, markedValue;
    qsizetype plainNext = 0, markedNext = 0;
    TagMarkList gathered;
    // The walk in order, its marks kept from element to element.
    TagMarks walking = marks, walkedInValue;
    pos = 0;
    for (;;) {
        const bool plain = XmlNextElement(text, pos, plainTag, plainValue, plainNext);
        if (plain != XmlNextElement(text, pos, markedTag, markedValue, markedNext, marks)
            || plain != XmlNextElement(text, pos, markedTag, markedValue, markedNext, gathered))
            __builtin_trap();
        QStringView walkedTag, walkedValue;
        qsizetype walkedNext = 0;
        if (plain != xmlNextMarkedElement(text, pos, walkedTag, walkedValue, walkedNext, walking, &walkedInValue))
            __builtin_trap();
        if (!plain)
            break;
        if (markedNext != plainNext || markedValue.data() != plainValue.data() || !gathered.complete)
            __builtin_trap();
        const TagMarks inValue = marks.within(plainValue.data() - QStringView(text).data(), plainValue.size());
        if (std::size_t(inValue.last - inValue.first) != gathered.positions.size())
            __builtin_trap();
        if (walkedNext != plainNext || walkedValue.data() != plainValue.data() || walkedValue.size() != plainValue.size()
            || walkedTag != plainTag || walkedInValue.first != inValue.first || walkedInValue.last != inValue.last
            || walkedInValue.base != inValue.base)
            __builtin_trap();
        pos = plainNext;
    }

    // The same walk over the text revealed a few units at a time, as a file
    // read in parts is, trying again after every miss: it must give what
    // the whole text gives, marks included, each element once.
    const qsizetype stride = 1 + qsizetype(size % 13);
    QStringView seen(text.constData(), 0);
    TagMarkList growing;
    pos = 0;
    for (;;) {
        QStringView tag, value;
        qsizetype next = 0;
        if (!xmlNextElementInGrowingText(seen, pos, tag, value, next, growing)) {
            if (seen.size() == text.size())
                break;
            seen = QStringView(text.constData(), std::min(text.size(), seen.size() + stride));
            continue;
        }
        if (!XmlNextElement(text, pos, plainTag, plainValue, plainNext, gathered) || next != plainNext
            || value.data() != plainValue.data() || value.size() != plainValue.size() || tag != plainTag
            || growing.complete != gathered.complete || growing.positions != gathered.positions)
            __builtin_trap();
        pos = next;
    }
    if (XmlNextElement(text, pos, plainTag, plainValue, plainNext))
        __builtin_trap(); // the growing walk stopped before the whole one
    return 0;
}

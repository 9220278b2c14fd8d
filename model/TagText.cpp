#include "model/TagText.h"

#include "platform/system/Numbers.h"
#include "platform/system/WorkCount.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QB_WIDE_SCAN 1
#endif

namespace {

void appendOpen(const QString &tag, QString &out)
{
    out += u'<';
    out += tag;
    out += u'>';
}

void appendClose(const QString &tag, QString &out)
{
    out += u"</";
    out += tag;
    out += u'>';
}

// Makes room without giving up geometric growth: many small appends to one
// long output must stay linear.
void ensureRoom(QString &out, qsizetype extra)
{
    const qsizetype needed = out.size() + extra;
    if (needed > out.capacity())
        out.reserve(std::max(needed, out.capacity() * 2));
}

QString valueOf(QStringView raw, bool unescape)
{
    if (!unescape)
        return raw.toString();
    QString out;
    XmlUnescape(raw, out);
    return out;
}

} // namespace

void XmlWriteElement(const QString &tag, QStringView value, QString &out)
{
    appendOpen(tag, out);
    out += value;
    appendClose(tag, out);
}

namespace {

// "%u" of `magnitude` after `sign` (0 for none), written on the stack: a
// save writes hundreds of thousands of numbers, and a text for each was a
// good part of its time.
void writeDecimal(const QString &tag, char16_t sign, std::uint32_t magnitude, QString &out)
{
    char16_t digits[12];
    char16_t *const end = digits + 12;
    char16_t *p = end;
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (sign)
        *--p = sign;
    appendOpen(tag, out);
    out.append(reinterpret_cast<const QChar *>(p), end - p);
    appendClose(tag, out);
}

} // namespace

void XmlWriteInt(const QString &tag, std::int32_t value, QString &out)
{
    // The magnitude in unsigned arithmetic, so that the least value has one.
    const std::uint32_t magnitude = value < 0 ? 0u - std::uint32_t(value) : std::uint32_t(value);
    writeDecimal(tag, value < 0 ? u'-' : char16_t(0), magnitude, out);
}

void XmlWriteUInt(const QString &tag, std::uint32_t value, QString &out) { writeDecimal(tag, 0, value, out); }

void XmlWriteFloat(const QString &tag, float value, QString &out)
{
    XmlWriteElement(tag, platform::num::fromFloat(double(value)), out);
}

void XmlWriteText(const QString &tag, QStringView text, QString &out)
{
    appendOpen(tag, out);
    XmlEscape(text, out);
    appendClose(tag, out);
}

void XmlWriteBinary(const QString &tag, const void *bytes, std::uint32_t count, QString &out)
{
    appendOpen(tag, out);
    XmlEncodeBinary(bytes, count, out);
    appendClose(tag, out);
}

namespace {

// Between two tags there are mostly a few code units: that far an opening
// tag is looked for eight units at a time with no set-up. Beyond it the
// library's search takes over.
constexpr qsizetype kNear = 64;

// Whether the units at `a` are those of `b`; `compared` grows by the units
// looked at.
bool sameUnits(const char16_t *a, QStringView b, qsizetype &compared)
{
    const char16_t *const other = b.utf16();
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (a[i] != other[i]) {
            compared += i + 1;
            return false;
        }
    }
    compared += b.size();
    return true;
}

// sameUnits for two runs of one text that have at least eight units of room
// past `n` each: eight units a step, the first that differs found from one
// mask. A record's tag names are a few units, which the unit-by-unit loop
// took a branch each to compare.
inline bool sameUnitsWithRoom(const char16_t *a, const char16_t *b, qsizetype n, qsizetype &compared)
{
#ifdef __SSE2__
    for (qsizetype i = 0; i < n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        // Two bits a unit that differs.
        const unsigned differ = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(x, y))) & 0xFFFFu;
        if (differ != 0) {
            const qsizetype at = i + qsizetype(__builtin_ctz(differ) >> 1);
            if (at < n) {
                compared += at + 1;
                return false;
            }
        }
    }
    compared += n;
    return true;
#else
    return sameUnits(a, QStringView(b, n), compared);
#endif
}

// The first ">" at or after `from`, or `size` when there is none; eight
// units a step where eight stand.
inline qsizetype firstGreaterThan(const char16_t *p, qsizetype from, qsizetype size)
{
#ifdef __SSE2__
    const __m128i gts = _mm_set1_epi16(short(u'>'));
    for (; from + 8 <= size; from += 8) {
        const unsigned hits = unsigned(
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + from)), gts)));
        if (hits != 0)
            return from + qsizetype(__builtin_ctz(hits) >> 1);
    }
#endif
    while (from < size && p[from] != u'>')
        ++from;
    return from;
}

// Whether a closing tag "</name>" starts at the "<" at `lt` (which leaves
// room for it); `compared` grows by the units of the name looked at.
inline bool closesAt(const char16_t *p, qsizetype lt, QStringView name, qsizetype &compared)
{
    return p[lt + 1] == u'/' && p[lt + 2 + name.size()] == u'>' && sameUnits(p + lt + 2, name, compared);
}

#ifdef QB_WIDE_SCAN
// passRun on processors with 256-bit compares: 64 units a step, one test.
__attribute__((target("avx2"))) qsizetype passRunWide(const char16_t *p, qsizetype from, qsizetype end)
{
    const __m256i wanted = _mm256_set1_epi16(short(u'<'));
    for (; from + 64 <= end; from += 64) {
        const __m256i *q = reinterpret_cast<const __m256i *>(p + from);
        const __m256i any = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi16(_mm256_loadu_si256(q), wanted),
                            _mm256_cmpeq_epi16(_mm256_loadu_si256(q + 1), wanted)),
            _mm256_or_si256(_mm256_cmpeq_epi16(_mm256_loadu_si256(q + 2), wanted),
                            _mm256_cmpeq_epi16(_mm256_loadu_si256(q + 3), wanted)));
        if (!_mm256_testz_si256(any, any))
            break;
    }
    return from;
}

const bool g_wideScan = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// Passes over a run without "<" that starts at `from`, at the widest step
// the processor compares in: gives the start of the first step of 64 units
// before `end` that holds a "<", or of the first with fewer than 64 units
// left. Where there is no step wider than the caller's, `from` itself.
inline qsizetype passRun([[maybe_unused]] const char16_t *p, qsizetype from, [[maybe_unused]] qsizetype end)
{
#ifdef QB_WIDE_SCAN
    if (g_wideScan)
        return passRunWide(p, from, end);
#endif
    return from;
}

// The first "</name>" at or after `from`, or -1. Values are escaped, so every
// tag starts at a "<", and the search for that one code unit does most of
// the work. A name holds no "<", so a comparison never runs past the next
// "<": the whole search stays linear however long the name. The units it
// looked at, searched or compared, are counted as work. With `marks`, where
// each "<" passed over stands is kept there, counted from `from`.
//
// The text goes by 32 units a step, the four compares joined before one
// test, so a long run without "<" (a card's drawing) is passed over as fast
// as the memory delivers it; past the first empty step the run goes on 64
// units a step where the processor compares 256 bits at once. A step that holds "<" gives every one of them
// at once, one bit a unit: a record's tags, some ten units apart, then cost
// a bit test each instead of a new search that mispredicts where it ends.
//
// `valueStart`, when given, is where the marks count from and says that the
// search goes on from `from` with the marks gathered so far kept.
qsizetype findClosingTag(QStringView text, qsizetype from, QStringView name, TagMarkList *marks = nullptr,
                         qsizetype valueStart = -1)
{
    const char16_t *const p = text.utf16();
    const qsizetype size = text.size();
    const qsizetype last = size - name.size() - 3; // room for "</name>"
    const qsizetype begin = valueStart < 0 ? from : valueStart;
    const qsizetype searchedFrom = from;
    qsizetype compared = 0;
    if (marks && valueStart < 0) {
        marks->positions.clear();
        marks->complete = true;
    }
    const auto counted = [&](qsizetype found) {
        platform::WorkCount::add(
            std::uint64_t(std::max<qsizetype>((found < 0 ? size : found) - searchedFrom, 0) + compared));
        return found;
    };
    const auto mark = [&](qsizetype lt) {
        if (!marks || !marks->complete)
            return;
        if (marks->positions.size() < TagMarkList::kMost) {
            marks->positions.push_back(lt - begin);
        } else {
            marks->complete = false;
            marks->positions = {};
        }
    };
    if (from > last)
        return counted(-1);
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(short(u'<'));
    const __m128i slash = _mm_set1_epi16(short(u'/'));
    const auto bitsOf = [](__m128i a, __m128i b, __m128i c, __m128i d) {
        // Each compare gives 0 or -1 a unit; packed to bytes, one bit a unit.
        return std::uint32_t(_mm_movemask_epi8(_mm_packs_epi16(a, b)))
            | (std::uint32_t(_mm_movemask_epi8(_mm_packs_epi16(c, d))) << 16);
    };
    // The unit after each of a step's 32 is looked at too, so one more must
    // stand in the text.
    for (; from + 33 <= size; from += 32) {
        const __m128i *q = reinterpret_cast<const __m128i *>(p + from);
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(q), wanted);
        const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(q + 1), wanted);
        const __m128i c = _mm_cmpeq_epi16(_mm_loadu_si128(q + 2), wanted);
        const __m128i d = _mm_cmpeq_epi16(_mm_loadu_si128(q + 3), wanted);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) {
            // Most likely a drawing: the rest of the run goes by at the
            // widest step there is (one unit after it must still stand).
            from = passRun(p, from + 32, size - 1) - 32;
            continue;
        }
        const std::uint32_t hits = bitsOf(a, b, c, d);
        // Only a "<" before a "/" can close; opening and closing tags take
        // turns, so testing each "<" for it one by one was mispredicted half
        // of the time. The closing tags are tried first, then every "<"
        // before the one found (or before `last`) is marked.
        const __m128i *r = reinterpret_cast<const __m128i *>(p + from + 1);
        std::uint32_t closers = hits
            & bitsOf(_mm_cmpeq_epi16(_mm_loadu_si128(r), slash), _mm_cmpeq_epi16(_mm_loadu_si128(r + 1), slash),
                     _mm_cmpeq_epi16(_mm_loadu_si128(r + 2), slash), _mm_cmpeq_epi16(_mm_loadu_si128(r + 3), slash));
        // The units of this step up to `last`.
        const std::uint32_t upToLast = last < from ? 0u : last - from >= 31 ? ~0u : (2u << (last - from)) - 1;
        qsizetype found = -1;
        for (closers &= upToLast; closers != 0; closers &= closers - 1) {
            const qsizetype lt = from + __builtin_ctz(closers);
            if (p[lt + 2 + name.size()] == u'>' && sameUnits(p + lt + 2, name, compared)) {
                found = lt;
                break;
            }
        }
        const std::uint32_t before = found >= 0 ? (1u << (found - from)) - 1 : upToLast;
        for (std::uint32_t passed = hits & before; passed != 0; passed &= passed - 1)
            mark(from + __builtin_ctz(passed));
        if (found >= 0)
            return counted(found);
        if ((hits & ~upToLast) != 0)
            return counted(-1); // a "<" past the room for a closing tag
    }
#endif
    for (; from <= last; ++from) {
        if (p[from] != u'<')
            continue;
        if (closesAt(p, from, name, compared))
            return counted(from);
        mark(from);
    }
    return counted(-1);
}

// The first of the ascending positions in [first, last) not below `value`,
// found by galloping from `first`: readers go through a text in order, so the
// one wanted is mostly among the next few, where a binary search over all of
// them cost more than the search of the text that the marks save.
const qsizetype *firstNotBelow(const qsizetype *first, const qsizetype *last, qsizetype value)
{
    if (first == last || *first >= value)
        return first;
    // *low stays below `value`; the answer lies after it.
    const qsizetype *low = first;
    qsizetype step = 1;
    while (step < last - low && low[step] < value) {
        low += step;
        step *= 2;
    }
    return std::lower_bound(low + 1, last - low > step ? low + step + 1 : last, value);
}

// findClosingTag looking only where `marks` say a "<" stands; a mark that
// does not fit the text is passed over. The marks looked at and the units
// compared are the work.
qsizetype findClosingTagAtMarks(QStringView text, qsizetype from, QStringView name, const TagMarks &marks)
{
    const char16_t *const p = text.utf16();
    const qsizetype last = text.size() - name.size() - 3;
    const qsizetype *mark = firstNotBelow(marks.first, marks.last, from + marks.base);
    qsizetype compared = 0;
    qsizetype found = -1;
    for (; mark != marks.last; ++mark) {
        const qsizetype lt = *mark - marks.base;
        if (lt > last)
            break;
        ++compared;
        if (lt < from || p[lt] != u'<')
            continue;
        if (p[lt + 1] == u'/' && p[lt + 2 + name.size()] == u'>' && sameUnits(p + lt + 2, name, compared)) {
            found = lt;
            break;
        }
    }
    platform::WorkCount::add(std::uint64_t(compared));
    return found;
}

// The opening tag at or after `start`: the last "<" before the first ">".
// False when there is none or its name is empty.
bool findOpeningTag(QStringView text, qsizetype start, qsizetype &lt, qsizetype &gt)
{
    if (start < 0 || start >= text.size())
        return false;
    const char16_t *const p = text.utf16();
    const qsizetype near = std::min(text.size(), start + kNear);
    qsizetype lastLt = -1;
    gt = -1;
    qsizetype i = start;
#ifdef __SSE2__
    // Both units are looked for in one pass, eight at a time; the masks
    // hold two bits a unit.
    const __m128i lts = _mm_set1_epi16(short(u'<'));
    const __m128i gts = _mm_set1_epi16(short(u'>'));
    for (; i + 8 <= near; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const unsigned gtBits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, gts)));
        unsigned ltBits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, lts)));
        if (gtBits != 0) {
            const unsigned firstGt = unsigned(__builtin_ctz(gtBits));
            ltBits &= (1u << firstGt) - 1;
            gt = i + qsizetype(firstGt >> 1);
        }
        if (ltBits != 0)
            lastLt = i + qsizetype((31 - __builtin_clz(ltBits)) >> 1);
        if (gt >= 0)
            break;
    }
#endif
    for (; i < near && gt < 0; ++i) {
        if (p[i] == u'<')
            lastLt = i;
        else if (p[i] == u'>')
            gt = i;
    }
    if (gt < 0) {
        gt = near < text.size() ? text.indexOf(u'>', near) : -1;
        if (gt < 0) {
            platform::WorkCount::add(std::uint64_t(text.size() - start));
            return false;
        }
        const qsizetype far = text.sliced(near, gt - near).lastIndexOf(u'<');
        if (far >= 0)
            lastLt = near + far;
    }
    platform::WorkCount::add(std::uint64_t(gt + 1 - start));
    if (lastLt < 0)
        return false; // a ">" before any "<"
    lt = lastLt;
    return gt - lt > 1;
}

// Replaces `out` with `in`, keeping its buffer when it has room and is not
// shared. `in` may lie inside `out`: it then fits where it is.
void assign(QString &out, QStringView in)
{
    const qsizetype n = in.size();
    out.resize(n);
    if (n > 0)
        std::memmove(reinterpret_cast<char16_t *>(out.data()), in.utf16(), std::size_t(n) * sizeof(char16_t));
}

// Writes `in` unescaped at `out`, which has room for `n` units, in one pass:
// each unit is copied as it is looked at, eight at a time between escapes.
// Gives the units written; `ok` is false at a bad escape, with what came
// before it written. `out` and `in` do not overlap.
qsizetype unescapeInto(const char16_t *in, qsizetype n, char16_t *out, bool &ok)
{
    qsizetype i = 0, o = 0;
    ok = true;
    for (;;) {
#ifdef __SSE2__
        // o never passes i, so a whole block stored at o stays in the room.
        const __m128i amp = _mm_set1_epi16(short(u'&'));
        for (;;) {
            if (i + 8 > n)
                break;
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + o), units);
            const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(units, amp));
            if (hits != 0) {
                const qsizetype k = __builtin_ctz(unsigned(hits)) >> 1;
                i += k;
                o += k;
                break;
            }
            i += 8;
            o += 8;
        }
#endif
        for (; i < n && in[i] != u'&'; ++i, ++o)
            out[o] = in[i];
        if (i >= n)
            return o;
        const char16_t kind = i + 1 < n ? in[i + 1] : char16_t(0);
        if (kind == u'a') {
            out[o++] = u'&';
        } else if (kind == u'l') {
            out[o++] = u'<';
        } else {
            ok = false;
            return o;
        }
        i += 2;
    }
}

// Whether `view` shares units with what `s` holds.
bool overlaps(QStringView view, const QString &s)
{
    const char16_t *const b = reinterpret_cast<const char16_t *>(s.constData());
    return view.utf16() < b + s.size() && b < view.utf16() + view.size();
}

// Replaces `out` with `in` unescaped, in the buffer `out` already has when
// there is room; `in` does not overlap it.
bool assignUnescaped(QString &out, QStringView in)
{
    out.resize(in.size());
    bool ok = true;
    if (!in.isEmpty()) {
        const qsizetype written = unescapeInto(in.utf16(), in.size(), reinterpret_cast<char16_t *>(out.data()), ok);
        if (written != in.size())
            out.truncate(written);
    }
    return ok;
}

} // namespace


TagMarks TagMarks::within(qsizetype offset, qsizetype length) const
{
    const qsizetype *from = firstNotBelow(first, last, base + offset);
    return {from, firstNotBelow(from, last, base + offset + length), base + offset};
}

TagMarks TagMarks::from(qsizetype offset) const { return {firstNotBelow(first, last, base + offset), last, base}; }

namespace {

// XmlNextElement with the end tag found by `close`.
template <typename Close>
bool nextElement(QStringView text, qsizetype start, QStringView &tag, QStringView &value, qsizetype &next,
                 const Close &close)
{
    qsizetype lt = 0, gt = 0;
    if (!findOpeningTag(text, start, lt, gt))
        return false;
    const QStringView name = text.sliced(lt + 1, gt - lt - 1);
    const qsizetype end = close(gt + 1, name);
    if (end < 0)
        return false;
    tag = name;
    value = text.sliced(gt + 1, end - gt - 1);
    next = end + name.size() + 3;
    return true;
}

} // namespace

bool XmlNextElement(QStringView text, qsizetype start, QStringView &tag, QStringView &value, qsizetype &next)
{
    return nextElement(text, start, tag, value, next,
                       [&](qsizetype from, QStringView name) { return findClosingTag(text, from, name); });
}

bool XmlNextElement(QStringView text, qsizetype start, QStringView &tag, QStringView &value, qsizetype &next,
                    TagMarkList &marks)
{
    marks.positions.clear();
    marks.complete = false;
    marks.pending = {};
    return nextElement(text, start, tag, value, next, [&](qsizetype from, QStringView name) {
        return findClosingTag(text, from, name, &marks);
    });
}

bool xmlNextElementInGrowingText(QStringView text, qsizetype start, QStringView &tag, QStringView &value,
                                 qsizetype &next, TagMarkList &marks)
{
    TagMarkList::Pending &pending = marks.pending;
    const bool goesOn = pending.text == text.utf16() && pending.start == start && pending.searchedTo <= text.size();
    if (!goesOn) {
        marks.positions.clear();
        marks.complete = false;
        pending = {};
        qsizetype lt = 0, gt = 0;
        if (!findOpeningTag(text, start, lt, gt))
            return false;
        pending = {text.utf16(), start, lt, gt, gt + 1};
        marks.complete = true;
    }
    const QStringView name = text.sliced(pending.lt + 1, pending.gt - pending.lt - 1);
    const qsizetype valueStart = pending.gt + 1;
    const qsizetype end = findClosingTag(text, pending.searchedTo, name, &marks, valueStart);
    if (end < 0) {
        // Every "<" up to where a closing tag still fits has been looked at;
        // the next search starts after them.
        pending.searchedTo = std::max(valueStart, text.size() - name.size() - 2);
        return false;
    }
    pending = {};
    tag = name;
    value = text.sliced(valueStart, end - valueStart);
    next = end + name.size() + 3;
    return true;
}

bool XmlNextElement(QStringView text, qsizetype start, QStringView &tag, QStringView &value, qsizetype &next,
                    const TagMarks &marks)
{
    return nextElement(text, start, tag, value, next, [&](qsizetype from, QStringView name) {
        return findClosingTagAtMarks(text, from, name, marks);
    });
}

bool xmlNextMarkedElement(QStringView text, qsizetype start, QStringView &tag, QStringView &value, qsizetype &next,
                          TagMarks &marks, TagMarks *valueMarks)
{
    const qsizetype size = text.size();
    if (start < 0 || start >= size)
        return false;
    const char16_t *const p = text.utf16();
    const qsizetype base = marks.base;
    const qsizetype *mark = marks.first;
    qsizetype looked = 0;
    const auto fits = [&](qsizetype at, qsizetype from) { return at >= from && at < size && p[at] == u'<'; };
    // The first "<" at or after `start`: a reader going on from the last
    // element finds it next; marks before it (or that do not fit) are passed.
    while (mark != marks.last && !fits(*mark - base, start)) {
        ++mark;
        ++looked;
    }
    const auto done = [&](bool found) {
        platform::WorkCount::add(std::uint64_t(looked));
        return found;
    };
    if (mark == marks.last)
        return done(false);
    // The opening tag is the last "<" before the first ">" at or after
    // `start`; its name is a few units, so the ">" is looked for eight units
    // at a time from there, with no set-up.
    const qsizetype gt = firstGreaterThan(p, start, size);
    looked += gt - start;
    qsizetype lt = *mark - base;
    if (gt >= size || gt < lt)
        return done(false); // no ">", or one before any "<"
    while (mark + 1 != marks.last && fits(mark[1] - base, lt + 1) && mark[1] - base < gt) {
        ++mark;
        ++looked;
        lt = *mark - base;
    }
    if (gt - lt <= 1)
        return done(false);
    const QStringView name = text.sliced(lt + 1, gt - lt - 1);
    // The closing tag: the first "</name>" among the marks after the name.
    const qsizetype last = size - name.size() - 3;
    const qsizetype *const valueFirst = ++mark;
    for (; mark != marks.last; ++mark) {
        const qsizetype at = *mark - base;
        ++looked;
        if (at > last)
            break;
        // The ">" a closing tag of this name would end with first: inside a
        // record, most of the "<" passed over open or close other names, and
        // only the test of that one unit is then made for them.
        if (at <= gt || p[at + 2 + name.size()] != u'>' || p[at] != u'<' || p[at + 1] != u'/')
            continue;
        // Both names have eight units of room past them when the closing
        // one has: the opening one ends before it.
        if (at + 2 + name.size() + 8 <= size ? !sameUnitsWithRoom(p + at + 2, name.utf16(), name.size(), looked)
                                             : !sameUnits(p + at + 2, name, looked))
            continue;
        tag = name;
        value = text.sliced(gt + 1, at - gt - 1);
        next = at + name.size() + 3;
        if (valueMarks)
            *valueMarks = {valueFirst, mark, base + gt + 1};
        marks.first = mark + 1;
        return done(true);
    }
    return done(false);
}

bool XmlNextElement(QStringView text, qsizetype start, QString &tag, QString &value, qsizetype &next,
                    bool unescape)
{
    QStringView name, raw;
    if (!XmlNextElement(text, start, name, raw, next))
        return false;
    QString nameCopy, rawCopy;
    if (overlaps(text, tag) || overlaps(text, value)) [[unlikely]] {
        // The text is one of the strings written: read from copies.
        nameCopy = name.toString();
        rawCopy = raw.toString();
        name = nameCopy;
        raw = rawCopy;
    }
    assign(tag, name);
    if (unescape)
        assignUnescaped(value, raw);
    else
        assign(value, raw);
    return true;
}

QString XmlNextTagName(QStringView text, qsizetype start, qsizetype &pos)
{
    if (start < 0 || start >= text.size())
        return QString();
    const qsizetype gt = text.indexOf(u'>', start);
    platform::WorkCount::add(std::uint64_t((gt < 0 ? text.size() : gt) - start));
    if (gt < 0)
        return QString();
    pos = gt + 1;
    const qsizetype lt = text.sliced(start, gt - start).lastIndexOf(u'<');
    if (lt < 0)
        return QString();
    return text.sliced(start + lt + 1, gt - start - lt - 1).toString();
}

QString XmlGetElement(QStringView text, const QString &tag, qsizetype start, bool unescape)
{
    if (start < 0 || start > text.size())
        return QString();
    QString open;
    open.reserve(tag.size() + 2);
    appendOpen(tag, open);
    const qsizetype begin = text.indexOf(open, start);
    platform::WorkCount::add(std::uint64_t((begin < 0 ? text.size() : begin + open.size()) - start));
    if (begin < 0)
        return QString();
    const qsizetype valueStart = begin + open.size();
    const qsizetype end = findClosingTag(text, valueStart, tag);
    if (end < 0)
        return QString();
    return valueOf(text.mid(valueStart, end - valueStart), unescape);
}

void XmlEscape(QStringView in, QString &out)
{
    ensureRoom(out, in.size() + in.size() / 16);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char16_t c = in[i].unicode();
        if (c != u'&' && c != u'<')
            continue;
        out += in.mid(runStart, i - runStart);
        out += (c == u'&') ? u"&a" : u"&l";
        runStart = i + 1;
    }
    out += in.mid(runStart);
}

bool XmlUnescape(QStringView in, QString &out)
{
    if (in.isEmpty()) {
        ensureRoom(out, 0);
        return true;
    }
    if (overlaps(in, out)) [[unlikely]]
        return XmlUnescape(in.toString(), out);
    const qsizetype at = out.size();
    ensureRoom(out, in.size());
    out.resize(at + in.size());
    bool ok = true;
    out.truncate(at + unescapeInto(in.utf16(), in.size(), reinterpret_cast<char16_t *>(out.data()) + at, ok));
    return ok;
}

void XmlEncodeBinary(const void *bytes, std::uint32_t count, QString &out)
{
    const auto *b = static_cast<const std::uint8_t *>(bytes);
    if (!b)
        count = 0;
    const bool odd = (count & 1u) != 0;
    const std::uint32_t words = count / 2;
    // Written straight into room made once for the worst case (two units a
    // word), then cut to what was written.
    const qsizetype at = out.size();
    ensureRoom(out, 2 * qsizetype(words) + 2);
    out.resize(at + 2 * qsizetype(words) + 2);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data()) + at;
    char16_t *p = begin;
    *p++ = odd ? u'O' : u'E';
    for (std::uint32_t i = 0; i < words; ++i) {
        const char16_t u = char16_t((b[2 * i] | (b[2 * i + 1] << 8)) - 10);
        if (u == 0x0000 || u == 0x0026 || u == 0x003C) [[unlikely]] {
            *p++ = u'&';
            *p++ = u == 0x0000 ? u'z' : u == 0x0026 ? u'a' : u'l';
        } else {
            *p++ = u;
        }
    }
    if (odd)
        *p++ = char16_t(0x5000 + b[count - 1]);
    out.truncate(at + (p - begin));
}

bool XmlDecodeBinary(std::uint8_t *out, std::uint32_t &count, std::uint32_t capacity, QStringView encoded)
{
    const bool odd = !encoded.isEmpty() && encoded[0] == u'O';
    const qsizetype length = encoded.size();
    if (odd && length < 2)
        return false; // an odd block always ends in its last byte
    const qsizetype end = odd ? length - 1 : length;
    const char16_t *src = encoded.utf16();
    std::uint64_t stored = 0;
    for (qsizetype i = 1; i < end; ++i) {
        char16_t v = src[i];
        if (v == u'&' && i + 1 < end) [[unlikely]] {
            const char16_t k = src[i + 1];
            // The encoder writes only &a, &l and &z; any other pair decodes
            // to the word of its second unit.
            v = k == u'a' ? 0x0026 : k == u'l' ? 0x003C : k == u'z' ? 0x0000 : k;
            ++i;
        }
        if (stored + 2 > capacity) [[unlikely]]
            return false;
        const std::uint16_t w = std::uint16_t(v + 10);
        out[stored] = std::uint8_t(w & 0xFF);
        out[stored + 1] = std::uint8_t(w >> 8);
        stored += 2;
    }
    if (odd) {
        if (stored + 1 > capacity)
            return false;
        out[stored] = std::uint8_t(encoded[length - 1].unicode() & 0xFF);
        stored += 1;
    }
    count = std::uint32_t(stored);
    return true;
}

QByteArray xmlDecodeBinaryToBytes(QStringView encoded)
{
    // Twice the text's length always suffices.
    QByteArray bytes(qsizetype(encoded.size()) * 2, Qt::Uninitialized);
    std::uint32_t count = 0;
    if (!XmlDecodeBinary(reinterpret_cast<std::uint8_t *>(bytes.data()), count,
                         std::uint32_t(std::min<qsizetype>(bytes.size(), 0xFFFFFFFF)), encoded))
        return QByteArray();
    bytes.truncate(count);
    return bytes;
}

QString xmlUnescaped(QStringView in)
{
    QString out;
    if (in.isEmpty()) {
        XmlUnescape(in, out);
        return out;
    }
    out.resize(in.size());
    bool ok = true;
    out.truncate(unescapeInto(in.utf16(), in.size(), reinterpret_cast<char16_t *>(out.data()), ok));
    return out;
}

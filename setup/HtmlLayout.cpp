#include "setup/HtmlLayout.h"

#include "platform/system/Numbers.h"
#include "setup/CHtmlColor.h"
#include "setup/HtmlEntityTable.h"

#include <QStringView>

#include <algorithm>
#include <array>

HtmlTextMeasurer::~HtmlTextMeasurer() = default;

namespace {

enum Counter { Bold, Italic, Underline, StrikeOut, Subscript, Superscript, CounterCount };

// The tags that only move a nesting counter, in the order they are tried.
struct CounterTag
{
    QStringView opening;
    Counter counter;
    int step;
};
constexpr CounterTag kCounterTags[] = {
    {u"<B>", Bold, 1},           {u"</B>", Bold, -1},          {u"<I>", Italic, 1},
    {u"</I>", Italic, -1},       {u"<U>", Underline, 1},       {u"</U>", Underline, -1},
    {u"<STRIKE>", StrikeOut, 1}, {u"</STRIKE>", StrikeOut, -1}, {u"<SUB>", Subscript, 1},
    {u"</SUB>", Subscript, -1},  {u"<SUP>", Superscript, 1},   {u"</SUP>", Superscript, -1},
};

int clampPixels(long long value) { return int(std::clamp<long long>(value, -kHtmlMaxPixels, kHtmlMaxPixels)); }

// The height `delta` pixels larger in magnitude, keeping its sign.
int grownHeight(int height, int delta) { return clampPixels(height < 0 ? (long long)height - delta : (long long)height + delta); }

// What a run shows: entity pairs as their characters, CR dropped, LF as a blank.
QString displayText(QStringView run)
{
    QString out;
    out.reserve(run.size());
    for (qsizetype i = 0; i < run.size(); ++i) {
        const QChar c = run[i];
        if (c == QChar(HtmlEntityTable::kMarker)) {
            if (i + 1 < run.size())
                out += HtmlEntityTable::CharacterOf(run[++i].unicode());
        } else if (c == u'\n') {
            out += u' ';
        } else if (c != u'\r') {
            out += c;
        }
    }
    return out;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

class Walker
{
public:
    Walker(const HtmlLayoutParams &params, HtmlTextMeasurer &measurer)
        : m_params(params), m_measurer(measurer), m_font(params.font), m_saved(params.font),
          m_textColor(params.textColor), m_bkColor(params.bkColor)
    {
        const QRect &c = params.client;
        m_left = c.left() + params.leftMargin;
        m_right = c.left() + c.width() - params.rightMargin;
        m_bottom = c.top() + c.height();
        m_y = c.top();
    }

    HtmlLayout Run(const QString &markup)
    {
        const QString text = HtmlEntityTable::Substitute(markup);
        const QStringView t(text);
        qsizetype p = 0;
        // Nothing moves the line position up again, so once it has passed
        // the bottom nothing more can be seen.
        while (p < t.size() && m_y < m_bottom) {
            if (t[p] == u'<') {
                const qsizetype next = Tag(t, p);
                if (next < 0)
                    break; // a tag without its ">"
                if (next > p) {
                    p = next;
                    continue;
                }
            }
            p = Text(t, p);
        }
        return std::move(m_layout);
    }

private:
    // Acts on the tag at `p`: the position after it, p itself when no known
    // tag starts there, or -1 when the tag has no closing ">".
    qsizetype Tag(QStringView t, qsizetype p)
    {
        const QStringView rest = t.mid(p);
        // Openings that end in ">" are whole tags; the others run to the
        // next ">", looked for only once one of them matched, so that a text
        // of many "<" stays linear.
        qsizetype end = p;
        const auto opens = [&](QStringView opening) {
            if (!rest.startsWith(opening, Qt::CaseInsensitive))
                return false;
            end = opening.endsWith(u'>') ? p + opening.size() - 1 : t.indexOf(u'>', p);
            return true;
        };
        for (const CounterTag &tag : kCounterTags)
            if (opens(tag.opening)) {
                int &count = m_counters[tag.counter];
                count = std::max(0, count + tag.step);
                return end + 1;
            }
        if (opens(u"<BIG>") || opens(u"</SMALL>")) {
            m_font.height = grownHeight(m_font.height, 1);
        } else if (opens(u"</BIG>") || opens(u"<SMALL>")) {
            m_font.height = grownHeight(m_font.height, -1);
        } else if (opens(u"<FONT")) {
            if (end < 0)
                return -1;
            fontAttributes(t.mid(p + 5, end - p - 5));
        } else if (opens(u"</FONT>")) {
            m_textColor = m_params.textColor;
            m_bkColor = m_params.bkColor;
            if (m_sizeChanged)
                m_y += m_measurer.Metrics(runFont()).descent;
            m_sizeChanged = false;
            m_font = m_saved;
        } else if (opens(u"<CODE>")) {
            m_font.face = QStringLiteral("Courier New");
        } else if (opens(u"</CODE>")) {
            m_font = m_saved;
        } else if (opens(u"<A HREF=")) {
            if (end < 0)
                return -1;
            m_linkTarget = t.mid(p + 8, end - p - 8).toString();
            m_linkOpen = true;
        } else if (opens(u"</A>")) {
            m_linkOpen = false;
        } else if (opens(u"<HR")) {
            if (end < 0)
                return -1;
            ruleAttributes(t.mid(p + 3, end - p - 3));
            ++m_ruleCount;
            drawRun(u"\r\n", true);
        } else if (opens(u"<BR>")) {
            drawRun(u"\r\n", true);
        } else {
            return p;
        }
        return end + 1;
    }

    // The value of the attribute whose name ends at `q`: after an "=", the
    // text between double quotes, or without quotes the text up to the next
    // blank. Read from where the name ends only, so that a tag of many names
    // stays linear. `q` moves past the value.
    static QStringView attributeValue(QStringView attrs, qsizetype &q)
    {
        const auto skipBlanks = [&] {
            while (q < attrs.size() && isBlank(attrs[q]))
                ++q;
        };
        skipBlanks();
        if (q < attrs.size() && attrs[q] == u'=') {
            ++q;
            skipBlanks();
        }
        if (q < attrs.size() && attrs[q] == u'"') {
            const qsizetype open = q;
            qsizetype close = attrs.indexOf(u'"', open + 1);
            if (close < 0)
                close = attrs.size();
            q = std::min(close + 1, attrs.size());
            return attrs.mid(open + 1, close - open - 1);
        }
        const qsizetype start = q;
        while (q < attrs.size() && !isBlank(attrs[q]))
            ++q;
        return attrs.mid(start, q - start);
    }

    void fontAttributes(QStringView attrs)
    {
        qsizetype q = 0;
        while (q < attrs.size()) {
            while (q < attrs.size() && isBlank(attrs[q]))
                ++q;
            const QStringView word = attrs.mid(q);
            const auto is = [&](QStringView name) { return word.startsWith(name, Qt::CaseInsensitive); };
            if (is(u"BGCOLOR")) {
                q += 7;
                m_bkColor = CHtmlColor(attributeValue(attrs, q).toString()).GetColor();
            } else if (is(u"COLOR")) {
                q += 5;
                m_textColor = CHtmlColor(attributeValue(attrs, q).toString()).GetColor();
            } else if (is(u"FACE")) {
                q += 4;
                // The face field of a font description holds 31 characters.
                m_font.face = attributeValue(attrs, q).left(31).toString();
            } else if (is(u"SIZE")) {
                q += 4;
                const long long size = platform::num::parseInt(attributeValue(attrs, q));
                m_font.height = clampPixels((long long)m_font.height - size);
                m_sizeChanged = true;
            } else {
                while (q < attrs.size() && !isBlank(attrs[q]))
                    ++q;
            }
        }
    }

    void ruleAttributes(QStringView attrs)
    {
        const qsizetype size = attrs.indexOf(u"SIZE", 0, Qt::CaseInsensitive);
        if (size < 0 || size + 4 >= attrs.size() || attrs[size + 4] != u'=')
            return;
        QStringView value = attrs.mid(size + 5);
        if (value.startsWith(u'"'))
            value = value.mid(1);
        m_ruleWidth = std::clamp(platform::num::parseInt(value), 0, kHtmlMaxPixels);
    }

    // Draws the text at `p` up to the next "<" (or the lone "<" of an unknown
    // tag); gives the position after it.
    qsizetype Text(QStringView t, qsizetype p)
    {
        qsizetype end = t[p] == u'<' ? p + 1 : t.indexOf(u'<', p);
        if (end < 0)
            end = t.size();
        drawRun(t.mid(p, end - p), false);
        return end;
    }

    HtmlFont runFont() const
    {
        HtmlFont f = m_font;
        f.weight = m_counters[Bold] > 0 ? 700 : 400;
        f.italic = m_counters[Italic] > 0;
        f.underline = m_counters[Underline] > 0;
        f.strikeOut = m_counters[StrikeOut] > 0;
        return f;
    }

    void drawRun(QStringView run, bool lineBreak)
    {
        const HtmlFont font = runFont();
        const HtmlFontMetrics metrics = m_measurer.Metrics(font);
        int shift = 0;
        if (m_counters[Subscript] > 0)
            shift += metrics.ascent / 2;
        if (m_counters[Superscript] > 0)
            shift -= metrics.ascent / 2;
        const int end = Wrap(run, font, metrics, shift);
        m_x = lineBreak ? 0 : end;
        if (m_linkOpen) {
            const int width = m_measurer.Width(font, displayText(run));
            m_layout.links.append({QRect(end - width, m_y, width, metrics.height), m_linkTarget});
        }
        while (m_ruleCount > 0) {
            const QRect &c = m_params.client;
            m_layout.rules.append({QRect(c.left(), m_y, c.width(), m_ruleWidth), m_textColor});
            m_y += m_ruleWidth;
            m_bottom += m_ruleWidth;
            m_x = 0;
            --m_ruleCount;
        }
    }

    // The next word of `run` from `i`: up to and including a blank; an LF
    // ends it with a blank and sets `forced`.
    static QString NextWord(QStringView run, qsizetype &i, bool &forced)
    {
        QString word;
        while (i < run.size()) {
            const QChar c = run[i++];
            if (c == QChar(HtmlEntityTable::kMarker)) {
                if (i < run.size())
                    word += HtmlEntityTable::CharacterOf(run[i++].unicode());
                continue;
            }
            if (c == u'\r')
                continue;
            if (c == u'\n') {
                word += u' ';
                forced = true;
                break;
            }
            word += c;
            if (c == u' ')
                break;
        }
        return word;
    }

    // Word-wraps `run` from the current x and y; gives the x where the next
    // run on the same line starts: this run's end, counted from the drawing
    // area's left edge once more, which is what leaves a margin's width
    // between runs that follow each other on a line.
    int Wrap(QStringView run, const HtmlFont &font, const HtmlFontMetrics &metrics, int shift)
    {
        const int lineHeight = metrics.height;
        int end = m_x;
        QString line;
        int lineWidth = 0;
        QString waiting;
        bool waitingForced = false;
        qsizetype i = 0;
        const auto drawLine = [&] {
            if (!line.isEmpty() && m_y <= m_bottom - lineHeight)
                m_layout.pieces.append({QPoint(m_left + m_x, m_y + shift), line, font, m_textColor, m_bkColor,
                                        lineWidth, lineHeight});
            end = m_left + m_x + lineWidth;
            m_x = 0;
            line.clear();
            lineWidth = 0;
        };
        while (m_y < m_bottom) {
            QString word;
            bool forced = false;
            if (!waiting.isEmpty()) {
                word = std::exchange(waiting, QString());
                forced = std::exchange(waitingForced, false);
            } else {
                QString blanks;
                while (i < run.size() && run[i] == u' ') {
                    if (m_x != 0)
                        blanks += u' ';
                    ++i;
                }
                if (i >= run.size()) {
                    if (!line.isEmpty())
                        drawLine();
                    break;
                }
                word = blanks + NextWord(run, i, forced);
            }
            const int wordWidth = m_measurer.Width(font, word);
            const bool more = i < run.size();
            const bool fits = lineWidth + wordWidth < m_right - m_x - 2;
            if (!fits && line.isEmpty() && m_x != 0) {
                // A run that starts where an earlier one ended, with no room
                // for its first word, begins on the next line rather than
                // past the right edge, where it would not be seen.
                m_x = 0;
                end = 0;
                m_y += lineHeight;
                qsizetype first = 0;
                while (first < word.size() && word[first] == u' ')
                    ++first;
                word = word.mid(first);
                if (!word.isEmpty()) { // a lone blank or line break has done its work
                    waiting = word;
                    waitingForced = forced;
                }
                continue;
            }
            if (fits || line.isEmpty()) {
                line += word;
                lineWidth += wordWidth;
                const bool full = lineWidth >= m_right - m_x - 2; // a word alone wider than the line
                if (forced || full) {
                    drawLine();
                    if (forced || more)
                        m_y += lineHeight;
                    if (forced)
                        end = 0; // what follows starts the new line
                }
                continue;
            }
            drawLine(); // full; the word waits for the next line
            m_y += lineHeight;
            waiting = word;
            waitingForced = forced;
        }
        return end;
    }

    const HtmlLayoutParams &m_params;
    HtmlTextMeasurer &m_measurer;
    HtmlLayout m_layout;
    std::array<int, CounterCount> m_counters{};
    HtmlFont m_font;
    const HtmlFont m_saved;
    platform::COLORREF m_textColor;
    platform::COLORREF m_bkColor;
    bool m_sizeChanged = false;
    bool m_linkOpen = false;
    QString m_linkTarget;
    int m_ruleCount = 0;
    int m_ruleWidth = 2;
    int m_left = 0;
    int m_right = 0;
    int m_bottom = 0;
    int m_x = 0;
    int m_y = 0;
};

} // namespace

HtmlLayout layOutHtml(const QString &markup, const HtmlLayoutParams &params, HtmlTextMeasurer &measurer)
{
    return Walker(params, measurer).Run(markup);
}

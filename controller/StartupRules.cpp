/*
 * Turns the plain facts of a start into decisions: values go in, a value comes out, and no state
 * is kept between calls. The command line takes the longest path: CommandTail cleans the
 * arguments, readCommandTail turns that text into a CommandLine, and its tail and start mode are
 * in the form that chooseFirstLayout and handOverMessages test. The rules for the log, the title,
 * the screen and the window rectangle stand alone and need no order of calls.
 */
#include "controller/StartupRules.h"

#include <algorithm>

namespace startup {

QString CommandTail(const QStringList &arguments)
{
    QString tail = arguments.join(u' ');
    qsizetype start = 0;
    qsizetype end = tail.size();
    // Quotes and blanks go in any mix, from the ends only. A tail made of nothing else leaves
    // start equal to end and yields an empty string.
    const auto trimmed = [](QChar c) { return c == u'"' || c == u' '; };
    while (start < end && trimmed(tail[start]))
        ++start;
    while (end > start && trimmed(tail[end - 1]))
        --end;
    return tail.mid(start, end - start);
}

CommandLine readCommandTail(const QString &tail, const QString &programFolder)
{
    CommandLine out;
    out.tail = tail;
    const QString word = tail.toLower().trimmed();
    // The whole trimmed tail must be the word: "install now" falls through and is kept as an
    // ordinary tail.
    if (word == QLatin1String("install")) {
        out.action = CommandAction::Install;
        return out;
    }
    if (word == QLatin1String("uninstall")) {
        out.action = CommandAction::Uninstall;
        return out;
    }
    if (tail.isEmpty())
        return out;
    if (tail.contains(QLatin1String("-C:Test"))) {
        // The name is appended as it stands, so programFolder must end with a separator. The new
        // tail contains ".qlx", which chooseFirstLayout answers with kLayoutLatest.
        out.tail = programFolder + QStringLiteral("latestlayout.qlx");
        out.startMode = kStartTest;
    } else if (tail.contains(QLatin1String("-C:NewChapter"))) {
        out.tail.clear();
        out.startMode = kStartNewChapter;
    } else if (tail.contains(QLatin1String("-C:UserPreferences"))) {
        out.tail.clear();
        out.startMode = kStartPreferences;
    }
    return out;
}

int chooseFirstLayout(int startupLoadOption, bool blankStartAccepted, const QString &tail)
{
    // Later tests overwrite earlier ones, so their order is the priority: with option 2, an
    // accepted blank start and the tail "a.qlx", choice goes 2, 0, 1. The matches are
    // case-sensitive, so "A.QLX" changes nothing.
    int choice = startupLoadOption;
    if (blankStartAccepted)
        choice = kLayoutBlank;
    if (tail.contains(QLatin1String(".chp")))
        choice = kLayoutBlank;
    if (tail.contains(QLatin1String(".qlx")))
        choice = kLayoutLatest;
    return choice;
}

std::optional<std::uint32_t> lastLoggedErrorTime(QByteArrayView tail, qint64 tailOffset)
{
    // Drop a leading half unit (the tail starts at an odd offset) and a
    // trailing one (a torn write), then read UTF-16LE units.
    qsizetype from = (tailOffset % 2) ? 1 : 0;
    // With tailOffset 5 and 8 bytes, from is 1 and units is 3, so the first and last bytes are
    // dropped. An empty tail gives 0 units for either parity.
    qsizetype units = (tail.size() - from) / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        const auto lo = std::uint8_t(tail[from + 2 * i]);
        const auto hi = std::uint8_t(tail[from + 2 * i + 1]);
        text[i] = QChar(char16_t(lo | (hi << 8)));
    }
    const QString open = QStringLiteral("<time>u");
    const QString close = QStringLiteral("</time>");
    qsizetype at = text.size();
    // Searches backwards, so the newest record that passes the tests below wins and a torn one
    // gives way to the record before it.
    while ((at = text.lastIndexOf(open, at - 1)) >= 0) {
        const qsizetype digits = at + open.size();
        qsizetype end = digits;
        // isDigit also accepts the digits of other scripts; the bound of 128 leaves only 0 to 9.
        while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
            ++end;
        if (end > digits && text.mid(end, close.size()) == close) {
            bool ok = false;
            const qulonglong value = text.mid(digits, end - digits).toULongLong(&ok);
            // A larger number would lose its high bits in the cast, so 4294967296 is passed over
            // and the search goes on.
            if (ok && value <= 0xffffffffull)
                return std::uint32_t(value);
        }
        // A match at 0 must end the loop: the next search would start from -1, which lastIndexOf
        // takes as the last character, and the same records would be found for ever.
        if (at == 0)
            break;
    }
    return std::nullopt;
}

// With now at 1000, a logged time of 701 gives 299 and is recent, 700 gives 300 and is not, and
// 1001 wraps to 4294967295.
bool isRecentError(std::uint32_t now, std::uint32_t logged) { return std::uint32_t(now - logged) < 300; }

std::optional<QString> titleForMode(int mode)
{
    switch (mode) {
    case 1: return QStringLiteral("Quillarbor - Navigation Mode");
    case 2: return QStringLiteral("Quillarbor - Testing Mode");
    case 3: return QStringLiteral("Quillarbor - Edit Text Mode");
    case 4: return QStringLiteral("Quillarbor - Idea Enhancement Mode");
    case 5: return QStringLiteral("Quillarbor - Wormhole View Mode");
    case 6: return QStringLiteral("Quillarbor - Define Hyperlink Wormhole Mode");
    default: return std::nullopt;
    }
}

WinRect FitRectToDesktop(WinRect r, const WinRect &d, int maximizedWidth, int maximizedHeight)
{
    // Must come first: an all-zero rectangle is also narrower than 200 and would otherwise become
    // the left half.
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
        r.right = maximizedWidth;
        r.bottom = maximizedHeight;
    }
    if (r.left < -50 || r.right - r.left < 200) {
        r.left = 0;
        r.right = d.right / 2;
    }
    if (r.top < -50 || r.bottom - r.top < 200) {
        r.top = 0;
        r.bottom = d.bottom / 2;
    }
    // The cut comes before the shifts below, so that moving a rectangle back from the right edge
    // cannot push its left side past 0.
    if (r.right - r.left > d.right - d.left)
        r.right = r.left + d.right - d.left;
    if (r.bottom - r.top > d.bottom - d.top)
        r.bottom = r.top + d.bottom - d.top;
    // On a desktop 1920 wide, left 1800 and right 2600 shift by 680 to 1120 and 1920.
    if (r.right > d.right) {
        const int shift = r.right - d.right;
        r.left -= shift;
        r.right -= shift;
    }
    if (r.bottom > d.bottom) {
        const int shift = r.bottom - d.bottom;
        r.top -= shift;
        r.bottom -= shift;
    }
    return r;
}

std::optional<QString> screenCheckText(int dpi, bool withPage)
{
    if (dpi == kExpectedDpi)
        return std::nullopt;
    QString text = QStringLiteral("Your screen is set to %1DPI, which is not the typical screen DPI setting. \r\n"
                                  "Quillarbor, at this setting, will not show it's graphics predictably.\t\r\n"
                                  "It is suggested that you alter the screen settings back to the normal 96DPI "
                                  "setting of most computers.")
                       .arg(dpi);
    if (withPage)
        text += QStringLiteral("\r\n\r\nFor a full discussion of this topic, please visit our webpage on the "
                               "topic.\t\r\n\r\nWould you like to jump to the webpage discussing this problem?");
    return text;
}

QList<HandOverMessage> handOverMessages(const CommandLine &command)
{
    // Only the start mode is looked at, so an Install or Uninstall action has to be dealt with
    // before this call; its tail would go out as a file to open.
    switch (command.startMode) {
    case kStartTest:
        // The running copy keeps its own workspace; only the test is asked for.
        return {{QStringLiteral("ActiveQuillarbor"), {}}, {QStringLiteral("ActiveTestQuillarbor"), {}}};
    case kStartNewChapter: return {{QStringLiteral("NewChapterQuillarbor"), {}}};
    case kStartPreferences: return {{QStringLiteral("OptionsQuillarbor"), {}}};
    default: return {{QStringLiteral("OpenFileQuillarbor"), command.tail}};
    }
}

} // namespace startup

/*
 * Reads the player's switches into options and works out from them where the window goes.
 * fromArguments parses the list and hands it to fromSwitches, which overwrites a default only
 * where a switch is given and clears defaultPlacement as soon as one position or size switch
 * appears. placementFor then weighs that flag, the rectangle and the work area, and answers either
 * maximised or a bounded rectangle.
 */
#include "player/FlickviewOptions.h"

#include "controller/CSwitchParser.h"
#include "platform/system/AppPaths.h"

#include <algorithm>
#include <climits>

namespace {

int number(const CSwitchParser &switches, const QString &name)
{
    bool ok = false;
    // A missing value, text such as "12px" and a number too large for an int all give 0.
    const int value = switches.GetValue(name).value_or(QString()).trimmed().toInt(&ok);
    return ok ? value : 0;
}

int clampedSum(int a, int b)
{
    // Added in 64 bits and then held to the int range: 2000000000 + 2000000000 gives 2147483647
    // instead of overflowing.
    const qint64 sum = qint64(a) + qint64(b);
    return int(std::clamp<qint64>(sum, INT_MIN, INT_MAX));
}

} // namespace

QString FlickviewOptions::defaultPage()
{
    return platform::AppPaths::resourceFolder() + QStringLiteral("Quillarbor_Tutorial.htm");
}

FlickviewOptions FlickviewOptions::fromSwitches(const CSwitchParser &switches)
{
    FlickviewOptions options;
    if (const std::optional<QString> url = switches.GetValue(QStringLiteral("URL")))
        options.url = *url;
    if (const std::optional<QString> title = switches.GetValue(QStringLiteral("Title")))
        options.title = *title;
    if (switches.HasSwitch(QStringLiteral("Left"))) {
        options.left = number(switches, QStringLiteral("Left"));
        options.defaultPlacement = false;
    }
    if (switches.HasSwitch(QStringLiteral("Top"))) {
        options.top = number(switches, QStringLiteral("Top"));
        options.defaultPlacement = false;
    }
    if (switches.HasSwitch(QStringLiteral("Width"))) {
        // Needs the left edge read above, since the switch gives a width but the options keep a
        // right edge: Left 100 and Width 640 give 740. Height depends on Top in the same way.
        options.right = clampedSum(options.left, number(switches, QStringLiteral("Width")));
        options.defaultPlacement = false;
    }
    if (switches.HasSwitch(QStringLiteral("Height"))) {
        options.bottom = clampedSum(options.top, number(switches, QStringLiteral("Height")));
        options.defaultPlacement = false;
    }
    if (const std::optional<QString> bar = switches.GetValue(QStringLiteral("TitleBar")))
        options.titleBar = !(bar->compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 || *bar == u"0");
    return options;
}

FlickviewOptions FlickviewOptions::fromArguments(const QStringList &arguments)
{
    return fromSwitches(CSwitchParser(arguments, false));
}

FlickviewPlacement placementFor(const FlickviewOptions &options, const QSize &workArea)
{
    // Widened first, as the difference of two ints may not fit in an int.
    const qint64 width = qint64(options.right) - options.left;
    const qint64 height = qint64(options.bottom) - options.top;
    const bool placed = width != 0 && height != 0 && !options.defaultPlacement;
    // Both sides must be within the limit: a 1920 by 1080 work area gets the options' rectangle
    // even when nothing was placed.
    if (!placed && workArea.width() <= 1024 && workArea.height() <= 768)
        return {true, QRect()};
    // A rectangle given backwards is taken by its corners. No window is
    // larger than kMaxSide, which keeps QRect's own arithmetic in range.
    static constexpr qint64 kMaxSide = 1 << 16;
    // With left 500 and right 300 the window starts at 300 and is 200 wide.
    const qint64 x = std::min<qint64>(options.left, options.right);
    const qint64 y = std::min<qint64>(options.top, options.bottom);
    // A zero extent becomes 1, so the rectangle is never empty.
    const auto side = [](qint64 extent) { return int(std::clamp<qint64>(extent < 0 ? -extent : extent, 1, kMaxSide)); };
    const auto origin = [](qint64 v) { return int(std::clamp<qint64>(v, -kMaxSide, kMaxSide)); };
    return {false, QRect(origin(x), origin(y), side(width), side(height))};
}

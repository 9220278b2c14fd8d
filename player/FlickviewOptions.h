#pragma once
// What the tutorial player's command line asks for, and where its window
// goes. Pure functions of the switches and the work area, so the player's
// whole reading of its command line can be tested and fuzzed without a
// window.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class CSwitchParser;

struct FlickviewOptions
{
    // The page shown when the command line names none: the tutorial's start
    // page, so that the player started on its own shows what it is for.
    static QString defaultPage();

    QString url = defaultPage();
    QString title = QStringLiteral("Quillarbor Flickview");
    int left = 0;
    int top = 0;
    int right = 1024;
    int bottom = 768;
    bool titleBar = true;
    bool defaultPlacement = true;

    // The fields the switches give, taken in the order URL, Title, Left,
    // Top, Width, Height, TitleBar (a width adds to the left edge known by
    // then); without "URL" the page is defaultPage(). Numbers that are not
    // numbers read as 0; sums are held inside the int range.
    static FlickviewOptions fromSwitches(const CSwitchParser &switches);
    static FlickviewOptions fromArguments(const QStringList &arguments);
};

struct FlickviewPlacement
{
    bool maximised = false;
    QRect rect; // the window's frame when not maximised
};

// A given placement with a non-empty rectangle is kept; so is the
// rectangle on a work area larger than 1024 x 768. A small work area
// without a placement gets a maximised window.
FlickviewPlacement placementFor(const FlickviewOptions &options, const QSize &workArea);

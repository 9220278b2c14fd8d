// Pictures of the help windows as the offscreen platform draws them, at device
// ratio 1 and 2, written into the build folder for a look by eye. The checks
// only make sure that something was drawn where the text should be.
#include "setup/DlgAbout.h"
#include "setup/DlgAskIfStartTutorial.h"
#include "setup/DlgEditorOptions.h"
#include "setup/DlgMemoryToolbox.h"
#include "setup/CHtmlStatic.h"
#include "setup/DlgTipOfTheDay.h"

#include "tests/support/RecordingShell.h"
#include "tests/support/MemoryTipSettings.h"
#include "tests/support/Screenshots.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The widget drawn at `ratio`, saved as `name`-<ratio>x.png.
QImage shoot(QWidget &w, const QString &name, qreal ratio)
{
    // The image is sized in device pixels, while painting goes on in the widget's own coordinates
    // once the ratio is set. A 100 by 50 widget at ratio 2 gives 200 by 100 pixels.
    QImage image(w.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined content, so it is filled before the widget is drawn over it.
    image.fill(Qt::white);
    w.render(&image);
    image.save(testenv::screenshotFolder() + QStringLiteral("%1-%2x.png").arg(name).arg(int(ratio)));
    return image;
}

// Whether the region holds pixels of more than one colour.
bool drawnIn(const QImage &image, const QRect &region)
{
    // Callers give the region in widget coordinates. At ratio 2, QRect(80, 70, 300, 40) covers 600
    // by 80 pixels from (160, 140). The region must lie inside the image, as pixel() has no valid
    // answer outside it.
    const QRect r(region.topLeft() * image.devicePixelRatio(), region.size() * image.devicePixelRatio());
    // The first pixel is the reference: a single differing one is enough, and an evenly filled
    // region gives false.
    const QRgb first = image.pixel(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

TEST(HelpScreenshots, TipOfTheDayAboutAndToolbox)
{
    platform::ScopedRecordingShell shell;
    // The dialog works with these settings, so they are declared first and outlive it.
    MemoryTipSettings settings;
    DlgTipOfTheDay tips(u"Tips.tip"_qs, settings);
    tips.show();
    DlgAbout about;
    about.show();
    // No button is clicked in this test, so the sender can be empty.
    DlgMemoryToolbox toolbox([](const QString &) {});
    toolbox.show();
    for (qreal ratio : {1.0, 2.0}) {
        const QImage tip = shoot(tips, u"tipoftheday"_qs, ratio);
        EXPECT_TRUE(drawnIn(tip, QRect(80, 70, 300, 40))); // the tip's text
        EXPECT_TRUE(drawnIn(tip, QRect(80, 20, 200, 30))); // "Welcome"
        const QImage a = shoot(about, u"about"_qs, ratio);
        EXPECT_TRUE(drawnIn(a, QRect(16, 16, 64, 64))); // the emblem
        shoot(toolbox, u"memorytoolbox"_qs, ratio);
    }
    tips.OnNext();
    shoot(tips, u"tipoftheday-next"_qs, 1.0);

    DlgAskIfStartTutorial prompt([](const QString &) {});
    prompt.show();
    shoot(prompt, u"tutorialprompt"_qs, 1.0);
    DlgEditorOptions options([](const QString &) {});
    options.show();
    shoot(options, u"editoroptions"_qs, 1.0);
}

TEST(HelpScreenshots, EveryMarkupAtTwiceTheFontSize)
{
    const QString markup = u"Plain <b>bold</b> <i>italic</i> <u>underline</u> <strike>strike</strike> H<sub>2</sub>O "
                           u"x<sup>2</sup> <big>big</big> <small>small</small> <code>code()</code><br>"
                           u"<font color=\"blue\" bgcolor=\"255,255,0\">blue on yellow</font> "
                           u"<font face=\"Times New Roman\" size=\"+4\">Times +4</font> &euro;&bull;&trade;&copy;"
                           u"<hr size=2><a href=\"https://example.org/\">a link</a> after the rule"_qs;
    for (int scale : {1, 2}) {
        CHtmlStatic label;
        // Size, margins and font grow together, so the second picture shows the same layout at
        // twice the scale. The label goes from 360 by 110 to 720 by 220.
        label.resize(360 * scale, 110 * scale);
        label.SetMargins(10 * scale, 10 * scale);
        HtmlFont font = CHtmlStatic::htmlFontOf(label.font());
        // Multiplying keeps the sign of the height, whichever way the font states it.
        font.height *= scale;
        label.setOwnFont(font);
        label.SetHtmlText(markup);
        label.show();
        const QImage image = shoot(label, QStringLiteral("htmlstatic-font%1").arg(scale), 2.0);
        EXPECT_TRUE(drawnIn(image, QRect(10 * scale, 2 * scale, 100 * scale, 10 * scale)));
        // The link areas are read after the picture is taken, because drawing the label builds
        // them.
        EXPECT_EQ(label.linkAreas().size(), 1);
    }
}

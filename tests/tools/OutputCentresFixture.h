#pragma once
// Chapters whose cards carry drawings, for the Export and Print Centers:
// each card is one filled rectangle of its own colour, so a picture or a
// page shows which card it holds.
#include "controller/ProgramController.h"
#include "model/Card.h"
#include "model/Chapter.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasTypes.h"
#include "tests/controller/ModelFixture.h"
#include "tests/support/ChapterFiles.h"
#include "tests/support/TestCardServices.h"
#include "tests/support/TestEnv.h"

#include <QColor>
#include <QList>
#include <QRect>

namespace outputtest {

// One rectangle per entry of `rects`, filled with `colour` (COLORREF).
inline QByteArray drawingOf(const QList<QRect> &rects, std::uint32_t colour)
{
    platform::CMetaDraw canvas;
    for (const QRect &r : rects) {
        canvas.AddObject(platform::canvas::kTypeRectangle, r.left(), r.top(), r.left() + r.width(),
                         r.top() + r.height());
        canvas.SetFillColor(colour);
        canvas.SetLineColor(colour);
    }
    QByteArray bytes;
    canvas.SetCurrentHandle(platform::canvas::kWholeDrawing);
    canvas.SaveObjects(bytes, platform::canvas::kSaveAll, platform::canvas::kFormatDrawing);
    return bytes;
}

// Distinct, saturated colours as COLORREF (0x00BBGGRR).
inline std::uint32_t colourOf(int i)
{
    static const std::uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x000080};
    return colours[i % 7];
}

inline QColor qcolourOf(int i)
{
    const std::uint32_t c = colourOf(i);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

struct OutputFixture : ModelFixture
{
    ScopedCardServices cardServices;
    ProgramController pc{testenv::freshFolder(QStringLiteral("out"))};

    // A chapter at `path` of cards titled `titles`, card i a 200 x 100
    // rectangle in colour i.
    Chapter &add(const QString &path, const QStringList &titles)
    {
        Chapter &chapter = *pc.chapters().AddChapter(testchapters::make(path, titles));
        int i = 0;
        for (Card *card : chapter.Cards())
            card->setPictureBytes(drawingOf({QRect(100, 100, 200, 100)}, colourOf(i++)));
        chapter.SetModified(false);
        return chapter;
    }
};

// True when `c` is near `expected` (JPEG blurs a little).
inline bool near(QColor c, QColor expected, int tolerance = 40)
{
    return std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance
        && std::abs(c.blue() - expected.blue()) <= tolerance;
}

} // namespace outputtest

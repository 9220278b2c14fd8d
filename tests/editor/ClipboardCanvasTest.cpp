/*
 * Takes a picture from the clipboard onto the dialog's own hidden canvas and from there into a
 * card's canvas. A paste reads what the fixture's clipboard offers and either leaves one picture
 * on the hidden canvas or leaves that canvas empty. The transfer is a second step that needs a
 * successful paste before it. The dialog is a member of the fixture, so a test may paste, close it
 * and paste again.
 */
#include "editor/DlgClipboard.h"
#include "tests/editor/EditorCardFixture.h"

#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/PictureFormat.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>

using namespace platform::canvas;

namespace {

class ClipboardCanvas : public editortest::EditorCardFixture
{
protected:
    void offer(const QString &type, const QByteArray &bytes)
    {
        // The clipboard takes over the object by move, so a new one is built for every offer.
        auto content = std::make_unique<QMimeData>();
        content->setData(type, bytes);
        clipboard.setContent(std::move(content));
    }
    static QByteArray png(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        return pictureformat::encodePng(image);
    }
    DlgClipboard &dlg() { return m_dlg; }
    DlgClipboard m_dlg;
};

} // namespace

TEST_F(ClipboardCanvas, NothingPasteableLeavesTheHiddenCanvasEmpty)
{
    // Without this leftover, a refused paste that forgot to clear the canvas would still pass the
    // emptiness check.
    dlg().Canvas().AddObject(kTypeRectangle, 0, 0, 10, 10); // left from an earlier paste
    struct Case
    {
        const char *name;
        QString type;
        QByteArray bytes;
    };
    QFile huge(testenv::fixture(QStringLiteral("platform/canvas/fixtures/refused/huge-dimensions.png")));
    ASSERT_TRUE(huge.open(QIODevice::ReadOnly));
    const Case cases[] = {
        {"empty clipboard", QString(), {}},
        {"plain text only", QStringLiteral("text/plain"), "http://example.org"},
        {"damaged picture", QStringLiteral("image/png"), "\x89PNG\r\n\x1a\n broken"},
        // Another program's picture: its size is judged before it is decoded.
        {"picture past the pixel cap", QStringLiteral("image/png"), huge.readAll()},
    };
    for (const Case &c : cases) {
        // An empty type means no clipboard content whatever, not content with an empty format.
        if (c.type.isEmpty())
            clipboard.setContent(nullptr);
        else
            offer(c.type, c.bytes);
        EXPECT_FALSE(dlg().PasteFromSystemClipboard()) << c.name;
        EXPECT_TRUE(dlg().Canvas().drawing().allHandles().isEmpty()) << c.name;
    }
}

TEST_F(ClipboardCanvas, APictureMovesIntoTheCardCanvasSelectedAtThePoint)
{
    offer(QStringLiteral("image/png"), png(30, 20));
    ASSERT_TRUE(dlg().PasteFromSystemClipboard());
    const int before = canvas.drawing().allHandles().size();
    // The two canvases get different event masks, so a transfer that mixed them up or left events
    // off would show in the checks below.
    canvas.SetEventMask(kEventMaskAll);
    dlg().Canvas().SetEventMask(kEventMaskNone);

    EXPECT_TRUE(dlg().TransferToCanvas(pc.clipboard(), canvas, QPoint(8200, 8300)));

    const QList<int> selected = canvas.drawing().selection();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(canvas.drawing().allHandles().size(), before + 1);
    canvas.SetCurrentHandle(selected.first());
    EXPECT_EQ(canvas.GetObjectType(), kTypePicture);
    const cardtest::Edges at = cardtest::bounds(canvas, selected.first());
    // The point is in drawing units and becomes the picture's top left corner.
    EXPECT_EQ(QPoint(at.l, at.t), QPoint(8200, 8300));
    EXPECT_EQ(canvas.GetEventMask(), kEventMaskAll);
    EXPECT_EQ(dlg().Canvas().GetEventMask(), kEventMaskNone);
    EXPECT_EQ(ui->boxCount(), 0);
}

TEST_F(ClipboardCanvas, ClosingOnlyHidesAndTheNextPasteUsesTheSameDialog)
{
    DlgClipboard *first = &dlg();
    first->show();
    EXPECT_FALSE(first->close());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(&dlg(), first);
    offer(QStringLiteral("image/png"), png(4, 4));
    EXPECT_TRUE(dlg().PasteFromSystemClipboard());
}

// Embedded sounds on the canvas: the icon, its missing picture and its
// re-creation from the object's own bytes.
#include "tests/support/TestModelServices.h"
#include "model/ComplexEnhancer.h"
#include "model/Idea.h"
#include "platform/canvas/CMetaDraw.h"
#include "tests/model/CardObjectTestSupport.h"
#include "platform/system/AppPaths.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace platform::canvas;

// Gives each test a canvas holding one parent idea, a tagged rectangle from (100, 200) to (300,
// 250), plus an icon picture and a recording on disk. The parent's UID must stay equal to the
// ParentUID pair in the record text used further down, since the reload test compares the two.
class ComplexEnhancerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cardtest::writePicture(iconPath, 16, 16);
        parent.setUID({1700000001, 1001});
        parent.SetHandles(canvas.AddObject(kTypeRectangle, 100, 200, 300, 250), 0);
        parent.tagCanvasObjects(canvas);
        recording = testenv::freshFolder(QStringLiteral("sound")) + QStringLiteral("temp.wav");
        // The local file object closes when SetUp ends, so all 2000 bytes are on disk before a
        // test body reads them. The content is plain filler, as only the size is checked.
        QFile file(recording);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(2000, 's'));
    }
    // The icon lies in the program folder, which is shared between tests, so it must not be left
    // behind.
    void TearDown() override { QFile::remove(iconPath); }
    const QString iconPath = platform::AppPaths::programFolder() + QStringLiteral("cewav.bmp");
    platform::ScopedRecordingUi ui;
    ScopedModelServices host;
    platform::CMetaDraw canvas;
    Idea parent;
    QString recording;
};

TEST_F(ComplexEnhancerTest, IconBesideTheIdea)
{
    ComplexEnhancer sound;
    ASSERT_TRUE(sound.CreateFromFile(canvas, parent, 1, recording));
    EXPECT_EQ(sound.IconPath(), iconPath);
    EXPECT_EQ(sound.getDataBuffer().Size(), 2000u);
    EXPECT_EQ(sound.GetParentUID(), parent.GetUID());
    int l = 0, t = 0, r = 0, b = 0;
    canvas.SetCurrentHandle(sound.GetHandles());
    canvas.GetObjectBounds(l, t, r, b);
    // The icon starts at the parent's right edge (300) and top (200) and measures 40 by 20,
    // although the picture itself was written as 16 by 16.
    EXPECT_EQ(QRect(QPoint(l, t), QPoint(r, b)), QRect(QPoint(300, 200), QPoint(340, 220)));
    EXPECT_EQ(canvas.GetTagname(), sound.GetCompUID());

    // Without the picture the creation fails and reports twice, first the path and then the word
    // "missing".
    QFile::remove(iconPath);
    ComplexEnhancer missing;
    EXPECT_FALSE(missing.CreateFromFile(canvas, parent, 1, recording));
    EXPECT_EQ(ui->boxTexts(), (QStringList{iconPath, QStringLiteral("missing")}));
}

TEST_F(ComplexEnhancerTest, RecreatedFromItsOwnBytesKeepingItsUID)
{
    auto read = CardObject::fromRecord(QStringLiteral("<Type>ComplexEnhancer</Type><UID1>1700000007</UID1><UID2>1007</UID2>"
                                                      "<ParentUID1>1700000001</ParentUID1><ParentUID2>1001</ParentUID2>"
                                                      "<MajorType>1</MajorType><FileType>.wav</FileType>"
                                                      "<DataBuffer>Eabc</DataBuffer>"));
    // Only borrowed: the smart pointer above owns the object and must outlive every use here. The
    // unchecked cast relies on the Type field of the record.
    auto *sound = static_cast<ComplexEnhancer *>(read.get());
    QFile::remove(recording); // the source file is long gone
    // Two calls in a row show that re-creation replaces. The first handle no longer resolves
    // afterwards, and just one canvas object carries the tag.
    const int first = sound->recreateOnCanvas(1, nullptr, canvas);
    const int icon = sound->recreateOnCanvas(1, nullptr, canvas);
    EXPECT_NE(icon, 0);
    EXPECT_NE(first, 0);
    EXPECT_EQ(canvas.drawing().find(first), nullptr); // replaced, not added to
    EXPECT_EQ(cardtest::taggedCount(canvas, sound->GetCompUID()), 1);
    // The tag is both UID parts joined, 1700000007 and 1007, so it still comes from the record and
    // not from a newly issued id.
    EXPECT_EQ(sound->GetCompUID(), QStringLiteral("17000000071007"));
    EXPECT_EQ(sound->getFileType(), QStringLiteral(".wav"));
    EXPECT_EQ(sound->getDataBuffer().Size(), 6u);

    // Storing writes into the object on the canvas, and a blank instance then loads by handle.
    // Bytes, file type and parent must all survive that trip.
    ASSERT_TRUE(sound->StoreInCanvas(canvas));
    ComplexEnhancer back;
    ASSERT_TRUE(back.LoadFromCanvas(canvas, icon));
    EXPECT_EQ(back.getDataBuffer().ToByteArray(), sound->getDataBuffer().ToByteArray());
    EXPECT_EQ(back.getFileType(), QStringLiteral(".wav"));
    EXPECT_EQ(back.GetParentUID(), parent.GetUID());
    // Object data is written to the current handle, so the icon has to be selected before its
    // FileType is replaced.
    canvas.SetCurrentHandle(icon);
    canvas.SetObjectData(QStringLiteral("FileType"), QStringLiteral("/../../.profile"));
    ASSERT_TRUE(back.LoadFromCanvas(canvas, icon));
    EXPECT_EQ(back.getFileType(), QStringLiteral("/../../.profile"));
    EXPECT_EQ(back.IconPath(), QString()); // kept, but it steers no path
}

} // namespace

#include "platform/system/RichTextMeasure.h"

#include <QCoreApplication>
#include <QTextEdit>
#include <gtest/gtest.h>

TEST(RichTextMeasure, GrowsToTheLastCharacterAndAddsMargins)
{
    QTextEdit edit;
    edit.resize(300, 200);
    QFont font = edit.font();
    font.setPointSize(10);
    edit.setFont(font);
    edit.setPlainText(QStringLiteral("one\ntwo\nthree"));
    // Never shown: the measurement must still see three lines.
    int width = 0;
    int height = 0;
    platform::MeasureRichEditText(width, height, &edit);
    const int lineHeight = QFontMetrics(font).height();
    EXPECT_GE(height, 2 * lineHeight + 16); // the third line's top, plus 8% of 200 twips
    EXPECT_LT(height, 3 * lineHeight + 16);
    EXPECT_GT(width, QFontMetrics(font).horizontalAdvance(QStringLiteral("thre")) + 15 - 1);

    // Shown, the editor's own layout gives the same.
    edit.show();
    QCoreApplication::processEvents();
    ASSERT_GT(edit.document()->textWidth(), 0);
    int shownWidth = 0;
    int shownHeight = 0;
    platform::MeasureRichEditText(shownWidth, shownHeight, &edit);
    EXPECT_EQ(shownHeight, height);
    EXPECT_EQ(shownWidth, width);

    int wide = 1000;
    int tall = 1000;
    platform::MeasureRichEditText(wide, tall, &edit);
    EXPECT_EQ(wide, 1015);
    EXPECT_EQ(tall, 1016);
}

/*
 * Checks the hyperlink label CLinkStatic, from its message texts and geometry arithmetic to what a
 * click, the pointer and a new text do to it. The LinkStaticText tests call static functions with
 * tables of cases and need no widget. The others use a fixture whose recorders stand in for the
 * shell and the message boxes, so a click ends either in the shell's list of opened targets or in
 * one warning box. A link counts as visited after an opening that succeeded, not after one that
 * failed.
 */
#include "setup/CLinkStatic.h"

#include "tests/support/RecordingShell.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so the recorded openings and boxes start afresh
// and counts in one test do not depend on another.
struct LinkStaticTest : ::testing::Test
{
    platform::ScopedRecordingShell shell;
    platform::ScopedRecordingUi ui;

    // The event goes straight to the widget, so the result does not depend on where the real
    // pointer is. sendEvent returns after the widget has handled it, and the caller can check
    // colours at once.
    static void enter(QWidget &w)
    {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(&w, &e);
    }
    static void leave(QWidget &w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(&w, &e);
    }
};

// Hands the path back so that a case can create its file and keep the name in one expression.
QString writeLinkedFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(LinkStaticText, ErrorTextForEveryCode)
{
    // The last three rows are codes without a text of their own, which must show their number: 1
    // lies in a gap of the table, 33 just past its end, and -7 below zero.
    const struct
    {
        int code;
        const char *text;
    } cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {1, "Unknown Error (1) occurred."},
        {33, "Unknown Error (33) occurred."},
        {-7, "Unknown Error (-7) occurred."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CLinkStatic::ErrorText(c.code), u"Unable to open hyperlink:\n\n"_qs + QString::fromLatin1(c.text))
            << c.code;
}

TEST(LinkStaticText, AnchoringKeepsTheAlignedEdge)
{
    // The old rectangle spans 100 to 180 across, and the new size is 40 wider and 10 higher. Right
    // alignment moves x by the whole 40 to 60, so the right edge stays at 180; centring moves it
    // by half, to 80. Vertical centring moves y by 5, to 45.
    const QRect old(100, 50, 80, 20);
    const QSize grown(120, 30);
    const struct
    {
        Qt::Alignment alignment;
        QRect expected;
    } cases[] = {
        {Qt::AlignLeft | Qt::AlignTop, QRect(100, 50, 120, 30)},
        {Qt::AlignRight | Qt::AlignTop, QRect(60, 50, 120, 30)},
        {Qt::AlignHCenter | Qt::AlignTop, QRect(80, 50, 120, 30)},
        {Qt::AlignLeft | Qt::AlignVCenter, QRect(100, 45, 120, 30)},
        {Qt::AlignCenter, QRect(80, 45, 120, 30)},
        {Qt::AlignRight | Qt::AlignBottom, QRect(60, 50, 120, 30)}, // only the centre moves the top
    };
    for (const auto &c : cases)
        EXPECT_EQ(CLinkStatic::anchoredGeometry(old, grown, c.alignment), c.expected) << int(c.alignment);
}

TEST_F(LinkStaticTest, FailedOpeningsShowTheShellText)
{
    const QString folder = testenv::freshFolder(u"links"_qs);
    // The helper sets no execute permission, so the refusal expected for this file cannot depend
    // on its mode.
    const QString program = writeLinkedFile(folder + u"run.sh"_qs, "#!/bin/sh\n");
    const QString page = writeLinkedFile(folder + u"page.htm"_qs, "<html></html>");
    const struct
    {
        QString target;
        // True where the target itself is acceptable and the refusal has to come from the shell.
        bool openerRefuses;
        const char *text;
    } cases[] = {
        {folder + u"missing.htm"_qs, false, "The specified file was not found."},
        {folder + u"nofolder/missing.htm"_qs, false, "The specified path was not found."},
        {program, false, "The operating system denied\naccess to the specified file."},
        {page, true, "There is no application associated\nwith the given filename extension."},
        {u"https://example.org/"_qs, true, "There is no application associated\nwith the given filename extension."},
    };
    for (const auto &c : cases) {
        // Forgets the previous target's box, so that the count of one below belongs to this target
        // alone.
        ui->clear();
        CLinkStatic link(u"Link"_qs);
        link.SetUrl(c.target);
        link.show();
        if (c.openerRefuses)
            shell->pushResult(false);
        link.Click();
        ASSERT_EQ(ui->boxCount(), 1) << c.target.toStdString();
        EXPECT_EQ(ui->lastBoxText(), u"Unable to open hyperlink:\n\n"_qs + QString::fromLatin1(c.text));
        EXPECT_EQ(ui->entries().last().icon, platform::MsgIcon::Warning);
        EXPECT_FALSE(link.isVisited());
    }
    EXPECT_TRUE(shell->started().isEmpty()); // never a program, never a command line
}

TEST_F(LinkStaticTest, EmptyTargetOpensTheText)
{
    const QString folder = testenv::freshFolder(u"contact"_qs);
    writeLinkedFile(folder + u"Contact us"_qs, "x");
    const QString before = QDir::currentPath();
    // The label's text is a relative file name here, so the click finds the file only while this
    // folder is the current one.
    QDir::setCurrent(folder);
    CLinkStatic link(u"Contact us"_qs);
    link.show();
    link.Click();
    // Restored before the first assertion, since a failing ASSERT leaves the test at once and
    // would leave later tests in this folder.
    QDir::setCurrent(before);
    EXPECT_EQ(link.Url(), u"Contact us"_qs);
    EXPECT_EQ(link.toolTip(), u"Contact us"_qs);
    ASSERT_EQ(shell->opened().size(), 1);
    // The shell gets the absolute path, although the target was given as a bare name.
    EXPECT_EQ(shell->opened()[0], QUrl::fromLocalFile(folder + u"Contact us"_qs));
    EXPECT_EQ(ui->boxCount(), 0);
    EXPECT_TRUE(link.isVisited());
    EXPECT_EQ(link.CurrentColor(), QColor(85, 26, 139));
}

TEST_F(LinkStaticTest, ColoursAndUnderlineFollowThePointer)
{
    CLinkStatic hover(u"Hover"_qs); // underlined only while the pointer is over it
    hover.SetUrl(u"https://example.org/"_qs);
    hover.show();
    EXPECT_EQ(hover.CurrentColor(), QColor(0, 0, 238));
    EXPECT_FALSE(hover.font().underline());
    enter(hover);
    EXPECT_EQ(hover.CurrentColor(), QColor(255, 0, 0));
    EXPECT_TRUE(hover.font().underline());
    leave(hover);
    EXPECT_FALSE(hover.font().underline());

    CLinkStatic always(u"Always"_qs);
    always.show();
    always.SetUnderline(1);
    enter(always);
    leave(always);
    EXPECT_TRUE(always.font().underline());
    // Reads the palette, which is what gets painted, and not just CurrentColor: after the pointer
    // has left, the link is back to the unvisited blue.
    EXPECT_EQ(always.palette().color(QPalette::WindowText), QColor(0, 0, 238));

    // With 0 even the pointer brings no underline, while 1 above keeps it after the pointer has
    // gone.
    CLinkStatic never(u"Never"_qs);
    never.show();
    never.SetUnderline(0);
    enter(never);
    EXPECT_FALSE(never.font().underline());
}

TEST_F(LinkStaticTest, SizesItselfToItsText)
{
    QWidget dialog;
    dialog.resize(400, 100);
    CLinkStatic link(u"x"_qs, &dialog);
    link.setGeometry(40, 10, 5, 5);
    dialog.show();
    // Taken once the dialog is shown, as the width of a one-letter text to compare with.
    const QSize small = link.size();
    link.setText(u"a much longer text for the link"_qs);
    link.SizeToText();
    // The new text has 31 characters against one, so five times the old width is a loose bound
    // that holds for ordinary fonts.
    EXPECT_GT(link.width(), small.width() * 5);
    EXPECT_EQ(link.pos(), QPoint(40, 10));
    EXPECT_NEAR(link.width(), QFontMetrics(link.font()).horizontalAdvance(link.text()), 2);
}

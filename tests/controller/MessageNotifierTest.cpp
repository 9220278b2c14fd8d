#include "controller/DlgPleaseWait.h"
#include "controller/DlgTempMessage.h"
#include "controller/MessageNotifier.h"
#include "controller/ProgramUiServices.h"

#include "platform/system/Clock.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ManualClock.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(MessageNotifier, NoticesAndBoxesShowTheirTextsAndTheTrayRecordKeepsThem)
{
    platform::ScopedRecordingUi ui;
    const QString tray = testenv::freshFolder(QStringLiteral("tray")) + QStringLiteral("ToTray.xml");
    MessageNotifier notifier;
    notifier.setTrayFile(tray);

    const QString text = QStringLiteral("Chapter repaired ! ('/home/a/R&D <1> café.chp')");
    EXPECT_TRUE(notifier.ShowMessage(text, QStringLiteral("ignored"), 3, 2000));
    EXPECT_TRUE(notifier.ShowMessageBoxes(QStringLiteral("FailedSaveInstanceData"), QString()));
    EXPECT_TRUE(notifier.ShowMessageBoxes(QStringLiteral("first"), QStringLiteral("second")));

    ASSERT_EQ(ui->noticeTexts(), QStringList{text});
    EXPECT_EQ(ui->entries().first().ms, 2000);
    EXPECT_EQ(ui->boxTexts(), QStringList({QStringLiteral("FailedSaveInstanceData"), QStringLiteral("first"),
                                           QStringLiteral("second")}));

    // The record is well-formed XML in UTF-8 whatever the text holds.
    ASSERT_TRUE(notifier.flushTrayRecords());
    const QString record = readAll(tray);
    EXPECT_EQ(record, QStringLiteral("<ShowMessage><Message><Text>Chapter repaired ! ('/home/a/R&amp;D &lt;1&gt; "
                                     "caf\u00e9.chp')</Text><Title>Message</Title><Icon>1</Icon><TimeOut>3</TimeOut>"
                                     "</Message></ShowMessage>"));
    QXmlStreamReader xml(record);
    QString readText;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Text")
            readText = xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_EQ(readText, text);
}

// The tray file is read by another program that may never come: it keeps its
// newest records only, oldest dropped first, and a start that is no record
// (a file cut by a crash) goes with them.
TEST(MessageNotifier, TheTrayFileKeepsItsNewestRecords)
{
    const QString tray = testenv::freshFolder(QStringLiteral("tray-cap")) + QStringLiteral("ToTray.xml");
    {
        QFile file(tray);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("sage></ShowMessage>"); // the tail of a record cut short
    }
    MessageNotifier notifier;
    notifier.setTrayFile(tray);
    const qsizetype cap = MessageNotifier::kMaxTrayRecords;
    for (qsizetype i = 0; i < cap + 5; ++i)
        ASSERT_TRUE(notifier.AppendToTrayFile(QString::number(i), QStringLiteral("Message"), 1, 3));
    const QString text = readAll(tray);
    EXPECT_EQ(text.count(QStringLiteral("<ShowMessage>")), cap);
    EXPECT_TRUE(text.startsWith(MessageNotifier::trayRecord(QStringLiteral("5"), QStringLiteral("Message"), 1, 3)));
    EXPECT_TRUE(text.endsWith(
        MessageNotifier::trayRecord(QString::number(cap + 4), QStringLiteral("Message"), 1, 3)));
}

// Every save of the tray file rewrites and syncs all of it (up to the cap of
// records): notices shown in a row are saved together, once, shortly after
// the first of them, in the order shown and with the cap kept.
TEST(MessageNotifier, NoticesInARowSaveTheTrayFileOnce)
{
    platform::ScopedRecordingUi ui;
    const QString tray = testenv::freshFolder(QStringLiteral("tray-batch")) + QStringLiteral("ToTray.xml");
    MessageNotifier notifier;
    notifier.setTrayFile(tray);
    const qsizetype cap = MessageNotifier::kMaxTrayRecords;
    for (qsizetype i = 0; i < cap + 30; ++i)
        ASSERT_TRUE(notifier.ShowMessage(QString::number(i)));
    EXPECT_EQ(ui->noticeTexts().size(), cap + 30);
    EXPECT_EQ(notifier.trayWrites(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.trayWrites() > 0; }, 60000));
    EXPECT_EQ(notifier.trayWrites(), 1);
    const QString text = readAll(tray);
    EXPECT_EQ(text.count(QStringLiteral("<ShowMessage>")), cap);
    EXPECT_TRUE(text.startsWith(MessageNotifier::trayRecord(QStringLiteral("30"), QStringLiteral("Message"), 1, 3)));
    EXPECT_TRUE(text.endsWith(
        MessageNotifier::trayRecord(QString::number(cap + 29), QStringLiteral("Message"), 1, 3)));
    // A notice shown as the program ends is not lost with it.
    {
        MessageNotifier last;
        last.setTrayFile(tray);
        last.ShowMessage(QStringLiteral("Closing"));
    }
    EXPECT_TRUE(readAll(tray).endsWith(
        MessageNotifier::trayRecord(QStringLiteral("Closing"), QStringLiteral("Message"), 1, 3)));
}

TEST(MessageNotifier, NothingIsShownOrRecordedWhileTheMainWindowIsMinimised)
{
    platform::ScopedRecordingUi ui;
    const QString tray = testenv::freshFolder(QStringLiteral("tray-min")) + QStringLiteral("ToTray.xml");
    QWidget main;
    main.showMinimized();
    MessageNotifier notifier;
    notifier.setTrayFile(tray);
    notifier.setMainWindow(&main);
    EXPECT_TRUE(notifier.ShowMessage(QStringLiteral("Cannot delete")));
    EXPECT_TRUE(ui->noticeTexts().isEmpty());
    EXPECT_FALSE(QFile::exists(tray));
}

// The timer whose ticks end a notice.
QTimer *countdownOf(DlgTempMessage *notice) { return notice->findChild<QTimer *>(QStringLiteral("countdown")); }

TEST(DlgTempMessage, SizesItselfToItsTextAndClosesAfterItsTime)
{
    platform::ManualSteadyClock clock;
    platform::ScopedSteadyClock installed(clock);
    DlgTempMessage *shortOne = DlgTempMessage::Present(QStringLiteral("Done"), 150, nullptr);
    const QSize small = shortOne->size();
    DlgTempMessage *longOne = DlgTempMessage::Present(
        QStringLiteral("\n\n\t\tA much longer notice that needs a wider window\t\t\n\n"), 300, nullptr);
    // Each notice replaces the one before it.
    EXPECT_EQ(DlgTempMessage::Current(), longOne);
    EXPECT_GT(longOne->width(), small.width());
    EXPECT_GT(longOne->height(), small.height());
    EXPECT_TRUE(longOne->isVisible());
    EXPECT_FALSE(longOne->isActiveWindow());

    QTimer *countdown = countdownOf(longOne);
    ASSERT_TRUE(countdown);
    EXPECT_EQ(countdown->interval(), DlgTempMessage::kTickMs);
    QSignalSpy ticks(countdown, &QTimer::timeout);
    // Ticks within its time leave it shown; the first after it hides it.
    clock.advanceMs(300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 2; }, 20000));
    EXPECT_TRUE(longOne->isNoticeVisible());
    EXPECT_TRUE(longOne->isVisible());
    clock.advanceMs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !longOne->isNoticeVisible(); }, 20000));
    EXPECT_FALSE(longOne->isVisible());
    EXPECT_FALSE(countdown->isActive());
    DlgTempMessage::closeCurrent();
    EXPECT_EQ(DlgTempMessage::Current(), nullptr);
}

TEST(DlgTempMessage, AClickClosesAStayingNoticeOnTheNextTick)
{
    platform::ManualSteadyClock clock;
    platform::ScopedSteadyClock installed(clock);
    DlgTempMessage *notice = DlgTempMessage::Present(QStringLiteral("Stays until clicked"), 99999, nullptr);
    QWidget *text = notice->findChild<QTextEdit *>()->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), text->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QSignalSpy ticks(countdownOf(notice), &QTimer::timeout);
    QApplication::sendEvent(text, &press);
    clock.advanceMs(1); // far from its own time
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice->isNoticeVisible(); }, 20000));
    EXPECT_EQ(ticks.count(), 1);
    DlgTempMessage::closeCurrent();
}

// The program's services show notices in the notice window.
TEST(ProgramUiServices, NoticesGoToTheNoticeWindow)
{
    ProgramUiServices services;
    services.notice(QStringLiteral("Break Finished"), 2000);
    ASSERT_NE(DlgTempMessage::Current(), nullptr);
    EXPECT_EQ(DlgTempMessage::Current()->Text(), QStringLiteral("Break Finished"));
    EXPECT_EQ(DlgTempMessage::Current()->Duration(), 2000);
    DlgTempMessage::closeCurrent();
}

// A notice is closed by the text it was given, line ends of "\n\r" and all
// (the window shows them otherwise); another text leaves it up.
TEST(ProgramUiServices, ANoticeClosesByTheTextItWasGiven)
{
    ProgramUiServices services;
    const QString text = QStringLiteral("\n\r    Loading template list ......Please wait.    \n\r");
    services.notice(text, 9999999);
    ASSERT_NE(DlgTempMessage::Current(), nullptr);
    services.closeNotice(QStringLiteral("Loading template list ......Please wait."));
    EXPECT_NE(DlgTempMessage::Current(), nullptr);
    services.closeNotice(text);
    EXPECT_EQ(DlgTempMessage::Current(), nullptr);
}

// A notice is never drawn over the modal dialog the learner answers: placed
// off one that is open, and moved off one that opens over it while it
// shows (or hidden while no place is free of it, shown again after).
TEST(DlgTempMessage, NeverStandsOverAnOpenModalDialog)
{
    platform::ManualSteadyClock clock;
    platform::ScopedSteadyClock installed(clock);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(area.x() + 100, area.y() + 80, 700, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString text = QStringLiteral("\r\n\r\n\t\tBreak from study being recorded\t\t\r\n\r\n");
    const auto modalOver = [&](QDialog &dialog) {
        // Over the window's status corner, where a notice would stand.
        dialog.setGeometry(window.geometry().adjusted(200, 150, -10, -10));
        dialog.open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    };
    const auto clearOf = [](const DlgTempMessage *notice, const QDialog &dialog) {
        return !notice->isVisible() || !notice->frameGeometry().intersects(dialog.frameGeometry());
    };
    {
        SCOPED_TRACE("a notice shown while the dialog is open");
        QDialog options(&window);
        modalOver(options);
        DlgTempMessage *notice = DlgTempMessage::Present(text, 9999999, &window);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(clearOf(notice, options)) << notice->x() << "," << notice->y();
        DlgTempMessage::closeCurrent();
    }
    {
        SCOPED_TRACE("a dialog opened over the notice");
        DlgTempMessage *notice = DlgTempMessage::Present(text, 9999999, &window);
        QDialog newChapter(&window);
        modalOver(newChapter);
        EXPECT_TRUE(notice->frameGeometry().intersects(newChapter.frameGeometry()));
        QSignalSpy ticks(countdownOf(notice), &QTimer::timeout);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 1; }, 20000));
        EXPECT_TRUE(clearOf(notice, newChapter)) << notice->x() << "," << notice->y();
        EXPECT_TRUE(notice->isNoticeVisible());
        DlgTempMessage::closeCurrent();
    }
}

// Without a card, the status corner is the card area's: the docked panes
// and their tabs at the window's own corner stay clear.
TEST(DlgTempMessage, StandsInTheCornerOfTheCardAreaNotOverThePanes)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(area.x() + 60, area.y() + 60, 900, 600);
    auto *cards = new QMdiArea(&window);
    cards->setGeometry(0, 0, 600, 600); // the panes take the right 300 pixels
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DlgTempMessage *notice = DlgTempMessage::Present(QStringLiteral("Loading template list"), 99999, &window);
    const QRect cardArea(cards->mapToGlobal(QPoint(0, 0)), cards->size());
    const QRect got = notice->frameGeometry();
    EXPECT_TRUE(cardArea.contains(got)) << got.x() << "," << got.y();
    const QPoint fromCorner = cardArea.bottomRight() - got.bottomRight();
    EXPECT_TRUE(fromCorner.x() > 0 && fromCorner.y() > 0 && fromCorner.manhattanLength() <= 24);
    DlgTempMessage::closeCurrent();
}

// Long work shows its progress in the please-wait window, which notes Cancel.
TEST(ProgramUiServices, ProgressShowsInThePleaseWaitWindow)
{
    ProgramUiServices services;
    auto progress = services.progress(QStringLiteral("Opening"), QStringLiteral("Maths.chp"), 10);
    DlgPleaseWait *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<DlgPleaseWait *>(w); d && d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Opening"));
    EXPECT_EQ(dialog->progressLabel()->text(), QStringLiteral("Maths.chp"));
    progress->setValue(4);
    progress->setText(QStringLiteral("Art.chp"));
    EXPECT_EQ(dialog->Bar()->value(), 4);
    EXPECT_EQ(dialog->progressLabel()->text(), QStringLiteral("Art.chp"));
    EXPECT_FALSE(progress->wasCanceled());
    dialog->CancelButton()->click();
    EXPECT_TRUE(progress->wasCanceled());
}

// Without a card to stand beside, a notice goes to the status corner (bottom
// right) of its owner's window (a widget inside it counts as the window), of
// the screen without an owner, and is never pushed off the screen by an owner
// near its edge. It never stands in the middle, over the learner's work.
TEST(DlgTempMessage, StandsInTheStatusCornerOfTheWindowThatOwnsIt)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    QWidget window;
    auto *inner = new QWidget(&window);
    inner->setGeometry(10, 10, 50, 50);
    const QString text = QStringLiteral("Search is not available in this version.");
    const struct
    {
        const char *name;
        QRect window; // empty: no owner
        bool fromInner;
    } cases[] = {
        {"owner window", QRect(area.x() + 120, area.y() + 90, 420, 300), false},
        {"widget inside it", QRect(area.x() + 60, area.y() + 140, 380, 260), true},
        {"no owner", QRect(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *owner = nullptr;
        if (!c.window.isEmpty()) {
            window.setGeometry(c.window);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            owner = c.fromInner ? inner : &window;
        }
        DlgTempMessage *notice = DlgTempMessage::Present(text, 99999, owner);
        const QRect frame = owner ? window.frameGeometry() : area;
        const QRect got = notice->frameGeometry();
        EXPECT_TRUE(frame.contains(got));
        // Inset a little from the corner, so it reads as the window's own.
        const QPoint fromCorner = frame.bottomRight() - got.bottomRight();
        EXPECT_GT(fromCorner.x(), 0);
        EXPECT_GT(fromCorner.y(), 0);
        EXPECT_LE(fromCorner.manhattanLength(), 24) << got.x() << "," << got.y();
        EXPECT_FALSE(got.contains(frame.center()));
        EXPECT_TRUE(area.contains(got));
        DlgTempMessage::closeCurrent();
    }
    // An owner at the screen's corner: the notice stays whole on the screen.
    window.setGeometry(area.right() - 60, area.bottom() - 40, 50, 30);
    DlgTempMessage *notice = DlgTempMessage::Present(text, 99999, &window);
    EXPECT_TRUE(area.contains(notice->frameGeometry()));
    DlgTempMessage::closeCurrent();
}

/*
 * Checks how queued requests are turned into main window calls, model changes and notices. A test
 * puts a request in the controller's queue and lets the dispatcher drain it. It then compares the
 * ordered call list of a recording window, the notices and boxes of a recording user interface,
 * and the chapter itself. Most tests are tables of cases that share one fixture, so each loop
 * first clears what the case before it recorded. The last tests cover refusals, read through a
 * captured Qt log, and match the dispatcher's table against the list of declared requests.
 */
#include "controller/CommandExecutor.h"
#include "controller/ProgramController.h"
#include "controller/RequestDispatcher.h"
#include "controller/RequestQueue.h"
#include "tests/controller/ModelFixture.h"
#include "tests/support/RecordingMainWindowTargets.h"
#include "tests/support/TestEnv.h"

#include "model/Card.h"
#include "model/CardDrawingCache.h"
#include "model/CardObjectPlace.h"
#include "model/Requests.h"
#include "model/Chapter.h"
#include "model/TimeStamp.h"

#include <QFile>
#include <QStringList>

#include <tuple>
#include <type_traits>

#include <gtest/gtest.h>

namespace {

struct DispatcherFixture : ModelFixture
{
    // The order of these four members matters: commands takes pc and windows, and dispatcher takes
    // all three, so each must be built before the ones that use it and destroyed after them.
    ProgramController pc{testenv::freshFolder(QStringLiteral("dispatch"))};
    RecordingMainWindowTargets windows;
    CommandExecutor commands{pc, windows};
    RequestDispatcher dispatcher{pc.jobs(), pc, windows, commands};
    // Not owned here: the controller's chapter list holds the chapter. It is null until addChapter
    // runs, so uidOf may only be called after that.
    Chapter *chapter = nullptr;

    // A chapter with cards of the given titles, unmodified.
    Chapter &addChapter(const QStringList &titles)
    {
        // Ownership goes to the chapter list with the unique_ptr; the returned pointer stays
        // usable until the chapters are closed.
        chapter = pc.chapters().AddChapter(std::make_unique<Chapter>());
        chapter->SetPath(QStringLiteral("/c/one.chp"));
        for (const QString &title : titles) {
            auto card = chapter->NewCard();
            card->SetTitle(title);
            chapter->InsertCard(card, nullptr, 2);
        }
        // Inserting cards is itself an edit. Clearing the mark lets a later IsModified() check
        // show that the request made the change.
        chapter->SetModified(false);
        return *chapter;
    }
    QString uidOf(int i) const { return chapter->CardAt(i)->GetCompUID(); }
    // Sends one request through the real queue. Requests that its handling queues in turn are run
    // by the same ProcessRequests call, so their calls show up in the list too.
    void run(const QString &request)
    {
        pc.SendRequest(request);
        dispatcher.ProcessRequests();
    }
};

// Requests whose handling lies with windows not built here: what they ask of them.
struct WindowCase
{
    const char *request;
    // Whether a card window is current when the request runs. The combo test borrows this struct
    // but does not read this field.
    bool withCardWindow;
    // The complete list in order, compared for equality; an empty list means that the windows must
    // not be called at all.
    QStringList calls;
};

TEST_F(DispatcherFixture, RequestsReachTheirWindows)
{
    // In the first case the width 70000 arrives as 4464, which is 70000 - 65536: just the low 16
    // bits are passed on. Several requests appear with and without a card window, to show that
    // they do nothing when there is none.
    const WindowCase cases[] = {
        {"<RequestType>ChangeIdeaWidth</RequestType><W>70000</W>", true, {"CardWindow IdeaEditSetIdeaWidth4464"}},
        {"<RequestType>ChangeIdeaWidth</RequestType><W>120</W>", false, {}},
        {"<RequestType>TurnOffAutoShowModeIfActive</RequestType>", false, {"StopAutoShow"}},
        {"<RequestType>AutomaticStepAuto</RequestType>", true, {"TestModeStep"}},
        {"<RequestType>AutomaticStepAuto</RequestType>", false, {}},
        {"<RequestType>DelayedStartTesting</RequestType>", true, {"StartTestMode"}},
        {"<RequestType>ChangeRevisionAndTestingToTestMode</RequestType>", false, {"SetTestModeButtons 1"}},
        {"<RequestType>ActivateDockWindow</RequestType><NameOfDockWindow>Revision and Testing</NameOfDockWindow>",
         false, {"ActivateDockWindow Revision and Testing", "RefreshRevisionAndTesting"}},
        {"<RequestType>ActivateDockWindow</RequestType><NameOfDockWindow>Knowledge Tree</NameOfDockWindow>", false,
         {"ActivateDockWindow Knowledge Tree"}},
        {"<RequestType>DoIdleProcessing</RequestType>", false, {"DoIdleProcessing"}},
        {"<RequestType>ShowPracticeAnswerBox</RequestType>", false, {"ShowPracticeAnswerBox"}},
        {"<RequestType>DestroyLibrary</RequestType>", false, {"DestroyLibrary"}},
        {"<RequestType>RadarClicked</RequestType><OperationType>Relocation</OperationType><Left>12.5</Left>"
         "<Top>40</Top>",
         true, {"ScrollCanvasTo 12.5 40"}},
        {"<RequestType>RadarClicked</RequestType><OperationType>HideRadar</OperationType>", true, {}},
        // Fields are found by their names first, in any order.
        {"<RequestType>RadarClicked</RequestType><Top>40</Top><Left>12.5</Left>"
         "<OperationType>Relocation</OperationType>",
         true, {"ScrollCanvasTo 12.5 40"}},
        {"<RequestType>FinishTestModeChanges</RequestType>", false, {"FinishTestModeChanges"}},
        {"<RequestType>OpenEditorOptions</RequestType>", false, {"ShowEditorOptions"}},
        {"<RequestType>DoCommand</RequestType><Cmd>FileSave</Cmd>", false, {"SaveAll"}},
        {"<RequestType>TemplateIdeaDefineForNew</RequestType>", true, {}},
        {"<RequestType>CtrlD</RequestType>", true, {}},
        {"<RequestType>UpdateKnowledgeTreePerMode</RequestType>", false, {"UpdateTreePerMode"}},
        {"<RequestType>Color</RequestType><ColorPopupType>TextColor</ColorPopupType>", true,
         {"HidePopup TextColor", "CardWindow TextColor"}},
        {"<RequestType>Zoom</RequestType><Z>100</Z>", true, {"CardWindow EditZoom100"}},
        {"<RequestType>DroppedFromTemplateDlgThereforeChangeModesAndProcessOnce</RequestType>", true,
         {"SetTemplateDragModes drop"}},
        {"<RequestType>DraggingFromTemplateDlgThereforeChangeModesAndProcessOnce</RequestType>", true,
         {"LeaveMode", "SetTemplateDragModes drag"}},
        {"<RequestType>UpdateZoomFactor</RequestType>", false, {"SyncZoomPicker"}},
        {"<RequestType>ActivateChildHyperlinkMode</RequestType><pCard>140736</pCard>", true, {}},
        {"<RequestType>NoSuchRequest</RequestType><Cmd>FileSave</Cmd>", true, {}},
        {"<RequestType>deletecard</RequestType>", true, {}},
    };
    for (const WindowCase &c : cases) {
        windows.calls.clear();
        // The UID need not belong to a real card here; a null string stands for no current card
        // window.
        windows.currentCard = c.withCardWindow ? QStringLiteral("1-2") : QString();
        run(QString::fromUtf8(c.request));
        EXPECT_EQ(windows.calls, c.calls) << c.request;
        // Requests that are unknown or have no effect must leave the queue as well, or they would
        // come up again on the next call.
        EXPECT_TRUE(pc.Requests().IsEmpty()) << c.request;
    }
}

// The tool bar's combos follow the idea editor; each selection notes the
// combo change time, so the combo's echo is not taken for the learner's choice.
TEST_F(DispatcherFixture, TheEditorsFontSizeAndShapeSelectTheirComboItems)
{
    // Combo items are counted from 1 in this order, so DejaVu Sans is item 2. Arial is not in the
    // list and selects item 3, Liberation Sans, the face drawn in its place.
    windows.fontNames = QStringList{"Liberation Serif", "DejaVu Sans", "Liberation Sans"};
    // The shape item is OT less one: 2, 3 and 4 give items 1, 2 and 3, while OT 1 selects nothing
    // and leaves the fill style combo alone too. Fill styles follow no such sum: 0, 9 and 1 give
    // items 1, 2 and 3.
    const WindowCase cases[] = {
        {"<RequestType>UpdateTextFontFace</RequestType><F>DejaVu Sans</F>", true,
         {"SelectComboItem TextEditFontCombo 2"}},
        // The box names the face the text is drawn with, never another one:
        // a face spelt otherwise or missing here shows as the face drawn in
        // its place.
        {"<RequestType>UpdateTextFontFace</RequestType><F>dejavu sans</F>", true,
         {"SelectComboItem TextEditFontCombo 2"}},
        {"<RequestType>UpdateTextFontFace</RequestType><F>Arial</F>", true,
         {"SelectComboItem TextEditFontCombo 3"}},
        {"<RequestType>UpdateTextSize</RequestType><S>12</S>", true, {"SelectComboItem TextEditSizeCombo 5"}},
        {"<RequestType>UpdateTextSize</RequestType><S>72</S>", true, {"SelectComboItem TextEditSizeCombo 16"}},
        {"<RequestType>UpdateTextSize</RequestType><S>7</S>", true, {"SelectComboItem TextEditSizeCombo 1"}},
        {"<RequestType>UpdateIdeaData</RequestType><OT>2</OT><FS>0</FS>", true,
         {"SelectComboItem IdeaEditShapeCombo 1", "SelectComboItem IdeaEditFillStyleCombo 1"}},
        {"<RequestType>UpdateIdeaData</RequestType><OT>4</OT><FS>9</FS>", true,
         {"SelectComboItem IdeaEditShapeCombo 3", "SelectComboItem IdeaEditFillStyleCombo 2"}},
        {"<RequestType>UpdateIdeaData</RequestType><OT>3</OT><FS>1</FS>", true,
         {"SelectComboItem IdeaEditShapeCombo 2", "SelectComboItem IdeaEditFillStyleCombo 3"}},
        {"<RequestType>UpdateIdeaData</RequestType><OT>1</OT><FS>2</FS>", true, {}},
    };
    for (const WindowCase &c : cases) {
        windows.calls.clear();
        // Without this, the time noted by the case before would still be there and could pass for
        // one noted by this request.
        pc.flags().forgetComboChange();
        run(QString::fromUtf8(c.request));
        EXPECT_EQ(windows.calls, c.calls) << c.request;
        // Tests both directions: a request that selected an item must have noted the time just
        // now, and the one that selected nothing must not have noted it.
        EXPECT_EQ(ElapsedMs(pc.flags().comboChangeTime()) == 0, !c.calls.isEmpty()) << c.request;
    }
}

TEST_F(DispatcherFixture, AddColorKeepsTheChosenColourAndRunsItsPopupCommand)
{
    windows.currentCard = QStringLiteral("1-2");
    // This colour is handed to the chooser as its starting value, hence "ChooseColour 255" in both
    // runs.
    pc.folders().Data().TextFontColor = 255;
    const QString request = "<RequestType>AddColor</RequestType><ColorReferringTo>AssocColor</ColorReferringTo>";
    run(request); // cancelled
    // On a cancel the popup is already hidden, but no colour is queued, no command runs and the
    // stored colour stays 255.
    EXPECT_EQ(windows.calls, (QStringList{"HidePopup AssocColor", "ChooseColour 255"}));
    EXPECT_EQ(pc.folders().Data().TextFontColor, 255);

    windows.calls.clear();
    // 0x00ff8000 is 16744448 in decimal, the form in which the recorded call shows it.
    windows.chosenColour = 0x00ff8000;
    run(request);
    // The colour is queued before the popup's own command goes to the card window. The chooser
    // starts from 255 again because the cancelled run changed nothing.
    EXPECT_EQ(windows.calls, (QStringList{"HidePopup AssocColor", "ChooseColour 255",
                                          "QueueAddedColour 16744448", "CardWindow AssocColor"}));
    // Stored as the text colour whichever popup asked.
    EXPECT_EQ(pc.folders().Data().TextFontColor, 0x00ff8000);
}

// One combination of mode, selection and card window, with the call and the default widths it must
// lead to.
struct LineWidthCase
{
    int mode;
    MainWindowTargets::Selected selected;
    bool cardWindow;
    QString call;
    // The two defaults expected afterwards: 3.5 where the request set it, 2.0 where the starting
    // value must survive.
    float ideaEdge, assoc;
    QStringList notices;
};

TEST_F(DispatcherFixture, ChangeLineWidthSetsTheDefaultOfTheSelectedKind)
{
    using S = MainWindowTargets::Selected;
    // A default changes only with mode 1, a card window and an idea or association selected; the
    // other rows each take one of these away. In mode 4 the call also loses its "new".
    const LineWidthCase cases[] = {
        {1, S::Assoc, true, "ApplyLineWidth 3.5 new", 2.0f, 3.5f, {"Changed Association Default Width"}},
        {1, S::Idea, true, "ApplyLineWidth 3.5 new", 3.5f, 2.0f, {"Changed Idea Edge Default Width"}},
        {1, S::Nothing, true, "ApplyLineWidth 3.5 new", 2.0f, 2.0f, {}},
        {4, S::Assoc, true, "ApplyLineWidth 3.5", 2.0f, 2.0f, {}},
        {1, S::Assoc, false, "ApplyLineWidth 3.5 new", 2.0f, 2.0f, {}},
    };
    for (const LineWidthCase &c : cases) {
        InstanceData &data = pc.folders().Data();
        // All three widths start at 2.0, so a default left over from the case before cannot look
        // like one set by this case.
        data.IdeaEdgeWidth = data.AssocWidth = data.EnhancementLineWidth = 2.0f;
        pc.SetMode(c.mode, 0);
        // SetMode queues a tree update of its own. It is dropped here, or it would run with the
        // request and add a call to the list.
        pc.Requests().Clear();
        windows.calls.clear();
        ui->clear();
        windows.selected = c.selected;
        windows.currentCard = c.cardWindow ? QStringLiteral("1-2") : QString();
        run("<RequestType>ChangeLineWidth</RequestType><W>3.5</W>");
        EXPECT_EQ(windows.calls, QStringList{c.call}) << c.mode;
        // This width follows the request in every case, even with no selection or no card window.
        EXPECT_EQ(data.EnhancementLineWidth, 3.5f);
        EXPECT_EQ(data.IdeaEdgeWidth, c.ideaEdge) << c.mode;
        EXPECT_EQ(data.AssocWidth, c.assoc) << c.mode;
        EXPECT_EQ(ui->noticeTexts(), c.notices) << c.mode;
    }
}

TEST_F(DispatcherFixture, AtMostAHundredACallAndNoneLost)
{
    // The requests are identical on purpose: all 150 must run, so equal ones may not be merged in
    // the queue.
    for (int i = 0; i < 150; ++i)
        pc.SendRequest(Request(QStringLiteral("DoIdleProcessing")));
    dispatcher.ProcessRequests();
    EXPECT_EQ(windows.calls.size(), 100);
    dispatcher.ProcessRequests();
    // The calls are not cleared in between, so 150 means that the second call ran the remaining
    // 50.
    EXPECT_EQ(windows.calls.size(), 150);
    EXPECT_TRUE(pc.Requests().IsEmpty());
}

TEST_F(DispatcherFixture, TheBackupSavesEveryChapterInNavigation)
{
    // Leaves a tree update waiting in the queue, which is the first call in the list below. The
    // second one comes from the switch back to Navigation that the backup makes.
    pc.SetMode(ProgramController::Testing, 0);
    run(Request(QStringLiteral("NotifyTimeForStandardBackup")));
    // Each mode change queues a tree update, which the same call runs.
    EXPECT_EQ(windows.calls, (QStringList{"UpdateTreePerMode", "LeaveMode", "SaveChaptersForced",
                                          "UpdateTreePerMode"}));
    EXPECT_EQ(pc.GetMode(), ProgramController::Navigation);
    EXPECT_EQ(ui->noticeTexts(), QStringList{RequestDispatcher::kBackupNotice});
    // The notice tells of the save and goes when it is done, not a minute on.
    EXPECT_EQ(ui->closedNotices(), QStringList{RequestDispatcher::kBackupNotice});
}

TEST_F(DispatcherFixture, TheReviewButtonsRepaintOnlyOnAChange)
{
    run(Request(QStringLiteral("ReviewDueForTestingColors")));
    run(Request(QStringLiteral("ReviewDueForTestingColors")));
    // No test is due: the colour stays 0, which the buttons already show.
    EXPECT_TRUE(windows.calls.isEmpty());
}

TEST_F(DispatcherFixture, DeleteCardClosesTheWindowThenFreesTheCard)
{
    addChapter({"first", "second"});
    // Copied as text beforehand, because the card is gone by the time the expected calls are put
    // together.
    const QString uid = uidOf(1);
    windows.currentCard = uid;
    windows.openWindows << uid;
    run(Request(QStringLiteral("DeleteCard")).Text(QStringLiteral("UIDOfCard"), uid));
    // The order is the point: the mode is left, then the row goes, then the window closes, so that
    // no window still shows the card when it is freed. The tree update comes last because it was
    // queued by the mode change.
    EXPECT_EQ(windows.calls, (QStringList{"LeaveMode", "DeleteCardRow " + uid, "CloseCardWindow " + uid,
                                          "UpdateTreePerMode"}));
    EXPECT_EQ(chapter->CardCount(), 1);
    EXPECT_EQ(chapter->CardAt(0)->Title(), QStringLiteral("first"));
    EXPECT_TRUE(chapter->IsModified());
    EXPECT_EQ(ui->noticeTexts(), QStringList{RequestDispatcher::kDeleted});
}

TEST_F(DispatcherFixture, DeleteCardRemovesTheCardsDrawingCache)
{
    addChapter({"first", "second"});
    // Valid only until the request runs; after that the card is deleted, so the checks use the
    // count and the path instead.
    Card *card = chapter->CardAt(1);
    card->setLastSavedFullPictureFilename(QStringLiteral("mdf7") + card->GetCompUID());
    const QString cache = CardDrawingCache::pathFor(*card);
    // With an empty path no file could be made, and the final check would pass without proving
    // anything.
    ASSERT_FALSE(cache.isEmpty());
    QFile file(cache);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty file is enough, since only its existence is checked. It is closed first because
    // some platforms refuse to remove an open file.
    file.close();
    windows.currentCard = card->GetCompUID();
    run(Request(QStringLiteral("DeleteCard")).Text(QStringLiteral("UIDOfCard"), windows.currentCard));
    EXPECT_EQ(chapter->CardCount(), 1);
    EXPECT_FALSE(QFile::exists(cache));
}

struct DeleteRefusal
{
    const char *name;
    int cards;
    bool current; // the card is the current card window's
    // Whether the recording window allows the card's row to be deleted.
    bool rowDeletable;
    QStringList boxes;
};

TEST_F(DispatcherFixture, DeleteCardRefusesAndDeletesNothing)
{
    // Each case breaks one condition and keeps the other two. Only the last card is explained in a
    // box; all three end with the same failure notice.
    const DeleteRefusal cases[] = {
        {"another card's window", 2, false, true, {}},
        {"the only card", 1, true, true, {RequestDispatcher::kLastCardText}},
        {"a row with children", 2, true, false, {}},
    };
    for (const DeleteRefusal &c : cases) {
        // Closing the chapters leaves the chapter pointer dangling until addChapter sets it again,
        // so nothing may use it in between.
        pc.chapters().CloseAllChapters();
        ui->clear();
        addChapter(c.cards == 1 ? QStringList{"a"} : QStringList{"a", "b"});
        windows.rowDeletable = c.rowDeletable;
        // The request names card 0 in every case. uidOf(1) is reached only when the current window
        // is another card's, and that case has two cards.
        windows.currentCard = c.current ? uidOf(0) : uidOf(1);
        run(Request(QStringLiteral("DeleteCard")).Text(QStringLiteral("UIDOfCard"), uidOf(0)));
        EXPECT_EQ(chapter->CardCount(), c.cards) << c.name;
        EXPECT_EQ(ui->boxTexts(), c.boxes) << c.name;
        EXPECT_EQ(ui->noticeTexts(), QStringList{RequestDispatcher::kDeleteFailed}) << c.name;
    }
}

TEST_F(DispatcherFixture, RequestsForAGoneCardAreIgnored)
{
    addChapter({"a", "b"});
    const QString uid = uidOf(1);
    windows.currentCard = uid;
    // This first deletion succeeds. Everything recorded by it is cleared, so what follows comes
    // from the three late requests alone.
    run(Request(QStringLiteral("DeleteCard")).Text(QStringLiteral("UIDOfCard"), uid));
    windows.calls.clear();
    ui->clear();
    run(Request(QStringLiteral("DeleteCard")).Text(QStringLiteral("UIDOfCard"), uid));
    run(Request(QStringLiteral("ChangeTitle")).Text(QStringLiteral("CompUIDOfElement"), uid).Text(
        QStringLiteral("NewName"), QStringLiteral("x")));
    run(Request(QStringLiteral("UpdateCardTitleFromFirstText")).Text(QStringLiteral("CompUIDOfCard"), uid));
    EXPECT_EQ(windows.calls, QStringList{});
    // One notice for three requests: the second DeleteCard reports its failure, while the two
    // title requests pass in silence.
    EXPECT_EQ(ui->noticeTexts(), QStringList{RequestDispatcher::kDeleteFailed});
    EXPECT_EQ(chapter->CardCount(), 1);
}

TEST_F(DispatcherFixture, ChangeTitleRenamesTheCardItsRowAndWindowAndKeepsMarkup)
{
    addChapter({"a", "b"});
    const QString uid = uidOf(0);
    // The name holds markup characters and even a request tag. It must come back whole, so
    // toRequest has to encode it in such a way that the parser does not see a second type.
    const QString name = QStringLiteral("x < y & <RequestType>z");
    run(toRequest(requests::ChangeTitle{uid, name}));
    EXPECT_EQ(chapter->CardAt(0)->Title(), name);
    EXPECT_TRUE(chapter->IsModified());
    // The row and the window are given the display title, which need not equal the stored one, so
    // the expected calls are built from it.
    const QString shown = chapter->CardAt(0)->DisplayTitle();
    EXPECT_EQ(windows.calls, (QStringList{"SetRowText " + uid + " " + shown, "RetitleCardWindow " + uid + " " + shown}));
}

struct ActivateCase
{
    const char *name;
    QString tail;      // the optional fields
    bool windowOpen;
    QString notice;
    QString call;      // %1 is the card's UID
};

TEST_F(DispatcherFixture, ActivateCardOpensOrActivatesTheCard)
{
    addChapter({"a", "b"});
    const QString uid = uidOf(1);
    // A dash in the call stands for a field left out: first the point, then the test flag. Without
    // RefersTo the place is CenterOnThisPoint. In the third case X 10 and Why 20 become the point
    // "10,20".
    const ActivateCase cases[] = {
        {"opens", {}, false, "Opening Card", "OpenCardAt %1 - - CenterOnThisPoint"},
        {"activates", {}, true, "Activating Card", "CenterCardOnPoint %1 - - CenterOnThisPoint"},
        {"at a point", "<X>10</X><Why>20</Why><RefersTo>TopLeft</RefersTo>", false, "Opening Card",
         "OpenCardAt %1 10,20 - TopLeft"},
        {"tests", "<StartTesting>ForcedTesting</StartTesting>", true, "Activating Card",
         "CenterCardOnPoint %1 - test CenterOnThisPoint"},
    };
    for (const ActivateCase &c : cases) {
        windows.calls.clear();
        ui->clear();
        windows.openWindows.clear();
        if (c.windowOpen)
            windows.openWindows << uid;
        // The optional fields are appended as raw text after the built request, so the same base
        // serves all four cases.
        run(Request(QStringLiteral("ActivateCard")).Text(QStringLiteral("CompUIDOfCard"), uid).ToString() + c.tail);
        EXPECT_EQ(ui->noticeTexts(), QStringList{c.notice}) << c.name;
        // Looks for the call among others, because activating a card may bring further calls that
        // this test does not fix.
        EXPECT_TRUE(windows.calls.contains(QString(c.call).arg(uid))) << c.name << windows.calls.join('|').toStdString();
    }
}

// The place a listed idea travels by comes out of the request as the same
// UID pair, which the card window glides to.
TEST_F(DispatcherFixture, ActivateCardGlidesToTheObjectOfItsPlace)
{
    addChapter({"a", "b"});
    CardObjectPlace place;
    ASSERT_TRUE(ParseCompUID(uidOf(1), place.card));
    // The recorded call writes the two halves with nothing between them: 1700000000 and 77000 read
    // as 170000000077000.
    place.object = CompUID{1700000000, 77000};
    run(toRequest(place.activateCardRequest()));
    EXPECT_TRUE(windows.calls.contains(QStringLiteral("GlideToObject 170000000077000")))
        << windows.calls.join('|').toStdString();
}

TEST_F(DispatcherFixture, ActivateCardForNoCardOpensNothing)
{
    addChapter({"a"});
    run(Request(QStringLiteral("ActivateCard")).Text(QStringLiteral("CompUIDOfCard"), QStringLiteral("9-9")));
    // The notice quotes the UID from the request, and no window is asked to open anything.
    EXPECT_EQ(ui->noticeTexts(), QStringList{"Failed to find card '9-9' to open"});
    EXPECT_TRUE(windows.calls.isEmpty());
}

TEST_F(DispatcherFixture, TheTutorialLayoutComesFromTheProgramFolder)
{
    run(Request(QStringLiteral("LoadAndActivateLayout"))
            .Text(QStringLiteral("FilenameOfLayout"), QStringLiteral("/elsewhere/Tutorial_Layout.qlx")));
    // The folder given in the request is dropped and just the file name is kept. The two parts are
    // joined without a separator, so ProgramFolder() has to end in one.
    EXPECT_EQ(windows.calls,
              QStringList{"LoadAndActivateLayout " + pc.folders().ProgramFolder() + "Tutorial_Layout.qlx"});
}

// What the program logs while a case runs.
class LogCapture
{
public:
    // Qt takes a plain function as its message handler, so the lines are kept in static members.
    // Only one capture may therefore exist at a time: a second would empty the first one's lines
    // and overwrite the handler to go back to.
    LogCapture()
    {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&LogCapture::keep);
    }
    // Puts the earlier handler back even when a failed assertion leaves the test early.
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    // Messages are kept and not passed on, so they do not reach the usual log while a capture is
    // alive.
    static void keep(QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

struct RefusedCase
{
    const char *name;
    // %1 is replaced by the UID of the second card.
    const char *request;
    const char *logged;
};

// A misspelled type, and a field that is missing or spelt otherwise, are each
// refused: logged with the type and the field, counted, and not run. No
// field is taken from another field's place, and no number is read as 0.
TEST_F(DispatcherFixture, AMisspelledTypeOrAMissingFieldIsRefusedAndLogged)
{
    addChapter({"a", "b"});
    // The list holds the very face named in the wrongly placed field. Had the value been taken by
    // position, a combo item would be selected and the empty call list would fail.
    windows.fontNames = QStringList{"Liberation Serif"};
    const RefusedCase cases[] = {
        {"misspelled type", "<RequestType>DeleteCrad</RequestType><UIDOfCard>%1</UIDOfCard>",
         "request refused: unknown type \"DeleteCrad\""},
        {"missing field", "<RequestType>DeleteCard</RequestType>",
         "request refused: DeleteCard lacks its field UIDOfCard"},
        {"misspelled field", "<RequestType>DeleteCard</RequestType><UIDOfCrad>%1</UIDOfCrad>",
         "request refused: DeleteCard lacks its field UIDOfCard"},
        {"field at another's place", "<RequestType>UpdateTextFontFace</RequestType><Other>Liberation Serif</Other>",
         "request refused: UpdateTextFontFace lacks its field F"},
        {"missing number", "<RequestType>Zoom</RequestType>", "request refused: Zoom lacks its field Z"},
        {"unreadable number", "<RequestType>ChangeIdeaWidth</RequestType><W>wide</W>",
         "request refused: ChangeIdeaWidth has an unreadable W \"wide\""},
        {"relocation without its place",
         "<RequestType>RadarClicked</RequestType><OperationType>Relocation</OperationType>",
         "request refused: RadarClicked lacks its field Left"},
    };
    int refused = 0;
    for (const RefusedCase &c : cases) {
        windows.calls.clear();
        ui->clear();
        // Makes the named card deletable, current and not the last one, so a DeleteCard that got
        // past the refusal would show in the card count.
        windows.currentCard = uidOf(1);
        // Created after the setup and destroyed at the end of each round, so it holds the lines of
        // this one request.
        LogCapture log;
        run(QString::fromUtf8(c.request).replace(QStringLiteral("%1"), uidOf(1)));
        EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(c.logged)}) << c.name;
        // The count runs on over the whole table and must grow by exactly one with each case.
        EXPECT_EQ(dispatcher.refusedCount(), ++refused) << c.name;
        EXPECT_TRUE(windows.calls.isEmpty()) << c.name << windows.calls.join('|').toStdString();
        EXPECT_TRUE(ui->noticeTexts().isEmpty()) << c.name;
        EXPECT_EQ(chapter->CardCount(), 2) << c.name;
    }
    // Left over from the last case, where Left and Top are both absent: the first one lacking is
    // the one reported.
    EXPECT_EQ(dispatcher.lastRefusal().field, QStringLiteral("Left"));
    // The requests after a refused one still run.
    pc.SendRequest(QStringLiteral("<RequestType>Zom</RequestType>"));
    // Both requests are queued before the dispatcher runs, so the refused one stands in front of
    // this one within a single call.
    pc.SendRequest(toRequest(requests::DoIdleProcessing{}));
    dispatcher.ProcessRequests();
    EXPECT_EQ(windows.calls, QStringList{"DoIdleProcessing"});
}

// Every declared request has its row, but the card window's own, which
// never reaches the main window.
template <typename R>
void expectRow()
{
    const bool own = std::is_same_v<R, requests::OpenObject>;
    // An equality and not a plain check, so it also fails if the card window's own request is
    // given a row here.
    EXPECT_EQ(RequestDispatcher::Handles(R::kType), !own) << QStringView(R::kType).toString().toStdString();
}

TEST(RequestRows, EveryDeclaredRequestHasItsRowButTheCardWindowsOwn)
{
    // The tuple is built only for its types: the fold calls expectRow once for each, so a request
    // added to AllRequests is covered without a change here.
    std::apply([](auto... r) { (expectRow<decltype(r)>(), ...); }, requests::AllRequests{});
    // This name has no row, which fits the empty call list it gets in the first table.
    EXPECT_FALSE(RequestDispatcher::Handles(u"ActivateChildHyperlinkMode"));
}

} // namespace

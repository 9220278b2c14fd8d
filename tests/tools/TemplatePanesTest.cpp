// The two template panes in the whole main window: a card kept in a
// template list and dropped onto another card, the default card and the
// default idea for new cards and ideas, the template idea column, and the
// Knowledge Tree brought back after the learner closed it.
#include "ProgramWindowFixture.h"

#include "controller/PaneRegistry.h"
#include "controller/TemplatePane.h"
#include "editor/CImageButton.h"
#include "model/TCard.h"
#include "tests/support/CardLayout.h"
#include "model/TemplateList.h"
#include "platform/docking/DockFrame.h"
#include "platform/docking/DockToolWindow.h"
#include "tools/DlgKnowledgeTree.h"
#include "tools/DlgSelectTemplate.h"
#include "tools/DlgTemplateCards.h"
#include "tools/DlgTemplateIdeas.h"
#include "tools/TemplateFiles.h"

#include <QComboBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QMainWindow>
#include <QScreen>
#include <QLineEdit>
#include <QMimeData>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

using namespace platform::canvas;
using programwindowtest::ProgramWindowFixture;

// Skips objects flagged as deleted, because they can still be listed in Objects(). The counts
// taken after an undo would come out too high without that check.
int countKind(const Card &card, int kind)
{
    int n = 0;
    for (const CardObject *object : card.Objects())
        if (!object->IsDeleted() && object->Kind() == kind)
            ++n;
    return n;
}

// Keeps the order of Objects(), which the tests build on when they take the first, the last or the
// third idea.
QList<CardObject *> ideasOf(const Card &card)
{
    QList<CardObject *> ideas;
    for (CardObject *object : card.Objects())
        if (!object->IsDeleted() && object->Kind() == CardObject::KindIdea)
            ideas.append(object);
    return ideas;
}

// The chapter as it is on disk, read without taking the open one's lock.
std::unique_ptr<Chapter> readBack(const QString &path)
{
    QFile file(path);
    // A null result means the file could not be opened. The caller has to assert on it before
    // looking at any card.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    auto chapter = std::make_unique<Chapter>();
    // The file holds 16-bit code units, so the byte count is halved to get the view's length: 200
    // bytes give 100 units. The view only borrows the bytes, which therefore stay in a local until
    // the text is read.
    chapter->ReadText(QStringView(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2));
    return chapter;
}

class TemplatePanes : public ProgramWindowFixture
{
protected:
    // Gives the fixture's card one idea more. The tests rely on that card having three ideas,
    // against the two of a plain new card, and look for this text to tell that a copy really came
    // from it.
    QStringList moreIdeaTexts() const override { return {QStringLiteral("Seine")}; }

    void SetUp() override
    {
        // Template files left by an earlier test have to go before the base SetUp builds the
        // window, since a pane reads its list from disk when it is created. The names are appended
        // directly, so the folder path must end in a separator.
        const QString home = platform::AppPaths::programFolder();
        for (const QString &name : QDir(home).entryList({QStringLiteral("*.tpl"), QStringLiteral("Temp*.ocx*")}))
            QFile::remove(home + name);
        ProgramWindowFixture::SetUp();
        cards = window->Panes().Window<DlgTemplateCards>(TemplatePane::kCardsKey);
        ideas = window->Panes().Window<DlgTemplateIdeas>(TemplatePane::kIdeasKey);
        // Both panes must exist before a test body runs, as the tests use the two pointers without
        // checking them again.
        ASSERT_TRUE(cards && ideas);
    }
    void TearDown() override
    {
        // The panes are only borrowed from the window, so the pointers are dropped before the base
        // class takes its fixture down.
        cards = nullptr;
        ideas = nullptr;
        ProgramWindowFixture::TearDown();
    }

    // The next Select Template List dialog gets this choice and Apply.
    void answerList(int mode, const QString &name)
    {
        // The command that opens the dialog does not return until the dialog is finished, so the
        // answer has to be queued beforehand. The zero timer fires in the dialog's own event loop,
        // when it is the active modal widget. The name is captured by value because this method
        // has returned by then.
        QTimer::singleShot(0, [this, mode, name] {
            auto *dialog = qobject_cast<DlgSelectTemplate *>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no Select Template List dialog";
                return;
            }
            // Set only once a dialog of the right type was found, so addToList can tell an
            // answered command from one that asked nothing.
            asked = true;
            dialog->SetMode(mode);
            // A new list takes its name from the edit field, an existing one is picked from the
            // combo box. A name that is not in the box gives index -1, which leaves nothing
            // selected.
            if (mode == DlgSelectTemplate::kCreateNew)
                dialog->NewName()->setText(name);
            else
                dialog->Lists()->setCurrentIndex(dialog->Lists()->findText(name));
            dialog->onApply();
            // If Apply left the dialog open, it is cancelled here. Otherwise its event loop would
            // go on and the test would hang inside the command.
            if (dialog->isVisible())
                dialog->OnCancel();
        });
    }
    // A fresh card after the current one, open in its window.
    DlgChild *newCard()
    {
        window->ExecuteCommand(QStringLiteral("FileNewCardAfter"));
        // The new card window is current only after some turns of the event loop. The result can
        // still be null, so callers assert on it.
        ticks(6);
        return DlgChild::Of(window->CurrentCardWindow());
    }
    // Hands the list's selection to the card window's viewport as a drag
    // would drop it, with the drag flags a real drag sets around it.
    void dropSelectionOnto(platform::CMetaDraw &from, platform::canvas::CanvasView &fromView, DlgChild &target,
                           QPoint at)
    {
        // The order matters: the begin signal puts the card windows into the state for template
        // drops, the drop itself follows, and the end signal comes before the mouse move that
        // makes the card take the drop in.
        Q_EMIT from.DragBegin();
        ticks(2); // the card windows take drops now
        // value(0) yields a zero handle for an empty selection instead of reading past the end of
        // the list.
        const auto *first = from.drawing().find(from.drawing().selection().value(0));
        // A failed ASSERT leaves only this helper, not the calling test, which then fails again on
        // its own counts.
        ASSERT_TRUE(first);
        // The drag data is taken at a point two units inside the entry's top left corner, so that
        // the grab position lies on the selected entry and not on empty canvas.
        std::unique_ptr<QMimeData> mime =
            fromView.selectionMimeData(QPoint(first->bounds.left + 2, first->bounds.top + 2));
        ASSERT_TRUE(mime);
        QWidget *viewport = target.GetCanvas().view()->viewport();
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // event() is protected in QWidget but public in QObject, so the call goes through the base
        // class. It is virtual, so the viewport's own handling still runs.
        static_cast<QObject *>(viewport)->event(&drop); // as the drag manager delivers it
        EXPECT_TRUE(drop.isAccepted());
        Q_EMIT from.DragEnd();
        // The card window takes the drop in at the next mouse move over it.
        Q_EMIT target.GetCanvas().MouseMove(0, 0, at.x(), at.y());
        ticks(2);
    }
    void addToList(const QString &command, const QString &name, int mode = DlgSelectTemplate::kCreateNew)
    {
        // The flag is cleared and the answer queued before the command runs, because the command
        // blocks while its dialog is open. A command that shows no dialog leaves the flag false
        // and fails the check below.
        asked = false;
        answerList(mode, name);
        window->ExecuteCommand(command);
        EXPECT_TRUE(asked);
    }
    // Selects exactly the card window's idea (shape and text picture).
    static void selectIdea(DlgChild &child, const CardObject &idea)
    {
        auto &d = child.GetCanvas().drawing();
        // Clearing the old selection first matters, since only a selection of exactly one shape
        // with its text picture is accepted as a template idea.
        d.selectAll(false);
        d.setSelected(idea.canvasHandle(1), true);
        d.setSelected(idea.canvasHandle(2), true);
    }
    // Ideas lie in the drawing as pairs, the shape first and its text picture right after it.
    // Stepping by two picks the shapes alone: six objects give the indexes 0, 2 and 4.
    QList<const CanvasObject *> shapesOf(const platform::CMetaDraw &canvas)
    {
        QList<const CanvasObject *> shapes;
        const auto &d = canvas.drawing();
        for (int i = 0; i < d.count(); i += 2)
            shapes.append(&d.at(i));
        return shapes;
    }

    // Set in SetUp from the window's pane registry and not owned here.
    DlgTemplateCards *cards = nullptr;
    DlgTemplateIdeas *ideas = nullptr;
    // True once the queued answer has met its dialog; addToList resets it before each command.
    bool asked = false;
};

TEST_F(TemplatePanes, BothPanesAreHostedAndPublishTheirDefaults)
{
    for (const QString &key : {TemplatePane::kCardsKey, TemplatePane::kIdeasKey}) {
        platform::DockToolWindow *pane = window->GetDockControl()->toolWindow(key);
        ASSERT_TRUE(pane) << key.toStdString();
        EXPECT_NE(pane->hostedObject(), nullptr) << key.toStdString();
    }
    // The addresses are compared, not the contents: the program flags must refer to the panes' own
    // canvases, so that a later change of a default is seen without publishing it again.
    EXPECT_EQ(pc->flags().defaultCardCanvas(), &cards->defaultCanvas());
    EXPECT_EQ(pc->flags().defaultIdeaCanvas(), &ideas->defaultCanvas());
    EXPECT_EQ(cards->clearButton()->toolTip(), QStringLiteral("Remove default idea"));
    EXPECT_EQ(cards->entryCount(), 0) << "a list with no file shows an empty canvas";
}

TEST_F(TemplatePanes, ACardKeptInANewListIsThereAfterARestartWithItsRecord)
{
    DlgChild *child = openCard();
    ASSERT_TRUE(child);
    const QString uid = child->GetCard()->GetCompUID();
    addToList(QStringLiteral("TemplateCardDefineForList"), QStringLiteral("Geography"));
    // The list's name is also its file name, so a new list appears as a file of its own in the
    // program folder.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Geography.tpl")).isFile());
    EXPECT_EQ(cards->entryCount(), 1);
    EXPECT_EQ(cards->currentListName(), QStringLiteral("Geography"));
    // The name of the last active list is kept in the settings. The second pane below is given no
    // list name and still has to show this list.
    EXPECT_EQ(pc->folders().Settings().LastActiveTemplate, QStringLiteral("Geography"));
    EXPECT_EQ(child->GetCanvas().drawing().selectedCount(), 0) << "the card's objects are unselected again";
    EXPECT_TRUE(ui->noticeTexts().contains(DlgTemplateCards::kProcessingNotice));

    // A restart: a new window reads the list from its file.
    std::optional<DlgTemplateCards> again(std::in_place, pc->jobs(), DlgTemplateCards::CardWindowFinder{});
    // Fatal, because the entry at index 0 is read right after it.
    ASSERT_EQ(again->entryCount(), 1);
    const CanvasObject &entry = again->listCanvas().drawing().at(0);
    EXPECT_EQ(entry.type, kTypePicture);
    // The first entry starts at (5, 5), and its picture is 140 wide and 90 high, which puts the
    // far corner at (145, 95).
    EXPECT_EQ(entry.bounds, (Bounds{5, 5, 145, 95}));
    EXPECT_EQ(entry.value(templatelist::kTempType).toString(), templatelist::kPngOfTCard);
    EXPECT_EQ(entry.value(templatelist::kUidOfTCard).toString(), uid);
    // The entry carries the card's record as XML without the enclosing Card tags. Looking for an
    // idea's text shows that the record holds the card's content and not just an empty frame.
    const QString xml = entry.value(templatelist::kCardXml).toString();
    EXPECT_FALSE(xml.isEmpty());
    EXPECT_FALSE(xml.contains(QLatin1String("<Card>")));
    EXPECT_FALSE(xml.contains(QLatin1String("</Card>")));
    EXPECT_TRUE(xml.contains(QLatin1String("Seine")));
}

TEST_F(TemplatePanes, ADroppedEntryAddsTheCardsIdeasOneUndoTakesThemAndASaveKeepsThem)
{
    DlgChild *source = openCard();
    ASSERT_TRUE(source);
    addToList(QStringLiteral("TemplateCardDefineForList"), QStringLiteral("Rivers"));
    ASSERT_EQ(cards->entryCount(), 1);
    DlgChild *target = newCard();
    // Comparing with the source makes sure that a new card window came up. Otherwise the entry
    // would be dropped onto the very card it was made from.
    ASSERT_TRUE(target && target != source);
    Card &card = *target->GetCard();
    // The new card already has ideas of its own, so the checks below compare with these counts and
    // not with fixed totals.
    const int ideasBefore = countKind(card, CardObject::KindIdea);
    const int assocsBefore = countKind(card, CardObject::KindAssoc);

    // The drag data is built from the selection, so the entry has to be selected before the drop.
    cards->listCanvas().drawing().setSelected(cards->listCanvas().drawing().at(0).handle, true);
    dropSelectionOnto(cards->listCanvas(), *cards->listView(), *target, QPoint(300, 300));
    // Three ideas and two associations are the whole content of the source card, so the drop added
    // everything and added it once.
    EXPECT_EQ(countKind(card, CardObject::KindIdea), ideasBefore + 3);
    EXPECT_EQ(countKind(card, CardObject::KindAssoc), assocsBefore + 2);
    EXPECT_FALSE(pc->flags().TemplateDropPending());
    EXPECT_EQ(target->GetCanvas().GetDropMode(), 0) << "the card windows went back to their own drops";

    // Saved before the undo, so that the file shows the card with the dropped ideas in it.
    window->ExecuteCommand(QStringLiteral("FileSave"));
    auto saved = readBack(path);
    ASSERT_TRUE(saved);
    // The chapter read back has card objects of its own, so the card is found by its identifier
    // and not by pointer.
    const Card *stored = nullptr;
    for (Card *c : saved->Cards())
        if (c->GetCompUID() == card.GetCompUID())
            stored = c;
    ASSERT_TRUE(stored);
    EXPECT_EQ(countKind(*stored, CardObject::KindIdea), ideasBefore + 3);
    EXPECT_EQ(countKind(*stored, CardObject::KindAssoc), assocsBefore + 2);

    // One undo has to take back all five added objects together, leaving the counts from before
    // the drop.
    window->ExecuteCommand(QStringLiteral("EditUndo"));
    ticks();
    EXPECT_EQ(countKind(card, CardObject::KindIdea), ideasBefore);
    EXPECT_EQ(countKind(card, CardObject::KindAssoc), assocsBefore);
}

TEST_F(TemplatePanes, ACardForNewCardsBecomesTheDefaultThatNewCardsCopyUntilCleared)
{
    ASSERT_TRUE(openCard());
    addToList(QStringLiteral("TemplateCardDefineForNew"), QStringLiteral("Capitals"));
    // This refers to the pane's live drawing, so the same name shows the empty canvas after the
    // clear button is clicked.
    const auto &d = cards->defaultCanvas().drawing();
    ASSERT_EQ(d.count(), 1);
    EXPECT_EQ(d.at(0).bounds.left, 5);
    EXPECT_EQ(d.at(0).bounds.top, 5);
    EXPECT_EQ(d.at(0).value(templatelist::kTempType).toString(), templatelist::kPngOfTCard);
    EXPECT_EQ(cards->listCanvas().drawing().selectedCount(), 0);
    // Written at once: a crash now keeps the default.
    platform::CMetaDraw onDisk;
    ASSERT_TRUE(templatefiles::Load(onDisk, folder + DlgTemplateCards::kDefaultFile));
    EXPECT_EQ(onDisk.drawing().count(), 1);

    DlgChild *fresh = newCard();
    ASSERT_TRUE(fresh);
    QStringList texts;
    // The cast to Idea holds because ideasOf returns only objects of the idea kind.
    for (CardObject *idea : ideasOf(*fresh->GetCard()))
        texts << static_cast<Idea *>(idea)->GetText();
    // Three ideas show that the default card was copied in place of the plain two-idea card, not
    // added to it, which would give five.
    EXPECT_EQ(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.join(u'|').contains(QLatin1String("Seine")));

    cards->clearButton()->click();
    EXPECT_EQ(d.count(), 0);
    // The same canvas is loaded a second time. A count of zero shows both that clearing wrote an
    // empty file and that loading replaces what the canvas held.
    ASSERT_TRUE(templatefiles::Load(onDisk, folder + DlgTemplateCards::kDefaultFile));
    EXPECT_EQ(onDisk.drawing().count(), 0);
    DlgChild *plain = newCard();
    ASSERT_TRUE(plain);
    EXPECT_EQ(countKind(*plain->GetCard(), CardObject::KindIdea), 2) << "the plain question and answer";
}

using cardlayout::layoutOf;

// A new card made from a tutorial card kept for new cards is a copy of its
// layout: the same objects at the same places within the same extent, and
// every association's connector joining two of the new card's own ideas.
TEST_F(TemplatePanes, ANewCardFromATutorialCardCopiesItsLayoutAndJoinsItsOwnIdeas)
{
    const QString tutorial = folder + QStringLiteral("tutorial.chp");
    // QFile::copy does not overwrite an existing file, so a copy left behind would make the next
    // step fail.
    QFile::remove(tutorial);
    ASSERT_TRUE(QFile::copy(platform::AppPaths::resourceFolder() + QStringLiteral("Hands_On_Tutorial.chp"), tutorial));
    // A copy takes over the permissions of its source, which may be read-only. The chapter is
    // opened from this copy, so the owner is given write access.
    QFile::setPermissions(tutorial, QFile::ReadOwner | QFile::WriteOwner);
    auto opened = std::make_unique<Chapter>();
    opened->SetPath(tutorial);
    ASSERT_TRUE(opened->Load());
    // The chapter list takes ownership here; the returned pointer is only borrowed for the rest of
    // the test.
    Chapter *lessons = pc->chapters().AddChapter(std::move(opened));
    // The chapter was added directly to the list and not through an open command, so the tree is
    // filled by hand to include it.
    if (auto *tree = window->Panes().Window<DlgKnowledgeTree>(KnowledgeTreePane::kPaneKey))
        tree->Fill();
    Card *taking = testchapters::findCard(*lessons, QStringLiteral("Taking a test"));
    ASSERT_TRUE(taking);
    pc->SendRequest(QStringLiteral("<RequestType>ActivateCard</RequestType><CompUIDOfCard>%1</CompUIDOfCard>")
                        .arg(taking->GetCompUID()));
    ticks(8);
    DlgChild *source = DlgChild::Of(window->CurrentCardWindow());
    ASSERT_TRUE(source && source->GetCard() == taking);
    Bounds extent;
    const QStringList layout = layoutOf(source->GetCanvas(), extent);
    // Guards the comparison further down: two empty or nearly empty layouts would match without
    // showing anything.
    ASSERT_GT(layout.size(), 4);

    addToList(QStringLiteral("TemplateCardDefineForNew"), QStringLiteral("Tutorial"));
    // The default card holds the card's drawing byte for byte, in the pane
    // and in its file: the encoded drawing's every code unit is kept.
    platform::CMetaDraw onDisk;
    ASSERT_TRUE(templatefiles::Load(onDisk, folder + DlgTemplateCards::kDefaultFile));
    // The same check runs on the pane's canvas and on the file read back, so a loss while keeping
    // the card is told apart from a loss while writing it.
    for (const platform::CMetaDraw *kept : {&cards->defaultCanvas(), &onDisk}) {
        ASSERT_EQ(kept->drawing().count(), 1);
        TCard record;
        record.ReadXml(kept->drawing().at(0).value(templatelist::kCardXml).toString());
        EXPECT_EQ(record.PictureBytes().ToByteArray(), taking->PictureBytes().ToByteArray());
    }
    DlgChild *fresh = newCard();
    ASSERT_TRUE(fresh && fresh != source);
    // The first idea's text edit keeps an undo point on the canvas while it
    // is open; the learner's layout is what stays after it.
    fresh->LeaveMode(DlgChild::Navigation);
    Bounds copied;
    // The lists are joined into one text each, so that a failure prints both layouts in full and
    // not just a differing count.
    EXPECT_EQ(layoutOf(fresh->GetCanvas(), copied).join(u'\n').toStdString(), layout.join(u'\n').toStdString());
    EXPECT_EQ(copied.width(), extent.width());
    EXPECT_EQ(copied.height(), extent.height());

    const Card &card = *fresh->GetCard();
    // Holds the handles of the new card's idea shapes. Connector ends refer to shapes by these
    // handles, so the set tells whether an end belongs to one of this card's ideas.
    QSet<int> ideaShapes;
    for (CardObject *idea : ideasOf(card))
        ideaShapes.insert(idea->canvasHandle(1));
    EXPECT_EQ(countKind(card, CardObject::KindIdea), countKind(*taking, CardObject::KindIdea));
    EXPECT_EQ(countKind(card, CardObject::KindAssoc), countKind(*taking, CardObject::KindAssoc));
    for (const CardObject *object : card.Objects()) {
        if (object->IsDeleted() || object->Kind() != CardObject::KindAssoc)
            continue;
        const CanvasObject *line = fresh->GetCanvas().drawing().find(object->canvasHandle(1));
        ASSERT_TRUE(line);
        // Both ends must be in the set. A connector that kept an end from the source card, or has
        // a free end, fails here, and the message names the association.
        EXPECT_TRUE(ideaShapes.contains(line->connectorEnds[0]) && ideaShapes.contains(line->connectorEnds[1]))
            << object->GetCompUID().toStdString();
    }
}

// The list shows at least one whole entry on the screens the program runs
// on, below the default card and the list box.
TEST_F(TemplatePanes, TheListShowsAWholeEntryOnASmallScreen)
{
    for (const QSize screen : {QSize(1280, 800), QSize(1366, 768), QSize(1024, 700)}) {
        window->resize(screen);
        ticks();
        // An entry picture reaches from 5 to 95, so a viewport of 100 shows it whole with its
        // margin on both sides.
        EXPECT_GE(cards->listView()->viewport()->height(), 100) << screen.width() << 'x' << screen.height();
    }
}

// Where the other panes of its column ask for more height than the screen
// leaves beside a whole entry, the list gives way (and scrolls) rather than
// the window growing past the screen; with room again it shows the whole
// entry.
TEST_F(TemplatePanes, TheListGivesWayToTheScreenWhenTheColumnIsFull)
{
    QMainWindow *main = window->GetDockControl()->mainWindow();
    ticks();
    // The available geometry leaves out taskbars and the like, so this is the height the framed
    // window can really take.
    const int room = window->screen()->availableGeometry().height();
    // The starting state: with enough room the pane insists on one whole entry. The test is about
    // this minimum being lowered and raised again.
    ASSERT_EQ(cards->minimumHeight(), cards->wholeEntryHeight());
    auto *tall = new QDockWidget(QStringLiteral("Tall"), main);
    auto *content = new QWidget(tall);
    // A height of one lets the extra pane dock without pushing the others, so the spare room can
    // be measured before it asks for more.
    content->setMinimumHeight(1);
    tall->setWidget(content);
    main->addDockWidget(Qt::RightDockWidgetArea, tall);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->minimumSizeHint().height() > 0 && tall->isVisible(); }));
    // The layout must have settled before the sum below. It takes the window frame and the height
    // already asked for from the room and adds 30. With 1000 of room, a frame of 30 and a minimum
    // of 700, 270 are free and 300 are asked for.
    ticks();
    // Stacked below the template panes, it asks for 30 pixels more than the
    // screen has beside a whole entry.
    content->setMinimumHeight(room - window->frameGeometry().height() + window->height()
                              - window->minimumSizeHint().height() + 30);
    const auto fits = [&] { return window->frameGeometry().height() <= room; };
    // The panes adapt over several turns of the event loop, so the test waits for the result for
    // up to five seconds instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor(fits, 5000)) << window->frameGeometry().height() << " > " << room;
    EXPECT_LT(cards->minimumHeight(), cards->wholeEntryHeight());
    // Giving way has a limit: at least 40 of the list stays visible, so it can still be scrolled
    // and used.
    EXPECT_GE(cards->listView()->viewport()->height(), 40);

    // Removing a dock widget only takes it out of the layout and hides it. It has to be deleted as
    // well.
    main->removeDockWidget(tall);
    delete tall;
    EXPECT_TRUE(QTest::qWaitFor([&] { return cards->minimumHeight() == cards->wholeEntryHeight(); }, 5000))
        << cards->minimumHeight();
    EXPECT_TRUE(fits());
}

TEST_F(TemplatePanes, TheCommandForACardWhoseWindowClosedDoesNothing)
{
    DlgChild *child = openCard();
    ASSERT_TRUE(child);
    // Copied before the window is closed, because the card must not be reached through its window
    // afterwards.
    const QString uid = child->GetCard()->GetCompUID();
    window->CloseCardWindow(window->CurrentCardWindow(), uid);
    ticks();
    for (const TemplatePane::Use use : {TemplatePane::Use::ForList, TemplatePane::Use::ForNew}) {
        // Both panes are called directly with the identifier, for both uses. Without an open
        // window for the card each call has to return with no dialog, no message box and no entry.
        cards->DefineTemplate(use, uid);
        ideas->DefineTemplate(use, uid);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->boxTexts().join(u'|').toStdString();
    EXPECT_EQ(cards->entryCount(), 0);
    EXPECT_EQ(ideas->listCanvas().drawing().count(), 0);
}

TEST_F(TemplatePanes, DeletingTheSecondOfThreeEntriesMovesTheThirdUpAndWritesTwo)
{
    ASSERT_TRUE(openCard());
    // The first round creates the list and the next two pick it by name, so all three entries land
    // in one file.
    for (int i = 0; i < 3; ++i)
        addToList(QStringLiteral("TemplateCardDefineForList"), QStringLiteral("Three"),
                  i == 0 ? DlgSelectTemplate::kCreateNew : DlgSelectTemplate::kSelectExisting);
    ASSERT_EQ(cards->entryCount(), 3);
    auto &d = cards->listCanvas().drawing();
    // Kept as a handle because the index changes: the third entry moves from index 2 to index 1
    // once the second is gone.
    const int third = d.at(2).handle;
    // A copy, since its height is needed after the entry itself has been deleted.
    const Bounds second = d.at(1).bounds;

    d.setCurrent(0); // no current entry: Delete does nothing
    Q_EMIT cards->listCanvas().KeyDown(46, 0);
    EXPECT_EQ(cards->entryCount(), 3);

    d.setCurrent(d.at(1).handle);
    Q_EMIT cards->listCanvas().KeyDown(46, 0);
    ASSERT_EQ(cards->entryCount(), 2);
    // The third entry stood at 205 and moves up by the height of the deleted one. With a height of
    // 90, as for a picture from 5 to 95, its new top is 115.
    EXPECT_EQ(d.find(third)->bounds.top, 205 - second.height());
    platform::CMetaDraw onDisk;
    ASSERT_TRUE(templatefiles::Load(onDisk, templatefiles::listPath(folder, QStringLiteral("Three"))));
    EXPECT_EQ(onDisk.drawing().count(), 2);

    Q_EMIT cards->listCanvas().KeyDown(90, 2);
    EXPECT_EQ(cards->entryCount(), 3) << "Ctrl+Z takes the delete back";
}

// Ctrl+Z typed on the list undoes the list's delete there: the main
// window's Undo, which goes to the card, does not take the key from it.
TEST_F(TemplatePanes, CtrlZTypedOnTheListBringsTheDeletedEntryBackAndLeavesTheCard)
{
    DlgChild *child = openCard();
    ASSERT_TRUE(child);
    for (int i = 0; i < 2; ++i)
        addToList(QStringLiteral("TemplateCardDefineForList"), QStringLiteral("Keys"),
                  i == 0 ? DlgSelectTemplate::kCreateNew : DlgSelectTemplate::kSelectExisting);
    ASSERT_EQ(cards->entryCount(), 2);
    // Taken before the keys are typed, to show at the end that the undo did not reach the card's
    // drawing.
    const int cardObjects = child->GetCanvas().drawing().count();
    auto &d = cards->listCanvas().drawing();
    d.setCurrent(d.at(0).handle);
    // The learner clicks into the list, in the main window.
    window->activateWindow();
    // Keyboard focus is given only inside an active window, so the test waits for activation
    // before it sets the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*window));
    cards->listView()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(cards->listView()->hasFocus());

    // Real key events go to the view here, in place of the canvas signal, so that the main
    // window's shortcuts get their chance to take the key.
    QTest::keyClick(cards->listView(), Qt::Key_Delete);
    ticks();
    ASSERT_EQ(cards->entryCount(), 1);
    QTest::keyClick(cards->listView(), Qt::Key_Z, Qt::ControlModifier);
    ticks();
    EXPECT_EQ(cards->entryCount(), 2);
    // An undo on the card could show in the mode or in the number of objects, so both have to be
    // unchanged.
    EXPECT_EQ(pc->GetMode(), ProgramController::Navigation);
    EXPECT_EQ(child->GetCanvas().drawing().count(), cardObjects);
}

TEST_F(TemplatePanes, NewTemplateIdeasGoOnTopAndTheColumnMovesDown)
{
    DlgChild *child = openCard();
    ASSERT_TRUE(child);
    const QList<CardObject *> list = ideasOf(*child->GetCard());
    ASSERT_EQ(list.size(), 3);
    for (CardObject *idea : list) {
        selectIdea(*child, *idea);
        // No list name is asked for here: template ideas share a single column with one file, so
        // the command finishes without a dialog.
        window->ExecuteCommand(QStringLiteral("TemplateIdeaDefineForList"));
    }
    EXPECT_TRUE(ui->boxTexts().isEmpty()) << ui->boxTexts().join(u'|').toStdString();
    QList<const CanvasObject *> shapes = shapesOf(ideas->listCanvas());
    ASSERT_EQ(shapes.size(), 3);
    // The last one added is on top at (10, 10); each older one below it.
    std::sort(shapes.begin(), shapes.end(), [](auto *a, auto *b) { return a->bounds.top < b->bounds.top; });
    EXPECT_EQ(shapes[0]->bounds.top, 10);
    EXPECT_EQ(shapes[0]->bounds.left, 10);
    // The idea added last lies on top, so its height decides where the next one starts: 10 for the
    // margin, the height, and 20 of space. A shape 40 high puts the second at 70.
    const auto &firstShape = child->GetCanvas().drawing().find(list[2]->canvasHandle(1))->bounds;
    EXPECT_EQ(shapes[1]->bounds.top, 10 + firstShape.height() + 20);
    ASSERT_TRUE(QFileInfo(folder + DlgTemplateIdeas::kListFile).isFile()) << "written at once";
    platform::CMetaDraw onDisk;
    ASSERT_TRUE(templatefiles::Load(onDisk, folder + DlgTemplateIdeas::kListFile));
    // Three ideas of two objects each, a shape and a text picture.
    EXPECT_EQ(onDisk.drawing().count(), 6);

    // Deleting the middle idea closes the column up.
    auto &d = ideas->listCanvas().drawing();
    // The deletion needs both halves selected, and the text picture directly follows its shape, so
    // the index of the shape gives both.
    const int middle = d.indexOf(shapes[1]->handle);
    const int bottomHandle = shapes[2]->handle;
    const int topHeight = shapes[0]->bounds.height();
    d.selectAll(false);
    d.setSelected(d.at(middle).handle, true);
    d.setSelected(d.at(middle + 1).handle, true);
    Q_EMIT ideas->listCanvas().KeyDown(46, 0);
    ASSERT_EQ(d.count(), 4);
    EXPECT_EQ(d.find(shapes[0]->handle) ? d.find(shapes[0]->handle)->bounds.top : -1, 10);
    // Closing up leaves 10 between the ideas, not the 20 used when one is added. With a top shape
    // 40 high the lower idea now starts at 60.
    EXPECT_EQ(d.find(bottomHandle)->bounds.top, 10 + topHeight + 10);
    EXPECT_EQ(d.find(bottomHandle)->bounds.left, 10);
}

TEST_F(TemplatePanes, ATemplateIdeaDroppedOnACardBecomesOneOfItsIdeas)
{
    DlgChild *child = openCard();
    ASSERT_TRUE(child);
    Card &card = *child->GetCard();
    selectIdea(*child, *ideasOf(card).last());
    window->ExecuteCommand(QStringLiteral("TemplateIdeaDefineForList"));
    auto &d = ideas->listCanvas().drawing();
    ASSERT_EQ(d.count(), 2);
    const int before = countKind(card, CardObject::KindIdea);
    // Collects identifiers before and after the drop. Those already present do not enlarge the
    // set, so it grows by one only if the dropped idea did not take over an identifier from the
    // card, such as that of the idea it was made from.
    QSet<QString> uids;
    for (const CardObject *idea : ideasOf(card))
        uids.insert(idea->GetCompUID());
    // Both halves are selected, as a whole template idea is what a drag carries.
    d.setSelected(d.at(0).handle, true);
    d.setSelected(d.at(1).handle, true);
    dropSelectionOnto(ideas->listCanvas(), *ideas->listView(), *child, QPoint(600, 450));
    EXPECT_EQ(countKind(card, CardObject::KindIdea), before + 1);
    for (const CardObject *idea : ideasOf(card))
        uids.insert(idea->GetCompUID());
    EXPECT_EQ(uids.size(), before + 1) << "the dropped idea has an identity of its own";
    EXPECT_EQ(d.count(), 2) << "the template stays in the column";
    window->ExecuteCommand(QStringLiteral("EditUndo"));
    ticks();
    EXPECT_EQ(countKind(card, CardObject::KindIdea), before);
}

TEST_F(TemplatePanes, ClickingOneHalfOfATemplateIdeaSelectsBoth)
{
    DlgChild *child = openCard();
    ASSERT_TRUE(child);
    selectIdea(*child, *ideasOf(*child->GetCard()).first());
    window->ExecuteCommand(QStringLiteral("TemplateIdeaDefineForList"));
    auto &d = ideas->listCanvas().drawing();
    ASSERT_EQ(d.count(), 2);
    for (int half : {0, 1}) {
        // Cleared for each half, so that a full selection can only come from the click and not
        // from the round before.
        d.selectAll(false);
        const Bounds b = d.at(half).bounds;
        platform::CMetaDraw &canvas = ideas->listCanvas();
        // The text picture lies over the shape: the shape is hit at its edge.
        const QPoint at(canvas.ToWindowX(half == 0 ? b.left + 3 : (b.left + b.right) / 2),
                        canvas.ToWindowY((b.top + b.bottom) / 2));
        QTest::mouseClick(ideas->listView()->viewport(), Qt::LeftButton, {}, at);
        // Two selected objects are the shape and its text picture, whichever of them was hit.
        EXPECT_EQ(d.selectedCount(), 2) << "half " << half;
    }
}

TEST_F(TemplatePanes, OnlyAWholeIdeaCanBecomeATemplateIdea)
{
    DlgChild *child = openCard();
    ASSERT_TRUE(child);
    Card &card = *child->GetCard();
    const CardObject *idea = ideasOf(card).first();
    // Ends up as the last association that is not deleted; which one it is does not matter for the
    // test.
    const CardObject *assoc = nullptr;
    for (const CardObject *object : card.Objects())
        if (!object->IsDeleted() && object->Kind() == CardObject::KindAssoc)
            assoc = object;
    ASSERT_TRUE(assoc);
    // Each case is a selection that lacks one complete idea: half of one, the two objects of an
    // association, or none at all.
    struct Case
    {
        const char *what;
        QList<int> handles;
    } cases[] = {
        {"the text picture alone", {idea->canvasHandle(2)}},
        {"the shape alone", {idea->canvasHandle(1)}},
        {"an association", {assoc->canvasHandle(1), assoc->canvasHandle(2)}},
        {"nothing", {}},
    };
    for (const Case &c : cases) {
        // Forgets the message of the previous case, so each case has to bring up its own.
        ui->clear();
        auto &d = child->GetCanvas().drawing();
        d.selectAll(false);
        for (int handle : c.handles)
            d.setSelected(handle, true);
        ideas->DefineTemplate(TemplatePane::Use::ForList, card.GetCompUID());
        EXPECT_EQ(ui->lastBoxText(), DlgTemplateIdeas::kNeedAnIdea) << c.what;
        EXPECT_EQ(ideas->listCanvas().drawing().count(), 0) << c.what;
    }
}

TEST_F(TemplatePanes, ANewIdeaCopiesTheDefaultIdeasLookUntilItIsCleared)
{
    DlgChild *child = openCard();
    ASSERT_TRUE(child);
    platform::CMetaDraw &canvas = child->GetCanvas();
    CardObject *idea = ideasOf(*child->GetCard()).first();
    // The fill colour is set on the current object, so the idea's shape has to be made current
    // first.
    canvas.SetCurrentHandle(idea->canvasHandle(1));
    canvas.SetFillColor(0x3366CC);
    selectIdea(*child, *idea);
    window->ExecuteCommand(QStringLiteral("TemplateIdeaDefineForNew"));
    ASSERT_EQ(ideas->defaultCanvas().drawing().count(), 2);
    EXPECT_EQ(ideas->defaultCanvas().drawing().at(0).bounds.left, 5);
    EXPECT_EQ(ideas->defaultCanvas().drawing().at(0).attr.fillColor, platform::COLORREF(0x3366CC));

    const QString text = QStringLiteral("Lyon");
    // The idea is added through the card itself, so its look can only come from the default idea
    // that the pane has published.
    Idea *made = child->GetCard()->AddIdea(canvas, QPoint(700, 500), &text, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(canvas.drawing().find(made->canvasHandle(1))->attr.fillColor, platform::COLORREF(0x3366CC));

    ideas->clearButton()->click();
    EXPECT_EQ(ideas->defaultCanvas().drawing().count(), 0);
    platform::CMetaDraw onDisk;
    ASSERT_TRUE(templatefiles::Load(onDisk, folder + DlgTemplateIdeas::kDefaultFile));
    EXPECT_EQ(onDisk.drawing().count(), 0);
}

TEST_F(TemplatePanes, AClosedKnowledgeTreeComesBackFilledWithTheNextMode)
{
    platform::DockToolWindow *pane = window->GetDockControl()->toolWindow(KnowledgeTreePane::kPaneKey);
    ASSERT_TRUE(pane && pane->dockWidget());
    ASSERT_TRUE(window->Panes().Window(KnowledgeTreePane::kPaneKey));
    pane->dockWidget()->close();
    ticks();
    // Closing takes the window out of the registry and out of its pane, while the pane itself
    // stays and can host a new one.
    EXPECT_EQ(window->Panes().Window(KnowledgeTreePane::kPaneKey), nullptr);
    EXPECT_EQ(pane->hostedObject(), nullptr);

    // Setting a mode is what brings the tree back, even though it is the ordinary navigation mode.
    pc->SetMode(ProgramController::Navigation, 0);
    ticks();
    auto *tree = window->Panes().Window<DlgKnowledgeTree>(KnowledgeTreePane::kPaneKey);
    ASSERT_TRUE(tree);
    EXPECT_NE(pane->hostedObject(), nullptr);
    EXPECT_TRUE(pane->isShown());
    // A row number of zero or more means the card was found, so the new tree was filled and not
    // just created empty.
    EXPECT_GE(tree->rowOfUid(chapter->CardAt(0)->GetCompUID()), 0) << "filled with the open chapters";
}

TEST_F(TemplatePanes, ALayoutWithoutTheTemplateIdeasLeavesItUnhosted)
{
    platform::DockFrame &frame = *window->GetDockControl();
    QString layout;
    {
        QFile file(QStringLiteral(QB_SOURCE_DIR "/resources/module/RT_LAYOUT/107"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        layout = QString::fromUtf8(file.readAll());
    }
    QStringList lines = layout.split(u'\n');
    // Drops the layout's window line for this pane, so that the frame is built without a place for
    // it.
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("window\tTemplate Ideas")); });
    const QString path = folder + QStringLiteral("NoIdeas.dsl");
    {
        // The inner block closes the file and so writes it out before the layout is loaded from
        // it.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(lines.join(u'\n').toUtf8());
    }
    QString error;
    ASSERT_TRUE(frame.loadLayoutFile(path, &error)) << error.toStdString();
    // The new layout has new tool windows, so the panes have to be hosted again before the checks.
    window->CreateMainChildren();
    EXPECT_EQ(frame.toolWindow(TemplatePane::kIdeasKey), nullptr);
    EXPECT_NE(frame.toolWindow(TemplatePane::kCardsKey)->hostedObject(), nullptr);
    // The command still reaches the window, which works unshown.
    DlgChild *child = openCard();
    ASSERT_TRUE(child);
    selectIdea(*child, *ideasOf(*child->GetCard()).first());
    window->ExecuteCommand(QStringLiteral("TemplateIdeaDefineForList"));
    // The window is looked up again, because the pointer from SetUp dates from before the layout
    // was replaced. Two objects, a shape and its text picture, show that the command worked
    // without a pane on screen.
    EXPECT_EQ(window->Panes().Window<DlgTemplateIdeas>(TemplatePane::kIdeasKey)->listCanvas().drawing().count(), 2);
    QFile::remove(path);
}

} // namespace
